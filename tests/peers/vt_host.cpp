/*
 * Plays a telnet host with a login dialogue for tests, serving one connection at a time on its own
 * thread. start launches run, which hands each accepted socket to serve. There, state follows the
 * telnet framing byte by byte while stage follows the dialogue from terminal type to login,
 * password and screen script; replies gather in out and leave when the socket is writable. Tests
 * read seen_ and add to pending_ under mutex_, and ask for a close or a stop through atomics.
 */
#include "tests/peers/vt_host.h"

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
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, NEW_ENVIRON = 39;
}

std::string VtHost::script(Script s) {
    std::string out = "\x1b[H\x1b[2J";
    if (s == Script::Scrolling) {
        for (int i = 1; i <= 30; ++i) out += (i < 10 ? "line 0" : "line ") + std::to_string(i) + "\r\n";
        out += "$ ";
        return out;
    }
    // The 10 characters of the title and 70 spaces fill an 80-column row in reverse.
    out += "\x1b[1;1H\x1b[7m Main menu" + std::string(70, ' ') + "\x1b[m";
    out += "\x1b[2;23r\x1b[r";   // a region set and given up again, as full-screen programs do
    // ESC ( 0 turns letters into line drawing and ESC ( B turns it off again, which must happen
    // before "Menu" or its letters could come out as graphics. Each box row is 11 cells wide, so
    // it covers columns 10 to 20.
    out += "\x1b[4;10H\x1b(0lqqqqqqqqqk\x1b(B";
    out += "\x1b[5;10H\x1b(0x\x1b(B  Menu   \x1b(0x\x1b(B";
    out += "\x1b[6;10H\x1b(0mqqqqqqqqqj\x1b(B";
    out += "\x1b[24;1H\x1b[7mF3=Exit\x1b[m\x1b[K";
    out += "\x1b[10;5H";
    return out;
}

std::unique_ptr<VtHost> VtHost::start(Options options) {
    std::unique_ptr<VtHost> h(new VtHost(options));
    h->listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With the port left at 0 the system chooses one, read back by getsockname below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (h->listenFd_ < 0 || ::bind(h->listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(h->listenFd_, 4) != 0 || ::getsockname(h->listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
        ::pipe2(h->wakeFd_, O_CLOEXEC) != 0)
        throw std::runtime_error("simulated VT host: cannot listen");
    h->port_ = ntohs(a.sin_port);
    // Started after everything the thread reads has been set up.
    h->thread_ = std::thread([p = h.get()] { p->run(); });
    return h;
}

VtHost::~VtHost() {
    // The order matters: the flag first, then the byte that wakes a blocked poll, then the join,
    // and the descriptors last. The byte stays in the pipe, so both serve and run wake by it.
    stop_ = true;
    [[maybe_unused]] auto n = ::write(wakeFd_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

VtHost::Seen VtHost::seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

void VtHost::send(const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // The bytes go out as given, with no doubling of 255, so a caller can send telnet commands
    // this way and must double a 255 meant as data.
    pending_ += bytes;
}

bool VtHost::waitFor(const std::function<bool(const Seen&)>& ready, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // The condition sees a copy taken under the lock but runs without it, so a slow one does
        // not hold up the host thread.
        if (ready(seen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready(seen());
}

void VtHost::run() {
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

void VtHost::serve(int fd) {
    {
        std::lock_guard lock(mutex_);
        ++seen_.connections;
        // Cleared under the same lock that counts the connection: bytes left from before are
        // dropped, while those sent by a test that has seen the count rise are kept.
        pending_.clear();
    }
    closeNow_ = false;
    std::string out = {char(IAC), char(DO), char(TTYPE), char(IAC), char(DO), char(NAWS),
                       char(IAC), char(DO), char(NEW_ENVIRON)};
    if (options_.echo) out += {char(IAC), char(WILL), char(ECHO), char(IAC), char(WILL), char(SGA)};
    std::size_t sent = 0;
    bool finSent = false, closeAfterSend = false;
    int state = 0;   // 0 data, 1 after IAC, 2 after a verb, 3 in SB, 4 in SB after IAC
    std::vector<std::uint8_t> command, sub;
    std::string line;
    bool afterCr = false;
    int stage = 0;   // 0 before the terminal type, 1 login, 2 password, 3 after the script

    // Ends the sending side only, so the terminal sees the FIN and its later bytes can still be
    // read. It takes mutex_ itself and must not be called with the lock held; the parser below
    // holds it, and therefore sets closeAfterSend instead.
    const auto closeNow = [&] {
        ::shutdown(fd, SHUT_WR);
        finSent = true;
        std::lock_guard lock(mutex_);
        seen_.hostClosed = true;
    };
    while (!stop_) {
        if (closeNow_ && !finSent) closeAfterSend = true;
        {
            std::lock_guard lock(mutex_);
            // After the FIN nothing more can be sent, so bytes queued by then are thrown away.
            if (!finSent) out += pending_;
            pending_.clear();
        }
        // The close waits until the output is drained, so a prompt or script queued before it
        // still arrives whole.
        if (closeAfterSend && !finSent && sent == out.size()) closeNow();
        pollfd p[2] = {{fd, static_cast<short>(POLLIN | (!finSent && sent < out.size() ? POLLOUT : 0)), 0},
                       {wakeFd_[0], POLLIN, 0}};
        // send() and closeConnection() do not write to the wake pipe; the 20 ms limit is what
        // makes the loop notice them.
        if (::poll(p, 2, 20) < 0 && errno != EINTR) break;
        const bool flooding = options_.flood && stage == 3 && !finSent;
        if (p[0].revents & POLLOUT) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal
            // that would end the test process.
            const auto n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
            if (flooding && sent < out.size()) {
                std::lock_guard lock(mutex_);
                ++seen_.stalls;
            }
            if (sent == out.size()) {
                out.clear();
                sent = 0;
                // Without flooding the loop body does not run. The numbering starts at 0 again in
                // each burst.
                for (int i = 0; flooding && out.size() < (1u << 20); ++i)
                    out += "flood line " + std::to_string(i) + " of text from the host\r\n";
            }
        } else if (flooding && sent < out.size()) {
            std::lock_guard lock(mutex_);
            ++seen_.stalls;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::uint8_t buf[4096];
        const auto n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        for (ssize_t i = 0; i < n; ++i) {
            const std::uint8_t b = buf[i];
            // Bytes after the FIN are kept raw, telnet commands included, and cause no reply.
            if (finSent) {
                seen_.afterClose += static_cast<char>(b);
                continue;
            }
            switch (state) {
            case 0:
                if (b == IAC) {
                    state = 1;
                    command = {b};
                    break;
                }
                seen_.data += static_cast<char>(b);
                // Enter may arrive as CR, CR LF or CR NUL. The CR has ended the line already, so
                // the byte behind it is dropped from the lines, though it stays in data: "ab", CR,
                // LF gives the one line "ab".
                if (afterCr && (b == '\n' || b == 0)) {
                    afterCr = false;
                    break;
                }
                afterCr = b == '\r';
                if (b != '\r') {
                    line += static_cast<char>(b);
                    if (options_.echo && stage != 2) out += static_cast<char>(b);
                    break;
                }
                // Each CR ends a line, even an empty one, and the stage decides what it meant.
                // Before the terminal type is known a line is recorded but moves nothing on.
                seen_.lines.push_back(line);
                line.clear();
                // The line end is echoed at the password too, so that the script does not start on
                // the prompt's row.
                if (options_.echo) out += "\r\n";
                if (stage == 1) {
                    out += "password: ";
                    seen_.passwordPrompt = true;
                    stage = 2;
                } else if (stage == 2) {
                    // Whatever was typed as the password is accepted.
                    out += script(options_.script);
                    seen_.scriptSent = true;
                    stage = 3;
                    if (options_.closeAt == CloseAt::AfterScript) closeAfterSend = true;
                }
                break;
            case 1:
                if (b == IAC) {   // a data byte 255
                    seen_.data += static_cast<char>(b);
                    line += static_cast<char>(b);
                    // An echoed 255 is doubled again, or the terminal would read it as the start
                    // of a command.
                    if (options_.echo && stage != 2) out += {char(IAC), char(IAC)};
                    afterCr = false;
                    state = 0;
                    break;
                }
                command.push_back(b);
                if (b == SB) {
                    state = 3;
                    sub.clear();
                } else if (b >= WILL && b <= DONT) {
                    state = 2;
                } else {
                    // A command without an option is complete after two bytes.
                    seen_.commands.insert(seen_.commands.end(), command.begin(), command.end());
                    state = 0;
                }
                break;
            case 2:
                command.push_back(b);
                seen_.commands.insert(seen_.commands.end(), command.begin(), command.end());
                // command holds IAC, verb and option here, so index 1 is the verb. A terminal that
                // refuses the option is not asked for its type and gets no login prompt.
                if (command[1] == WILL && b == TTYPE) out += {char(IAC), char(SB), char(TTYPE), 1, char(IAC), char(SE)};
                state = 0;
                break;
            case 3:
                command.push_back(b);
                if (b == IAC) state = 4;
                else sub.push_back(b);
                break;
            default:
                command.push_back(b);
                if (b == IAC) {   // doubled IAC inside the subnegotiation
                    sub.push_back(b);
                    state = 3;
                    break;
                }
                // command keeps the bytes as received, doubled 255s included, while sub has them
                // undone for reading.
                seen_.commands.insert(seen_.commands.end(), command.begin(), command.end());
                state = 0;
                if (sub.size() >= 2 && sub[0] == TTYPE && sub[1] == 0) {
                    seen_.terminalType.assign(sub.begin() + 2, sub.end());
                    // A repeated answer updates the recorded type but does not restart the
                    // dialogue.
                    if (stage == 0) {
                        out += "\r\nlogin: ";
                        seen_.loginPrompt = true;
                        stage = 1;
                        if (options_.closeAt == CloseAt::AfterLoginPrompt) closeAfterSend = true;
                    }
                } else if (sub.size() == 5 && sub[0] == NAWS) {
                    // The option byte and two numbers of two bytes each, high byte first: 0 80 0
                    // 24 gives 80 columns and 24 rows.
                    seen_.nawsColumns = sub[1] * 256 + sub[2];
                    seen_.nawsRows = sub[3] * 256 + sub[4];
                }
                break;
            }
        }
    }
    ::close(fd);
    // Counted after the descriptor is closed, whichever way the loop ended.
    std::lock_guard lock(mutex_);
    ++seen_.closed;
}

} // namespace peers
