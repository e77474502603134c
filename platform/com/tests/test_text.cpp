// BSTR layout, text conversions at the boundary and GUID texts.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/ansi.h"
#include "platform/com/com.h"

namespace {

// The name labels each case: the suite's generator uses it as the test name suffix, so it must be
// unique and hold only letters, digits or underscores.
struct BstrCase {
    const char* name;
    std::u16string text;
    // gtest finds PrintTo through the argument's type, so a failing case shows its name instead of
    // a dump of the struct's bytes.
    friend void PrintTo(const BstrCase& c, std::ostream* os) { *os << c.name; }
};

class BstrLayout : public ::testing::TestWithParam<BstrCase> {};

TEST_P(BstrLayout, KeepsEveryUnitBehindItsByteLengthAndATerminator) {
    const std::u16string& text = GetParam().text;
    // The length counts UTF-16 units, not bytes, and is what carries a text past an embedded NUL.
    BSTR b = SysAllocStringLen(text.data(), UINT(text.size()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), text.size());
    EXPECT_EQ(SysStringByteLen(b), text.size() * 2);
    uint32_t prefix;
    // The prefix lies in the four bytes before the first character. It counts bytes without the
    // terminator: "a\0b" has 3 units and gives 6, while x, a surrogate pair and y make 4 units and
    // give 8.
    std::memcpy(&prefix, reinterpret_cast<const char*>(b) - 4, 4);
    EXPECT_EQ(prefix, text.size() * 2);
    EXPECT_EQ(b[text.size()], u'\0');
    EXPECT_EQ(com::view(b), text);
    SysFreeString(b);
}

INSTANTIATE_TEST_SUITE_P(Texts, BstrLayout,
                         ::testing::Values(BstrCase{"empty", u""}, BstrCase{"ascii", u"abc"},
                                           BstrCase{"embeddedNul", std::u16string(u"a\0b", 3)},
                                           BstrCase{"outsideBasicPlane", u"x\U0001F600y"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bstr, NullIsTheEmptyText) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(com::toUtf8(nullptr), "");
    EXPECT_EQ(com::toAnsi(nullptr), "");
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
}

TEST(Bstr, AllocStringStopsAtTheFirstNulAndAllocLenWithoutTextIsZeroed) {
    const char16_t text[] = u"ab\0cd";
    // With no length given, the copy ends at the first NUL, so of "ab\0cd" only 2 units remain.
    com::Bstr a = com::Bstr::attach(SysAllocString(text));
    EXPECT_EQ(a.length(), 2u);
    com::Bstr z = com::Bstr::attach(SysAllocStringLen(nullptr, 3));
    ASSERT_NE(z.get(), nullptr);
    // The explicit 3 is needed: a view built from the bare literal would end at its first NUL and
    // be empty.
    EXPECT_EQ(z.view(), std::u16string_view(u"\0\0\0", 3));
}

// 0xFFFFFFFF units would take 0x1FFFFFFFE bytes, more than the 32-bit prefix can hold, so the
// result is null rather than a block of wrapped size.
TEST(Bstr, ALengthBeyondThePrefixIsRefused) { EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr); }

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8RoundTrip : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(com::utf16FromUtf8(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(com::utf8FromUtf16(GetParam().utf16), GetParam().utf8);
    com::Bstr b(GetParam().utf8);
    EXPECT_EQ(b.utf8(), GetParam().utf8);
    EXPECT_EQ(com::toPath(b.get()).string(), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8RoundTrip,
    ::testing::Values(Utf8Case{"ascii", "/tmp/a b.xdb", u"/tmp/a b.xdb"}, Utf8Case{"latin", "caf\xC3\xA9", u"caf\u00E9"},
                      Utf8Case{"japanese", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
                      Utf8Case{"surrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                      Utf8Case{"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
    // Decoding resumes one byte after a rejected one, so a bad sequence yields one U+FFFD per
    // byte: ED A0 80 gives three. The last literal is split because "\xFFb" would be read as a
    // single hex escape.
    struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xC3", u"\uFFFD"},                       // truncated
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\xFF" "b", u"a\uFFFDb"},
    };
    for (const auto& c : cases) EXPECT_EQ(com::utf16FromUtf8(c.in), c.out) << c.in;
    // Unpaired surrogates in a BSTR.
    EXPECT_EQ(com::utf8FromUtf16(u"\xD800x"), "\xEF\xBF\xBDx");
    // A low surrogate with no high one before it also becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(com::utf8FromUtf16(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

class AnsiBoundary : public ::testing::Test {
protected:
    // setCurrent pins one process-wide value, which outlasts the test that sets it. gtest runs
    // TearDown even after a failed assertion.
    void TearDown() override { platform::codepage::setCurrent(""); }
};

TEST_F(AnsiBoundary, UnmappableCharactersBecomeQuestionMarks) {
    platform::codepage::setCurrent("cp1252");
    com::Bstr b(std::u16string_view(u"\u00E9\u65E5\U0001F600!"));
    EXPECT_EQ(com::toAnsi(b.get()), "\xE9?" "?!");
}

TEST_F(AnsiBoundary, DoubleByteCodePageRoundTrips) {
    platform::codepage::setCurrent("cp932");
    com::Bstr b(std::u16string_view(u"\u65E5\u672C"));
    // The second trail byte, 7B, is also ASCII "{", so the bytes only make sense when read in
    // pairs.
    EXPECT_EQ(com::toAnsi(b.get()), "\x93\xFA\x96\x7B");
    com::Bstr back = com::Bstr::attach(com::allocAnsi("\x93\xFA\x96\x7B"));
    EXPECT_EQ(back.view(), u"\u65E5\u672C");
}

TEST(Guid, TextRoundTripAndRefusals) {
    const GUID g = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    // The first two bytes of Data4 form the fourth group and the other six the fifth.
    EXPECT_EQ(com::toString(g), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    // Lower-case digits are accepted, though toString writes upper case.
    auto back = com::guidFromString("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == g);
    EXPECT_EQ(com::toString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
    for (const char* bad : {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",
                            "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", "{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}"})
        EXPECT_FALSE(com::guidFromString(bad)) << bad;
}

} // namespace
