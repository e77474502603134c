#pragma once
// Profile files: "[section]" headers and "key=value" lines, read and written with the rules
// that the suite's settings and language files were made for.
//
// Reading: a missing file, section or key gives the default; a key present with an empty value
// gives ""; section and key names match without regard to case; blanks around names and values
// are trimmed; one pair of enclosing double quotes is removed; the value is cut at the first NUL
// and at maxBytes (never inside a double-byte character); of two equal keys the first wins;
// CRLF or LF line ends, with or without a UTF-8 byte-order mark.
//
// Writing: creates the file, the section or the key as needed and replaces an existing value,
// keeping every other byte of the file; CR and LF in a value are written as blanks. The file is
// written to a temporary file in the same folder and renamed over the old one.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::ini {

inline constexpr std::size_t kMaxValueBytes = 254;

std::string getString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t maxBytes = kMaxValueBytes);

// False when the file cannot be written, or when the section or key name could not be stored
// as given (empty, or holding a line break, a NUL, "]" in a section, "=" in a key, a key
// beginning with "[", or a name whose last byte would pair with the "]" or "=" after it, such as
// a lone lead byte in a double-byte code page).
bool putString(const std::filesystem::path& path, std::string_view section, std::string_view key,
               std::string_view value);

// The same rules on a file's contents already in memory.
std::string getFromText(std::string_view contents, std::string_view section, std::string_view key,
                        std::string_view defaultValue, std::size_t maxBytes = kMaxValueBytes);
// Sets one value in contents held in memory; false (contents unchanged) when a name cannot be stored.
bool putToText(std::string& contents, std::string_view section, std::string_view key, std::string_view value);

} // namespace platform::ini
