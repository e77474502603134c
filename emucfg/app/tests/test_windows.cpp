// The configurator's windows through the Qt bridge, offscreen: pictures in <build>/pictures/emucfg/.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "platform/forms/test.h"

namespace {

namespace fs = std::filesystem;

fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "emucfg";
    fs::create_directories(dir);
    return dir;
}

class Windows : public testing::TestWithParam<bool> {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    void TearDown() override {
        forms::qt::closeWindows();
        forms::resetInstances();
    }
};

TEST_P(Windows, MainWindowWithItsTreeAndTheSheet) {
    const bool vt = GetParam();
    emucfg::ScopedState state(vt ? emucfg::VtEdition() : emucfg::Tn5250Edition());
    emucfg::ui::MainWindow w;
    w.Show();
    forms::test::choose(w.modelCombo(), 1);
    QApplication::processEvents();
    QWidget* window = forms::qt::windowFor(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), vt ? "Emulation Loomcraft - VT" : "Emulation Loomcraft - TN5250");
    auto* tree = static_cast<QTreeWidget*>(forms::qt::widgetFor(w.tree()));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), vt ? "Barcode" : "Bardode");
    // The combo stands in the toolbar, right of its buttons.
    auto* bar = static_cast<QToolBar*>(forms::qt::widgetFor(w.toolbar()));
    auto* combo = static_cast<QComboBox*>(forms::qt::widgetFor(w.modelCombo()));
    EXPECT_EQ(combo->parentWidget(), bar);
    EXPECT_EQ(combo->currentText(), "Corvane S");
    // The menu shows Ctrl+P in both editions.
    QMenuBar* menus = nullptr;
    for (QMenuBar* m : window->findChildren<QMenuBar*>())
        if (!m->actions().isEmpty()) menus = m;
    ASSERT_NE(menus, nullptr);
    ASSERT_EQ(menus->actions().size(), 4);
    ASSERT_GT(menus->actions()[1]->menu()->actions().size(), vt ? 3 : 2);
    QAction* program = menus->actions()[1]->menu()->actions()[vt ? 3 : 2];
    EXPECT_EQ(program->text(), "Download &Program...\tCtrl+P");
    const fs::path picture = pictureDir() / (vt ? "main-vt.png" : "main-tn.png");
    ASSERT_TRUE(forms::qt::grabToPng(w, QString::fromStdString(picture.string())));
    EXPECT_FALSE(QImage(QString::fromStdString(picture.string())).isNull());

    emucfg::ui::SettingsSheet sheet;
    sheet.Show();
    const fs::path sheetPicture = pictureDir() / (vt ? "sheet-vt.png" : "sheet-tn.png");
    ASSERT_TRUE(forms::qt::grabToPng(sheet, QString::fromStdString(sheetPicture.string())));
    EXPECT_EQ(forms::qt::windowFor(sheet)->windowTitle(), "Settings");
    sheet.Hide();
    w.Hide();
}

INSTANTIATE_TEST_SUITE_P(Editions, Windows, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "VT" : "TN5250"; });

} // namespace
