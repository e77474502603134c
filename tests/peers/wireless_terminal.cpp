/*
 * Plays the terminal side of a CR-framed protocol over loopback TCP, either as one hand-driven
 * connection or as a crowd of clients. WirelessTerminal needs a successful connect() first; send()
 * then pushes bytes out, and readAnswer() cuts the incoming stream at CR, keeping what follows in
 * pending_ for the next read. Its waits for data or buffer space are polls with a time limit, so a
 * silent server yields a failure value and not a hang. runSwarm() does without that class and
 * moves many non-blocking sockets through a small state machine in one poll loop. Both take their
 * record format from readingRecord().
 */
#include "tests/peers/wireless_terminal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace peers {

using Clock = std::chrono::steady_clock;

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Rounds down, so 2.7 ms left gives 2. A deadline already past gives 0, which makes poll check
// once and return; a negative value would make it wait forever. The cap keeps the cast within int.
int msLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000000));
}

// Waits for `events` on fd; true when they came before `end`.
bool waitFor(int fd, short events, Clock::time_point end) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is worked out again on each round, so a signal that interrupts the poll
        // doesn't extend the deadline.
        int r = ::poll(&p, 1, msLeft(end));
        // Also true for an error or hang-up, which poll reports unasked; the caller's next send or
        // recv then finds out which it was.
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

// Form '3' with reading "0125" gives "I430125" and CR. The reading goes in unchecked, so a CR
// inside it would end the record early.
std::string readingRecord(char form, std::string_view reading) {
    std::string r = "I4";
    r.push_back(form);
    r.append(reading);
    r.push_back('\r');
    return r;
}

std::string readingAnswer(char form, bool ok) {
    std::string a = "I4";
    a.push_back(form);
    a.append(ok ? "OK" : "NG");
    a.push_back('\r');
    return a;
}

WirelessTerminal::WirelessTerminal(std::chrono::milliseconds timeout) : timeout_(timeout) {}

WirelessTerminal::~WirelessTerminal() { close(); }

// Can be called again on a used object: the old connection and its unread bytes go first. After a
// failure fd_ is -1 again.
bool WirelessTerminal::connect(std::uint16_t port, int receiveBuffer) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // Has to come before connecting, since TCP settles its window scaling in the handshake from
    // the buffer size.
    if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!source_.empty()) {
        sockaddr_in from{};
        // The port stays 0, so only the address is fixed and the system still picks the local
        // port.
        from.sin_family = AF_INET;
        if (::inet_pton(AF_INET, source_.c_str(), &from.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            close();
            return false;
        }
    }
    sockaddr_in a = loopback(port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close();
        return false;
    }
    return true;
}

bool WirelessTerminal::shrinkReceiveBuffer(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

std::uint16_t WirelessTerminal::localPort() const {
    if (fd_ < 0) return 0;
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
    return ntohs(a.sin_port);
}

// The reply is the first one not yet read: an earlier answer left in pending_ would be returned in
// place of this request's own.
std::optional<std::string> WirelessTerminal::request(std::string_view line) {
    std::string bytes(line);
    bytes.push_back('\r');
    if (!send(bytes)) return std::nullopt;
    return readAnswer();
}

// One deadline covers the whole buffer. On false, part of it may already have gone out, leaving
// the stream in the middle of a record.
bool WirelessTerminal::send(std::string_view bytes) {
    if (fd_ < 0) return false;
    const auto end = Clock::now() + timeout_;
    while (!bytes.empty()) {
        // MSG_DONTWAIT turns a full send buffer into EAGAIN, so the wait happens in waitFor()
        // under the deadline. MSG_NOSIGNAL makes a closed peer an error return where SIGPIPE would
        // end the process.
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd_, POLLOUT, end)) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool WirelessTerminal::sendByteAtATime(std::string_view bytes) {
    if (fd_ < 0) return false;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (char c : bytes) {
        // Each byte gets the full timeout of its own, so the call as a whole may take longer than
        // timeout_.
        if (!send(std::string_view(&c, 1))) return false;
        // Let each byte arrive on its own before the next goes out.
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 1);
    }
    return true;
}

std::optional<std::string> WirelessTerminal::transact(char form, std::string_view reading) {
    if (!send(readingRecord(form, reading))) return std::nullopt;
    return readAnswer();
}

std::optional<std::string> WirelessTerminal::readAnswer() {
    if (fd_ < 0) return std::nullopt;
    const auto end = Clock::now() + timeout_;
    for (;;) {
        // Looks at kept bytes before the socket: if "I41OK" CR "I42NG" CR came in one recv, the
        // second call answers without waiting. A partial answer stays in pending_ after a timeout,
        // so a later call can complete it.
        auto cr = pending_.find('\r');
        if (cr != std::string::npos) {
            std::string a = pending_.substr(0, cr + 1);
            pending_.erase(0, cr + 1);
            return a;
        }
        if (!waitFor(fd_, POLLIN, end)) return std::nullopt;
        char buf[256];
        ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) pending_.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) return std::nullopt;
    }
}

void WirelessTerminal::shutdownSending() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool WirelessTerminal::readToEnd(std::string& all) {
    if (fd_ < 0) return false;
    // Bytes received earlier go first, which keeps the stream in order.
    all += pending_;
    pending_.clear();
    for (;;) {
        // The deadline restarts on each round: it limits the gap between arrivals, not the whole
        // read.
        if (!waitFor(fd_, POLLIN, Clock::now() + timeout_)) return false;
        char buf[16384];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) all.append(buf, static_cast<std::size_t>(n));
        else if (n == 0) return true;
        else if (errno != EAGAIN && errno != EINTR) return false;
    }
}

bool WirelessTerminal::waitClosedByPeer() {
    if (fd_ < 0) return true;
    const auto end = Clock::now() + timeout_;
    for (;;) {
        if (!waitFor(fd_, POLLIN, end)) return false;
        char buf[256];
        ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        // A reset counts as closed too.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return true;
        // Answers that arrive before the close are kept, and readAnswer() can still hand them out
        // afterwards.
        if (n > 0) pending_.append(buf, static_cast<std::size_t>(n));
    }
}

bool WirelessTerminal::waitHangUpWithoutReading() {
    if (fd_ < 0) return true;
    const auto end = Clock::now() + timeout_;
    for (;;) {
        // POLLRDHUP reports the peer's end of stream even while unread data is queued; recv would
        // show it only after draining that data.
        pollfd p{fd_, POLLRDHUP, 0};
        int r = ::poll(&p, 1, msLeft(end));
        if (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return true;
        if (r == 0) return false;
        if (r < 0 && errno != EINTR) return false;
        if (r > 0) ::poll(nullptr, 0, 1);   // readable only: look again shortly
    }
}

bool WirelessTerminal::silentFor(std::chrono::milliseconds quiet) {
    // An unread answer already in pending_ counts as noise. End of stream also wakes the poll
    // below, so a closed connection isn't silent either.
    if (fd_ < 0 || !pending_.empty()) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(quiet.count()));
    return r == 0;
}

void WirelessTerminal::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Otherwise the next connection would begin with answers from this one.
    pending_.clear();
}

void WirelessTerminal::drop() {
    if (fd_ < 0) return;
    // Linger on with zero seconds makes close() discard unsent data and send a reset in place of
    // the normal ending.
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close();
}

// ---- swarm ----

namespace {

// One client of the swarm. It goes from Connecting to Sending, then alternates between Awaiting
// and Sending until Done; Failed can follow any state before Done. In Done and Failed fd is -1,
// which keeps it out of the poll set.
struct Member {
    int fd = -1;
    enum State { Connecting, Sending, Awaiting, Done, Failed } state = Connecting;
    // Index of the current record, and so also the number already answered.
    int record = 0;
    std::string out;   // unsent bytes of the current record
    std::string in;    // received bytes
    std::string expected;
    Clock::time_point sentAt;
};

} // namespace

SwarmResult runSwarm(std::uint16_t port, int clients, int recordsEach, std::chrono::milliseconds deadline,
                     const std::function<std::string(int, int)>& reading) {
    SwarmResult result;
    const auto end = Clock::now() + deadline;
    std::vector<Member> members(static_cast<std::size_t>(std::max(clients, 0)));
    result.latencies.reserve(members.size() * static_cast<std::size_t>(std::max(recordsEach, 0)));
    const sockaddr_in addr = loopback(port);
    auto fail = [&](Member& m, int index, const std::string& why) {
        if (m.state != Member::Failed && m.state != Member::Done) {
            // Includes the record in progress: failing at record 3 of 10 adds 7. The state check
            // above keeps a client from being counted twice.
            result.unanswered += recordsEach - m.record;
            if (result.errors.size() < 20) result.errors.push_back("client " + std::to_string(index) + ": " + why);
        }
        m.state = Member::Failed;
        if (m.fd >= 0) ::close(m.fd);
        m.fd = -1;
    };
    auto nextRecord = [&](Member& m, int index) {
        if (m.record >= recordsEach) {
            m.state = Member::Done;
            ::close(m.fd);
            m.fd = -1;
            return;
        }
        // Forms cycle through '1' to '5': client 3 at record 4 gets (3 + 4) % 5 = 2, so '3'.
        // Consecutive records, and neighbouring clients at the same record, differ in form, so a
        // mixed-up answer between them doesn't match.
        const char form = static_cast<char>('1' + (index + m.record) % 5);
        m.out = readingRecord(form, reading(index, m.record));
        m.expected = readingAnswer(form, true);
        m.state = Member::Sending;
    };
    for (int i = 0; i < clients; ++i) {
        Member& m = members[static_cast<std::size_t>(i)];
        m.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m.fd < 0) {
            fail(m, i, "socket");
            continue;
        }
        int r = ::connect(m.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        // EINPROGRESS is the usual result on a non-blocking socket; the outcome is collected in
        // the poll loop.
        if (r != 0 && errno != EINPROGRESS) fail(m, i, "connect");
    }
    std::vector<pollfd> fds;
    // Client index for each entry of fds. Closed clients are skipped, so positions in the two
    // lists don't match client numbers.
    std::vector<int> owners;
    for (;;) {
        fds.clear();
        owners.clear();
        for (int i = 0; i < clients; ++i) {
            Member& m = members[static_cast<std::size_t>(i)];
            if (m.fd < 0) continue;
            // A connect that has finished, well or badly, shows as writable, so Connecting waits
            // for POLLOUT as Sending does.
            short ev = m.state == Member::Awaiting ? POLLIN : POLLOUT;
            fds.push_back({m.fd, ev, 0});
            owners.push_back(i);
        }
        if (fds.empty()) break;
        const int wait = msLeft(end);
        if (wait == 0) break;
        int r = ::poll(fds.data(), fds.size(), wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        for (std::size_t k = 0; k < fds.size(); ++k) {
            if (!fds[k].revents) continue;
            const int i = owners[k];
            Member& m = members[static_cast<std::size_t>(i)];
            if (m.state == Member::Connecting) {
                // Writable alone doesn't mean connected; SO_ERROR holds the result of the connect.
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(m.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0) {
                    fail(m, i, "connect failed");
                    continue;
                }
                ++result.connected;
                // Falls through to send in the same round. With no records to send the client is
                // Done here, and neither block below runs.
                nextRecord(m, i);
            }
            if (m.state == Member::Sending) {
                ssize_t n = ::send(m.fd, m.out.data(), m.out.size(), MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    fail(m, i, "send");
                    continue;
                }
                // A short send keeps the rest for the next round; the latency clock starts once
                // the system has taken the last byte.
                if (n > 0) m.out.erase(0, static_cast<std::size_t>(n));
                if (m.out.empty()) {
                    m.state = Member::Awaiting;
                    m.sentAt = Clock::now();
                }
                continue;
            }
            if (m.state == Member::Awaiting) {
                char buf[256];
                ssize_t n = ::recv(m.fd, buf, sizeof buf, 0);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                    fail(m, i, "closed by the server");
                    continue;
                }
                if (n > 0) m.in.append(buf, static_cast<std::size_t>(n));
                auto cr = m.in.find('\r');
                // An incomplete answer stays in m.in until more arrives.
                if (cr == std::string::npos) continue;
                result.latencies.push_back(
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m.sentAt));
                const std::string got = m.in.substr(0, cr + 1);
                m.in.erase(0, cr + 1);
                if (got == m.expected) ++result.okAnswers;
                else ++result.otherAnswers;
                if (!m.in.empty()) {
                    ++result.otherAnswers;   // nothing may come before the next record
                    m.in.clear();
                }
                ++m.record;
                nextRecord(m, i);
            }
        }
    }
    for (int i = 0; i < clients; ++i) {
        Member& m = members[static_cast<std::size_t>(i)];
        // Clients still open when the loop ended are closed here and their remaining records
        // counted as unanswered.
        if (m.fd >= 0) fail(m, i, "deadline");
    }
    return result;
}

} // namespace peers
