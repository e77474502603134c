/*
 * Drives a whole ReadingRun over loopback: terminals send records, the run writes their lines,
 * syncs the file, answers "OK" or "NG" and reports the count to the window. A test opens the
 * output, starts the run, asks the server for its port and lets blocking terminals work inside
 * withClient(); then it compares answers, file bytes, count and boxes. Counts and boxes may reach
 * the test after the answers, so it waits for them before it judges them. Faults come from
 * /dev/full, from write and sync functions put in before the start, or from another writer
 * changing the file during a pass.
 */
#include "tools/wlanread/server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/resource.h>
#include <thread>

#include "Files.h"
#include "TempDir.h"
#include "tests/peers/load_generator.h"
#include "tests/peers/wireless_terminal.h"
#include "tests/support/WaitUntil.h"
#include "tools/wlanread/tests/test_loop.h"

namespace {

using namespace std::chrono_literals;
using ostrel::Msg;
using ostrel::Settings;
using corvane::test::waitUntil;
using ostrel_test::withClient;
using peers::WirelessTerminal;
namespace fs = std::filesystem;
using corvane::test::readText;

// Records the boxes; each one holds a nested loop for a moment, as a modal box would.
struct BoxRecorder : ostrel::MessagePresenter {
    // The messages in the order shown; boxesSoFar() takes its own marker out again.
    std::vector<Msg> shown;
    int depth = 0;
    // The most boxes open at one time. A second box shown from within the nested loop of the first
    // would make it 2.
    int deepest = 0;
    std::chrono::milliseconds hold{0};
    void showMessage(Msg id, const std::string& text) override {
        EXPECT_EQ(text, ostrel::messageText(id));
        shown.push_back(id);
        // Depth goes up before the nested loop and down after it, so a call made while a box is
        // held finds depth already at 1.
        deepest = std::max(deepest, ++depth);
        // With no hold the box closes at once, without a turn of the event loop.
        if (hold.count() > 0) {
            QEventLoop loop;
            QTimer::singleShot(hold, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    }
    long count(Msg id) const { return std::count(shown.begin(), shown.end(), id); }
};

// Every test gets a new folder and an empty recorder. The runs are locals of the tests, so they
// are gone before the folder and the presenter they point to.
class OstrelServer : public ::testing::Test {
protected:
    corvane::test::TempDir dir;
    BoxRecorder boxes;
    std::string path() const { return (dir / "data.TXT").string(); }

    static Settings settings(int clients) {
        Settings s = ostrel::defaults("");
        s.localPort = 0;   // any free port
        s.supportedClients = clients;
        return s;
    }
    // Opens the output before it starts the server, since a record may arrive as soon as the port
    // listens. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
    // that returns a value.
    std::unique_ptr<ostrel::ReadingRun> start(const Settings& s) {
        auto run = std::make_unique<ostrel::ReadingRun>(s, &boxes, [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; });
        EXPECT_EQ(run->openOutput(path()), std::nullopt);
        EXPECT_TRUE(run->start());
        // A test may start several runs; without the reset, the last count of the one before could
        // satisfy a wait at once.
        accepted = 0;
        run->server().onRecordAccepted = [this](unsigned n) { accepted = n; };
        return run;
    }
    // The last count the window heard of.
    unsigned accepted = 0;
    // The boxes shown up to now, once every box posted so far has had its turn: a marker box is
    // posted after them and waited for (no box is ever awaited by time). It goes through the run's
    // own queue, which shows one box at a time; with the run's messages off, through a queue of
    // the same presenter, whose turn comes after any the run's took.
    std::vector<Msg> boxesSoFar(ostrel::ReadingRun& run) {
        constexpr Msg kMarker = Msg::StateError;   // never raised by a run
        // The marker has to be shown even when the run's own messages are off, hence a copy of the
        // settings with them on.
        Settings on = run.settings();
        on.showMessages = true;
        ostrel::MessageQueue markers(on, &boxes);
        (run.settings().showMessages ? run.messages() : markers).post(kMarker);
        EXPECT_TRUE(waitUntil("the marker box", [&] { return boxes.count(kMarker) > 0; }));
        std::vector<Msg> shown = boxes.shown;
        // The marker goes out of the recorder too: left there, it would end the wait of the next
        // call before the boxes in question had been shown.
        std::erase(shown, kMarker);
        boxes.shown = shown;
        return shown;
    }
};

// Every byte may be a receive of its own, and the record is still answered only at its CR. The
// silence after the answer shows that no second one follows.
TEST_F(OstrelServer, RecordSentOneByteAtATimeIsAnsweredOnce) {
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        WirelessTerminal t;
        return t.connect(port) && t.sendByteAtATime(peers::readingRecord('2', "ABC")) &&
               t.readAnswer() == peers::readingAnswer('2', true) && t.silentFor(100ms);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readText(path()), "ABC\r\n");
    EXPECT_EQ(run->server().recordCount(), 1u);
}

TEST_F(OstrelServer, TwoRecordsInOneSegmentGiveTwoLinesAndTwoAnswers) {
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    std::vector<unsigned> counts;
    // Takes the place of the fixture's callback, so `accepted` stays 0 in this test.
    run->server().onRecordAccepted = [&counts](unsigned n) { counts.push_back(n); };
    const bool ok = withClient([port] {
        WirelessTerminal t;
        return t.connect(port) && t.send(peers::readingRecord('1', "A") + peers::readingRecord('3', "B")) &&
               t.readAnswer() == peers::readingAnswer('1', true) && t.readAnswer() == peers::readingAnswer('3', true);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readText(path()), "A\r\nB\r\n");
    // The window's wake may follow the answers.
    EXPECT_TRUE(waitUntil("two counts", [&] { return counts.size() >= 2; }));
    // One report for each record, in order, even though both were in one segment; a single report
    // of 2 would lose a step.
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 2}));
}

// A record too short, one with a wrong first letter, and one that fills the 1,024-byte buffer
// before its CR. The "ok" on the same connection shows that the framer has found its way back to a
// record's start and that the client was not cut off.
TEST_F(OstrelServer, MalformedRecordsGetNoAnswer) {
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        WirelessTerminal t;
        return t.connect(port) && t.send("I4\rX41ABC\r" + std::string(1024, 'x') + "\r") && t.silentFor(100ms) &&
               t.transact('1', "ok") == peers::readingAnswer('1', true);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readText(path()), "ok\r\n");
    // The malformed records came before "ok": once its count is in, a box of theirs would be queued.
    ASSERT_TRUE(waitUntil("the count of \"ok\"", [&] { return accepted == 1; }));
    EXPECT_EQ(boxesSoFar(*run), std::vector<Msg>{});
}

TEST_F(OstrelServer, OneClientMoreThanSupportedIsClosedAtOnce) {
    for (bool messagesOn : {true, false}) {
        SCOPED_TRACE(messagesOn);
        // The recorder lives through both rounds, so the first round's refusal must not be counted
        // in the second.
        boxes.shown.clear();
        Settings s = settings(5);
        s.showMessages = messagesOn;
        auto run = start(s);
        const quint16 port = run->server().serverPort();
        const bool ok = withClient([port] {
            // The five stay in the vector so that their connections stay open. Each one exchanges
            // a record first, because a connection can be made before the server has accepted it;
            // an answer proves that the slot is taken.
            std::vector<std::unique_ptr<WirelessTerminal>> five;
            for (int i = 0; i < 5; ++i) {
                five.push_back(std::make_unique<WirelessTerminal>());
                if (!five.back()->connect(port) || five.back()->transact('1', "t" + std::to_string(i)) !=
                                                       peers::readingAnswer('1', true))
                    return false;
            }
            WirelessTerminal sixth;
            // Connecting still succeeds; the refusal shows as the server closing the connection
            // straight after.
            if (!sixth.connect(port) || !sixth.waitClosedByPeer()) return false;
            // The five go on.
            for (auto& t : five)
                if (t->transact('2', "again") != peers::readingAnswer('2', true)) return false;
            return true;
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(run->server().recordCount(), 10u);
        // The refusal was queued before the five's second records: their last count follows it.
        ASSERT_TRUE(waitUntil("the count of 10", [&] { return accepted == 10; }));
        EXPECT_EQ(boxesSoFar(*run), messagesOn ? std::vector<Msg>{Msg::NoMoreConnections} : std::vector<Msg>{});
    }
}

// With one slot in all, a slot not given back would shut out every later terminal.
TEST_F(OstrelServer, DisconnectFreesTheSlot) {
    auto run = start(settings(1));
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        {
            // The inner block ends the first terminal's connection.
            WirelessTerminal first;
            if (!first.connect(port) || first.transact('1', "first") != peers::readingAnswer('1', true)) return false;
        }
        // The slot is free once the server has seen the close; until then a newcomer is turned away.
        for (int attempt = 0; attempt < 200; ++attempt) {
            WirelessTerminal next;
            // A newcomer that is turned away gets no "OK", so the loop tries again, up to 200
            // times with 10 ms between.
            if (next.connect(port) && next.transact('1', "second") == peers::readingAnswer('1', true)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    });
    EXPECT_TRUE(ok);
    // The attempts that were turned away have written nothing: just the two answered readings are
    // there.
    EXPECT_EQ(readText(path()), "first\r\nsecond\r\n");
}

// Each exchange waits for its answer, so the order of the lines is fixed. The unfinished
// "I42half-a-rec" goes with its connection and must not run into the records of the other
// terminal.
TEST_F(OstrelServer, ClientDroppingMidRecordLosesOnlyThatRecord) {
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        WirelessTerminal steady, dropping;
        if (!steady.connect(port) || !dropping.connect(port)) return false;
        if (steady.transact('1', "s1") != peers::readingAnswer('1', true)) return false;
        if (dropping.transact('2', "d1") != peers::readingAnswer('2', true)) return false;
        if (!dropping.send("I42half-a-rec")) return false;
        dropping.drop();
        return steady.transact('1', "s2") == peers::readingAnswer('1', true) &&
               steady.transact('1', "s3") == peers::readingAnswer('1', true);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(readText(path()), "s1\r\nd1\r\ns2\r\ns3\r\n");
    // The steady terminal hung up as its thread ended.
    EXPECT_TRUE(waitUntil("no client connected", [&] { return run->server().connectedClients() == 0; }));
}

TEST_F(OstrelServer, RecordsSentJustBeforeACloseAreStillWritten) {
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        WirelessTerminal t;
        if (!t.connect(port)) return false;
        // One whole record and the start of another in one send, then the close: what arrived
        // complete is written, and the part without a CR is not.
        const bool sent = t.send(peers::readingRecord('1', "last") + "I41unfinished");
        t.close();
        return sent;
    });
    EXPECT_TRUE(ok);
    // The client may be gone before the server has even taken the connection from its backlog.
    EXPECT_TRUE(waitUntil("the record counted and the connection closed", [&] {
        return run->server().recordCount() >= 1 && run->server().connectedClients() == 0;
    }));
    EXPECT_EQ(readText(path()), "last\r\n");
    EXPECT_EQ(run->server().recordCount(), 1u);
}

TEST_F(OstrelServer, ClientThatNeverReadsItsAnswersIsClosed) {
    // Its records wait once it holds its share of answers; it is cut once it has taken none for
    // the bound (shortened here).
    corvane::test::ScopedEnv unread("CORVANE_OSTREL_UNREAD_MS", "300");
    // Started after the variable is set, so that the short bound is there for the run to find.
    auto run = start(settings(5));
    const quint16 port = run->server().serverPort();
    constexpr int kRecords = 40000;
    const bool hungUp = withClient([port] {
        WirelessTerminal t(std::chrono::seconds(20));
        if (!t.connect(port, 2048)) return false;
        std::string burst;
        for (int i = 0; i < 1000; ++i) burst += peers::readingRecord('1', "x");
        // A failed send means the cut has already come, which is what the test wants, so it ends
        // the loop and is no error.
        for (int i = 0; i < kRecords / 1000; ++i)
            if (!t.send(burst)) break;   // the server has closed the connection
        // Waits for the hang-up without taking any answer, as reading would look like a client
        // that has come back to life.
        return t.waitHangUpWithoutReading();
    });
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(waitUntil("no client connected", [&] { return run->server().connectedClients() == 0; }));
    // Fewer records than were meant to be sent: the server stopped taking them in and did not pile
    // up answers without end.
    EXPECT_LT(run->server().recordCount(), static_cast<unsigned>(kRecords));
    // Only whole lines, one per record counted. The cut may fall inside a pass that goes on over
    // several turns: its lines are counted when it ends, after the connection is gone.
    EXPECT_TRUE(waitUntil("every line in the file counted",
                          [&] { return readText(path()).size() == run->server().recordCount() * 3u; }));
    // Each line is "x" with CR LF, 3 bytes, so size and count must agree exactly; a torn line or
    // one not counted would break the equation.
    EXPECT_EQ(readText(path()).size(), run->server().recordCount() * 3u);
}

TEST_F(OstrelServer, SwarmOfTheMostClientsEachRecordAnsweredOnce) {
    // Server and clients together need more than the usual 1,024 descriptors.
    rlimit lim{};
    // 512 connections have both their ends in this process, which makes 1,024 descriptors before
    // the output file and the rest.
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
    if (lim.rlim_cur < 4096) {
        // The soft limit can go no higher than the hard one. Whether the raise worked is seen from
        // the limit read again below, and the test is skipped where it is still too low.
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < 1200) GTEST_SKIP() << "open-file limit too low: " << lim.rlim_cur;

    constexpr int kClients = 512;
    constexpr int kRecords = 4;
    auto run = start(settings(kClients));
    const quint16 port = run->server().serverPort();
    // Client and record number make each reading different, as "c0r0" or "c511r3", so a line lost
    // or written twice can be told by its text.
    auto reading = [](int c, int r) { return "c" + std::to_string(c) + "r" + std::to_string(r); };
    const peers::SwarmResult result =
        withClient([port, reading] { return peers::runSwarm(port, kClients, kRecords, 50s, reading); });
    for (const auto& e : result.errors) ADD_FAILURE() << e;
    EXPECT_EQ(result.connected, kClients);
    EXPECT_EQ(result.okAnswers, kClients * kRecords);
    EXPECT_EQ(result.otherAnswers, 0);
    EXPECT_EQ(result.unanswered, 0);
    EXPECT_EQ(run->server().recordCount(), static_cast<unsigned>(kClients * kRecords));

    std::map<std::string, int> lines;
    const std::string bytes = readText(path());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", pos);
        // Must stop the test here: with npos, `end + 2` would wrap round to 1 and the loop would
        // never end.
        ASSERT_NE(end, std::string::npos) << "a line without its end";
        ++lines[bytes.substr(pos, end - pos)];
        pos = end + 2;
    }
    // Checked before the lookups below, since operator[] adds a missing key and would change the
    // size.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kClients * kRecords));
    for (int c = 0; c < kClients; ++c)
        for (int r = 0; r < kRecords; ++r) EXPECT_EQ(lines[reading(c, r)], 1) << reading(c, r);
    ASSERT_TRUE(waitUntil("the last count", [&] { return accepted == static_cast<unsigned>(kClients * kRecords); }));
    EXPECT_EQ(boxesSoFar(*run), std::vector<Msg>{});
}

// The same promise as for the swarm, with the load generator as the client: 100 terminals with 10
// records each give 1,000 answers and 1,000 different lines.
TEST_F(OstrelServer, LoadGeneratorsRecordsAreEachInTheFileOnce) {
    constexpr int kTerminals = 100, kRecords = 10;
    auto run = start(settings(kTerminals));
    peers::LoadOptions load;
    load.port = run->server().serverPort();
    load.terminals = kTerminals;
    load.requestsEach = kRecords;
    load.deadline = 50s;
    const peers::LoadResult r = withClient([load] { return peers::runLoad(load); });
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    EXPECT_EQ(r.connected, kTerminals);
    EXPECT_EQ(r.okReplies, kTerminals * kRecords);
    EXPECT_EQ(r.otherReplies, 0);
    EXPECT_EQ(r.unanswered, 0);
    // One measured time for each answered request, so none was answered without being timed.
    EXPECT_EQ(r.latenciesUs.size(), static_cast<std::size_t>(kTerminals * kRecords));
    std::map<std::string, int> lines;
    std::istringstream in(readText(path()));
    // getline() cuts at the LF and leaves the CR on the line, which is why the loop below looks
    // for the reading with "\r" added.
    for (std::string line; std::getline(in, line);) ++lines[line];
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kTerminals * kRecords));
    for (int t = 0; t < kTerminals; ++t)
        for (int i = 0; i < kRecords; ++i) EXPECT_EQ(lines[peers::loadReading(t, i, 20) + "\r"], 1);
}

TEST_F(OstrelServer, FullDeviceAnswersNgAndShowsOneBoxAtATime) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const fs::path link = dir / "full.TXT";
    fs::create_symlink("/dev/full", link);
    // Each box stays for a moment, so that further writes fail while it is on view; without that
    // the check for one box at a time would prove little.
    boxes.hold = 30ms;
    ostrel::ReadingRun run(settings(5), &boxes);
    ASSERT_EQ(run.openOutput(link.string()), std::nullopt);
    ASSERT_TRUE(run.start());
    const quint16 port = run.server().serverPort();
    // Counts the "NG" answers of both terminals, 20 if every record got one; -1 tells a failed
    // connection from a run without "NG".
    const int answeredNg = withClient([port] {
        WirelessTerminal a, b;
        if (!a.connect(port) || !b.connect(port)) return -1;
        int ng = 0;
        for (int i = 0; i < 10; ++i) {
            ng += a.transact('1', "A") == peers::readingAnswer('1', false);
            ng += b.transact('2', "B") == peers::readingAnswer('2', false);
        }
        return ng;
    });
    EXPECT_EQ(answeredNg, 20);
    // No count follows a failed write: the first box is waited for, then the rest have their turn.
    ASSERT_TRUE(waitUntil("a box", [&] { return boxes.count(Msg::WriteFile) > 0; }));
    // Called for its waiting alone: the boxes queued up to now have been shown when it returns.
    boxesSoFar(run);
    EXPECT_EQ(run.server().recordCount(), 0u);
    EXPECT_EQ(boxes.deepest, 1);
    EXPECT_GE(boxes.count(Msg::WriteFile), 1);
    // Fewer boxes than failed records: failures that come close together share a box, so the user
    // need not close twenty.
    EXPECT_LT(boxes.count(Msg::WriteFile), 20);
    EXPECT_EQ(boxes.count(Msg::WriteFile), static_cast<long>(boxes.shown.size()));

    // The run asks for its output to be deleted as no record came in, but the link to a device is
    // not an empty regular file and is kept.
    const ostrel::EndOfRun end = run.finish();
    EXPECT_TRUE(end.deleteOutput);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_symlink(link));
}

// The output file's system calls and the terminal's answers in one log.
struct CallLog {
    // Entries come from the file's functions and from the terminal, which may be on different
    // threads; the lock also gives them one common order.
    std::mutex mutex;
    std::vector<std::string> entries;
    void add(std::string e) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(e));
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        // Empties the log as it hands it over, so each exchange is compared from its own first
        // entry.
        return std::exchange(entries, {});
    }
};

// "OK" promises that the line is on the disk, so no answer may go out before the sync that covers
// its line. The log puts writes, syncs and answers in one sequence, and the test compares the
// whole of it.
TEST_F(OstrelServer, AnswerFollowsTheFdatasyncThatCoversItsLine) {
    CallLog log;
    std::atomic<bool> syncFails{false};
    // Built by hand and not by the fixture's start(), because the functions below must be in place
    // before the server can write its first line.
    auto run = std::make_unique<ostrel::ReadingRun>(settings(5), &boxes, [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; });
    ASSERT_EQ(run->openOutput(path()), std::nullopt);
    run->output().setWriteFunction([&log](int fd, const void* data, std::size_t size) {
        // Leaves the line's CR LF out of the log entry; the real write below still gets all the
        // bytes.
        log.add("write " + std::string(static_cast<const char*>(data), size - 2));
        return ::write(fd, data, size);
    });
    run->output().setSyncFunction([&log, &syncFails](int fd) {
        log.add("fdatasync");
        if (syncFails) {
            errno = EIO;
            return -1;
        }
        return ::fdatasync(fd);
    });
    ASSERT_TRUE(run->start());
    run->server().onRecordAccepted = [this](unsigned n) { accepted = n; };
    const quint16 port = run->server().serverPort();
    // Two records in one segment are one batch: two writes, one fdatasync, then both answers.
    auto exchange = [&](const std::string& bytes, int answers) {
        // Returns after the terminal has read all its answers, so the log then holds the whole
        // exchange. A missing answer is logged as "none" and shows in the comparison.
        withClient([&] {
            WirelessTerminal t;
            if (!t.connect(port) || !t.send(bytes)) return false;
            for (int i = 0; i < answers; ++i) log.add("answer " + t.readAnswer().value_or("none"));
            return true;
        });
        return log.take();
    };
    EXPECT_EQ(exchange(peers::readingRecord('1', "A") + peers::readingRecord('2', "B"), 2),
              (std::vector<std::string>{"write A", "write B", "fdatasync", "answer I41OK\r", "answer I42OK\r"}));
    EXPECT_EQ(readText(path()), "A\r\nB\r\n");

    // A failing fdatasync: the batch is answered "NG" and taken back out of the file.
    syncFails = true;
    // Both writes had worked, but one failed sync stands for the whole batch: neither "C" nor "D"
    // may be called saved.
    EXPECT_EQ(exchange(peers::readingRecord('3', "C") + peers::readingRecord('4', "D"), 2),
              (std::vector<std::string>{"write C", "write D", "fdatasync", "answer I43NG\r", "answer I44NG\r"}));
    EXPECT_EQ(readText(path()), "A\r\nB\r\n");
    EXPECT_EQ(run->server().recordCount(), 2u);

    syncFails = false;
    EXPECT_EQ(exchange(peers::readingRecord('5', "E"), 1),
              (std::vector<std::string>{"write E", "fdatasync", "answer I45OK\r"}));
    EXPECT_EQ(readText(path()), "A\r\nB\r\nE\r\n");
    EXPECT_EQ(run->server().recordCount(), 3u);
    ASSERT_TRUE(waitUntil("the count of 3", [&] { return accepted == 3; }));
    // One box for the failed batch and not one for each of its two records.
    EXPECT_EQ(boxesSoFar(*run), std::vector<Msg>{Msg::WriteFile});
}

// Another program empties the output file while the run goes on (a reader that takes the lines
// away): in every file mode the next lines go after what the file holds then, with no zero bytes
// before them; a pass whose lines the emptying took is answered "NG" and taken back, and so is a
// pass whose sync fails, leaving the file as the other program left it.
TEST_F(OstrelServer, OutputFileEmptiedByAnotherProgramInEveryMode) {
    using ostrel::FileMode;
    for (const FileMode mode : {FileMode::Overwrite, FileMode::Append, FileMode::NewName}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // A file of its own for each mode, as NewName refuses a name that is already there.
        const fs::path out = dir / ("mode" + std::to_string(static_cast<int>(mode)) + ".TXT");
        // Cuts the same file to nothing in place. The run's descriptor still leads to it, unlike
        // after a delete or a rename.
        const auto empty = [&out] { fs::resize_file(out, 0); };
        Settings s = settings(5);
        s.fileMode = mode;
        ostrel::ReadingRun run(s, &boxes, [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; });
        ASSERT_EQ(run.openOutput(out.string()), std::nullopt);
        std::atomic<bool> emptyBeforeD{false}, syncFails{false};
        run.output().setWriteFunction([&](int fd, const void* data, std::size_t size) {
            // Strikes when "C" is already in the file and "D" is about to be written, and only
            // once, as the flag is cleared first.
            if (emptyBeforeD && std::string_view(static_cast<const char*>(data), size) == "D\r\n") {
                emptyBeforeD = false;
                empty();
            }
            return ::write(fd, data, size);
        });
        run.output().setSyncFunction([&syncFails](int fd) {
            if (!syncFails) return ::fdatasync(fd);
            errno = EIO;
            return -1;
        });
        ASSERT_TRUE(run.start());
        const quint16 port = run.server().serverPort();
        // The records in one segment are one pass; their answers.
        const auto exchange = [port](const std::string& bytes, int answers) {
            std::vector<std::string> got;
            withClient([&] {
                WirelessTerminal t;
                if (!t.connect(port) || !t.send(bytes)) return false;
                for (int i = 0; i < answers; ++i) got.push_back(t.readAnswer().value_or("none"));
                return true;
            });
            return got;
        };
        using V = std::vector<std::string>;
        const auto ok = [](char form) { return peers::readingAnswer(form, true); };
        const auto ng = [](char form) { return peers::readingAnswer(form, false); };

        EXPECT_EQ(exchange(peers::readingRecord('1', "A"), 1), V{ok('1')});
        empty();   // between two passes
        // "A" had ended at byte 3. A write at that remembered place in the emptied file would put
        // three zero bytes before "B".
        EXPECT_EQ(exchange(peers::readingRecord('2', "B"), 1), V{ok('2')});
        EXPECT_EQ(readText(out), "B\r\n");

        emptyBeforeD = true;   // within a pass, after its first line
        // "C" was lost with the emptying, so the pass as a whole fails: "D" is taken out again and
        // both are answered "NG".
        EXPECT_EQ(exchange(peers::readingRecord('3', "C") + peers::readingRecord('4', "D"), 2), (V{ng('3'), ng('4')}));
        EXPECT_EQ(readText(out), "");

        EXPECT_EQ(exchange(peers::readingRecord('5', "E"), 1), V{ok('5')});
        empty();
        syncFails = true;
        EXPECT_EQ(exchange(peers::readingRecord('6', "F"), 1), V{ng('6')});
        syncFails = false;
        // Taking "F" back must use the file as it was found at this pass, empty, and not the
        // length it had after "E".
        EXPECT_EQ(readText(out), "");

        EXPECT_EQ(exchange(peers::readingRecord('7', "G"), 1), V{ok('7')});
        EXPECT_EQ(readText(out), "G\r\n");
        // "A", "B", "E" and "G". Lines that the other program took away after their commit still
        // count; those of the failed passes do not.
        EXPECT_EQ(run.server().recordCount(), 4u);
        run.finish();
    }
}

// Another program writes to the output file during a pass, while its sync runs slowly or fails:
// the pass is answered "NG", the other program's bytes stay whole, and a line of the pass that
// stays in the file is named on stderr (its terminal will send it again).
TEST_F(OstrelServer, AnotherProgramsBytesSurviveAFailedPass) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the run's own call goes on. The inner lambda keeps its own copy of the text, as
    // it is called long after this one has returned.
    const auto rewrite = [](const std::string& bytes) {
        return [bytes](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; };
    };
    const auto append = [](const std::string& bytes) {
        return [bytes](const fs::path& p) { std::ofstream(p, std::ios::binary | std::ios::app) << bytes; };
    };
    // Between the emptying and the refilling the file can end up at any length, so its size alone
    // does not tell that the pass's lines have gone.
    const auto refill = [](const fs::path& p) {
        fs::resize_file(p, 0);
        std::ofstream(p, std::ios::binary | std::ios::app) << "REFILLED\r\n";
    };
    // When the other program strikes: from within the sync function, after both lines are written,
    // or just before "MID2" is written.
    enum When { DuringSync, BeforeSecondLine };
    // A pass's line can be taken back only if nothing foreign follows it. With "APPENDED" after
    // both lines, cutting them would cut that too, so both stay and are named. With "OTHER LINE"
    // between them, "MID2" is last and goes, while "MID1" stays and is named. After a rewrite no
    // line of the pass is left to name.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> other;
        When when;
        bool syncFails;
        std::string file;
        std::vector<std::string> named;   // pass lines named on stderr
    } cases[] = {
        {"rewrites it shorter, slow sync", rewrite("OTHERPROG\r\n"), DuringSync, false, "OTHERPROG\r\n", {}},
        {"rewrites it shorter, sync fails", rewrite("OTHERPROG\r\n"), DuringSync, true, "OTHERPROG\r\n", {}},
        {"rewrites it longer, slow sync", rewrite("ANOTHER PROGRAM'S LONGER TEXT\r\n"), DuringSync, false,
         "ANOTHER PROGRAM'S LONGER TEXT\r\n", {}},
        {"rewrites it longer, sync fails", rewrite("ANOTHER PROGRAM'S LONGER TEXT\r\n"), DuringSync, true,
         "ANOTHER PROGRAM'S LONGER TEXT\r\n", {}},
        {"appends, sync fails", append("APPENDED\r\n"), DuringSync, true, "AFTER\r\nMID1\r\nMID2\r\nAPPENDED\r\n",
         {"MID1", "MID2"}},
        {"empties and refills it, slow sync", refill, DuringSync, false, "REFILLED\r\n", {}},
        {"empties and refills it, sync fails", refill, DuringSync, true, "REFILLED\r\n", {}},
        {"appends between the pass's lines, sync fails", append("OTHER LINE\r\n"), BeforeSecondLine, true,
         "AFTER\r\nMID1\r\nOTHER LINE\r\n", {"MID1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir / "data.TXT";
        // All the cases use the same path, so each one puts back the known start: one earlier
        // line, which the run then appends to.
        std::ofstream(out, std::ios::binary | std::ios::trunc) << "AFTER\r\n";
        Settings s = settings(5);
        s.fileMode = ostrel::FileMode::Append;
        ostrel::ReadingRun run(s, &boxes, [] { return rfline::DateTime{2009, 3, 5, 14, 7, 9}; });
        ASSERT_EQ(run.openOutput(out.string()), std::nullopt);
        // True for the first pass only; afterwards both functions pass straight through, so that
        // the second sending meets a healthy file.
        std::atomic<bool> inPass{true};
        run.output().setWriteFunction([&](int fd, const void* data, std::size_t size) {
            if (inPass && c.when == BeforeSecondLine && std::string_view(static_cast<const char*>(data), size) == "MID2\r\n")
                c.other(out);
            return ::write(fd, data, size);
        });
        run.output().setSyncFunction([&](int fd) {
            // The other program writes before the sync gives its result, so the run has to look at
            // the file again even when the sync succeeds.
            if (inPass && c.when == DuringSync) c.other(out);
            if (!inPass || !c.syncFails) return ::fdatasync(fd);
            errno = EIO;
            return -1;
        });
        ASSERT_TRUE(run.start());
        const quint16 port = run.server().serverPort();
        std::vector<std::string> answers;
        // Catches stderr from here until both answers are in, so the lines named for this pass are
        // in the text.
        testing::internal::CaptureStderr();
        withClient([&] {
            WirelessTerminal t;
            if (!t.connect(port) || !t.send(peers::readingRecord('1', "MID1") + peers::readingRecord('2', "MID2"))) return false;
            for (int i = 0; i < 2; ++i) answers.push_back(t.readAnswer().value_or("none"));
            return true;
        });
        const std::string errors = testing::internal::GetCapturedStderr();
        inPass = false;
        EXPECT_EQ(answers, (std::vector<std::string>{peers::readingAnswer('1', false), peers::readingAnswer('2', false)}));
        EXPECT_EQ(readText(out), c.file);
        for (const std::string line : {"MID1", "MID2"}) {
            const bool named = std::find(c.named.begin(), c.named.end(), line) != c.named.end();
            // Works both ways: a line that stays must be named, and one that was taken back or
            // overwritten must not be.
            EXPECT_EQ(errors.find("stays in the output file (its terminal may send it again): " + line + "\n") !=
                          std::string::npos,
                      named)
                << errors;
        }
        // The terminal sends them again: they follow the other program's bytes.
        answers.clear();
        withClient([&] {
            WirelessTerminal t;
            if (!t.connect(port) || !t.send(peers::readingRecord('1', "MID1") + peers::readingRecord('2', "MID2"))) return false;
            for (int i = 0; i < 2; ++i) answers.push_back(t.readAnswer().value_or("none"));
            return true;
        });
        EXPECT_EQ(answers, (std::vector<std::string>{peers::readingAnswer('1', true), peers::readingAnswer('2', true)}));
        // Whatever was in the file stays and the new lines follow. In the case "appends, sync
        // fails" MID1 and MID2 therefore stand there twice, before and after "APPENDED", which is
        // why stderr named them.
        EXPECT_EQ(readText(out), c.file + "MID1\r\nMID2\r\n");
        // The failed pass added nothing to the count; only the second sending did.
        EXPECT_EQ(run.server().recordCount(), 2u);
        run.finish();
    }
}

TEST_F(OstrelServer, PortInUseEndsCleanly) {
    // Takes a free port and holds it to the end of the test, so the run cannot listen there.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    Settings s = settings(5);
    s.localPort = other.serverPort();
    ostrel::ReadingRun run(s, &boxes);
    ASSERT_EQ(run.openOutput(path()), std::nullopt);
    EXPECT_FALSE(run.start());
    // The failed start closes the file it had been given, so no lock is left on it.
    EXPECT_FALSE(run.output().isOpen());
    EXPECT_FALSE(run.server().listening());
    const ostrel::EndOfRun end = run.finish();
    // Both boxes have been shown by the time finish() returns, the reason first and then the
    // notice that no data came, without the test waiting for either.
    EXPECT_EQ(boxes.shown, (std::vector<Msg>{Msg::Binding, Msg::NoData}));
    EXPECT_TRUE(end.deleteOutput);
    EXPECT_FALSE(fs::exists(path()));   // empty and unused
}

TEST_F(OstrelServer, EndOfRunKeepsEarlierDataAndDeletesAnEmptyOverwrite) {
    {
        std::ofstream(path(), std::ios::binary) << "earlier\r\n";
    }
    // The same run without a record twice over: Append has to keep the earlier line, and the
    // default mode empties the file on opening, so that nothing is left worth keeping.
    Settings append = settings(5);
    append.fileMode = ostrel::FileMode::Append;
    {
        ostrel::ReadingRun run(append, &boxes);
        ASSERT_EQ(run.openOutput(path()), std::nullopt);
        ASSERT_TRUE(run.start());
        run.finish();
    }
    EXPECT_EQ(readText(path()), "earlier\r\n");
    {
        ostrel::ReadingRun run(settings(5), &boxes);
        ASSERT_EQ(run.openOutput(path()), std::nullopt);
        ASSERT_TRUE(run.start());
        run.finish();
    }
    EXPECT_FALSE(fs::exists(path()));
    // The earlier data in the file does not prevent the message: it speaks of the records of this
    // run.
    EXPECT_EQ(boxes.shown, (std::vector<Msg>{Msg::NoData, Msg::NoData}));
}

TEST_F(OstrelServer, RunMayEndWhileItsBoxIsOnView) {
    // As a user closing the program from the tray while a message is shown.
    struct EndingPresenter : ostrel::MessagePresenter {
        // Set after the run has been made, because the run needs the presenter first; it points to
        // the test's own pointer, so that the box can destroy the run.
        std::unique_ptr<ostrel::ReadingRun>* run = nullptr;
        int shown = 0;
        void showMessage(Msg, const std::string&) override {
            ++shown;
            (*run)->finish();
            // Destroys the run while its own message queue is still waiting for this call to
            // return. Whatever the queue does after a box must therefore not touch the run or
            // itself without knowing that they still exist.
            run->reset();
        }
    } presenter;
    // One slot, so the second terminal is refused, and that refusal raises the box.
    auto run = std::make_unique<ostrel::ReadingRun>(settings(1), &presenter);
    presenter.run = &run;
    ASSERT_EQ(run->openOutput(path()), std::nullopt);
    ASSERT_TRUE(run->start());
    const quint16 port = run->server().serverPort();
    const bool ok = withClient([port] {
        WirelessTerminal first, second;
        return first.connect(port) && second.connect(port) && second.waitClosedByPeer();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(waitUntil("the run ended by its box", [&] { return run == nullptr; }));
    // Ending the run from within a box brings up no second one, though no record was received.
    EXPECT_EQ(presenter.shown, 1);
}

TEST_F(OstrelServer, SecondRunOnTheSameFileIsRefused) {
    // Kept alive to the end, as it is the open run that holds the lock on the file.
    auto first = start(settings(5));
    ostrel::ReadingRun second(settings(5), &boxes);
    EXPECT_EQ(second.openOutput(path()), Msg::FileOpenCreate);
    // Shows the queued box at once, so the test needs no event loop and no wait.
    second.messages().flush();
    EXPECT_EQ(boxes.shown, std::vector<Msg>{Msg::FileOpenCreate});
}

} // namespace
