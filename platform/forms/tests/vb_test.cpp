// The classic value helpers.
#include "platform/forms/vb.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace forms;

namespace {

TEST(FormsValueHelpers, StrWritesBlankForSign) {
    // Two blanks: one from the literal, one in place of the sign.
    EXPECT_EQ("Form " + Str(1), "Form  1");
    const std::pair<double, const char*> cases[] = {
        {0, " 0"}, {-1, "-1"}, {0.5, " .5"}, {-0.5, "-.5"}, {2.25, " 2.25"}, {1234567, " 1234567"}, {1e20, " 1E+20"}};
    for (auto [x, s] : cases) EXPECT_EQ(Str(x), s) << x;
    EXPECT_EQ(Str(-32768), "-32768");
    EXPECT_EQ(Str(42LL), " 42");
}

// The scan stops at the first character that cannot continue the number: the second point in
// "1.2.3", or the blank after the sign in "- 5", which leaves no digits and so gives 0.
TEST(FormsValueHelpers, ValTakesTheLeadingNumber) {
    const std::pair<const char*, double> cases[] = {
        {"12ab", 12}, {"", 0}, {"ab", 0}, {"  -3.5x", -3.5}, {"+7", 7}, {".25", 0.25}, {"1.2.3", 1.2},
        {"- 5", 0}, {"\t 9", 9}, {"0012", 12}, {"99999999999999999999", 1e20}};
    for (auto [s, v] : cases) EXPECT_DOUBLE_EQ(Val(s), v) << s;
}

// The range applies to the rounded value: -32768.5 is a tie that goes to the even -32768 and so
// still fits 16 bits.
TEST(FormsValueHelpers, IntegerConversionRoundsHalfToEven) {
    const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3},
                                            {0.5, 0}, {1.5, 2}, {32767.4, 32767}, {-32768.5, -32768}};
    for (auto [x, n] : cases) {
        EXPECT_EQ(CInt(x), n) << x;
        EXPECT_EQ(CLng(x), n) << x;
    }
    EXPECT_EQ(CByte(254.5), 254);
    EXPECT_EQ(CInt("  12.5 "), 12);
}

TEST(FormsValueHelpers, OutOfRangeAndNonNumbersAreErrors) {
    // The tie goes to the even 32768, one above the largest 16-bit value; 255.5 likewise becomes
    // 256 for a byte.
    EXPECT_THROW(CInt(32767.5), std::overflow_error);
    EXPECT_THROW(CInt(-32769.0), std::overflow_error);
    EXPECT_THROW(CLng(3e9), std::overflow_error);
    EXPECT_THROW(CByte(-1.0), std::overflow_error);
    EXPECT_THROW(CByte(255.5), std::overflow_error);
    for (const char* s : {"", "abc", "12ab", " - "}) EXPECT_THROW(CInt(s), std::invalid_argument) << s;
}

TEST(FormsValueHelpers, TrimRemovesBlanksOnly) {
    const std::string tabbed = "\t x \t";
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(Trim(tabbed), tabbed);
    // The explicit length 4 keeps the NULs, which would otherwise end the literal. The blank stays
    // because a NUL stands before it.
    EXPECT_EQ(Trim(std::string("\0 a\0", 4)), std::string("\0 a\0", 4));
    EXPECT_EQ(Trim("   "), "");
}

TEST(FormsValueHelpers, FixedLengthAssignmentPadsOrCuts) {
    EXPECT_EQ(FixStr("ab", 4), "ab  ");
    EXPECT_EQ(FixStr("abcdef", 4), "abcd");
    EXPECT_EQ(FixStr("", 2), "  ");
}

} // namespace
