/*
 * Moves bytes between the download protocols and a terminal, over a serial port read byte by byte
 * or a UDP socket read datagram by datagram. LinkExchange::read feeds what a link receives to a
 * fresh ReplyReader until the reply is complete, the deadline passes or the link fails. Stream
 * bytes beyond a reply wait in pending_ for the next read.
 */
#include "tools/download/core/links.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace download {

Link::Receive SerialLink::receive(Clock::time_point deadline, std::string& out) {
    if (auto b = port_.readByte(deadline)) {
        out.push_back(static_cast<char>(*b));
        return Receive::Data;
    }
    // No byte can mean a timeout or a broken port, so the port's failed state tells them apart.
    return port_.failed() ? Receive::Failed : Receive::TimedOut;
}

UdpLink::~UdpLink() { ::close(fd_); }

Clock& UdpLink::clock() { return platform::serial::steadyClock(); }

// Connecting a UDP socket sends nothing, so success does not show that a terminal is there. It
// fixes the peer for send and limits receiving to that peer.
UdpLink::Opened UdpLink::connect(const std::array<std::uint8_t, 4>& address, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {nullptr, OpenError::NoSocket};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // Bytes 1, 2, 3, 4 make 0x01020304 before htonl. The casts keep a first byte of 128 or more
    // from shifting into the sign bit of an int.
    to.sin_addr.s_addr = htonl((std::uint32_t{address[0]} << 24) | (std::uint32_t{address[1]} << 16) |
                               (std::uint32_t{address[2]} << 8) | address[3]);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return {nullptr, OpenError::NoConnection};
    }
    return {std::unique_ptr<UdpLink>(new UdpLink(fd)), OpenError::None};
}

bool UdpLink::send(std::string_view bytes) {
    for (;;) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(bytes.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

Link::Receive UdpLink::receive(Clock::time_point deadline, std::string& out) {
    for (;;) {
        const auto left = deadline - clock().now();
        // Rounded up, so 0.4 ms left waits 1 ms instead of timing out early. A passed deadline
        // gives 0, which still picks up a datagram already waiting.
        const long long ms =
            left <= Clock::duration::zero() ? 0 : std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(ms > 1'000'000'000 ? 1'000'000'000 : ms));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Receive::Failed;
        if (r == 0) return Receive::TimedOut;
        // MSG_TRUNC gives the datagram's real length, so a reader can refuse a long one.
        std::vector<char> buf(2048);
        // A datagram can vanish between poll and recv, for instance on a bad checksum.
        // MSG_DONTWAIT then returns EAGAIN instead of blocking past the deadline, and the loop
        // polls again for the time left.
        const ssize_t n = ::recv(fd_, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return Receive::Failed;   // ECONNREFUSED: nobody listens at the terminal's port
        const auto len = static_cast<std::size_t>(n);
        if (len > buf.size()) {
            out.append(buf.data(), buf.size());
            out.append(len - buf.size(), '\0');   // only its length matters: it is refused
        } else {
            out.append(buf.data(), len);
        }
        return Receive::Data;
    }
}

Reply LinkExchange::read(Clock::time_point deadline) {
    ReplyReader reader(rule_);
    Reply reply;
    // Leftovers come first to keep the stream in order; a reply held entirely in pending_ is
    // returned without touching the link.
    if (link_.framing() == Link::Framing::Stream && !pending_.empty()) {
        pending_.erase(0, reader.feed(pending_));
    }
    while (!reader.complete()) {
        std::string got;
        const auto r = link_.receive(deadline, got);
        if (r == Link::Receive::Failed) return {ReplyStatus::Failed, reader.text(), !reader.empty()};
        if (r == Link::Receive::TimedOut) return {ReplyStatus::TimedOut, reader.text(), !reader.empty()};
        if (link_.framing() == Link::Framing::Datagrams) {
            if (!reader.feedDatagram(got)) return {ReplyStatus::Failed, reader.text(), true};
        } else {
            const std::size_t used = reader.feed(got);
            // Keeps the bytes after the end of this reply; when the reader took them all, nothing
            // is appended.
            pending_.append(got, used, std::string::npos);
        }
    }
    return {ReplyStatus::Complete, reader.text(), true};
}

} // namespace download
