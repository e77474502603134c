/*
 * Converts between numbers and texts, rounds to bounded integers, and trims or pads strings. Both
 * text readers use scanNumber: Val takes the number it finds at the start and ignores the rest,
 * while wholeNumber, behind the text forms of CInt and CLng, accepts nothing but spaces around it.
 * Every conversion to an integer type ends in roundTo, which rounds first and checks the range
 * afterwards.
 */
#include "platform/forms/vb.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace forms {

std::string Str(long long n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }
std::string Str(int n) { return Str(static_cast<long long>(n)); }

std::string Str(double x) {
    if (std::isnan(x)) return "NaN";
    char buf[40];
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3"; larger
    // magnitudes switch to an exponent, as in 1E+20.
    std::snprintf(buf, sizeof buf, "%.15G", x);
    std::string s = buf;
    // "0.5" is written ".5", "-0.5" as "-.5"
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    // Negative zero prints as "-0"; without its sign it gets the leading blank like any other
    // zero.
    if (s == "-0") s = "0";
    return (s[0] == '-') ? s : " " + s;
}

namespace {

struct Scan {
    double value = 0;
    std::size_t end = 0; // one past the number
    // Tells a real zero from no number at all: "0" and "ab" both leave value at 0.
    bool digits = false;
};

Scan scanNumber(std::string_view t, std::size_t i) {
    Scan r;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    double v = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        v = v * 10 + (t[i++] - '0');
        r.digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            v += (t[i++] - '0') * scale;
            scale /= 10;
            r.digits = true;
        }
    }
    r.value = neg ? -v : v;
    r.end = i;
    return r;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

template <class T> T roundTo(double x) {
    if (std::isnan(x)) throw std::overflow_error("Overflow");
    double r = std::nearbyint(x); // the default rounding mode: half to even
    // Checked as a double before the cast, because casting a value the type cannot hold is
    // undefined behaviour.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
        throw std::overflow_error("Overflow");
    return static_cast<T>(r);
}

double wholeNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    Scan s = scanNumber(text, i);
    std::size_t j = s.end;
    while (j < text.size() && text[j] == ' ') ++j;
    // "12ab" fails here because j stops at the 'a', and " - " because a sign alone has no digits.
    if (!s.digits || j != text.size()) throw std::invalid_argument("Type mismatch");
    return s.value;
}

} // namespace

double Val(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    Scan s = scanNumber(text, i);
    return s.digits ? s.value : 0.0;
}

std::int16_t CInt(double x) { return roundTo<std::int16_t>(x); }
std::int32_t CLng(double x) { return roundTo<std::int32_t>(x); }
std::uint8_t CByte(double x) { return roundTo<std::uint8_t>(x); }
std::int16_t CInt(std::string_view text) { return CInt(wholeNumber(text)); }
std::int32_t CLng(std::string_view text) { return CLng(wholeNumber(text)); }

std::string LTrim(std::string_view s) {
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ') ++a;
    return std::string(s.substr(a));
}
std::string RTrim(std::string_view s) {
    std::size_t b = s.size();
    while (b > 0 && s[b - 1] == ' ') --b;
    return std::string(s.substr(0, b));
}
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::string FixStr(std::string_view s, std::size_t length) {
    std::string out(s.substr(0, std::min(s.size(), length)));
    out.resize(length, ' ');
    return out;
}

} // namespace forms
