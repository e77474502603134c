// Packing the BarcodeOptions block into the 23 BarcodeBits and back, for both project families.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "designer/project/records.h"
#include "records_test_util.h"

namespace designer {
namespace {

// One option's place in the packed bytes: its value occupies width bits of the given byte,
// starting at lowBit. {43, 6, 2, 2} means that option 43 = 2 is stored in byte 6 as 2 << 2 = 0x08.
struct Field {
    int option, byte, lowBit, width;
};

// The bit map as the format gives it, byte by byte (bytes 0 to 21 shared by both families).
std::vector<Field> expectedMap(bool batch) {
    std::vector<Field> m;
    // Eight one-bit options in a row, the first on bit 0: bits(59, 10) puts option 59 on bit 0 of
    // byte 10 and option 66 on bit 7.
    auto bits = [&](int first, int byte) {
        for (int n = 0; n < 8; ++n) m.push_back({first + n, byte, n, 1});
    };
    bits(0, 0);
    bits(8, 1);
    bits(16, 2);
    bits(24, 3);
    // Rows may come in any order, since each carries its own position; here they run from the top
    // bits of a byte down.
    m.insert(m.end(), {{33, 4, 7, 1}, {32, 4, 0, 7}});
    bits(34, 5);
    m.insert(m.end(), {{47, 6, 7, 1}, {46, 6, 6, 1}, {45, 6, 5, 1}, {44, 6, 4, 1}, {43, 6, 2, 2}, {42, 6, 0, 2}});
    m.insert(m.end(), {{51, 7, 6, 2}, {50, 7, 4, 2}, {49, 7, 3, 1}, {48, 7, 0, 3}});
    m.insert(m.end(), {{52, 8, 0, 8}});
    m.insert(m.end(), {{58, 9, 6, 2}, {57, 9, 4, 2}, {56, 9, 3, 1}, {55, 9, 2, 1}, {54, 9, 1, 1}, {53, 9, 0, 1}});
    bits(59, 10);
    m.insert(m.end(), {{72, 11, 7, 1}, {71, 11, 6, 1}, {70, 11, 5, 1}, {69, 11, 4, 1}, {68, 11, 2, 2}, {67, 11, 0, 2}});
    // A pair of bytes holds a seven-bit value, a one-bit option above it and then a full byte. The
    // same shape repeats up to byte 19.
    m.insert(m.end(), {{74, 12, 7, 1}, {73, 12, 0, 7}, {75, 13, 0, 8}});
    m.insert(m.end(), {{77, 14, 7, 1}, {76, 14, 0, 7}, {78, 15, 0, 8}});
    m.insert(m.end(), {{80, 16, 7, 1}, {79, 16, 0, 7}, {81, 17, 0, 8}});
    m.insert(m.end(), {{83, 18, 7, 1}, {82, 18, 0, 7}, {84, 19, 0, 8}});
    m.insert(m.end(), {{86, 20, 4, 4}, {85, 20, 0, 4}, {87, 21, 0, 8}});
    if (batch)
        m.insert(m.end(), {{90, 22, 6, 2}, {89, 22, 5, 1}, {88, 22, 0, 5}});
    else
        m.push_back({88, 22, 0, 8});
    // In both maps the widths in each byte add up to 8 and no bits overlap, so the 23 bytes have
    // no spare bit. Batch has 91 options and wireless 89. UnpackThenPackGivesBackTheBytes relies
    // on this, because a bit owned by no option would be lost.
    return m;
}

// Both families through one interface.
struct Batch {
    using Record = SXProjectRecord;
    using Options = SXBarcodeOptions;
    static constexpr bool batch = true;
    static void pack(const Options& o, Record& r) { PackSXFlags(o, r); }
    static void unpack(const Record& r, Options& o) { UnpackSXFlags(r, o); }
    // Positions in the raw record of the first BarcodeBits byte and of ReservedTail[0]. Reading
    // through them checks the result by file offset, independently of the member names used to
    // write it.
    static constexpr std::size_t bitsAt = 12, tailAt = 18842;
};
struct Wireless {
    using Record = WProjectRecord;
    using Options = WBarcodeOptions;
    static constexpr bool batch = false;
    static void pack(const Options& o, Record& r) { PackWFlags(o, r); }
    static void unpack(const Record& r, Options& o) { UnpackWFlags(r, o); }
    static constexpr std::size_t bitsAt = 13, tailAt = 4791;
};

template <typename F>
std::vector<std::uint8_t> bitsOf(const typename F::Record& r) {
    // Copies the record first, so the returned 23 bytes are a snapshot that later packing does not
    // change.
    const auto b = test::bytesOf(r);
    return {b.begin() + F::bitsAt, b.begin() + F::bitsAt + 23};
}

template <typename F>
std::uint8_t tailOf(const typename F::Record& r) {
    return test::bytesOf(r)[F::tailAt];
}

// Every option at a random value that its field can hold.
template <typename F>
typename F::Options randomInRange(std::mt19937& gen) {
    // Wireless option 89 has no row in the map and therefore stays 0, which matches the zeroed
    // blocks that the tests unpack into.
    typename F::Options o{};
    for (const auto& f : expectedMap(F::batch))
        o[f.option] = static_cast<std::uint8_t>(gen() & ((1u << f.width) - 1));
    return o;
}

// The defaults of a new project; options the defaults leave alone hold 0.
template <typename F>
typename F::Options defaults() {
    typename F::Options o{};
    // Traced into byte 0, options 0, 1, 3, 4 and 7 give 1 + 2 + 8 + 16 + 128 = 0x9B, the first
    // byte that DefaultsPackToTheKnownBytes expects.
    for (int n : {0, 1, 3, 4, 7, 8, 11, 14, 15, 24, 25, 26, 27, 28, 29, 33, 34, 36, 37, 39, 43, 44, 46,
                  56, 57, 59, 61, 62, 63, 64, 74, 75, 77, 78, 80, 81, 83, 84})
        o[n] = 1;
    o[51] = 2;
    o[73] = o[79] = o[82] = 127;
    o[76] = 126;
    o[85] = o[86] = 4;
    o[87] = o[88] = 3;
    return o;
}

template <typename F>
class BarcodePackingTest : public ::testing::Test {};
using Families = ::testing::Types<Batch, Wireless>;
// Each TYPED_TEST below runs once with Batch and once with Wireless; code that fits one family
// alone sits behind F::batch.
TYPED_TEST_SUITE(BarcodePackingTest, Families);

// Each option alone, at every value its field holds, lands on its bits and nowhere else, and comes
// back; and so it does among random values of all the others.
TYPED_TEST(BarcodePackingTest, EveryValueOfEveryOptionRoundTripsOnItsOwnBits) {
    using F = TypeParam;
    std::mt19937 gen(7);
    for (const auto& f : expectedMap(F::batch)) {
        for (unsigned v = 0; v < (1u << f.width); ++v) {
            typename F::Options o{};
            o[f.option] = static_cast<std::uint8_t>(v);
            typename F::Record r{};
            F::pack(o, r);
            // The other 22 bytes are expected to be 0, so a bit that lands in a wrong byte fails
            // as well.
            std::vector<std::uint8_t> want(23, 0);
            want[f.byte] = static_cast<std::uint8_t>(v << f.lowBit);
            ASSERT_EQ(bitsOf<F>(r), want) << "option " << f.option << " = " << v;
            typename F::Options back{};
            // A nonzero start shows up any option that unpacking leaves unwritten.
            back.fill(0xAA);
            F::unpack(r, back);
            if constexpr (!F::batch) back[89] = 0;  // no field: left as it was
            ASSERT_EQ(back, o) << "option " << f.option << " = " << v;

            auto mixed = randomInRange<F>(gen);
            mixed[f.option] = static_cast<std::uint8_t>(v);
            // The record still holds the bits of the previous pack, so packing has to clear old
            // bits as well as set new ones.
            F::pack(mixed, r);
            typename F::Options back2{};
            F::unpack(r, back2);
            ASSERT_EQ(back2, mixed) << "option " << f.option << " = " << v;
        }
    }
}

TYPED_TEST(BarcodePackingTest, DefaultsPackToTheKnownBytes) {
    using F = TypeParam;
    typename F::Record r{};
    F::pack(defaults<F>(), r);
    // Further traces: option 51 = 2 sits on bits 6 and 7 of byte 7 and gives 0x80; options 76 =
    // 126 and 77 = 1 give 126 + 128 = 0xFE in byte 14; options 85 and 86 = 4 give 0x44 in byte 20.
    EXPECT_EQ(bitsOf<F>(r), (std::vector<std::uint8_t>{0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80,
                                                       0x00, 0x18, 0x3D, 0x00, 0xFF, 0x01, 0xFE, 0x01,
                                                       0xFF, 0x01, 0xFF, 0x01, 0x44, 0x03, 0x03}));
}

TYPED_TEST(BarcodePackingTest, ZerosBothWays) {
    using F = TypeParam;
    typename F::Record r{};
    // Starting from set bits makes the zero options prove that packing clears them.
    test::fillBytes(r.BarcodeBits, 0xFF);
    F::pack(typename F::Options{}, r);
    EXPECT_EQ(bitsOf<F>(r), std::vector<std::uint8_t>(23, 0));
    typename F::Options o;
    o.fill(0x77);
    F::unpack(typename F::Record{}, o);
    for (std::size_t i = 0; i < o.size(); ++i)
        if (F::batch || i != 89) {
            EXPECT_EQ(o[i], 0) << i;
        }
}

// A value too wide for its field changes no other option.
TYPED_TEST(BarcodePackingTest, OutOfRangeOptionChangesNoOther) {
    using F = TypeParam;
    std::mt19937 gen(11);
    for (const auto& f : expectedMap(F::batch)) {
        // Tries the smallest value that overflows the field and the largest a byte can hold: 2 and
        // 255 for one bit, 128 and 255 for seven.
        for (unsigned wide : {1u << f.width, 0xFFu}) {
            // For an eight-bit field the first value is 256, which the cast would turn into 0. The
            // 255 still runs, although it fits such a field.
            if (wide > 0xFF) continue;
            auto o = randomInRange<F>(gen);
            const auto before = o;
            o[f.option] = static_cast<std::uint8_t>(wide);
            typename F::Record r{};
            F::pack(o, r);
            typename F::Options back{};
            F::unpack(r, back);
            // The option under test is left out, because this test makes no demand on what an
            // oversized value becomes.
            for (const auto& g : expectedMap(F::batch))
                if (g.option != f.option) {
                    ASSERT_EQ(back[g.option], before[g.option])
                        << "option " << f.option << " = " << wide << " changed option " << g.option;
                }
        }
    }
}

// Unpacking then packing gives back the 23 bytes.
TYPED_TEST(BarcodePackingTest, UnpackThenPackGivesBackTheBytes) {
    using F = TypeParam;
    for (unsigned seed = 0; seed < 300; ++seed) {
        typename F::Record r{};
        const auto bytes = test::randomBytes(23, seed);
        std::copy(bytes.begin(), bytes.end(), r.BarcodeBits);
        typename F::Options o{};
        F::unpack(r, o);
        // Packing into a fresh record means that the bytes compared come from the options and not
        // from the source record.
        typename F::Record again{};
        F::pack(o, again);
        ASSERT_EQ(bitsOf<F>(again), bytes) << seed;
    }
}

// Packing rewrites the BarcodeBits and nothing else of the record.
TYPED_TEST(BarcodePackingTest, PackTouchesOnlyTheBits) {
    using F = TypeParam;
    typename F::Record r;
    test::fillRandom(r, 5);
    // Packing may write this byte when option 50 is 4 or when the byte already holds 4. With 9
    // here and option 50 at most 3, it has to stay as it is.
    r.ReservedTail[0] = 9;
    const auto before = test::bytesOf(r);
    std::mt19937 gen(3);
    F::pack(randomInRange<F>(gen), r);
    auto after = test::bytesOf(r);
    // Puts the old 23 bytes back over the new ones, so the comparison covers just the bytes
    // outside BarcodeBits.
    std::copy(before.begin() + F::bitsAt, before.begin() + F::bitsAt + 23, after.begin() + F::bitsAt);
    EXPECT_EQ(after, before);
}

// Codabar choice 4 ("ABCD/TN*E") survives pack and unpack, and so does the Matrix 2 of 5 pattern
// beside it, and the EAN-13 add-on 2.
TYPED_TEST(BarcodePackingTest, CodabarChoiceFourSurvivesWithItsNeighbours) {
    using F = TypeParam;
    for (std::uint8_t pattern = 0; pattern <= 3; ++pattern) {
        for (std::uint8_t addOn2 = 0; addOn2 <= 1; ++addOn2) {
            auto o = defaults<F>();
            // Choice 4 does not fit the two-bit field, so it is stored in two places: the field
            // holds 3 (0x30 in byte 7) and the tail byte holds 4.
            o[50] = 4;
            o[51] = pattern;
            o[23] = addOn2;
            typename F::Record r{};
            F::pack(o, r);
            EXPECT_EQ(bitsOf<F>(r)[7] & 0x30, 0x30);
            EXPECT_EQ(tailOf<F>(r), 4);
            typename F::Options back{};
            F::unpack(r, back);
            EXPECT_EQ(back[50], 4);
            EXPECT_EQ(back[51], pattern);
            EXPECT_EQ(back[23], addOn2);
            EXPECT_EQ(back, o);
        }
    }
}

TYPED_TEST(BarcodePackingTest, TheTailByteKeepsChoiceFourOnly) {
    using F = TypeParam;
    struct Case {
        const char* name;
        std::uint8_t option50;
        std::uint8_t tailBefore;
        std::uint8_t tailAfter;
    };
    // Packing writes 4 for choice 4 and turns an old 4 into 0 for another choice; other tail
    // values stay. Clearing matters most for choice 3, whose field is the same as that of choice
    // 4: a leftover 4 would make it read back as 4.
    for (const auto& c : std::vector<Case>{
             {"choice 4 sets the tail", 4, 0, 4},
             {"another choice clears a 4", 2, 4, 0},
             {"choice 3 clears a 4", 3, 4, 0},
             {"a byte written by anything else survives", 1, 7, 7},
             {"and survives choice 3", 3, 9, 9},
         }) {
        auto o = defaults<F>();
        o[50] = c.option50;
        typename F::Record r{};
        r.ReservedTail[0] = c.tailBefore;
        F::pack(o, r);
        EXPECT_EQ(tailOf<F>(r), c.tailAfter) << c.name;
        typename F::Options back{};
        F::unpack(r, back);
        EXPECT_EQ(back[50], c.option50) << c.name;
    }
    // A field of 3 reads 3 unless the tail holds 4; a tail of 4 alone changes nothing else.
    typename F::Record r{};
    r.BarcodeBits[7] = 0x30;
    r.ReservedTail[0] = 5;
    typename F::Options o{};
    F::unpack(r, o);
    EXPECT_EQ(o[50], 3);
    // The field is now 2, so the 4 in the tail has no effect; the tail counts only beside a field
    // of 3.
    r.BarcodeBits[7] = 0x20;
    r.ReservedTail[0] = 4;
    F::unpack(r, o);
    EXPECT_EQ(o[50], 2);
}

TEST(BarcodePacking, LengthPairs) {
    SXBarcodeOptions o{};
    o[73] = 127; o[74] = 1;
    o[76] = 126; o[77] = 1;
    SXProjectRecord r{};
    PackSXFlags(o, r);
    EXPECT_EQ(r.BarcodeBits[12], 0xFF);
    EXPECT_EQ(r.BarcodeBits[14], 0xFE);
}

TEST(BarcodePacking, LastByteDiffersByFamily) {
    SXProjectRecord sx{};
    sx.BarcodeBits[22] = 0x63;  // bits 5 and 6, and 3 in bits 0-4
    SXBarcodeOptions so{};
    UnpackSXFlags(sx, so);
    EXPECT_EQ(so[88], 3);
    EXPECT_EQ(so[89], 1);
    EXPECT_EQ(so[90], 1);

    WProjectRecord w{};
    // The same byte as above, read whole: 0x63 = 99, with no bits split off for options 89 and 90.
    w.BarcodeBits[22] = 0x63;
    WBarcodeOptions wo{};
    wo[89] = 42;
    UnpackWFlags(w, wo);
    EXPECT_EQ(wo[88], 99);
    EXPECT_EQ(wo[89], 42);  // no field: read by nothing

    wo[88] = 200;
    wo[89] = 1;
    PackWFlags(wo, w);
    EXPECT_EQ(w.BarcodeBits[22], 200);
    // This byte follows the 23 packed ones (13 + 23 = 36), so it would show option 89 spilling
    // past the end.
    EXPECT_EQ(w.Reserved36, 0);
}

// Batch option 88 above 31 (from an older-family template) is stored as 31; the EAN-128 options in
// the same byte keep their values.
TEST(BarcodePacking, WideBatchOption88IsStoredAs31) {
    // Cutting off the high bits would give 0 for 32 and 3 for 99, so these two tell a limit of 31
    // from a plain mask; 255 gives 31 either way.
    for (unsigned v : {32u, 99u, 255u}) {
        SXBarcodeOptions o{};
        o[88] = static_cast<std::uint8_t>(v);
        o[89] = 1;
        o[90] = 2;
        SXProjectRecord r{};
        PackSXFlags(o, r);
        // Option 89 = 1 is bit 5 (0x20) and option 90 = 2 on bits 6 and 7 is 0x80, so the byte is
        // 0xBF.
        EXPECT_EQ(r.BarcodeBits[22], 0x1F | 0x20 | 0x80) << v;
        SXBarcodeOptions back{};
        UnpackSXFlags(r, back);
        EXPECT_EQ(back[88], 31);
        EXPECT_EQ(back[89], 1);
        EXPECT_EQ(back[90], 2);
    }
}

} // namespace
} // namespace designer
