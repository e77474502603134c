/*
 * Exercises COM name mapping and the termios port over pseudo-terminals, then the recording port
 * on a virtual clock. The pseudo-terminal tests open one end by its path and use the other to
 * inspect settings or exchange bytes. Those waits run in real time, so their upper bounds are
 * loose, while the recording port's timeline is compared exactly, down to the millisecond.
 */
#include "platform/serial/port.h"
#include "platform/serial/recording_port.h"

#include "Pty.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

using namespace platform::serial;
using namespace std::chrono_literals;

namespace {

using corvane::test::Pty;

} // namespace

TEST(ComPortNames, DefaultDeviceAndEnvironmentOverride) {
    // A value set outside the test would replace the default paths expected for these two numbers.
    unsetenv("CORVANE_SERIAL_COM1");
    unsetenv("CORVANE_SERIAL_COM255");
    EXPECT_EQ(comDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(comDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(comDevicePath(255), "/dev/ttyS254");
    EXPECT_EQ(comDevicePath(0), "");
    EXPECT_EQ(comDevicePath(256), "");
    {
        corvane::test::ScopedEnv env("CORVANE_SERIAL_COM3", "/dev/ttyUSB0");
        EXPECT_EQ(comDevicePath(3), "/dev/ttyUSB0");
        // An override reaches only its own number.
        EXPECT_EQ(comDevicePath(4), "/dev/ttyS3");
    }
    {
        corvane::test::ScopedEnv empty("CORVANE_SERIAL_COM3", "");
        EXPECT_EQ(comDevicePath(3), "/dev/ttyS2");
    }
}

TEST(ComPortNames, OpensTheMappedDevice) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    corvane::test::ScopedEnv env("CORVANE_SERIAL_COM7", pty.path);
    auto opened = openComPort(7);
    ASSERT_TRUE(opened.port) << opened.error;
    // These numbers give an empty path, so the open fails before any device is touched.
    EXPECT_FALSE(openComPort(0).port);
    EXPECT_FALSE(openComPort(256).port);
}

TEST(SerialPort, EachRateIs8N1AsTheFarEndSeesIt) {
    Pty pty;
    auto opened = openDevice(pty.path);
    ASSERT_TRUE(opened.port) << opened.error;
    const struct { unsigned baud; speed_t speed; } rates[] = {
        {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {9600, B9600}};
    for (const auto& r : rates) {
        SCOPED_TRACE(r.baud);
        ASSERT_TRUE(opened.port->apply({.baud = r.baud}));
        const termios t = pty.seen();
        EXPECT_EQ(cfgetospeed(&t), r.speed);
        EXPECT_EQ(cfgetispeed(&t), r.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(t.c_cflag & PARENB, 0u);
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
        // Members left out of the designated initializer keep their LineState defaults, so both
        // kinds of flow control must be off here.
        EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
    // termios knows 300 baud, but speedOf does not list it, so apply returns before it changes the
    // device.
    EXPECT_FALSE(opened.port->apply({.baud = 300}));
}

TEST(SerialPort, SecondOpenOfAPortInUseIsRefused) {
    Pty pty;
    auto first = openDevice(pty.path);
    ASSERT_TRUE(first.port) << first.error;
    // As root TIOCEXCL does not bind; the advisory lock still refuses.
    auto second = openDevice(pty.path);
    EXPECT_FALSE(second.port);
    EXPECT_FALSE(second.error.empty());
    // Destroying the port clears exclusive mode and closes the descriptor, which frees the lock
    // for the next open.
    first.port.reset();
    EXPECT_TRUE(openDevice(pty.path).port);
}

TEST(SerialPort, AnotherProgramsLockRefusesTheOpen) {
    Pty pty;
    // A plain open without TIOCEXCL, so the lock alone must cause the refusal. flock locks belong
    // to the open file description, so two opens conflict even inside one process.
    const int other = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(openDevice(pty.path).port);
    close(other);
}

TEST(SerialPort, MissingDeviceAndNonTerminalAreRefused) {
    corvane::test::TempDir dir;
    EXPECT_FALSE(openDevice((dir / "nothing").string()).port);
    const std::string file = (dir / "plain").string();
    // A regular file that can be opened for reading and writing gets past the open, which leaves
    // the isatty check to refuse it.
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    auto opened = openDevice(file);
    EXPECT_FALSE(opened.port);
    EXPECT_NE(opened.error.find("not a terminal"), std::string::npos);
}

TEST(SerialPort, WritesAndReadsWithDeadlines) {
    Pty pty;
    auto opened = openDevice(pty.path);
    ASSERT_TRUE(opened.port);
    Port& port = *opened.port;
    ASSERT_TRUE(port.write("KXSCPD\r"));
    char buf[16] = {};
    // Six letters and the carriage return make 7 bytes; raw mode passes them on without
    // translation.
    ASSERT_EQ(read(pty.master, buf, sizeof buf), 7);
    EXPECT_EQ(std::string(buf, 7), "KXSCPD\r");

    // Nothing waiting: the read waits until its deadline, not longer.
    const auto start = port.clock().now();
    EXPECT_FALSE(port.readByte(start + 60ms));
    const auto waited = port.clock().now() - start;
    // The lower bound can be exact because msUntil rounds up to whole milliseconds. The upper one
    // leaves room for a busy machine.
    EXPECT_GE(waited, 60ms);
    EXPECT_LT(waited, 2s);

    ASSERT_EQ(write(pty.master, "FA\r", 3), 3);
    EXPECT_EQ(port.readByte(port.clock().now() + 1s), 'F');
    EXPECT_EQ(port.readByte(port.clock().now() + 1s), 'A');
    // With ICRNL in force the carriage return would arrive as a newline; cfmakeraw turns that off.
    EXPECT_EQ(port.readByte(port.clock().now() + 1s), '\r');

    // Purge drops unread input, once it has reached the port's side.
    ASSERT_EQ(write(pty.master, "junk", 4), 4);
    ASSERT_TRUE(corvane::test::waitUntil("four bytes waiting", [&] {
        int waiting = 0;
        return ::ioctl(pty.slave, FIONREAD, &waiting) == 0 && waiting >= 4;
    }));
    port.purge();
    EXPECT_FALSE(port.readByte(port.clock().now() + 20ms));
    // The reads above that ran into their deadlines must not count as device failures.
    EXPECT_FALSE(port.failed());
}

TEST(SerialPort, WriteAllowanceIsFiveMsAByteAndFifty) {
    EXPECT_EQ(writeAllowance(0), 50ms);
    EXPECT_EQ(writeAllowance(10), 100ms);
}

TEST(RecordingPort, LogsChangesOnTheVirtualTimeline) {
    VirtualClock clock;
    // Echoes only at 19200, so the answer below also proves that the responder sees the newly
    // applied rate.
    RecordingPort port(clock, [](std::uint8_t b, const LineState& line) {
        return line.baud == 19200 ? std::string(1, static_cast<char>(b)) : std::string();
    });
    port.apply({.baud = 38400, .dtr = true, .rts = true});
    clock.sleepFor(100ms);
    port.apply({.baud = 19200, .dtr = true, .rts = false});
    port.write("\x0F");
    // The echo is already queued, so this read is stamped 100 and takes no time. The next one
    // finds nothing and moves the clock from 100 to its deadline at 200.
    EXPECT_EQ(port.readByte(clock.now() + 100ms), 0x0F);
    EXPECT_FALSE(port.readByte(clock.now() + 100ms));
    EXPECT_EQ(clock.elapsedMs(), 200);
    // The second apply adds only the rate and RTS, the two settings that changed, and the read
    // that timed out adds no entry.
    const std::vector<std::string> expected = {
        "0 rate 38400", "0 DTR on", "0 RTS on", "0 CTS flow off", "0 XON/XOFF off",
        "100 rate 19200", "100 RTS off", "100 write 0F", "100 read 0F"};
    EXPECT_EQ(port.timeline(), expected);
}
