// Fixed string fields: texts fitted by byte length, never past the field, and never half of a
// double-byte character, under a single-byte and a double-byte code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/project/records.h"
#include "platform/core/codepage.h"
#include "records_test_util.h"

namespace designer {
namespace {

using namespace std::string_literals;

// Hiragana A, I, U in cp932: each a lead byte and a trail byte.
const std::string kA = "\x82\xA0"s, kI = "\x82\xA2"s, kU = "\x82\xA4"s;

class FixedTextTest : public ::testing::Test {
protected:
    // A code page set by a test outlives that test, so it is put back here, which gtest reaches
    // even after a failed assertion.
    void TearDown() override { platform::codepage::setCurrent(""); }
};

struct FitCase {
    const char* name;
    const char* codepage;
    std::size_t fieldSize;
    std::string text;
    int width;
    // Holds all fieldSize bytes of the field, NULs included. Literals with a NUL need the s
    // suffix, as a plain one would end at its first NUL.
    std::string expected;
};

TEST_F(FixedTextTest, FitFollowsTheWidthAndStaysInTheField) {
    // A width up to the field's size leaves a closing NUL, a greater one can fill every byte:
    // ABCDEFGH in 7 bytes gives six letters and a NUL at width 7, but seven letters at width 9. In
    // the first cp932 case width 5 holds two characters of two bytes; the third would need a sixth
    // byte, so it is dropped and the freed byte becomes a NUL, not a blank.
    const std::vector<FitCase> cases = {
        {"padded with blanks", "cp1252", 7, "AB", 5, "AB   \0\0"s},
        {"cut to the width", "cp1252", 7, "ABCDEFGH", 5, "ABCDE\0\0"s},
        {"empty text", "cp1252", 7, "", 5, std::string(7, '\0')},
        {"width 0", "cp1252", 7, "AB", 0, std::string(7, '\0')},
        {"negative width", "cp1252", 7, "AB", -3, std::string(7, '\0')},
        {"tag and one NUL", "cp1252", 10, "CrvS-1.12", 9, "CrvS-1.12\0"s},
        {"width of the field: last byte NUL", "cp1252", 7, "ABCDEFGH", 7, "ABCDEF\0"s},
        {"wider than the field: filled", "cp1252", 7, "ABCDEFGH", 9, "ABCDEFG"},
        {"wider, short text: blanks to the end", "cp1252", 7, "AB", 9, "AB     "},
        {"cp1252 high bytes are single characters", "cp1252", 5, "A" + kA + kI, 5, "A" + kA + "\x82\0"s},
        {"double-byte character straddling the width goes whole", "cp932", 7, kA + kI + kU, 5,
         kA + kI + "\0\0\0"s},
        {"double-byte at the field's last byte gives way whole", "cp932", 5, "ABC" + kA, 5,
         "ABC\0\0"s},
        {"straddling the field's end when wider", "cp932", 6, "A" + kA + kI + kU, 10,
         "A" + kA + kI + "\0"s},
        {"double-byte fits exactly below the field", "cp932", 7, "AB" + kA, 4, "AB" + kA + "\0\0\0"s},
    };
    for (const auto& c : cases) {
        platform::codepage::setCurrent(c.codepage);
        // No expected text contains '#', so a byte of the field that fit left unwritten shows up
        // too.
        std::string field(c.fieldSize + 2, '#');  // guard bytes after the field
        fixstr::fit(field.data(), c.fieldSize, c.text, c.width);
        EXPECT_EQ(field.substr(0, c.fieldSize), c.expected) << c.name;
        EXPECT_EQ(field.substr(c.fieldSize), "##") << c.name;
    }
}

// Texts stored at their own byte length, as the pages store them, on a prompt line of 21 bytes.
TEST_F(FixedTextTest, SetOnTheBoundaryOfAPromptLine) {
    struct Case {
        const char* name;
        const char* codepage;
        std::string text;
        std::string expected;
    };
    // The byte counts place the character that follows: after a18 kA takes bytes 19-20, after a19
    // bytes 20-21, and after a20 it would need byte 22, which the field does not have.
    const std::string a18(18, 'A'), a19(19, 'A'), a20(20, 'A'), a21(21, 'A');
    const std::vector<Case> cases = {
        {"20 bytes and a NUL", "cp1252", a20, a20 + "\0"s},
        {"21 bytes: the last gives way to a NUL", "cp1252", a21, a20 + "\0"s},
        {"longer: the field is filled", "cp1252", a21 + "XYZ", a21},
        {"cp1252: bytes are characters", "cp1252", a19 + kA, a19 + "\x82\0"s},
        {"cp932: double-byte ends at byte 20", "cp932", a18 + kA, a18 + kA + "\0"s},
        {"cp932: double-byte at bytes 20-21 goes whole", "cp932", a19 + kA, a19 + "\0\0"s},
        {"cp932: double-byte straddling the field's end", "cp932", a20 + kA, a20 + "\0"s},
    };
    for (const auto& c : cases) {
        platform::codepage::setCurrent(c.codepage);
        SXProjectRecord r{};
        // 0x5A is the letter Z, so a byte of Prompt[3] that set failed to write cannot pass for a
        // NUL.
        test::fillBytes(r.Form[0], 0x5A);
        r.Form[0].Prompt[3].set(c.text);
        EXPECT_EQ(std::string(r.Form[0].Prompt[3].raw()), c.expected) << c.name;
        // Neighbouring fields keep their bytes.
        EXPECT_EQ(std::string(r.Form[0].Prompt[2].raw()), std::string(21, 'Z')) << c.name;
        EXPECT_EQ(std::string(r.Form[0].Prompt[4].raw()), std::string(21, 'Z')) << c.name;
    }
}

TEST_F(FixedTextTest, TextIsTheBytesBeforeTheFirstNul) {
    FixStr<6> f;
    EXPECT_EQ(f.text(), "");
    f.set("AB");
    EXPECT_EQ(f.text(), "AB");
    // Copied straight into the bytes, because set would turn the sixth letter into a NUL. Without
    // a NUL, text() has to stop at the field's end.
    std::memcpy(f.bytes, "ABCDEF", 6);
    EXPECT_EQ(f.text(), "ABCDEF");
    std::memcpy(f.bytes, "A\0C\0E\0", 6);
    EXPECT_EQ(f.text(), "A");
    // Zeroing only the first byte would leave the C and the E from the copy above in raw().
    f.clear();
    EXPECT_EQ(std::string(f.raw()), std::string(6, '\0'));
}

// The last field of a record and the last text of a group do not spill into what follows.
TEST_F(FixedTextTest, LongTextsNeverSpillIntoTheNextField) {
    platform::codepage::setCurrent("cp932");
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += kA;

    SXProjectRecord sx{};
    test::fillBytes(sx, 0x5A);
    sx.Form[9].FieldProperties.Leading_Code[7].set(longText);
    sx.Startup.ExtendedSettingLines[4].set(longText);
    sx.Prompts.Reserved.set(longText);
    // Text spilled from the fields set above would put 0x82, 0xA0, a blank or a NUL here, none of
    // which equals 0x5A.
    EXPECT_EQ(sx.Form[9].FieldProperties.AutoEnter[0], 0x5A);
    EXPECT_EQ(sx.Startup.BluetoothUse, 0x5A);
    EXPECT_EQ(sx.Wedge.KeyboardType, 0x5A);
    // The 80-byte text is longer than this field, so three whole characters fill its six bytes and
    // no closing NUL is kept.
    EXPECT_EQ(std::string(sx.Form[9].FieldProperties.Leading_Code[7].raw()), kA + kA + kA);

    WProjectRecord w{};
    test::fillBytes(w, 0x5A);
    w.Lookup[2].FieldName[7].set(longText);
    EXPECT_EQ(w.Lookup[2].Reserved181[0], 0x5A);
    EXPECT_EQ(std::string(w.Lookup[2].FieldName[7].raw()), longText.substr(0, 20));
}

} // namespace
} // namespace designer
