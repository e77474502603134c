/*
 * Feeds hand-built 5250 host records to Tn5250Engine and checks the screen planes, the field table
 * and the replies that result. Record cases go through the Script test, which runs a case's checks
 * once on the whole stream, then replays the stream in pieces through fresh engines and compares a
 * description of each. The other tests call the engine's screen, field and message line methods
 * directly, partly on state that a fed record has set up. Addresses in the streams count from 1
 * with the row first, while the engine's accessors count from 0 with the column first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "emucfg/tn5250/codes.h"
#include "emucfg/tn5250/codetables.h"
#include "emucfg/tn5250/engine.h"
#include "emucfg/tn5250/tests/script.h"
#include "tests/support/Split.h"

namespace emucfg::tn5250 {
namespace {

using test::Bytes;
using test::cat;
using test::record;

const Bytes WTD = {kEscape, command::kWriteToDisplay, 0x00, 0x00};        // cursor positioned at the end
// The two constants differ only in bit 0x40 of the second control byte. A case that checks where
// data or an order left the cursor needs this one, because with WTD the cursor is moved again when
// the record ends.
const Bytes WTD_KEEP = {kEscape, command::kWriteToDisplay, 0x00, 0x40};   // cursor left where the data put it
constexpr std::uint8_t SF = order::kStartOfField;
// Builds the three-byte order that sets where the next data goes. Row and column are 1-based, so
// sba(5, 10) leads to column 9, row 4 in the checks. Each is cut to one byte, so values above 255
// would wrap.
Bytes sba(int row, int col) {
    return {order::kSetBufferAddress, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)};
}

// Reads n cells of one row without wrapping to the next. An empty cell comes back as a '\0'
// character, so an expected string that covers one must hold that zero explicitly.
std::string text(const Tn5250Engine& e, int col, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(e.screen().charAt(col + i, row));
    return s;
}

// One stream with its checks. The checks see only the engine that got the stream whole; the split
// runs are covered by comparing descriptions, so a property left out of test::describe is not
// compared across splits.
struct ScriptCase {
    const char* name;
    Bytes bytes;
    std::function<void(const Tn5250Engine&, const test::Replies&)> check;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case is printed by its name
// instead of as a dump of its bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class Script : public testing::TestWithParam<ScriptCase> {};

// Each script gives the same result whole and cut at every split, and passes its checks.
TEST_P(Script, WholeAndAtEverySplit) {
    const ScriptCase& c = GetParam();
    Tn5250Engine engine;
    test::Replies replies;
    // The engine keeps a pointer to the replies, so they are declared first and outlive it.
    Tn5250Engine checked(&replies);
    checked.feed(c.bytes);
    c.check(checked, replies);

    // The splitter works on character views, so the bytes are viewed as characters here and turned
    // back before each feed. The view owns nothing and relies on the parameter's bytes staying in
    // place.
    const std::string_view view(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    // A new engine and reply list for each way of cutting keeps parser state, such as a half-read
    // header, from leaking out of one run into the next.
    corvane::test::feedAtEverySplit(view, [](const std::vector<std::string_view>& pieces) {
        test::Replies r;
        Tn5250Engine e(&r);
        for (auto p : pieces) e.feed({reinterpret_cast<const std::uint8_t*>(p.data()), p.size()});
        return test::describe(e, r);
    });
}

// The trailing lambda names each test after its case, so names must be unique within the suite and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Records, Script,
    testing::Values(
        ScriptCase{"sba_then_data", record(cat({WTD_KEEP, sba(5, 10), {0xC1, 0xC2, 0xC3}})),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       EXPECT_EQ(text(e, 9, 4, 3), "ABC");
                       // Three letters from column 9 fill columns 9, 10 and 11, which leaves the
                       // cursor on 12.
                       EXPECT_EQ(e.screen().cursorColumn, 12);
                       EXPECT_EQ(e.screen().cursorRow, 4);
                       EXPECT_TRUE(e.screen().screenChanged);
                       EXPECT_TRUE(r.sent.empty());
                   }},
        ScriptCase{"sba_row1_col0", record(cat({WTD_KEEP, sba(1, 0), {0xC1}})),
                   [](const Tn5250Engine& e, const test::Replies&) { EXPECT_EQ(text(e, 0, 0, 1), "A"); }},
        ScriptCase{"start_of_field", record(cat({WTD, sba(3, 2), {SF, 0x40, 0x00, 0x24, 0x00, 0x0A}, {0xC1}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The order lands on column 1 of row 2, and its attribute takes that cell.
                       // The field therefore starts at column 2, and its length 0x000A covers
                       // columns 2 to 11.
                       const auto& f = e.formatTable().entries;
                       ASSERT_EQ(f.size(), 1u);
                       // Field numbers start at 1 although the entries are indexed from 0.
                       EXPECT_EQ(f[0].FieldNumber, 1);
                       EXPECT_EQ(f[0].StartColumn, 2);
                       EXPECT_EQ(f[0].StartRow, 2);
                       EXPECT_EQ(f[0].length(), 10u);
                       EXPECT_EQ(f[0].Attribute, 0x44);
                       // The cell taken by the attribute byte holds neither a character nor an
                       // attribute; the attribute shows only in the field's own cells.
                       EXPECT_EQ(e.screen().charAt(1, 2), 0);
                       EXPECT_EQ(e.screen().attributeAt(1, 2), 0);
                       for (int c = 2; c < 12; ++c) EXPECT_EQ(e.screen().attributeAt(c, 2), 0x44) << c;
                       // Column 12 is the first cell past the field, which catches a length that
                       // is one too long.
                       EXPECT_EQ(e.screen().attributeAt(12, 2), 0);
                       EXPECT_EQ(text(e, 2, 2, 1), "A");
                       // The cursor goes to the first input field at the end of the record.
                       EXPECT_EQ(e.screen().cursorColumn, 2);
                       EXPECT_EQ(e.screen().cursorRow, 2);
                   }},
        ScriptCase{"sf_with_fcw_and_no_ffw",
                   record(cat({WTD_KEEP, sba(2, 2), {SF, 0x60, 0x07, 0x80, 0x05, 0x20, 0x00, 0x03},
                               {SF, 0x24, 0x00, 0x05}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // In the first order 0x60 0x07 is the format word, 0x80 0x05 the control
                       // word, 0x20 the attribute and 0x0003 the length. The second goes straight
                       // to its attribute 0x24, so it only paints and adds no entry.
                       const auto& f = e.formatTable().entries;
                       ASSERT_EQ(f.size(), 1u);   // the second order has no field format word
                       EXPECT_EQ(f[0].Fcw1, 0x80);
                       EXPECT_EQ(f[0].Fcw2, 0x05);
                       // Resequence is taken from the second byte of the control word when the
                       // first is 0x80.
                       EXPECT_EQ(f[0].Resequence, 0x05);
                       EXPECT_EQ(f[0].Attribute, 0x40);   // bypass set: no underline
                   }},
        ScriptCase{"read_mdt_fields_waits", record({kEscape, command::kReadMdtFields, 0x00, 0x08}),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       // The read is only recorded as pending: the reply waits for a key, unlike
                       // the immediate reads below. Bit 0x08 of the second control byte unlocks
                       // the keyboard so that the user can press one.
                       EXPECT_EQ(e.screen().pendingRead, 2);
                       EXPECT_FALSE(e.screen().keyboardLocked);
                       EXPECT_TRUE(r.sent.empty());
                   }},
        ScriptCase{"repeat_to_address",
                   record(cat({WTD_KEEP, sba(1, 1), {0x02, 0x01, 0x05, 0xC1}, sba(5, 10), {0x02, 0x05, 0x05, 0xC2}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The target address is included: from column 1 to column 5 makes five
                       // letters, and the sixth cell stays empty. The zero is appended separately
                       // because a string built from a literal would end at it.
                       EXPECT_EQ(text(e, 0, 0, 6), std::string("AAAAA") + '\0');
                       EXPECT_EQ(e.screen().charAt(4, 4), 0);   // the earlier target writes nothing
                       // The second repeat starts at column 9 and names column 4 as its target. It
                       // moves nothing, so the cursor stays where the address order put it.
                       EXPECT_EQ(e.screen().cursorColumn, 9);
                   }},
        ScriptCase{"two_records_in_one_block",
                   cat({record(cat({WTD_KEEP, sba(5, 10), {0xC1}})), record({kEscape, command::kReadScreen})}),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       EXPECT_EQ(text(e, 9, 4, 1), "A");
                       EXPECT_FALSE(e.screen().screenChanged);   // the last record changed nothing
                       ASSERT_EQ(r.sent.size(), 1u);
                       // The length 0x000D counts the ten header bytes, the cursor's row and
                       // column and the key byte, 13 in all, and leaves out the closing 0xFF 0xEF.
                       // The cursor goes out 1-based: column 10, row 4 becomes 0x05 0x0B.
                       EXPECT_EQ(r.sent[0], (Bytes{0x00, 0x0D, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0x05,
                                                   0x0B, 0xF1, 0xFF, 0xEF}));
                   }},
        ScriptCase{"clear_unit", cat({record(cat({WTD, sba(3, 2), {SF, 0x40, 0x00, 0x24, 0x00, 0x0A, 0xC1}})),
                                      record({kEscape, command::kClearUnit})}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The first record leaves a field, a letter and an attribute behind, so
                       // each of these checks fails if the command skips one of them.
                       EXPECT_TRUE(e.formatTable().entries.empty());
                       EXPECT_EQ(e.screen().charAt(2, 2), 0);
                       EXPECT_EQ(e.screen().attributeAt(2, 2), 0);
                       EXPECT_TRUE(e.screen().keyboardLocked);
                       EXPECT_TRUE(e.screen().screenChanged);
                   }},
        ScriptCase{"save_screen_reply",
                   cat({record(cat({WTD_KEEP, sba(24, 80)})), record({kEscape, command::kSaveScreen})}),
                   [](const Tn5250Engine&, const test::Replies& r) {
                       ASSERT_EQ(r.sent.size(), 1u);
                       // The address order alone moved the cursor to the last cell, and the reply
                       // gives it as row 0x18 (24) and column 0x50 (80).
                       EXPECT_EQ(r.sent[0], (Bytes{0x00, 0x0D, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0x18,
                                                   0x50, 0xF1, 0xFF, 0xEF}));
                   }},
        ScriptCase{"query_reply", record({kEscape, command::kWriteStructuredField, 0x00, 0x05, 0xD9, 0x70, 0x00}),
                   [](const Tn5250Engine&, const test::Replies& r) {
                       // The first length, 0x0047 (71), covers everything but the final two bytes.
                       // The second, 0x003A (58), covers the structured field from its own length
                       // bytes on. Ten header bytes, two for the cursor and one key byte come
                       // before it: 13 + 58 = 71.
                       Bytes want = {0x00, 0x47, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0x00,
                                     0x88, 0x00, 0x3A, 0xD9, 0x70, 0x80, 0x06, 0x00, 0x01};
                       want.insert(want.end(), 18, 0);
                       for (int b : {0x01, 0xF3, 0xF4, 0xF7, 0xF7, 0xF0, 0xC6, 0xC3, 0x02, 0x00, 0x00, 0x01, 0x01, 0x01,
                                     0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x63, 0x31})
                           want.push_back(static_cast<std::uint8_t>(b));
                       want.insert(want.end(), 10, 0);
                       want.push_back(0xFF);
                       want.push_back(0xEF);
                       // Checks the hand-built expectation itself: 21 + 18 + 22 + 10 bytes make
                       // 71, and the two closing bytes make 73.
                       ASSERT_EQ(want.size(), 73u);
                       ASSERT_EQ(r.sent.size(), 1u);
                       EXPECT_EQ(r.sent[0], want);
                   }},
        ScriptCase{"other_structured_field_ignored",
                   record({kEscape, command::kWriteStructuredField, 0x00, 0x05, 0xD9, 0x71, 0x00, 0x04, 0x40}),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       // The field differs from the query in one byte, 0x71 for 0x70, and that is
                       // enough for it to get no answer.
                       EXPECT_TRUE(r.sent.empty());
                       EXPECT_FALSE(e.screen().screenChanged);   // the escape inside was data of the field
                   }},
        ScriptCase{"write_extended_attribute",
                   record(cat({WTD_KEEP, sba(1, 1), {0x22, 0x12, 0x01, 0x04, 0xC1, 0x12, 0x02, 0x01, 0xC2, 0x12, 0x03,
                                                     0x09, 0x12, 0x01, 0x00, 0xC3}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The attribute byte 0x22 takes column 0, but the three-byte extended
                       // attribute orders take no cell. The letters therefore stand side by side
                       // in columns 1, 2 and 3, each with the attribute in force when it arrived.
                       EXPECT_EQ(e.screen().attributeAt(0, 0), 0);      // the attribute cell
                       EXPECT_EQ(e.screen().attributeAt(1, 0), 0xE4);   // colour kept, the rest from WEA
                       EXPECT_EQ(e.screen().attributeAt(2, 0), 0xE0);   // bits 0-2 cleared
                       EXPECT_EQ(e.screen().attributeAt(3, 0), 0xE0);   // type 3 and value 0 change nothing
                   }},
        ScriptCase{"erase_to_address_types",
                   record(cat({WTD_KEEP, sba(1, 1), {0x26},                            // attribute 0xE4
                               {0x02, 0x01, 0x0A, 0xC1},                               // A in columns 1-9
                               sba(1, 2), {0x03, 0x01, 0x03, 0x02, 0x00},              // chars of 1-2
                               sba(1, 4), {0x03, 0x01, 0x05, 0x02, 0x01},              // colour of 3-4
                               sba(1, 6), {0x03, 0x01, 0x07, 0x02, 0x03},              // other bits of 5-6
                               sba(1, 8), {0x03, 0x01, 0x08, 0x02, 0xFF},              // all of 7
                               sba(1, 9), {0x03, 0x01, 0x09, 0x03, 0x02, 0x05}})),     // nothing of 8
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The byte after each erase address counts itself and the types that
                       // follow, so 0x02 brings one type and 0x03 two. Start and target are both
                       // included: stream columns 2 to 3 are cells 1 and 2 here.
                       const auto& s = e.screen();
                       EXPECT_EQ(s.charAt(1, 0), 0);
                       EXPECT_EQ(s.attributeAt(1, 0), 0xE4);
                       EXPECT_EQ(s.charAt(3, 0), 'A');
                       // Type 1 clears the colour bits, 0xE4 to 0x04, and type 3 the others, 0xE4
                       // to 0xE0. Neither touches the character.
                       EXPECT_EQ(s.attributeAt(3, 0), 0x04);
                       EXPECT_EQ(s.attributeAt(5, 0), 0xE0);
                       EXPECT_EQ(s.charAt(7, 0), 0);
                       EXPECT_EQ(s.attributeAt(7, 0), 0x00);
                       EXPECT_EQ(s.charAt(8, 0), 'A');
                       EXPECT_EQ(s.attributeAt(8, 0), 0xE4);
                       // The last erase ends on column 8, and the cursor stands one past it, even
                       // though its types changed nothing.
                       EXPECT_EQ(s.cursorColumn, 9);
                   }},
        ScriptCase{"write_error_code",
                   cat({record(cat({WTD_KEEP, sba(24, 1), {0xC8, 0xC5, 0xD3, 0xD3, 0xD6}})),
                        record({kEscape, command::kWriteErrorCode, order::kInsertCursor, 0x05, 0x0A, 0x40, 0xC5, 0xD9,
                                0xD9, 0x40, 0x00, 0xC1})}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       const auto& s = e.screen();
                       // The error text overwrites the row that held HELLO, so the engine has to
                       // save that row before it writes.
                       EXPECT_EQ(text(e, 0, 23, 5), std::string(" ERR ", 5));
                       // The screen keeps the blanks around the text, while errorText holds it
                       // without them and ends it with a zero.
                       EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.errorText.data())), "ERR");
                       EXPECT_EQ(std::string(s.savedMessageLine.begin(), s.savedMessageLine.begin() + 5), "HELLO");
                       // The insert cursor order at the head of the error text gives row 0x05 and
                       // column 0x0A, which is column 9, row 4 here.
                       EXPECT_EQ(s.cursorColumn, 9);
                       EXPECT_EQ(s.cursorRow, 4);
                       EXPECT_TRUE(s.errorShown);
                       EXPECT_TRUE(s.keyboardLocked);
                   }},
        ScriptCase{"write_error_code_to_window",
                   cat({record(cat({WTD_KEEP, sba(24, 1), {0xC8, 0xC5, 0xD3, 0xD3, 0xD6}})),
                        record({kEscape, command::kWriteErrorCodeToWindow, 0x03, 0x06, 0xC1, 0xC2, 0x40})}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       const auto& s = e.screen();
                       // The window's first column, 0x03, is 1-based, so the text starts at cell
                       // 2: HE stays, and A, B and a blank replace LLO. The saved line still holds
                       // the whole word.
                       EXPECT_EQ(text(e, 0, 23, 5), "HEAB ");
                       EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.errorText.data())), "AB");
                       EXPECT_EQ(std::string(s.savedMessageLine.begin(), s.savedMessageLine.begin() + 5), "HELLO");
                   }},
        ScriptCase{"read_immediate",
                   cat({record(cat({WTD, sba(2, 1), {SF, 0x40, 0x00, 0x20, 0x00, 0x03, 0xC1, 0xC2}, sba(3, 1),
                                    {SF, 0x48, 0x00, 0x20, 0x00, 0x03, 0xC3, 0x00, 0xC4}})),
                        record({kEscape, command::kReadImmediate}),
                        record({kEscape, command::kReadImmediateAlternate})}),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       // Both commands answer at once, without a key. Only the second field has
                       // its modified bit (0x48 against 0x40), so it alone is in the second reply,
                       // at row 3, column 2, just after its attribute cell. Both lengths are 16:
                       // ten header bytes and six of data, or ten, three of address and three of
                       // data.
                       ASSERT_EQ(r.sent.size(), 2u);
                       // Every field untrimmed, zero cells as blanks, no addresses.
                       EXPECT_EQ(r.sent[0], (Bytes{0x00, 0x10, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0xC1,
                                                   0xC2, 0x40, 0xC3, 0x40, 0xC4, 0xFF, 0xEF}));
                       // Modified fields with their address; a zero cell goes to the reverse table as
                       // 0xFF, doubled on the wire and counted once in the length.
                       EXPECT_EQ(r.sent[1], (Bytes{0x00, 0x10, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03, 0x11,
                                                   0x03, 0x02, 0xC3, 0xFF, 0xFF, 0xC4, 0xFF, 0xEF}));
                       EXPECT_FALSE(e.screen().keyboardLocked);
                   }},
        ScriptCase{"shift_out_pairs", record(cat({WTD_KEEP, sba(1, 1), {0x0E, 0x40, 0x40, 0x44, 0x0F, 0xC1}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // Language 0 has no double-byte table: the pair shows as "XX".
                       EXPECT_EQ(text(e, 0, 0, 5), " XX A");
                       // Inside a run bytes are taken in pairs, so a flag still set after the
                       // shift-in would make the following single-byte text be read as halves.
                       EXPECT_FALSE(e.screen().shiftOut);
                   }},
        ScriptCase{"transparent_data_streams_past_the_order_buffer",
                   [] {
                       Bytes td = {0x10, 0x01, 0x2E};   // 302: 300 bytes follow
                       // These bytes reach the cells untranslated: an 'x' sent is an 'x' on the
                       // screen, whereas the 0xC1 after them goes through the code table and
                       // becomes 'A'.
                       td.insert(td.end(), 300, 'x');
                       return record(cat({WTD_KEEP, sba(1, 1), td, {0xC1}}));
                   }(),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The 300 bytes fill cells 0 to 299 of an 80-column screen, so the last is
                       // at column 59 of row 3, and the letter after them at column 60 shows that
                       // the count ended exactly there.
                       EXPECT_EQ(e.screen().charAt(299 % 80, 299 / 80), 'x');
                       EXPECT_EQ(e.screen().charAt(300 % 80, 300 / 80), 'A');
                   }},
        ScriptCase{"transparent_data_below_two_carries_nothing",
                   record(cat({WTD_KEEP, sba(1, 1), {0x10, 0x00, 0x01, 0xC1}})),
                   [](const Tn5250Engine& e, const test::Replies&) { EXPECT_EQ(text(e, 0, 0, 1), "A"); }},
        ScriptCase{"record_length_below_ten_ends_after_its_header",
                   cat({Bytes{0x00, 0x05, 0x12, 0xA0, 0, 0, 4, 0, 0, 0}, record(cat({WTD_KEEP, sba(1, 1), {0xC1}}))}),
                   [](const Tn5250Engine& e, const test::Replies&) { EXPECT_EQ(text(e, 0, 0, 1), "A"); }},
        ScriptCase{"error_window_stays_inside_the_message_line",
                   cat({record(cat({WTD_KEEP, sba(23, 1), {0xC1}, sba(24, 80), {0xC2}})),
                        record({kEscape, command::kWriteErrorCodeToWindow, 0x00, 0xFF, 0xC3, 0xC4})}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // Column -1 is skipped; only the two bytes that arrived are written.
                       EXPECT_EQ(e.screen().charAt(0, 23), 'D');
                       EXPECT_EQ(e.screen().charAt(1, 23), 0);
                       // The row's last column keeps its 'B' although the window claims to reach
                       // column 0xFF.
                       EXPECT_EQ(e.screen().charAt(79, 23), 'B');
                       EXPECT_EQ(e.screen().charAt(0, 22), 'A');
                       // In a row-by-row plane of 128 columns this is the cell just before column
                       // 0 of row 23, so a write at column -1 that was not skipped would show
                       // here.
                       EXPECT_EQ(e.screen().charAt(127, 22), 0);
                   }},
        ScriptCase{"soh_takes_only_a_painted_row",
                   cat({record(cat({WTD_KEEP, {0x01, 0x05, 0x00, 0x00, 0x00, 0x14, 0x00}})),
                        record(cat({WTD_KEEP, {0x01, 0x04, 0x00, 0x00, 0x00, 0x30}}))}),
                   [](const Tn5250Engine& e, const test::Replies&) { EXPECT_EQ(e.screen().messageLineRow, 20); }},
        ScriptCase{"field_past_the_planes_is_cut",
                   record(cat({WTD_KEEP, sba(33, 71), {SF, 0x40, 0x00, 0x20, 0xFF, 0xFF}})),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The order lands on column 70 of row 32, the last row of the planes, and
                       // asks for 0xFFFF cells. The entry is kept but shortened to what fits.
                       ASSERT_EQ(e.formatTable().entries.size(), 1u);
                       EXPECT_EQ(e.formatTable().entries[0].length(), 9u);   // (71, 32) to (79, 32)
                   }},
        ScriptCase{"alarm_and_keyboard", record({kEscape, command::kWriteToDisplay, 0x20, 0x0C}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // The case also sets bit 0x04, the alarm, on an engine without an alarm
                       // callback, so ringing has to cope with an empty one.
                       EXPECT_FALSE(e.screen().keyboardLocked);   // CC1 locks, CC2 0x08 unlocks
                       // 0x0C lacks the 0x40 bit that would leave the cursor alone.
                       EXPECT_TRUE(e.screen().cursorToBePositioned);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A record whose header claims another length than the bytes it holds. Records are framed by their
// header's length alone (the telnet layer drops IAC EOR), so a header that claims more takes the
// bytes that follow, the next record's included, and one that claims less than a header ends after
// its header. Each is checked whole and at every split; the sanitizers watch the buffers.
Bytes claiming(int length, const Bytes& body) {
    // Starts from a correctly framed record and overwrites only the two length bytes, high byte
    // first. The length counts the ten header bytes too, so an honest value would be the body's
    // size plus ten.
    Bytes r = record(body);
    r[0] = static_cast<std::uint8_t>(length >> 8);
    r[1] = static_cast<std::uint8_t>(length & 0xFF);
    return r;
}

// Ten header bytes, four of command, three of address and one letter make the 18. These constants
// are built from WTD_KEEP during static initialization, which runs in order of definition within a
// file, so they must stay below it.
const Bytes kWriteA = cat({WTD_KEEP, sba(1, 1), {0xC1}});   // 18 bytes as a record
const Bytes kWriteB = cat({WTD_KEEP, sba(2, 1), {0xC2}});
const Bytes kWriteC = cat({WTD_KEEP, sba(3, 1), {0xC3}});

INSTANTIATE_TEST_SUITE_P(
    Framing, Script,
    testing::Values(
        // A claims 28 bytes and has 18: the ten header bytes of B complete it (read as A's data and
        // orders), and the rest of B (its Write To Display, SBA and "B") becomes the first eight bytes
        // of the next header, so "B" is never written. C's first two bytes finish that header, which
        // claims 0x0411 bytes; C's own escape then starts its Write To Display inside that record,
        // and "C" is written where C puts it.
        ScriptCase{"header_claims_more_than_arrives",
                   cat({claiming(28, kWriteA), record(kWriteB), record(kWriteC)}),
                   [](const Tn5250Engine& e, const test::Replies& r) {
                       EXPECT_EQ(e.screen().charAt(0, 0), 'A');
                       EXPECT_EQ(e.screen().charAt(0, 1), 0);   // B's "B"
                       EXPECT_EQ(e.screen().charAt(0, 2), 'C');
                       // C's record is still far short of the 1,041 bytes it claims, so these
                       // results exist only because the engine acts on bytes as they arrive
                       // instead of waiting for the record's end.
                       EXPECT_EQ(e.screen().cursorColumn, 1);
                       EXPECT_EQ(e.screen().cursorRow, 2);
                       EXPECT_TRUE(r.sent.empty());
                   }},
        // The longest length a header can claim, with the data running on past the screen's end
        // (the sanitizers see every write).
        ScriptCase{"header_claims_the_most_and_data_runs_past_the_screen",
                   [] {
                       // The data starts two cells before the end of the 24-row screen, so two of
                       // the 300 letters have a place on it, and those two are what the checks
                       // look at.
                       Bytes body = cat({WTD_KEEP, sba(24, 79)});
                       body.insert(body.end(), 300, 0xC1);
                       return claiming(0xFFFF, body);
                   }(),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       EXPECT_EQ(e.screen().charAt(78, 23), 'A');
                       EXPECT_EQ(e.screen().charAt(79, 23), 'A');
                   }},
        // Lengths below the header's own ten bytes (0 and 9): the record ends after its header and
        // the next record is read as it is.
        ScriptCase{"header_claims_less_than_a_header",
                   cat({claiming(0, {}), record(kWriteA), claiming(9, {}), record(kWriteB)}),
                   [](const Tn5250Engine& e, const test::Replies&) {
                       // With an empty body, each short record is a bare header of ten bytes. If
                       // the engine used the claimed 0 or 9 to skip ahead, it would misread the
                       // good record that follows.
                       EXPECT_EQ(e.screen().charAt(0, 0), 'A');
                       EXPECT_EQ(e.screen().charAt(0, 1), 'B');
                       EXPECT_EQ(e.screen().cursorColumn, 1);
                       EXPECT_EQ(e.screen().cursorRow, 1);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatTable, HoldsOneFieldPerScreenCell) {
    Bytes body = cat({WTD_KEEP, sba(1, 1)});
    // 2000 orders are more than an 80 by 24 screen has cells (1,920). At six bytes each they come
    // to 12,000, so the record still fits its two-byte length.
    for (int i = 0; i < 2000; ++i) {
        const Bytes sf = {SF, 0x40, 0x00, 0x20, 0x00, 0x00};
        body.insert(body.end(), sf.begin(), sf.end());
    }
    Tn5250Engine e;
    e.feed(record(body));
    EXPECT_EQ(e.formatTable().entries.size(), kMaxFields);
}

TEST(ScreenBuffer, AttributesAndAddressing) {
    // Attribute bytes run from 0x20 to 0x3F. The values just outside, 0x40 and 0x1F, give 0.
    EXPECT_EQ(DisplayAttribute(0x27), 0x07);
    EXPECT_EQ(DisplayAttribute(0x20), 0x40);
    EXPECT_EQ(DisplayAttribute(0x3A), 0x20);
    EXPECT_EQ(DisplayAttribute(0x40), 0x00);
    EXPECT_EQ(DisplayAttribute(0x1F), 0x00);
    Tn5250Engine e;
    int c = 79, r = 0;
    // Both calls change their arguments in place. The step wraps at the screen's 80 columns, not
    // at the plane's 128, and the step back undoes it exactly.
    e.advance(c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 1);
    e.retreat(c, r);
    EXPECT_EQ(c, 79);
    EXPECT_EQ(r, 0);
    FormatTableEntry f{};
    f.StartColumn = 10;
    f.StartRow = 5;
    f.Ffw1 = 0x47;   // signed numeric
    f.setLength(6);
    // The field covers columns 10 to 15. With false the result is its last cell; with true the
    // sign cell of a signed numeric field is left out, giving 14. The result overwrites c and r.
    e.fieldEnd(f, false, c, r);
    EXPECT_EQ(c, 15);
    EXPECT_EQ(r, 5);
    e.fieldEnd(f, true, c, r);
    EXPECT_EQ(c, 14);
    EXPECT_TRUE(e.fieldHoldsPosition(f, 15, 5));
    EXPECT_FALSE(e.fieldHoldsPosition(f, 16, 5));
    // The distance is in screen cells from the field's start at column 10, row 5; the same column
    // one row down is a full 80 away.
    EXPECT_EQ(e.distance(f, 10, 6), 80);
    // Writes outside the planes are dropped.
    e.putCharacter(-1, 0, 'x');
    // The planes are 128 by 33, so 128 and 33 are the first values out of range. The whole plane
    // is scanned afterwards because a bad index could land in another row.
    e.putCharacter(128, 0, 'x');
    e.putCharacter(0, 33, 'x');
    for (auto ch : e.screen().characters) ASSERT_EQ(ch, 0);
}

TEST(ScreenBuffer, FieldOperations) {
    Tn5250Engine e;
    // Sets up three fields: a modified one of three cells, a bypass one of two, and one of two
    // with adjust code 7. The steps below share this engine, so their order matters.
    e.feed(record(cat({WTD, sba(2, 1), {SF, 0x48, 0x00, 0x20, 0x00, 0x03, 0xC1}, sba(3, 1),
                       {SF, 0x60, 0x00, 0x20, 0x00, 0x02, 0xC2}, sba(4, 1), {SF, 0x40, 0x07, 0x20, 0x00, 0x02}})));
    // A reference, so the edits below change the engine's own table.
    auto& t = e.formatTable();
    ASSERT_EQ(t.entries.size(), 3u);
    EXPECT_TRUE(e.anyFieldModified());
    e.resetMdt(true);
    EXPECT_FALSE(e.anyFieldModified());
    // resetMdt(true) spares bypass fields, so this bit survives the next call, and only
    // resetMdt(false) clears it.
    t.entries[1].Ffw1 |= kMdt;   // the bypass field
    e.resetMdt(true);
    EXPECT_TRUE(e.anyFieldModified());
    e.resetMdt(false);
    EXPECT_FALSE(e.anyFieldModified());
    e.nullInputFields(true);
    EXPECT_EQ(e.screen().charAt(1, 1), 0);
    EXPECT_EQ(e.screen().charAt(1, 2), 'B');   // bypass field untouched
    // nullInputFields(true) sets the modified bit on each field it empties, so the emptied text
    // counts as a change to send. The bypass field gets neither.
    EXPECT_TRUE(t.entries[0].Ffw1 & kMdt);
    EXPECT_FALSE(t.entries[1].Ffw1 & kMdt);
    // Mandatory fill (adjust 7): all empty or all filled.
    e.screen().cursorColumn = 1;
    e.screen().cursorRow = 3;
    // fieldExitCheck judges the current field, and moving the cursor by hand does not update it,
    // so this lookup has to come first.
    e.findFieldAtCursor();
    EXPECT_EQ(t.current.FieldNumber, 3);
    EXPECT_TRUE(e.fieldExitCheck());
    e.putCharacter(1, 3, 'x');
    // One of the two cells is filled, which is the state that mandatory fill forbids.
    EXPECT_FALSE(e.fieldExitCheck());
    e.putCharacter(2, 3, 'y');
    EXPECT_TRUE(e.fieldExitCheck());
    // The message line: save, clear, restore.
    e.putCharacter(0, 23, 'M');
    e.saveMessageLine();
    // Saving comes before clearing, since the saved copy is the only source for the restore.
    e.clearMessageLine();
    EXPECT_EQ(e.screen().charAt(0, 23), 0);
    e.restoreMessageLine();
    EXPECT_EQ(e.screen().charAt(0, 23), 'M');
    // Position cursor: the first input field, or the insert cursor address.
    e.positionCursor();
    // Field 1 starts at column 1, row 1, after its attribute cell.
    EXPECT_EQ(e.screen().cursorColumn, 1);
    EXPECT_EQ(e.screen().cursorRow, 1);
    e.screen().insertCursorColumn = 2;
    // Column 2, row 2 is the second cell of the bypass field, so an insert cursor address wins
    // even where the user cannot type. positionCursor also makes the field there the current one.
    e.screen().insertCursorRow = 2;
    e.positionCursor();
    EXPECT_EQ(e.formatTable().current.FieldNumber, 2);
    // The snapshot carries the planes and the fields.
    const ScreenSnapshot snap = e.captureSnapshot();
    // The snapshot copies whole planes, including the cells beyond the visible 80 by 24.
    EXPECT_EQ(snap.characters.size(), static_cast<std::size_t>(kPlaneCells));
    EXPECT_EQ(snap.fields.size(), 3u);
}

TEST(DataStream, Cc1ActionsAndAlarm) {
    // nulled and mdt are the state expected once a second Write To Display with this first control
    // byte meets a modified field that holds 'A'.
    struct Case {
        std::uint8_t cc1;
        bool nulled, mdt;
    };
    // 0x00 and 0x20 leave the field alone, 0x02 clears the modified bit, 0x04 empties the field
    // and keeps the bit set, and 0x05 and 0x07 empty it and clear the bit.
    for (const Case& c : {Case{0x00, false, true}, Case{0x20, false, true}, Case{0x02, false, false},
                          Case{0x04, true, true}, Case{0x05, true, false}, Case{0x07, true, false}}) {
        Tn5250Engine e;
        int alarms = 0;
        e.alarm = [&] { ++alarms; };
        e.feed(record(cat({{kEscape, command::kWriteToDisplay, 0x00, 0x08}, sba(2, 1),
                           {SF, 0x48, 0x00, 0x20, 0x00, 0x03, 0xC1}})));
        // 0x44 rings the alarm (0x04) and holds the cursor (0x40), but lacks the unlocking 0x08,
        // so a lock made by the first control byte is still visible afterwards.
        e.feed(record({kEscape, command::kWriteToDisplay, c.cc1, 0x44}));
        EXPECT_EQ(e.screen().charAt(1, 1) == 0, c.nulled) << int(c.cc1);
        EXPECT_EQ(e.anyFieldModified(), c.mdt) << int(c.cc1);
        // The first record unlocked the keyboard, so each nonzero value in the list locks it again
        // and zero leaves it open.
        EXPECT_EQ(e.screen().keyboardLocked, c.cc1 != 0) << int(c.cc1);
        // Exactly one: the first record's 0x08 must not ring, and the second must not ring twice.
        EXPECT_EQ(alarms, 1);
    }
}

} // namespace
} // namespace emucfg::tn5250
