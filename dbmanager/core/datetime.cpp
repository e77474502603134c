/*
 * Writes the current date and time as text in numbered layouts and tests given text against the
 * same layouts. Dates have six layouts and times four, and the style numbers wrap round them, so
 * date styles 1 and 7 are alike, as are time styles 1 and 5. The Check functions run the silent
 * Fits tests first and, on a misfit, show a box whose text starts with a column label. That label
 * depends on the current table in G() and on a callback, which must be installed beforehand to
 * have an effect.
 */
#include "dbmanager/core/datetime.h"

#include "dbmanager/core/globals.h"
#include "platform/forms/services.h"

#include <cstdio>

namespace dbm {

namespace {
std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
std::string four(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}
// Holds the one callback shared by SetStampColumnSource and columnLabel. It starts empty, so it
// must be tested before it is called.
StampColumnSource& columnSource() {
    static StampColumnSource s;
    return s;
}

// A two-character number read by its leading digits (none = 0).
int leadingNumber(std::string_view v, std::size_t from1, std::size_t count) {
    int n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // from1 counts from 1, as the positions in DateForm do: from1 = 6 starts at v[5].
        std::size_t p = from1 - 1 + i;
        if (p >= v.size() || v[p] < '0' || v[p] > '9') break;
        n = n * 10 + (v[p] - '0');
    }
    return n;
}

// A mapped name replaces the default only when the callback returns one. The title decides the
// wording: it must equal text 194 plus the current table number to count as an import.
std::string columnLabel(bool date, std::string_view title) {
    auto& g = G();
    std::string column = date ? g.DefaultDateColumnName : g.DefaultTimeColumnName;
    if (auto& src = columnSource())
        if (auto mapped = src(date, g.CurrentTable)) column = *mapped;
    const bool fromImport = title == UiText(194) + std::to_string(g.CurrentTable);
    return column + UiText(fromImport ? 198 : 199) + UiText(date ? 200 : 201);
}

// Positions count from 1. A slash1 of 0 marks a layout without separators, and message is the
// UiText number shown on a misfit.
struct DateForm {
    std::size_t length, slash1, slash2, month, day;
    int message;
};
const DateForm* dateForm(int style) {
    static const DateForm forms[6] = {
        {10, 5, 8, 6, 9, 202}, {10, 3, 6, 1, 4, 203}, {10, 3, 6, 4, 1, 204},
        {8, 0, 0, 5, 7, 205},  {8, 0, 0, 1, 3, 206},  {8, 0, 0, 3, 1, 207},
    };
    if (style < 1 || style > 12) return nullptr;
    // Style 8 gives (8 - 1) % 6 = 1, the month/day/year row with slashes.
    return &forms[(style - 1) % 6];
}
} // namespace

void SetStampColumnSource(StampColumnSource source) { columnSource() = std::move(source); }

std::string DateTimeStampAddZero(std::string_view part) {
    const auto now = Now();
    int v;
    if (part == "Month") v = now.month;
    else if (part == "Day") v = now.day;
    else if (part == "Hour") v = now.hour;
    else if (part == "Minute") v = now.minute;
    else if (part == "Second") v = now.second;
    else return "00";
    return v < 10 ? "0" + std::to_string(v) : std::to_string(v);
}

std::string GetSystemDate(int style) {
    if (style < 1 || style > 12) return {};
    // The clock is read once, so year, month and day belong to the same moment even around
    // midnight.
    const auto now = Now();
    const std::string y = four(now.year), m = two(now.month), d = two(now.day);
    switch ((style - 1) % 6) {
    case 0: return y + "/" + m + "/" + d;
    case 1: return m + "/" + d + "/" + y;
    case 2: return d + "/" + m + "/" + y;
    case 3: return y + m + d;
    case 4: return m + d + y;
    default: return d + m + y;
    }
}

std::string GetSystemTime(int style) {
    if (style < 1 || style > 8) return {};
    const auto now = Now();
    const std::string h = two(now.hour), m = two(now.minute), s = two(now.second);
    switch ((style - 1) % 4) {
    case 0: return h + ":" + m + ":" + s;
    case 1: return h + ":" + m;
    case 2: return h + m + s;
    default: return h + m;
    }
}

bool DateFitsStyle(int style, std::string_view v) {
    if (style == 0) return false;
    const DateForm* f = dateForm(style);
    if (!f) return true;
    // The exact length is tested first, which keeps the fixed positions read below inside the
    // text.
    if (v.size() != f->length) return false;
    if (f->slash1 && (v[f->slash1 - 1] != '/' || v[f->slash2 - 1] != '/')) return false;
    const int month = leadingNumber(v, f->month, 2), day = leadingNumber(v, f->day, 2);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool TimeFitsStyle(int style, std::string_view v) {
    if (style == 0) return false;
    if (style < 1 || style > 8) return true;
    const int form = (style - 1) % 4;
    static const std::size_t lengths[4] = {8, 5, 6, 4};
    if (v.size() != lengths[form]) return false;
    int hour = leadingNumber(v, 1, 2), minute = 0, second = 0;
    const std::size_t n = v.size();
    switch (form) {
    case 0:
        if (v[2] != ':' || v[5] != ':') return false;
        minute = leadingNumber(v, 4, 2);
        // The last two digits start at 1-based position n - 1: for "12:34:56", n is 8 and reading
        // starts at the 7th character, giving 56.
        second = leadingNumber(v, n - 1, 2);
        break;
    case 1:
        if (v[2] != ':') return false;
        minute = leadingNumber(v, n - 1, 2);
        break;
    case 2:
        minute = leadingNumber(v, 3, 2);
        second = leadingNumber(v, n - 1, 2);
        break;
    default: minute = leadingNumber(v, n - 1, 2); break;
    }
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool CheckDateProperty(std::string_view title, int style, std::string_view value) {
    if (style == 0) return false;
    if (DateFitsStyle(style, value)) return true;
    // dateForm cannot return null here: a style without a form already passed DateFitsStyle, and
    // style 0 left above.
    forms::MsgBox(columnLabel(true, title) + UiText(dateForm(style)->message), forms::mb::Exclamation, title);
    return false;
}

bool CheckTimeProperty(std::string_view title, int style, std::string_view value) {
    if (style == 0) return false;
    if (TimeFitsStyle(style, value)) return true;
    // Only styles 1-8 get this far, so the number stays within 208-211; style 7 gives 208 + 6 % 4
    // = 210.
    forms::MsgBox(columnLabel(false, title) + UiText(208 + (style - 1) % 4), forms::mb::Exclamation, title);
    return false;
}

} // namespace dbm
