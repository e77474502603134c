#pragma once
// One output line of a reading record: optional date and time stamps, the data field
// delimiter, a one-byte replacement over the whole line, then the line ends.
// Works on bytes; callers decide their own character handling on top.
#include <functional>
#include <string>
#include <string_view>

namespace rfline {

// A wall-clock reading, local time. One snapshot is taken per line so that the date and
// the time of one stamp always belong together.
struct DateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

using Clock = std::function<DateTime()>;

// The local time of the system clock.
DateTime localNow();
Clock systemClock();

enum class StampPosition { None, Top, Bottom };
enum class DateStyle { YearMonthDay = 0, MonthDayYear = 1, DayMonthYear = 2 };

struct LineOptions {
    StampPosition stamps = StampPosition::None;
    bool separate = true;         // delimiter between the date and the time stamp
    bool year = true;
    bool twoDigitYear = false;
    bool month = true;
    bool day = true;
    bool dateSeparatorOn = true;
    char dateSeparator = '/';
    DateStyle dateStyle = DateStyle::YearMonthDay;
    bool hour = true;
    bool minute = true;
    bool second = true;
    bool timeSeparatorOn = true;
    char timeSeparator = ':';
    bool replace = false;
    char replaceFrom = ',';
    char replaceTo = ';';
    bool addReturn = true;
    bool addLineFeed = true;
    // Whether a byte starts a double-byte character (a code page with pairs). Unset: every byte is
    // a character. When set, the replacement steps over the second byte of a pair.
    std::function<bool(unsigned char)> leadByte;
    // With leadByte: whether a byte may be the second byte of a pair. Unset: any byte pairs with a
    // lead byte. A lead byte followed by one that may not stands alone, and so does that byte.
    std::function<bool(unsigned char)> trailByte;
};

// Sets `leadByte` and `trailByte` to the pair rule of the session's code page (the one of
// platform::codepage), or leaves them unset in a single-byte code page.
void pairByCodePage(LineOptions& o);

// Appends the date stamp (with a leading delimiter when `line` is not empty).
void appendDateStamp(std::string& line, char delimiter, const LineOptions& o, const DateTime& t);
// Appends the time stamp (with a leading delimiter when `line` is not empty and `separate`).
void appendTimeStamp(std::string& line, char delimiter, const LineOptions& o, const DateTime& t);

// The whole line for `data` (the bytes between the form digit and the CR).
std::string buildLine(std::string_view data, char delimiter, const LineOptions& o, const DateTime& t);

} // namespace rfline
