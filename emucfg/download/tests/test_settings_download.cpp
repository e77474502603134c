// The settings download: block layout, the handshake and block retries, what a failure reports.
#include "emucfg/download/settings_download.h"
#include "tools/download/tests/scripted_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using emucfg::EditionKind;
using namespace emucfg::download;
using ::download::Events;
using ::download::Message;
using ::download::test::ScriptedExchange;

// Record bytes that differ from block to block, so that a block taken from the wrong place shows.
std::string patternRecord(std::size_t size) {
    // The i / 100 term shifts the pattern at every block. Block n starts with 189 * n modulo 256,
    // so block 0 starts with 0 and block 1 with 701 & 0xFF = 189. With i * 7 alone the step would
    // be 188, and the blocks would repeat after 64.
    std::string r(size, '\0');
    for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>((i * 7 + i / 100) & 0xFF);
    return r;
}

// Goes through unsigned char because a plain char may be signed, and 0xFF would then compare as a
// huge number instead of 255.
unsigned byteAt(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

TEST(SettingsBlocks, ImageSizesAndTheLastBlockOfEachEdition) {
    const struct {
        // The columns depend on each other: blocks * 100 - record = zeros, as in 59800 - 59784 =
        // 16 and 59700 - 59659 = 41.
        EditionKind kind;
        std::size_t record, blocks, zeros;
    } editions[] = {{EditionKind::TN5250, 59784, 598, 16}, {EditionKind::VT, 59659, 597, 41}};
    for (const auto& e : editions) {
        ASSERT_EQ(e.record, (e.kind == EditionKind::VT ? emucfg::VtEdition() : emucfg::Tn5250Edition()).recordSize);
        const std::string record = patternRecord(e.record);
        const std::string image = settingsImage(record);
        EXPECT_EQ(settingsBlockCount(e.record), e.blocks);
        ASSERT_EQ(image.size(), e.blocks * 100);
        const std::string last = settingsBlock(image, e.blocks - 1);
        // A block is 100 image bytes, two sum bytes and one index byte.
        ASSERT_EQ(last.size(), 103u);
        const std::size_t carried = 100 - e.zeros;
        EXPECT_EQ(last.substr(0, carried), record.substr((e.blocks - 1) * 100)) << e.record;
        EXPECT_EQ(last.substr(carried, e.zeros), std::string(e.zeros, '\0'));
        // The index is a single byte, so the last blocks, 597 and 596, carry 85 and 84.
        EXPECT_EQ(byteAt(last, 102), (e.blocks - 1) % 256);
    }
}

TEST(SettingsBlocks, SumAndIndexBytes) {
    std::string image(598 * 100, '\0');
    // A hundred bytes of 0xFF add up to 25500 = 0x639C, which fills both sum bytes and shows that
    // the high one goes first.
    std::fill(image.begin() + 300, image.begin() + 400, '\xFF');   // block 3
    // Block 256 has the sum 1 and the index 0, so only the sum tells it from block 0 here.
    image[256 * 100] = 1;
    const struct {
        std::size_t block;
        unsigned hi, lo, index;
    } cases[] = {{3, 0x63, 0x9C, 3}, {256, 0, 1, 0}, {597, 0, 0, 85}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        const std::string b = settingsBlock(image, c.block);
        EXPECT_EQ(byteAt(b, 100), c.hi) << c.block;
        EXPECT_EQ(byteAt(b, 101), c.lo) << c.block;
        EXPECT_EQ(byteAt(b, 102), c.index) << c.block;
    }
}

struct Outcome {
    int result;
    std::vector<Message> failures;
    std::vector<int> progress;
    int starts = 0;
};

// The callbacks write into the local result by reference, so they are valid only until this
// function returns.
Outcome runDownload(ScriptedExchange& ex, const std::string& record, EditionKind kind) {
    Outcome r{};
    Events events;
    events.failed = [&](const Message& m) { r.failures.push_back(m); };
    events.progress = [&](int p) { r.progress.push_back(p); };
    events.transferStarting = [&] { ++r.starts; };
    r.result = settingsDownload(ex, [&] { return record; }, kind, events);
    return r;
}

TEST(SettingsDownload, WholeTransferRebuildsTheRecord) {
    for (EditionKind kind : {EditionKind::TN5250, EditionKind::VT}) {
        const std::size_t size = kind == EditionKind::VT ? 59659 : 59784;
        const std::string record = patternRecord(size);
        ScriptedExchange ex({}, "ACK");
        const Outcome r = runDownload(ex, record, kind);
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.failures.empty());
        EXPECT_EQ(r.starts, 1);
        // One handshake and one send per block: with every reply an ACK nothing is repeated.
        ASSERT_EQ(ex.sent.size(), 1 + settingsBlockCount(size));
        EXPECT_EQ(ex.sent[0], "KXSCPD\r");
        std::string rebuilt;
        // Drops the sum and index of each block. What remains still ends in the zero padding, so
        // the comparison below cuts it to the record size.
        for (std::size_t i = 1; i < ex.sent.size(); ++i) rebuilt += ex.sent[i].substr(0, 100);
        EXPECT_EQ(rebuilt.substr(0, size), record);
        ASSERT_FALSE(r.progress.empty());
        EXPECT_EQ(r.progress.back(), static_cast<int>(settingsBlockCount(size)));
        for (const auto& l : ex.log) {
            if (l.rfind("read", 0) == 0) {
                EXPECT_EQ(l, "read 2500");
            }
        }
    }
}

TEST(SettingsDownload, RetriesAndFailures) {
    // The VT case uses this TN5250-sized record too. It ends at block 0, so its expected counts do
    // not depend on the length.
    const std::string record = patternRecord(59784);
    const struct {
        const char* name;
        EditionKind kind;
        std::vector<std::string> replies;
        std::string fallback;
        int result;
        // Counts the handshake and all repeats. A block accepted on its sixth send gives 1 + 598 +
        // 5 = 604, and a link that closes on block 2 gives 1 + 3 = 4, because a dead link is not
        // tried again.
        std::size_t sends;
        const char* caption;   // nullptr: no message
    } cases[] = {
        {"handshake refused three times", EditionKind::TN5250, {}, "NAK", 0, 3, nullptr},
        {"handshake on the third send", EditionKind::TN5250, {"NAK", "-", "ACK"}, "ACK", 1, 3 + 598, nullptr},
        {"ACK without CR counts", EditionKind::TN5250, {"ACK~"}, "ACK~", 1, 1 + 598, nullptr},
        {"block 0 refused: six sends", EditionKind::TN5250, {"ACK"}, "NAK", 0, 1 + 6, "Error"},
        {"block 0 refused, VT caption", EditionKind::VT, {"ACK"}, "NAK", 0, 1 + 6, "Download"},
        {"block 0 on its sixth send", EditionKind::TN5250, {"ACK", "NAK", "NAK", "-", "FA", "NAK"}, "ACK", 1, 1 + 598 + 5, nullptr},
        {"link closed mid-transfer", EditionKind::TN5250, {"ACK", "ACK", "ACK", "!"}, "ACK", 0, 4, "Error"},
        {"link fails at the handshake", EditionKind::TN5250, {"!"}, "ACK", 0, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedExchange ex(c.replies, c.fallback);
        const Outcome r = runDownload(ex, record, c.kind);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(ex.sent.size(), c.sends);
        if (c.caption) {
            // Stops the test here when no message came, since the next line reads the first
            // element.
            ASSERT_EQ(r.failures.size(), 1u);
            EXPECT_EQ(r.failures[0], (Message{"Error on downloading!", c.caption}));
        } else {
            EXPECT_TRUE(r.failures.empty());
        }
    }
}

TEST(SettingsDownload, RecordIsTakenWhenTheBlocksStart) {
    // The pattern's first byte is 0, so an 'X' in the first block can only come from the callback
    // below.
    std::string record = patternRecord(59784);
    ScriptedExchange ex({}, "ACK");
    Events events;
    // The transfer starting (progress shown, the pause) comes before the record is read.
    events.transferStarting = [&] { record[0] = 'X'; };
    ASSERT_EQ(settingsDownload(ex, [&] { return record; }, EditionKind::TN5250, events), 1);
    // Element 0 is the handshake, so block 0 is element 1.
    EXPECT_EQ(ex.sent[1][0], 'X');
}

} // namespace
