#pragma once
// Names of byte codes as the configurator shows runs of codes (prefix and suffix codes, host key
// codes, beeper sequences, scanner commands, WEP keys), and the names of terminal keys.
// These tables are the configurator's own; the designer's key name table differs from them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace emucfg {

// Laid out as 16 rows by 16 columns: row = low nibble, column = high nibble.
std::string_view CharCodeName(std::uint8_t code);
std::string_view HexCodeName(std::uint8_t code);
inline constexpr int CodeAt(int column, int row) { return 16 * column + row; }

// Grid modes: 0 character names (16 columns), 1 hexadecimal names, 2 character names, 8 columns.
enum GridMode : int { kGridChars = 0, kGridHex = 1, kGridChars7Bit = 2 };

// Appends the names of the first `count` codes, each followed by a blank (hexadecimal names in
// mode 1; outside mode 1 the run ends at the first code 0). Returns the number of names written.
int CodesToNames(std::span<const std::uint8_t> codes, int count, int mode, std::string& out);

// The length of a 10-byte run without its trailing zero pairs: 10, 8, 6, 4, 2 or 0.
int KeyCodeLength(std::span<const std::uint8_t> codes);

// Terminal key codes 0-10: "Disable", "FN+1" ... "FN+9", "FN+0"; others read "Disable".
std::string_view TerminalKeyName(int code);

// Modifier names of a key slot: 0 "nil", 1 "Shift", 2 "Alt" (others "nil").
std::string_view ModifierName(int modifier);

} // namespace emucfg
