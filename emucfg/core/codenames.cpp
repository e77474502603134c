/*
 * Gives display names to byte codes and terminal keys. Character and hexadecimal names come from
 * two 256-entry tables built together on first use, and runs of codes are turned into text by
 * looking up each byte there. The returned views point into static storage, so they stay valid
 * after the call.
 */
#include "emucfg/core/codenames.h"

#include <algorithm>
#include <array>
#include <string>

namespace emucfg {

namespace {

// The position in the list is the code itself, so an entry must not be inserted or removed: Enter
// stands at 13 and ESC at 27. The assertion catches a changed length but not a changed order.
constexpr std::string_view kControlNames[] = {
    "",    "Ins", "Del", "Home", "End", "Up",  "Down", "Left", "BS",  "HT",
    "LF",  "Right", "PgUp", "Enter", "PgDn", "F1", "F2", "F3", "F4", "F5",
    "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12", "ESC", "Exec"};
static_assert(std::size(kControlNames) == 0x1D);

struct Tables {
    std::array<std::string, 256> chars;
    std::array<std::string, 256> hex;
};

const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        static const char digits[] = "0123456789ABCDEF";
        // The counter is an int because an 8-bit one could never reach 256.
        for (int c = 0; c < 256; ++c) {
            auto& name = t.chars[static_cast<std::size_t>(c)];
            if (c < 0x1D) name = kControlNames[c];
            else if (c < 0x20) name = "";
            else if (c == 0x20) name = "SP";
            else if (c < 0x7F) name = std::string(1, static_cast<char>(c));
            else if (c == 0x7F) name = "DEL";
            else name = std::to_string(c);
            // Both digits are taken from the code's nibbles: 0x3C gives 3 and C.
            t.hex[static_cast<std::size_t>(c)] = {digits[c >> 4], digits[c & 15]};
        }
        return t;
    }();
    return t;
}

constexpr std::string_view kKeyNames[] = {"Disable", "FN+1", "FN+2", "FN+3", "FN+4", "FN+5",
                                          "FN+6",    "FN+7", "FN+8", "FN+9", "FN+0"};

} // namespace

std::string_view CharCodeName(std::uint8_t code) { return tables().chars[code]; }
std::string_view HexCodeName(std::uint8_t code) { return tables().hex[code]; }

int CodesToNames(std::span<const std::uint8_t> codes, int count, int mode, std::string& out) {
    // A negative count becomes 0 and one that is too large stops at the end of the span.
    const int n = std::clamp(count, 0, static_cast<int>(codes.size()));
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint8_t c = codes[static_cast<std::size_t>(i)];
        if (mode != kGridHex && c == 0) break;
        out += mode == kGridHex ? HexCodeName(c) : CharCodeName(c);
        out += ' ';
        ++written;
    }
    return written;
}

int KeyCodeLength(std::span<const std::uint8_t> codes) {
    // Clearing the low bit makes the length even, so the loop always compares whole pairs. Zeros
    // inside the run survive: 1E 07 00 05 followed by zeros gives 4, and 0E 00 gives 2.
    int n = static_cast<int>(std::min<std::size_t>(codes.size(), 10)) & ~1;
    while (n > 0 && codes[static_cast<std::size_t>(n - 1)] == 0 && codes[static_cast<std::size_t>(n - 2)] == 0) n -= 2;
    return n;
}

std::string_view TerminalKeyName(int code) {
    return code >= 0 && code <= 10 ? kKeyNames[code] : kKeyNames[0];
}

std::string_view ModifierName(int modifier) {
    static constexpr std::string_view names[] = {"nil", "Shift", "Alt"};
    return modifier >= 0 && modifier < 3 ? names[modifier] : names[0];
}

} // namespace emucfg
