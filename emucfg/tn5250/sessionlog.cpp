/*
 * Formats session log text: timestamps, hex dumps with masked bytes starred out, and line endings.
 */
#include "emucfg/tn5250/sessionlog.h"

#include <cstdio>

namespace emucfg::tn5250 {

std::string LogTimestamp(const std::tm& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d%d%d%d%d%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                  t.tm_sec);
    return buf;
}

// A byte is starred only where the mask has a nonzero entry; bytes past the end of a shorter mask
// appear in hex.
std::string LogDump(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> masked) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < masked.size() && masked[i]) {
            out += "** ";
            continue;
        }
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
        out += ' ';
    }
    return out;
}

std::string SessionLogLines::stamp() const {
    if (clock) return LogTimestamp(clock());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LogTimestamp(local);
}

// Without a write callback the text is dropped. Text already ending in a line feed gets no second
// ending.
void SessionLogLines::line(std::string text) {
    if (!write) return;
    if (text.empty() || text.back() != '\n') text += "\r\n";
    write(text);
}

} // namespace emucfg::tn5250
