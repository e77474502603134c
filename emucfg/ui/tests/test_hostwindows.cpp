// The host session windows driven as a user would, through the main window's menu and the forms
// test driver, against the simulated 5250 and VT hosts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fstream>
#include <sstream>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/ui/hostdialog.h"
#include "emucfg/ui/hostwindows.h"
#include "emucfg/vt/tests/script.h"
#include "platform/forms/test.h"
#include "tests/peers/tn5250_host.h"
#include "tests/peers/vt_host.h"
#include "tests/support/TempDir.h"
#include "tests/support/Hex.h"

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;
namespace key = forms::key;

// Pumps the Qt event loop in slices of up to 10 ms until done() holds or ms milliseconds have
// passed. The predicate is tested before the first slice and once more at the end, so it must be
// cheap and harmless to repeat. A false result means that the time ran out.
bool spin(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs the event loop until everything queued so far has run: a marker posted now runs after it.
bool drain() {
    bool ran = false;
    // The queued connection is what makes this a marker: called from the same thread, a direct
    // call would set ran at once and prove nothing about the events queued before it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    return spin([&] { return ran; }, 30000);
}

// Pumps events for the full time with no condition to end it early. It suits checks that something
// does not happen, such as a refused key sending no record, where there is no event to wait for.
void settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

using corvane::test::hex;

// Writes one 50-byte slot of the host name table: index 2 covers bytes 100 to 149. The rest of the
// slot is zeroed, so a short name leaves nothing of a longer one before it. Text past 50
// characters is cut, and a name of exactly 50 has no terminating zero.
void setEntry(int index, const std::string& text) {
    ConfiguratorState& s = State();
    for (std::size_t i = 0; i < 50; ++i)
        s.byte(Field::HostNames, static_cast<std::size_t>(index) * 50 + i) =
            i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0;
}

// Fixture for a main window with the host session windows attached. The edition differs from test
// to test, so each body calls start() itself instead of relying on SetUp. A test that needs a peer
// host creates it in its body and passes its port to connect().
class HostWindows : public testing::Test {
protected:
    // The edition's state has to exist before the window is built, and the window has to be loaded
    // before the session windows attach to it. Settings a test needs must be written after this
    // call, because the reset to defaults would overwrite them.
    void start(const Edition& edition) {
        scoped_ = std::make_unique<ScopedState>(edition);
        window_ = std::make_unique<MainWindow>();
        forms::Load(*window_);
        ResetSettingsToDefaults(State(), 1);
        windows_ = std::make_unique<HostSessionWindows>(*window_);
        window_->Show();
    }
    // The session windows hold on to the main window, so they go first. The scoped state is left
    // to the fixture's destructor and so outlives both.
    void TearDown() override {
        windows_.reset();
        window_.reset();
        forms::resetInstances();
    }
    // Connect through the menu, the dialog's boxes typed with 127.0.0.1 and OK clicked.
    void connect(std::uint16_t port, bool saveLog = false) {
        // The dialog has boxes for the address but none for the port, so the port goes into the
        // settings before the menu item is chosen.
        SetTelnetPort(State(), port);
        // The handler must be registered before the menu item is chosen, since the dialog is shown
        // and answered inside that call. Callers test connected() straight after connect() without
        // waiting.
        services.onModal("HOSTIPDLG", [saveLog](forms::Form& f) {
            auto& d = static_cast<HostIpDialog&>(f);
            const char* parts[] = {"127", "0", "0", "1"};
            for (int i = 0; i < 4; ++i) d.part(i).setText(parts[i]);
            // The log box pointer is null in the VT edition, hence the test before its use.
            // Without saveLog the box is left as the dialog set it.
            if (saveLog && d.saveLogBox()) d.saveLogBox()->setValue(1);
            forms::test::click(f.get<forms::CommandButton>("button1"));
        });
        w().menuItem(kCmdConnect).userChoose();
    }
    MainWindow& w() { return *window_; }
    // Joins the painted lines, each ended by a newline. A line begins with its two-digit row, then
    // ':' for the text or '~' for the attribute letters, so "05~" finds the attributes of row 5.
    // Searching with a closing newline also checks that nothing follows the text.
    std::string painted() const {
        std::string out;
        for (const auto& l : windows_->paintedCells()) out += l + "\n";
        return out;
    }
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : services.messages) out.push_back(m.request.prompt);
        return out;
    }
    // Asks for both menu states and the open session together, so a connection that updated only
    // one of them does not count.
    bool connected() const {
        return w_enabled(kCmdDisconnect) && !w_enabled(kCmdConnect) && windows_->isOpen();
    }
    bool w_enabled(int id) const { return window_->menuItem(id).Enabled(); }

    corvane::test::TempDir dir;
    ScriptedServices services;
    std::unique_ptr<ScopedState> scoped_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<HostSessionWindows> windows_;
};

TEST_F(HostWindows, DialogFillsItsBoxesFromTheActiveEntry) {
    start(Tn5250Edition());
    State().byte(Field::ActiveHost) = 2;
    // The order of the cases matters, because boxes without a number of their own keep what the
    // previous dialog held. "7x.1" gives 7 (the x ends the number) and 1, and the last two boxes
    // still show 1 and 20 from 192.168.1.20.99, whose fifth part was ignored.
    const struct {
        std::string entry;
        std::array<std::string, 4> boxes;
    } cases[] = {
        {"10.0.0.5", {"10", "0", "0", "5"}},
        // No dots: the first box gets 0, the others keep the last dialog's numbers.
        {"hostname", {"0", "0", "0", "5"}},
        {"192.168.1.20.99", {"192", "168", "1", "20"}},
        {"7x.1", {"7", "1", "1", "20"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        setEntry(2, c.entry);
        std::array<std::string, 4> seen;
        bool logShown = false;
        services.onModal("HOSTIPDLG", [&](forms::Form& f) {
            auto& d = static_cast<HostIpDialog&>(f);
            for (int i = 0; i < 4; ++i) seen[static_cast<std::size_t>(i)] = d.part(i).Text();
            // The box must exist and start unticked each time the dialog opens.
            logShown = d.saveLogBox() && d.saveLogBox()->Value() == 0;
            EXPECT_EQ(f.Caption(), "Host IP");
            EXPECT_EQ(f.get<forms::Label>("label1").Caption(), "Please input Host IP address :");
            forms::test::click(f.get<forms::CommandButton>("button2"));
        });
        w().menuItem(kCmdConnect).userChoose();
        EXPECT_EQ(seen, c.boxes);
        EXPECT_TRUE(logShown);
        // Cancel: no session, the window as it was.
        EXPECT_EQ(windows_->tn(), nullptr);
        EXPECT_TRUE(w().tree().Visible());
        EXPECT_TRUE(w_enabled(kCmdConnect));
    }
}

TEST_F(HostWindows, InvalidPartKeepsTheDialogOpen) {
    start(VtEdition());
    int shown = 0;
    services.onModal("HOSTIPDLG", [&](forms::Form& f) {
        auto& d = static_cast<HostIpDialog&>(f);
        EXPECT_EQ(d.saveLogBox(), nullptr);   // no log in the VT edition
        // 256 is one above the largest value an address byte can hold.
        d.part(3).setText("256");
        forms::test::click(f.get<forms::CommandButton>("button1"));
        // Visibility is read between the two clicks: after OK was refused and before Cancel closes
        // the dialog. Without the second click the modal dialog would stay open.
        shown = f.Visible() ? 1 : 0;
        forms::test::click(f.get<forms::CommandButton>("button2"));
    });
    w().menuItem(kCmdConnect).userChoose();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].request.prompt, "Invalid IP Address!");
    EXPECT_EQ(services.messages[0].request.title, "Error");
    EXPECT_EQ(windows_->vt(), nullptr);
}

TEST_F(HostWindows, Tn5250SignOnKeysCaptureAndHostClosing) {
    auto host = peers::Tn5250Host::start();
    start(Tn5250Edition());
    connect(host->port());
    ASSERT_TRUE(connected()) << testing::PrintToString(prompts());
    EXPECT_FALSE(w().tree().Visible());
    EXPECT_EQ(w().ActiveControl(), &w().client());
    // The host's screen arrives over the connection after connect() has returned. Waiting for its
    // read makes sure the fields are there before anything is painted or typed.
    ASSERT_TRUE(spin([&] { return windows_->tn()->engine().screen().pendingRead == 2; }));
    ASSERT_TRUE(drain());
    w().client().Refresh();
    const std::string screen = painted();
    // "SIGN" as text; the input field underlined; the non-display field shown as nothing.
    EXPECT_NE(screen.find("00:" + std::string(29, ' ') + "SIGN"), std::string::npos) << screen;
    // Cells 20 to 29 of row 5 carry the underline letter. The same ten cells of row 6 are the
    // hidden field, so both fields begin at zero-based column 20.
    EXPECT_NE(screen.find("05~" + std::string(20, '.') + std::string(10, 'U')), std::string::npos) << screen;
    EXPECT_NE(screen.find("06~" + std::string(20, '.') + std::string(10, 'H')), std::string::npos) << screen;

    forms::test::type(w(), "user");
    forms::test::pressKey(w(), key::Tab);
    EXPECT_EQ(w().ActiveControl(), &w().client());   // Tab moved the cursor, not the focus
    // Numeric-pad + is Field Plus: its "+" is dropped; the main keyboard's "+" is typed.
    forms::test::pressKey(w(), key::Add);
    forms::test::type(w(), "+");
    // Column comes first and both numbers count from zero: this is the first cell of the second
    // field, still empty after the dropped "+".
    EXPECT_EQ(windows_->tn()->engine().screen().charAt(20, 6), 0);
    forms::test::pressKey(w(), key::Tab);   // Field Exit went on to the first field
    forms::test::type(w(), "P+");
    forms::test::pressKey(w(), key::Return);
    ASSERT_TRUE(spin([&] { return !host->seen().records.empty(); }));
    // The first two bytes are the record's length, 0x19 = 25, counting themselves. After the
    // ten-byte header come the cursor at row 7, column 23, and the Enter code F1. Each field then
    // follows as 11, row, column and its EBCDIC text: "user" at row 6, column 21, and "P+" at row
    // 7, column 21. These positions count from one, so column 21 is column 20 in charAt.
    EXPECT_EQ(hex(host->seen().records[0]),
              "00 19 12 A0 00 00 04 00 00 03 07 17 F1 11 06 15 A4 A2 85 99 11 07 15 D7 4E ");
    // The keyboard locks after the AID; F3 is refused, Esc unlocks.
    EXPECT_TRUE(windows_->tn()->engine().screen().keyboardLocked);
    forms::test::pressKey(w(), key::F1 + 2);
    forms::test::pressKey(w(), key::Escape);
    EXPECT_FALSE(windows_->tn()->engine().screen().keyboardLocked);
    // A refused key gives nothing to wait for, so the test allows 50 ms for a stray record before
    // counting that there is still one.
    settle(50);
    EXPECT_EQ(host->seen().records.size(), 1u);

    // Three captures: the header and three 5250 records.
    services.answerFile((dir.path() / "three.SCR").string());
    w().menuItem(kCmdStartCapture).userChoose();
    for (int i = 0; i < 3; ++i) w().menuItem(kCmdCapture).userChoose();
    EXPECT_EQ(w().statusBar().SimpleText(), "Captured : 3 screens");
    w().menuItem(kCmdStopCapture).userChoose();
    // 20 bytes of header and three records of 10424 bytes make 31292.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "three.SCR"), 31292u);

    host->closeConnection();
    ASSERT_TRUE(spin([&] { return w().tree().Visible(); }));
    // The prompts cover the whole test, so this also shows that no message box came up before the
    // host closed the connection.
    EXPECT_EQ(prompts(), std::vector<std::string>{"Can not establish connection"});
    EXPECT_TRUE(w_enabled(kCmdConnect));
    EXPECT_FALSE(w_enabled(kCmdDisconnect));
    EXPECT_FALSE(windows_->isOpen());
}

// The session's alarm rings the desktop's bell, once each time it sounds: a key the field refuses
// (a letter on the shift-out of a name field's double-byte text, host language 4), a key on the
// locked keyboard, and the host's alarm (CC2 0x04).
TEST_F(HostWindows, Tn5250AlarmRingsTheDesktopBell) {
    // Puts a ten-byte header before the body. The length is big-endian and counts the header too:
    // the 24-byte body below gives 34, sent as 00 22.
    const auto record = [](std::vector<std::uint8_t> body) {
        const std::size_t n = body.size() + 10;
        std::vector<std::uint8_t> r = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0x12, 0xA0, 0, 0, 4, 0, 0, 0};
        r.insert(r.end(), body.begin(), body.end());
        return r;
    };
    auto host = peers::Tn5250Host::start();
    start(Tn5250Edition());
    // Written after start(), which sets the defaults, and before the connection is made.
    State().byte(Field::EmulationType) = 4;
    connect(host->port());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(spin([&] { return windows_->tn()->engine().screen().pendingRead == 2; }));
    // Clear Unit; a 10-cell field at row 10, column 21 holding SO, two pairs, SI; the cursor (IC)
    // on its shift-out; the keyboard unlocked.
    host->send(record({0x04, 0x40, 0x04, 0x11, 0x00, 0x08, 0x11, 0x0A, 0x14, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x0A,
                       0x0E, 0x45, 0x65, 0x59, 0x80, 0x0F, 0x13, 0x0A, 0x15}));
    const auto& s = windows_->tn()->engine().screen();
    // markAt takes the column first and counts from zero, so row 10, column 21 of the host's order
    // is (20, 9) here.
    ASSERT_TRUE(spin([&] { return s.markAt(20, 9) == tn5250::kShiftOutCell && !s.keyboardLocked; }));
    ASSERT_EQ(std::make_pair(s.cursorColumn, s.cursorRow), std::make_pair(20, 9));
    // Anything still queued from building the screen runs before the count is taken, so a late
    // beep cannot be mistaken for the answer to the key typed next.
    ASSERT_TRUE(drain());
    ASSERT_EQ(services.beeps, 0);

    const auto cells = s.characters;
    const auto marks = s.marks;
    forms::test::type(w(), "A");
    ASSERT_TRUE(drain());
    EXPECT_EQ(services.beeps, 1);
    EXPECT_EQ(s.characters, cells);
    EXPECT_EQ(s.marks, marks);

    forms::test::pressKey(w(), key::Return);   // the AID locks the keyboard
    ASSERT_TRUE(spin([&] { return host->seen().records.size() == 1; }));
    // F3 on the locked keyboard is the second beep. The Enter before it was accepted and added
    // none.
    forms::test::pressKey(w(), key::F1 + 2);
    ASSERT_TRUE(drain());
    EXPECT_EQ(services.beeps, 2);

    // 0x4C is 0x40 + 0x08 + 0x04: the cursor stays, the keyboard is unlocked, the alarm sounds.
    host->send(record({0x04, 0x11, 0x00, 0x4C}));   // unlocked, the alarm, the cursor left as is
    ASSERT_TRUE(spin([&] { return services.beeps == 3; }));
    ASSERT_TRUE(drain());
    // Waiting for three would also pass if the bell were about to ring again, so the count is
    // checked once more after the queue has drained.
    EXPECT_EQ(services.beeps, 3);
}

TEST_F(HostWindows, SaveLogOnlyForTheConnectionThatAskedForIt) {
    auto host = peers::Tn5250Host::start();
    // Set before startUp(), so that the folders it makes land in the test's temporary directory.
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.path().string());
    start(Tn5250Edition());
    w().startUp();   // makes the log folder (the About box answers by itself)
    const auto log = w().sessionLogFolder() / session::kSessionLogName;
    connect(host->port(), true);
    ASSERT_TRUE(connected());
    w().menuItem(kCmdDisconnect).userChoose();
    ASSERT_TRUE(std::filesystem::exists(log));
    // With the first log gone, a file found after the second connection could only have come from
    // that connection. This catches a ticked box that is remembered from one dialog to the next.
    std::filesystem::remove(log);
    connect(host->port(), false);
    ASSERT_TRUE(connected());
    w().menuItem(kCmdDisconnect).userChoose();
    EXPECT_FALSE(std::filesystem::exists(log));
}

// The view paints what the engine marks: a pair (F, S) as one character over two cells in the host
// language's double-byte code, any other cell as its byte in the language's single-byte code.
TEST_F(HostWindows, DoubleBytePairsPaintAsOneCharacter) {
    auto host = peers::Tn5250Host::start();
    start(Tn5250Edition());
    // Each letter of marks describes one byte: F and S are the halves of a pair, a dot is a single
    // cell. The second case is five cells but three characters: two pairs, then one single-byte
    // katakana.
    const struct {
        int language;
        std::vector<std::uint8_t> bytes;
        std::string marks;
        std::string text;
    } cases[] = {
        {5, {0xC1, 0xE8, 0xDE, 0xED, 0xE1}, ".....", "\u0391\u03B8\u03AE\u03BD\u03B1"},
        {4, {0x93, 0xFA, 0x96, 0x7B, 0xB1}, "FSFS.", "\u65E5\u672C\uFF71"},
        {1, {0xA4, 0xA4, 0xA4, 0xE5}, "FSFS", "\u4E2D\u6587"},
        // A lead byte of a character of its own shows alone (cp932 has no such character), and so
        // does the byte after it.
        {4, {0x93, 0x20, 0x41, 0x95, 0x5C}, "...FS", "\uFFFD A\u8868"},
        // An accented letter of the single-byte table is never paired with the next cell.
        {2, {'C', 'a', 'f', 0xE9, 0xD6, 0xD0}, "......", "Caf\u00E9\u00D6\u00D0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        State().byte(Field::EmulationType) = static_cast<std::uint8_t>(c.language);
        connect(host->port());
        ASSERT_TRUE(connected());
        // The host's own screen must have arrived first, or it could overwrite the cells put in by
        // hand below.
        ASSERT_TRUE(spin([&] { return windows_->tn()->engine().screen().pendingRead == 2; }));
        auto& e = windows_->tn()->engine();
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            // Characters and attributes step from row to row by kPlaneColumns, the marks by
            // kScreenColumns. The two widths must not be swapped when addressing row 2.
            e.screen().characters[2 * tn5250::kPlaneColumns + i] = c.bytes[i];
            e.screen().attributes[2 * tn5250::kPlaneColumns + i] = 0;
            e.screen().marks[2 * tn5250::kScreenColumns + i] =
                c.marks[i] == 'F' ? tn5250::kFirstHalf : c.marks[i] == 'S' ? tn5250::kSecondHalf : tn5250::kSingle;
        }
        // The cells were written straight into the engine's screen, so the repaint is asked for
        // here.
        w().client().Refresh();
        EXPECT_NE(painted().find("02:" + c.text + "\n"), std::string::npos) << painted();
        // Ends the session so that Connect is available to the next case, which needs a fresh
        // connection in its own language.
        w().menuItem(kCmdDisconnect).userChoose();
    }
}

TEST_F(HostWindows, VtScreenKeysEchoSignOnAndCapture) {
    auto host = peers::VtHost::start();
    start(VtEdition());
    // The sign-on settings pair each prompt with its answer. No key is typed before the check of
    // the host's lines, so "ops" and "pw" there show that the automatic sign-on replied to both
    // prompts.
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    connect(host->port());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(spin([&] { return painted().find("23:F3=Exit") != std::string::npos; })) << painted();
    EXPECT_EQ(host->seen().lines, (std::vector<std::string>{"ops", "pw"}));
    const std::string screen = painted();
    EXPECT_NE(screen.find("00~" + std::string(80, 'R')), std::string::npos) << screen;
    EXPECT_NE(screen.find("03:         \u250C\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2510"),
              std::string::npos)
        << screen;
    // The B cells in row 4 are columns 9 and 19, directly below the two corners of the box drawn
    // in row 3.
    EXPECT_NE(screen.find("04~.........B.........B"), std::string::npos) << screen;

    host->send("\x1b[?1h");
    // The mode switch has to be processed before Up is pressed: in application mode the key sends
    // ESC O A, otherwise it would send ESC [ A.
    ASSERT_TRUE(spin([&] { return windows_->vt()->engine().screen().applicationCursorKeys; }));
    // The sign-on has already sent bytes, so the comparison starts from this offset.
    const auto before = host->seen().data.size();
    forms::test::pressKey(w(), key::Up);
    forms::test::pressKey(w(), key::F13);
    // F13 + 7 is F20, which sends ESC [ 34 ~.
    forms::test::pressKey(w(), key::F13 + 7);
    forms::test::pressKey(w(), key::Tab);
    EXPECT_EQ(w().ActiveControl(), &w().client());
    forms::test::type(w(), "ls");
    forms::test::pressKey(w(), key::Return);
    const std::string want = "\x1bOA\x1b[25~\x1b[34~\tls\r";
    // Waits for at least the expected length, while the comparison below takes everything received
    // since the offset, so extra bytes that have arrived fail the test as well.
    ASSERT_TRUE(spin([&] { return host->seen().data.size() >= before + want.size(); }));
    EXPECT_EQ(vt::test::printable(host->seen().data.substr(before)), vt::test::printable(want));

    services.answerFile((dir.path() / "vt.SCR").string());
    w().menuItem(kCmdStartCapture).userChoose();
    w().menuItem(kCmdCapture).userChoose();
    w().menuItem(kCmdCapture).userChoose();
    w().menuItem(kCmdDisconnect).userChoose();   // closes the capture file with the session
    // Two captures: 20 + 2 * 2080 = 4180 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "vt.SCR"), 20u + 2 * 2080u);
    std::ifstream f(dir.path() / "vt.SCR", std::ios::binary);
    char tag[4];
    f.read(tag, 4);
    // The four bytes have no terminating zero, so the length is given explicitly.
    EXPECT_EQ(std::string(tag, 4), "V100");
}

TEST_F(HostWindows, VtLocalEchoWhileTheHostDoesNotEcho) {
    auto host = peers::VtHost::start({false, peers::VtHost::Script::Redraw, peers::VtHost::CloseAt::Never});
    start(VtEdition());
    connect(host->port());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(spin([&] { return painted().find("01:login:") != std::string::npos; })) << painted();
    // With no echo from the host, the "me" that appears after the prompt can only have been put
    // there by the local side. The host must still receive each letter once.
    EXPECT_FALSE(windows_->vt()->engine().screen().remoteEcho);
    forms::test::type(w(), "me");
    ASSERT_TRUE(spin([&] { return painted().find("01:login: me") != std::string::npos; }))
        << painted() << host->seen().data << vt::test::describe(windows_->vt()->engine());
    ASSERT_TRUE(spin([&] { return host->seen().data == "me"; }));
}

TEST_F(HostWindows, RefusedConnectionAndDisconnectWhileSending) {
    std::uint16_t port;
    {
        // The host lives only within this block. Its port was in use a moment ago and has no
        // listener afterwards, so the first connection is refused.
        auto gone = peers::VtHost::start();
        port = gone->port();
    }
    start(VtEdition());
    connect(port);
    EXPECT_EQ(prompts(), std::vector<std::string>{"Can not establish connection"});
    EXPECT_FALSE(windows_->isOpen());
    EXPECT_TRUE(w().tree().Visible());
    EXPECT_TRUE(w_enabled(kCmdConnect));

    // The second connection uses the same window, which also shows that a refusal leaves it able
    // to connect.
    auto host = peers::VtHost::start({true, peers::VtHost::Script::Scrolling, peers::VtHost::CloseAt::Never});
    State().byte(Field::AutoSignOn) = 1;
    State().setText(Field::NamePrompt, "login:");
    State().setText(Field::LoginName, "ops");
    State().setText(Field::PasswordPrompt, "password:");
    State().setText(Field::LoginPassword, "pw");
    connect(host->port());
    ASSERT_TRUE(connected());
    ASSERT_TRUE(spin([&] { return host->seen().scriptSent; }));
    std::string lots;
    // Three thousand lines make it likely that output is still arriving when Disconnect is chosen.
    // The wait below asks only for the first of them to be painted.
    for (int i = 0; i < 3000; ++i) lots += "more " + std::to_string(i) + "\r\n";
    host->send(lots);
    ASSERT_TRUE(spin([&] { return painted().find(":more") != std::string::npos; }));
    w().menuItem(kCmdDisconnect).userChoose();
    // Counted after the disconnect, so any later growth would come from the "x" typed into the
    // closed session.
    const auto sent = host->seen().data.size();
    w().client().Refresh();
    EXPECT_TRUE(windows_->paintedCells().empty());
    forms::test::type(w(), "x");
    // Gives late host data and the typed key time to do harm before the screen and the byte count
    // are checked again.
    settle(300);
    EXPECT_TRUE(windows_->paintedCells().empty());
    EXPECT_EQ(host->seen().data.size(), sent);
    EXPECT_TRUE(w_enabled(kCmdConnect));
    for (int id : {kCmdDisconnect, kCmdStartCapture, kCmdCapture, kCmdStopCapture}) EXPECT_FALSE(w_enabled(id)) << id;
}

} // namespace
} // namespace emucfg::ui
