// The promises of server.h under stress: execute() from any thread while the server stops and
// starts, clients that shut their sending side, run out of descriptors, and a churn of clients of
// every kind at once. Clients are plain sockets, so that a test can half-close, reset or never read.
#include "platform/net/server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using platform::net::CloseReason;
using platform::net::ConnectionId;
using platform::net::Event;
using platform::net::Failure;
using platform::net::Pass;
using platform::net::Server;
using platform::net::ServerOptions;
using Clock = std::chrono::steady_clock;

int descriptorCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& d : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// A blocking loopback client with a deadline on every wait.
class Client {
public:
    explicit Client(std::chrono::milliseconds timeout = 20s) : timeout_(timeout) {}
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The socket alone, so that it can be made while descriptors are still free.
    bool open(int receiveBuffer = 0) {
        close();
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    bool connect(std::uint16_t port, int receiveBuffer = 0) {
        if (fd_ < 0 && !open(receiveBuffer)) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return true;
        close();
        return false;
    }
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            if (!wait(POLLOUT)) return false;
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    void shutdownSending() { ::shutdown(fd_, SHUT_WR); }
    int fd() const { return fd_; }
    // Reads `piece` bytes at a time until the end of the stream (true; not a reset or the
    // deadline), sending `more` again whenever the system takes it.
    bool readSlowlySending(std::string_view more, std::size_t piece, std::string& all) {
        all += pending_;
        pending_.clear();
        std::vector<char> buffer(piece);
        bool sending = true;
        for (;;) {
            pollfd p{fd_, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            const int r = ::poll(&p, 1, static_cast<int>(timeout_.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            if (sending && (p.revents & POLLOUT) && ::send(fd_, more.data(), more.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                sending = false;
            if (!(p.revents & (POLLIN | POLLERR | POLLHUP))) continue;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            all.append(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    // Sends `more` again and again, reading nothing, until the server resets the connection (true)
    // or the deadline.
    bool sendUntilReset(std::string_view more) {
        for (;;) {
            pollfd p{fd_, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(timeout_.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            if (p.revents & (POLLERR | POLLHUP)) return true;
            if (::send(fd_, more.data(), more.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                (errno == ECONNRESET || errno == EPIPE))
                return true;
        }
    }
    // The next CR-ended answer; none at the end of the stream, a reset or the deadline.
    std::optional<std::string> answer() {
        for (;;) {
            const auto cr = pending_.find('\r');
            if (cr != std::string::npos) {
                std::string a = pending_.substr(0, cr + 1);
                pending_.erase(0, cr + 1);
                return a;
            }
            if (!fill()) return std::nullopt;
        }
    }
    // Reads until the end of the stream: true when it came (not a reset or the deadline).
    bool readToEnd(std::string& all) {
        all += pending_;
        pending_.clear();
        char buffer[16384];
        for (;;) {
            if (!wait(POLLIN)) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            all.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Leaves without a goodbye: a reset.
    void reset() {
        if (fd_ < 0) return;
        const linger l{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        pending_.clear();
    }

private:
    bool wait(short what) {
        if (fd_ < 0) return false;
        pollfd p{fd_, what, 0};
        for (;;) {
            const int r = ::poll(&p, 1, static_cast<int>(timeout_.count()));
            if (r < 0 && errno == EINTR) continue;
            return r > 0;
        }
    }
    bool fill() {
        char buffer[16384];
        for (;;) {
            if (!wait(POLLIN)) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
    }

    int fd_ = -1;
    std::chrono::milliseconds timeout_;
    std::string pending_;
};

// Holds the network thread in a task until released, so that what clients send meanwhile is all
// waiting when it looks next.
class HeldThread {
public:
    explicit HeldThread(Server& server) {
        auto inTask = std::make_shared<std::promise<void>>();
        std::future<void> entered = inTask->get_future();
        std::shared_future<void> go = release_.get_future().share();
        taken_ = server.execute([inTask, go](Pass&) {
            inTask->set_value();
            go.wait_for(20s);
        });
        if (taken_) taken_ = entered.wait_for(20s) == std::future_status::ready;
    }
    ~HeldThread() { release(); }
    bool held() const { return taken_; }
    void release() {
        if (!released_) release_.set_value();
        released_ = true;
    }

private:
    std::promise<void> release_;
    bool taken_ = false;
    bool released_ = false;
};

// Ends and joins the test's threads however the test leaves (a failed assertion too).
class Joined {
public:
    // Joined in the order given; `done` is set before the last group.
    Joined(std::atomic<bool>& done, std::vector<std::vector<std::thread>*> groups) : done_(done), groups_(std::move(groups)) {}
    ~Joined() { join(); }
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;
    void join() {
        for (std::size_t g = 0; g < groups_.size(); ++g) {
            if (g + 1 == groups_.size()) done_ = true;
            for (auto& t : *groups_[g])
                if (t.joinable()) t.join();
        }
    }

private:
    std::atomic<bool>& done_;
    std::vector<std::vector<std::thread>*> groups_;
};

ServerOptions loopback(int clients = 8) {
    ServerOptions o;
    o.address = "127.0.0.1";
    o.maxClients = clients;
    return o;
}

// ---- execute() while the server stops and starts ----

struct Quiet : platform::net::Handler {
    void record(Pass& pass, ConnectionId id, std::string_view r) override { pass.reply(id, r); }
};

// Other threads hand tasks in all the while: none reaches a stopped run, each one taken runs
// exactly once, and the owner is refused once its stop is asked for.
TEST(NetServerExecute, FromOtherThreadsWhileTheOwnerStopsAndStartsTheServer) {
    Quiet quiet;
    Server server;
    std::atomic<bool> done{false};
    std::atomic<long> taken{0}, ran{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] {
            while (!done.load(std::memory_order_relaxed))
                if (server.execute([&ran](Pass&) { ran.fetch_add(1); })) taken.fetch_add(1);
        });
    Joined joined(done, {&callers});
    constexpr int kRounds = 100;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(server.start(quiet, loopback()));
        // Tasks are handed in while it runs, so that the stop meets callers at every step.
        const long before = taken.load();
        const auto end = Clock::now() + 20s;
        while (taken.load() < before + 10 && Clock::now() < end) std::this_thread::yield();
        ASSERT_GE(taken.load(), before + 10);
        ASSERT_TRUE(server.stop());
        EXPECT_FALSE(server.execute([](Pass&) {}));
    }
    joined.join();
    EXPECT_EQ(ran.load(), taken.load());
}

// ---- answers that wait when the connection ends ----

// Each record is answered with `size` bytes that say which record it was; "!" is answered so too,
// then its connection is closed.
struct LongAnswers : platform::net::Handler {
    explicit LongAnswers(std::size_t bytes = 3000) : size(bytes) {}
    std::size_t size;
    std::map<ConnectionId, CloseReason> closedWith;   // network thread; read after stop()
    std::atomic<long> records{0};
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        ++records;
        pass.reply(id, std::string(size - 1, r[0]) + "\r");
        if (r[0] == '!') pass.close(id);
    }
    void closed(Pass&, ConnectionId id, CloseReason why) override { closedWith[id] = why; }
};

// Five records with 3,000-byte answers against a 4 KB send buffer: the end of the connection is
// known while most answers still wait, and they all go out before it.
struct EndCase {
    const char* name;
    const char* records;
    bool shutSending;   // the client shuts its sending side after the records
    CloseReason reason;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class NetServerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(NetServerEnd, EveryAnswerOfTheRecordsSentArrivesBeforeTheEnd) {
    const EndCase& c = GetParam();
    LongAnswers handler;
    Server server;
    ServerOptions o = loopback();
    o.sendBufferSize = 4096;
    o.maxUnsentBytes = 64 * 1024;
    ASSERT_TRUE(server.start(handler, o));
    Client client;
    ASSERT_TRUE(client.connect(server.port(), 4096));
    std::string expected;
    {
        // The records and the end arrive together, so the end is read while answers wait.
        HeldThread held(server);
        ASSERT_TRUE(held.held());
        for (const char* r = c.records; *r; ++r) {
            ASSERT_TRUE(client.send(std::string(1, *r) + "\r"));
            expected += std::string(2999, *r) + "\r";
        }
        if (c.shutSending) client.shutdownSending();
    }
    std::string got;
    EXPECT_TRUE(client.readToEnd(got));
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the answers arrived cut or out of order";
    // The handler's close waits for the client's end.
    client.close();
    EXPECT_TRUE(corvane::test::waitUntil("the connection closed", [&] { return server.connections() == 0; }));
    server.stop();
    EXPECT_EQ(handler.closedWith[1], c.reason);
}

INSTANTIATE_TEST_SUITE_P(Ends, NetServerEnd,
                         ::testing::Values(EndCase{"ClientShutsItsSendingSide", "abcde", true, CloseReason::Peer},
                                           EndCase{"HandlerCloses", "abcd!", false, CloseReason::Closed}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handler's close while its client is still sending, with answers of 30,000 bytes (past the
// bound on unsent bytes, each on its own) through a 4 KB send buffer, and a client that reads a
// little at a time and sends more records between its reads: every answer arrives whole, then
// the end of the stream, never a reset; what it sent after the close is never handed in.
TEST(NetServerClose, AClientStillSendingGetsEveryAnswerThenTheEndOfTheStream) {
    LongAnswers handler(30000);
    Server server;
    ServerOptions o = loopback();
    o.sendBufferSize = 4096;
    ASSERT_TRUE(server.start(handler, o));
    const std::string records = "a\rb\rc\rd\re\r!\r";
    std::string expected;
    for (const char r : std::string("abcde!")) expected += std::string(29999, r) + "\r";
    std::string more;
    for (int i = 0; i < 256; ++i) more += "z\r";
    constexpr int kRuns = 20;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        Client client;
        ASSERT_TRUE(client.connect(server.port(), 4096));
        ASSERT_TRUE(client.send(records));
        std::string got;
        EXPECT_TRUE(client.readSlowlySending(more, 512, got)) << "a reset after " << got.size() << " bytes";
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the answers arrived cut or out of order";
    }
    EXPECT_TRUE(corvane::test::waitUntil("every connection closed", [&] { return server.connections() == 0; }));
    server.stop();
    EXPECT_EQ(handler.records, 6 * kRuns);
    for (int id = 1; id <= kRuns; ++id) EXPECT_EQ(handler.closedWith[static_cast<ConnectionId>(id)], CloseReason::Closed) << id;
}

// The same close for a client that reads nothing and sends on: cut by whichever bound it has.
TEST(NetServerClose, AClientThatNeverReadsIsStillCut) {
    struct Case {
        const char* name;
        std::chrono::milliseconds unreadBound, endBound;
    };
    for (const Case& c : {Case{"unread bound", 300ms, 0ms}, Case{"end bound", 0ms, 300ms}}) {
        SCOPED_TRACE(c.name);
        LongAnswers handler(30000);
        Server server;
        ServerOptions o = loopback();
        o.sendBufferSize = 4096;
        o.unreadBound = c.unreadBound;
        o.endBound = c.endBound;
        ASSERT_TRUE(server.start(handler, o));
        Client client;
        ASSERT_TRUE(client.connect(server.port(), 4096));
        ASSERT_TRUE(client.send("!\r"));
        EXPECT_TRUE(client.sendUntilReset(std::string(512, 'z')));
        server.stop();
        EXPECT_EQ(handler.closedWith[1], CloseReason::Unsent);
    }
}

// ---- records that wait for their client to read ----

// A client sends its records, ends its sending, and reads only once the server holds more of its
// answers than it may: its records wait meanwhile, and once it reads, every answer arrives, in
// order, then the end of the stream.
TEST(NetServerWaitingRecords, AHalfClosedClientThatReadsLateGetsEveryAnswer) {
    struct Case {
        const char* name;
        int records;
        std::size_t answerSize;   // 0: the record itself after "<"
    };
    for (const Case& c : {Case{"20,000 short answers", 20000, 0}, Case{"10 answers of 3,000 bytes", 10, 3000}}) {
        SCOPED_TRACE(c.name);
        struct Answers : platform::net::Handler {
            std::size_t size = 0;
            std::atomic<std::size_t> bytes{0};
            std::map<ConnectionId, CloseReason> closedWith;   // network thread; read after stop()
            static std::string answer(std::string_view r, std::size_t size) {
                std::string a = "<" + std::string(r.substr(0, r.size() - 1));
                if (size > a.size() + 1) a.append(size - a.size() - 1, '.');
                return a + "\r";
            }
            void record(Pass& pass, ConnectionId id, std::string_view r) override {
                const std::string a = answer(r, size);
                bytes += a.size();
                pass.reply(id, a);
            }
            void closed(Pass&, ConnectionId id, CloseReason why) override { closedWith[id] = why; }
        } handler;
        handler.size = c.answerSize;
        Server server;
        ServerOptions o = loopback();
        o.sendBufferSize = 4096;
        ASSERT_TRUE(server.start(handler, o));
        Client client;
        ASSERT_TRUE(client.connect(server.port(), 4096));
        std::string stream, expected;
        for (int i = 0; i < c.records; ++i) {
            const std::string r = "r" + std::to_string(i) + "\r";
            stream += r;
            expected += Answers::answer(r, c.answerSize);
        }
        // Sent beside the reading: what the system's buffers cannot hold waits for it.
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            sent = client.send(stream);
            client.shutdownSending();
        });
        EXPECT_TRUE(corvane::test::waitUntil("answers past the bound", [&] { return handler.bytes > o.maxUnsentBytes; }));
        std::string got;
        EXPECT_TRUE(client.readToEnd(got)) << "a reset after " << got.size() << " bytes";
        sender.join();
        EXPECT_TRUE(sent);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "answers missing or out of order";
        server.stop();
        EXPECT_EQ(handler.closedWith[1], CloseReason::Peer);
    }
}

// ---- connections that linger ----

// "!" is answered, then its connection closed; "drop <id>" drops connection <id> and is answered;
// anything else is echoed after "<".
struct Ender : platform::net::Handler {
    std::vector<std::pair<ConnectionId, CloseReason>> closedInOrder;   // network thread; read after stop()
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        if (r.rfind("drop ", 0) == 0) {
            pass.drop(std::stoull(std::string(r.substr(5))));
            pass.reply(id, "dropped\r");
            return;
        }
        pass.reply(id, "<" + std::string(r));
        if (r == "!\r") pass.close(id);
    }
    void closed(Pass&, ConnectionId id, CloseReason why) override { closedInOrder.emplace_back(id, why); }
};

// A client that asks for its end, takes its answer and the end of the stream, and stays: the
// server's side reads on, waiting for the client's end, which never comes.
bool endedAndStays(Client& c, std::uint16_t port) {
    if (!c.connect(port) || !c.send("!\r")) return false;
    std::string got;
    return c.readToEnd(got) && got == "<!\r";
}

// Three times as many lingering connections as places, with no end bound: each new client is
// served all the same, and so is one more after them.
TEST(NetServerLinger, ConnectionsThatLingerTakeNoPlaceOfANewClient) {
    Ender handler;
    Server server;
    ServerOptions o = loopback(2);
    o.endBound = 0ms;
    o.maxLingering = 6;
    ASSERT_TRUE(server.start(handler, o));
    std::vector<std::unique_ptr<Client>> ended;
    for (int i = 0; i < 6; ++i) {
        ended.push_back(std::make_unique<Client>());
        EXPECT_TRUE(endedAndStays(*ended.back(), server.port())) << "client " << i + 1;
    }
    EXPECT_TRUE(corvane::test::waitUntil("six connections lingering", [&] { return server.connections() == 6; }));
    Client fresh;
    ASSERT_TRUE(fresh.connect(server.port()));
    ASSERT_TRUE(fresh.send("a\r"));
    EXPECT_EQ(fresh.answer(), std::optional<std::string>("<a\r"));
    server.stop();
    ASSERT_EQ(handler.closedInOrder.size(), 7u);
    for (const auto& [id, why] : handler.closedInOrder) EXPECT_EQ(why, CloseReason::Stopped) << id;
}

// A flood of clients that end and never go: the server holds no more descriptors than its places
// and its lingering bound, and closes the connections that have lingered longest first (plainly:
// their clients took every answer).
TEST(NetServerLinger, TheirOwnBoundHoldsUnderAFloodOfClientsThatNeverEnd) {
    constexpr int kClients = 300;
    Ender handler;
    Server server;
    ServerOptions o = loopback(4);
    o.endBound = 0ms;
    o.maxLingering = 8;
    ASSERT_TRUE(server.start(handler, o));
    const int before = descriptorCount();
    int most = 0;
    std::vector<std::unique_ptr<Client>> flood;
    for (int i = 0; i < kClients; ++i) {
        flood.push_back(std::make_unique<Client>());
        ASSERT_TRUE(endedAndStays(*flood.back(), server.port())) << "client " << i + 1;
        most = std::max(most, descriptorCount() - before - static_cast<int>(flood.size()));
    }
    EXPECT_TRUE(corvane::test::waitUntil("the bound reached", [&] { return server.connections() == 8; }));
    most = std::max(most, descriptorCount() - before - static_cast<int>(flood.size()));
    EXPECT_LE(most, o.maxClients + o.maxLingering) << "descriptors held by the server beyond its own";
    EXPECT_EQ(server.connections(), 8);
    // A client besides them is served.
    Client fresh;
    ASSERT_TRUE(fresh.connect(server.port()));
    ASSERT_TRUE(fresh.send("a\r"));
    EXPECT_EQ(fresh.answer(), std::optional<std::string>("<a\r"));
    server.stop();
    ASSERT_EQ(handler.closedInOrder.size(), static_cast<std::size_t>(kClients + 1));
    for (int i = 0; i < kClients - 8; ++i) {
        EXPECT_EQ(handler.closedInOrder[static_cast<std::size_t>(i)].first, static_cast<ConnectionId>(i + 1)) << "not the oldest first";
        EXPECT_EQ(handler.closedInOrder[static_cast<std::size_t>(i)].second, CloseReason::Closed) << i + 1;
    }
}

// The handler's close waits for the client's end; its drop does not: the dropped connection is
// closed at once (its client sees the end of the stream) and holds nothing while its client stays.
TEST(NetServerLinger, ADroppedConnectionClosesAtOnce) {
    Ender handler;
    Server server;
    ServerOptions o = loopback(4);
    o.endBound = 0ms;
    ASSERT_TRUE(server.start(handler, o));
    Client closed, given, other;
    ASSERT_TRUE(endedAndStays(closed, server.port()));   // connection 1, closed: lingers
    ASSERT_TRUE(given.connect(server.port()) && given.send("g\r"));   // connection 2
    EXPECT_EQ(given.answer(), std::optional<std::string>("<g\r"));
    ASSERT_TRUE(other.connect(server.port()) && other.send("drop 2\r"));
    EXPECT_EQ(other.answer(), std::optional<std::string>("dropped\r"));
    std::string rest;
    EXPECT_TRUE(given.readToEnd(rest));
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(corvane::test::waitUntil("the dropped connection gone", [&] { return server.connections() == 2; }));
    server.stop();
    ASSERT_GE(handler.closedInOrder.size(), 1u);
    EXPECT_EQ(handler.closedInOrder[0], std::make_pair(ConnectionId{2}, CloseReason::Closed));
}

// "big" is answered with kBulkAnswers answers of 2,001 bytes, "end" as well and then its
// connection closed, anything else is echoed after "<". Every close is noted; when asked to, the
// server's sockets are counted at each accept and each record (the moments a pass takes
// descriptors).
struct Bulk : platform::net::Handler {
    static constexpr int kBulkAnswers = 50;
    static std::string answers() {
        std::string all;
        for (int i = 0; i < kBulkAnswers; ++i) all += std::string(2000, static_cast<char>('a' + i % 26)) + "\r";
        return all;
    }
    const std::string bulk = answers();
    // The process's descriptors when the server held only its own (its listening socket among
    // them) and the clients theirs; set before the server accepts any. -1: no counting. The
    // process's own table, not the system's socket list: that one is read in pieces while other
    // programs' connections come and go, and counts some of its lines twice.
    int baseline = -1;
    int mostSockets = 0;
    std::vector<std::pair<ConnectionId, CloseReason>> closedInOrder;   // network thread; read after stop()
    void connected(Pass&, ConnectionId, const std::string&) override { count(); }
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        count();
        if (r != "big\r" && r != "end\r") {
            pass.reply(id, "<" + std::string(r));
            return;
        }
        pass.reply(id, bulk);
        if (r == "end\r") pass.close(id);
    }
    std::atomic<int> closes{0};
    void closed(Pass&, ConnectionId id, CloseReason why) override {
        closedInOrder.emplace_back(id, why);
        ++closes;
    }
    // The server's sockets: its listening one and what it took since the baseline.
    void count() {
        if (baseline >= 0) mostSockets = std::max(mostSockets, 1 + descriptorCount() - baseline);
    }
};

// Reads `piece` bytes every `every` until the end of the stream (true) or a reset or the deadline
// (false), counting what it has read in `read`.
bool readPaced(int fd, std::size_t piece, std::chrono::milliseconds every, std::string& all, std::atomic<std::size_t>& read) {
    std::vector<char> buffer(piece);
    const auto end = Clock::now() + 60s;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 1000);
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        all.append(buffer.data(), static_cast<std::size_t>(n));
        read = all.size();
        std::this_thread::sleep_for(every);
    }
    return false;
}

struct FloodCase {
    const char* name;
    int perSecond;          // ended clients that never read, arriving at this rate
    bool readerHalfCloses;  // the reader ends its sending side; else the handler closes it
};

class NetServerLingerFlood : public ::testing::TestWithParam<FloodCase> {};

// A client that reads slowly after its connection was ended, while ended clients that read
// nothing arrive faster than the lingering bound lets them stay: the reader keeps every answer and
// gets a clean end; the connections pushed out are the ones that read nothing.
TEST_P(NetServerLingerFlood, AReadingClientKeepsEveryAnswer) {
    const FloodCase c = GetParam();
    constexpr int kFlood = 12;
    Bulk handler;
    Server server;
    ServerOptions o = loopback(4);
    o.maxLingering = 4;
    o.sendBufferSize = 4096;
    o.maxUnsentBytes = 256 * 1024;   // the half-closed reader's end is read with its request
    o.backlog = 64;
    o.endBound = 0ms;      // only the lingering bound pushes connections out
    o.unreadBound = 0ms;
    ASSERT_TRUE(server.start(handler, o));

    Client reader;
    ASSERT_TRUE(reader.connect(server.port(), 2048));
    ASSERT_TRUE(reader.send(c.readerHalfCloses ? "big\r" : "end\r"));
    if (c.readerHalfCloses) reader.shutdownSending();
    std::string got;
    std::atomic<std::size_t> read{0};
    bool clean = false;
    std::thread reading([&] { clean = readPaced(reader.fd(), 2048, 100ms, got, read); });
    // It has taken answers since its end, before the flood begins.
    const bool readSome = corvane::test::waitUntil("the reader reading", [&] { return read.load() >= 20 * 1024; }, 30s);

    std::vector<std::unique_ptr<Client>> flood;
    for (int i = 0; readSome && i < kFlood; ++i) {
        flood.push_back(std::make_unique<Client>());
        EXPECT_TRUE(flood.back()->connect(server.port(), 2048) && flood.back()->send("end\r")) << "flood client " << i + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / c.perSecond));
    }
    reading.join();
    ASSERT_TRUE(readSome);
    EXPECT_TRUE(clean) << "reset after " << got.size() << " bytes";
    EXPECT_EQ(got.size(), handler.bulk.size());
    EXPECT_TRUE(got == handler.bulk) << "answers lost or out of order";
    // With the reader gone, at most the bound of them lingers.
    EXPECT_TRUE(corvane::test::waitUntil("the flood past the bound pushed out", [&] { return server.connections() <= o.maxLingering; }));
    server.stop();
    int pushedOut = 0;
    for (const auto& [id, why] : handler.closedInOrder) {
        if (id == 1) EXPECT_NE(why, CloseReason::Unsent) << "the reader was pushed out";
        else if (why == CloseReason::Unsent) ++pushedOut;
    }
    EXPECT_GE(pushedOut, kFlood - o.maxLingering);
}

INSTANTIATE_TEST_SUITE_P(Rates, NetServerLingerFlood,
                         ::testing::Values(FloodCase{"Closed10PerSecond", 10, false}, FloodCase{"Closed50PerSecond", 50, false},
                                           FloodCase{"Closed200PerSecond", 200, false},
                                           FloodCase{"HalfClosed10PerSecond", 10, true},
                                           FloodCase{"HalfClosed50PerSecond", 50, true},
                                           FloodCase{"HalfClosed200PerSecond", 200, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clients answered, closed by the handler and never read, all waiting when the server looks: the
// server's sockets never pass its places and its lingering bound (and its listening socket),
// counted at every accept and record, not only at the end of a pass.
TEST(NetServerLinger, DescriptorsNeverPassTheBoundsWithinAPass) {
    constexpr int kClients = 100;
    Bulk handler;
    Server server;
    ServerOptions o = loopback(8);
    o.maxLingering = 6;
    o.sendBufferSize = 4096;
    o.backlog = kClients + 8;
    o.endBound = 0ms;
    o.unreadBound = 0ms;
    ASSERT_TRUE(server.start(handler, o));
    std::vector<std::unique_ptr<Client>> clients;
    {
        HeldThread held(server);
        ASSERT_TRUE(held.held());
        for (int i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<Client>());
            ASSERT_TRUE(clients.back()->connect(server.port(), 2048) && clients.back()->send("end\r")) << "client " << i + 1;
        }
        handler.baseline = descriptorCount();   // the server accepts nothing while held
    }
    EXPECT_TRUE(corvane::test::waitUntil("every client answered, the ones past the bound pushed out",
                                         [&] { return handler.closes.load() >= kClients - o.maxLingering; }));
    server.stop();
    EXPECT_GT(handler.mostSockets, o.maxLingering) << "the count saw nothing";
    EXPECT_LE(handler.mostSockets, o.maxClients + o.maxLingering + 1) << "descriptors held beyond the two bounds";
    EXPECT_EQ(handler.closedInOrder.size(), static_cast<std::size_t>(kClients));
}

// ---- out of descriptors ----

struct Echo : platform::net::Handler {
    void record(Pass& pass, ConnectionId id, std::string_view r) override { pass.reply(id, "<" + std::string(r)); }
};

long acceptFailures(Server& server, std::vector<Event>& seen) {
    for (Event& e : server.events().take()) seen.push_back(std::move(e));
    return std::count_if(seen.begin(), seen.end(), [](const Event& e) {
        return e.kind == Event::Kind::Error && e.code == static_cast<int>(Failure::Accept) && e.value == EMFILE;
    });
}

// Waits, with a bound, until the server has reported `count` accepts failed for want of a descriptor.
bool waitAcceptFailures(Server& server, std::vector<Event>& seen, long count) {
    const auto end = Clock::now() + 20s;
    while (acceptFailures(server, seen) < count) {
        if (Clock::now() >= end) return false;
        server.events().waitFor(100ms);
    }
    return true;
}

std::chrono::microseconds processCpu() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    const auto us = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return us(u.ru_utime) + us(u.ru_stime);
}

// While every descriptor is taken, clients wait in the listen queue: the loop tries again now and
// then rather than spin on a listener that stays ready, and serves them all once one is free.
TEST(NetServerDescriptors, OutOfDescriptorsTheLoopWaitsWithoutSpinningAndServesTheWaitingClientsAfter) {
    Echo echo;
    Server server;
    const int before = descriptorCount();
    ASSERT_TRUE(server.start(echo, loopback(16)));
    constexpr int kClients = 5;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_TRUE(clients.back()->open());   // its descriptor now, while there are some
    }
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit low = limit;
    low.rlim_cur = static_cast<rlim_t>(descriptorCount() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;) taken.push_back(fd);
    const int dupError = errno;
    const auto giveBack = [&] {
        for (int fd : taken) ::close(fd);
        taken.clear();
        ::setrlimit(RLIMIT_NOFILE, &limit);
    };
    ASSERT_EQ(dupError, EMFILE);

    for (int i = 0; i < kClients; ++i) {
        ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->connect(server.port()));
        ASSERT_TRUE(clients[static_cast<std::size_t>(i)]->send("I41c" + std::to_string(i) + "\r"));
    }
    std::vector<Event> seen;
    if (!waitAcceptFailures(server, seen, 1)) {
        giveBack();
        FAIL() << "no accept failed for want of a descriptor";
    }
    // Five more failed tries: the whole process's CPU meanwhile is a fraction of the time they
    // took (a loop that spins on the ready listener takes all of it).
    const long first = acceptFailures(server, seen);
    const auto cpu0 = processCpu();
    const auto wall0 = Clock::now();
    const bool more = waitAcceptFailures(server, seen, first + 5);
    const auto cpu = processCpu() - cpu0;
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wall0);
    const long tries = acceptFailures(server, seen) - first;
    giveBack();
    ASSERT_TRUE(more);
    EXPECT_LT(cpu, wall / 2) << "CPU " << cpu.count() << " us in " << wall.count() << " us";
    EXPECT_LE(tries, wall / 10ms + 1) << tries << " tries in " << wall.count() << " us";

    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(clients[static_cast<std::size_t>(i)]->answer(), "<I41c" + std::to_string(i) + "\r") << "client " << i;
    EXPECT_EQ(server.connections(), kClients);
    clients.clear();
    server.stop();
    EXPECT_EQ(descriptorCount(), before);
}

// The clients of the test below, in a process of their own (its descriptors are not the server's):
// 512 that ask for their end and never read, so that they linger, then 512 that stay, each served.
// Tells `out` once they are all connected and served, then waits for `in` to close.
int placesAndLingeringClients(int in, int out, int places) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    std::uint16_t port = 0;
    if (::read(in, &port, sizeof port) != sizeof port) return 2;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < places; ++i) {
        clients.push_back(std::make_unique<Client>());
        if (!clients.back()->connect(port, 2048) || !clients.back()->send("end\r")) return 3;
    }
    for (int i = 0; i < places; ++i) {
        clients.push_back(std::make_unique<Client>());
        if (!clients.back()->connect(port) || !clients.back()->send("a\r")) return 4;
        if (clients.back()->answer() != std::optional<std::string>("<a\r")) return 5;
    }
    const char served = 1;
    if (::write(out, &served, 1) != 1) return 2;
    char end = 0;
    while (::read(in, &end, 1) > 0) {
    }
    return 0;
}

// The usual soft limit of 1,024 and a server of 512 places and as many lingering connections, the
// reading server's largest: fitted to its limit, the server holds them all, no accept failing for
// want of a descriptor.
TEST(NetServerDescriptors, FittedToASoftLimitOf1024ItHoldsEveryPlaceAndAsManyLingering) {
    constexpr int kPlaces = 512;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 4 * kPlaces) GTEST_SKIP() << "the hard limit is below " << 4 * kPlaces;
    int toClients[2], fromClients[2];
    ASSERT_EQ(::pipe2(toClients, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(fromClients, O_CLOEXEC), 0);
    // Forked while this process has one thread.
    const pid_t clients = ::fork();
    ASSERT_GE(clients, 0);
    if (clients == 0) {
        ::close(toClients[1]);
        ::close(fromClients[0]);
        std::_Exit(placesAndLingeringClients(toClients[0], fromClients[1], kPlaces));
    }
    ::close(toClients[0]);
    ::close(fromClients[1]);
    struct Restore {
        rlimit limit;
        int in, out;
        pid_t pid;
        ~Restore() {
            if (out >= 0) ::close(out);
            ::close(in);
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    } restore{limit, fromClients[0], toClients[1], clients};
    rlimit low = limit;
    low.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    Bulk handler;
    Server server;
    ServerOptions o = loopback(kPlaces);
    o.backlog = 2 * kPlaces;
    o.sendBufferSize = 16 * 1024;
    o.endBound = 0ms;
    o.unreadBound = 0ms;
    EXPECT_EQ(platform::net::fitDescriptorLimit(o), "");
    EXPECT_EQ(o.maxLingering, 0) << "the bound was lowered though the hard limit has room";
    ASSERT_TRUE(server.start(handler, o));
    const std::uint16_t port = server.port();
    ASSERT_EQ(::write(toClients[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    pollfd p{fromClients[0], POLLIN, 0};
    char served = 0;
    const bool answered = ::poll(&p, 1, 120000) == 1 && ::read(fromClients[0], &served, 1) == 1;
    EXPECT_TRUE(answered) << "not every client was served";
    EXPECT_TRUE(corvane::test::waitUntil("every place and lingering connection held", [&] { return server.connections() == 2 * kPlaces; }))
        << server.connections();
    std::vector<Event> seen;
    EXPECT_EQ(acceptFailures(server, seen), 0) << "accepts failed for want of a descriptor";
    ::close(toClients[1]);
    restore.out = -1;
    int status = 0;
    ASSERT_EQ(::waitpid(clients, &status, 0), clients);
    restore.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the clients ended with " << status;
    server.stop();
}

// Where the hard limit leaves no room, the lingering bound is lowered to what fits and said once;
// a server whose bounds fit is left as it is. Run in a process of its own: the hard limit stays.
[[noreturn]] void fitUnderAHardLimitOf1024() {
    const rlimit hard{1024, 1024};
    if (::setrlimit(RLIMIT_NOFILE, &hard) != 0) std::_Exit(2);
    ServerOptions small = loopback(8);
    const bool smallKept = platform::net::fitDescriptorLimit(small).empty() && small.maxLingering == 0;
    ServerOptions o = loopback(512);
    const std::string said = platform::net::fitDescriptorLimit(o);
    ServerOptions again = loopback(512);
    const bool once = platform::net::fitDescriptorLimit(again).empty() && again.maxLingering == o.maxLingering;
    std::fprintf(stderr, "[%s] lingering %d, kept %d, once %d\n", said.c_str(), o.maxLingering, smallKept, once);
    std::_Exit(smallKept && once && o.maxLingering >= 1 && o.maxLingering < 512 ? 0 : 1);
}

TEST(NetServerDescriptorsDeathTest, UnderAHardLimitTheLingeringBoundIsLoweredAndSaidOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fitUnderAHardLimitOf1024(), ::testing::ExitedWithCode(0), "descriptor limit of 1024 holds 512 clients");
}

// ---- churn ----

// Clients of every kind at once, many connections each, the server stopped and started under
// them and tasks handed in from other threads. A record is "<kind><client>/<round>/<seq>" (then
// "!" when the handler is to close the connection after answering it), answered by "=" and the
// record, 3,000 bytes long for a HalfCloser's records and every third one of a Deaf client's.
namespace churn {

enum Kind : char {
    Reader = 'n',         // reads every answer, then closes
    TaskClosed = 'x',     // a reader whose connection tasks may close
    HalfCloser = 'h',     // shuts its sending side after its records, reads to the end; long answers, small buffer
    HandlerClosed = 'c',  // its middle record asks the handler to close; it sends more after it, reads to the end
    Resetter = 'r',       // reads some answers, then resets
    Deaf = 'd',           // never reads; long answers; leaves (a reset, its answers unread)
};
constexpr Kind kKinds[] = {Reader, TaskClosed, HalfCloser, HandlerClosed, Resetter, Deaf};

bool longAnswer(char kind, long seq) { return kind == HalfCloser || (kind == Deaf && seq % 3 == 0); }

std::string answerTo(std::string_view record) {
    std::string a = "=" + std::string(record.substr(0, record.size() - 1));
    const auto slash = record.rfind('/');
    const long seq = std::strtol(std::string(record.substr(slash + 1)).c_str(), nullptr, 10);
    if (longAnswer(record[0], seq)) a.append(3000 - a.size() - 1, '.');
    return a + "\r";
}

// The server's side: checks on the network thread, read after the last stop.
struct Handler : platform::net::Handler {
    struct Conn {
        std::string key;   // "<kind><client>/<round>"
        long next = 0;
        bool closeAsked = false;
    };
    std::map<ConnectionId, Conn> open;   // this run's
    std::vector<ConnectionId> closable;  // open TaskClosed connections
    std::vector<std::string> faults;
    long connectedCalls = 0, closedCalls = 0, records = 0, runs = 0;
    // Records of each HalfCloser handled, which it waits for before it ends its sending and reads:
    // its end then reaches the server while most of its answers still wait there.
    std::mutex handledMutex;
    std::condition_variable handledCv;
    std::map<std::string, long> handled;

    void fault(ConnectionId id, std::string what) {
        if (faults.size() < 20) faults.push_back("run " + std::to_string(runs) + " connection " + std::to_string(id) + ": " + what);
    }
    void connected(Pass&, ConnectionId id, const std::string&) override {
        ++connectedCalls;
        if (!open.emplace(id, Conn{}).second) fault(id, "connected twice");
    }
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        ++records;
        const auto it = open.find(id);
        if (it == open.end()) return fault(id, "a record after closed()");
        Conn& c = it->second;
        if (c.closeAsked) fault(id, "a record after its close");
        const auto slash = r.rfind('/');
        const std::string key(r.substr(0, slash));
        const long seq = std::strtol(std::string(r.substr(slash + 1)).c_str(), nullptr, 10);
        if (c.key.empty()) {
            c.key = key;
            if (r[0] == TaskClosed) closable.push_back(id);
        } else if (c.key != key) {
            fault(id, "a record of " + key + " on " + c.key);
        }
        if (seq != c.next) fault(id, c.key + ": record " + std::to_string(seq) + " where " + std::to_string(c.next) + " was due");
        c.next = seq + 1;
        if (r[0] == HalfCloser) {
            {
                std::lock_guard lock(handledMutex);
                handled[key] = seq + 1;
            }
            handledCv.notify_all();
        }
        pass.reply(id, answerTo(r));
        if (r[r.size() - 2] == '!') close(pass, id);
    }
    void closed(Pass&, ConnectionId id, CloseReason) override {
        ++closedCalls;
        if (open.erase(id) == 0) fault(id, "closed() twice or without connected()");
        std::erase(closable, id);
    }
    void stopped() override {
        if (!open.empty()) fault(0, std::to_string(open.size()) + " connections left open at the stop");
        open.clear();
        closable.clear();
        ++runs;
    }
    void close(Pass& pass, ConnectionId id) {
        pass.close(id);
        open[id].closeAsked = true;
        std::erase(closable, id);
    }
    // A task's work: closes one of the connections that may be closed so.
    void closeOne(Pass& pass, long n) {
        if (!closable.empty()) close(pass, closable[static_cast<std::size_t>(n) % closable.size()]);
    }
};

// What the test's threads share.
struct Shared {
    Server server;
    std::atomic<std::uint16_t> port{0};
    // Raised before each stop is asked for and again once the server runs again: odd while a
    // restart is under way.
    std::atomic<int> restarts{0};
    std::mutex mutex;
    std::condition_variable changed;
    int generation = 0;                 // runs started
    int finished = 0;                   // client rounds done
    std::vector<std::string> faults;

    void fault(std::string what) {
        std::lock_guard lock(mutex);
        if (faults.size() < 20) faults.push_back(std::move(what));
    }
    void roundDone() {
        {
            std::lock_guard lock(mutex);
            ++finished;
        }
        changed.notify_all();
    }
};

// How many of the `expected` answers `text` holds: false when it holds anything else, or the same
// answer twice, or one out of order. The last one may be cut short (by a stop, or its client's
// reset); it does not count.
bool prefixOf(const std::string& text, const std::vector<std::string>& expected, std::size_t& count) {
    count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (count >= expected.size()) return false;
        const std::string& e = expected[count];
        const std::size_t n = std::min(e.size(), text.size() - at);
        if (text.compare(at, n, e, 0, n) != 0) return false;
        if (n < e.size()) return true;
        at += n;
        ++count;
    }
    return true;
}

void clientRound(Shared& shared, Handler& handler, int client, int round, Kind kind) {
    std::mt19937 random(static_cast<unsigned>(client * 1000 + round));
    const std::string key = std::string(1, kind) + std::to_string(client) + "/" + std::to_string(round);
    const long count = 6 + static_cast<long>(random() % 16);
    const long closeAt = kind == HandlerClosed ? count / 2 : -1;
    std::string stream;
    std::vector<std::string> expected;   // the answers due, in order
    for (long seq = 0; seq < count; ++seq) {
        const std::string record = key + "/" + std::to_string(seq) + (seq == closeAt ? "!" : "") + "\r";
        stream += record;
        if (closeAt < 0 || seq <= closeAt) expected.push_back(answerTo(record));
    }
    const int restartsBefore = shared.restarts.load();
    // Whether the server was stopped under this client (which may then miss answers).
    const auto restarted = [&] { return restartsBefore % 2 == 1 || shared.restarts.load() != restartsBefore; };
    Client c;
    for (int attempt = 0;; ++attempt) {
        int generation = 0;
        {
            std::lock_guard lock(shared.mutex);
            generation = shared.generation;
        }
        if (c.connect(shared.port.load(), kind == HalfCloser ? 2048 : 0)) break;
        // Refused while the server is stopped: tried again once it runs again.
        std::unique_lock lock(shared.mutex);
        if (attempt == 3 || !shared.changed.wait_for(lock, 30s, [&] { return shared.generation != generation; }))
            return shared.fault(key + ": cannot connect");
    }
    // Sent in pieces of 1 to 40 bytes.
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t piece = std::min<std::size_t>(1 + random() % 40, stream.size() - at);
        if (!c.send(std::string_view(stream).substr(at, piece))) break;   // closed meanwhile
        at += piece;
    }
    std::string got;
    bool whole = true;   // every answer due must have come
    switch (kind) {
    case Reader:
    case TaskClosed:
    case Resetter: {
        const std::size_t wanted = kind == Resetter ? expected.size() / 2 : expected.size();
        for (std::size_t i = 0; i < wanted; ++i) {
            const auto a = c.answer();
            if (!a) break;
            got += *a;
        }
        if (kind == Resetter) c.reset();
        else c.close();
        whole = kind == Reader;
        if (kind == Resetter) expected.resize(wanted);
        break;
    }
    case HalfCloser: {
        std::unique_lock lock(handler.handledMutex);
        handler.handledCv.wait_for(lock, 30s, [&] { return handler.handled[key] == count || restarted(); });
        lock.unlock();
        c.shutdownSending();
        if (!c.readToEnd(got) && !restarted()) shared.fault(key + ": no end of the stream after its answers");
        break;
    }
    case HandlerClosed:
        // The end of the stream, never a reset for the records sent after the close.
        if (!c.readToEnd(got) && !restarted()) shared.fault(key + ": no end of the stream after the handler's close");
        break;
    case Deaf:
        whole = false;
        expected.clear();
        c.close();
        break;
    }
    std::size_t answered = 0;
    if (!prefixOf(got, expected, answered)) shared.fault(key + ": answers out of order, repeated or unknown");
    else if (whole && answered < expected.size() && !restarted())
        shared.fault(key + ": " + std::to_string(answered) + " of " + std::to_string(expected.size()) + " answers");
}

} // namespace churn

TEST(NetServerChurn, ClientsOfEveryKindTasksAndRestartsKeepEveryPromise) {
    using namespace churn;
    constexpr int kClients = 200, kRounds = 6, kRestarts = 3, kCallers = 3;
    churn::Handler handler;
    Shared shared;
    Server& server = shared.server;
    const int before = descriptorCount();
    ServerOptions o = loopback(4 * kClients);
    o.recordBound = 64;
    o.sendBufferSize = 4096;          // long answers wait in the server
    o.maxUnsentBytes = 512 * 1024;    // never reached: every cut below is a client's or a stop's
    o.unreadBound = 0ms;
    o.maxRecordsPerPass = 4;          // records held for the next pass
    ASSERT_TRUE(server.start(handler, o));
    o.port = server.port();
    shared.port = server.port();
    shared.generation = 1;

    // Tasks from other threads all the while: each one taken runs once, and may close a connection.
    std::atomic<bool> done{false};
    std::atomic<long> taken{0}, ran{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back([&] {
            while (!done.load()) {
                auto ranIt = std::make_shared<std::promise<void>>();
                std::future<void> end = ranIt->get_future();
                const bool took = server.execute([&handler, &ran, ranIt](Pass& pass) {
                    handler.closeOne(pass, ran.fetch_add(1));
                    ranIt->set_value();
                });
                ranIt.reset();
                if (!took) {
                    std::unique_lock lock(shared.mutex);
                    shared.changed.wait_for(lock, 100ms);   // not running: until the next change
                    continue;
                }
                ++taken;
                if (end.wait_for(30s) != std::future_status::ready) shared.fault("a task taken neither ran nor was dropped");
            }
        });

    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&shared, &handler, i] {
            for (int r = 0; r < kRounds; ++r) {
                clientRound(shared, handler, i, r, kKinds[static_cast<std::size_t>(i + r) % std::size(kKinds)]);
                shared.roundDone();
            }
        });
    Joined joined(done, {&clients, &callers});

    // Stopped and started again as the clients get through their rounds.
    for (int restart = 1; restart <= kRestarts; ++restart) {
        {
            std::unique_lock lock(shared.mutex);
            const bool reached = shared.changed.wait_for(lock, 120s, [&] {
                return shared.finished >= restart * kClients * kRounds / (kRestarts + 1);
            });
            EXPECT_TRUE(reached) << "the clients did not get on";
        }
        const auto restarting = [&] {
            ++shared.restarts;
            std::lock_guard lock(handler.handledMutex);   // no HalfCloser misses the change
        };
        restarting();
        handler.handledCv.notify_all();
        EXPECT_TRUE(server.stop());
        EXPECT_FALSE(server.execute([](Pass&) {}));
        ASSERT_TRUE(server.start(handler, o)) << server.startError().error.message();
        restarting();
        handler.handledCv.notify_all();
        {
            std::lock_guard lock(shared.mutex);
            ++shared.generation;
        }
        shared.changed.notify_all();
    }
    joined.join();
    EXPECT_TRUE(server.stop());
    EXPECT_EQ(server.connections(), 0);

    for (const auto& f : shared.faults) ADD_FAILURE() << f;
    for (const auto& f : handler.faults) ADD_FAILURE() << f;
    EXPECT_EQ(ran.load(), taken.load());
    EXPECT_GT(handler.records, 0);
    EXPECT_EQ(handler.runs, kRestarts + 1);
    EXPECT_EQ(handler.connectedCalls, handler.closedCalls);
    const auto events = server.events().take();
    const auto kinds = [&](Event::Kind k) { return std::count_if(events.begin(), events.end(), [k](const Event& e) { return e.kind == k; }); };
    EXPECT_EQ(kinds(Event::Kind::Connected), kinds(Event::Kind::Closed));
    EXPECT_EQ(kinds(Event::Kind::Connected), handler.connectedCalls);
    EXPECT_EQ(kinds(Event::Kind::Refused), 0);
    EXPECT_EQ(descriptorCount(), before);
}


} // namespace
