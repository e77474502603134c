// Double-byte characters on the 5250 screen, in each host language that has them: how the engine
// marks the cells, what they hold, what the view paints from them, what the capture writes and what
// a reply sends back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "emucfg/core/screens.h"
#include "emucfg/tn5250/codes.h"
#include "emucfg/tn5250/codetables.h"
#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/tests/script.h"
#include "platform/core/codepage.h"

namespace emucfg::tn5250 {
namespace {

using test::Bytes;
using test::cat;
using test::hexOf;
using test::record;

const Bytes WTD_KEEP = {kEscape, command::kWriteToDisplay, 0x00, 0x48};   // unlocked, cursor left as is
const Bytes READ_MDT = {kEscape, command::kReadMdtFields, 0x00, 0x08};

// A host language with two characters of its double-byte table.
struct Language {
    int language;
    const char* codePage;
    std::array<std::uint8_t, 2> pc1, pc2;   // their PC bytes
    const char* char1;
    const char* char2;
};
const Language kLanguages[] = {
    {1, "cp950", {0xA4, 0xA4}, {0xA4, 0xE5}, "\u4E2D", "\u6587"},   // 中文 in Big5
    {2, "cp936", {0xD6, 0xD0}, {0xCE, 0xC4}, "\u4E2D", "\u6587"},   // 中文 in GB 2312
    {3, "cp949", {0xC7, 0xD1}, {0xB1, 0xB9}, "\uD55C", "\uAD6D"},   // 한국 in code page 949
    {4, "cp932", {0x93, 0xFA}, {0x96, 0x7B}, "\u65E5", "\u672C"},   // 日本 in Shift-JIS
};
void PrintTo(const Language& l, std::ostream* os) { *os << l.codePage; }

// The host pairs of the two characters, and the host's bytes of what a case writes: "P1" and "P2"
// their pairs, "XX" a pair no table holds, anything else a hex byte.
struct Pairs {
    Bytes p1, p2;
    Bytes bytes(const std::string& pattern) const {
        Bytes out;
        std::size_t at = 0;
        while (at < pattern.size()) {
            const std::size_t end = std::min(pattern.find(' ', at), pattern.size());
            const std::string token = pattern.substr(at, end - at);
            if (token == "P1") out.insert(out.end(), p1.begin(), p1.end());
            else if (token == "P2") out.insert(out.end(), p2.begin(), p2.end());
            else if (token == "XX") out.insert(out.end(), {0xFE, 0xFE});
            else if (!token.empty()) out.push_back(static_cast<std::uint8_t>(std::stoi(token, nullptr, 16)));
            at = end + 1;
        }
        return out;
    }
};

// A record as it went on the wire: its doubled 0xFF bytes single again, IAC EOR left off.
Bytes unwire(const Bytes& wire) {
    Bytes rec;
    for (std::size_t i = 0; i + 2 < wire.size(); ++i) {
        rec.push_back(wire[i]);
        if (wire[i] == 0xFF) ++i;
    }
    return rec;
}

// A terminal of one host language: the engine, its keyboard and what it sent.
struct Terminal {
    Language lang;
    test::Replies replies;
    Tn5250Engine engine{&replies};
    Keyboard keyboard{engine};
    std::vector<Bytes> sent;
    Pairs pairs;
    int alarms = 0;

    explicit Terminal(const Language& l) : lang(l) {
        engine.hostLanguage = [n = l.language] { return n; };
        engine.alarm = [this] { ++alarms; };
        keyboard.send = [this](std::span<const std::uint8_t> w, std::span<const std::uint8_t>) { sent.emplace_back(w.begin(), w.end()); };
        const auto h1 = PcPairToHost(l.language, l.pc1[0], l.pc1[1]);
        const auto h2 = PcPairToHost(l.language, l.pc2[0], l.pc2[1]);
        EXPECT_TRUE(h1 && h2);
        if (h1) pairs.p1.assign(h1->begin(), h1->end());
        if (h2) pairs.p2.assign(h2->begin(), h2->end());
    }
    void cursorTo(int col, int row) {
        engine.screen().cursorColumn = col;
        engine.screen().cursorRow = row;
        engine.formatTable().current = FormatTableEntry{};
        engine.findFieldAtCursor();
    }
    // The marks of `n` cells: "." a character of its own, F and S a pair's halves, < and > the
    // cells of shift-out and shift-in.
    std::string marks(int col, int row, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) s += ".FS<>"[engine.screen().markAt(col + i, row)];
        return s;
    }
    Bytes cells(int col, int row, int n) const {
        Bytes b;
        for (int i = 0; i < n; ++i) b.push_back(engine.screen().charAt(col + i, row));
        return b;
    }
    // A row as the view paints it (its trailing blanks dropped).
    std::string painted(int row) const {
        const auto& s = engine.screen();
        const char* pairs = DoubleBytePcCodePage(lang.language);
        std::string text;
        for (int c = 0; c < kScreenColumns;) {
            const bool next = c + 1 < kScreenColumns;
            const ShownCell shown = CellShown(s.markAt(c, row), s.charAt(c, row), next ? s.markAt(c + 1, row) : -1,
                                              next ? s.charAt(c + 1, row) : 0, SingleBytePcCodePage(lang.language),
                                              pairs ? pairs : "");
            text += shown.text;
            c += shown.cells;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
    // The cells a case expects: "1" and "2" the two characters' PC bytes (two cells), "_" an empty
    // cell, any other character itself.
    Bytes expectedCells(const std::string& pattern) const {
        Bytes b;
        for (char c : pattern) {
            if (c == '1') b.insert(b.end(), lang.pc1.begin(), lang.pc1.end());
            else if (c == '2') b.insert(b.end(), lang.pc2.begin(), lang.pc2.end());
            else b.push_back(c == '_' ? 0 : static_cast<std::uint8_t>(c));
        }
        return b;
    }
    // What a case expects painted: "1" and "2" the two characters, "?" a replacement mark.
    std::string expectedText(const std::string& pattern) const {
        std::string t;
        for (char c : pattern) t += c == '1' ? lang.char1 : c == '2' ? lang.char2 : c == '?' ? "\uFFFD" : std::string(1, c);
        return t;
    }
};

struct CellsCheck {
    int col, row;         // 0-based
    const char* cells;    // Terminal::expectedCells
    const char* marks;    // Terminal::marks
};
struct RowCheck {
    int row;
    std::string text;   // Terminal::expectedText
};
struct Case {
    const char* name;
    std::string stream;                           // the Write To Display's orders and data (Pairs::bytes)
    std::function<void(Terminal&)> keys;           // what the user does then (may be empty)
    std::vector<CellsCheck> cells;
    std::vector<RowCheck> rows;
    std::string reply;   // after Enter with Read MDT Fields pending: the body after the header
    int alarms = 0;      // keys refused
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A field of eight cells from column 1 of row 13 (0-based), MDT off.
const std::string kField = "11 0E 01 1D 40 00 24 00 08";
// Keys pressed with the cursor at a column of row 13.
std::function<void(Terminal&)> keys(int column, std::vector<int> pressed) {
    return [column, pressed](Terminal& t) {
        t.cursorTo(column, 13);
        for (int k : pressed) t.keyboard.KeyToHost(k);
    };
}

const Case kCases[] = {
    {"pair_in_mid_row", "11 03 0B 0E P1 P2 0F E9", {}, {{10, 2, " 12 Z", "<FSFS>."}}, {{2, "           12 Z"}}, ""},
    {"pair_from_column_79", "11 04 4E 0E P1 0F", {}, {{77, 3, " 1", "<FS"}, {0, 4, " ", ">"}},
     {{3, std::string(78, ' ').append("1")}}, ""},
    // R6 at column 75, then SO, three characters and SI: the second one's lead byte falls in
    // column 80 and its trail byte at the next row's start.
    {"lead_byte_at_column_80", "11 06 4B D9 F6 0E P1 P2 P1 0F E9", {},
     {{74, 5, "R6 1", "..<FSF"}, {0, 6, "", "SFS>."}},
     {{5, std::string(74, ' ').append("R6 1?")}, {6, "?1 Z"}}, ""},
    {"shift_cells_at_row_start_and_end", "11 08 01 0E P1 0F 11 08 4D 0E P2 0F", {},
     {{0, 7, " 1 ", "<FS>"}, {76, 7, " 2 ", "<FS>"}}, {{7, std::string(" 1").append(74, ' ').append("2")}}, ""},
    // A pair no table holds goes back as the host sent it.
    {"unknown_pair", "11 0A 01 1D 48 00 24 00 06 0E XX 0F", {}, {{1, 9, " XX ", "<FS>"}}, {{9, "  XX"}},
     "0A 02 F1 11 0A 02 0E XX 0F"},
    // A character of its own never goes over a pair, a shift cell or a cell inside a run: the key is
    // refused (the alarm) and the field keeps its text (unmodified, it is not sent).
    {"typed_over_a_second_half", kField + " 0E P1 P2 0F", keys(3, {'Z'}), {{1, 13, " 12 ", "<FSFS>"}}, {}, "0E 04 F1", 1},
    {"typed_over_a_first_half", kField + " 0E P1 P2 0F", keys(2, {'Z'}), {{1, 13, " 12 ", "<FSFS>"}}, {}, "0E 03 F1", 1},
    {"typed_over_shift_out", kField + " 0E P1 P2 0F", keys(1, {'A'}), {{1, 13, " 12 ", "<FSFS>"}}, {}, "0E 02 F1", 1},
    {"typed_over_shift_in", kField + " 0E P1 P2 0F", keys(6, {'A'}), {{1, 13, " 12 ", "<FSFS>"}}, {}, "0E 07 F1", 1},
    // Shift-out and shift-in with empty cells between (MDT on): double-byte blanks.
    {"typed_inside_an_empty_run", "11 0E 01 1D 48 00 24 00 08 0E 11 0E 07 0F", keys(3, {'A'}),
     {{1, 13, " ____ __", "<....>.."}}, {}, "0E 04 F1 11 0E 02 0E 40 40 40 40 0F", 1},
    // End stops after the shift-in: the character goes after the run.
    {"typed_after_shift_in", kField + " 0E P1 P2 0F", keys(1, {key::End, 'A'}), {{1, 13, " 12 A_", "<FSFS>.."}},
     {{13, "  12 A"}}, "0E 09 F1 11 0E 02 0E P1 P2 0F C1"},
    // Delete before a run moves it left whole, shift cells and all.
    {"delete_before_a_run", kField + " C1 0E P1 0F C2", keys(1, {key::Delete}), {{1, 13, " 1 B___", "<FS>...."}},
     {{13, "  1 B"}}, "0E 02 F1 11 0E 02 0E P1 0F C2"},
    // Delete on a run's shift cell is refused while the run holds characters; an emptied run's two
    // shift cells go together.
    {"delete_on_a_shift_out", kField + " C1 0E P1 0F", keys(2, {key::Delete}), {{1, 13, "A 1 ___", ".<FS>..."}}, {},
     "0E 03 F1", 1},
    {"delete_on_a_shift_in", kField + " C1 0E P1 0F", keys(5, {key::Delete}), {{1, 13, "A 1 ___", ".<FS>..."}}, {},
     "0E 06 F1", 1},
    {"delete_on_an_emptied_run", kField + " C1 0E 0F C2", keys(2, {key::Delete}), {{1, 13, "AB______", "........"}},
     {}, "0E 03 F1 11 0E 02 C1 C2"},
    {"delete_on_a_second_half", kField + " C1 0E P1 0F", keys(4, {key::Delete}), {{1, 13, "A  _____", ".<>....."}},
     {{13, " A"}}, "0E 04 F1 11 0E 02 C1 0E 0F"},
    {"delete_on_the_shift_in_of_an_emptied_run", kField + " C1 0E P1 0F", keys(4, {key::Delete, key::Delete}),
     {{1, 13, "A_______", "........"}}, {}, "0E 03 F1 11 0E 02 C1"},
    // Backspace from the shift-in or the cell after it takes the run's last character; into a
    // shift-out that still opens characters it is refused.
    {"backspace_from_a_shift_in", kField + " C1 0E P1 0F", keys(5, {key::Backspace}), {{1, 13, "A  _____", ".<>....."}},
     {}, "0E 04 F1 11 0E 02 C1 0E 0F"},
    {"backspace_over_a_shift_in", kField + " C1 0E P1 0F", keys(6, {key::Backspace}), {{1, 13, "A  _____", ".<>....."}},
     {}, "0E 04 F1 11 0E 02 C1 0E 0F"},
    {"backspace_into_a_shift_out", kField + " C1 0E P1 0F", keys(3, {key::Backspace}), {{1, 13, "A 1 ___", ".<FS>..."}},
     {}, "0E 04 F1", 1},
    // Right adjust moves the run whole; only empty or blank cells of their own are trailing.
    {"right_adjust_moves_a_run_whole", "11 0E 01 1D 40 06 24 00 08 0E P1 0F", keys(5, {key::FieldPlus}),
     {{1, 13, "     1 ", "....<FS>"}}, {{13, "      1"}}, "0E 02 F1 11 0E 02 40 40 40 40 0E P1 0F"},
    {"right_adjust_zero_fill_after_a_run", "11 0E 01 1D 40 05 24 00 08 0E P1 0F C1", keys(6, {key::FieldPlus}),
     {{1, 13, "___ 1 A", "...<FS>."}}, {}, "0E 02 F1 11 0E 02 40 40 40 0E P1 0F C1"},
    {"right_adjust_from_inside_a_run", "11 0E 01 1D 40 06 24 00 08 0E P1 P2 0F", keys(4, {key::FieldPlus}),
     {{1, 13, "     1 ", "....<FS>"}}, {}, "0E 02 F1 11 0E 02 40 40 40 40 0E P1 0F"},
    // Field Exit inside a run ends the run there with a shift-in of its own; from its first
    // character the run goes whole, shift-out included.
    {"field_exit_on_a_first_characters_second_half", kField + " 0E P1 P2 0F", keys(3, {key::FieldPlus}),
     {{1, 13, "________", "........"}}, {}, "0E 02 F1 11 0E 02 40"},
    {"field_exit_inside_a_run", kField + " 0E P1 P2 0F", keys(4, {key::FieldPlus}), {{1, 13, " 1 ____", "<FS>...."}},
     {}, "0E 02 F1 11 0E 02 0E P1 0F"},
    {"field_exit_on_a_shift_in", kField + " 0E P1 P2 0F", keys(6, {key::FieldPlus}), {{1, 13, " 12 __", "<FSFS>.."}},
     {}, "0E 02 F1 11 0E 02 0E P1 P2 0F"},
    {"field_minus_inside_a_run", kField + " 0E P1 P2 0F", keys(5, {key::FieldMinus}), {{1, 13, " 1 ____", "<FS>...."}},
     {}, "0E 02 F1 11 0E 02 0E P1 0F"},
    // Erase input (CC1 4: null the input fields, MDT set) over a field whose last cell holds a
    // pair's first half (the pair written before the field was defined over it): the half outside
    // the field goes too.
    {"erase_input_over_pairs", "11 14 04 0E P1 11 14 01 1D 40 00 24 00 04 04 11 04 00",
     {}, {{1, 19, "_____", "....."}}, {}, "14 02 F1 11 14 02 40"},
    // Write Error Code To Window: a pair whole in the message line, and one whose second half would
    // fall past the screen's last column: blanks.
    {"error_text_with_a_pair", "04 22 10 14 0E P1 0F", {}, {{15, 23, " 1 ", "<FS>"}},
     {{23, std::string(16, ' ').append("1")}}, ""},
    {"error_text_pair_past_the_last_column", "04 22 4F 54 0E P1 0F", {}, {{78, 23, "  ", "<."}}, {{23, ""}}, ""},
    // The host's pairs in a field that was not the host's: a field that starts inside a run, and
    // a pair without a shift-out before it in its field go as the blanks they leave, never longer
    // than the field.
    {"field_starting_inside_a_run", "11 0E 01 0E P1 P2 0F 11 0E 03 1D 48 00 24 00 03", {}, {}, {},
     "0E 04 F1 11 0E 04 40 40 40"},
};

// Every field's reply, in each of its forms, holds no more bytes than the field has cells.
void expectRepliesFit(const Tn5250Engine& e) {
    for (const auto& f : e.formatTable().entries)
        for (const auto& [trimmed, zeroAsBlank] : {std::pair{false, true}, {true, true}, {true, false}})
            EXPECT_LE(e.fieldData(f, trimmed, zeroAsBlank).size(), f.length())
                << "field " << int(f.FieldNumber) << (trimmed ? " trimmed" : " untrimmed");
}

class DoubleByte : public testing::TestWithParam<std::tuple<Language, Case>> {};

TEST_P(DoubleByte, MarksCellsViewAndReply) {
    const auto& [lang, c] = GetParam();
    Terminal t(lang);
    t.engine.feed(record(cat({WTD_KEEP, t.pairs.bytes(c.stream)})));
    t.engine.feed(record(READ_MDT));
    if (c.keys) c.keys(t);
    for (const CellsCheck& k : c.cells) {
        const std::string marks = k.marks;
        EXPECT_EQ(t.marks(k.col, k.row, static_cast<int>(marks.size())), marks) << "row " << k.row;
        if (*k.cells) {
            const Bytes want = t.expectedCells(k.cells);
            EXPECT_EQ(hexOf(t.cells(k.col, k.row, static_cast<int>(want.size()))), hexOf(want)) << "row " << k.row;
        }
    }
    for (const RowCheck& r : c.rows) EXPECT_EQ(t.painted(r.row), t.expectedText(r.text)) << "row " << r.row;
    EXPECT_EQ(t.alarms, c.alarms);
    expectRepliesFit(t.engine);
    if (!c.reply.empty()) {
        t.sent.clear();
        t.keyboard.KeyToHost(key::Enter);
        ASSERT_EQ(t.sent.size(), 1u);
        const Bytes rec = unwire(t.sent[0]);
        ASSERT_GT(rec.size(), 10u);
        EXPECT_EQ(hexOf(Bytes(rec.begin() + 10, rec.end())), hexOf(t.pairs.bytes(c.reply)));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DoubleByte, testing::Combine(testing::ValuesIn(kLanguages), testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).codePage) + "_" + std::get<1>(info.param).name;
                         });

// A signed-numeric field (MDT on) holding pairs: the sign goes into the zone of the last byte only
// where that is a character of its own; after double-byte text it follows the shift-in as a
// negative zero digit, in the sign cell's place. Field Minus is refused where the sign cell holds
// the field's shift-in or the field's text runs into it.
TEST(DoubleByteSignedNumeric, TheSignNeverGoesIntoAShiftByteOrAPair) {
    struct SignCase {
        const char* name;
        const char* data;   // the host's field data (Pairs::bytes), then anything after it
        int length;         // the field's cells, the sign cell included
        bool fieldMinus;    // the user presses Field Minus on the sign cell
        const char* reply;  // the field's bytes in the reply
        int alarms;
    };
    const SignCase cases[] = {
        {"digits_alone", "F1 F2 F3", 4, true, "F1 F2 D3", 0},
        {"pairs_then_the_sign", "0E P1 0F", 5, true, "0E P1 0F D0", 0},
        {"digits_then_pairs", "F1 0E P1 0F", 6, true, "F1 0E P1 0F D0", 0},
        {"pairs_then_digits", "0E P1 0F F1", 6, true, "0E P1 0F D1", 0},
        // The shift-in in the sign cell, a pair cut by it, a run without a shift-in.
        {"pairs_to_the_fields_end", "0E P1 0F", 4, true, "0E P1 0F", 1},
        {"pair_cut_by_the_sign_cell", "0E P1 P2 0F", 4, true, "0E P1 0F", 1},
        {"run_to_the_sign_cell", "0E P1 P2", 6, true, "0E P1 P2 0F", 1},
        // A run without a shift-in whose field has a cell to spare after it.
        {"run_without_a_shift_in", "0E P1 P2", 7, true, "0E P1 P2 0F D0", 0},
        // The host's own minus over its shift-in: the run's last pair gives its cells to the
        // shift-in and the sign.
        {"hosts_minus_over_its_shift_in", "0E P1 P2 0F 11 05 07 60", 6, false, "0E P1 0F D0", 0},
        {"hosts_minus_after_pairs", "0E P1 0F 11 05 06 60", 5, false, "0E P1 0F D0", 0},
    };
    for (const Language& lang : kLanguages)
        for (const SignCase& c : cases) {
            SCOPED_TRACE(std::string(lang.codePage) + " " + c.name);
            Terminal t(lang);
            // The field from column 1 of row 4 (0-based).
            const std::string field = "11 05 01 1D 4F 00 24 00 " + hexOf({static_cast<std::uint8_t>(c.length)}) + c.data;
            t.engine.feed(record(cat({WTD_KEEP, t.pairs.bytes(field)})));
            t.engine.feed(record(READ_MDT));
            if (c.fieldMinus) {
                t.cursorTo(c.length, 4);
                t.keyboard.KeyToHost(key::FieldMinus);
            }
            EXPECT_EQ(t.alarms, c.alarms);
            expectRepliesFit(t.engine);
            t.cursorTo(1, 4);
            t.sent.clear();
            t.keyboard.KeyToHost(key::Enter);
            ASSERT_EQ(t.sent.size(), 1u);
            const Bytes rec = unwire(t.sent[0]);
            EXPECT_EQ(hexOf(Bytes(rec.begin() + 13, rec.end())), hexOf(t.pairs.bytes(std::string("11 05 02 ") + c.reply)));
        }
    // A single-byte host language keeps its reply byte for byte: shift cells are blanks, a pair two
    // X, and the sign goes into the last byte's zone.
    for (int language : {0, 5, 6}) {
        SCOPED_TRACE(language);
        Tn5250Engine e;
        e.hostLanguage = [language] { return language; };
        Keyboard k(e);
        Bytes sent;
        k.send = [&](std::span<const std::uint8_t> w, std::span<const std::uint8_t>) { sent.assign(w.begin(), w.end()); };
        e.feed(record(cat({WTD_KEEP, {0x11, 0x05, 0x01, 0x1D, 0x4F, 0x00, 0x24, 0x00, 0x05, 0x0E, 0x45, 0x62, 0x0F}})));
        e.feed(record(READ_MDT));
        e.screen().cursorColumn = 5;
        e.screen().cursorRow = 4;
        e.findFieldAtCursor();
        k.KeyToHost(key::FieldMinus);
        k.KeyToHost(key::Enter);
        EXPECT_EQ(hexOf(Bytes(sent.begin() + 13, sent.end() - 2)), "11 05 02 40 E7 D7 ");
    }
}

// A reply's field bytes parse: a run opens only outside one and every run is closed by its
// shift-in, the bytes between coming in pairs; there are no more than `cells`; with `minus`, the
// last has zone D.
void expectWellFormed(const Bytes& data, std::size_t cells, bool minus) {
    EXPECT_LE(data.size(), cells);
    bool open = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == 0x0E) {
            EXPECT_FALSE(open) << "a shift-out inside a run at byte " << i;
            open = true;
        } else if (data[i] == 0x0F) {
            EXPECT_TRUE(open) << "a shift-in outside any run at byte " << i;
            open = false;
        } else if (open) {
            EXPECT_TRUE(i + 1 < data.size() && data[i + 1] != 0x0E && data[i + 1] != 0x0F) << "half a pair at byte " << i;
            ++i;
        }
    }
    EXPECT_FALSE(open) << "a run left open";
    if (minus) {
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back() & 0xF0, 0xD0) << "the minus lost";
    }
}

// A host that leaves its run open still gets back a field it can parse, no longer than the field's
// cells on the screen, with its sign: the run closes inside the field (its last pair giving up its
// cells where none is spare), the cells after the run go as single bytes, a pair never begins on a
// field's last cell (the sign cell's minus stays a minus), and a field declared past the screen's
// last cell ends there.
TEST(DoubleByteReplies, AFieldTheHostLeftOpenGoesBackWellFormed) {
    struct ReplyCase {
        const char* name;
        const char* stream;   // after the Write To Display (Pairs::bytes)
        std::size_t cells;    // the field's cells on the screen
        bool minus;
        const char* trimmed;  // the field's bytes in a Read Input Fields reply
    };
    const ReplyCase cases[] = {
        // A 4-cell digits-only, mandatory-fill, auto-enter field (MDT on) from column 1 of row 4
        // (0-based), its last three cells SO and a pair.
        {"digits_field_ending_in_a_pair", "11 05 01 1D 5D C7 24 00 04 11 05 03 0E P1", 4, false, "40 0E 0F"},
        // A 4-cell signed-numeric field: SO, a pair, then the minus on the sign cell.
        {"signed_numeric_with_its_minus", "11 05 01 1D 47 00 24 00 04 0E P1 60", 4, true, "0E 0F D0"},
        // The same from the screen's second cell to its last (1,919 cells), the minus put on the
        // sign cell by its address.
        {"signed_numeric_over_the_screen", "11 01 01 1D 47 00 24 07 7F 0E P1 11 18 50 60", 1919, true, "0E P1 0F D0"},
        // Declared 2,639 cells from the screen's second cell: 1,919 of them on the screen.
        {"field_past_the_screens_last_cell", "11 01 01 1D 40 00 24 0A 4F 0E P1", 1919, false, "0E P1 0F"},
    };
    for (const Language& lang : kLanguages)
        for (const ReplyCase& c : cases) {
            SCOPED_TRACE(std::string(lang.codePage) + " " + c.name);
            Terminal t(lang);
            t.engine.feed(record(cat({WTD_KEEP, t.pairs.bytes(c.stream)})));
            ASSERT_EQ(t.engine.formatTable().entries.size(), 1u);
            // Read Immediate: the field untrimmed.
            t.replies.sent.clear();
            t.engine.feed(record({kEscape, command::kReadImmediate}));
            ASSERT_EQ(t.replies.sent.size(), 1u);
            const Bytes immediate = unwire(t.replies.sent[0]);
            ASSERT_GE(immediate.size(), 10u);
            {
                SCOPED_TRACE("Read Immediate");
                expectWellFormed(Bytes(immediate.begin() + 10, immediate.end()), c.cells, c.minus);
            }
            // Read Input Fields, then Enter: the field trimmed.
            t.engine.feed(record({kEscape, command::kReadInputFields, 0x00, 0x48}));
            t.sent.clear();
            t.keyboard.KeyToHost(key::Enter);
            ASSERT_EQ(t.sent.size(), 1u);
            const Bytes aid = unwire(t.sent[0]);
            ASSERT_GE(aid.size(), 13u);
            const Bytes data(aid.begin() + 13, aid.end());
            {
                SCOPED_TRACE("Read Input Fields");
                expectWellFormed(data, c.cells, c.minus);
            }
            EXPECT_EQ(hexOf(data), hexOf(t.pairs.bytes(c.trimmed)));
        }
}

// What the capture writes: pairs side by side as they are; "?" for each half of a pair cut by the
// row's end and for a single-byte character whose byte the double-byte code page would read as a
// lead byte; the single-byte host languages byte for byte.
TEST(DoubleByteCapture, PairsWholeAndNothingAReaderWouldPair) {
    for (const Language& lang : kLanguages) {
        SCOPED_TRACE(lang.codePage);
        Terminal t(lang);
        // "é" (0x51 in CCSID 500) where the language's single-byte table has it, then a pair, and
        // a pair cut by the end of row 2.
        t.engine.feed(record(cat({WTD_KEEP, t.pairs.bytes("11 01 01 51 0E P1 0F 11 02 4F 0E P2 0F")})));
        const auto rec = BuildTnHostScreen(t.engine.captureSnapshot());
        const auto at = [&](int col, int row) { return rec.Characters[row * kPlaneColumns + col]; };
        const std::uint8_t e = HostToPc(lang.language, 0x51);
        EXPECT_EQ(at(0, 0), platform::codepage::isLeadByte(e, lang.codePage) ? '?' : e);
        EXPECT_EQ(at(2, 0), lang.pc1[0]);
        EXPECT_EQ(at(3, 0), lang.pc1[1]);
        EXPECT_EQ(at(79, 1), '?');
        EXPECT_EQ(at(0, 2), '?');
        EXPECT_EQ(at(1, 2), ' ');   // the shift-in
    }
    // A pair half in a non-display cell is stored empty, and the half left shown as "?".
    {
        Terminal t(kLanguages[3]);
        t.engine.feed(record(cat({WTD_KEEP, t.pairs.bytes("11 01 01 0E P1 P2 0F")})));
        t.engine.screen().attributes[2] = kNonDisplayAttribute;   // P1's second half
        const auto rec = BuildTnHostScreen(t.engine.captureSnapshot());
        EXPECT_EQ(hexOf(Bytes(rec.Characters, rec.Characters + 6)), hexOf({0x20, '?', 0, 0x96, 0x7B, 0x20}));
    }
    // CCSID 500 with host language 2: "é" is 0xE9, a lead byte in cp936.
    Terminal chinese(kLanguages[1]);
    chinese.engine.feed(record(cat({WTD_KEEP, {0x11, 0x01, 0x01, 0xC3, 0x81, 0x86, 0x51}})));
    const auto rec = BuildTnHostScreen(chinese.engine.captureSnapshot());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.Characters), 4), "Caf?");
    EXPECT_EQ(chinese.painted(0), "Caf\u00E9");
    // A single-byte language keeps every byte, 0x0E and a pair included.
    for (int language : {0, 5, 6}) {
        Tn5250Engine e;
        e.hostLanguage = [language] { return language; };
        e.feed(record(cat({WTD_KEEP, {0x11, 0x01, 0x01, 0x51, 0x0E, 0x45, 0x62, 0x0F}})));
        const auto r = BuildTnHostScreen(e.captureSnapshot());
        EXPECT_EQ(r.Characters[0], HostToPc(language, 0x51));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Characters) + 1, 4), " XX ");
    }
}

// Every pair of each double-byte table, and a pair no table holds, goes back as the host sent it
// once a character is typed elsewhere in its field: fields of many pairs, one screen after another.
TEST(DoubleByteRoundTrip, EveryPairComesBackAsTheHostSentIt) {
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        std::vector<std::array<std::uint8_t, 2>> pairs;
        for (const auto& e : DoubleByteTable(language)) pairs.push_back({e.host1, e.host2});
        std::array<std::uint8_t, 2> unknown{0xFE, 0xFE};
        while (HostPairToPc(language, unknown[0], unknown[1])) --unknown[1];
        pairs.push_back(unknown);
        ASSERT_GT(pairs.size(), 1000u);
        // A field from row 2, column 2: shift-out, the pairs, shift-in and one cell to type in.
        constexpr std::size_t kPerField = 900;
        std::size_t wrong = 0;
        std::string firstWrong;
        for (std::size_t at = 0; at < pairs.size(); at += kPerField) {
            const std::size_t count = std::min(kPerField, pairs.size() - at);
            const std::size_t length = 2 * count + 3;
            Bytes stream = {0x11, 0x02, 0x01, 0x1D, 0x40, 0x00, 0x24, static_cast<std::uint8_t>(length >> 8),
                            static_cast<std::uint8_t>(length), 0x0E};
            Bytes field = {0x0E};
            for (std::size_t i = 0; i < count; ++i) {
                stream.insert(stream.end(), pairs[at + i].begin(), pairs[at + i].end());
                field.insert(field.end(), pairs[at + i].begin(), pairs[at + i].end());
            }
            stream.push_back(0x0F);
            field.push_back(0x0F);
            field.push_back(0xC1);
            test::Replies replies;
            Tn5250Engine engine(&replies);
            engine.hostLanguage = [language] { return language; };
            Keyboard keyboard(engine);
            Bytes sent;
            keyboard.send = [&](std::span<const std::uint8_t> w, std::span<const std::uint8_t>) { sent.assign(w.begin(), w.end()); };
            engine.feed(record(cat({WTD_KEEP, stream})));
            engine.feed(record(READ_MDT));
            // The last cell of the field: after the shift-in.
            const int last = kScreenColumns + 1 + static_cast<int>(length) - 1;
            engine.screen().cursorColumn = last % kScreenColumns;
            engine.screen().cursorRow = last / kScreenColumns;
            engine.findFieldAtCursor();
            keyboard.KeyToHost('A');
            keyboard.KeyToHost(key::Enter);
            // The record: header, cursor and AID, the field's address, its bytes.
            const Bytes rec = unwire(sent);
            ASSERT_GT(rec.size(), 16u);
            const Bytes data(rec.begin() + 16, rec.end());
            ASSERT_EQ(Bytes(rec.begin() + 13, rec.begin() + 16), (Bytes{0x11, 0x02, 0x02}));
            ASSERT_EQ(data.size(), field.size());
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t b = 1 + 2 * i;
                if (data[b] == field[b] && data[b + 1] == field[b + 1]) continue;
                if (wrong++ == 0)
                    firstWrong = hexOf({field[b], field[b + 1]}) + "came back as " + hexOf({data[b], data[b + 1]});
            }
            EXPECT_EQ(hexOf({data.front(), data[data.size() - 2], data.back()}), "0E 0F C1 ");
        }
        EXPECT_EQ(wrong, 0u) << "first: " << firstWrong;
    }
}

// The reverse table gives every pair of the double-byte tables back (the first host pair where two
// give the same PC bytes).
TEST(DoubleByteTables, ReverseGivesTheHostPairBack) {
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        std::size_t checked = 0;
        for (const auto& e : DoubleByteTable(language)) {
            const auto host = PcPairToHost(language, e.pc1, e.pc2);
            ASSERT_TRUE(host);
            const auto back = HostPairToPc(language, (*host)[0], (*host)[1]);
            ASSERT_TRUE(back);
            EXPECT_EQ((*back)[0], e.pc1);
            EXPECT_EQ((*back)[1], e.pc2);
            ++checked;
        }
        EXPECT_GT(checked, 1000u);
        EXPECT_FALSE(PcPairToHost(language, 'X', 'X'));
    }
    // The Japanese pairs of 表ソ come back as the host sent them.
    EXPECT_EQ(PcPairToHost(4, 0x95, 0x5C), (std::array<std::uint8_t, 2>{0x46, 0xC0}));
    EXPECT_EQ(PcPairToHost(4, 0x83, 0x5C), (std::array<std::uint8_t, 2>{0x43, 0x90}));
    EXPECT_FALSE(PcPairToHost(0, 0x95, 0x5C));
}

} // namespace
} // namespace emucfg::tn5250
