// Serial ports on termios device paths.
#include "platform/serial/port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform::serial {

namespace {

class SteadyClock final : public Clock {
public:
    time_point now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(duration d) override {
        if (d > duration::zero()) std::this_thread::sleep_for(d);
    }
};

// B0 doubles as the mark of an unsupported rate: supportedRate and TermiosPort::apply both test
// for it, so a rate added here is accepted by both.
speed_t speedOf(unsigned baud) {
    switch (baud) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    case 9600: return B9600;
    default: return B0;
    }
}

int msUntil(Clock& clock, Clock::time_point deadline) {
    const auto left = deadline - clock.now();
    if (left <= Clock::duration::zero()) return 0;
    // Round up, so that a wait never ends before its deadline.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // poll takes its time-out as an int, so the count is capped before the cast. Both callers loop
    // and ask again after a time-out, so a longer deadline is waited out in several rounds.
    return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

class TermiosPort final : public Port {
public:
    // Takes ownership of `fd`: the destructor closes it.
    explicit TermiosPort(int fd) : fd_(fd) {}
    ~TermiosPort() override {
        // Drops unsent output first, since closing a terminal can otherwise block while the output
        // drains.
        tcflush(fd_, TCIOFLUSH);
        // Exclusive mode belongs to the terminal, not to this descriptor, so it could outlast the
        // close while another process holds the device open.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);   // also releases the flock
    }

    Clock& clock() override { return steadyClock(); }

    bool apply(const LineState& state) override {
        const speed_t speed = speedOf(state.baud);
        if (speed == B0) return false;
        termios t{};
        if (tcgetattr(fd_, &t) != 0) return false;
        // This has to come before the flow control bits are set, because cfmakeraw clears IXON.
        cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        if (state.ctsOutputFlow) t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (state.xonXoffOutput) t.c_iflag |= IXON;
        // With VMIN and VTIME both 0 a read returns at once, with 0 when nothing is waiting.
        // readByte relies on this and does its waiting in poll.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
        if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
        // Pseudo-terminals and some adapters have no modem lines; that is not a refusal.
        setLine(TIOCM_DTR, state.dtr);
        setLine(TIOCM_RTS, state.rts);
        return true;
    }

    bool write(std::string_view bytes) override {
        // One deadline covers the whole write and partial progress does not extend it: 7 bytes get
        // 7 * 5 + 50 = 85 ms.
        const auto deadline = clock().now() + writeAllowance(bytes.size());
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                failed_ = true;
                return false;
            }
            const int wait = msUntil(clock(), deadline);
            // A time-out leaves failed_ alone, so the caller can tell a slow line from a lost
            // device. Some of the bytes may already have been accepted.
            if (wait == 0) return false;
            pollfd p{fd_, POLLOUT, 0};
            const int r = ::poll(&p, 1, wait);
            if (r < 0 && errno != EINTR) {
                failed_ = true;
                return false;
            }
            if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
                failed_ = true;
                return false;
            }
        }
        return true;
    }

    std::optional<std::uint8_t> readByte(Clock::time_point deadline) override {
        for (;;) {
            std::uint8_t b = 0;
            // The read is tried before the deadline is looked at, so a byte already waiting is
            // returned even when the deadline has passed.
            const ssize_t n = ::read(fd_, &b, 1);
            if (n == 1) return b;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                failed_ = true;   // EIO: the other end went away
                return std::nullopt;
            }
            // n == 0 (VMIN 0) or EAGAIN: nothing waiting; wait for the time left.
            const int wait = msUntil(clock(), deadline);
            if (wait == 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, wait);
            if (r < 0 && errno != EINTR) {
                failed_ = true;
                return std::nullopt;
            }
            if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
                failed_ = true;
                return std::nullopt;
            }
            // A hang-up together with POLLIN still has bytes to deliver, so the loop reads on.
            // Only a hang-up with nothing left to read counts as a failure.
            if (r > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) {
                failed_ = true;
                return std::nullopt;
            }
        }
    }

    void purge() override { tcflush(fd_, TCIOFLUSH); }
    bool failed() const override { return failed_; }

private:
    void setLine(int bit, bool on) {
        int bits = bit;
        // TIOCMBIS and TIOCMBIC touch only the bits passed, so setting DTR leaves RTS as it is.
        ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
    }

    int fd_;
    bool failed_ = false;
};

} // namespace

Clock& steadyClock() {
    static SteadyClock clock;
    return clock;
}

Clock::duration writeAllowance(std::size_t bytes) {
    return std::chrono::milliseconds(5) * static_cast<long long>(bytes) + std::chrono::milliseconds(50);
}

bool supportedRate(unsigned baud) { return speedOf(baud) != B0; }

std::string comDevicePath(int n) {
    if (n < 1 || n > 255) return {};
    const std::string name = "CORVANE_SERIAL_COM" + std::to_string(n);
    if (const char* dev = std::getenv(name.c_str()); dev && *dev) return dev;
    return "/dev/ttyS" + std::to_string(n - 1);
}

OpenResult openDevice(const std::string& path) {
    OpenResult result;
    if (path.empty()) {
        result.error = "no such COM port";
        return result;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and makes idle reads and writes return
    // instead of blocking, which the poll loops need. O_CLOEXEC keeps programs started later from
    // inheriting the descriptor and, with it, the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = path + ": " + std::strerror(errno);
        return result;
    }
    // For failures before a TermiosPort owns the descriptor; after that the destructor closes it,
    // and calling this would close it twice.
    auto fail = [&](const char* why) {
        result.error = path + ": " + why;
        ::close(fd);
        // `result` is captured by reference, so a plain return would copy it, which its unique_ptr
        // member does not allow.
        return std::move(result);
    };
    if (!isatty(fd)) return fail("not a terminal device");
    // The advisory lock holds for root too, which TIOCEXCL does not.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail("the port is in use");
    // Set after the lock is held, so an open refused by the lock leaves the terminal's exclusive
    // mode untouched.
    if (ioctl(fd, TIOCEXCL) != 0) return fail("cannot open the port exclusively");
    auto port = std::make_unique<TermiosPort>(fd);
    if (!port->apply(LineState{})) {
        result.error = path + ": cannot set the line";
        return result;   // the port's destructor closes the device
    }
    // Drops input that arrived before the raw settings were in force.
    port->purge();
    result.port = std::move(port);
    return result;
}

OpenResult openComPort(int n) {
    const std::string path = comDevicePath(n);
    if (path.empty()) return {nullptr, "COM" + std::to_string(n) + ": no such COM port"};
    return openDevice(path);
}

} // namespace platform::serial
