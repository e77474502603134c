// Our engine against libvterm as an independent VT100 engine: the same byte streams fed to both at
// 24 x 80 with UTF-8 off, compared per cell (character, with empty and blank alike; reverse) and
// by cursor. Before each stream libvterm is brought to our reset state (tab stops at 7, 15, ...,
// 79; auto wrap off).
//
// Where our engine differs from a VT100 on purpose (it behaves as the terminal's own client, whose
// captured screens must match), the streams that show it are listed below with the difference and
// left out of the comparison; the test checks that each of them still does differ.
#include <gtest/gtest.h>

extern "C" {
#include <vterm.h>
}

#include <map>
#include <set>
#include <string>

#include "emucfg/vt/tests/script.h"

namespace emucfg::vt {
namespace {

// The characters libvterm shows for our line-drawing bytes (several of its glyphs share our "-"
// and "_").
bool sameCharacter(std::uint8_t ours, bool drawn, std::uint32_t theirs) {
    if (ours == 0) ours = ' ';
    if (theirs == 0) theirs = ' ';
    if (!drawn) return ours == theirs;
    static const std::map<std::uint8_t, std::set<std::uint32_t>> box = {
        {0xD9, {0x2518}}, {0xBF, {0x2510}}, {0xDA, {0x250C}}, {0xC0, {0x2514}}, {0xC5, {0x253C}},
        {0xC3, {0x251C}}, {0xB4, {0x2524}}, {0xC1, {0x2534}}, {0xC2, {0x252C}}, {0xB3, {0x2502}},
        {'-', {0x23BA, 0x23BB, 0x2500}}, {'_', {0x23BC, 0x23BD}},
    };
    const auto it = box.find(ours);
    return it == box.end() ? ours == theirs : it->second.count(theirs) > 0;
}

// The first difference between the two engines after `stream`, or empty.
std::string compare(const std::string& stream) {
    VtEngine ours;
    ours.feed(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()));

    VTerm* vt = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    std::string reset = "\x1b[?7l\x1b[3g";
    for (int c = 7; c < kColumns; c += 8) reset += "\x1b[1;" + std::to_string(c + 1) + "H\x1bH";
    reset += "\x1b[H";
    vterm_input_write(vt, reset.data(), reset.size());
    vterm_input_write(vt, stream.data(), stream.size());

    std::string diff;
    const VtScreen& s = ours.screen();
    for (int r = 0; r < kRows && diff.empty(); ++r)
        for (int c = 0; c < kColumns && diff.empty(); ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
            const bool sameChar = sameCharacter(s.charAt(r, c), s.lineDrawnAt(r, c), cell.chars[0]);
            if (!sameChar || s.reverseAt(r, c) != (cell.attrs.reverse != 0)) {
                char buf[128];
                std::snprintf(buf, sizeof buf, "cell %d,%d: ours %02X%s, libvterm U+%04X%s", r, c, s.charAt(r, c),
                              s.reverseAt(r, c) ? " reverse" : "", cell.chars[0], cell.attrs.reverse ? " reverse" : "");
                diff = buf;
            }
        }
    if (diff.empty()) {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        // A pending wrap stands at column 80 here, at 79 there.
        const int col = std::min(s.cursorColumn, kColumns - 1);
        if (pos.row != s.cursorRow || pos.col != col)
            diff = "cursor: ours " + std::to_string(s.cursorRow) + "," + std::to_string(col) + ", libvterm " +
                   std::to_string(pos.row) + "," + std::to_string(pos.col);
    }
    vterm_free(vt);
    return diff;
}

std::string numberedLines(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + " of the scrolling text\r\n";
    return out;
}

// A full-screen program redrawing: clear, title in reverse, a box in line drawing, fields, a
// status line, partial updates with erase-in-line and cursor moves.
std::string redraw(int variant) {
    std::string out = "\x1b[H\x1b[J\x1b[7m" + std::string(" Orders ") + std::string(72, ' ') + "\x1b[m";
    out += "\x1b[3;5H\x1b(0lqqqqqqqqqqqqqqqqqqqk\x1b(B";
    for (int r = 4; r < 10; ++r)
        out += "\x1b[" + std::to_string(r) + ";5H\x1b(0x\x1b(B item " + std::to_string(r + variant) +
               "            \x1b(0x\x1b(B";
    out += "\x1b[10;5H\x1b(0mqqqqqqqqqqqqqqqqqqqj\x1b(B";
    out += "\x1b[12;1HQuantity: \x1b[7m     \x1b[m\x1b[12;11H42";
    out += "\x1b[24;1H\x1b[7mF3=Exit  F12=Cancel\x1b[m\x1b[K";
    out += "\x1b[6;12H\x1b[K\x1b[6;12Hchanged\x1b[20;1H\x1b[2K\x1b[12;11H";
    return out;
}

struct Stream {
    const char* name;
    std::string bytes;
};

std::vector<Stream> streams() {
    return {
        {"plain text", "Hello, world.\r\nSecond line\r\n\tTabbed\ttwice\r\n"},
        {"plain text past the right margin", std::string(100, 'x') + "\r\nnext"},
        {"scrolling", numberedLines(60)},
        {"scrolling with reverse lines", "\x1b[7m" + numberedLines(10) + "\x1b[m" + numberedLines(20)},
        {"full-screen redraw", redraw(0)},
        {"full-screen redraw twice", redraw(0) + redraw(3)},
        {"cursor movement", "\x1b[10;10HX\x1b[3AY\x1b[2BZ\x1b[5CW\x1b[4DV\x1b[99;99HE\x1b[1;1H\x1b[2;2f*"},
        {"erase in line and display", "abcdefgh\r\nijklmnop\x1b[1;4H\x1b[K\x1b[2;3H\x1b[J"},
        {"erase whole display keeps the cursor", "abc\r\ndef\x1b[2;2H\x1b[2J"},
        {"insert and delete characters", "abcdefgh\x1b[1;3H\x1b[2@\x1b[1;6H\x1b[3P\x1b[1;1H\x1b[2X"},
        {"insert and delete lines", numberedLines(20) + "\x1b[5;1H\x1b[3L\x1b[10;1H\x1b[2M"},
        {"index, reverse index and next line", "top\x1bM\x1bMnew\x1b" "Dx\x1b" "Ey" + numberedLines(30) + "\x1b" "D\x1bM"},
        {"save and restore the cursor", "\x1b[5;5H\x1b" "7\x1b[10;10Hx\x1b" "8y\x1b[1;1Hz"},
        {"character sets and shifts", "\x1b)0a\x0eqqq\x0f" "b\x1b(0lqk\x1b(Bc"},
        {"insert mode", "abcdef\r\x1b[4hXY\x1b[4lZ"},
        {"line feed, vertical tab and form feed", "a\nb\x0b" "c\x0c" "d\r\n\x1b[20hx\ny\x1b[20l"},
        {"backspace and carriage return", "abc\b\bX\rY\b\bZ"},
        {"DECALN", "\x1b#8\x1b[12;40Hcentre"},
        {"column and row absolute", "\x1b[5d\x1b[20GA\x1b[2dB\x1b[1GC"},
        {"cancel inside a sequence", "\x1b[12\x18" "AB\x1b[3;\x1a" "CD"},
        // OSC and DCS (this libvterm reads APC, PM and SOS as text).
        {"control strings", "ab\x1b]0;title\x07" "cd\x1b]2;x\x1b\\ef\x1bPzz\x1b\\gh"},
        {"auto wrap on", "\x1b[?7h" + std::string(170, 'w') + "!"},
        // The kept differences.
        {"tab stop set in one row", "\x1b[1;4H\x1bH\r\n\tx"},
        {"region set", numberedLines(5) + "\x1b[5;10r\x1b[2;2Hx"},
        {"erase line to the cursor", "abcdef\x1b[1;4H\x1b[1K"},
        {"erase whole line", "abcdef\x1b[1;4H\x1b[2K"},
        {"erase display to the cursor", "abc\r\ndef\x1b[2;2H\x1b[1J"},
        {"8-bit control bytes", "a\x85" "b\x84" "c"},
        {"reverse off", "\x1b[7mab\x1b[27mcd"},
    };
}

// Each kept difference and the streams it excludes.
const std::map<std::string, std::string> kKept = {
    {"tab stop set in one row", "tab stops are per row; HTS sets one in the cursor's row only"},
    {"region set", "DECSTBM turns absolute addressing off and puts the cursor on the region's first line; CUP "
                   "then counts from the region top"},
    {"erase line to the cursor", "EL 1 leaves the cursor in column 0"},
    {"erase whole line", "EL 2 leaves the cursor in column 0"},
    {"erase display to the cursor", "ED 1 leaves the cursor in column 0"},
    {"8-bit control bytes", "8-bit bytes are written as characters (0x9B alone is CSI)"},
    {"reverse off", "SGR 7 and 0 only: 27 does not end reverse"},
};

TEST(VtAgainstLibvterm, SameScreensAndCursor) {
    for (const auto& s : streams()) {
        const std::string diff = compare(s.bytes);
        if (kKept.count(s.name)) EXPECT_NE(diff, "") << s.name << ": listed as kept (" << kKept.at(s.name)
                                                     << ") but the engines agree";
        else EXPECT_EQ(diff, "") << s.name;
    }
}

} // namespace
} // namespace emucfg::vt
