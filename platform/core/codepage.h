#pragma once
// The system's ANSI code page. Project files and the wire hold texts as bytes of this code page;
// widgets show them as Unicode (UTF-8 here).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::codepage {

// "cp1252", "cp932", "cp936", "cp949" or "cp950" (or "cp1253" when pinned or set by
// CORVANE_CODEPAGE). CORVANE_CODEPAGE overrides the locale.
std::string current();
// Tests and programs may pin the code page for the rest of the process ("" goes back to automatic).
void setCurrent(const std::string& name);

bool isDoubleByte();
// True when b starts a double-byte character in the current code page.
bool isLeadByte(unsigned char b);

// Byte length of a character that starts at text[pos] (1 or 2): a lead byte pairs only with a real
// second byte of the code page, so a lead byte at the end, or before a CR or a delimiter, is 1.
std::size_t charLen(std::string_view text, std::size_t pos);
// Byte length of the longest front of `text` made of whole characters that takes at most `limit`
// bytes: a cut there never leaves half of a double-byte character.
std::size_t wholeCharsWithin(std::string_view text, std::size_t limit);

// A terminal screen in a double-byte code page keeps, beside each cell, what the cell holds of its
// character: a two-byte character takes two cells, its lead byte in the first half and its trail
// byte in the second. Other values (a screen's own marks) are cells of their own.
enum CellHalf : std::uint8_t { kSingle = 0, kFirstHalf = 1, kSecondHalf = 2 };
struct CellRun {
    std::size_t from, to;   // [from, to)
};
// The cells [from, to) of a line of halves in reading order are about to change: the run widened
// over the other half of a character that it cuts at either end. A character is never cut in two:
// the caller blanks the cells the run gained (or, when it moves the run's cells as a block, both
// halves of each character cut).
CellRun wholeCharacters(std::span<const std::uint8_t> halves, std::size_t from, std::size_t to);

// Position of the first `delimiter` at or after `from` that stands as a character of its own, npos
// when none. In a double-byte code page the second byte of a character is stepped over: 5C is the
// second byte of 95 5C as well as the backslash, and 7C that of 83 7C as well as "|". A lead byte
// followed by a byte that cannot be a second byte is a character alone. `from` must start a
// character (0, or just after an earlier delimiter). In a single-byte code page every byte counts,
// as find() does.
std::size_t findChar(std::string_view text, char delimiter, std::size_t from = 0);
// The same for the first of several delimiters (find_first_of by characters).
std::size_t findChar(std::string_view text, std::string_view delimiters, std::size_t from = 0);

// True when every byte is below 0x80: ASCII reads the same in every code page we know, so such a
// text needs no code page looked up and nothing converted (its ANSI bytes are its UTF-8).
bool allAscii(std::string_view s);

// ANSI bytes to UTF-8. cp1252 maps all 256 byte values (the five unassigned ones to U+0081 ...).
// A byte or pair the code page has no character for becomes U+FFFD; a byte after a lone lead byte
// is read as itself.
std::string toUtf8(std::string_view ansi);
// True when every character of `ansi` is one the code page has: no lone lead byte, no unassigned
// byte or pair (what toUtf8 would give as U+FFFD). ASCII costs one scan.
bool isReadable(std::string_view ansi);
// Bytes of a named code page ("cp1252", "cp1253", "cp932", "cp936", "cp949", "cp950"; "1253" and
// "windows-1253" name the same) to UTF-8, whatever the current code page is; an unknown name is
// read as cp1252. For text that carries its own code page, such as a host screen.
std::string toUtf8(std::string_view bytes, std::string_view codePage);
// True when b starts a double-byte character of the named code page.
bool isLeadByte(unsigned char b, std::string_view codePage);
// True when b may follow a lead byte in a double-byte character of the named code page (never for
// a single-byte code page).
bool isTrailByte(unsigned char b, std::string_view codePage);
// UTF-8 to ANSI bytes; characters the code page lacks become `replacement`.
std::string fromUtf8(std::string_view utf8, char replacement = '?');
// UTF-8 to ANSI bytes, or nothing when the bytes do not read back as every character typed (one the
// code page lacks, or one it holds only as a look-alike): for a name or a setting that must not be
// saved as anything but what the user typed.
std::optional<std::string> fromUtf8Exact(std::string_view utf8);

// File-system names are UTF-8 whatever the code page. A path kept as code-page bytes (a settings
// file, a record) reaches the disk through pathFromAnsi; a path the user typed (the model's UTF-8
// text) through pathFromText. Neither ever hands the code-page bytes to the file system.
std::filesystem::path pathFromAnsi(std::string_view ansi);
std::filesystem::path pathFromText(std::string_view utf8);

} // namespace platform::codepage
