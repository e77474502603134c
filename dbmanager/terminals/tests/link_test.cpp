// The terminal link without sockets: requests cut at CR by characters and at the line bound,
// however the bytes arrive; the slot a connection takes.
#include "dbmanager/terminals/link.h"

#include "platform/core/codepage.h"
#include "tests/support/CharacterCuts.h"
#include "tests/support/Split.h"

#include <gtest/gtest.h>

namespace dbm {
namespace {

// The records the framing hands out, each followed by "|", an overlong cut shown as "!".
std::string frame(const std::vector<std::string_view>& pieces, std::size_t bound = kLineBound) {
    platform::net::Framer framer(std::make_unique<RequestFraming>(bound), bound + 1);
    std::string seen;
    for (auto p : pieces)
        framer.feed(p, [&](std::string_view r) {
            if (IsWholeRequest(r)) seen.append(r.substr(0, r.size() - 1)) += '|';
            else seen.append(r) += '!';
        });
    return seen;
}

struct PinnedCodePage {
    explicit PinnedCodePage(const std::string& cp) { platform::codepage::setCurrent(cp); }
    ~PinnedCodePage() { platform::codepage::setCurrent(""); }
};

TEST(RequestFraming, CutsAtCrWhereverTheStreamIsCut) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"several in one block", "Q11A\rU12B\rI41C\r", "Q11A|U12B|I41C|"},
        {"CR LF: the LF starts the next request", "Q11A\r\nQ11B\r", "Q11A|\nQ11B|"},
        {"empty request", "\r\r", "||"},
        {"unfinished tail waits", "Q11A\rQ11", "Q11A|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame({c.bytes}), c.expected);
        corvane::test::feedAtEverySplit(c.bytes, [&](const auto& pieces) { return frame(pieces); });
    }
}

// The field cutter's cases, with CR for their delimiter: the requests are the fields it cuts, in
// every code page, a lone lead byte before the CR included, however the bytes arrive.
TEST(RequestFraming, CutsAtCrAsTheFieldCutterCutsAtItsDelimiter) {
    for (const auto& c : corvane::test::characterCuts()) {
        SCOPED_TRACE(std::string(c.cp) + " " + testing::PrintToString(c.text));
        PinnedCodePage pin(c.cp);
        std::string stream, expected;
        for (const auto& f : c.fields) {
            stream += f + "\r";
            expected += f + "|";
        }
        EXPECT_EQ(frame({stream}), expected);
        corvane::test::feedAtEverySplit(stream, [&](const auto& pieces) { return frame(pieces); });
        if (c.delimiter == '\r') {
            EXPECT_EQ(frame({c.text + "\r"}), expected);
            corvane::test::feedAtEverySplit(c.text + "\r", [&](const auto& pieces) { return frame(pieces); });
        }
    }
}

TEST(RequestFraming, LineAtTheBoundIsCutForClosing) {
    // bound 8: seven bytes and a CR are a request; eight bytes without a CR are cut.
    EXPECT_EQ(frame({"1234567\r"}, 8), "1234567|");
    EXPECT_EQ(frame({"12345678"}, 8), "12345678!");
    EXPECT_EQ(frame({"A\r12345678"}, 8), "A|12345678!");
    corvane::test::feedAtEverySplit("A\r12345678", [](const auto& pieces) { return frame(pieces, 8); });
    // The real bound.
    const std::string longLine(kLineBound - 1, 'x');
    EXPECT_EQ(frame({longLine + "\r"}), longLine + "|");
    EXPECT_EQ(frame({longLine + "y"}), longLine + "y!");
}

TEST(RequestFraming, CutRecordNeverEndsInACr) {
    // In cp932, with a lead byte before the CR at a small bound: a CR within the bound ends the
    // request whole; one past it is not taken into the cut, which never passes as whole.
    PinnedCodePage pin("cp932");
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t bound;
        std::string expected;
    } cases[] = {
        {"lead byte and CR within the bound", "A\x82\r\r", 4, "A\x82||"},
        {"CR at the last place of the bound", "AB\x82\rC\r", 4, "AB\x82|C|"},
        {"lead byte at the bound", "ABC\x82\rD\r", 4, "ABC\x82!|D|"},
        {"bound of 2", "\x8d\r\r\xfe", 2, "\x8d||"},
        {"plain CR at the bound is whole", "ABC\r", 4, "ABC|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame({c.bytes}, c.bound), c.expected);
        corvane::test::feedAtEverySplit(c.bytes, [&](const auto& pieces) { return frame(pieces, c.bound); });
    }
    // At the real bound.
    const std::string line = std::string(kLineBound - 1, 'x') + "\x82\r";
    EXPECT_EQ(frame({line}), std::string(kLineBound - 1, 'x') + "\x82!|");
}

TEST(SlotTable, LowestSlotFreeOrHeldByTheSameAddress) {
    SlotTable t(3);
    EXPECT_EQ(t.choose("127.0.0.2").slot, 1);
    t.assign(1, 11, "127.0.0.2", 4000);
    t.assign(2, 12, "127.0.0.3", 4001);
    struct Case {
        std::string address;
        int slot;
        SlotTable::ConnectionId replaces;
    } cases[] = {
        {"127.0.0.2", 1, 11},   // the same terminal again: its old connection goes
        {"127.0.0.3", 2, 12},
        {"127.0.0.4", 3, 0},
    };
    for (const auto& c : cases) {
        const auto choice = t.choose(c.address);
        EXPECT_EQ(choice.slot, c.slot) << c.address;
        EXPECT_EQ(choice.replaces, c.replaces) << c.address;
    }
    // A free slot below the same address's slot is taken first; the old connection stays.
    EXPECT_EQ(t.release(11), 1);
    EXPECT_EQ(t.choose("127.0.0.3").slot, 1);
    EXPECT_EQ(t.choose("127.0.0.3").replaces, 0u);
    t.assign(1, 13, "127.0.0.5", 4002);
    t.assign(3, 14, "127.0.0.6", 4003);
    EXPECT_EQ(t.choose("127.0.0.7").slot, 0);   // every slot held by another address
    EXPECT_EQ(t.slotOf(14), 3);
    EXPECT_EQ(t.release(99), 0);
}

TEST(SlotTable, ResizeGivesBackTheConnectionsOfRemovedSlots) {
    SlotTable t(5);
    t.assign(2, 2, "a", 1);
    t.assign(4, 4, "b", 1);
    t.assign(5, 5, "c", 1);
    EXPECT_EQ(t.resize(3), (std::vector<SlotTable::ConnectionId>{5, 4}));
    EXPECT_EQ(t.count(), 3);
    EXPECT_EQ(t.at(2).connection, 2u);
    EXPECT_EQ(t.at(4).connection, 0u);
    EXPECT_EQ(t.resize(101), std::vector<SlotTable::ConnectionId>{});
    EXPECT_EQ(t.count(), kTerminalSlots);
}

TEST(SlotTable, PeerSplitsIntoAddressAndPort) {
    std::string a;
    std::uint16_t p = 0;
    SplitPeer("127.0.0.42:5123", a, p);
    EXPECT_EQ(a, "127.0.0.42");
    EXPECT_EQ(p, 5123);
    SplitPeer("nonsense", a, p);
    EXPECT_EQ(a, "nonsense");
    EXPECT_EQ(p, 0);
}

} // namespace
} // namespace dbm
