// Terminal-line widths of box texts in the code page's bytes, in a single-byte and a double-byte
// session.
#include <gtest/gtest.h>

#include <functional>

#include "platform/forms/cells.h"
#include "platform/forms/forms.h"
#include "platform/forms/test.h"
#include "tests/support/TypedNames.h"

namespace {

using corvane::test::ScopedCodePage;

struct WidthCase {
    const char* codePage;
    const char* text;
    int cells;     // limit
    int width;     // cells the whole text takes
    const char* front;
};

// ｱ (half-width kana) is one byte of cp932, 表 and ソ two; € and é one byte of cp1252.
const WidthCase kCases[] = {
    {"cp1252", "ABC", 2, 3, "AB"},
    {"cp1252", "\xC3\xA9\xE2\x82\xAC" "x", 2, 3, "\xC3\xA9\xE2\x82\xAC"},
    {"cp1252", "\xE8\xA1\xA8" "A", 1, 2, "\xE8\xA1\xA8"},   // 表 is not in cp1252: its '?' is one byte
    {"cp932", "\xEF\xBD\xB1\xE8\xA1\xA8", 3, 3, "\xEF\xBD\xB1\xE8\xA1\xA8"},
    {"cp932", "\xEF\xBD\xB1\xE8\xA1\xA8", 2, 3, "\xEF\xBD\xB1"}, // the pair would cross the limit: out whole
    {"cp932", "\xE3\x82\xBD\xE3\x82\xBD", 3, 4, "\xE3\x82\xBD"},
    {"cp932", "\xE3\x82\xBD", 1, 2, ""},
    {"cp932", "AB", 0, 2, ""},
    {"cp932", "AB", -1, 2, ""},
};

TEST(Cells, WidthAndFrontCountCodePageBytesAndKeepPairsWhole) {
    for (const WidthCase& c : kCases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.text + " " + std::to_string(c.cells));
        ScopedCodePage pinned(c.codePage);
        EXPECT_EQ(forms::cells::width(c.text), c.width);
        EXPECT_EQ(forms::cells::front(c.text, c.cells), c.front);
    }
}

struct BoxForm : forms::Form {
    forms::TextBox& box = add<forms::TextBox>("box");
    std::vector<std::string> changes;
    BoxForm() {
        box.Change = [this] {
            changes.push_back(box.Text());
            forms::cells::keepWithin(box, 5);
        };
    }
};

TEST(Cells, KeepWithinCutsTheBoxAndKeepsTheCaret) {
    ScopedCodePage pinned("cp932");
    forms::test::ScriptedServices services;
    BoxForm f;
    // ｱｲｳ表: 5 bytes, fits; one more kanji would take 7.
    f.box.setText("\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xE8\xA1\xA8");
    EXPECT_EQ(f.box.Text(), "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xE8\xA1\xA8");
    f.box.setText("\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xE6\x97\xA5\xE8\xA1\xA8");
    EXPECT_EQ(f.box.Text(), "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3\xE6\x97\xA5");
    // The nested Change saw the cut text and left it.
    EXPECT_EQ(f.changes.back(), f.box.Text());
    // A caret before the cut stays; one beyond it goes to the end of what is left.
    f.box.setText("AB");
    f.box.setSelStart(1);
    EXPECT_TRUE(forms::cells::keepWithin(f.box, 1));
    EXPECT_EQ(f.box.Text(), "A");
    EXPECT_EQ(f.box.SelStart(), 1);
    f.box.setText("ABC");
    f.box.setSelStart(1);
    EXPECT_TRUE(forms::cells::keepWithin(f.box, 2));
    EXPECT_EQ(f.box.SelStart(), 1);
    EXPECT_FALSE(forms::cells::keepWithin(f.box, 2));
}

// A box of a code-page field (MaxBytes 7 here, cp932): what the user types, pastes or edits in the
// widget is held to the bytes; a character that would cross the end is refused whole with a beep,
// and a key at the front of a full box is refused instead of pushing the end out.
TEST(Cells, MaxBytesRefusesWhatDoesNotFit) {
    // 表 (95 5C) and 日 take two bytes, ｱ one.
    struct Case {
        const char* name;
        const char* start;  // the box's text, caret at `caret`
        int caret;
        std::function<void(forms::Form&, forms::TextBox&)> edit;
        const char* text;
        int selStart;
        int beeps;
    };
    using forms::Form;
    using forms::TextBox;
    namespace ft = forms::test;
    const Case cases[] = {
        {"typed up to the end; the pair that would cross is refused", "", 0,
         [](Form& f, TextBox&) { ft::type(f, "表表表表ｱ"); }, "表表表ｱ", 4, 1},
        {"a key at the front of a full box", "表表表ｱ", 0, [](Form& f, TextBox&) { ft::type(f, "日ｱ"); }, "表表表ｱ", 0, 2},
        {"a key in the middle of a full box", "表表表ｱ", 2, [](Form& f, TextBox&) { ft::type(f, "ｱ"); }, "表表表ｱ", 2, 1},
        {"one byte left takes a single-byte character only", "表表表", 0,
         [](Form& f, TextBox&) { ft::type(f, "日ｱ"); }, "ｱ表表表", 1, 1},
        {"a paste keeps its whole characters that fit", "ｱ", 1, [](Form& f, TextBox&) { ft::paste(f, "表日表ｱ"); },
         "ｱ表日表", 4, 1},
        {"a paste over a selection counts what stays", "表表表ｱ", 0,
         [](Form& f, TextBox& b) { b.userSetSelection(1, 2); ft::paste(f, "日日日"); }, "表日日ｱ", 3, 1},
        {"the widget's edit at the front of a full box", "表表表ｱ", 0,
         [](Form&, TextBox& b) { b.userSetText("日表表表ｱ", 1); }, "表表表ｱ", 0, 1},
        {"the widget's paste is cut at a whole character", "ｱ", 1,
         [](Form&, TextBox& b) { b.userSetText("ｱ表日表ｱ", 5); }, "ｱ表日表", 4, 1},
        {"a text code set over the limit may be shortened", "表表表表", 4, [](Form& f, TextBox&) { ft::type(f, "\b"); },
         "表表表", 3, 0},
        {"but takes nothing more", "表表表表", 0, [](Form& f, TextBox&) { ft::type(f, "ｱ"); }, "表表表表", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCodePage pinned("cp932");
        forms::test::ScriptedServices services;
        BoxForm f;
        f.box.Change = nullptr;
        f.box.setMaxBytes(7);
        f.box.setText(c.start);
        f.box.SetFocus();
        f.box.setSelStart(c.caret);
        c.edit(f, f.box);
        EXPECT_EQ(f.box.Text(), c.text);
        EXPECT_EQ(f.box.SelStart(), c.selStart);
        EXPECT_EQ(services.beeps, c.beeps);
    }
    // In cp1252 a byte is a character: MaxBytes counts as MaxLength does.
    ScopedCodePage pinned("cp1252");
    forms::test::ScriptedServices services;
    BoxForm f;
    f.box.Change = nullptr;
    f.box.setMaxBytes(3);
    f.box.SetFocus();
    forms::test::type(f, "é€ab");
    EXPECT_EQ(f.box.Text(), "é€a");
}

// An editable combo box's entry held to its bytes (a host name of a record).
TEST(Cells, ComboMaxBytesKeepsWholeCharacters) {
    ScopedCodePage pinned("cp932");
    forms::test::ScriptedServices services;
    forms::Form f;
    auto& combo = f.add<forms::ComboBox>("combo");
    combo.setMaxBytes(5);
    combo.SetFocus();
    forms::test::type(f, "ｱ表表表");
    EXPECT_EQ(combo.Text(), "ｱ表表");
    EXPECT_EQ(services.beeps, 1);
    combo.userSetText("ｱ表表日");
    EXPECT_EQ(combo.Text(), "ｱ表表");
    combo.userSetText("ｱ表");
    combo.userSetText("ｱ日ｲｲ表"); // put in before 表, which stays: only 日 fits
    EXPECT_EQ(combo.Text(), "ｱ日表");
    EXPECT_EQ(services.beeps, 3);
}

} // namespace
