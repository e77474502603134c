#pragma once
// The application template: a wireless project file read as the server needs it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dbm {

inline constexpr std::size_t kFormBlockSize = 567;
inline constexpr std::size_t kLookupBlockSize = 201;
using FormBlock = std::array<std::uint8_t, kFormBlockSize>;
using LookupBlock = std::array<std::uint8_t, kLookupBlockSize>;

// Opens the template at `path` (the file system's UTF-8; the open dialog asks when it is empty) into
// the model, which keeps the path in the code page. Answers the path, or "" on cancel or failure
// (after its message).
std::string OpenATF(const std::string& path);

// One form or lookup block into its record: 0 not used, 1 read and counted, 2 invalid (message
// shown with `title`).
int GetAtfFormProperty(int form, const FormBlock& block, std::string_view title);
int GetAtfLookupProperty(int lookup, const LookupBlock& block, std::string_view title);

// The tag test: a first character "C"; "CrwS" and "CrwX" tags not below version 1.11.
bool TemplateTagAccepted(std::string_view tag);

// The lookup field and update action of a form field's lookup code.
struct LookupCode {
    std::uint8_t field, action;
};
LookupCode DecodeLookupCode(std::uint8_t code);

// Texts of the blocks. A prompt or field name on a double-byte code page follows the pair rule (a
// byte of 0x80 or more takes the next byte with it; a half-width katakana byte stands alone in a
// field name on a Japanese system); on a single-byte code page each byte is a character.
std::string DecodeBlockText(const std::uint8_t* bytes, std::size_t size, bool pairRule, bool halfWidthAlone);

} // namespace dbm
