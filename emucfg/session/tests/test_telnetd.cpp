// Sessions against a real telnet daemon: the negotiation as an independent server sees it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/session/hostsession.h"
#include "tests/peers/telnet_daemon.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <sstream>

namespace emucfg::session {
namespace {

using peers::TelnetDaemon;

// Returns early once `done` holds, otherwise gives up after `ms` milliseconds. The session's
// signals and socket events are handled inside processEvents, so a plain sleep would make no
// progress. `done` is called on every pass and once more at the end, so it must bear repeating; a
// condition met in the last pass still counts.
bool spin(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper function it
// would leave only the helper, and the test would run on.
#define SKIP_WITHOUT_DAEMON()                                              \
    do {                                                                   \
        const std::string why = TelnetDaemon::unavailable();               \
        if (!why.empty()) GTEST_SKIP() << "no telnet daemon: " << why;     \
    } while (0)

TEST(Tn5250Telnetd, TerminalTypeAndWindowSizeByHostLanguage) {
    SKIP_WITHOUT_DAEMON();
    const struct {
        int language;
        const char* term;
    } cases[] = {{0, "IBM-3179-2"}, {4, "IBM-5555-B01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Declared before the daemon and the session, so it is destroyed after both and the folder
        // outlasts them.
        corvane::test::TempDir dir;
        auto daemon = TelnetDaemon::start(dir.path());
        ASSERT_TRUE(daemon);
        ConfiguratorState state{Tn5250Edition()};
        ResetSettingsToDefaults(state, 1);
        // Set after the defaults, so that the reset cannot overwrite the case's value; the port
        // likewise.
        state.byte(Field::EmulationType) = static_cast<std::uint8_t>(c.language);
        SetTelnetPort(state, daemon->port());
        HostSession session(state);
        session.setLogFolder(dir.path() / "Logs");
        int closed = 0;
        // Connected before the session opens, so a close during the negotiation is counted too.
        QObject::connect(&session, &HostSession::hostClosed, [&] { ++closed; });
        ASSERT_EQ(session.connectAndWait("127.0.0.1", true), HostSession::Connected);
        ASSERT_TRUE(spin([&] { return !daemon->value("SIZE").empty(); })) << daemon->record();
        // Terminal types are case-blind; telnetd hands them on in lower case.
        EXPECT_EQ(QString::fromStdString(daemon->value("TERM")).toUpper().toStdString(), c.term);
        EXPECT_EQ(daemon->value("SIZE"), "24 80");
        // The login program's plain text reaches the 5250 parser, which makes nothing of it; the
        // session stays up and the screen stays empty.
        ASSERT_TRUE(spin([&] {
            QCoreApplication::processEvents();
            // The log may not exist yet and grows while the session runs, so each pass opens it
            // afresh and searches the whole of it.
            return std::filesystem::exists(dir.path() / "Logs" / kSessionLogName) &&
                   [&] {
                       std::ifstream f(dir.path() / "Logs" / kSessionLogName);
                       std::stringstream s;
                       s << f.rdbuf();
                       // "login: " as hex
                       return s.str().find("6C 6F 67 69 6E 3A 20 ") != std::string::npos;
                   }();
        }));
        // Checked only once the prompt is logged: before that, an open session would prove nothing
        // about how the text is taken.
        EXPECT_TRUE(session.isOpen());
        EXPECT_EQ(closed, 0);
        for (auto ch : session.engine().screen().characters) ASSERT_EQ(ch, 0);
        session.disconnect();
        EXPECT_FALSE(session.isOpen());
    }
}

} // namespace
} // namespace emucfg::session
