#pragma once
// A serial port as the download links use it: 8 data bits, no parity, 1 stop bit, a rate, the
// modem lines DTR and RTS, output flow control off. The port is an interface so that tests can put a
// recording port (recording_port.h) in place of a real device: pseudo-terminals have no modem lines.
#include "platform/serial/clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::serial {

// The line state that `Port::apply` sets in one go. Rates: 115200, 57600, 38400, 19200, 9600.
struct LineState {
    unsigned baud = 9600;
    bool dtr = true;
    bool rts = true;
    bool ctsOutputFlow = false;    // hardware output flow control
    bool xonXoffOutput = false;    // software output flow control
    bool operator==(const LineState&) const = default;
};

class Port {
public:
    virtual ~Port() = default;

    // The clock that the port's waits and deadlines are measured on.
    virtual Clock& clock() = 0;
    // Sets the whole line state; false when the device refuses it (an unsupported rate).
    virtual bool apply(const LineState& state) = 0;
    // Writes all bytes within 5 ms a byte plus 50 ms; false on an error or when the deadline passes.
    virtual bool write(std::string_view bytes) = 0;
    // One received byte, waiting at most until `deadline` (no busy loop); none when the deadline
    // passed or the port failed (see `failed`).
    virtual std::optional<std::uint8_t> readByte(Clock::time_point deadline) = 0;
    // Discards what is waiting in both directions.
    virtual void purge() = 0;
    // True once a read or write met an error other than a time-out (a vanished device).
    virtual bool failed() const = 0;
};

// The write deadline of a port: 5 ms a byte plus 50 ms.
Clock::duration writeAllowance(std::size_t bytes);

// Whether `baud` is one of the rates the links use.
bool supportedRate(unsigned baud);

// The device of COM port `n` (1 to 255): the path in the environment variable CORVANE_SERIAL_COM<n>
// when set and not empty (a USB adapter, a pseudo-terminal in tests), else "/dev/ttyS" followed by
// n - 1. Empty for n outside 1 to 255.
std::string comDevicePath(int n);

struct OpenResult {
    std::unique_ptr<Port> port;
    std::string error;   // why the open failed, when `port` is empty
};

// Opens a terminal device for reading and writing, exclusively: TIOCEXCL and an advisory lock
// (flock), which also keeps out a second open by root. The line is set raw, 8N1, receiver on,
// modem control lines ignored, at 9600 bit/s with DTR and RTS on until `apply` says otherwise.
OpenResult openDevice(const std::string& path);

// openDevice(comDevicePath(n)).
OpenResult openComPort(int n);

} // namespace platform::serial
