/*
 * Pins the exact text of a session log: the digits of a timestamp, the hex dump with hidden bytes,
 * and the lines of a whole session. The last test supplies a fixed clock and a collecting writer,
 * so the result can be compared as one string.
 */
#include <gtest/gtest.h>

#include <string>

#include "emucfg/tn5250/sessionlog.h"

namespace emucfg::tn5250 {
namespace {

// std::tm counts years from 1900 and months from 0, so 2024 and 4 are stored as 124 and 3.
std::tm at(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

TEST(SessionLog, TimestampHasNoLeadingZeros) {
    EXPECT_EQ(LogTimestamp(at(2024, 4, 3, 2, 5, 9)), "202443259");
    EXPECT_EQ(LogTimestamp(at(2026, 12, 16, 23, 59, 0)), "2026121623590");
}

TEST(SessionLog, DumpsBytesAndMasks) {
    const std::uint8_t bytes[] = {0x0A, 0xFF, 0x00, 0xC1, 0x40};
    EXPECT_EQ(LogDump(bytes), "0A FF 00 C1 40 ");
    const std::uint8_t mask[] = {0, 0, 1, 1, 0};
    EXPECT_EQ(LogDump(bytes, mask), "0A FF ** ** 40 ");
    EXPECT_EQ(LogDump({}), "");
}

TEST(SessionLog, LinesOfASession) {
    std::string file;
    int writes = 0;
    SessionLogLines log;
    log.clock = [] { return at(2024, 4, 3, 2, 5, 9); };
    log.write = [&](std::string_view s) {
        file += s;
        ++writes;
    };
    log.connected();
    const std::uint8_t sent[] = {0xFF, 0xFB, 0x18};
    const std::uint8_t hide[] = {0, 1, 0};
    log.sent(sent, hide);
    const std::uint8_t got[] = {0x0A};
    log.received(got);
    log.received({});
    log.closed();
    EXPECT_EQ(file,
              "Connect:202443259\r\n"
              "Send:202443259\r\nFF ** 18 \r\n"
              "Recv:202443259\r\n0A \r\n"
              "Recv:202443259\r\n\r\n"
              "Close:202443259\r\n");
    // One write for each line ended by CRLF; the empty receive still makes two, its header and a
    // blank line.
    EXPECT_EQ(writes, 8);
}

} // namespace
} // namespace emucfg::tn5250
