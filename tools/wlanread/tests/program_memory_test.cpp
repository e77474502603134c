// The ostrel program gives back what a burst made it take: 200 terminals, each from its own
// loopback address with a 4 KB receive buffer, send 200 records every 50 ms and read nothing, then
// go quiet and hang up; once every connection has ended the program's resident memory is within
// 20 MB of what it was before the burst, and it serves on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "tests/peers/load_generator.h"
#include "tools/wlanread/tests/OstrelProgram.h"

namespace {

using namespace std::chrono_literals;
using namespace ostrel::test;
using Clock = std::chrono::steady_clock;

constexpr int kTerminals = 200;
constexpr int kRecordsPerSend = 200;
constexpr auto kSendEvery = 50ms;
// Long enough for the program to fall behind by thousands of records on every connection.
constexpr auto kBurst = 1500ms;
constexpr long long kAllowedKb = 20 * 1024;
// The address checker keeps freed memory in its quarantine, and its free pages until a timer says:
// the test measures what the program keeps, so the child gives both back at once.
const char* const kGiveBackAtOnce =
    "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:allocator_release_to_os_interval_ms=0:detect_leaks=0";

// A terminal of the burst: its socket (not blocking) and the bytes it has yet to send.
struct Sender {
    int fd = -1;
    std::string pending;
    std::size_t sent = 0;
    ~Sender() {
        if (fd >= 0) ::close(fd);
    }
};

int connectFrom(const std::string& source, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int receiveBuffer = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    to.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends what each terminal has waiting, as far as the system takes it, until `until`.
void sendUntil(std::vector<Sender>& senders, Clock::time_point until) {
    std::vector<pollfd> fds;
    std::vector<Sender*> who;
    do {
        fds.clear();
        who.clear();
        for (Sender& s : senders) {
            while (s.fd >= 0 && s.sent < s.pending.size()) {
                const ssize_t n = ::send(s.fd, s.pending.data() + s.sent, s.pending.size() - s.sent, MSG_NOSIGNAL);
                if (n > 0) {
                    s.sent += static_cast<std::size_t>(n);
                } else {
                    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                        ::close(s.fd);   // cut off by the program
                        s.fd = -1;
                    }
                    break;
                }
            }
            if (s.sent == s.pending.size()) {
                s.pending.clear();
                s.sent = 0;
            }
            if (s.fd >= 0 && !s.pending.empty()) {
                fds.push_back({s.fd, POLLOUT, 0});
                who.push_back(&s);
            }
        }
        if (fds.empty()) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        ::poll(fds.data(), fds.size(), static_cast<int>(left));
    } while (Clock::now() < until);
}

TEST(OstrelProgram, MemoryComesBackAfterABurstOfTerminals) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "measures resident memory: not under ThreadSanitizer";
#endif
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    const char* asan = std::getenv("ASAN_OPTIONS");
    corvane::test::ScopedEnv asanOptions(
        "ASAN_OPTIONS", asan && *asan ? std::string(asan) + ":" + kGiveBackAtOnce : std::string(kGiveBackAtOnce));
    ostrel::Settings s = quietSettings(dir.path());
    s.supportedClients = kTerminals + 1;
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));

    Program program({(dir / "burst.TXT").string()});
    ASSERT_TRUE(program.started());
    {
        peers::WirelessTerminal probe(60s);
        probe.setSourceAddress("127.0.0.254");
        ASSERT_TRUE(connectWhenListening(probe, s.localPort));
        ASSERT_EQ(probe.transact('1', "before"), peers::readingAnswer('1', true));
    }
    const long long before = program.residentKb();
    ASSERT_GT(before, 0);

    std::vector<Sender> senders(kTerminals);
    for (int i = 0; i < kTerminals; ++i) {
        senders[static_cast<std::size_t>(i)].fd = connectFrom(peers::loopbackSource(i), s.localPort);
        ASSERT_GE(senders[static_cast<std::size_t>(i)].fd, 0) << "terminal " << i;
    }
    int sends = 0;
    long long peak = before;
    for (auto tick = Clock::now(), end = tick + kBurst; tick < end; tick += kSendEvery, ++sends) {
        for (int i = 0; i < kTerminals; ++i) {
            Sender& c = senders[static_cast<std::size_t>(i)];
            if (c.fd < 0) continue;
            for (int r = 0; r < kRecordsPerSend; ++r)
                c.pending += "I41" + peers::loadReading(i, sends * kRecordsPerSend + r, 20) + "\r";
        }
        sendUntil(senders, tick + kSendEvery);
        peak = std::max(peak, program.residentKb());
    }
    senders.clear();   // quiet, and every terminal hangs up

    // Served on; then what the burst took comes back (a bounded wait: the program may still be
    // closing the last connections).
    peers::WirelessTerminal after(60s);
    after.setSourceAddress("127.0.0.254");
    ASSERT_TRUE(connectWhenListening(after, s.localPort));
    EXPECT_EQ(after.transact('1', "after"), peers::readingAnswer('1', true));
    after.close();
    long long now = program.residentKb();
    for (const auto deadline = Clock::now() + 30s; now - before > kAllowedKb && Clock::now() < deadline;) {
        std::this_thread::sleep_for(50ms);
        now = program.residentKb();
    }
    std::cout << "resident " << before << " kB before the burst, " << peak << " kB at its peak, " << now
              << " kB after\n";
    EXPECT_LE(now - before, kAllowedKb) << "resident " << before << " kB before the burst, " << now << " kB after";
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
}

} // namespace
