/*
 * Turns byte codes, runs of codes and key numbers into names and compares these with literal
 * strings, mostly from small case tables. CodesToNames joins the names of a run in character or
 * hex mode, and KeyCodeLength tells how much of a padded key code is in use.
 */
#include <gtest/gtest.h>

#include "emucfg/core/codenames.h"
#include "emucfg/core/tests/golden.h"

namespace emucfg {
namespace {

using test::hex;

TEST(CodeNames, Tables) {
    struct Case {
        int code;
        const char* chars;
        const char* hexName;
    };
    // A code without a name gives an empty string, while 0xA0 and 0xFF give their decimal value.
    const Case cases[] = {{0x00, "", "00"},     {0x01, "Ins", "01"},  {0x0D, "Enter", "0D"}, {0x1B, "ESC", "1B"},
                          {0x1C, "Exec", "1C"}, {0x1D, "", "1D"},     {0x1F, "", "1F"},      {0x20, "SP", "20"},
                          {0x22, "\"", "22"},   {0x5C, "\\", "5C"},   {0x41, "A", "41"},     {0x7E, "~", "7E"},
                          {0x7F, "DEL", "7F"},  {0xA0, "160", "A0"},  {0xFF, "255", "FF"},   {0x10, "F2", "10"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharCodeName(static_cast<std::uint8_t>(c.code)), c.chars) << c.code;
        EXPECT_EQ(HexCodeName(static_cast<std::uint8_t>(c.code)), c.hexName) << c.code;
    }
    EXPECT_EQ(CodeAt(1, 11), 0x1B);   // column = high nibble, row = low nibble
}

TEST(CodeNames, CodesToNames) {
    struct Case {
        const char* codes;
        int count, mode;
        const char* want;
        int names;
    };
    // kGridChars stops at the first 00, so 41 00 42 gives one name; kGridHex goes on and names all
    // three.
    const Case cases[] = {
        {"41 00 42", 3, kGridChars, "A ", 1},
        {"41 00 42", 3, kGridHex, "41 00 42 ", 3},
        {"1B 5B 41", 3, kGridChars7Bit, "ESC [ A ", 3},
        {"1B 5B 41", 2, kGridChars, "ESC [ ", 2},
        {"00 00", 2, kGridChars, "", 0},
        {"41", 5, kGridHex, "41 ", 1},   // never past the run
    };
    for (const Case& c : cases) {
        // Names are appended, each followed by a space, so the text already in out must stay.
        std::string out = "x ";
        const auto codes = hex(c.codes);
        EXPECT_EQ(CodesToNames(codes, c.count, c.mode, out), c.names) << c.codes;
        EXPECT_EQ(out, std::string("x ") + c.want) << c.codes;
    }
}

TEST(CodeNames, KeyCodeLength) {
    // The length reaches to the last non-zero byte, rounded up to a whole pair: a last 05 at index
    // 8 gives 10, not 9. Zeros in between count.
    const std::pair<const char*, int> cases[] = {
        {"01 02 00 00 00 00 00 00 00 00", 2}, {"00 00 00 00 00 00 00 00 00 05", 10},
        {"00 00 00 00 00 00 00 00 00 00", 0}, {"1E 07 00 05 1E 07 00 00 00 00", 6},
        {"00 00 00 01 00 00 00 00 00 00", 4}, {"00 00 00 00 00 00 00 00 05 00", 10},
    };
    for (auto [codes, want] : cases) EXPECT_EQ(KeyCodeLength(hex(codes)), want) << codes;
}

// Key 10 is FN+0; 0 and the first number past the range both read as Disable.
TEST(CodeNames, TerminalKeysAndModifiers) {
    EXPECT_EQ(TerminalKeyName(0), "Disable");
    EXPECT_EQ(TerminalKeyName(1), "FN+1");
    EXPECT_EQ(TerminalKeyName(9), "FN+9");
    EXPECT_EQ(TerminalKeyName(10), "FN+0");
    EXPECT_EQ(TerminalKeyName(11), "Disable");
    EXPECT_EQ(ModifierName(0), "nil");
    EXPECT_EQ(ModifierName(1), "Shift");
    EXPECT_EQ(ModifierName(2), "Alt");
}

} // namespace
} // namespace emucfg
