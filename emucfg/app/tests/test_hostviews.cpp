// The terminal views through the Qt bridge, offscreen, with known screens from the simulated hosts:
// pictures in <build>/pictures/emucfg/ and the painted cells compared.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QInputMethodEvent>

#include <gtest/gtest.h>

#include "Hex.h"
#include "TempDir.h"
#include "TypedKeys.h"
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
    // The terminal view's widget, once the window has built it.
    QWidget* shownView() {
        forms::qt::windowFor(*window);
        QApplication::processEvents();
        return forms::qt::widgetFor(window->client());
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

// Every character typed into the VT view goes to the host as one byte of the code page each (cp1252
// here): the shifted punctuation, the accented letters and the euro sign included; 0xFF (y with
// diaeresis) is doubled as telnet data must be.
TEST_F(HostViews, VtSendsEveryTypedCharacterAsItsCodePageByte) {
    corvane::test::ScopedEnv codePage{"CORVANE_CODEPAGE", "cp1252"};
    auto h = peers::VtHost::start();
    open(VtEdition(), h->port());
    ASSERT_TRUE(host->isOpen());
    ASSERT_TRUE(spin([&] { return h->seen().loginPrompt; }));
    QWidget* view = shownView();
    ASSERT_NE(view, nullptr);
    corvane::test::typeAsX(view, corvane::test::everyTypedCharacter());
    std::string want;
    for (char c = 0x20; c < 0x7F; ++c) want += c;
    want += "\xE0\xE1\xE2\xE4\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF\xF1\xF2\xF3\xF4\xF6\xF9\xFA\xFB\xFC\xFD\xFF\xDF"
            "\xC0\xC9\xD6\xDC\x80";
    EXPECT_TRUE(spin([&] { return h->seen().data.size() >= want.size(); }));
    EXPECT_EQ(h->seen().data, want);
    // Text an input method composes (a dead key, AltGr) goes the same way.
    QInputMethodEvent composed;
    composed.setCommitString(QStringLiteral("\u00E9\u20AC"));
    QApplication::sendEvent(view, &composed);
    want += "\xE9\x80";
    EXPECT_TRUE(spin([&] { return h->seen().data.size() >= want.size(); }));
    EXPECT_EQ(h->seen().data, want);
}

// In the 5250 view the printable ASCII characters go to the field and reach the host as its
// EBCDIC bytes (CCSID 500) in the Enter record; other characters are dropped. The sign-on field
// holds 10 cells and the keyboard locks after Enter, so each piece goes over a connection of its own.
TEST_F(HostViews, Tn5250SendsTypedPrintableCharactersAsTheFieldsHostBytes) {
    auto h = peers::Tn5250Host::start();
    // The host bytes of 0x20 to 0x7E.
    const std::vector<std::uint8_t> ebcdic = {
        0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
        0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
        0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
        0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,
        0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
        0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0xBB, 0xD0, 0xA1};
    struct Piece {
        std::u32string typed;
        std::vector<std::uint8_t> field;
    };
    std::vector<Piece> pieces;
    for (char32_t c = 0x20; c < 0x7F; c += 10) {
        Piece p;
        for (char32_t d = c; d < c + 10 && d < 0x7F; ++d) {
            p.typed += d;
            p.field.push_back(ebcdic[d - 0x20]);
        }
        pieces.push_back(p);
    }
    pieces.push_back({U"a\u00E9b\u00F6c\u00DFd\u20ACe", {0x81, 0x82, 0x83, 0x84, 0x85}});
    state = std::make_unique<ScopedState>(Tn5250Edition());
    window = std::make_unique<ui::MainWindow>();
    host = std::make_unique<ui::HostSessionWindows>(*window);
    window->Show();
    window->Move(0, 0, 12000, 9000);
    ResetSettingsToDefaults(State(), 1);
    SetTelnetPort(State(), h->port());
    window->session.connect = [this] { return host->connectTo("127.0.0.1", false); };
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        SCOPED_TRACE(corvane::test::utf8Of(p.typed));
        window->runCommand(ui::kCmdConnect);
        ASSERT_TRUE(host->isOpen());
        ASSERT_TRUE(spin([&] { return host->tn()->engine().screen().pendingRead == 2; }));
        QWidget* view = shownView();
        ASSERT_NE(view, nullptr);
        corvane::test::typeAsX(view, p.typed);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(spin([&] { return h->seen().records.size() > i; }));
        // The field at row 6, column 21: its address, then its bytes up to the next field's.
        const std::vector<std::uint8_t> record = h->seen().records[i];
        std::vector<std::uint8_t> want = {0x11, 0x06, 0x15};
        want.insert(want.end(), p.field.begin(), p.field.end());
        const auto at = std::search(record.begin(), record.end(), want.begin(), want.end());
        ASSERT_NE(at, record.end()) << corvane::test::hex(record);
        const auto after = at + std::ptrdiff_t(want.size());
        EXPECT_TRUE(after == record.end() || *after == 0x11) << corvane::test::hex(record);
        window->runCommand(ui::kCmdDisconnect);
    }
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
