// The wireless user menu page driven as a user drives it: the bytes 37-257 of the project file
// (the start-up block) and the modified flag after each step, on both wireless types.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designer/pages/tests/page_fixture.h"
#include "designer/pages/wireless/ucwmenu.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;
using namespace designer::pagetest;
// Grid columns with an editor: a text box for the caption, a combo box for the target. Row 0 holds
// the headings, so item n is on row n.
enum Col { ColCaption = 2, ColGoto = 3 };

// Drives the page in a test host and compares its controls with the start-up block in s.W. Tests
// either act through the controls, or write the record directly and call Rebind to have the page
// show it.
class WMenuPage : public PageFixture<ucWMenu, PageId::ucWMenu> {
protected:
    std::string ItemLabel(int) const override { return "Menu"; }
    // Clears the modified flag after opening, so a later value of 1 comes from the test's own
    // steps.
    void OpenMenu(const char* type = kTypeSWlan) {
        Open(type, 0);
        s.PjtModified = 0;
    }
    WStartupBlock& M() { return s.W.Startup; }
    // File offsets 37-257.
    std::string Bytes() { return std::string(reinterpret_cast<const char*>(&M()), sizeof(WStartupBlock)); }
    // Moves the focus to the tree before binding, so no editor of the page still has it when the
    // record is read again. The flag is cleared last, which means a test of binding itself sees
    // only what happens after this call.
    void Rebind() {
        ft::focus(host->TreeView1);
        Bind(0);
        s.PjtModified = 0;
    }
    // Takes the item number from 1 and stores at n - 1. It writes only the record; the grid keeps
    // its old text until Rebind.
    void Item(int n, const std::string& caption, int go = 0) {
        M().Item_Caption[n - 1].set(caption);
        M().Goto_Widget[n - 1] = std::uint8_t(go);
    }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    // Tells whether a row is within the current item limit, judged by the colour of its caption
    // cell. The limit is 8 rows in the small font and 4 in the large one, less one when the menu
    // caption is shown.
    bool Black(int row) { return page->MSHFgd.cellForeColor(row, ColCaption) == kEditableCell; }
};

TEST_F(WMenuPage, NewProject) {
    OpenMenu();
    ucWMenu& p = *page;
    // A copy of the whole block, so that the comparison after BeforeWrite catches a change to any
    // byte of an untouched menu, not just to the item count.
    const std::string before = Bytes();
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(CellText(r, ColCaption), "");
        EXPECT_EQ(CellText(r, ColGoto), "Main");
        EXPECT_TRUE(Black(r));
    }
    EXPECT_FALSE(p.txtMenu.Enabled());
    EXPECT_EQ(p.opFont(0).Caption(), "Small ( 16 chars x 8 lines )");
    EXPECT_EQ(p.opFont(1).Caption(), "Large ( 12 chars x 4 lines )");
    EXPECT_EQ(p.cmbGoto.List(3), "Form  3");
    EXPECT_EQ(p.cmbGoto.List(6), "None");
    EXPECT_TRUE(p.BeforeWrite());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(M().Number_of_Items, 0);
    EXPECT_EQ(s.PjtModified, 0);
}

// BeforeWrite counts items up to the first blank one or the limit, then clears the caption and
// target of everything behind. With "A", "B", "", "D" the count is 2 and "D" is lost although it
// has text.
TEST_F(WMenuPage, BeforeWriteEndsTheMenuAtTheFirstEmptyItem) {
    struct Case {
        const char* what;
        int font, caption;
        std::vector<std::string> items;
        int count;
        std::vector<std::string> kept; // items 1-8 after
    };
    // Any font byte other than 0 tested here counts as large, but only caption byte 1 takes a
    // line: font 5 with caption 2 leaves 4 items, font 1 with caption 1 leaves 3.
    const Case cases[] = {
        {"a gap ends the menu", 0, 0, {"A", "B", "", "D"}, 2, {"A", "B", "", "", "", "", "", ""}},
        {"large font with caption: 3 at most", 1, 1, {"1", "2", "3", "4", "5"}, 3, {"1", "2", "3", "", "", "", "", ""}},
        {"blanks only count as empty", 0, 0, {"A", "   ", "C"}, 1, {"A", "", "", "", "", "", "", ""}},
        {"leading blanks stay", 0, 0, {"  X"}, 1, {"  X", "", "", "", "", "", "", ""}},
        {"font byte 5 is large, caption byte 2 is not shown", 5, 2, {"1", "2", "3", "4", "5"}, 4,
         {"1", "2", "3", "4", "", "", "", ""}},
        {"small font with caption: item 8 cleared", 0, 1, {"1", "2", "3", "4", "5", "6", "7", "8"}, 7,
         {"1", "2", "3", "4", "5", "6", "7", ""}},
    };
    for (const char* type : {kTypeSWlan, kTypeRWlan})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(type) + ": " + c.what);
        OpenMenu(type);
        // Target 2 differs from the cleared value 0, so the check below can tell a kept item from
        // a wiped one.
        for (std::size_t n = 0; n < c.items.size(); ++n) Item(int(n) + 1, c.items[n], 2);
        M().Font = std::uint8_t(c.font);
        M().W_Menu_Caption = std::uint8_t(c.caption);
        // Checked straight on the record, as a file holds it (binding would bring the bytes into range).
        EXPECT_TRUE(page->BeforeWrite());
        EXPECT_EQ(M().Number_of_Items, c.count);
        for (int n = 0; n < 8; ++n) {
            EXPECT_EQ(M().Item_Caption[n].text(), c.kept[std::size_t(n)]) << n + 1;
            EXPECT_EQ(M().Goto_Widget[n], c.kept[std::size_t(n)].empty() ? 0 : 2) << n + 1;
        }
        // The tidying alone must not mark the project as modified.
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(WMenuPage, CaptionCheckBox) {
    struct Type {
        const char* type;
        const char *small, *large;
    };
    for (const Type& t : {Type{kTypeSWlan, "Small ( 16 chars x 7 lines )", "Large ( 12 chars x 3 lines )"},
                          Type{kTypeRWlan, "Small ( 20 chars x 7 lines )", "Large ( 15 chars x 3 lines )"}}) {
    SCOPED_TRACE(t.type);
    OpenMenu(t.type);
    // Item 8 is the one that falls outside the limit once the caption takes a line, so it shows
    // whether the click itself deletes anything.
    Item(8, "Eight");
    Rebind();
    ucWMenu& p = *page;
    ft::click(p.chkMenu);
    EXPECT_EQ(M().W_Menu_Caption, 1);
    EXPECT_TRUE(p.txtMenu.Enabled());
    EXPECT_EQ(Focused(), &p.txtMenu);
    EXPECT_FALSE(Black(8));
    EXPECT_TRUE(Black(7));
    EXPECT_EQ(p.opFont(0).Caption(), t.small);
    EXPECT_EQ(p.opFont(1).Caption(), t.large);
    EXPECT_EQ(M().Item_Caption[7].text(), "Eight") << "cleared only by BeforeWrite";
    EXPECT_EQ(s.PjtModified, 1);
    // The click has already moved the focus to txtMenu, so the keys land there. Blanks around the
    // menu caption are dropped, unlike leading blanks of an item caption, which are kept.
    ft::type(Win(), "  Orders  ");
    EXPECT_EQ(M().Menu_Caption.text(), "Orders");
    ft::click(p.chkMenu);
    EXPECT_EQ(M().W_Menu_Caption, 0);
    EXPECT_FALSE(p.txtMenu.Enabled());
    EXPECT_TRUE(Black(8));
    EXPECT_EQ(M().Menu_Caption.text(), "Orders") << "the caption stays";
    }
}

TEST_F(WMenuPage, BindingKeepsTheStoredCaptionField) {
    OpenMenu();
    M().W_Menu_Caption = 1;
    M().Menu_Caption.set("ABCDEFGHIJKLMNOPQRST"); // 20 bytes: the box shows 16
    M().Font = 5;
    const std::string caption(M().Menu_Caption.raw());
    Rebind();
    EXPECT_EQ(M().Font, 1) << "a font byte above 1 becomes 1";
    EXPECT_TRUE(page->opFont(1).Value());
    // Font byte 5 has become 1, so the box is cut to the 12 characters of the large font, A to L,
    // while the record below still holds all 20 bytes.
    EXPECT_EQ(page->txtMenu.Text(), "ABCDEFGHIJKL");
    EXPECT_EQ(std::string(M().Menu_Caption.raw()), caption);
    EXPECT_EQ(s.PjtModified, 0);
}

// Switching from 20 to 15 characters shortens the stored texts themselves: "Item number 1 xyz"
// becomes "Item number 1 x". All eight items are cut, including those on rows 4 to 8 that the
// large font with a caption no longer offers.
TEST_F(WMenuPage, FontSwitchCutsForGood) {
    OpenMenu(kTypeRWlan);
    M().W_Menu_Caption = 1;
    M().Menu_Caption.set("Main menu of orders!");
    for (int n = 1; n <= 8; ++n) Item(n, "Item number " + std::to_string(n) + " xyz");
    Rebind();
    ucWMenu& p = *page;
    EXPECT_EQ(p.opFont(0).Caption(), "Small ( 20 chars x 7 lines )");
    ft::click(p.opFont(1));
    EXPECT_EQ(M().Font, 1);
    EXPECT_EQ(M().Menu_Caption.text(), "Main menu of or");
    for (int n = 0; n < 8; ++n) EXPECT_EQ(M().Item_Caption[n].text(), ("Item number " + std::to_string(n + 1) + " x").substr(0, 15));
    EXPECT_EQ(CellText(1, ColCaption), "Item number 1 x");
    EXPECT_FALSE(Black(4));
    EXPECT_TRUE(Black(3));
    EXPECT_EQ(p.opFont(0).Caption(), "Small ( 20 chars x 7 lines )") << "not rebuilt";
    EXPECT_EQ(s.PjtModified, 1);
    // Going back restores the limit of 7 rows but not the text that was cut.
    ft::click(p.opFont(0));
    EXPECT_EQ(M().Menu_Caption.text(), "Main menu of or") << "nothing comes back";
    EXPECT_TRUE(Black(7));
    EXPECT_FALSE(Black(8));
}

TEST_F(WMenuPage, DoubleByteCaptionCutOnWholeCharacters) {
    // The code page is global, so the destructor resets it even when the test is left early. It is
    // set before the page opens because lengths are counted in its bytes: each of these characters
    // takes two in cp932, though three in the UTF-8 literals.
    struct Pinned {
        Pinned() { platform::codepage::setCurrent("cp932"); }
        ~Pinned() { platform::codepage::setCurrent(""); }
    } japanese;
    OpenMenu();
    M().W_Menu_Caption = 1;
    Rebind();
    ucWMenu& p = *page;
    ft::focus(p.txtMenu);
    // "A" and eight double-byte characters: 17 bytes; the last character would cross 16.
    ft::paste(Win(), "A\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82");
    EXPECT_EQ(p.txtMenu.Text(), "A\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82");
    // One byte for "A" and two for each of seven characters make 15; the eighth would end at 17,
    // so it is dropped whole rather than split.
    EXPECT_EQ(ByteLen(M().Menu_Caption.text()), 15);
}

TEST_F(WMenuPage, ItemEditors) {
    OpenMenu();
    Item(2, "Two", 1);
    Rebind();
    ucWMenu& p = *page;
    ft::clickCell(p.MSHFgd, 2, ColGoto);
    ASSERT_TRUE(p.cmbGoto.Visible());
    EXPECT_EQ(p.cmbGoto.ListIndex(), 1);
    EXPECT_EQ(p.cmbGoto.Left(), ucWMenu::kGridLeft + 250 + 400 + 2665 - 10);
    // The heading row comes first, so row 2 starts two row heights of 315 below the grid's top;
    // less 10, that is 620.
    EXPECT_EQ(p.cmbGoto.Top(), ucWMenu::kGridTop + 2 * 315 - 10);
    // Choosing the entry that is already stored must not set the flag; only the different choice
    // after it does.
    ft::choose(p.cmbGoto, 1);
    EXPECT_EQ(s.PjtModified, 0) << "the entry already stored";
    ft::choose(p.cmbGoto, 3);
    EXPECT_EQ(M().Goto_Widget[1], 3);
    EXPECT_EQ(CellText(2, ColGoto), "Form  3");
    EXPECT_EQ(s.PjtModified, 1);

    ft::clickCell(p.MSHFgd, 3, ColCaption);
    ASSERT_TRUE(p.txtItem.Visible());
    EXPECT_FALSE(p.cmbGoto.Visible());
    ft::type(Win(), "  X");
    // Leading blanks are stored, and the rest of the 21-byte field is filled with zeros.
    EXPECT_EQ(std::string(M().Item_Caption[2].raw()), "  X" + std::string(18, '\0'));
    EXPECT_EQ(CellText(3, ColCaption), "  X");
    // Typing continues behind "  X": 13 of the 17 letters fit before the box reaches its 16
    // characters.
    ft::type(Win(), "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(p.txtItem.Text(), "  XABCDEFGHIJKLM");

    // Rows above the limit open nothing.
    M().Font = 1;
    // Large font with a caption leaves 3 items, so row 4 must refuse the editor and row 3 is the
    // last to open it.
    M().W_Menu_Caption = 1;
    Rebind();
    ft::clickCell(p.MSHFgd, 4, ColCaption);
    EXPECT_FALSE(p.txtItem.Visible());
    ft::clickCell(p.MSHFgd, 3, ColCaption);
    EXPECT_TRUE(p.txtItem.Visible());
}

// Tab goes from an item's caption to its target, then to the caption on the next row. After the
// target on row 8 the focus leaves the grid and its editors, and passing through changes nothing
// in the project.
TEST_F(WMenuPage, TabThroughTheItems) {
    OpenMenu();
    ucWMenu& p = *page;
    ft::clickCell(p.MSHFgd, 3, ColCaption);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &p.cmbGoto);
    EXPECT_EQ(p.MSHFgd.Row(), 3);
    ft::tab(Win());
    EXPECT_EQ(Focused(), &p.txtItem);
    EXPECT_EQ(p.MSHFgd.Row(), 4);
    ft::clickCell(p.MSHFgd, 8, ColGoto);
    ft::tab(Win());
    EXPECT_NE(Focused(), &p.txtItem);
    EXPECT_NE(Focused(), &p.MSHFgd);
    EXPECT_FALSE(p.cmbGoto.Visible());
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(WMenuPage, TextsWithoutALanguageFile) {
    OpenMenu();
    EXPECT_EQ(page->chkMenu.Caption(), "Menu caption :");
    EXPECT_EQ(page->fraFont.Caption(), "Font");
    EXPECT_EQ(CellText(0, 1), "Item");
    EXPECT_EQ(CellText(0, 2), "Item caption");
    EXPECT_EQ(CellText(0, 3), "Goto");
    EXPECT_EQ(page->cmbGoto.List(0), "Main");
}

} // namespace
} // namespace designer
