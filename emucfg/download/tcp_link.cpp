/*
 * Waits for one terminal to connect over TCP, then carries sends and replies on that connection.
 * listen hands out a link that owns a non-blocking socket, so send and read try the call and use
 * pollFor to wait with a limit. Both share closed_: once either finds the connection gone it stays
 * set, and later calls fail without touching the socket. The port lookup and the wording of listen
 * failures serve the caller around this.
 */
#include "emucfg/download/tcp_link.h"

#include "platform/serial/clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace emucfg::download {

namespace {

using ::download::Clock;
using ::download::Reply;
using ::download::ReplyStatus;

constexpr std::size_t kReplyKeep = 10;
constexpr std::size_t kReceiveSize = 256;
constexpr int kSendStallMs = 5000;   // a terminal that takes nothing for this long is gone

// Returns 1 when ready, 0 on timeout, negative on error with errno set. The wait is clamped
// because poll takes a negative timeout as endless and its argument is an int. Hang-up and error
// count as ready, so that the caller's next socket call meets the real condition.
int pollFor(int fd, short events, long long ms) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(ms < 0 ? 0 : ms > 1'000'000'000 ? 1'000'000'000 : ms));
    if (r <= 0) return r;
    return (p.revents & (events | POLLHUP | POLLERR)) ? 1 : 0;
}

} // namespace

std::uint16_t downloadPort() {
    if (const char* v = std::getenv("CORVANE_EMUCFG_DOWNLOAD_PORT")) {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(v, &end, 10);
        // The whole value must be a number: "3001" is taken, while "3001x", an empty value and
        // "70000" fall through to the default. errno catches values too large for long.
        if (errno == 0 && end != v && *end == '\0' && n >= 1 && n <= 65535) return static_cast<std::uint16_t>(n);
    }
    return kDefaultDownloadPort;
}

TcpTerminalLink::Listened TcpTerminalLink::listen(std::uint16_t port, std::chrono::milliseconds wait) {
    Listened out;
    const int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ls < 0) {
        out.result = kNoSocket;
        return out;
    }
    // Lets a new attempt bind the port while connections from an earlier one still linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(ls);
        out.result = kNoBind;
        return out;
    }
    if (::listen(ls, 1) != 0) {
        ::close(ls);
        out.result = kNoListen;
        return out;
    }
    auto& clock = platform::serial::steadyClock();
    const auto deadline = clock.now() + wait;
    int fd = -1;
    sockaddr_in peer{};
    while (fd < 0) {
        // The time left is worked out afresh on each pass, so interrupted waits and failed accepts
        // cannot stretch the total beyond the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now()).count();
        if (left <= 0) break;
        const int r = pollFor(ls, POLLIN, left);
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        socklen_t len = sizeof peer;
        fd = ::accept4(ls, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    }
    ::close(ls);   // no second terminal can queue behind this one
    // Nobody connected in time, or the wait failed: the result keeps its default, kNoTerminal, and
    // link stays null.
    if (fd < 0) return out;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    out.result = kConnected;
    out.link.reset(new TcpTerminalLink(fd, std::string(text) + ":" + std::to_string(ntohs(peer.sin_port))));
    return out;
}

TcpTerminalLink::~TcpTerminalLink() { ::close(fd_); }

Clock& TcpTerminalLink::clock() { return platform::serial::steadyClock(); }

// Loops because the socket may take only part of the bytes at a time. The stall limit applies to
// each wait, not to the whole send, so a slow terminal that keeps taking data is not cut off.
bool TcpTerminalLink::send(std::string_view bytes) {
    while (!closed_ && !bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (pollFor(fd_, POLLOUT, kSendStallMs) <= 0) closed_ = true;
        } else {
            closed_ = true;
        }
    }
    return !closed_;
}

Reply TcpTerminalLink::read(Clock::time_point deadline) {
    Reply reply;
    if (closed_) {
        reply.status = ReplyStatus::Failed;
        return reply;
    }
    std::string held;
    bool endedByCr = false;
    // Ends on CR, on a full 10 bytes, at the deadline or when the connection goes. A reply may
    // arrive in pieces: "AC" and then "K" CR still gives "ACK".
    while (held.size() < kReplyKeep && !endedByCr) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock().now()).count();
        if (left <= 0) break;
        const int r = pollFor(fd_, POLLIN, left);
        if (r < 0 && errno != EINTR) {
            closed_ = true;
            break;
        }
        if (r <= 0) continue;
        char buf[kReceiveSize];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {   // the terminal closed the connection, or the socket failed
            closed_ = true;
            break;
        }
        reply.anyBytes = true;
        held.append(buf, std::min<std::size_t>(static_cast<std::size_t>(n), kReplyKeep - held.size()));
        // Looks at the last byte received, not the last one held, so a CR counts even when it was
        // dropped as surplus. A CR in the middle of a receive does not end the reply.
        endedByCr = buf[n - 1] == '\r';
    }
    const bool complete = endedByCr || held.size() >= kReplyKeep;
    if (!held.empty() && held.back() == '\r') held.pop_back();
    reply.text = held;
    // Completeness is tested first. An unfinished reply is Failed if the connection went and
    // TimedOut if only the time ran out; in both cases text still carries whatever had arrived.
    reply.status = complete ? ReplyStatus::Complete : closed_ ? ReplyStatus::Failed : ReplyStatus::TimedOut;
    return reply;
}

::download::Message listenFailureMessage(int result, EditionKind edition) {
    const bool vt = edition == EditionKind::VT;
    const char* caption = vt ? "Download" : "Error";
    switch (result) {
    case TcpTerminalLink::kNoLibrary:
        return {vt ? "Unable to initialize the WinSock library." : "Unable to initialize the WinSock library", caption};
    case TcpTerminalLink::kNoSocket: return {vt ? "Create socket failed!" : "Create socket failed !!", caption};
    case TcpTerminalLink::kNoBind: return {vt ? "Error in Binding on socket!" : "Error in Binding on socket !!", caption};
    case TcpTerminalLink::kNoListen: return {vt ? "Error in Listing on socket!" : "Error in Listing on socket !!", caption};
    default: return {};
    }
}

} // namespace emucfg::download
