/*
 * Turns strings, numbers and paths into pieces of generated text. Each function returns a new
 * string and leaves its input untouched. Only delimiter_text reads the shared project, handing the
 * start-up block's codes and count to codes_text.
 */
#include "generator/text.h"

#include <algorithm>

#include "generator/project.h"
#include "platform/core/codepage.h"

namespace generator {

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // A backslash is a character of its own, never the second byte of a double-byte character
    // (95 5C); a double quote (22) is never one.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t hit = platform::codepage::findChar(text, "\\\"", from);
        const std::size_t stop = hit == std::string_view::npos ? text.size() : hit;
        out.append(text.substr(from, stop - from));
        if (hit == std::string_view::npos) break;
        out += text[hit] == '"' ? "\\\"" : "\\\\";
        from = hit + 1;
    }
    return out;
}

std::string int_to_text(int64_t n) { return std::to_string(n); }

std::string dir_of_path(std::string_view path) {
    const auto slash = path.rfind('/');
    // "a/b/c.txt" gives "a/b"; "/x" gives "", the same as a path without a slash.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string codes_text(const int16_t* codes, int count) {
    std::string out;
    // The clamp bounds the read of codes: a count of 5 reads three entries, -1 none. The mask
    // keeps the low byte, so 0x0109 becomes 0x09.
    for (int i = 0; i < std::clamp(count, 0, kDelimiters); ++i) out += static_cast<char>(codes[i] & 0xff);
    return out;
}

std::string delimiter_text() {
    const KitStartup& s = kit().Startup;
    return codes_text(s.Delimiter_ASCII, s.Delimiter);
}

std::string kit_text(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

} // namespace generator
