/*
 * Builds one output line from a record's data, working on bytes throughout. buildLine puts the
 * date and time stamps before or after the data, then runs the one-byte replacement over all of
 * it, and adds the line ends last. In a double-byte code page pairByCodePage has to fill the
 * options first, or the replacement may hit half of a character. The only state kept between calls
 * is the per-thread clock reading in localNow.
 */
#include "dbmanager/rfline/rfline.h"

#include "platform/core/codepage.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <ctime>

namespace rfline {

DateTime localNow() {
    // Stamped lines come by the thousand a second: the local time is worked out once a second.
    thread_local std::time_t last = -1;
    thread_local DateTime at{};
    const std::time_t now = std::time(nullptr);
    // Compared with != so that a clock set back also refreshes the value. The start value of -1
    // makes the first call fill it.
    if (now != last) {
        std::tm tm{};
        localtime_r(&now, &tm);
        // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
        at = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        last = now;
    }
    return at;
}

Clock systemClock() { return &localNow; }

void pairByCodePage(LineOptions& o) {
    // Cleared first, so options reused after a change to a single-byte page do not keep the old
    // rule.
    o.leadByte = nullptr;
    o.trailByte = nullptr;
    if (!platform::codepage::isDoubleByte()) return;
    // Tables of the code page taken now: the line is built byte by byte on another thread.
    const std::string cp = platform::codepage::current();
    std::bitset<256> lead, trail;
    for (unsigned b = 0; b < 256; ++b) {
        lead[b] = platform::codepage::isLeadByte(static_cast<unsigned char>(b), cp);
        trail[b] = platform::codepage::isTrailByte(static_cast<unsigned char>(b), cp);
    }
    // Each function holds its own copy of the table, so a later change of code page has no effect
    // until this is called again.
    o.leadByte = [lead](unsigned char b) { return lead[b]; };
    o.trailByte = [trail](unsigned char b) { return trail[b]; };
}

namespace {

// Pads with zeros but does not cut: 5 in two digits gives "05", 123 gives "123".
void appendNumber(std::string& line, int value, int digits) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    if (n > 0) line.append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Appends the parts that are on, with `sep` between two parts that both appear.
struct PartJoiner {
    std::string& line;
    bool sepOn;
    char sep;
    // Tracks the parts of this stamp only, so no separator follows the delimiter before it. With
    // the month off, 2024 and day 5 give "2024/05".
    bool any = false;
    void add(bool on, int value, int digits) {
        if (!on) return;
        if (any && sepOn) line.push_back(sep);
        appendNumber(line, value, digits);
        any = true;
    }
};

} // namespace

void appendDateStamp(std::string& line, char delimiter, const LineOptions& o, const DateTime& t) {
    // Added even when all date parts are off, and regardless of `separate`.
    if (!line.empty()) line.push_back(delimiter);
    // The second % keeps a negative year within 0-99: -1 gives 99.
    const int year = o.twoDigitYear ? ((t.year % 100) + 100) % 100 : t.year;
    const int yearDigits = o.twoDigitYear ? 2 : 4;
    PartJoiner j{line, o.dateSeparatorOn, o.dateSeparator};
    switch (o.dateStyle) {
    case DateStyle::MonthDayYear:
        j.add(o.month, t.month, 2);
        j.add(o.day, t.day, 2);
        j.add(o.year, year, yearDigits);
        break;
    case DateStyle::DayMonthYear:
        j.add(o.day, t.day, 2);
        j.add(o.month, t.month, 2);
        j.add(o.year, year, yearDigits);
        break;
    case DateStyle::YearMonthDay:
    default:
        j.add(o.year, year, yearDigits);
        j.add(o.month, t.month, 2);
        j.add(o.day, t.day, 2);
        break;
    }
}

void appendTimeStamp(std::string& line, char delimiter, const LineOptions& o, const DateTime& t) {
    if (!line.empty() && o.separate) line.push_back(delimiter);
    PartJoiner j{line, o.timeSeparatorOn, o.timeSeparator};
    j.add(o.hour, t.hour, 2);
    j.add(o.minute, t.minute, 2);
    j.add(o.second, t.second, 2);
}

std::string buildLine(std::string_view data, char delimiter, const LineOptions& o, const DateTime& t) {
    std::string line;
    line.reserve(data.size() + 48);
    if (o.stamps == StampPosition::Top) {
        appendDateStamp(line, delimiter, o, t);
        appendTimeStamp(line, delimiter, o, t);
    }
    // Still empty when the stamps are not on top or all their parts are off; then the data gets no
    // delimiter in front.
    if (!line.empty()) line.push_back(delimiter);
    line.append(data);
    if (o.stamps == StampPosition::Bottom) {
        appendDateStamp(line, delimiter, o, t);
        appendTimeStamp(line, delimiter, o, t);
    }
    if (o.replace) {
        if (!o.leadByte) {
            std::replace(line.begin(), line.end(), o.replaceFrom, o.replaceTo);
        } else {
            for (std::size_t i = 0; i < line.size(); ++i) {
                // With trailByte unset, a lead byte at the very end is skipped uncompared; with it
                // set, that byte is compared like any other.
                if (o.leadByte(static_cast<unsigned char>(line[i])) &&
                    (!o.trailByte || (i + 1 < line.size() && o.trailByte(static_cast<unsigned char>(line[i + 1]))))) {
                    ++i;   // the pair is one character: neither byte is compared on its own
                    continue;
                }
                if (line[i] == o.replaceFrom) line[i] = o.replaceTo;
            }
        }
    }
    // After the replacement, so that replacing '\r' or '\n' cannot damage the line ends.
    if (o.addReturn) line.push_back('\r');
    if (o.addLineFeed) line.push_back('\n');
    return line;
}

} // namespace rfline
