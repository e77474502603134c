// The terminal views through the Qt bridge, offscreen, with known screens from the simulated hosts:
// pictures in <build>/pictures/emucfg/ and the painted cells compared.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/hostwindows.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tests/peers/telnet_daemon.h"
#include "tests/peers/tn5250_host.h"
#include "tests/peers/vt_host.h"

namespace {

namespace fs = std::filesystem;
using namespace emucfg;

fs::path pictureDir() {
    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    fs::path dir = fs::path(build && *build ? build : ".") / "pictures" / "emucfg";
    fs::create_directories(dir);
    return dir;
}

bool spin(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class HostViews : public testing::Test {
protected:
    forms::qt::QtDesktop desktop;
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv userDir{"CORVANE_USER_DIR", dir.str()};
    std::unique_ptr<ScopedState> state;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<ui::HostSessionWindows> host;

    void open(const Edition& e, std::uint16_t port) {
        state = std::make_unique<ScopedState>(e);
        window = std::make_unique<ui::MainWindow>();
        host = std::make_unique<ui::HostSessionWindows>(*window);
        window->Show();
        window->Move(0, 0, 12000, 9000);
        ResetSettingsToDefaults(State(), 1);
        SetTelnetPort(State(), port);
        // The dialog's OK, without the dialog.
        window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
        window->runCommand(ui::kCmdConnect);
    }
    std::string painted() const {
        std::string out;
        for (const auto& l : host->paintedCells()) out += l + "\n";
        return out;
    }
    void picture(const char* name) {
        QApplication::processEvents();
        const fs::path p = pictureDir() / name;
        ASSERT_TRUE(forms::qt::grabToPng(*window, QString::fromStdString(p.string())));
        EXPECT_FALSE(QImage(QString::fromStdString(p.string())).isNull());
    }
    void TearDown() override {
        if (window) window->runCommand(ui::kCmdDisconnect);
        host.reset();
        forms::qt::closeWindows();
        window.reset();
        forms::resetInstances();
    }
};

TEST_F(HostViews, Tn5250SignOnScreen) {
    auto h = peers::Tn5250Host::start();
    open(Tn5250Edition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
    window->client().Refresh();
    picture("host-tn.png");
    // Title, the underlined input field, the non-display field drawn as nothing.
    EXPECT_EQ(painted(), "00:" + std::string(29, ' ') + "SIGN\n"
                         "00~" + std::string(33, '.') + "\n"
                         "05:" + std::string(30, ' ') + "\n"
                         "05~" + std::string(20, '.') + std::string(10, 'U') + "\n"
                         "06:" + std::string(30, ' ') + "\n"
                         "06~" + std::string(20, '.') + std::string(10, 'H') + "\n");
    EXPECT_GE(host->cellWidth(), 8);
    EXPECT_GE(host->cellHeight(), 16);
}

TEST_F(HostViews, VtRedrawWithReverseAndLineDrawing) {
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    // Sign-on settings are read at the connect: connect again with them.
    window->runCommand(ui::kCmdDisconnect);
    window->runCommand(ui::kCmdConnect);
    ASSERT_TRUE(spin([&] { return painted().find("23:F3=Exit") != std::string::npos; })) << painted();
    picture("host-vt.png");
    const std::string box = std::string(9, ' '), plain = std::string(9, '.');
    EXPECT_EQ(painted(), "00: Main menu" + std::string(70, ' ') + "\n"
                         "00~" + std::string(80, 'R') + "\n"
                         "03:" + box + "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510\n"
                         "03~" + plain + "BBBBBBBBBBB\n"
                         "04:" + box + "\u2502  Menu   \u2502\n"
                         "04~" + plain + "B.........B\n"
                         "05:" + box + "\u2514\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2518\n"
                         "05~" + plain + "BBBBBBBBBBB\n"
                         "23:F3=Exit\n"
                         "23~RRRRRRR\n");
}

// Automatic sign-on through a Linux telnet daemon whose terminal line keeps its default settings
// (CR and LF each end a line). The daemon asks for binary both ways; once we send binary, our bytes
// reach that line as they are, so a name ended with CR LF would read as the name and an empty
// password.
TEST_F(HostViews, VtAgainstTheTelnetDaemon) {
    if (const auto why = peers::TelnetDaemon::unavailable(); !why.empty()) GTEST_SKIP() << "no telnet daemon: " << why;
    auto daemon = peers::TelnetDaemon::start(dir.path());
    ASSERT_TRUE(daemon);
    state = std::make_unique<ScopedState>(VtEdition());
    window = std::make_unique<ui::MainWindow>();
    host = std::make_unique<ui::HostSessionWindows>(*window);
    window->Show();   // its Load resets the settings
    ResetSettingsToDefaults(State(), 1);
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    SetTelnetPort(State(), daemon->port());
    window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
    window->runCommand(ui::kCmdConnect);
    ASSERT_TRUE(spin([&] { return !daemon->value("READY").empty(); }, 10000)) << daemon->record();
    EXPECT_EQ(daemon->value("TERM"), "vt100");
    EXPECT_EQ(daemon->value("SIZE"), "24 80");
    EXPECT_EQ(daemon->value("LOGIN"), "ops");
    EXPECT_EQ(daemon->value("PASSWORD"), "pw");
    EXPECT_EQ(daemon->count("ASKED"), 2) << daemon->record();   // login, then password, once each
    // The host's prompt after the sign-on, painted on the cursor's row (trailing blanks are not).
    const auto promptRow = [&] {
        char tag[8];
        std::snprintf(tag, sizeof tag, "%02d:$\n", host->vt()->engine().screen().cursorRow);
        return std::string(tag);
    };
    ASSERT_TRUE(spin([&] { return painted().find(promptRow()) != std::string::npos; })) << painted();
    EXPECT_NE(painted().find(":Welcome ops\n"), std::string::npos) << painted();
    EXPECT_EQ(painted().find("Login incorrect"), std::string::npos) << painted();
    picture("host-vt-telnetd.png");
}

} // namespace
