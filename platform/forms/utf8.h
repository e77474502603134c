#pragma once
// Character positions in UTF-8 texts (the model counts characters, not bytes).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/utf8.h"

namespace forms::utf8 {

inline bool isCont(unsigned char c) { return (c & 0xC0) == 0x80; }

inline int length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += !isCont(c);
    return n;
}

// Byte offset of character `index` (the size for an index at or past the end).
inline std::size_t offset(std::string_view s, int index) {
    if (index <= 0) return 0;
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isCont(static_cast<unsigned char>(s[i]))) {
            if (n == index) return i;
            ++n;
        }
    }
    return s.size();
}

inline std::string substr(std::string_view s, int start, int count) {
    std::size_t a = offset(s, start), b = offset(s, start + count);
    return std::string(s.substr(a, b - a));
}

inline std::string encode(int cp) {
    std::string out;
    platform::utf8::append(out, cp < 0 ? char32_t(0xFFFD) : char32_t(cp));
    return out;
}

// Code points of a text; a malformed byte stands for itself (as Latin-1).
inline std::vector<int> decode(std::string_view s) {
    std::vector<int> out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        int cp = n <= 0 ? c : c & (0x3F >> n);
        bool ok = n >= 0;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + k >= s.size() || !isCont(static_cast<unsigned char>(s[i + k]))) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += std::size_t(n) + 1;
        }
    }
    return out;
}

} // namespace forms::utf8
