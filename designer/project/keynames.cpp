/*
 * Translates between one-byte codes and their display names through a 16 by 16 grid. nameOf works
 * out each name, the grid is built once on first use, and both lookups then read that shared copy,
 * so the two directions cannot disagree.
 */
#include "designer/project/keynames.h"

namespace designer {
namespace {

std::string nameOf(int code) {
    static constexpr const char* kLow[] = {
        "",     "Ins", "Del", "Home", "End", "Up",  "Down", "Left", "BS",  "HT",  "LF",
        "Right", "PgUp", "Enter", "PgDn", "F1", "F2", "F3",  "F4",   "F5",  "F6",  "F7",
        "F8",   "F9",  "F10", "F11",  "F12", "ESC", "Exec", "",     "",    "",    "SP"};
    if (code <= 32) return kLow[code];
    if (code == 34) return "\\";     // the double quote is shown as one backslash
    if (code == 92) return "\\\\";   // and the backslash as two
    if (code < 127) return std::string(1, static_cast<char>(code));
    if (code == 127) return "DEL";
    return std::to_string(code);
}

const CodeNameGrid& table() {
    static const CodeNameGrid t = [] {
        CodeNameGrid g;
        FillCodeNameTable(g);
        return g;
    }();
    return t;
}

} // namespace

void FillCodeNameTable(CodeNameGrid& table) {
    // Code 0x41 (65, \"A\") lands in row 1, column 4; the lookups split a code the same way.
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) table[r][c] = nameOf(c * 16 + r);
}

std::string CodeName(int code) {
    if (code < 0 || code > 255) return {};
    return table()[code % 16][code / 16];
}

int CodeOfName(std::string_view name) {
    // Without this, an empty name would match code 0, whose name is empty.
    if (name.empty()) return -1;
    for (int code = 0; code < 256; ++code)
        if (table()[code % 16][code / 16] == name) return code;
    return -1;
}

} // namespace designer
