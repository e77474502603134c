#pragma once
// The lines of the session log: connect, each block sent and received as hexadecimal bytes, close.
// The clock is injected; where the lines go is the caller's (one write per line).
#include <ctime>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace emucfg::tn5250 {

// Year, month, day, hour, minute, second run together without leading zeros (2024-04-03 02:05:09
// gives "202443259").
std::string LogTimestamp(const std::tm& local);

// Each byte as two upper-case hex digits and a blank; a byte marked in `masked` shows as "** ".
std::string LogDump(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked = {});

class SessionLogLines {
public:
    std::function<std::tm()> clock;
    // One line, CR LF included.
    std::function<void(std::string_view)> write;

    void connected() { line("Connect:" + stamp()); }
    void sent(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked = {}) {
        line("Send:" + stamp());
        line(LogDump(bytes, masked));
    }
    void received(std::span<const std::uint8_t> bytes) {
        line("Recv:" + stamp());
        line(LogDump(bytes));
    }
    void closed() { line("Close:" + stamp()); }

private:
    std::string stamp() const;
    void line(std::string text);
};

} // namespace emucfg::tn5250
