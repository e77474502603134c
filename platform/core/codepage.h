#pragma once
// The system's ANSI code page. Project files and the wire hold texts as bytes of this code page;
// widgets show them as Unicode (UTF-8 here).
#include <string>
#include <string_view>

namespace platform::codepage {

// "cp1252", "cp932", "cp936", "cp949" or "cp950". CORVANE_CODEPAGE overrides the locale.
std::string current();
// Tests and programs may pin the code page for the rest of the process ("" goes back to automatic).
void setCurrent(const std::string& name);

bool isDoubleByte();
// True when b starts a double-byte character in the current code page.
bool isLeadByte(unsigned char b);

// Byte length of a character that starts at text[pos] (1 or 2; 1 for a lead byte at the end).
std::size_t charLen(std::string_view text, std::size_t pos);
// Byte length of the longest front of `text` made of whole characters that takes at most `limit`
// bytes: a cut there never leaves half of a double-byte character.
std::size_t wholeCharsWithin(std::string_view text, std::size_t limit);

// ANSI bytes to UTF-8. cp1252 maps all 256 byte values (the five unassigned ones to U+0081 ...).
std::string toUtf8(std::string_view ansi);
// UTF-8 to ANSI bytes; characters the code page lacks become `replacement`.
std::string fromUtf8(std::string_view utf8, char replacement = '?');

} // namespace platform::codepage
