#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <optional>
#include <utility>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/session/vtsession.h"
#include "emucfg/session/tests/flood_probe.h"
#include "emucfg/vt/tests/script.h"
#include "tests/peers/telnet_daemon.h"
#include "tests/peers/vt_host.h"
#include "tests/support/TempDir.h"

namespace emucfg::session {
namespace {

using peers::VtHost;
using sessiontest::spin;
using CountingSession = sessiontest::CountingSession<VtHostSession>;

std::string hex(std::string_view b) {
    std::string s;
    char buf[4];
    for (unsigned char x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

// Runs the event loop until the host has seen what `ready` asks.
bool hostSaw(const VtHost& host, const std::function<bool(const VtHost::Seen&)>& ready) {
    return spin([&] { return ready(host.seen()); });
}

// Runs the event loop until everything queued so far has run: a marker posted now runs after it.
bool drain() {
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    return spin([&] { return ran; }, 30000);
}

struct Fixture {
    ConfiguratorState state{VtEdition()};
    std::unique_ptr<VtHostSession> session;
    std::vector<std::string> events;

    explicit Fixture(bool signOn = false) {
        ResetSettingsToDefaults(state, 1);
        state.byte(Field::AutoSignOn) = signOn ? 1 : 0;
        state.setText(Field::NamePrompt, "login:");
        state.setText(Field::LoginName, "ops");
        state.setText(Field::PasswordPrompt, "password:");
        state.setText(Field::LoginPassword, "pw");
        session = std::make_unique<VtHostSession>(state);
        QObject::connect(session.get(), &VtHostSession::repaint, [this] { events.push_back("repaint"); });
        QObject::connect(session.get(), &VtHostSession::hostClosed, [this] { events.push_back("closed"); });
        QObject::connect(session.get(), &VtHostSession::message,
                         [this](const QString& m) { events.push_back("message " + m.toStdString()); });
    }
    int connect(std::uint16_t port) {
        SetTelnetPort(state, port);
        return session->connectAndWait("127.0.0.1");
    }
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    void type(std::string_view text) {
        for (char c : text) session->typeCharacter(static_cast<std::uint8_t>(c));
    }
    std::string row(int r) { return vt::test::rowText(session->engine().screen(), r); }
};

TEST(VtHostSession, NegotiationSignOnAndTheScreenAsCells) {
    auto host = VtHost::start();
    Fixture f(true);
    ASSERT_EQ(f.connect(host->port()), VtHostSession::Connected);
    ASSERT_TRUE(hostSaw(*host, [](const VtHost::Seen& s) { return s.scriptSent; })) << host->seen().data;
    ASSERT_TRUE(spin([&] { return f.row(23) == "F3=Exit"; })) << vt::test::describe(f.session->engine());
    const auto seen = host->seen();
    // DO TERMINAL-TYPE, DO NAWS, DO NEW-ENVIRON, WILL ECHO, WILL SUPPRESS-GO-AHEAD, then SB SEND.
    // The answer to WILL SUPPRESS-GO-AHEAD leaves out its DO ECHO: echo was agreed just before.
    EXPECT_EQ(hex(std::string(seen.commands.begin(), seen.commands.end())),
              "FF FB 18 "
              "FF FB 1F FF FA 1F 00 50 00 18 FF F0 "
              "FF FC 27 "
              "FF FD 01 "
              "FF FD 03 FF FB 03 "
              "FF FA 18 00 76 74 31 30 30 FF F0 ");
    EXPECT_EQ(seen.terminalType, "vt100");
    EXPECT_EQ(seen.nawsColumns, 80);
    EXPECT_EQ(seen.nawsRows, 24);
    EXPECT_TRUE(f.session->engine().screen().remoteEcho);
    // Each prompt answered once, with CR LF.
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"ops", "pw"}));
    EXPECT_EQ(seen.data, "ops\r\npw\r\n");

    const auto& s = f.session->engine().screen();
    EXPECT_EQ(f.row(0), " Main menu" + std::string(70, ' '));
    for (int c = 0; c < 80; ++c) EXPECT_TRUE(s.reverseAt(0, c)) << c;
    EXPECT_EQ(f.row(3), ".........{DA}---------{BF}");
    EXPECT_EQ(f.row(4), ".........{B3}  Menu   {B3}");
    EXPECT_EQ(f.row(5), ".........{C0}---------{D9}");
    EXPECT_TRUE(s.lineDrawnAt(3, 9));
    EXPECT_TRUE(s.lineDrawnAt(3, 10));
    EXPECT_FALSE(s.lineDrawnAt(4, 12));
    for (int c = 0; c < 7; ++c) EXPECT_TRUE(s.reverseAt(23, c)) << c;
    EXPECT_FALSE(s.reverseAt(23, 7));
    EXPECT_EQ(s.cursorRow, 9);
    EXPECT_EQ(s.cursorColumn, 4);
    EXPECT_GE(f.count("repaint"), 1);
    f.session->disconnect();
    EXPECT_TRUE(hostSaw(*host, [](const VtHost::Seen& s) { return s.closed == 1; }));
}

TEST(VtHostSession, ScrollingTextKeepsTheLastLines) {
    auto host = VtHost::start({true, VtHost::Script::Scrolling, VtHost::CloseAt::Never});
    Fixture f(true);
    ASSERT_EQ(f.connect(host->port()), VtHostSession::Connected);
    ASSERT_TRUE(spin([&] { return f.row(23) == "$ "; })) << vt::test::describe(f.session->engine());
    for (int r = 0; r < 23; ++r) {
        char want[16];
        std::snprintf(want, sizeof want, "line %02d", r + 8);
        EXPECT_EQ(f.row(r), want);
    }
}

TEST(VtHostSession, KeysAndLocalEcho) {
    auto host = VtHost::start({false, VtHost::Script::Redraw, VtHost::CloseAt::Never});
    Fixture f;
    ASSERT_EQ(f.connect(host->port()), VtHostSession::Connected);
    ASSERT_TRUE(spin([&] { return f.row(1) == "login: "; })) << vt::test::describe(f.session->engine());
    EXPECT_FALSE(f.session->engine().screen().remoteEcho);
    // The host does not echo: typed characters are shown here and sent one byte each.
    f.type("ab");
    EXPECT_EQ(f.row(1), "login: ab");
    f.session->keyDown(vt::Key::Enter);
    ASSERT_TRUE(hostSaw(*host, [](const VtHost::Seen& s) { return s.lines.size() == 1; }));
    EXPECT_EQ(host->seen().lines[0], "ab");

    host->send("\x1b[?1h");
    ASSERT_TRUE(spin([&] { return f.session->engine().screen().applicationCursorKeys; }));
    f.session->keyDown(vt::Key::Up);
    f.session->keyDown(vt::Key::F13);
    f.session->keyDown(vt::Key::F20);
    host->send("\x1b[20h");
    ASSERT_TRUE(spin([&] { return f.session->engine().screen().newLineMode; }));
    f.session->keyDown(vt::Key::Enter);
    const std::string want = "ab\r\x1bOA\x1b[25~\x1b[34~\r\n\n";
    ASSERT_TRUE(hostSaw(*host, [&](const VtHost::Seen& s) { return s.data.size() >= want.size(); }));
    EXPECT_EQ(hex(host->seen().data), hex(want));
}

TEST(VtHostSession, HostClosingEndsTheSessionWithoutAMessage) {
    for (bool signOn : {false, true}) {
        SCOPED_TRACE(signOn);
        auto host = VtHost::start({true, VtHost::Script::Redraw, VtHost::CloseAt::AfterLoginPrompt});
        Fixture f(signOn);
        ASSERT_EQ(f.connect(host->port()), VtHostSession::Connected);
        ASSERT_TRUE(spin([&] { return f.count("closed") > 0; }));
        ASSERT_TRUE(drain());
        EXPECT_FALSE(f.session->isOpen());
        EXPECT_EQ(f.count("closed"), 1);
        for (const auto& e : f.events) EXPECT_EQ(e.rfind("message", 0), std::string::npos) << e;
        ASSERT_TRUE(hostSaw(*host, [](const VtHost::Seen& s) { return s.closed == 1; }));
        // The prompt came with the close; an answer may precede the host's end, none follows it.
        EXPECT_EQ(host->seen().afterClose, "");
        EXPECT_LE(host->seen().lines.size(), 1u);
        // Keys after the end go nowhere.
        f.type("x");
        f.session->keyDown(vt::Key::Enter);
        ASSERT_TRUE(drain());
        EXPECT_EQ(f.count("closed"), 1);
    }
}

TEST(VtHostSession, AFloodingHostLeavesTheWindowResponsive) {
    auto host = VtHost::start({true, VtHost::Script::Scrolling, VtHost::CloseAt::Never, true});
    ConfiguratorState state{VtEdition()};
    ResetSettingsToDefaults(state, 1);
    state.byte(Field::AutoSignOn) = 1;
    state.setText(Field::NamePrompt, "login:");
    state.setText(Field::LoginName, "ops");
    state.setText(Field::PasswordPrompt, "password:");
    state.setText(Field::LoginPassword, "pw");
    CountingSession session(state);
    sessiontest::Watched watched;
    sessiontest::watch(session, watched);
    SetTelnetPort(state, host->port());
    ASSERT_EQ(session.connectAndWait("127.0.0.1"), VtHostSession::Connected);
    ASSERT_TRUE(spin([&] { return host->seen().scriptSent && session.handled > 4 * HostConnection::kReadPerTurn; }, 30000));

    // The host sends bursts of 1 MiB; whatever it has queued, an event posted to the window's
    // thread (here: a line typed) runs after at most a few turns' worth of host bytes.
    const std::size_t bound = 4 * HostConnection::kReadPerTurn;
    double slowest = 0;   // ms
    ASSERT_NO_FATAL_FAILURE(sessiontest::probeTheFlood(*host, session, bound, [&] {
        session.typeCharacter('a');
        session.typeCharacter('b');
        session.keyDown(vt::Key::Enter);
    }, slowest));

    // Repaints keep coming while the host floods, each after at most a few turns' worth of bytes.
    double longest = 0;   // ms
    ASSERT_NO_FATAL_FAILURE(sessiontest::repaintsKeepComing(session, watched, bound, longest));

    // A Disconnect posted while the host floods closes the session after a bounded piece.
    double disconnectWaited = 0;   // ms
    ASSERT_NO_FATAL_FAILURE(sessiontest::disconnectDuringTheFlood(*host, session, bound, disconnectWaited));
    std::printf("VT flood: longest gap between repaints %.1f ms; keys waited at most %.1f ms; "
                "Disconnect waited %.1f ms\n",
                longest, slowest, disconnectWaited);

    // Nothing of the session comes after the Disconnect, and the screen stays as it was: every
    // event queued before it runs before this marker.
    const auto screen = vt::test::describe(session.engine());
    const auto before = watched.events.size();
    bool marker = false;
    QMetaObject::invokeMethod(&session, [&] { marker = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(spin([&] { return marker && host->seen().closed == 1; }, 30000));
    EXPECT_EQ(watched.events.size(), before) << "no event after Disconnect";
    EXPECT_EQ(vt::test::describe(session.engine()), screen);
    // Every line typed during the flood reached the host whole, after the automatic sign-on.
    const auto lines = host->seen().lines;
    ASSERT_EQ(lines.size(), 2u + 8u);
    EXPECT_EQ(lines[0], "ops");
    EXPECT_EQ(lines[1], "pw");
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i], "ab");
}

TEST(VtHostSession, RefusedConnectionLeavesNoSession) {
    // A port nothing listens on: bound and closed again.
    std::uint16_t port;
    {
        auto host = VtHost::start();
        port = host->port();
    }
    Fixture f;
    EXPECT_EQ(f.connect(port), VtHostSession::ConnectFailed);
    ASSERT_TRUE(drain());
    EXPECT_FALSE(f.session->isOpen());
    EXPECT_EQ(f.count("message Can not establish connection"), 1);
}

TEST(VtTelnetd, TerminalTypeWindowSizeAndAutomaticSignOn) {
    if (const auto why = peers::TelnetDaemon::unavailable(); !why.empty()) GTEST_SKIP() << "no telnet daemon: " << why;
    corvane::test::TempDir dir;
    auto daemon = peers::TelnetDaemon::start(dir.path());
    ASSERT_TRUE(daemon);
    Fixture f(true);
    ASSERT_EQ(f.connect(daemon->port()), VtHostSession::Connected);
    ASSERT_TRUE(spin([&] { return !daemon->value("READY").empty(); }, 10000)) << daemon->record();
    EXPECT_EQ(daemon->value("TERM"), "vt100");
    EXPECT_EQ(daemon->value("SIZE"), "24 80");
    EXPECT_EQ(daemon->value("LOGIN"), "ops");
    EXPECT_EQ(daemon->value("PASSWORD"), "pw") << daemon->record();
    EXPECT_EQ(daemon->count("ASKED"), 2) << daemon->record();   // login, then password, once each
    ASSERT_TRUE(spin([&] { return f.row(f.session->engine().screen().cursorRow) == "$ "; }))
        << vt::test::describe(f.session->engine());
    // A second answer to a prompt would come right after the first: none may come for a while
    // (a check for something that must not happen; the test passes however slow the machine is).
    const QDeadlineTimer quiet(200);
    while (!quiet.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Neither prompt was answered twice.
    EXPECT_EQ(daemon->record().find("LINE="), std::string::npos) << daemon->record();
    f.session->disconnect();
}

} // namespace
} // namespace emucfg::session
