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
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
    bool ended() const { return ended_; }   // the last read met the end of the stream or a reset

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
            if (n <= 0) {
                ended_ = true;
                return false;
            }
            pending_.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
    }

    int fd_ = -1;
    std::chrono::milliseconds timeout_;
    std::string pending_;
    bool ended_ = false;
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
    done = true;
    for (auto& t : callers) t.join();
    EXPECT_EQ(ran.load(), taken.load());
}

// ---- answers that wait when the connection ends ----

// Each record is answered with 3,000 bytes that say which record it was; "!" is answered so too,
// then its connection is closed.
struct LongAnswers : platform::net::Handler {
    std::map<ConnectionId, CloseReason> closedWith;   // network thread; read after stop()
    void record(Pass& pass, ConnectionId id, std::string_view r) override {
        pass.reply(id, std::string(2999, r[0]) + "\r");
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
    server.stop();
    EXPECT_EQ(handler.closedWith[1], c.reason);
}

INSTANTIATE_TEST_SUITE_P(Ends, NetServerEnd,
                         ::testing::Values(EndCase{"ClientShutsItsSendingSide", "abcde", true, CloseReason::Peer},
                                           EndCase{"HandlerCloses", "abcd!", false, CloseReason::Closed}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
