// The server core over loopback with simulated terminals; the handler answers each record with
// "<" and the record, so that answers show which record they belong to.
#include "platform/net/server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "tests/peers/wireless_terminal.h"

namespace {

using namespace std::chrono_literals;
using platform::net::CloseReason;
using platform::net::ConnectionId;
using platform::net::Event;
using platform::net::Pass;
using platform::net::Reply;
using platform::net::Server;
using platform::net::ServerOptions;
using peers::WirelessTerminal;

// A log shared by the network thread and the test's clients.
struct Log {
    std::mutex mutex;
    std::vector<std::string> lines;
    void add(std::string s) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(s));
    }
    std::vector<std::string> get() {
        std::lock_guard lock(mutex);
        return lines;
    }
};

struct Echo : platform::net::Handler {
    Log* log = nullptr;
    std::atomic<int> calls{0};
    std::function<void(Pass&, std::vector<Reply>&)> onCommit;
    std::map<ConnectionId, CloseReason> closedWith;   // network thread; read after stop()

    void connected(Pass&, ConnectionId, const std::string&) override { ++calls; }
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        ++calls;
        if (log) log->add("record " + std::string(r.substr(0, r.size() - 1)));
        if (r == "close\r") {
            pass.reply(id, "bye\r");
            pass.close(id);
            return;
        }
        pass.reply(id, "<" + std::string(r));
    }
    void commit(Pass& pass, std::vector<Reply>& replies) override {
        ++calls;
        if (log) log->add("commit " + std::to_string(replies.size()));
        if (onCommit) onCommit(pass, replies);
    }
    void closed(Pass&, ConnectionId id, CloseReason why) override {
        ++calls;
        closedWith[id] = why;
    }
};

ServerOptions options(int clients = 5) {
    ServerOptions o;
    o.address = "127.0.0.1";
    o.maxClients = clients;
    o.recordBound = 64;
    return o;
}

// Events until `done` says enough (or a few seconds have passed).
std::vector<Event> eventsUntil(Server& s, const std::function<bool(const std::vector<Event>&)>& done) {
    std::vector<Event> all;
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done(all) && std::chrono::steady_clock::now() < end) {
        s.events().waitFor(50ms);
        for (Event& e : s.events().take()) all.push_back(std::move(e));
    }
    return all;
}

long countKind(const std::vector<Event>& events, Event::Kind k) {
    return std::count_if(events.begin(), events.end(), [k](const Event& e) { return e.kind == k; });
}

int threadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// A joined thread may still be listed for a moment while the system ends it: the count once it
// is `expected`, or what it is after a few seconds.
int threadCountOnceAt(int expected) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    int n = threadCount();
    while (n != expected && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(1ms);
        n = threadCount();
    }
    return n;
}

// Runs a thread that does nothing and waits, with a bound, until it has left the process's list.
void runAndReapOneThread() {
    std::atomic<pid_t> tid{0};
    std::thread([&tid] { tid = ::gettid(); }).join();
    const std::filesystem::path entry = "/proc/self/task/" + std::to_string(tid.load());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::filesystem::exists(entry) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
}

int descriptorCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& d : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

class NetServer : public ::testing::Test {
protected:
    Echo echo;
    Server server;
    void start(const ServerOptions& o = options()) { ASSERT_TRUE(server.start(echo, o)); }
};

TEST_F(NetServer, RecordSentByteByByteAndTwoInOneSegment) {
    start();
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.sendByteAtATime("I41ABC\r"));
    EXPECT_EQ(t.readAnswer(), "<I41ABC\r");
    EXPECT_TRUE(t.silentFor(50ms));
    ASSERT_TRUE(t.send("I41A\rI42B\r"));
    EXPECT_EQ(t.readAnswer(), "<I41A\r");
    EXPECT_EQ(t.readAnswer(), "<I42B\r");
}

TEST_F(NetServer, RecordOverTheBoundIsDroppedUpToItsEnd) {
    start();
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.send(std::string(64, 'x')));
    ASSERT_TRUE(t.send("more\rI41next\r"));
    EXPECT_EQ(t.readAnswer(), "<I41next\r");
    ASSERT_TRUE(t.send(std::string(63, 'y') + "\r"));   // the bound with its end
    EXPECT_EQ(t.readAnswer(), "<" + std::string(63, 'y') + "\r");
}

TEST_F(NetServer, ClientBeyondTheLimitIsClosedAndReported) {
    start(options(2));
    WirelessTerminal a, b, c;
    ASSERT_TRUE(a.connect(server.port()) && b.connect(server.port()));
    EXPECT_EQ(a.transact('1', "a"), "<I41a\r");
    EXPECT_EQ(b.transact('1', "b"), "<I41b\r");
    ASSERT_TRUE(c.connect(server.port()));
    EXPECT_TRUE(c.waitClosedByPeer());
    EXPECT_EQ(a.transact('2', "a"), "<I42a\r");
    const auto events = eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Refused) == 1; });
    ASSERT_EQ(countKind(events, Event::Kind::Refused), 1);
    const auto refused = std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == Event::Kind::Refused; });
    EXPECT_EQ(refused->connection, 0u);
    EXPECT_EQ(refused->text.rfind("127.0.0.1:", 0), 0u);
    EXPECT_EQ(server.connections(), 2);
    // A place is free again once a client has gone.
    a.close();
    eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == 1; });
    WirelessTerminal d;
    ASSERT_TRUE(d.connect(server.port()));
    EXPECT_EQ(d.transact('1', "d"), "<I41d\r");
}

TEST_F(NetServer, ClientThatNeverReadsIsClosedPastTheBoundAndOthersGoOn) {
    ServerOptions o = options();
    o.maxUnsentBytes = 4096;
    o.sendBufferSize = 4096;
    o.unreadBound = 300ms;
    start(o);
    WirelessTerminal steady;
    ASSERT_TRUE(steady.connect(server.port()));
    WirelessTerminal deaf(20s);
    ASSERT_TRUE(deaf.connect(server.port(), 2048));
    std::string burst;
    for (int i = 0; i < 1000; ++i) burst += "I41x\r";
    for (int i = 0; i < 100; ++i)
        if (!deaf.send(burst)) break;   // the server has closed it
    EXPECT_TRUE(deaf.waitHangUpWithoutReading());
    EXPECT_EQ(steady.transact('1', "still"), "<I41still\r");
    server.stop();
    EXPECT_EQ(echo.closedWith[2], CloseReason::Unsent);
    EXPECT_EQ(echo.closedWith[1], CloseReason::Stopped);
}

// Clients that never read give their places back. Each sends reading records on and on with a
// receive buffer shrunk after connecting, which leaves the short answers in the system's buffers
// while the server's own queue stays empty: each is closed once its answers have waited unread
// for the bound, and clients that read are answered all the while.
TEST(NetServerUnread, ClientsThatNeverReadAreClosedWithinTheBoundAndReadersGoOn) {
    struct Readings : platform::net::Handler {
        std::map<ConnectionId, CloseReason> closedWith;   // network thread; read after stop()
        void record(Pass& pass, ConnectionId id, std::string_view r) override { pass.reply(id, peers::readingAnswer(r[2], true)); }
        void closed(Pass&, ConnectionId id, CloseReason why) override { closedWith[id] = why; }
    } readings;
    constexpr int kSilent = 20, kReaders = 5;
    ServerOptions o = options(kSilent + kReaders);
    o.maxUnsentBytes = 64 * 1024;
    o.sendBufferSize = 64 * 1024;
    o.maxRecordsPerPass = 64;
    o.unreadBound = 300ms;
    Server server;
    ASSERT_TRUE(server.start(readings, o));
    const std::uint16_t port = server.port();

    std::atomic<bool> silentDone{false};
    std::atomic<int> answered{0}, wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&, r] {
            WirelessTerminal t;
            if (!t.connect(port)) {
                ++wrong;
                return;
            }
            // Answered before, while and after the silent ones are cut.
            for (int k = 0; !silentDone || k < 20; ++k) {
                if (t.transact('2', std::to_string(r) + "-" + std::to_string(k)) == peers::readingAnswer('2', true)) ++answered;
                else ++wrong;
            }
        });
    std::string chunk;
    for (int i = 0; i < 1000; ++i) chunk += peers::readingRecord('1', std::string(24, static_cast<char>('a' + i % 26)));
    std::vector<std::thread> silent;
    std::vector<char> cut(kSilent, 0);
    for (int i = 0; i < kSilent; ++i)
        silent.emplace_back([&, i] {
            WirelessTerminal t(20s);
            t.setSourceAddress("127.0.0." + std::to_string(2 + i));
            if (!t.connect(port) || !t.shrinkReceiveBuffer(4096)) return;
            for (int sent = 0; sent < 4000 && t.send(chunk); ++sent) {
            }
            cut[static_cast<std::size_t>(i)] = t.waitHangUpWithoutReading();
        });
    for (auto& t : silent) t.join();
    silentDone = true;
    for (auto& t : readers) t.join();
    for (int i = 0; i < kSilent; ++i) EXPECT_TRUE(cut[static_cast<std::size_t>(i)]) << "silent client " << i << " kept its place";
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(answered, kReaders * 20);
    server.stop();
    // The silent ones, and no reader, closed for their unread answers.
    EXPECT_EQ(std::count_if(readings.closedWith.begin(), readings.closedWith.end(),
                            [](const auto& c) { return c.second == CloseReason::Unsent; }),
              kSilent);
}

// Answers that the system cannot take at once wait for the client to read, and then all go out:
// nothing is dropped and the connection stays, as long as they stay under the bound.
TEST_F(NetServer, AnswersHeldBackByASlowReaderAllArriveOnceItReads) {
    ServerOptions o = options();
    o.sendBufferSize = 2048;
    start(o);
    WirelessTerminal slow;
    ASSERT_TRUE(slow.connect(server.port(), 2048));
    constexpr int kRecords = 1300;   // about 14 KB of answers, beyond both buffers, under the bound
    std::string burst;
    for (int i = 0; i < kRecords; ++i) burst += "I41" + std::to_string(10000 + i) + "\r";
    ASSERT_TRUE(slow.send(burst));
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(slow.readAnswer(), "<I41" + std::to_string(10000 + i) + "\r") << "answer " << i;
    EXPECT_EQ(slow.transact('1', "after"), "<I41after\r");
    server.stop();
    EXPECT_EQ(echo.closedWith[1], CloseReason::Stopped);
}

// A connection whose answers of one pass pass the bound reads nothing more until the pass has
// offered them; then it reads on where it stopped.
// What makes a connection wait for the next pass: its answers, or its records.
struct PauseCase {
    const char* name;
    std::size_t unsentBound;
    std::size_t recordsPerPass;   // 0: no bound
};

class NetServerPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(NetServerPause, ConnectionPausedReadsOnAfterThePassAndLosesNothing) {
    struct Numbers : platform::net::Handler {
        Log log;
        void record(Pass& pass, ConnectionId id, std::string_view r) override {
            log.add("record");
            pass.reply(id, std::string(r.substr(3, 5)) + "\r");
        }
        void commit(Pass&, std::vector<Reply>&) override { log.add("commit"); }
    } numbers;
    ServerOptions o = options();
    o.maxUnsentBytes = GetParam().unsentBound;
    o.maxRecordsPerPass = GetParam().recordsPerPass;
    Server server;
    ASSERT_TRUE(server.start(numbers, o));
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    eventsUntil(server, [](const auto& e) { return countKind(e, Event::Kind::Connected) == 1; });
    // Hold the network thread until the records are all waiting, so that one read takes far more
    // of them than the bound allows answers for.
    std::promise<void> sent;
    std::shared_future<void> sentFuture = sent.get_future().share();
    ASSERT_TRUE(server.execute([sentFuture](Pass&) { sentFuture.wait_for(10s); }));
    constexpr int kRecords = 1536;   // 96 KB in records of 64 bytes; 9 KB of answers
    std::string burst;
    for (int i = 0; i < kRecords; ++i) burst += "I41" + std::to_string(10000 + i) + std::string(55, '.') + "\r";
    ASSERT_TRUE(t.send(burst));
    sent.set_value();
    for (int i = 0; i < kRecords; ++i) ASSERT_EQ(t.readAnswer(), std::to_string(10000 + i) + "\r") << "answer " << i;
    server.stop();
    const auto lines = numbers.log.get();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "record"), kRecords);
    // The records were handled in more than one pass, none with more than the bound allows.
    const auto firstCommit = std::find(lines.begin(), lines.end(), "commit");
    EXPECT_NE(std::find(firstCommit, lines.end(), "record"), lines.end());
    if (const std::size_t bound = GetParam().recordsPerPass) {
        std::size_t inPass = 0, most = 0;
        for (const auto& l : lines) {
            inPass = l == "record" ? inPass + 1 : 0;
            most = std::max(most, inPass);
        }
        EXPECT_EQ(most, bound);
    }
    const auto events = server.events().take();
    EXPECT_EQ(countKind(events, Event::Kind::Closed), 1);
    EXPECT_EQ(events.back().code, static_cast<int>(CloseReason::Stopped));
}

INSTANTIATE_TEST_SUITE_P(Bounds, NetServerPause,
                         ::testing::Values(PauseCase{"Answers", 1024, 0}, PauseCase{"Records", 1 << 20, 16},
                                           PauseCase{"OneRecord", 1 << 20, 1}, PauseCase{"Both", 1024, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Terminals that connect while the network thread is busy are all taken in the next pass, each
// with its first record; one that was reset before it was taken reaches no handler.
TEST_F(NetServer, WaitingConnectionsAreTakenInOnePassAndAResetOneIsNot) {
    struct Peers : Echo {
        Log peers;
        void connected(Pass&, ConnectionId, const std::string& peer) override { peers.add(peer); }
    } handler;
    Log log;
    handler.log = &log;
    Server s;
    ASSERT_TRUE(s.start(handler, options(64)));
    std::promise<void> connected;
    std::shared_future<void> held = connected.get_future().share();
    ASSERT_TRUE(s.execute([held](Pass&) { held.wait_for(10s); }));
    constexpr int kWaiting = 20;
    std::vector<std::unique_ptr<WirelessTerminal>> terminals;
    WirelessTerminal gone;
    ASSERT_TRUE(gone.connect(s.port()));
    gone.drop();
    for (int i = 0; i < kWaiting; ++i) {
        terminals.push_back(std::make_unique<WirelessTerminal>());
        ASSERT_TRUE(terminals.back()->connect(s.port()));
        ASSERT_TRUE(terminals.back()->send("I41t" + std::to_string(i) + "\r"));
    }
    connected.set_value();
    for (int i = 0; i < kWaiting; ++i) EXPECT_EQ(terminals[static_cast<std::size_t>(i)]->readAnswer(), "<I41t" + std::to_string(i) + "\r");
    s.stop();
    const auto peers = handler.peers.get();
    EXPECT_EQ(peers.size(), static_cast<std::size_t>(kWaiting));
    EXPECT_EQ(std::count(peers.begin(), peers.end(), std::string()), 0) << "a connection without a peer was handed on";
    const auto lines = log.get();
    const auto firstCommit = std::find(lines.begin(), lines.end(), "commit " + std::to_string(kWaiting));
    EXPECT_EQ(firstCommit - lines.begin(), kWaiting) << "the first pass did not take every waiting terminal";
}

TEST_F(NetServer, CloseMidRecordLosesOnlyThatRecord) {
    Log log;
    echo.log = &log;
    start();
    {
        WirelessTerminal t;
        ASSERT_TRUE(t.connect(server.port()));
        ASSERT_TRUE(t.send("I41whole\rI41half"));
        EXPECT_EQ(t.readAnswer(), "<I41whole\r");
    }
    const auto events = eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == 1; });
    ASSERT_EQ(countKind(events, Event::Kind::Closed), 1);
    EXPECT_EQ(events.back().code, static_cast<int>(CloseReason::Peer));
    server.stop();
    const auto lines = log.get();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "record I41whole"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("record", 0) == 0; }), 1);
}

TEST_F(NetServer, HandlerClosesAfterItsReply) {
    start();
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.send("close\rI41never\r"));
    EXPECT_EQ(t.readAnswer(), "bye\r");
    EXPECT_TRUE(t.waitClosedByPeer());
    // Closed once its client has ended too: a client's bytes left unread would make it a reset.
    t.close();
    eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == 1; });
    server.stop();
    EXPECT_EQ(echo.closedWith[1], CloseReason::Closed);
}

TEST_F(NetServer, StopWithClientsConnectedLeavesNoThreadAndNoCallback) {
    // A sanitizer's helper thread starts with the process's first thread and stays: not the server's.
    runAndReapOneThread();
    const int before = threadCount();
    start();
    WirelessTerminal a, b;
    ASSERT_TRUE(a.connect(server.port()) && b.connect(server.port()));
    EXPECT_EQ(a.transact('1', "a"), "<I41a\r");
    ASSERT_TRUE(b.send("I41unfinished"));
    EXPECT_EQ(threadCount(), before + 1);
    server.stop();
    server.stop();   // twice: nothing more happens
    EXPECT_FALSE(server.running());
    EXPECT_EQ(threadCountOnceAt(before), before);
    EXPECT_TRUE(a.waitClosedByPeer());
    EXPECT_TRUE(b.waitClosedByPeer());
    EXPECT_EQ(echo.closedWith.size(), 2u);
    EXPECT_EQ(echo.closedWith[1], CloseReason::Stopped);
    const int calls = echo.calls;
    a.send("I41late\r");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(echo.calls, calls);
    // The last events are still there to take: both connections closed.
    const auto events = server.events().take();
    EXPECT_EQ(countKind(events, Event::Kind::Closed), 2);
}

// A handler that refuses a connection in connected() is handed none of the records that came
// with it, however they arrive; the connection is closed.
TEST(NetServerRefusal, ConnectionClosedInConnectedHandsNoRecord) {
    struct Refuser : platform::net::Handler {
        std::atomic<int> records{0};
        void connected(Pass& pass, ConnectionId id, const std::string&) override { pass.close(id); }
        void record(Pass&, ConnectionId, std::string_view) override { ++records; }
    } refuser;
    Server server;
    ASSERT_TRUE(server.start(refuser, options()));
    for (int round = 0; round < 200; ++round) {
        WirelessTerminal t;
        ASSERT_TRUE(t.connect(server.port()));
        t.send("one\rtwo\rthree\r");   // may already find the connection closed
        EXPECT_TRUE(t.waitClosedByPeer());
    }
    server.stop();
    EXPECT_EQ(refuser.records, 0);
}

// Every way a connection ends gives its descriptor back, and the server's own go with stop().
TEST_F(NetServer, ClosedConnectionsAndAStoppedServerLeaveNoDescriptor) {
    const int beforeStart = descriptorCount();
    start();
    const int serving = descriptorCount();
    constexpr int kRounds = 10;
    for (int i = 0; i < kRounds; ++i) {
        WirelessTerminal byPeer, byHandler, reset;
        ASSERT_TRUE(byPeer.connect(server.port()) && byHandler.connect(server.port()) && reset.connect(server.port()));
        EXPECT_EQ(byPeer.transact('1', "x"), "<I41x\r");
        ASSERT_TRUE(byHandler.send("close\r"));
        EXPECT_EQ(byHandler.readAnswer(), "bye\r");
        EXPECT_TRUE(byHandler.waitClosedByPeer());
        ASSERT_TRUE(reset.send("I41unanswered\r"));
        reset.drop();
    }
    const auto events = eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == 3 * kRounds; });
    EXPECT_EQ(countKind(events, Event::Kind::Closed), 3 * kRounds);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(descriptorCount(), serving);
    server.stop();
    EXPECT_EQ(descriptorCount(), beforeStart);
}

TEST_F(NetServer, EventsArriveInOrderPerConnection) {
    start(options(8));
    constexpr int kClients = 6, kRecords = 5;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([port = server.port(), c] {
            WirelessTerminal t;
            if (!t.connect(port)) return;
            for (int r = 0; r < kRecords; ++r) t.transact('1', std::to_string(c) + "-" + std::to_string(r));
        });
    for (auto& t : clients) t.join();
    const auto events = eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == kClients; });
    std::map<ConnectionId, std::vector<std::string>> per;
    for (const Event& e : events) {
        switch (e.kind) {
        case Event::Kind::Connected: per[e.connection].push_back("connected"); break;
        case Event::Kind::Record: per[e.connection].push_back("record " + std::to_string(e.value)); break;
        case Event::Kind::Closed: per[e.connection].push_back("closed"); break;
        default: per[e.connection].push_back("other"); break;
        }
    }
    ASSERT_EQ(per.size(), static_cast<std::size_t>(kClients));
    for (const auto& [id, seen] : per) {
        std::vector<std::string> expected{"connected"};
        for (int r = 0; r < kRecords; ++r) expected.push_back("record 7");   // "I41c-r" CR
        expected.push_back("closed");
        EXPECT_EQ(seen, expected) << "connection " << id;
    }
}

TEST_F(NetServer, RepliesLeaveOnlyAfterTheirBatchIsCommitted) {
    Log log;
    echo.log = &log;
    echo.onCommit = [](Pass& pass, std::vector<Reply>& replies) {
        // A commit that failed for this batch: every reply says so.
        for (Reply& r : replies)
            if (r.bytes.find("fail") != std::string::npos) r.bytes = "NG\r";
        pass.post({Event::Kind::Note, 0, 7, replies.size(), "committed"});
    };
    start();
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.send("I41a\rI41b\r"));
    const auto first = t.readAnswer();
    log.add("answer " + first.value_or("none"));
    const auto second = t.readAnswer();
    log.add("answer " + second.value_or("none"));
    EXPECT_EQ(t.transact('1', "fail"), "NG\r");
    server.stop();
    const auto lines = log.get();
    // Each answer comes after the commit of the batch that holds its record.
    const auto commitAt = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("commit", 0) == 0; });
    const auto answerAt = std::find(lines.begin(), lines.end(), "answer <I41a\r");
    ASSERT_NE(commitAt, lines.end());
    ASSERT_NE(answerAt, lines.end());
    EXPECT_LT(commitAt, answerAt);
    EXPECT_LT(std::find(lines.begin(), lines.end(), "record I41b"), commitAt);
    const auto notes = server.events().take();
    EXPECT_GE(countKind(notes, Event::Kind::Note), 2);
}

// What keeps a server from listening is told as the step that failed and the system's error.
TEST_F(NetServer, PortInUseOrAnAddressThatIsNoneIsABindError) {
    start();
    struct Case {
        const char* address;
        bool samePort;
        int error;
    };
    for (const Case& c : {Case{"127.0.0.1", true, EADDRINUSE}, Case{"127.0.0.300", false, EINVAL}, Case{"localhost", false, EINVAL}}) {
        SCOPED_TRACE(c.address);
        Echo other;
        Server second;
        ServerOptions o = options();
        o.address = c.address;
        if (c.samePort) o.port = server.port();
        EXPECT_FALSE(second.start(other, o));
        EXPECT_EQ(second.startError().step, Server::StartError::Bind);
        EXPECT_EQ(second.startError().error.value(), c.error);
        EXPECT_FALSE(second.running());
        EXPECT_EQ(second.port(), 0);
    }
}

} // namespace

namespace {

// Work handed to the network thread from outside: a reply to a client that sent nothing, a close,
// and nothing at all once the server has stopped.
TEST_F(NetServer, TaskFromTheOwnerRepliesAndClosesWithinAPass) {
    start();
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    eventsUntil(server, [](const auto& e) { return countKind(e, Event::Kind::Connected) == 1; });
    ASSERT_TRUE(server.execute([](Pass& pass) {
        pass.reply(1, "hello\r");
        pass.close(1);
    }));
    EXPECT_EQ(t.readAnswer(), "hello\r");
    EXPECT_TRUE(t.waitClosedByPeer());
    t.close();
    eventsUntil(server, [](auto& e) { return countKind(e, Event::Kind::Closed) == 1; });
    server.stop();
    EXPECT_EQ(echo.closedWith[1], CloseReason::Closed);
    EXPECT_FALSE(server.execute([](Pass&) {}));
}

} // namespace

namespace {

// A handler stops the server: from then on execute() refuses, and a task it took before runs in
// the last pass. A task handed to the network thread is run or destroyed, never left waiting, so
// a wait on its promise always ends.
TEST(NetServerStop, TasksAfterAHandlersStopAreRefusedAndTakenOnesRun) {
    struct Stopper : platform::net::Handler {
        Server* server = nullptr;
        std::promise<void> inRecord;
        std::shared_future<void> go;
        void record(Pass&, ConnectionId, std::string_view r) override {
            if (r != "stop\r") return;
            inRecord.set_value();
            go.wait_for(10s);
            server->stop();
        }
    } stopper;
    std::promise<void> letGo;
    stopper.go = letGo.get_future().share();
    Server server;
    stopper.server = &server;
    ASSERT_TRUE(server.start(stopper, options()));
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.send("stop\r"));
    ASSERT_EQ(stopper.inRecord.get_future().wait_for(10s), std::future_status::ready);

    // Taken while the handler runs, before its stop: it runs.
    auto taken = std::make_shared<std::promise<bool>>();
    std::future<bool> takenRan = taken->get_future();
    ASSERT_TRUE(server.execute([taken](Pass&) { taken->set_value(true); }));
    taken.reset();
    letGo.set_value();
    ASSERT_EQ(takenRan.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(takenRan.get());
    ASSERT_TRUE(t.waitClosedByPeer());

    // After the stop: refused, and its promise is broken at once.
    auto refused = std::make_shared<std::promise<void>>();
    std::future<void> refusedEnds = refused->get_future();
    EXPECT_FALSE(server.execute([refused](Pass&) { refused->set_value(); }));
    refused.reset();
    ASSERT_EQ(refusedEnds.wait_for(10s), std::future_status::ready);
    EXPECT_THROW(refusedEnds.get(), std::future_error);
    server.stop();
    EXPECT_FALSE(server.execute([](Pass&) {}));
}

// A handler held past the stop's bound (a sync that does not return): stop() gives up waiting,
// nothing starts over the thread that lingers, and once the handler returns its record is
// answered, the thread ends and is joined, and the server starts again.
TEST(NetServerStop, AHandlerHeldPastTheBoundIsNotWaitedForAndJoinedOnceItReturns) {
    struct Held : platform::net::Handler {
        std::promise<void> inRecord;
        std::shared_future<void> go;
        std::atomic<bool> ended{false};
        void record(Pass& pass, ConnectionId id, std::string_view r) override {
            inRecord.set_value();
            go.wait();
            pass.reply(id, "<" + std::string(r));
        }
        void stopped() override { ended = true; }
    } held;
    std::promise<void> letGo;
    held.go = letGo.get_future().share();
    Echo echo;   // the handler of the next run: outlives the server
    Server server;
    ASSERT_TRUE(server.start(held, options()));
    WirelessTerminal t;
    ASSERT_TRUE(t.connect(server.port()));
    ASSERT_TRUE(t.send("held\r"));
    ASSERT_EQ(held.inRecord.get_future().wait_for(10s), std::future_status::ready);

    EXPECT_FALSE(server.stop(100ms));
    EXPECT_TRUE(server.lingering());
    EXPECT_FALSE(server.running());
    // Refused at once, not after another wait for the thread: the old one's bound is the stop's.
    const auto startAsked = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.start(echo, options()));
    EXPECT_LT(std::chrono::steady_clock::now() - startAsked, Server::kStopBound);
    EXPECT_EQ(server.startError().step, Server::StartError::Thread);
    EXPECT_EQ(server.startError().error, std::errc::device_or_resource_busy);
    EXPECT_TRUE(server.lingering());

    letGo.set_value();
    EXPECT_EQ(t.readAnswer(), "<held\r");
    EXPECT_TRUE(server.stop(10s));
    EXPECT_FALSE(server.lingering());
    EXPECT_TRUE(held.ended);
    ASSERT_TRUE(server.start(echo, options()));
    WirelessTerminal again;
    ASSERT_TRUE(again.connect(server.port()));
    EXPECT_EQ(again.request("x"), "<x\r");
}

} // namespace
