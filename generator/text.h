#pragma once
// Text helpers of the generated program text, and the one accessor through which the writers
// take texts from the project.
#include <cstdint>
#include <string>
#include <string_view>

namespace generator {

// Every backslash doubled, then a backslash before every double quote.
std::string escape_text(std::string_view text);
// Plain signed decimal.
std::string int_to_text(int64_t n);
// The path without its last "/" and what follows; "" when it holds no "/".
std::string dir_of_path(std::string_view path);
// The characters whose codes are the first `Delimiter` entries of the start-up block's
// Delimiter_ASCII (at most three), each code one 8-bit character; "" below 1.
std::string delimiter_text();
// The characters of `count` codes (clamped to 0-3), each taken as one 8-bit character.
std::string codes_text(const int16_t* codes, int count);

// A name, caption, prompt, message or password of the project as the writers put it into the
// generated text: CR and LF become blanks, since they would break a string literal or add a
// false table to a header file.
std::string kit_text(std::string_view text);

} // namespace generator
