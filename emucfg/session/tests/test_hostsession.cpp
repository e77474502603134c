/*
 * Drives a real session over loopback sockets against a scripted host and checks both ends: what
 * the host received, and what the session showed, signalled and logged. Session, sockets and test
 * share one thread, so nothing arrives until spin or drain runs the event loop; tests therefore
 * wait for a condition before they look at a result. Signals are queued behind the handler that
 * caused them, which is why drain precedes exact counts of events. Settings that the telnet
 * negotiation asks for must be in the state before connect, and a log is read after the session
 * has closed it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <utility>
#include <sstream>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/session/hostsession.h"
#include "emucfg/session/tests/flood_probe.h"
#include "tests/peers/tn5250_host.h"
#include "tests/support/TempDir.h"
#include "tests/support/FreePort.h"
#include "tests/support/Hex.h"
#include "tests/support/TypedNames.h"

namespace emucfg::session {
namespace {

using peers::Tn5250Host;
using sessiontest::spin;
using CountingSession = sessiontest::CountingSession<HostSession>;
namespace key = tn5250::key;

using corvane::test::hex;

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// search for its text. Binary mode keeps the CR LF line ends that the log tests look for.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the event loop until everything queued so far has run: a marker posted now runs after it.
bool drain() {
    // Events of equal priority posted to one thread run in posting order, so the marker cannot
    // overtake a signal queued earlier. Bytes still on their way from the host are not covered; a
    // test waits for those with a condition of its own.
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    return spin([&] { return ran; }, 30000);
}

// A session over settings of model 1 with its events written down in order.
struct Fixture {
    // Members are destroyed in reverse order: the session goes before the state and the capture
    // file it refers to, and before the folder that holds its log.
    corvane::test::TempDir dir;
    ConfiguratorState state{Tn5250Edition()};
    CaptureFile capture;
    std::unique_ptr<CountingSession> session;
    std::vector<std::string> events;

    Fixture() {
        ResetSettingsToDefaults(state, 1);
        makeSession();
    }
    void makeSession() {
        // The session keeps a reference to the state, so a setting changed after this point still
        // takes effect at the next connect.
        session = std::make_unique<CountingSession>(state, &capture);
        session->setLogFolder(dir.path() / "Logs");
        QObject::connect(session.get(), &HostSession::repaint, [this] { events.push_back("repaint"); });
        QObject::connect(session.get(), &HostSession::hostClosed, [this] { events.push_back("closed"); });
        QObject::connect(session.get(), &HostSession::message,
                         [this](const QString& m) { events.push_back("message " + m.toStdString()); });
    }
    // Sets the port first because the session takes it from the settings, not from an argument.
    // Returns once the connect has finished, which is before the host's first screen has been
    // handled.
    int connect(std::uint16_t port, bool log = false, const QString& address = "127.0.0.1") {
        SetTelnetPort(state, port);
        return session->connectAndWait(address, log);
    }
    // Compares whole strings: a message is counted by its full text with the "message " prefix.
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
    std::filesystem::path logPath() const { return dir.path() / "Logs" / kSessionLogName; }
    void type(std::string_view text) {
        // The cast keeps a character above 127 from turning into a negative key code where char is
        // signed.
        for (char c : text) session->keyToHost(static_cast<unsigned char>(c));
    }
};

// Entries are 50 bytes wide and end at a zero byte or at full width: entry 2 is read from bytes
// 100 to 149.
std::string hostEntry(const ConfiguratorState& s, int i) {
    std::string out;
    for (int k = 0; k < 50; ++k) {
        const auto b = s.byte(Field::HostNames, static_cast<std::size_t>(i * 50 + k));
        if (!b) break;
        out += static_cast<char>(b);
    }
    return out;
}

// Also against a host whose NEW-ENVIRON SEND carries a seed with the byte 255, doubled on the wire
// as telnet wants it inside a subnegotiation: the same answer, screen and AID record as without;
// nothing of the subnegotiation reaches the 5250 records.
TEST(HostSession, SignOnKeysAndTheAidRecord) {
    // No seed, a seed with a single 255 in its middle, and one made of nothing but 255, where all
    // eight bytes are doubled on the wire.
    const std::vector<std::uint8_t> seeds[] = {
        {}, {0x01, 0xFF, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, std::vector<std::uint8_t>(8, 0xFF)};
    for (const auto& seed : seeds) {
        SCOPED_TRACE("seed " + hex(seed));
        auto host = Tn5250Host::start(Tn5250Host::Mode::SignOn, seed);
        Fixture f;
        // The telnet layer fetches the name when the host asks for the environment, so it has to
        // be set before connecting.
        f.state.setText(Field::LocalName, "DSP01");
        ASSERT_EQ(f.connect(host->port(), true), HostSession::Connected);
        // Connected says nothing about the screen yet. Keys typed before the two input fields and
        // the pending read are there would have no field to go into.
        ASSERT_TRUE(spin([&] { return f.session->engine().formatTable().entries.size() == 2 &&
                                      f.session->engine().screen().pendingRead == 2; }));
        ASSERT_TRUE(drain());   // the repaint is queued after the handler that changed the screen
        EXPECT_GE(f.count("repaint"), 1);
        const auto seen = host->seen();
        EXPECT_EQ(seen.terminalType, "IBM-3179-2");
        const std::string env(seen.environment.begin(), seen.environment.end());
        // The explicit length 24 keeps the zero byte after IBMRSEED from ending the string: 1 + 8
        // + 1 + 1 + 7 + 1 + 5. The literal is split before each D because D is a hex digit and
        // would be taken into the escape.
        EXPECT_EQ(env, std::string("\x03IBMRSEED\x00\x03" "DEVNAME\x01" "DSP01", 24));
        EXPECT_TRUE(f.session->telnet().remoteEor());
        EXPECT_TRUE(f.session->telnet().localEor());
        const auto& screen = f.session->engine().screen();
        std::string title;
        for (int c = 29; c < 33; ++c) title += static_cast<char>(screen.charAt(c, 0));
        EXPECT_EQ(title, "SIGN");
        EXPECT_FALSE(screen.keyboardLocked);

        f.type("user");
        f.session->keyToHost(key::Tab);
        f.type("PW");
        f.session->keyToHost(key::Enter);
        // The record opens with its own length, 0x19 = 25 bytes, counting those two. The second
        // field starts at column 21 (0x15), and typing two characters moves the cursor to column
        // 23 (0x17). The text is EBCDIC: A4 A2 85 99 is "user", D7 E6 is "PW".
        ASSERT_TRUE(spin([&] { return !host->seen().records.empty(); }));
        // Cursor row 7 column 23, Enter, field 1 at row 6 column 21 "user" (no monocase), field 2 "PW".
        EXPECT_EQ(hex(host->seen().records[0]),
                  "00 19 12 A0 00 00 04 00 00 03 07 17 F1 11 06 15 A4 A2 85 99 11 07 15 D7 E6 ");

        // Disconnecting writes the close line and closes the log, so the file is complete when it
        // is read below.
        f.session->disconnect();
        EXPECT_FALSE(f.session->isOpen());
        const std::string log = readFile(f.logPath());
        EXPECT_EQ(log.rfind("Connect:", 0), 0u);
        // The host got D7 E6 for the second field, while the log shows ** ** in their place: the
        // keyboard passes the mask along with the bytes. FF EF is the telnet end-of-record mark,
        // which the host's copy of the record no longer has.
        EXPECT_NE(log.find("11 06 15 A4 A2 85 99 11 07 15 ** ** FF EF \r\n"), std::string::npos) << log;
        EXPECT_NE(log.find("Recv:"), std::string::npos);
        EXPECT_NE(log.find("\r\nClose:"), std::string::npos);
        struct stat st{};
        ASSERT_EQ(::stat(f.logPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(HostSession, JapaneseHostLanguageAsksForTheDoubleByteTerminal) {
    auto host = Tn5250Host::start();
    Fixture f;
    // Set before connecting, since the terminal type is settled during the telnet negotiation.
    f.state.byte(Field::EmulationType) = 4;
    ASSERT_EQ(f.connect(host->port()), HostSession::Connected);
    ASSERT_TRUE(spin([&] { return host->seen().screensSent > 0; }));
    EXPECT_EQ(host->seen().terminalType, "IBM-5555-B01");
    const auto& e = host->seen().environment;
    EXPECT_NE(std::string(e.begin(), e.end()).find("KBDTYPE\x01JKB"), std::string::npos);
}

TEST(HostSession, HostClosingGivesOneClosedEventAndTheCloseLine) {
    for (auto mode : {Tn5250Host::Mode::SignOn, Tn5250Host::Mode::CloseMidRecord}) {
        auto host = Tn5250Host::start(mode);
        Fixture f;
        ASSERT_EQ(f.connect(host->port(), true), HostSession::Connected);
        // In the other mode the host closes by itself in the middle of a record, so there is no
        // finished screen to wait for.
        if (mode == Tn5250Host::Mode::SignOn) {
            ASSERT_TRUE(spin([&] { return f.session->engine().screen().pendingRead == 2; }));
            host->closeConnection();
        }
        ASSERT_TRUE(spin([&] { return f.count("closed") > 0; }));
        // The wait above ends at the first closed event; draining lets a second one, if queued,
        // arrive before the count.
        ASSERT_TRUE(drain());
        EXPECT_EQ(f.count("closed"), 1);
        EXPECT_EQ(f.count("message Can not establish connection"), 1);
        EXPECT_FALSE(f.session->isOpen());
        f.session->disconnect();   // the window's Disconnect finds nothing left to close
        const std::string log = readFile(f.logPath());
        EXPECT_NE(log.find("Recv:"), std::string::npos);
        // The first and the last match are the same when there is one close line, but also when
        // there is none; the last check of this test rules that out.
        EXPECT_EQ(log.find("Close:"), log.rfind("Close:"));
        EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        EXPECT_NE(log.find("Close:"), std::string::npos);
    }
}

TEST(HostSession, ANewConnectionStartsTheTelnetLayerAfresh) {
    // The first host leaves the session inside a subnegotiation.
    QTcpServer cut;
    ASSERT_TRUE(cut.listen(QHostAddress::LocalHost));
    QObject::connect(&cut, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = cut.nextPendingConnection();
        // Opens a subnegotiation (FF FA) and never ends it with FF F0. The literal is split
        // because A is a hex digit and would extend the \x01 escape.
        s->write("\xFF\xFA\x18\x01" "AAAA", 8);
        s->flush();
    });
    Fixture f;
    ASSERT_EQ(f.connect(cut.serverPort()), HostSession::Connected);
    // Without this wait the disconnect could come before the bytes were read, and the telnet layer
    // would not be inside the subnegotiation at all.
    ASSERT_TRUE(spin([&] { return f.session->handled == 8; }));
    f.session->disconnect();

    auto host = Tn5250Host::start();
    ASSERT_EQ(f.connect(host->port()), HostSession::Connected);
    ASSERT_TRUE(spin([&] { return f.session->engine().formatTable().entries.size() == 2; }));
    // Had the unfinished subnegotiation survived, the new host's first commands would have been
    // swallowed as its contents and no terminal type would have been agreed.
    EXPECT_EQ(host->seen().terminalType, "IBM-3179-2");
}

TEST(HostSession, TheAddressGoesIntoTheActiveHostEntry) {
    auto host = Tn5250Host::start();
    Fixture f;
    // An index other than 0 tells writing to the active entry apart from writing to the first.
    f.state.byte(Field::ActiveHost) = 2;
    const std::string first = hostEntry(f.state, 0);
    ASSERT_EQ(f.connect(host->port()), HostSession::Connected);
    EXPECT_EQ(hostEntry(f.state, 2), "127.0.0.1");
    EXPECT_EQ(hostEntry(f.state, 0), first);
}

TEST(HostSession, AFloodingHostLeavesTheWindowResponsive) {
    auto host = Tn5250Host::start(Tn5250Host::Mode::Flood);
    corvane::test::TempDir dir;
    ConfiguratorState state{Tn5250Edition()};
    ResetSettingsToDefaults(state, 1);
    CountingSession session(state);
    session.setLogFolder(dir.path() / "Logs");
    sessiontest::Watched watched;
    sessiontest::watch(session, watched);
    SetTelnetPort(state, host->port());
    ASSERT_EQ(session.connectAndWait("127.0.0.1", false), HostSession::Connected);
    // Four turns' worth, 32 KiB, shows that the flood is under way before anything is measured.
    ASSERT_TRUE(spin([&] { return session.handled > 4 * HostConnection::kReadPerTurn; }, 30000));

    // The host sends bursts of 1 MiB; whatever it has queued, an event posted to the window's
    // thread (here: keys typed) runs after at most a few turns' worth of host bytes.
    const std::size_t bound = 4 * HostConnection::kReadPerTurn;
    double slowest = 0;   // ms
    // A failed ASSERT inside a helper returns from that helper alone; this wrapper makes the test
    // stop as well.
    ASSERT_NO_FATAL_FAILURE(sessiontest::probeTheFlood(*host, session, bound, [&] {
        session.keyToHost('a');
        session.keyToHost(key::Enter);
    }, slowest));

    // Repaints keep coming while the host floods, each after at most a few turns' worth of bytes.
    double longest = 0;   // ms
    ASSERT_NO_FATAL_FAILURE(sessiontest::repaintsKeepComing(session, watched, bound, longest));

    // A Disconnect posted while the host floods closes the session after a bounded piece.
    double disconnectWaited = 0;   // ms
    ASSERT_NO_FATAL_FAILURE(sessiontest::disconnectDuringTheFlood(*host, session, bound, disconnectWaited));
    // The session is closed, so the key is dropped before it reaches the keyboard and nothing is
    // to be repainted.
    EXPECT_EQ(session.keyToHost(key::Enter), 0);
    std::printf("TN5250 flood: longest gap between repaints %.1f ms; keys waited at most %.1f ms; "
                "Disconnect waited %.1f ms\n",
                longest, slowest, disconnectWaited);

    // Nothing of the session comes after the Disconnect: every event queued before it runs before
    // this marker.
    const auto before = watched.events.size();
    bool marker = false;
    QMetaObject::invokeMethod(&session, [&] { marker = true; }, Qt::QueuedConnection);
    // Waiting for the host to see the close as well means that its list of records is final when
    // it is read below.
    ASSERT_TRUE(spin([&] { return marker && host->seen().closed == 1; }, 30000));
    EXPECT_EQ(watched.events.size(), before) << "no event after Disconnect";
    const auto seen = host->seen();
    // The Enter records sent during the flood must arrive whole, although the Disconnect follows
    // while the host is still sending.
    EXPECT_FALSE(seen.partialRecord);
    EXPECT_FALSE(seen.records.empty());
    // The first two bytes hold the record's length, high byte first: 00 19 stands for 25 bytes.
    // The size check comes first so that both can be indexed.
    for (const auto& r : seen.records) {
        ASSERT_GE(r.size(), 10u);
        EXPECT_EQ((r[0] << 8) | r[1], static_cast<int>(r.size()));
    }
}

TEST(HostSession, FailedConnectionsLeaveNoSession) {
    const auto port = corvane::test::freeListenPort();   // nothing listens there
    ASSERT_NE(port, 0);
    struct Case {
        QString address;
        int result;
        std::string message;
    };
    // One case for each way to fail: a refused connection, a name under the reserved .invalid
    // domain that does not resolve, and a dotted address with a part above 255, which is reported
    // as invalid and not as a failed lookup.
    const Case cases[] = {
        {"127.0.0.1", HostSession::ConnectFailed, "message Can not establish connection"},
        {"no-such-host.invalid", HostSession::HostNameError, "message Host IP error !!"},
        {"300.1.2.3", HostSession::InvalidAddress, "message Invalid Host IP given."},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.connect(port, true, c.address), c.result);
        ASSERT_TRUE(drain());
        // Comparing the whole list also rules out a repaint or a closed event for a session that
        // never started.
        EXPECT_EQ(f.events, std::vector<std::string>{c.message});
        EXPECT_FALSE(f.session->isOpen());
        // Logging was asked for, but the log is opened once the session has started, so a failed
        // connect does not even make the folder.
        EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "Logs"));
    }
}

TEST(HostSession, LogKeepsOnlyTheLastLoggedConnection) {
    auto host = Tn5250Host::start();
    Fixture f;
    ASSERT_EQ(f.connect(host->port(), false), HostSession::Connected);
    f.session->disconnect();
    EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "Logs")) << "no folder without Save Log";
    for (int i = 0; i < 2; ++i) {
        // The second round opens the same file again, which empties it.
        ASSERT_EQ(f.connect(host->port(), true), HostSession::Connected);
        spin([&] { return f.session->engine().screen().pendingRead == 2; });
        f.session->disconnect();
    }
    const std::string log = readFile(f.logPath());
    EXPECT_EQ(log.find("Connect:"), 0u);
    // Searching from position 1 skips the connect line at the start; a second one would mean that
    // the earlier log had been kept.
    EXPECT_EQ(log.find("Connect:", 1), std::string::npos);
}

// The session log's folder (the user folder's Logs) named beyond ASCII, in a session of each code
// page: the log is written in the folder found by its UTF-8 name.
TEST(HostSession, LogFolderNamedBeyondAsciiIsFoundByItsUtf8Name) {
    auto host = Tn5250Host::start();
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        // Pinned before the fixture is made, so the code page stays in force until the session is
        // destroyed.
        corvane::test::ScopedCodePage pinned(n.codePage);
        Fixture f;
        // Neither this folder nor its parent exists yet; opening the log makes both.
        const std::filesystem::path folder = f.dir.path() / (std::string("U-") + n.text) / "Logs";
        f.session->setLogFolder(folder);
        ASSERT_EQ(f.connect(host->port(), true), HostSession::Connected);
        spin([&] { return f.session->engine().screen().pendingRead == 2; });
        f.session->disconnect();
        EXPECT_EQ(readFile(folder / kSessionLogName).rfind("Connect:", 0), 0u);
    }
}

TEST(HostSession, DisconnectClosesTheCaptureFile) {
    auto host = Tn5250Host::start();
    Fixture f;
    std::string error;
    ASSERT_TRUE(f.capture.create(f.dir.path() / "a.scr", Tn5250Edition(), error));
    ASSERT_EQ(f.connect(host->port()), HostSession::Connected);
    f.session->disconnect();
    // The session was given the capture file but did not open it; its disconnect closes it all the
    // same.
    EXPECT_FALSE(f.capture.isOpen());
}

} // namespace
} // namespace emucfg::session
