// The TCP link over loopback: one terminal taken and the listener closed, the listen failures,
// the reply rule of one receive at a time, a settings download to a terminal that connects.
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tcp_link.h"

#include "FreePort.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

namespace {

using emucfg::EditionKind;
using namespace emucfg::download;
using namespace std::chrono_literals;

// A port nobody listens on at the moment.
std::uint16_t freePort() { return corvane::test::freeListenPort(); }

// Connects to the port, retrying until the listener is up; -1 when it never is.
int connectTo(std::uint16_t port, int tries = 200) {
    for (int i = 0; i < tries; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
        ::close(s);
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

void sendAll(int fd, std::string_view b) {
    while (!b.empty()) {
        const ssize_t n = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        b.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads exactly n bytes; fewer when the link closes.
std::string readExactly(int fd, std::size_t n) {
    std::string out;
    char buf[512];
    while (out.size() < n) {
        const ssize_t r = ::recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    return out;
}

// Listens while `terminal` runs on its own thread with a socket connected to the listener.
TcpTerminalLink::Listened listenWith(std::uint16_t port, const std::function<void(int)>& terminal,
                                     std::thread& thread) {
    thread = std::thread([port, terminal] {
        const int fd = connectTo(port);
        if (fd >= 0) {
            terminal(fd);
            ::close(fd);
        }
    });
    return TcpTerminalLink::listen(port, 5s);
}

TEST(TcpLink, TakesOneTerminalAndClosesTheListener) {
    const std::uint16_t port = freePort();
    std::thread t;
    bool secondRefused = false;
    auto l = listenWith(port, [&](int fd) {
        readExactly(fd, 1);   // the link is up once the configurator sent something
        secondRefused = connectTo(port, 1) < 0;
    }, t);
    ASSERT_EQ(l.result, TcpTerminalLink::kConnected);
    EXPECT_EQ(l.link->peer().rfind("127.0.0.1:", 0), 0u) << l.link->peer();
    EXPECT_TRUE(l.link->send("x"));
    t.join();
    EXPECT_TRUE(secondRefused);
}

TEST(TcpLink, ListenFailures) {
    const std::uint16_t port = freePort();
    EXPECT_EQ(TcpTerminalLink::listen(port, 100ms).result, TcpTerminalLink::kNoTerminal);
    // The port is taken by another listener: the bind text.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(other, 1), 0);
    EXPECT_EQ(TcpTerminalLink::listen(port, 100ms).result, TcpTerminalLink::kNoBind);
    ::close(other);

    const struct {
        int result;
        EditionKind kind;
        const char* text;
        const char* caption;
    } texts[] = {
        {-1, EditionKind::TN5250, "Unable to initialize the WinSock library", "Error"},
        {-2, EditionKind::TN5250, "Create socket failed !!", "Error"},
        {-3, EditionKind::TN5250, "Error in Binding on socket !!", "Error"},
        {-4, EditionKind::TN5250, "Error in Listing on socket !!", "Error"},
        {-1, EditionKind::VT, "Unable to initialize the WinSock library.", "Download"},
        {-2, EditionKind::VT, "Create socket failed!", "Download"},
        {-3, EditionKind::VT, "Error in Binding on socket!", "Download"},
        {-4, EditionKind::VT, "Error in Listing on socket!", "Download"},
    };
    for (const auto& c : texts)
        EXPECT_EQ(listenFailureMessage(c.result, c.kind), (::download::Message{c.text, c.caption})) << c.result;
}

TEST(TcpLink, PortFromTheEnvironment) {
    const struct {
        const char* value;
        std::uint16_t port;
    } cases[] = {{"4321", 4321}, {"0", 3000}, {"70000", 3000}, {"12ab", 3000}, {"", 3000}};
    for (const auto& c : cases) {
        corvane::test::ScopedEnv env("CORVANE_EMUCFG_DOWNLOAD_PORT", c.value);
        EXPECT_EQ(downloadPort(), c.port) << c.value;
    }
}

TEST(TcpLink, Replies) {
    const std::uint16_t port = freePort();
    std::thread t;
    auto l = listenWith(port, [](int fd) {
        readExactly(fd, 1);
        sendAll(fd, "ACK\r");
        readExactly(fd, 1);
        sendAll(fd, "ACK");               // no CR: taken at the deadline
        readExactly(fd, 1);
        sendAll(fd, std::string(300, 'Z'));   // one burst: the first 10 bytes
        readExactly(fd, 1);
    }, t);
    ASSERT_EQ(l.result, TcpTerminalLink::kConnected);
    auto& link = *l.link;
    auto r = ::download::sendAndRead(link, "1", 2500ms);
    EXPECT_EQ(r.status, ::download::ReplyStatus::Complete);
    EXPECT_EQ(r.text, "ACK");
    r = ::download::sendAndRead(link, "2", 300ms);
    EXPECT_EQ(r.status, ::download::ReplyStatus::TimedOut);
    EXPECT_EQ(r.text, "ACK");
    r = ::download::sendAndRead(link, "3", 2500ms);
    EXPECT_EQ(r.text, std::string(10, 'Z'));
    // Then the terminal closes: what is left of the burst may still come, then the read fails and
    // nothing more is sent.
    for (int i = 0; i < 40 && !r.failed(); ++i) {
        r = ::download::sendAndRead(link, "4", 2500ms);
        if (!r.failed()) {
            EXPECT_EQ(r.text.find_first_not_of('Z'), std::string::npos);
        }
    }
    EXPECT_TRUE(r.failed());
    EXPECT_FALSE(link.send("5"));
    t.join();
}

TEST(TcpLink, SettingsDownloadToAConnectedTerminal) {
    std::string record(59784, '\0');
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i % 251);
    for (bool closeMidway : {false, true}) {
        SCOPED_TRACE(closeMidway ? "closes after block 2" : "whole");
        const std::uint16_t port = freePort();
        std::string rebuilt;
        std::size_t blocksRead = 0;
        std::thread t;
        auto l = listenWith(port, [&](int fd) {
            if (readExactly(fd, 7) != "KXSCPD\r") return;
            sendAll(fd, "ACK\r");
            for (;;) {
                const std::string b = readExactly(fd, 103);
                if (b.size() < 103) return;
                ++blocksRead;
                rebuilt += b.substr(0, 100);
                if (closeMidway && blocksRead == 3) return;   // closes without answering
                sendAll(fd, "ACK\r");
            }
        }, t);
        ASSERT_EQ(l.result, TcpTerminalLink::kConnected);
        ::download::Events events;
        std::vector<::download::Message> failures;
        events.failed = [&](const ::download::Message& m) { failures.push_back(m); };
        const int result = settingsDownload(*l.link, [&] { return record; }, EditionKind::TN5250, events);
        l.link.reset();
        t.join();
        if (closeMidway) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(blocksRead, 3u);   // no send after the close
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0], (::download::Message{"Error on downloading!", "Error"}));
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(blocksRead, 598u);
            EXPECT_EQ(rebuilt.substr(0, record.size()), record);
            EXPECT_TRUE(failures.empty());
        }
    }
}

} // namespace
