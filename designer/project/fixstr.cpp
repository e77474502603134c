#include "designer/project/fixstr.h"

#include <algorithm>
#include <cstring>

#include "designer/project/text.h"
#include "platform/core/codepage.h"

namespace designer::fixstr {

std::string text(const char* field, std::size_t n) {
    const void* nul = std::memchr(field, '\0', n);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : n);
}

void fit(char* field, std::size_t n, std::string_view txt, int width) {
    std::memset(field, 0, n);
    if (txt.empty() || width <= 0 || n == 0) return;
    const auto w = static_cast<std::size_t>(width);

    if (w <= n) {
        // At the field's own length the last byte gives way to a NUL: fitting one byte narrower
        // gives the same bytes and never leaves the front half of a double-byte character.
        std::string f(n, '\0');
        FitFixStr(f, txt, static_cast<int>(w == n ? n - 1 : w));
        std::memcpy(field, f.data(), std::min(n, f.size()));
        return;
    }
    // Wider than the field: the text padded with blanks fills the field, cut at a character
    // boundary; what does not fit is dropped.
    std::string t(txt.substr(0, platform::codepage::wholeCharsWithin(txt, n)));
    if (txt.size() < n) t.append(n - txt.size(), ' ');
    std::memcpy(field, t.data(), t.size());
}

} // namespace designer::fixstr
