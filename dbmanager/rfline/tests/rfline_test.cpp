/*
 * Checks buildLine against exact expected bytes. Most cases are rows of kLines, run one by one
 * through LineTable; each row starts from the default options and changes only what it is about. A
 * fixed time is passed in, so the results do not depend on the clock. The separate tests cover
 * zero bytes, which the table's C strings cannot carry, and the replacement in double-byte text.
 */
#include "dbmanager/rfline/rfline.h"

#include <gtest/gtest.h>

using rfline::DateStyle;
using rfline::LineOptions;
using rfline::StampPosition;

namespace {

// Month, day, minute and second have one digit each, so missing zero padding would show.
const rfline::DateTime kMarch5 = {2024, 3, 5, 14, 7, 9};

LineOptions stampsAt(StampPosition p) {
    LineOptions o;
    o.stamps = p;
    return o;
}

struct LineCase {
    const char* name;
    LineOptions options;
    const char* data;
    char delimiter;
    rfline::DateTime when;
    const char* expected;
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes instead of its name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Changes a copy and returns it, so a row can be written as one expression. The parameter is a
// plain function pointer: lambdas passed here cannot capture.
LineOptions with(LineOptions o, void (*change)(LineOptions&)) {
    change(o);
    return o;
}

class LineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTable, BuildsTheLineByteForByte) {
    const LineCase& c = GetParam();
    EXPECT_EQ(rfline::buildLine(c.data, c.delimiter, c.options, c.when), std::string(c.expected));
}

// With all date parts off at the bottom, the date's delimiter is still written, hence the two
// commas in "ABC,,14:07:09". On top, empty data leaves the line ending in a delimiter.
const LineCase kLines[] = {
    {"NoStamps", LineOptions{}, "ABC", ',', kMarch5, "ABC\r\n"},
    {"StampsOnTop", stampsAt(StampPosition::Top), "ABC", ',', kMarch5, "2024/03/05,14:07:09,ABC\r\n"},
    {"StampsAtBottom", stampsAt(StampPosition::Bottom), "ABC", ',', kMarch5, "ABC,2024/03/05,14:07:09\r\n"},
    {"NotSeparated", with(stampsAt(StampPosition::Top), [](LineOptions& o) { o.separate = false; }), "ABC", ',',
     kMarch5, "2024/03/0514:07:09,ABC\r\n"},
    {"ReplacementCoversDelimitersAndTrailingCommas",
     with(stampsAt(StampPosition::Top), [](LineOptions& o) { o.replace = true; }), "A,,", ',', kMarch5,
     "2024/03/05;14:07:09;A;;\r\n"},
    {"AllDatePartsOffAtBottom",
     with(stampsAt(StampPosition::Bottom), [](LineOptions& o) { o.year = o.month = o.day = false; }), "ABC", ',',
     kMarch5, "ABC,,14:07:09\r\n"},
    {"EmptyDataAfterStampsEndsWithDelimiter", stampsAt(StampPosition::Top), "", ',', kMarch5,
     "2024/03/05,14:07:09,\r\n"},
    {"TwoDigitYearMonthDayYear",
     with(stampsAt(StampPosition::Top),
          [](LineOptions& o) {
              o.twoDigitYear = true;
              o.dateStyle = DateStyle::MonthDayYear;
          }),
     "X", ':', kMarch5, "03/05/24:14:07:09:X\r\n"},
    {"DayMonthYearNoSeparators",
     with(stampsAt(StampPosition::Top),
          [](LineOptions& o) {
              o.dateStyle = DateStyle::DayMonthYear;
              // Turns off only the separators inside a stamp; the delimiters between the stamps
              // and the data stay.
              o.dateSeparatorOn = false;
              o.timeSeparatorOn = false;
          }),
     "X", '\\', kMarch5, "05032024\\140709\\X\r\n"},
    {"SingleTimePartHasNoSeparator",
     with(stampsAt(StampPosition::Top),
          [](LineOptions& o) {
              // With only the minute left, the empty date adds nothing at the start of the line,
              // and "07" has no neighbour to be separated from.
              o.year = o.month = o.day = false;
              o.hour = o.second = false;
          }),
     "X", ';', kMarch5, "07;X\r\n"},
    {"YearOfTwoThousandTen", with(stampsAt(StampPosition::Top), [](LineOptions& o) { o.twoDigitYear = true; }), "X",
     ',', {2010, 1, 2, 3, 4, 5}, "10/01/02,03:04:05,X\r\n"},
    {"NoLineEndsRunTogether",
     with(LineOptions{},
          [](LineOptions& o) {
              o.addReturn = false;
              o.addLineFeed = false;
          }),
     "ABC", ',', kMarch5, "ABC"},
    {"LineFeedOnly", with(LineOptions{}, [](LineOptions& o) { o.addReturn = false; }), "ABC", ',', kMarch5,
     "ABC\n"},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, LineTable, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RfLine, DataBytesPassThroughUntouched) {
    // The length is given because the data begins with a zero byte, which would otherwise end the
    // string at once.
    const std::string data("\x00\xff\x82\xa0 \t", 6);
    EXPECT_EQ(rfline::buildLine(data, ',', LineOptions{}, kMarch5), data + "\r\n");
}

TEST(RfLine, ReplacementWorksOnRawBytes) {
    LineOptions o;
    o.replace = true;
    o.replaceFrom = '\x82';
    o.replaceTo = '\0';
    // Without a leadByte function 0x82 is a byte like any other and is replaced. The expected
    // length of 5 counts the zero byte and both line ends.
    EXPECT_EQ(rfline::buildLine("a\x82" "b", ',', o, kMarch5), std::string("a\0b\r\n", 5));
}

// A pair whose second byte equals the replaced character ("\x95\x5c" in cp932, the second byte
// being a backslash): with a lead-byte test the pair stays whole, byte-wise it is broken.
TEST(RfLine, ReplacementStepsOverTheSecondByteOfAPair) {
    LineOptions o;
    o.replace = true;
    o.replaceFrom = '\\';
    o.replaceTo = '/';
    o.addReturn = o.addLineFeed = false;
    const std::string data = "a\\\x95\x5c" "b\\";
    // Byte by byte all three 0x5C are replaced, including the one that is the second half of the
    // pair.
    EXPECT_EQ(rfline::buildLine(data, ',', o, kMarch5), "a/\x95/b/");
    // Takes 0x81-0x9F and 0xE0-0xFF as lead bytes.
    o.leadByte = [](unsigned char b) { return b >= 0x81 && b != 0xa0 && (b < 0xa1 || b > 0xdf); };
    EXPECT_EQ(rfline::buildLine(data, ',', o, kMarch5), "a/\x95\x5c" "b/");
    // A lead byte at the very end has no second byte to step over.
    EXPECT_EQ(rfline::buildLine("\\\x95", ',', o, kMarch5), "/\x95");
    // With a second-byte test, a lead byte before a byte that cannot follow it stands alone.
    o.trailByte = [](unsigned char b) { return b >= 0x40 && b != 0x7f && b <= 0xfc; };
    // 0x5C is allowed as a second byte, so the pair still holds and the result is the same as
    // without the test.
    EXPECT_EQ(rfline::buildLine(data, ',', o, kMarch5), "a/\x95\x5c" "b/");
    o.replaceFrom = ',';
    o.replaceTo = ';';
    // The first comma, 0x2C, cannot be a second byte, so it is replaced even after 0x95; without
    // trailByte it would be stepped over. "A" can be one and is skipped as part of its pair.
    EXPECT_EQ(rfline::buildLine("\x95,\x95" "A,", ',', o, kMarch5), "\x95;\x95" "A;");
}

} // namespace
