#pragma once
// Byte scripts for the VT engine and a text summary of what it made of them (non-empty rows,
// reverse and line-drawn cells, cursor, modes, answers), so runs can be compared.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "emucfg/vt/engine.h"
#include "platform/core/codepage.h"

namespace emucfg::vt::test {

struct Recorder : VtObserver {
    int cells = 0, cursor = 0, screens = 0, bells = 0;
    void cellsChanged(int, int, int) override { ++cells; }
    void cursorMoved(int, int) override { ++cursor; }
    void screenChanged() override { ++screens; }
    void bell() override { ++bells; }
};

// The row as the screen shows it, in UTF-8: a pair as its one character, a single cell as its
// byte read alone in `codePage` (a lead byte alone reads as U+FFFD), an empty cell as '.', trailing
// empty cells left out; a second half without its first as '#'.
inline std::string shownRow(const VtScreen& s, int row, const char* codePage) {
    std::string out;
    int last = kColumns - 1;
    while (last >= 0 && s.charAt(row, last) == 0) --last;
    for (int c = 0; c <= last; ++c) {
        const auto ch = static_cast<char>(s.charAt(row, c));
        if (s.halfAt(row, c) == kFirstHalf && c + 1 < kColumns && s.halfAt(row, c + 1) == kSecondHalf) {
            const char pair[2] = {ch, static_cast<char>(s.charAt(row, c + 1))};
            out += platform::codepage::toUtf8(std::string_view(pair, 2), codePage);
            ++c;
        } else if (s.halfAt(row, c) != kSingle) {
            out += '#';
        } else {
            out += ch == 0 ? std::string(".") : platform::codepage::toUtf8(std::string_view(&ch, 1), codePage);
        }
    }
    return out;
}

// One row as text: empty cells as '.', bytes outside ASCII as {XX}.
inline std::string rowText(const VtScreen& s, int row) {
    std::string out;
    int last = kColumns - 1;
    while (last >= 0 && s.charAt(row, last) == 0) --last;
    for (int c = 0; c <= last; ++c) {
        const auto ch = s.charAt(row, c);
        if (ch == 0) out += '.';
        else if (ch < 0x20 || ch > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "{%02X}", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

inline std::string describe(const VtEngine& e, const std::string& replies = {}) {
    const VtScreen& s = e.screen();
    std::string out;
    char buf[160];
    for (int r = 0; r < 25; ++r) {
        const std::string t = rowText(s, r);
        std::string marks;
        if (r < kRows)
            for (int c = 0; c < kColumns; ++c) {
                if (s.reverseAt(r, c)) marks += " R" + std::to_string(c);
                if (s.lineDrawnAt(r, c)) marks += " L" + std::to_string(c);
                if (s.halfAt(r, c) == kFirstHalf) marks += " W" + std::to_string(c);   // a pair from here
                if (s.halfAt(r, c) == kSecondHalf && (c == 0 || s.halfAt(r, c - 1) != kFirstHalf))
                    marks += " ?" + std::to_string(c);   // a second half alone: never right
            }
        if (!t.empty() || !marks.empty()) out += std::to_string(r) + ":" + t + marks + "\n";
    }
    std::snprintf(buf, sizeof buf,
                  "cursor %d,%d region %d-%d abs %d rev %d ins %d wrap %d ack %d nl %d echo %d caret %d sets %c%c%d\n",
                  s.cursorRow, s.cursorColumn, s.regionTop, s.regionBottom, s.absoluteAddressing, s.reverseFlag,
                  s.insertMode, s.autoWrap, s.applicationCursorKeys, s.newLineMode, s.remoteEcho, s.caretVisible,
                  s.g0, s.g1, s.shiftedOut);
    out += buf;
    if (!replies.empty()) out += "replies " + replies + "\n";
    return out;
}

inline std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == 0x1B) out += "ESC ";
        else if (c < 0x20 || c > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%02X ", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
            out += ' ';
        }
    }
    return out;
}

} // namespace emucfg::vt::test
