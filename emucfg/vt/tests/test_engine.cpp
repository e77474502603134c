/*
 * Feeds byte scripts to new VT engines and checks the screen, the cursor and the answers they
 * leave. Fed runs a whole script and lets a check look into the engine, while runPieces and
 * runInCodePage turn a run into one text, so that different cuts of a script, or two scripts meant
 * to be equal, can be compared. These helpers set the reply callback before feeding, since answers
 * are given while the bytes are read. Further tests cover notices, local echo and the snapshot,
 * and the last one checks the bytes that KeySequence gives for keys.
 */
#include <gtest/gtest.h>

#include "emucfg/vt/tests/script.h"
#include "tests/support/Split.h"

namespace emucfg::vt {
namespace {

using test::describe;
using test::printable;

// A fresh engine fed the pieces in turn: its summary with the answers it gave.
std::string runPieces(const std::vector<std::string_view>& pieces) {
    // The recorder and the answer string are locals that the engine reaches by pointer and by
    // reference, so they must last as long as the feeding does. A new engine per call keeps one
    // cut from affecting the next.
    test::Recorder rec;
    VtEngine e(&rec);
    std::string replies;
    e.reply = [&](std::span<const std::uint8_t> b) { replies.append(b.begin(), b.end()); };
    for (auto p : pieces) e.feed(std::span(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()));
    return describe(e, printable(replies));
}

// An engine that has already read its whole script when the constructor returns. The reply
// callback refers to this object's replies, so a Fed is built in place and passed by reference; a
// copy's engine would append to the original.
struct Fed {
    VtEngine engine;
    std::string replies;
    explicit Fed(std::string_view bytes) {
        // Must come before feed, or answers given during the script would not be gathered.
        engine.reply = [&](std::span<const std::uint8_t> b) { replies.append(b.begin(), b.end()); };
        engine.feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    const VtScreen& s() const { return engine.screen(); }
    // Row r counted from 0. In the text an empty cell is '.', trailing ones are left out, and
    // bytes outside ASCII are written in hex, such as {DA}.
    std::string row(int r) const { return test::rowText(engine.screen(), r); }
};

TEST(VtEngine, ResetState) {
    VtEngine e;
    const auto& s = e.screen();
    EXPECT_EQ(s.cursorRow, 0);
    EXPECT_EQ(s.cursorColumn, 0);
    // The region is kept as line numbers from 1, unlike the cursor, which counts from 0.
    EXPECT_EQ(s.regionTop, 1);
    EXPECT_EQ(s.regionBottom, 24);
    EXPECT_TRUE(s.absoluteAddressing);
    EXPECT_FALSE(s.autoWrap);
    EXPECT_FALSE(s.remoteEcho);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(s.tabStops[static_cast<std::size_t>(r * kColumns + c)], c % 8 == 7) << r << "," << c;
}

// The engine's documented edge cases, each with what must hold of its whole run; every script is
// also fed at every split.
TEST(VtEngine, EdgeCasesWholeAndAtEverySplit) {
    // The checks are held as std::function because each lambda has a type of its own. Positions
    // inside the scripts count from 1 and those in the checks from 0: ESC [ 2;3 H is row 1, column
    // 2.
    const struct {
        const char* name;
        std::string bytes;
        std::function<void(const Fed&)> check;
    } cases[] = {
        {"ED 2 clears the screen, cursor stays", "abc\r\nde\x1b[2;3H\x1b[2J",
         [](const Fed& r) {
             EXPECT_EQ(r.row(0), "");
             EXPECT_EQ(r.row(1), "");
             EXPECT_EQ(r.s().cursorRow, 1);
             EXPECT_EQ(r.s().cursorColumn, 2);
         }},
        {"EL 1 leaves the cursor in column 0", "abcdef\x1b[1;4H\x1b[1K",
         [](const Fed& r) {
             // The cursor is at column 3 and its own cell is erased as well, so four cells become
             // empty and "ef" stays.
             EXPECT_EQ(r.row(0), "....ef");
             EXPECT_EQ(r.s().cursorColumn, 0);
         }},
        {"EL 2 erases the line, cursor to column 0", "abcdef\x1b[1;4H\x1b[2K",
         [](const Fed& r) {
             EXPECT_EQ(r.row(0), "");
             EXPECT_EQ(r.s().cursorColumn, 0);
         }},
        {"EL 0 from the cursor", "abcdef\x1b[1;3H\x1b[K",
         [](const Fed& r) {
             // Erasing starts with the cursor's cell, so column 2 goes and only columns 0 and 1
             // remain.
             EXPECT_EQ(r.row(0), "ab");
             EXPECT_EQ(r.s().cursorColumn, 2);
         }},
        {"ED 1 to the cursor, cursor to column 0", "abc\r\ndef\x1b[2;2H\x1b[1J",
         [](const Fed& r) {
             // The cursor is at row 1, column 1: all of row 0 is erased, then columns 0 and 1 of
             // row 1.
             EXPECT_EQ(r.row(0), "");
             EXPECT_EQ(r.row(1), "..f");
             EXPECT_EQ(r.s().cursorColumn, 0);
         }},
        {"DSR 6 at column 4 row 9", "\x1b[10;5H\x1b[6n",
         [](const Fed& r) { EXPECT_EQ(r.replies, "\x1b[10;5R"); }},
        {"81 characters without auto wrap", std::string(80, 'a') + "Z",
         [](const Fed& r) {
             // The 80th character leaves the cursor at column 80. Without wrap the next one
             // replaces column 79, and the cursor stays at 80.
             EXPECT_EQ(r.row(0), std::string(79, 'a') + "Z");
             EXPECT_EQ(r.row(1), "");
             EXPECT_EQ(r.s().cursorColumn, 80);
         }},
        {"81 characters with auto wrap", "\x1b[?7h" + std::string(80, 'a') + "Z",
         [](const Fed& r) {
             // The wrap waits for the next character: after 80 the cursor is still on row 0, and
             // only the "Z" moves it to row 1.
             EXPECT_EQ(r.row(0), std::string(80, 'a'));
             EXPECT_EQ(r.row(1), "Z");
         }},
        {"line drawing through G1 and SO, text again after SI", "\x1b)0\x0eqlx\x0fq",
         [](const Fed& r) {
             // SO brings in G1, where q, l and x are stored as '-', 0xDA and 0xB3; after SI the
             // last q is a plain letter again.
             EXPECT_EQ(r.row(0), "-{DA}{B3}q");
             // The flag is checked too, because a drawn line and a typed '-' store the same byte.
             EXPECT_TRUE(r.s().lineDrawnAt(0, 0));
             EXPECT_TRUE(r.s().lineDrawnAt(0, 2));
             EXPECT_FALSE(r.s().lineDrawnAt(0, 3));
         }},
        {"line drawing through G0, text again after ESC ( B", "\x1b(0jkmnq\x1b(Bq",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "{D9}{BF}{C0}{C5}-q"); }},
        {"ESC ( 0 alone leaves G1 in use as text", "\x1b(0\x0eq",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "q"); }},
        {"the whole drawing map", "\x1b(0jklmnopqrstuvwxyz",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "{D9}{BF}{DA}{C0}{C5}---__{C3}{B4}{C1}{C2}{B3}yz"); }},
        {"saving the cursor saves the character sets", "\x1b(0\x1b" "7\x1b(Bq\x1b" "8\x1b[1;2Hq",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "q-"); }},
        {"ESC # 8 fills every cell with E", "\x1b#8",
         [](const Fed& r) {
             // ASSERT leaves the lambda at the first wrong cell, so one error does not print a
             // failure for each cell.
             for (auto c : r.s().characters) ASSERT_EQ(c, 'E');
         }},
        {"a region homes to its first line, absolute addressing off", "\x1b[10;10Hx\x1b[5;10r",
         [](const Fed& r) {
             EXPECT_EQ(r.s().cursorRow, 4);
             EXPECT_EQ(r.s().cursorColumn, 0);
             EXPECT_FALSE(r.s().absoluteAddressing);
             EXPECT_EQ(r.s().regionTop, 5);
             EXPECT_EQ(r.s().regionBottom, 10);
         }},
        {"CUP counts from the region top while addressing is relative", "\x1b[5;10r\x1b[2;3Hx",
         [](const Fed& r) { EXPECT_EQ(r.row(5), "..x"); }},
        {"a region bottom past the screen is held to 24", "\x1b[3;99r",
         [](const Fed& r) {
             // The limit is 24, not the 25 stored rows, so the bottom row cannot be drawn into the
             // region.
             EXPECT_EQ(r.s().regionTop, 3);
             EXPECT_EQ(r.s().regionBottom, 24);
         }},
        {"a region with top not below bottom is refused", "\x1b[10;5r",
         [](const Fed& r) {
             // Absolute addressing still being on shows that the whole command was dropped, not
             // only its line numbers.
             EXPECT_TRUE(r.s().absoluteAddressing);
             EXPECT_EQ(r.s().regionTop, 1);
         }},
        {"line feeds scroll the region only", "\x1b[2;3rtop\x1b[1;1Ha\r\nb\r\nc\r\nd",
         [](const Fed& r) {
             // Row 0 is outside the region (rows 1 and 2); "a" to "d" scroll within it.
             EXPECT_EQ(r.row(0), "");
             // Setting the region homes to row 1, where "top" is written; CUP 1;1 is relative and
             // goes back there, so "a" overwrites the "t". "b" fills row 2, and the line feeds
             // before "c" and "d" each scroll once, which leaves "c" over "d".
             EXPECT_EQ(r.row(1), "c");
             EXPECT_EQ(r.row(2), "d");
             EXPECT_EQ(r.row(3), "");
         }},
        {"line feeds past the last row scroll the screen", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"
                                                             "12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20\r\n"
                                                             "21\r\n22\r\n23\r\n24\r\n25",
         [](const Fed& r) {
             EXPECT_EQ(r.row(0), "2");
             EXPECT_EQ(r.row(23), "25");
             // Row 24 lies below the region and takes no part in the scroll.
             EXPECT_EQ(r.row(24), "");
         }},
        {"RI at the top scrolls down", "a\x1bM" "b",
         [](const Fed& r) {
             // RI keeps the column: "a" moves down to row 1, and "b" is written at column 1 of the
             // new empty row.
             EXPECT_EQ(r.row(0), ".b");
             EXPECT_EQ(r.row(1), "a");
         }},
        {"NEL and IND", "ab\x1b" "Ec\x1b" "Dd",
         [](const Fed& r) {
             // ESC E goes to column 0 of the next row, while ESC D keeps the column: after "c" the
             // cursor is at column 1, and "d" lands there.
             EXPECT_EQ(r.row(1), "c");
             EXPECT_EQ(r.row(2), ".d");
         }},
        {"tab stops at 7, 15 and column 79 past the last", "\tA\tB\t\t\t\t\t\t\t\tC",
         [](const Fed& r) { EXPECT_EQ(r.row(0), ".......A.......B" + std::string(63, '.') + "C"); }},
        {"HTS sets a stop in the cursor's row only", "\x1b[1;4H\x1bH\r\t1\r\n\t2",
         [](const Fed& r) {
             // The new stop is at column 3 of row 0. Row 1 still has its first stop at column 7.
             EXPECT_EQ(r.row(0), "...1");
             EXPECT_EQ(r.row(1), ".......2");
         }},
        {"TBC clears the stop at the cursor, and all", "\x1b[1;8H\x1b[g\r\tx\r\n\x1b[3g\ty",
         [](const Fed& r) {
             // With the stop at column 7 gone, the tab goes on to column 15.
             EXPECT_EQ(r.row(0), "...............x");
             EXPECT_EQ(r.s().cursorRow, 1);
             // With no stop left in the row the tab goes to column 79; writing "y" there leaves
             // the cursor at 80.
             EXPECT_EQ(r.s().cursorColumn, 80);
         }},
        {"SGR 7 reverses, 0 and empty clear, others ignored", "a\x1b[7mb\x1b[1mc\x1b[md\x1b[7;0me",
         [](const Fed& r) {
             // Parameters are applied from left to right, so 7;0 ends with reverse off for "e",
             // while the ignored 1 leaves it on for "c".
             EXPECT_FALSE(r.s().reverseAt(0, 0));
             EXPECT_TRUE(r.s().reverseAt(0, 1));
             EXPECT_TRUE(r.s().reverseAt(0, 2));
             EXPECT_FALSE(r.s().reverseAt(0, 3));
             EXPECT_FALSE(r.s().reverseAt(0, 4));
         }},
        {"insert mode shifts the line, the new cell takes the reverse flag", "abc\r\x1b[4h\x1b[7mX",
         [](const Fed& r) {
             // "X" takes column 0 and "abc" moves one to the right with its own flags, so column 1
             // stays unreversed.
             EXPECT_EQ(r.row(0), "Xabc");
             EXPECT_TRUE(r.s().reverseAt(0, 0));
             EXPECT_FALSE(r.s().reverseAt(0, 1));
         }},
        {"ICH inserts blanks, DCH deletes, ECH erases", "abcdefgh\x1b[1;2H\x1b[2@\x1b[1;8H\x1b[P\x1b[1;2H\x1b[X",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "a. bcdegh"); }},
        {"ICH keeps the cells it inserts as blanks", "abc\x1b[1;1H\x1b[2@",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "  abc"); }},
        {"IL and DL move lines below the cursor", "1\r\n2\r\n3\x1b[2;1H\x1b[L\x1b[4;1H\x1b[M",
         [](const Fed& r) {
             EXPECT_EQ(r.row(0), "1");
             EXPECT_EQ(r.row(1), "");
             EXPECT_EQ(r.row(2), "2");
             EXPECT_EQ(r.row(3), "");
         }},
        {"REP repeats the character left of the cursor", "x\x1b[3b",
         [](const Fed& r) {
             // One "x" written and three repeated fill columns 0 to 3, which leaves the cursor at
             // column 4.
             EXPECT_EQ(r.row(0), "xxxx");
             EXPECT_EQ(r.s().cursorColumn, 4);
         }},
        {"CHA, VPA, CNL and CPL", "\x1b[5G\x1b[3d" "a\x1b[2E" "b\x1b[F" "c\x1b[0G" "d",
         [](const Fed& r) {
             // CHA 5 and VPA 3 set column 4 and row 2. CNL 2 then goes to column 0 of row 4 for
             // "b", and CPL goes up to row 3 for "c".
             EXPECT_EQ(r.row(2), "....a");
             EXPECT_EQ(r.row(3), "d");   // CHA 0 counts as 1: "d" over "c"
             EXPECT_EQ(r.row(4), "b");
             EXPECT_EQ(r.s().cursorColumn, 1);
         }},
        {"cursor movement held inside the screen", "\x1b[99A\x1b[99D\x1b[99B\x1b[99Cx",
         [](const Fed& r) { EXPECT_EQ(r.row(23), std::string(79, '.') + "x"); }},
        {"parameters saturate at 9,999", "\x1b[99999999999999999999;99999999999999999999Hx",
         [](const Fed& r) { EXPECT_EQ(r.row(23), std::string(79, '.') + "x"); }},
        {"counts are held to what is left", "abc\x1b[1;2H\x1b[9999P\x1b[9999X\x1b[9999@\x1b[9999L\x1b[9999M",
         [](const Fed& r) {
             // The delete leaves only "a"; inserting more lines than the region has then pushes
             // that out of it too.
             EXPECT_EQ(r.row(0), "");
             // None of the five commands moves the cursor, so it is still where CUP put it.
             EXPECT_EQ(r.s().cursorColumn, 1);
         }},
        {"parameter bytes past the buffer wrap", "\x1b[" + std::string(300, '1') + "Cx",
         [](const Fed& r) { EXPECT_EQ(r.row(0), std::string(79, '.') + "x"); }},
        {"CAN ends a sequence, the rest is text", "\x1b[1\x18" "2J",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "2J"); }},
        {"a control inside a sequence acts and the sequence goes on", "ab\x1b[\r3Cx",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "ab.x"); }},
        {"DEL and 0xFF are dropped, 8-bit bytes written, 0x9B is CSI", "a\x7f\xff\xe9\x9b" "2Cb",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "a{E9}..b"); }},
        {"ESC with an 8-bit byte drops its top bit", "\x1b\xc1\x1b\x8d",
         [](const Fed& r) { EXPECT_EQ(r.row(0), "A"); }},
        {"modes set and reset", "\x1b[?1h\x1b[20h\x1b[12h\x1b[?25l",
         [](const Fed& r) {
             // The private 1 and the plain 20 and 12 go to three separate fields; the number and
             // the "?" together choose the mode.
             EXPECT_TRUE(r.s().applicationCursorKeys);
             EXPECT_TRUE(r.s().newLineMode);
             EXPECT_TRUE(r.s().remoteEcho);
             EXPECT_FALSE(r.s().caretVisible);
         }},
        {"new-line mode: LF also returns", "\x1b[20hab\ncd",
         [](const Fed& r) { EXPECT_EQ(r.row(1), "cd"); }},
        {"DECOM set homes to the region top, reset to the screen", "\x1b[5;10r\x1b[?6l\x1b[3;3H\x1b[?6h",
         [](const Fed& r) {
             // The region command turns absolute addressing off and ?6 l turns it on again, so it
             // is ?6 h that gives this result.
             EXPECT_FALSE(r.s().absoluteAddressing);
             EXPECT_EQ(r.s().cursorRow, 4);
         }},
        {"?3 l clears and homes", "abc\x1b[5;5H\x1b[?3l",
         [](const Fed& r) {
             EXPECT_EQ(r.row(0), "");
             EXPECT_EQ(r.s().cursorRow, 0);
             EXPECT_EQ(r.s().cursorColumn, 0);
         }},
        {"BS from a pending wrap goes to column 78", std::string(80, 'a') + "\bX",
         [](const Fed& r) { EXPECT_EQ(r.row(0), std::string(78, 'a') + "Xa"); }},
        {"save and restore with CSI s and u", "\x1b[7m\x1b[3;4H\x1b[s\x1b[m\x1b[1;1H\x1b[ux",
         [](const Fed& r) {
             // The position saved was row 2, column 3, and CUP 1;1 in between is undone.
             EXPECT_EQ(r.row(2), "...x");
             // Reverse was on at the save and cleared after it, so a reversed "x" shows that the
             // restore brings back the attribute along with the position.
             EXPECT_TRUE(r.s().reverseAt(2, 3));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks read one uncut run; the pieces below are compared only as summaries.
        Fed whole(c.bytes);
        c.check(whole);
        corvane::test::feedAtEverySplit(c.bytes, runPieces, 24);
    }
}

// Control strings (OSC, DCS, APC, PM, SOS) are consumed: the screen, the cursor and the reports are
// those of the stream without them, whole and at every split.
TEST(VtEngine, ControlStringsLeaveNoTrace) {
    // Exactly the longest string the engine still swallows. The last case adds "yz" to it, and
    // these two, with the BEL after them, are then read as ordinary input.
    const std::string longString(kMaxControlString, 'x');
    const struct {
        const char* name;
        // The script with its control strings, and the one that must have the same effect. Where a
        // script ends in ESC [ 6n, the cursor report shows in the answers whether the string moved
        // the cursor.
        std::string with, without;
    } cases[] = {
        {"window title ended by BEL", "ab\x1b]0;title\x07" "cd\x1b[6n", "abcd\x1b[6n"},
        {"OSC ended by ESC \\", "ab\x1b]2;x\x1b\\cd\x1b[6n", "abcd\x1b[6n"},
        {"DCS probe, then a cursor report", "ab\x1bPzz\x1b\\\x1b[6n", "ab\x1b[6n"},
        {"APC, PM and SOS", "a\x1b_apc\x1b\\b\x1b^pm\x1b\\c\x1bXsos\x1b\\d", "abcd"},
        {"BEL ends only an OSC", "a\x1bPx\x07y\x1b\\b", "ab"},
        {"controls and 8-bit bytes inside belong to the string", "a\x1b]0;\r\n\t\x08\x0e\xc3\xa9\x9c\x9b\x07" "b",
         "ab"},
        {"CAN cancels it", "a\x1b]0;t\x18" "b", "ab"},
        {"SUB cancels it", "a\x1bPt\x1a" "b", "ab"},
        {"another escape ends it and is read", "a\x1b]0;t\x1b[6n" "b", "a\x1b[6nb"},
        {"ESC ESC: the second begins the escape", "a\x1bPt\x1b\x1b[2Cb", "a\x1b[2Cb"},
        {"inside a control sequence", "a\x1b[1\x1b]0;t\x07" "b", "ab"},
        {"the longest string is still consumed", "a\x1b]" + longString + "\x07" "b", "ab"},
        {"past the longest, the rest is text", "a\x1b]" + longString + "yz\x07" "b", "ayz\x07" "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares screen and answers as one text, so nothing has to be listed by hand for the
        // single cases.
        EXPECT_EQ(runPieces({c.with}), runPieces({c.without}));
        corvane::test::feedAtEverySplit(c.with, runPieces, 24);
    }
}

// What the engine makes of `bytes` in `codePage`, fed in the pieces given.
std::string runInCodePage(const char* codePage, const std::vector<std::string_view>& pieces) {
    // Built without an observer, as only the screen and the answers are compared here. The code
    // page is set before feeding, so the first byte is already read by it.
    VtEngine e;
    e.setCodePage(codePage);
    std::string replies;
    e.reply = [&](std::span<const std::uint8_t> b) { replies.append(b.begin(), b.end()); };
    for (auto p : pieces) e.feed(std::span(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()));
    return describe(e, printable(replies));
}

// In a cp932 session a lead byte followed by a trail byte is one character over two cells, never a
// control: 0x9B leads 188 kanji there, which a cp1252 session reads as CSI. Each character goes
// between lines of text, whole and cut at every byte (a lead byte at a piece's end waits for its
// trail): its bytes take two cells each and no other cell changes. cp1252 keeps its reading.
TEST(VtEngine, DoubleByteCharactersAreNeverControlsInACp932Session) {
    // Three lines of text, the cursor then in the middle of the second; "!" after the character
    // shows where the cursor went.
    const std::string lines = "first line\r\nName: ......z\r\nlast line\x1b[2;7H";
    // The same bytes are used twice: as characters in cp932, and in cp1252 as the control named in
    // brackets. 9B 4A, for example, is one kanji in the first and erases from the cursor on in the
    // second.
    const struct {
        const char* name;
        std::string bytes;
        std::string cp1252;   // what the same bytes do in cp1252, written with 7-bit controls
    } cases[] = {
        {"\u598D (9B 4A: ED to the end of the screen)", "\x9B\x4A", "\x1b[J"},
        {"\u59E8 (9B 48: CUP home)", "\x9B\x48", "\x1b[H"},
        {"\u5A25 (9B 4D: DL)", "\x9B\x4D", "\x1b[M"},
        {"\u5978 (9B 40: ICH)", "\x9B\x40", "\x1b[@"},
        {"\u65E5\u672C\u8A9E", "\x93\xFA\x96\x7B\x8C\xEA", "\x93\xFA\x96\x7B\x8C\xEA"},
        {"\u598D\u5B50", "\x9B\x4A\x8E\x71", "\x1b[J\x8E\x71"},
        {"\u25CB (81 9B: 0x9B as the trail)", "\x81\x9B", "\x81\x1b["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = lines + c.bytes + "!";
        // Expected: the lines with the character's bytes in the cells from the cursor on, each lead
        // byte in a first half and its trail byte in a second.
        VtEngine expected;
        // One '#' for each byte of the character makes the expected engine move its cursor two
        // cells per pair and put the "!" where it belongs, without using any double-byte handling.
        const std::string placeholders = lines + std::string(c.bytes.size(), '#') + "!";
        expected.feed(std::span(reinterpret_cast<const std::uint8_t*>(placeholders.data()), placeholders.size()));
        // ESC [ 2;7 H is row 1, column 6, so with 80 columns the first cell to replace is number
        // 86.
        std::size_t at = 1 * kColumns + 6;
        for (std::size_t i = 0; i < c.bytes.size(); ++i, ++at) {
            // Written straight into the cells, past the parser, so the expected screen does not
            // depend on the code under test.
            expected.screen().characters[at] = static_cast<std::uint8_t>(c.bytes[i]);
            // Even offsets are lead bytes and odd ones trail bytes; this holds because the cases
            // consist of whole pairs and nothing else.
            expected.screen().halves[at] = i % 2 ? kSecondHalf : kFirstHalf;
        }
        EXPECT_EQ(runInCodePage("cp932", {bytes}), describe(expected));
        // The lambda fixes the code page, since feedAtEverySplit passes on nothing but the pieces.
        corvane::test::feedAtEverySplit(bytes, [](const std::vector<std::string_view>& pieces) {
            return runInCodePage("cp932", pieces);
        });
        // The other half of the rule: cp1252 must still take 0x9B as CSI, so the raw bytes and the
        // ESC [ spelling have to give the same screen.
        EXPECT_EQ(runInCodePage("cp1252", {bytes}), runInCodePage("cp1252", {lines + c.cp1252 + "!"}));
    }
}

// A lead byte that no trail byte follows reads as in a cp1252 session: 0x9B before a parameter
// byte or a control is CSI, another lead byte is written alone. Whole and at every split.
TEST(VtEngine, ALeadByteWithoutItsTrailKeepsItsSingleByteReading) {
    const std::string lines = "first line\r\nName: ......z\r\nlast line\x1b[2;7H";
    // Each cp932 script is paired with a cp1252 one of the same effect. In 9B 31 0D 43, 0x31 is no
    // trail byte, so 0x9B is CSI; the CR acts at once and C then moves one column right. A lead
    // byte at the very end still waits, so its partner is empty.
    const struct {
        const char* name;
        std::string cp932, cp1252;
    } cases[] = {
        {"CSI 2 J", "\x9B" "2J", "\x1b[2J"},
        {"CSI ? 25 l", "\x9B?25l", "\x1b[?25l"},
        {"CSI then CR inside it", "\x9B" "1\r" "C", "\x1b[1\rC"},
        {"a lead byte and CR LF", "\x93\r\n", "\x93\r\n"},
        {"a lead byte and DEL", "\x93\x7F" "x", "\x93x"},
        {"a lead byte and ESC", "\x93\x1b[K", "\x93\x1b[K"},
        {"a lead byte at the very end", "\x93", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = lines + c.cp932;
        // Unlike the test before, the expectation is a real cp1252 run, so the single-byte reading
        // is the measure for cp932.
        EXPECT_EQ(runInCodePage("cp932", {bytes}), runInCodePage("cp1252", {lines + c.cp1252}));
        corvane::test::feedAtEverySplit(bytes, [](const std::vector<std::string_view>& pieces) {
            return runInCodePage("cp932", pieces);
        });
    }
}

TEST(VtEngine, ReportsByteForByte) {
    // An empty out means that the engine must stay silent, as for ESC [ ?6 n and ESC [ 2 x. Cursor
    // reports count from 1, so a new engine answers 1;1.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\x1b[c", "\x1b[?1;0c"},
        {"\x1b[0c", "\x1b[?1;0c"},
        {"\x1b[13c", std::string("\x1b[!|\x01\x01\x02\x05\x9c", 9)},
        {"\x1b[130c", std::string("\x1b[!|\x01\x01\x02\x05\x9c", 9)},
        {"\x1b[14c", "\x1b[>1;20;1c"},
        {"\x1b[140c", "\x1b[>1;20;1c"},
        {"\x1b[5n", "\x1b[0n"},
        {"\x1b[6n", "\x1b[1;1R"},
        {"\x1b[?6n", ""},
        {"\x1b[x", "\x1b[3;5;2;64;64;1;0x"},
        {"\x1b[1x", "\x1b[3;5;2;64;64;1;0x"},
        {"\x1b[0x", "\x1b[2;5;2;64;64;1;0x"},
        {"\x1b[2x", ""},
        {"\x1bZ", "\x1b/Z"},
        {"\x05", "       "},
        {"\x1b[24;80H\x1b[6n", "\x1b[24;80R"},
    };
    for (const auto& c : cases) {
        // Each request gets its own engine, so no answer or cursor position from the row before
        // enters the comparison.
        Fed r(c.in);
        // printable is applied to both sides, which keeps control bytes readable in a failure
        // message.
        EXPECT_EQ(printable(r.replies), printable(c.out)) << printable(c.in);
    }
    // Ties the constant to the seven blanks that the answer to 0x05 has in the table.
    EXPECT_EQ(std::string(kAnswerback).size(), 7u);
}

TEST(VtEngine, NoticesReachTheObserver) {
    test::Recorder rec;
    VtEngine e(&rec);
    // Clears what building the engine may have reported, so the counts below belong to the feed
    // alone.
    rec = {};
    const std::string text = "ab\x1b[2J";
    e.feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // "a" and "b" give one cell notice each; the erase is counted as a screen notice instead.
    EXPECT_EQ(rec.cells, 2);
    // A lower bound, because the two characters move the cursor while further notices are allowed.
    EXPECT_GE(rec.cursor, 2);
    EXPECT_EQ(rec.screens, 1);
    // Called directly, without bytes from a host; with 7, the code of BEL, the observer has to
    // hear one bell.
    e.VtCsiDispatch(7);
    EXPECT_EQ(rec.bells, 1);
}

TEST(VtEngine, LocalEchoWritesWithoutDisturbingTheHostsSequence) {
    VtEngine e;
    // Stops in the middle of a control sequence, with its parameter 2 already read and the final
    // byte still to come.
    const std::string first = "\x1b[2";
    e.feed(std::span(reinterpret_cast<const std::uint8_t*>(first.data()), first.size()));
    // The echoed ESC must not reach the host's open sequence. If it did, the 2 would be lost and
    // the "C" below would not move the cursor two columns.
    for (char c : std::string("hi\x1b\r")) e.localEcho(static_cast<std::uint8_t>(c));
    const std::string rest = "Cx";
    e.feed(std::span(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()));
    // The echoed CR returns; the host's "ESC [ 2 C" then moves two right from column 0.
    EXPECT_EQ(test::rowText(e.screen(), 0), "hix");
}

TEST(VtEngine, SnapshotHoldsTheStoredBytes) {
    // Drawing set for the "q", text again for the "z", so the snapshot holds one mapped byte and
    // one plain byte.
    Fed r("\x1b(0q\x1b(Bz");
    const auto snap = r.engine.captureSnapshot();
    // 25 rows of 80 cells. ASSERT ends the test on a wrong size, before the cells below are
    // indexed.
    ASSERT_EQ(snap.characters.size(), 2000u);
    // The snapshot has the byte stored for the drawn line, not the "q" that was sent.
    EXPECT_EQ(snap.characters[0], '-');
    EXPECT_EQ(snap.characters[1], 'z');
    // A cell that nothing was written to is 0 and not a space, so readers of a snapshot can tell
    // the two apart.
    EXPECT_EQ(snap.characters[2], 0);
}

TEST(VtKeys, TableByteForByte) {
    // Application mode changes the arrows from ESC [ to ESC O but leaves Home as it is, and
    // new-line mode makes Enter send three bytes.
    const struct {
        Key key;
        bool app, nl;
        // The expected bytes, ended by the literal's zero; an empty string stands for a key that
        // sends nothing, such as F15.
        const char* bytes;
    } cases[] = {
        {Key::Enter, false, false, "\r"},
        {Key::Enter, false, true, "\r\n\n"},
        {Key::PageUp, false, false, "\x1b[V"},
        {Key::PageDown, false, false, "\x1b[U"},
        {Key::Home, false, false, "\x1b[H"},
        {Key::Left, false, false, "\x1b[D"},
        {Key::Up, false, false, "\x1b[A"},
        {Key::Right, false, false, "\x1b[C"},
        {Key::Down, false, false, "\x1b[B"},
        {Key::Left, true, false, "\x1bOD"},
        {Key::Up, true, false, "\x1bOA"},
        {Key::Right, true, false, "\x1bOC"},
        {Key::Down, true, false, "\x1bOB"},
        {Key::Home, true, false, "\x1b[H"},
        {Key::Insert, false, false, "\x1b[2~"},
        {Key::Delete, false, false, "\x7f"},
        {Key::F1, false, false, "\x1bOP"},
        {Key::F2, false, false, "\x1bOQ"},
        {Key::F3, false, false, "\x1bOR"},
        {Key::F4, false, false, "\x1bOS"},
        {Key::F5, false, false, "\x1b[M"},
        {Key::F6, false, false, "\x1b[17~"},
        {Key::F7, false, false, "\x1b[18~"},
        {Key::F8, false, false, "\x1b[19~"},
        {Key::F9, false, false, "\x1b[20~"},
        {Key::F10, false, false, "\x1b[21~"},
        {Key::F11, false, false, "\x1b[23~"},
        {Key::F12, false, false, "\x1b[24~"},
        {Key::F13, false, false, "\x1b[25~"},
        {Key::F14, false, false, "\x1b[26~"},
        {Key::F15, false, false, ""},
        {Key::F16, false, false, ""},
        {Key::F17, false, false, "\x1b[31~"},
        {Key::F18, false, false, "\x1b[32~"},
        {Key::F19, false, false, "\x1b[33~"},
        {Key::F20, false, false, "\x1b[34~"},
    };
    // The key's number is added to the message because two rows can expect the same bytes.
    for (const auto& c : cases)
        EXPECT_EQ(printable(KeySequence(c.key, c.app, c.nl)), printable(c.bytes)) << static_cast<int>(c.key);
}

} // namespace
} // namespace emucfg::vt
