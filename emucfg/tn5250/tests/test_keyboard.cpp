/*
 * Feeds key codes to a Keyboard attached to a Tn5250Engine and checks what comes out: reply bytes,
 * changed cells, cursor position, repaint result and alarm count. Most tests go through Terminal,
 * which builds the engine, registers the input fields and records replies as hex text, so that a
 * test can set up cells, press keys and compare. The last test instead feeds a host record to a
 * bare engine, so that host bytes are decoded in several host languages before a cursor key is
 * pressed. Rows and columns are 0-based on the screen and 1-based in the replies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emucfg/tn5250/codes.h"
#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/tests/script.h"

namespace emucfg::tn5250 {
namespace {

using test::Bytes;
using test::cat;
using test::hexOf;
using test::record;

// The defaults describe a plain, unmodified, unchecked field. A test that needs the field to count
// as already modified passes 0x48, which is 0x40 with the modified bit added.
FormatTableEntry field(int number, int col, int row, int length, std::uint8_t ffw1 = 0x40, std::uint8_t ffw2 = 0,
                       std::uint8_t attribute = kUnderline) {
    FormatTableEntry f{};
    f.FieldNumber = static_cast<std::uint8_t>(number);
    f.StartColumn = static_cast<std::uint8_t>(col);
    f.StartRow = static_cast<std::uint8_t>(row);
    f.Ffw1 = ffw1;
    f.Ffw2 = ffw2;
    f.Attribute = attribute;
    f.setLength(static_cast<std::uint32_t>(length));
    return f;
}

// An engine with fields, an unlocked keyboard and a recorded wire.
struct Terminal {
    // Must stay declared ahead of the keyboard, which is initialised from it; members are built in
    // declaration order.
    Tn5250Engine engine;
    Keyboard keyboard{engine};
    std::vector<std::string> sent;
    std::vector<std::string> masks;
    int alarms = 0;

    // The callbacks installed here capture this, so a Terminal must stay where it was built: a
    // copy or a moved object would still report to the old one. The lock is cleared because a
    // locked keyboard refuses ordinary keys. pendingRead picks the reply's form: 0 for none, 1 for
    // every input field, 2 for modified fields, 3 for modified fields with empty cells kept.
    explicit Terminal(std::vector<FormatTableEntry> fields, int pendingRead = 0) {
        engine.reset();
        engine.alarm = [this] { ++alarms; };
        for (const auto& f : fields) engine.addField(f);
        engine.screen().keyboardLocked = false;
        engine.screen().pendingRead = pendingRead;
        keyboard.send = [this](std::span<const std::uint8_t> w, std::span<const std::uint8_t> m) {
            sent.push_back(hexOf(Bytes(w.begin(), w.end())));
            std::string s;
            // One mark per wire byte, a star where the mask is set, so a position in this string
            // matches the same byte position in the reply.
            for (auto b : m) s += b ? '*' : '.';
            masks.push_back(s);
        };
        if (!fields.empty()) cursorTo(fields[0].StartColumn, fields[0].StartRow);
    }
    // Keeps position and current field in step. The current field is emptied before the lookup, so
    // nothing is carried over from the old position. Tests that assign cursorColumn directly skip
    // this on purpose and keep the old field current.
    void cursorTo(int col, int row) {
        engine.screen().cursorColumn = col;
        engine.screen().cursorRow = row;
        engine.formatTable().current = FormatTableEntry{};
        engine.findFieldAtCursor();
    }
    // Writes straight into the character plane, past the keyboard: no checks run, the cursor
    // stays, and no field becomes modified. An underscore stands for a 0 cell, which differs from
    // a blank.
    void put(int col, int row, std::string_view text) {
        for (char c : text) engine.screen().characters[static_cast<std::size_t>(row * kPlaneColumns + col++)] =
            c == '_' ? 0 : static_cast<std::uint8_t>(c);
    }
    // The cells as text, "_" for an empty cell.
    std::string cells(int col, int row, int n) const {
        std::string s;
        for (int i = 0; i < n; ++i) {
            const auto c = engine.screen().charAt(col + i, row);
            s += c == 0 ? '_' : static_cast<char>(c);
        }
        return s;
    }
    // Returns the result of the last key alone, or 0 for empty text. The cast keeps characters
    // above 0x7F from turning into negative key codes.
    int type(std::string_view text) {
        int r = 0;
        for (char c : text) r = keyboard.KeyToHost(static_cast<unsigned char>(c));
        return r;
    }
    std::pair<int, int> cursor() const { return {engine.screen().cursorColumn, engine.screen().cursorRow}; }
};

// With no read pending the reply is the ten-byte header, without cursor, key code or field data.
// Its first two bytes give the length, 0x000A, and leave out the closing FF EF.
TEST(AidReply, EnterWithNoReadPending) {
    Terminal t({});
    EXPECT_EQ(t.keyboard.KeyToHost(key::Enter), RepaintNothing);
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0], "00 0A 12 A0 00 00 04 00 00 03 FF EF ");
    EXPECT_TRUE(t.engine.screen().keyboardLocked);
}

// Typing two characters from column 9 leaves the cursor at column 11, row 4, sent as 05 0C. Then
// come F1 for Enter, 11 05 0A for the field's start and C1 C2 for its text. That makes 18 bytes,
// hence the length 0x12.
TEST(AidReply, ReadMdtFieldsExample) {
    Terminal t({field(1, 9, 4, 5)}, 2);
    EXPECT_EQ(t.type("AB"), RepaintOldCell);
    EXPECT_EQ(t.cursor(), std::make_pair(11, 4));
    t.keyboard.KeyToHost(key::Enter);
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0], "00 12 12 A0 00 00 04 00 00 03 05 0C F1 11 05 0A C1 C2 FF EF ");
    EXPECT_EQ(t.engine.screen().pendingRead, 2) << "a reply leaves the read pending";
}

// Reads 2 and 3 send the modified field alone, preceded by its address; read 1 sends both fields
// without addresses. In reads 1 and 2 trailing empty cells are dropped, inner ones become blanks,
// and a wholly empty field still sends one blank: "1_2_" goes out as F1 40 F2.
TEST(AidReply, RepliesPerReadAndKey) {
    struct Case {
        const char* name;
        int read;
        int keyCode;
        std::string expected;
    };
    // Field 1 (modified, empty), field 2 holds "1" and an empty cell in the middle, not modified.
    const Case cases[] = {
        {"EmptyModifiedFieldIsOneBlank", 2, key::F1, "00 11 12 A0 00 00 04 00 00 03 01 01 31 11 01 01 40 FF EF "},
        {"F12", 2, key::F12, "00 11 12 A0 00 00 04 00 00 03 01 01 3C 11 01 01 40 FF EF "},
        {"PageUp", 2, key::PageUp, "00 11 12 A0 00 00 04 00 00 03 01 01 F4 11 01 01 40 FF EF "},
        {"PageDown", 2, key::PageDown, "00 11 12 A0 00 00 04 00 00 03 01 01 F5 11 01 01 40 FF EF "},
        {"ReadInputFieldsEveryField", 1, key::F10, "00 11 12 A0 00 00 04 00 00 03 01 01 3A 40 F1 40 F2 FF EF "},
        // Without the blank, the reverse table has no byte for an empty cell: 0xFF, doubled on the wire.
        {"ReadMdtAlternateKeepsZeros", 3, key::Enter, "00 11 12 A0 00 00 04 00 00 03 01 01 F1 11 01 01 FF FF FF EF "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t({field(1, 0, 0, 3, 0x48), field(2, 0, 1, 4)}, c.read);
        t.put(0, 1, "1_2_");
        t.keyboard.KeyToHost(c.keyCode);
        ASSERT_EQ(t.sent.size(), 1u);
        EXPECT_EQ(t.sent[0], c.expected);
    }
}

TEST(AidReply, CursorPastTheFieldEndMovesBackAndFfIsDoubled) {
    Terminal t({field(1, 0, 0, 2, 0x40, 0x40)});
    // Set directly so that field 1 stays current while the cursor stands one cell past its two
    // cells.
    t.engine.screen().cursorColumn = 2;
    t.keyboard.SendAidReply(0xF1);
    EXPECT_EQ(t.sent[0], "00 0A 12 A0 00 00 04 00 00 03 FF EF ") << "no read pending";
    t.engine.screen().pendingRead = 2;
    t.keyboard.SendAidReply(0xF1);
    // Column 2 has been pulled back to column 1, sent as 02. The screen's own cursor has moved
    // too, since the next reply still carries 02.
    EXPECT_EQ(t.sent[1], "00 0D 12 A0 00 00 04 00 00 03 01 02 F1 FF EF ");
    t.engine.screen().cursorRow = 0xFE;   // row + 1 = 0xFF, doubled; the length counts it once
    // With no current field there is nothing to pull the cursor back into, so the unusual row
    // reaches the reply unchanged.
    t.engine.formatTable().current = FormatTableEntry{};
    t.keyboard.SendAidReply(0xF1);
    EXPECT_EQ(t.sent[2], "00 0D 12 A0 00 00 04 00 00 03 FF FF 02 F1 FF EF ");
}

TEST(AidReply, NonDisplayFieldBytesAreMarked) {
    Terminal t({field(1, 0, 0, 3), field(2, 0, 1, 3, 0x40, 0, kNonDisplayAttribute)}, 2);
    t.type("AB");
    t.keyboard.KeyToHost(key::Tab);
    t.type("PW");
    t.keyboard.KeyToHost(key::Enter);
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0], "00 17 12 A0 00 00 04 00 00 03 02 03 F1 11 01 01 C1 C2 11 02 01 D7 E6 FF EF ");
    // The two stars fall on D7 E6, the text typed into the non-display field. That field's address
    // and the text of the ordinary field stay unmarked.
    EXPECT_EQ(t.masks[0], ".....................**..");
}

// Each refused key sounds the alarm and changes nothing. Esc unlocks, ends the error display and
// copies the saved message line back to row 23, which is why it asks for a full repaint; pressed
// again, it has nothing to undo.
TEST(Keyboard, LockedKeyboardTakesOnlyReset) {
    Terminal t({field(1, 0, 0, 3)});
    t.engine.screen().keyboardLocked = true;
    t.engine.screen().errorShown = true;
    t.engine.screen().savedMessageLine[0] = 'M';
    EXPECT_EQ(t.keyboard.KeyToHost(key::F1 + 2), RepaintNothing);
    EXPECT_EQ(t.keyboard.KeyToHost('a'), RepaintNothing);
    EXPECT_EQ(t.alarms, 2);
    EXPECT_TRUE(t.sent.empty());
    EXPECT_EQ(t.cells(0, 0, 1), "_");
    EXPECT_EQ(t.keyboard.KeyToHost(key::Esc), RepaintAll);
    EXPECT_FALSE(t.engine.screen().keyboardLocked);
    EXPECT_FALSE(t.engine.screen().errorShown);
    EXPECT_EQ(t.cells(0, 23, 1), "M");
    EXPECT_EQ(t.keyboard.KeyToHost(key::Esc), RepaintNothing);
}

TEST(Keyboard, TypingChecksPerShiftEditType) {
    struct Case {
        std::uint8_t ffw1, ffw2;
        const char* typed;
        const char* cells;   // 6 cells of the field afterwards
        int alarms;
    };
    // The low three bits of the first byte choose the character check, and 0x20 in it bars typing
    // altogether; 0x20 in the second byte turns letters to upper case. A refused character leaves
    // the cursor where it is, so "1a+2" in a digits-only field gives "12" with no gap and two
    // alarms.
    const Case cases[] = {
        {0x40, 0x00, "a1+ ", "a1+ __", 0},       // unchecked
        {0x41, 0x00, "a1B+,.", "aB,.__", 2},     // alpha only
        {0x43, 0x00, "1a+,.-", "1+,.-_", 1},     // numeric only
        {0x45, 0x00, "1a+2", "12____", 2},       // digits only
        {0x47, 0x00, "1-2", "12____", 1},        // signed numeric
        {0x40, 0x20, "ab1", "AB1___", 0},        // monocase
        {0x60, 0x00, "a", "______", 1},          // bypass
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Terminal t({field(1, 0, 0, 6, c.ffw1, c.ffw2), field(2, 0, 1, 6)});
        t.type(c.typed);
        EXPECT_EQ(t.cells(0, 0, 6), c.cells);
        EXPECT_EQ(t.alarms, c.alarms);
        // The field becomes modified only if a character was accepted, which here shows as a
        // filled first cell.
        EXPECT_EQ((t.engine.formatTable().entries[0].Ffw1 & kMdt) != 0, c.cells[0] != '_');
    }
}

// A signed numeric field keeps its last cell for the sign, so of these three cells only the first
// two take digits.
TEST(Keyboard, SignCellRefusesTyping) {
    Terminal t({field(1, 0, 0, 3, 0x47)});
    t.cursorTo(2, 0);
    EXPECT_EQ(t.keyboard.KeyToHost('5'), RepaintNothing);
    EXPECT_EQ(t.alarms, 1);
    EXPECT_EQ(t.cells(0, 0, 3), "___");
}

TEST(Keyboard, FullFieldMovesOnExitRequiredOrAutoEnter) {
    struct Case {
        std::uint8_t ffw1, ffw2;
        std::pair<int, int> cursor;
        std::size_t sent;
    };
    const Case cases[] = {
        {0x40, 0x00, {0, 1}, 0},   // the next field
        {0x40, 0x40, {1, 0}, 0},   // field exit required: back on the last cell
        {0x40, 0x80, {1, 0}, 1},   // auto enter: Enter is sent, the cursor moved back into the field
        {0x47, 0x00, {0, 1}, 0},   // signed numeric: full before the sign cell
    };
    for (const auto& c : cases) {
        // The signed field gets a third cell so that two digits fill each field: its digit cells
        // are then full with the sign cell still empty.
        Terminal t({field(1, 0, 0, c.ffw1 == 0x47 ? 3 : 2, c.ffw1, c.ffw2), field(2, 0, 1, 2)}, 2);
        t.type("12");
        EXPECT_EQ(t.cursor(), c.cursor);
        EXPECT_EQ(t.sent.size(), c.sent);
    }
}

TEST(Keyboard, EditingKeys) {
    struct Case {
        const char* name;
        std::uint8_t ffw1, ffw2;
        const char* before;   // 6 cells; for signed numeric the last is the sign cell
        int cursorColumn;
        int keyCode;
        const char* after;
        int result;
        std::pair<int, int> cursor;
    };
    // Delete and Backspace close the gap by pulling later cells left, but leave a sign cell in
    // place: "12345-" becomes "1345_-". End goes to the cell after the last non-blank one, held to
    // the last cell when the field is full. Blank-filled right adjustment drops trailing blanks
    // before shifting, so "12 ___" ends as four blanks and "12".
    const Case cases[] = {
        {"Delete", 0x40, 0, "ABCDEF", 2, key::Delete, "ABDEF_", RepaintAll, {2, 0}},
        {"DeleteSignedKeepsSign", 0x47, 0, "12345-", 1, key::Delete, "1345_-", RepaintAll, {1, 0}},
        {"Backspace", 0x40, 0, "ABCDEF", 2, key::Backspace, "ACDEF_", RepaintAll, {1, 0}},
        {"End", 0x40, 0, "AB C__", 0, key::End, "AB C__", RepaintCaret, {4, 0}},
        {"EndOfFullField", 0x40, 0, "ABCDEF", 0, key::End, "ABCDEF", RepaintCaret, {5, 0}},
        {"EndOfBlankField", 0x40, 0, "  ____", 3, key::End, "  ____", RepaintCaret, {0, 0}},
        {"FieldExitClearsFromCursor", 0x40, 0, "ABCDEF", 2, key::FieldPlus, "AB____", RepaintAll, {0, 1}},
        {"FieldPlusNothingChanged", 0x40, 0, "AB____", 2, key::FieldPlus, "AB____", RepaintCaret, {0, 1}},
        {"RightAdjustZeroFill", 0x40, 5, "12____", 2, key::FieldPlus, "____12", RepaintAll, {0, 1}},
        {"RightAdjustBlankFill", 0x40, 6, "12 ___", 3, key::FieldPlus, "    12", RepaintAll, {0, 1}},
        {"SignedFieldPlusBlanksSign", 0x47, 0, "12___-", 2, key::FieldPlus, "12___ ", RepaintAll, {0, 1}},
        {"SignedFieldMinus", 0x47, 5, "12____", 2, key::FieldMinus, "___12-", RepaintAll, {0, 1}},
        // '2' (F2) gets zone D: D2 is 'K'.
        {"NumericFieldMinusZonesLastDigit", 0x43, 0, "12____", 2, key::FieldMinus, "12___K", RepaintAll, {0, 1}},
        {"NumericFieldMinusAfterDotRefused", 0x43, 0, "1.____", 2, key::FieldMinus, "1.____", RepaintNothing, {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal t({field(1, 0, 0, 6, c.ffw1, c.ffw2), field(2, 0, 1, 6)});
        t.put(0, 0, c.before);
        t.cursorTo(c.cursorColumn, 0);
        EXPECT_EQ(t.keyboard.KeyToHost(c.keyCode), c.result);
        EXPECT_EQ(t.cells(0, 0, 6), c.after);
        EXPECT_EQ(t.cursor(), c.cursor);
        // The field starts unmodified and put leaves it so, which means the flag can only come
        // from the key. Results that merely move the caret change no cell and are left out.
        if (c.result == RepaintAll) {
            EXPECT_NE(t.engine.formatTable().entries[0].Ffw1 & kMdt, 0);
        }
    }
}

// From the first cell of field 2 the key steps to the last cell of field 1 and erases there, so
// "ABC" loses its C.
TEST(Keyboard, BackspaceFromFirstCellGoesToPreviousField) {
    Terminal t({field(1, 0, 0, 3), field(2, 0, 1, 3)});
    t.put(0, 0, "ABC");
    t.keyboard.KeyToHost(key::Tab);
    EXPECT_EQ(t.keyboard.KeyToHost(key::Backspace), RepaintAll);
    EXPECT_EQ(t.cells(0, 0, 3), "AB_");
    EXPECT_EQ(t.cursor(), std::make_pair(2, 0));
}

// The order matters: field 1 must be filled by "BC" before the later moves, or its exit check
// would hold the cursor. Up and Down wrap between rows 0 and 23, whereas Left and Right stop at
// the screen's two corners and otherwise run on into the neighbouring row.
TEST(Keyboard, CursorKeysAndFieldExitCheck) {
    Terminal t({field(1, 5, 0, 3, 0x40, 0x07), field(2, 5, 1, 3)});   // field 1: mandatory fill
    EXPECT_EQ(t.type("A"), RepaintOldCell);
    EXPECT_EQ(t.keyboard.KeyToHost(key::Down), RepaintCaret);
    EXPECT_EQ(t.cursor(), std::make_pair(6, 0)) << "a half-filled mandatory-fill field keeps the cursor";
    EXPECT_EQ(t.alarms, 1);
    t.type("BC");
    EXPECT_EQ(t.cursor(), std::make_pair(5, 1));
    t.keyboard.KeyToHost(key::Up);
    EXPECT_EQ(t.cursor(), std::make_pair(5, 0));
    t.keyboard.KeyToHost(key::Up);
    EXPECT_EQ(t.cursor(), std::make_pair(5, 23));
    EXPECT_FALSE(t.engine.formatTable().current.isValid());
    t.keyboard.KeyToHost(key::Down);
    EXPECT_EQ(t.cursor(), std::make_pair(5, 0));
    t.cursorTo(0, 0);
    t.keyboard.KeyToHost(key::Left);
    EXPECT_EQ(t.cursor(), std::make_pair(0, 0));
    t.cursorTo(79, 23);
    t.keyboard.KeyToHost(key::Right);
    EXPECT_EQ(t.cursor(), std::make_pair(79, 23));
    t.cursorTo(79, 0);
    t.keyboard.KeyToHost(key::Right);
    EXPECT_EQ(t.cursor(), std::make_pair(0, 1));
    EXPECT_EQ(t.keyboard.KeyToHost(key::Home), RepaintCaret);
    EXPECT_EQ(t.cursor(), std::make_pair(5, 0));
    t.keyboard.KeyToHost(key::Tab);
    t.keyboard.KeyToHost(key::Tab);
    EXPECT_EQ(t.cursor(), std::make_pair(5, 0)) << "Tab wraps to the first field";
    EXPECT_EQ(t.keyboard.KeyToHost(200), RepaintNothing);
}

// The field exit check of a mandatory-fill field counts only a 0 cell as empty: a blank, a shift
// cell and both halves of a pair fill theirs. Full of pairs, full with a blank among its letters,
// full of letters or empty, the field is left by Down from its first cell and by Right from its
// last, in every host language; partly filled, the cursor keys are refused with the alarm.
TEST(Keyboard, MandatoryFillFieldIsLeftFullOrEmptyInEveryHostLanguage) {
    struct Case {
        const char* name;
        Bytes data;   // the host's bytes from the field's first cell
        bool leaves;
    };
    const Case cases[] = {
        // SO, 山﨑髙橋 in host language 4 (other pairs, or XX, elsewhere), SI: every cell used.
        {"full_of_pairs", {0x0E, 0x45, 0x65, 0x59, 0x80, 0x67, 0x6B, 0x45, 0x89, 0x0F}, true},
        {"full_with_a_blank", {0xD1, 0xD6, 0xC8, 0xD5, 0x40, 0xE2, 0xD4, 0xC9, 0xE3, 0xC8}, true},   // JOHN SMITH
        {"full_of_letters", {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1}, true},     // ABCDEFGHIJ
        {"empty", {}, true},
        {"partly_filled", {0xD1, 0xD6, 0xC8, 0xD5}, false},                                          // JOHN
    };
    // Each combination gets a fresh engine and keyboard, so neither alarms nor field state carry
    // over: seven languages, five contents and two keys make 70 runs.
    for (int language = 0; language <= 6; ++language)
        for (const Case& c : cases)
            for (const int k : {key::Down, key::Right}) {
                SCOPED_TRACE(std::to_string(language) + " " + c.name + (k == key::Down ? " Down" : " Right"));
                Tn5250Engine e;
                // Has to be in place before the record is fed, since the language decides which
                // characters the pair bytes become.
                e.hostLanguage = [language] { return language; };
                int alarms = 0;
                e.alarm = [&alarms] { ++alarms; };
                Keyboard keyboard(e);
                // Unlocked, the cursor left as it is: a 10-cell mandatory-fill field from column 20 of row 4
                // (0-based), and a field below it.
                e.feed(record(cat({{kEscape, 0x11, 0x00, 0x48, 0x11, 0x05, 0x14, 0x1D, 0x40, 0x07, 0x24, 0x00, 0x0A}, c.data,
                                   {0x11, 0x06, 0x14, 0x1D, 0x40, 0x00, 0x24, 0x00, 0x0A}})));
                // Checks the setup before the key is pressed: each data byte, shift bytes and pair
                // halves included, must occupy one non-zero cell. Otherwise a case called full
                // might not be full, and the cursor result would prove nothing.
                int used = 0;
                for (int col = 20; col < 30; ++col) used += e.screen().charAt(col, 4) != 0;
                ASSERT_EQ(used, static_cast<int>(c.data.size()));
                // Down leaves the field from any of its cells, but Right only from the last one,
                // column 29.
                const int from = k == key::Down ? 20 : 29;
                e.screen().cursorColumn = from;
                e.screen().cursorRow = 4;
                e.formatTable().current = FormatTableEntry{};
                e.findFieldAtCursor();
                EXPECT_EQ(keyboard.KeyToHost(k), RepaintCaret);
                // A refusal also returns RepaintCaret, so the cursor and the alarm count have to
                // tell the outcomes apart. Leaving by Down lands in the second field at column 20,
                // row 5; leaving by Right lands on column 30, which belongs to no field.
                const std::pair<int, int> want = !c.leaves ? std::pair{from, 4} : k == key::Down ? std::pair{20, 5} : std::pair{30, 4};
                EXPECT_EQ(std::make_pair(e.screen().cursorColumn, e.screen().cursorRow), want);
                EXPECT_EQ(alarms, c.leaves ? 0 : 1);
                // Left, the cursor is in the field below or in none.
                EXPECT_EQ(e.formatTable().current.FieldNumber, !c.leaves ? 1 : k == key::Down ? 2 : 0);
            }
}

} // namespace
} // namespace emucfg::tn5250
