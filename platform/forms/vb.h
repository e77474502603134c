#pragma once
// The classic value helpers that the windows' code uses everywhere.
#include <cstdint>
#include <string>
#include <string_view>

namespace forms {

// Number to text with a leading blank for the sign of a non-negative number: Str(1) is " 1",
// Str(-1) is "-1", Str(0.5) is " .5", Str(2.25) is " 2.25".
std::string Str(long long n);
std::string Str(int n);
std::string Str(double x);

// The leading number of a text: optional blanks, an optional sign, digits, an optional fraction.
// "12ab" is 12, "" and "ab" are 0, " -3.5x" is -3.5. Never fails.
double Val(std::string_view text);

// Rounds half to even (2.5 is 2, 3.5 is 4). Out of range throws std::overflow_error.
std::int16_t CInt(double x);
std::int32_t CLng(double x);
std::uint8_t CByte(double x);
// Text to integer: the whole text must be a number (blanks around it allowed); otherwise throws
// std::invalid_argument ("Type mismatch"). Rounds as above.
std::int16_t CInt(std::string_view text);
std::int32_t CLng(std::string_view text);

// Remove blanks (code 32) only: tabs and NULs stay.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Fixed-length string assignment: padded with blanks to `length` bytes, or cut.
std::string FixStr(std::string_view s, std::size_t length);

} // namespace forms
