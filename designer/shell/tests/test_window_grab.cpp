// The main window shown through Qt (offscreen): one picture per terminal type in the build tree.
#include <cstdlib>

#include <QApplication>
#include <QWidget>

#include "platform/forms/qt/bridge.h"
#include "shell_fixture.h"
#include "tests/support/QtMenus.h"

namespace designer::testing {
namespace {

std::filesystem::path grabDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "shell-grabs";
    std::filesystem::create_directories(dir);
    return dir;
}

class ShellWindowTest : public ShellTest {
protected:
    ~ShellWindowTest() override {
        window_.reset();
        forms::qt::closeWindows();
    }
};

TEST_F(ShellWindowTest, EachTerminalTypeGrabbedToPng) {
    struct Case {
        const char* type;
        const char* file;
        const char* node; // chosen before the grab ("" keeps the list of the root)
    };
    const Case cases[] = {
        {"Corvane S", "loomcraft-corvane-s.png", ""},
        {"Corvane R", "loomcraft-corvane-r.png", "F"},
        {"Corvane S WLAN", "loomcraft-corvane-s-wlan.png", ""},
        {"Corvane R WLAN", "loomcraft-corvane-r-wlan.png", "Form2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        window_.reset();
        forms::qt::closeWindows();
        settingsType(c.type);
        frmQuornwork& win = start();
        if (*c.node) {
            forms::Node& n = win.TreeView1.Nodes(c.node);
            if (n.Parent()) n.Parent()->setExpanded(true);
            forms::test::clickNode(win.TreeView1, c.node);
        }
        QWidget* shown = forms::qt::windowFor(win);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle().toStdString(), std::string("untitled(") + c.type + ") - Loomcraft");
        // The "-" items of the menus are bare lines.
        const auto separators = corvane::test::menuSeparators(shown);
        EXPECT_GT(separators.count, 0);
        for (const auto& fault : separators.faults) ADD_FAILURE() << fault;
        const std::filesystem::path png = grabDir() / c.file;
        std::filesystem::remove(png);
        ASSERT_TRUE(forms::qt::grabToPng(win, QString::fromStdString(png.string())));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
}

// The window with the pages that are registered, a form page in front.
TEST_F(ShellWindowTest, RegisteredPagesGrabbed) {
    for (auto& standin : standins_) standin.reset();
    frmQuornwork& win = start();
    win.TreeView1.Nodes("F").setExpanded(true);
    forms::test::clickNode(win.TreeView1, "Form1");
    const std::filesystem::path png = grabDir() / "loomcraft-registered-pages.png";
    std::filesystem::remove(png);
    ASSERT_TRUE(forms::qt::grabToPng(win, QString::fromStdString(png.string())));
    EXPECT_TRUE(services_.errors.empty());
}

// One fixed size: a minimise button but no maximise button, and a maximise request (as a window
// manager sends it) leaves the window as it was.
TEST_F(ShellWindowTest, NoMaximiseButtonAndAMaximiseRequestIsRefused) {
    frmQuornwork& win = start();
    win.Show();
    QWidget* shown = forms::qt::windowFor(win);
    ASSERT_NE(shown, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const QSize before = shown->size();
    shown->setWindowState(Qt::WindowMaximized);
    QApplication::processEvents();
    EXPECT_FALSE(shown->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(win.windowState(), forms::WindowState::Normal);
    EXPECT_EQ(shown->size(), before);
    EXPECT_EQ(win.Width(), 12435);
    EXPECT_EQ(win.Height(), 8580);
    // Minimised and restored, as the button offers.
    shown->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_EQ(win.windowState(), forms::WindowState::Minimized);
    shown->setWindowState(Qt::WindowNoState);
    QApplication::processEvents();
    EXPECT_EQ(win.windowState(), forms::WindowState::Normal);
    EXPECT_EQ(win.Width(), 12435);
}

} // namespace
} // namespace designer::testing
