// Terminal-line widths of box texts in the code page's bytes, in a single-byte and a double-byte
// session.
#include <gtest/gtest.h>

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

} // namespace
