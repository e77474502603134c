// The framer cuts the same records however the connection's bytes arrive: every stream is fed
// whole, cut at every position and (up to 64 bytes) at every pair of positions.
#include "tools/wlanread/record.h"

#include <gtest/gtest.h>

#include <string>

#include "Split.h"

namespace {

std::string frameAll(const std::vector<std::string_view>& pieces) {
    ostrel::RecordFramer f;
    std::string seen;
    for (std::string_view p : pieces)
        f.feed(p, [&](std::string_view r) {
            seen += r;
            seen += '|';
        });
    return seen + " buffered " + std::to_string(f.buffered()) + (f.discarding() ? " discarding" : "");
}

TEST(OstrelFramerSplits, SameRecordsAtEveryCut) {
    const std::string full = "I41" + std::string(1020, 'x') + "\r";   // fills the buffer, CR included
    const std::string overlong = "I41" + std::string(1021, 'y');      // fills it without a CR
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"records and an unfinished one", "I41ABC\rI42D\r\rI43E\r\nI4"},
        {"record filling the buffer", full + "I42OK\r"},
        {"overlong record dropped up to its CR", overlong + "tail\rI42OK\rI43"},
        {"overlong record at the end", "I41A\r" + overlong + "zz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        corvane::test::feedAtEverySplit(c.stream, frameAll);
        EXPECT_EQ(frameAll(corvane::test::bytewise(c.stream)), frameAll({c.stream}));
    }
}

} // namespace
