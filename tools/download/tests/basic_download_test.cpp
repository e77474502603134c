// BasicDownload against a scripted exchange on a virtual clock.
#include "tools/download/core/basic_download.h"

#include "scripted_exchange.h"
#include "srec_build.h"

#include <gtest/gtest.h>

using namespace download;
using download::test::ramp;
using download::test::ScriptedExchange;

namespace {

using Log = std::vector<std::string>;

// A ".TBO" with counts A and B: head, A, A + (A + 1) / 2 blocks, B, B blocks.
std::string tbo(unsigned a, unsigned b, std::string tail = {}) {
    // Both counts are two bytes, low byte first. For tbo(1, 0) the file is 8 + 2 + 128 + 2 = 140
    // bytes: A = 1 brings 1 + (1 + 1) / 2 = 2 blocks of 64, and B = 0 brings none.
    std::string f = ramp(8, 0x40);
    f.push_back(static_cast<char>(a & 0xFF));
    f.push_back(static_cast<char>(a >> 8));
    f += ramp(64 * (a + (a + 1) / 2), 1);
    f.push_back(static_cast<char>(b & 0xFF));
    f.push_back(static_cast<char>(b >> 8));
    f += ramp(64 * b, 7);
    return f + tail;
}

// 25 bytes long, so a header built from it is filled up with 75 zero bytes.
const std::string kIni = "[companion]\r\nsettings=1\r\n";

// log holds sends, reads and the progress event in one sequence, so tests can check their order;
// sent holds the bytes of each send, for tests that look at content.
struct Outcome {
    int result;
    Log log;
    std::vector<std::string> sent;
};

// Replies are handed out one per read, then the fallback answers the remaining reads. In these
// scripts "-" is a read that brings no reply and "!" a read that fails.
Outcome run(std::vector<std::string> replies, const std::string& file = tbo(1, 0), std::string fallback = "-",
            const Policy& policy = Policy::quenbySerial()) {
    ScriptedExchange ex(std::move(replies), std::move(fallback));
    Events events;
    // Written to the exchange's own log, which shows that the event comes after the handshake and
    // before the first piece.
    events.transferStarting = [&] { ex.log.push_back("progress shown"); };
    const int result = basicDownload(ex, file, kIni, policy, events);
    return {result, ex.log, ex.sent};
}

// A delivered piece is one send and one read. A resend appears as the same size listed again.
Log pieces(std::initializer_list<int> sizes) {
    Log out;
    for (int s : sizes) {
        out.push_back("send piece " + std::to_string(s));
        out.push_back("read 2000");
    }
    return out;
}

Log concat(std::initializer_list<Log> parts) {
    Log out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(BasicProgram, BlocksFollowTheCounts) {
    // A = 3 carries 3 + 2 blocks before the second count.
    const auto parsed = parseBasicProgram(tbo(3, 2), kIni);
    ASSERT_TRUE(parsed.program) << parsed.error;
    std::vector<std::size_t> sizes;
    for (const auto& p : parsed.program->pieces) sizes.push_back(p.bytes.size());
    // In file order: the head, count A, its five blocks, count B, its two blocks. The counts
    // travel as pieces of their own.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 2, 64, 64, 64, 64, 64, 2, 64, 64}));
    // sentTo is a position in the file, here 8 + 2 + 320 + 2 + 128 = 460. The companion header is
    // not part of it.
    EXPECT_EQ(parsed.program->pieces.back().sentTo, tbo(3, 2).size());
}

TEST(BasicProgram, HeaderIsTheCompanionsFirstHundredBytes) {
    // tbo(0, 0) is the shortest complete file, 12 bytes with no blocks. It has to parse, because
    // the lambda reads the program without checking it.
    auto header = [](const std::string& ini) { return parseBasicProgram(tbo(0, 0), ini).program->header; };
    EXPECT_EQ(header(kIni), kIni + std::string(100 - kIni.size(), '\0'));
    EXPECT_EQ(header(std::string(150, 'x')), std::string(100, 'x'));
    EXPECT_EQ(header(""), std::string(100, '\0'));
}

TEST(BasicProgram, FilesShorterThanTheirCounts) {
    const std::string whole = tbo(3, 2);
    // The cuts fall before the head, inside it, inside count A, one byte short of the fifth block
    // (329), halfway through count B (331) and one byte short of the end (459).
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{9}, std::size_t{10 + 64 * 5 - 1},
                            std::size_t{10 + 64 * 5 + 1}, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(parseBasicProgram(whole.substr(0, cut), kIni).program);
        const Outcome o = run({}, whole.substr(0, cut));
        EXPECT_EQ(o.result, kBasicTransferFailed);
        EXPECT_TRUE(o.log.empty());   // refused before the handshake
    }
    // Bytes after the last counted block do not make the file invalid.
    EXPECT_TRUE(parseBasicProgram(whole + "extra", kIni).program);
}

TEST(BasicProgram, CheckByteOfAPiece) {
    // The check byte is 0xFF minus the low byte of the sum: 1 + 2 + 3 = 6 gives 0xF9. In the next
    // case 0xC0 is left of the sum, which gives 0x3F.
    EXPECT_EQ(withCheckByte(std::string("\x01\x02\x03", 3)), std::string("\x01\x02\x03\xF9", 4));
    EXPECT_EQ(withCheckByte(std::string(64, '\xFF')).back(), '\x3F');   // sum 0x3FC0
}

// An ACK to KXSCPD selects this mode: pieces go out without a check byte, and each gets one try.
TEST(BasicDownload, PlainMode) {
    const Log hs = {"send KXSCPD", "read 2000"};
    const Log end = {"send END", "read 2000"};
    // The sizes are the 100-byte header followed by the pieces of tbo(1, 0): 8, 2, 64, 64, 2. In
    // the last case seven ACKs cover the handshake and these six pieces, so the NAK falls on END.
    const struct {
        const char* name;
        std::vector<std::string> replies;
        int result;
        Log log;
    } cases[] = {
        {"all delivered", {"ACK"}, 1, concat({hs, {"progress shown"}, pieces({100, 8, 2, 64, 64, 2}), end})},
        {"ACK to the third KXSCPD", {"-", "XX", "ACK"}, 1,
         concat({hs, hs, hs, {"progress shown"}, pieces({100, 8, 2, 64, 64, 2}), end})},
        {"no ACK to three KXSCPD", {"-", "XX", "NAK"}, kTerminalNotReady, concat({hs, hs, hs})},
        {"a failed read ends the handshake", {"!"}, kTerminalNotReady, hs},
        {"a piece not acknowledged fails at once", {"ACK", "ACK", "NAK"}, kBasicTransferFailed,
         concat({hs, {"progress shown"}, pieces({100, 8})})},
        {"a failed read is never delivered", {"ACK", "ACK", "!"}, kBasicTransferFailed,
         concat({hs, {"progress shown"}, pieces({100, 8})})},
        {"END not acknowledged", {"ACK", "ACK", "ACK", "ACK", "ACK", "ACK", "ACK", "NAK"}, kBasicTransferFailed,
         concat({hs, {"progress shown"}, pieces({100, 8, 2, 64, 64, 2}), end})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Successful cases fall back to ACK so that their scripts need to list just the replies up
        // to the point of interest. Failing cases fall back to silence, so an extra send would not
        // be accepted by accident.
        const Outcome o = run(c.replies, tbo(1, 0), c.result == 1 ? "ACK" : "-");
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.log, c.log);
    }
}

// FK to KXSCPD selects this mode, which adds the 000300 exchange, one check byte per piece (101
// instead of 100) and up to six sends of a piece. A failed read uses up one of the six here, where
// in plain mode it ends the transfer.
TEST(BasicDownload, CheckedMode) {
    const Log hs = {"send KXSCPD", "read 2000"};
    const Log confirm = {"send 000300", "read 2000"};
    const Log end = {"send END", "read 2000"};
    // In the resend case the first two replies serve KXSCPD and 000300. The next six all answer
    // the header, and the sixth is the ACK, just in time.
    const struct {
        const char* name;
        std::vector<std::string> replies;
        int result;
        Log log;
    } cases[] = {
        {"all delivered", {"FK", "ACK"}, 1,
         concat({hs, confirm, {"progress shown"}, pieces({101, 9, 3, 65, 65, 3}), end})},
        {"the first reply other than NAK confirms", {"FK", "NAK", "XX"}, 1,
         concat({hs, confirm, confirm, {"progress shown"}, pieces({101, 9, 3, 65, 65, 3}), end})},
        {"three NAK to 000300 fail before any piece", {"FK", "NAK", "NAK", "NAK"}, kTerminalNotReady,
         concat({hs, confirm, confirm, confirm})},
        {"a piece is sent again up to six times", {"FK", "ACK", "NAK", "-", "!", "XX", "NAK", "ACK"}, 1,
         concat({hs, confirm, {"progress shown"}, pieces({101, 101, 101, 101, 101, 101, 9, 3, 65, 65, 3}), end})},
        {"six sends without ACK", {"FK", "ACK", "NAK", "NAK", "!", "NAK", "NAK", "NAK"}, kBasicTransferFailed,
         concat({hs, confirm, {"progress shown"}, pieces({101, 101, 101, 101, 101, 101})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run(c.replies, tbo(1, 0), c.result == 1 ? "ACK" : "-");
        EXPECT_EQ(o.result, c.result);
        EXPECT_EQ(o.log, c.log);
    }
}

TEST(BasicDownload, PiecesCarryTheFileInOrder) {
    const std::string file = tbo(3, 2);
    const Outcome plain = run({"ACK"}, file, "ACK");
    ASSERT_EQ(plain.result, 1);
    std::string rebuilt;
    // Skips the handshake and header at the front and END at the back, leaving the file's own
    // pieces.
    for (std::size_t i = 2; i + 1 < plain.sent.size(); ++i) rebuilt += plain.sent[i];
    EXPECT_EQ(rebuilt, file);
    EXPECT_EQ(plain.sent[1], kIni + std::string(100 - kIni.size(), '\0'));

    const Outcome checked = run({"FK", "ACK"}, file, "ACK");
    ASSERT_EQ(checked.result, 1);
    // Index 2 rather than 1, because checked mode sends 000300 between the handshake and the
    // header.
    EXPECT_EQ(checked.sent[2], withCheckByte(plain.sent[1]));
    EXPECT_EQ(checked.sent[3], withCheckByte(file.substr(0, 8)));
}

TEST(BasicDownload, NetworkWaitsAreThreeSecondUnits) {
    const Outcome o = run({"-"}, tbo(0, 0), "-", Policy::quenbyNetwork());
    // Entry 1 is the first read of the handshake. It waits two units: 2 x 3000 ms on the network,
    // against 2000 ms on the serial line.
    EXPECT_EQ(o.log.at(1), "read 6000");
}

TEST(BasicDownload, ProgressIsTheShareOfTheFileSent) {
    ScriptedExchange ex({}, "ACK");
    std::vector<int> shown;
    Events events;
    events.progress = [&](int p) { shown.push_back(p); };
    const std::string file = tbo(3, 2);
    ASSERT_EQ(basicDownload(ex, file, kIni, Policy::quenbySerial(), events), 1);
    std::vector<int> expected;
    // The head and the counts move the position but report nothing; the 64-byte blocks do. With
    // 460 bytes the reports are 16, 30, 43, 57, 71, then 86 and 100 after the two bytes of count
    // B.
    std::size_t sent = 10;
    for (int i = 0; i < 5; ++i) expected.push_back(static_cast<int>((sent += 64) * 100 / file.size()));
    sent += 2;
    for (int i = 0; i < 2; ++i) expected.push_back(static_cast<int>((sent += 64) * 100 / file.size()));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.back(), 100);
}
