/*
 * Plays the host side of a 5250 telnet session for tests, on a thread of its own. start opens the
 * listening socket and launches run, which accepts a connection and stays inside serve until it
 * ends, so a second terminal waits in the backlog. serve is one poll loop that sends the
 * negotiation and the screens and splits the incoming bytes into records. The test's threads reach
 * it through seen_ and pending_, both under mutex_, and through the atomics stop_ and closeNow_.
 */
#include "tests/peers/tn5250_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace peers {

namespace {
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240, EOR = 239;

// Puts the 10-byte header before a body. The first two bytes are the total length, high byte
// first, header included: the 4-byte Read MDT body gives 14, sent as 00 0E. The doubling of 255
// bytes comes later, in wire, and is not counted.
std::vector<std::uint8_t> record(const std::vector<std::uint8_t>& body) {
    const std::size_t n = body.size() + 10;
    std::vector<std::uint8_t> r = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), 0x12, 0xA0, 0, 0, 4, 0, 0, 0};
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

// Turns a record into its form on the line. A 255 inside the record, header included, is doubled
// so that the terminal does not take it for a command; the closing IAC EOR is added after that and
// stays single. The input must not be doubled already.
std::vector<std::uint8_t> wire(const std::vector<std::uint8_t>& rec) {
    std::vector<std::uint8_t> w;
    for (auto b : rec) {
        w.push_back(b);
        if (b == IAC) w.push_back(IAC);
    }
    w.push_back(IAC);
    w.push_back(EOR);
    return w;
}
} // namespace

std::vector<std::uint8_t> Tn5250Host::signOnRecord() {
    // Each 0x11 is followed by a row and a column in binary: 06 14 is row 6, column 20. The last
    // two bytes of a field are its length, 00 0A for 10.
    return record({0x04, 0x40,                                   // Clear Unit
                   0x04, 0x11, 0x00, 0x08,                       // Write To Display, unlock
                   0x11, 0x01, 0x1E, 0xE2, 0xC9, 0xC7, 0xD5,     // "SIGN" at row 1 column 30
                   0x11, 0x06, 0x14, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x0A,   // input field, 10 cells
                   0x11, 0x07, 0x14, 0x1D, 0x40, 0x00, 0x27, 0x00, 0x0A}); // non-display field
}

std::vector<std::uint8_t> Tn5250Host::readMdtRecord() { return record({0x04, 0x52, 0x00, 0x08}); }

std::unique_ptr<Tn5250Host> Tn5250Host::start(Mode mode, std::vector<std::uint8_t> seed) {
    std::unique_ptr<Tn5250Host> h(new Tn5250Host(mode, std::move(seed)));
    h->listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 in the zeroed address, so the system picks a free one and getsockname tells
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (h->listenFd_ < 0 || ::bind(h->listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(h->listenFd_, 4) != 0 || ::getsockname(h->listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(h->wakeFd_, O_CLOEXEC) != 0)
        throw std::runtime_error("simulated 5250 host: cannot listen");
    h->port_ = ntohs(a.sin_port);
    // The thread starts last, when the descriptors and the port are set. It holds a plain pointer,
    // which stays good when the unique_ptr is moved because the object itself stays in place.
    h->thread_ = std::thread([p = h.get()] { p->run(); });
    return h;
}

Tn5250Host::~Tn5250Host() {
    // stop_ must be set before the write, so that the thread sees it on waking from a poll without
    // a timeout. The byte is not read from the pipe, so it wakes the poll in serve and then the
    // one in run. The descriptors are closed after the join, when the thread no longer uses them.
    stop_ = true;
    [[maybe_unused]] auto n = ::write(wakeFd_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

void Tn5250Host::send(const std::vector<std::uint8_t>& rec) {
    const auto w = wire(rec);
    std::lock_guard lock(mutex_);
    pending_.insert(pending_.end(), w.begin(), w.end());
}

Tn5250Host::Seen Tn5250Host::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

bool Tn5250Host::waitFor(const std::function<bool(const Seen&)>& ready, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // ready gets a copy and runs without the lock, so it may itself call seen(). The check
        // after the loop catches a change during the last sleep, and gives a zero timeout one try.
        if (ready(seen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready(seen());
}

void Tn5250Host::run() {
    while (!stop_) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) return;
        if (stop_) return;
        if (p[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) serve(fd);
        }
    }
}

void Tn5250Host::serve(int fd) {
    {
        std::lock_guard lock(mutex_);
        ++seen_.connections;
        seen_.partialRecord = false;
    }
    // A close asked for during an earlier connection must not end this one.
    closeNow_ = false;
    // The last subnegotiation is left open here so that the seed request can be added; the IAC SE
    // below ends it.
    std::vector<std::uint8_t> out = {IAC, DO, 24, IAC, SB, 24, 1, IAC, SE, IAC, DO, 39, IAC, SB, 39, 1};
    if (!seed_.empty()) {
        const std::string name = "IBMRSEED";
        out.push_back(3);   // USERVAR
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(1);   // VALUE
        for (const auto b : seed_) {
            out.push_back(b);
            if (b == IAC) out.push_back(IAC);
        }
        out.insert(out.end(), {0, 3});   // VAR, USERVAR: every variable
    }
    out.insert(out.end(), {IAC, SE, IAC, DO, 25, IAC, WILL, 25});
    // Bytes of out before this offset have gone. New output is appended behind them, and both are
    // reset once everything is sent.
    std::size_t sent = 0;
    bool screenSent = false, closeAfterSend = false;
    int state = 0;   // 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 in SB after IAC
    std::vector<std::uint8_t> current, sub;
    bool haveType = false, haveEnv = false;

    const auto queue = [&](const std::vector<std::uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
    while (!stop_ && !closeNow_) {
        if (closeAfterSend && sent == out.size()) break;
        // Queued records wait for the sign-on screen, and are held back when the host is to close
        // after half a record, which must be the last thing sent.
        if (screenSent && !closeAfterSend) {
            std::lock_guard lock(mutex_);
            queue(pending_);
            pending_.clear();
        }
        // POLLOUT is asked for only with bytes waiting, as a writable socket would otherwise end
        // each poll at once. The 50 ms limit lets the loop notice pending_ and closeNow_, which do
        // not write to the wake pipe.
        pollfd p[2] = {{fd, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(p, 2, 50) < 0 && errno != EINTR) break;
        const bool flooding = mode_ == Mode::Flood && screenSent;
        if (p[0].revents & POLLOUT) {
            const auto n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (flooding && sent < out.size()) {
                std::lock_guard lock(mutex_);
                ++seen_.stalls;
            }
            if (sent == out.size()) {
                out.clear();
                sent = 0;
                if (flooding) {
                    const auto screen = wire(signOnRecord());
                    // The sign-on record is 41 bytes, 43 with IAC EOR, so a burst holds 1048576 /
                    // 43 = 24385 screens. They are counted when queued, not when delivered.
                    const int count = static_cast<int>((1u << 20) / screen.size());
                    for (int i = 0; i < count; ++i) queue(screen);
                    std::lock_guard lock(mutex_);
                    seen_.screensSent += count;
                }
            }
        } else if (flooding && sent < out.size()) {
            std::lock_guard lock(mutex_);
            ++seen_.stalls;
        }
        // A hang-up or error also goes to recv, whose result of 0 or less ends the loop.
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::uint8_t buf[4096];
            const auto n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            // Held for the whole chunk, so seen() cannot catch it half parsed.
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                const std::uint8_t b = buf[i];
                switch (state) {
                case 0:
                    if (b == IAC) state = 1;
                    else current.push_back(b);
                    break;
                case 1:
                    state = 0;
                    if (b == IAC) current.push_back(b);
                    else if (b == EOR) {
                        seen_.records.push_back(current);
                        current.clear();
                    } else if (b == SB) {
                        sub.clear();
                        state = 3;
                    } else if (b >= WILL && b <= DONT) state = 2;
                    break;
                case 2: state = 0; break;
                case 3:
                    if (b == IAC) state = 4;
                    else sub.push_back(b);
                    break;
                default:
                    if (b == IAC) {   // a doubled 255 of the subnegotiation
                        sub.push_back(b);
                        state = 3;
                        break;
                    }
                    state = 0;
                    // sub is the option, then 0 for IS, then the answer. The size check guards
                    // both reads.
                    if (b == SE && sub.size() >= 2 && sub[1] == 0) {
                        if (sub[0] == 24) {
                            seen_.terminalType.assign(sub.begin() + 2, sub.end());
                            haveType = true;
                        } else if (sub[0] == 39) {
                            seen_.environment.assign(sub.begin() + 2, sub.end());
                            haveEnv = true;
                        }
                    }
                    break;
                }
            }
        }
        // The two answers may come in either order; without both, no screen is sent.
        if (haveType && haveEnv && !screenSent) {
            screenSent = true;
            const auto screen = wire(signOnRecord());
            if (mode_ == Mode::CloseMidRecord) {
                queue(std::vector<std::uint8_t>(screen.begin(), screen.begin() + static_cast<long>(screen.size() / 2)));
                closeAfterSend = true;
            } else {
                queue(screen);
                queue(wire(readMdtRecord()));
                std::lock_guard lock(mutex_);
                ++seen_.screensSent;
            }
        }
    }
    std::lock_guard lock(mutex_);
    // Left-over record bytes or an unfinished telnet command both count as partial. The lock lasts
    // until after the close, so a test that sees closed rise knows the descriptor is closed.
    seen_.partialRecord = !current.empty() || state != 0;
    ++seen_.closed;
    ::close(fd);
}

} // namespace peers
