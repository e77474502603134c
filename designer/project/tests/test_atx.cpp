// The older-family template record: its layout and the expansion of its 23 packed option bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "designer/project/records.h"
#include "records_test_util.h"

namespace designer {
namespace {

TEST(TemplateLayout, FieldsAtTheirFileOffsets) {
    static const ATXTemplateRecord r{};
    const auto* base = reinterpret_cast<const std::uint8_t*>(&r);
    // Byte distance from the record's start to a member, so nested array elements such as
    // Menu[1].Esc are measured the same way as top-level fields.
    auto at = [&](const void* p) { return static_cast<const std::uint8_t*>(p) - base; };
    struct Row {
        const char* name;
        std::ptrdiff_t offset, expected;
        std::size_t size, expectedSize;
    };
    // Form 2 begins after forms 0 and 1 of 601 bytes each: 2535 + 1202 = 3737, which puts its
    // DateStampCode at 3740.
    const std::ptrdiff_t f2 = 2535 + 601 * 2;
    const std::ptrdiff_t p = 8604;
    // The expected numbers are literals, so padding or a resized member shows up as a mismatch.
    // The blocks meet without gaps: 35 + 2500 = 2535, 2535 + 6010 = 8545, 8545 + 57 = 8602, and so
    // on to 10496 + 14 = 10510. Where both sizes in a row are the same literal, the row tests the
    // offset alone.
    const std::vector<Row> rows = {
        {"record", 0, 0, sizeof r, 10510},
        {"tag", at(&r.Tag), 0, sizeof r.Tag, 8},
        {"two bytes", at(&r.ReservedPair), 8, sizeof r.ReservedPair, 2},
        {"start-from", at(&r.Start_From), 10, 1, 1},
        {"packed options", at(&r.PackedOptions), 11, sizeof r.PackedOptions, 23},
        {"not read", at(&r.Unused34), 34, 1, 1},
        {"menus", at(&r.Menu), 35, sizeof r.Menu, 2500},
        {"menu 1 Esc", at(&r.Menu[1].Esc), 35 + 250 + 233, 1, 1},
        {"menu 1 Goto_Widget", at(&r.Menu[1].Goto_Widget), 35 + 250 + 234, 10, 10},
        {"menu 1 reserved", at(&r.Menu[1].Reserved247), 35 + 250 + 247, 3, 3},
        {"forms", at(&r.Form), 2535, sizeof r.Form, 6010},
        {"form 2 date stamp", at(&r.Form[2].DateStampCode), f2 + 3, 1, 1},
        {"form 2 time stamp", at(&r.Form[2].TimeStampCode), f2 + 4, 1, 1},
        {"form 2 Record", at(&r.Form[2].Record), f2 + 5, 1, 1},
        {"form 2 Lookup", at(&r.Form[2].Lookup), f2 + 6, 1, 1},
        {"form 2 lookup field", at(&r.Form[2].Lookup_Field), f2 + 7, 8, 8},
        {"form 2 data types", at(&r.Form[2].Data_Type), f2 + 15, 8, 8},
        {"form 2 Prompt", at(&r.Form[2].Prompt), f2 + 23, sizeof r.Form[2].Prompt, 168},
        {"form 2 Input_Type", at(&r.Form[2].Input_Type), f2 + 23 + 168, 8, 8},
        {"form 2 input marks", at(&r.Form[2].FieldProperties.Input_Mark), f2 + 591, 8, 8},
        {"form 2 pair", at(&r.Form[2].Reserved_Pair), f2 + 599, 2, 2},
        {"lookups", at(&r.Lookup), 8545, sizeof r.Lookup, 57},
        {"lookup 2 FieldLength", at(&r.Lookup[2].FieldLength), 8545 + 38 + 11, 8, 8},
        {"delimiters", at(&r.Delimiter_ASCII), 8602, 2, 2},
        {"prompts", at(&r.Prompts), p, sizeof r.Prompts, 1862},
        {"prompts group 13", at(&r.Prompts.Group13), p + 1329, sizeof r.Prompts.Group13, 84},
        {"prompts group 17", at(&r.Prompts.Group17), p + 1750, sizeof r.Prompts.Group17, 112},
        {"system block", at(&r.System), 10466, sizeof r.System, 20},
        {"system idle time", at(&r.System.IdleTime), 10466 + 4, 1, 1},
        {"system security flags", at(&r.System.SecurityFlags), 10466 + 8, 12, 12},
        {"password", at(&r.Password), 10486, sizeof r.Password, 10},
        {"extension block", at(&r.Extension), 10496, sizeof r.Extension, 14},
        {"extension delimiters", at(&r.Extension.Delimiter), 10496 + 2, 3, 3},
        {"extension upload flags", at(&r.Extension.Allow_Upload), 10496 + 5, 3, 3},
        {"extension wrong format", at(&r.Extension.Action_When_Wrong_Format), 10496 + 8, 3, 3},
        {"extension separate files", at(&r.Extension.SaveDataPerForm), 10496 + 11, 1, 1},
    };
    for (const auto& row : rows) {
        // EXPECT lets the loop run on, so one shifted member reports each row that it moved.
        EXPECT_EQ(row.offset, row.expected) << row.name;
        EXPECT_EQ(row.size, row.expectedSize) << row.name;
    }
}

// Sets the given {byte index, value} pairs in an otherwise zero record and returns the options
// unpacked from it.
TessadoOptionsBlock unpacked(const std::vector<std::pair<int, std::uint8_t>>& packed) {
    ATXTemplateRecord r{};
    for (const auto& [i, v] : packed) r.PackedOptions[i] = v;
    TessadoOptionsBlock o;
    // An option that UnpackTessadoFlags does not write comes out as 0xCC (204) and cannot pass for
    // a real 0.
    o.fill(0xCC);
    UnpackTessadoFlags(r, o);
    return o;
}

TEST(TessadoOptions, KnownBytes) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint8_t>> packed;
        std::vector<std::pair<int, int>> expected;
    };
    // Each case names just the options it pins down. Traced: 0x40 in byte 7 has bit 6 set, so the
    // two-bit option 48 reads 1, and 0xC0 sets both bits for 3. 0x94 in byte 20 splits into low
    // nibble 4 for option 82 and high nibble 9 for option 83. 0xFE in byte 12 gives 126 from the
    // low seven bits and 1 from the top bit.
    const std::vector<Case> cases = {
        {"byte 2 bit 7 whatever byte 7 holds", {{2, 0x80}, {7, 0xFF}}, {{23, 1}, {22, 0}, {48, 3}, {47, 3}}},
        {"byte 7 = 40", {{7, 0x40}}, {{48, 1}, {47, 0}, {46, 0}, {45, 0}}},
        {"byte 7 = C0", {{7, 0xC0}}, {{48, 3}, {47, 0}}},
        {"byte 4 = 2B", {{4, 0x2B}}, {{25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 0}, {30, 0}}},
        {"byte 22 = 0A", {{22, 0x0A}}, {{85, 10}, {86, 10}}},
        {"byte 22 = FF", {{22, 0xFF}}, {{85, 255}, {86, 255}, {84, 0}}},
        {"byte 3 is one option", {{3, 0xA5}}, {{24, 0xA5}, {23, 0}, {25, 0}}},
        {"byte 20 two nibbles", {{20, 0x94}}, {{82, 4}, {83, 9}}},
        {"byte 12 length pair", {{12, 0xFE}, {13, 0x05}}, {{70, 126}, {71, 1}, {72, 5}}},
    };
    for (const auto& c : cases) {
        const auto o = unpacked(c.packed);
        for (const auto& [opt, v] : c.expected) EXPECT_EQ(o[opt], v) << c.name << ", option " << opt;
    }
}

TEST(TessadoOptions, ZeroBytesGiveZeroOptionsAndEveryOptionIsSet) {
    const auto o = unpacked({});
    // A 0 here also proves that the option was written, because unpacked() starts all 87 at 0xCC.
    for (int i = 0; i < 87; ++i) EXPECT_EQ(o[i], 0) << i;
}

// Where an older option becomes a batch option it lies on that batch option's bits, so the same
// bytes unpack to the same values in both maps (older option 85 is wider than batch option 88).
TEST(TessadoOptions, SharedOptionsLieOnTheBatchBits) {
    struct Range {
        int older, batch, count;
    };
    // Each row pairs a run of older options with a run of batch options: {31, 34, 14} matches 31
    // to 44 with 34 to 47. Older options 16, 24 to 30, 45 and 49 lie outside the runs and are not
    // compared. Byte 7 = 0x40, for example, gives 1 in older option 48 and in batch option 51.
    const std::vector<Range> ranges = {{0, 0, 16}, {17, 17, 7}, {31, 34, 14}, {46, 49, 3}, {50, 53, 35}};
    for (unsigned seed = 0; seed < 200; ++seed) {
        const auto bytes = test::randomBytes(23, seed);
        ATXTemplateRecord atx{};
        // The rest of the batch record must stay zero: with 4 in ReservedTail[0], a field of 3
        // would read as 4 in batch option 50 and differ from older option 47.
        SXProjectRecord sx{};
        std::copy(bytes.begin(), bytes.end(), atx.PackedOptions);
        std::copy(bytes.begin(), bytes.end(), sx.BarcodeBits);
        TessadoOptionsBlock older{};
        SXBarcodeOptions batch{};
        UnpackTessadoFlags(atx, older);
        UnpackSXFlags(sx, batch);
        for (const auto& r : ranges)
            for (int i = 0; i < r.count; ++i)
                ASSERT_EQ(older[r.older + i], batch[r.batch + i]) << "older option " << r.older + i;
        // The older map takes byte 22 whole, the batch map takes bits 0 to 4 of it: 0x63 reads 99
        // in the first and 3 in the second.
        EXPECT_EQ(older[85] & 0x1F, batch[88]);
        EXPECT_EQ(older[85], bytes[22]);
        EXPECT_EQ(older[86], bytes[22]);
    }
}

TEST(TessadoOptions, UnpackReadsOnlyThePackedBytes) {
    ATXTemplateRecord r;
    // Gives the uninitialised record defined bytes before they are read; random content also
    // exposes a stray write of zeros.
    test::fillRandom(r, 9);
    const auto before = test::bytesOf(r);
    TessadoOptionsBlock o{};
    UnpackTessadoFlags(r, o);
    // Compares the whole record, so unpacking must leave the packed bytes and everything around
    // them as they were.
    EXPECT_EQ(test::bytesOf(r), before);
}

} // namespace
} // namespace designer
