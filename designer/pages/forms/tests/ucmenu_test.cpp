// The menu page driven as a user drives it, on fresh projects of both batch types: the record's
// bytes, the modified flag, the used count and the UsedChange events after each step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/tests/menu_page_fixture.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"

using namespace designer;
using namespace designer::menupage_tests;

namespace {

// Short names for the values expected in usedEvents: T when the menu has at least one used item, F
// when it has none.
constexpr std::int16_t T = kTrue, F = kFalse;
// Source text is UTF-8, where this character takes three bytes, while the record holds it as two
// bytes of cp932. Width checks built on it therefore show that the limit counts code page bytes,
// not UTF-8 bytes.
const std::string kA = "\xE3\x81\x82"; // one double-byte character of cp932 (0x82 0xA0)

// Restores the code page a test switched.
struct CodePage {
    // The initializer runs before the constructor body, so this holds the code page that was
    // active before the switch.
    std::string previous = platform::codepage::current();
    explicit CodePage(const char* name) { platform::codepage::setCurrent(name); }
    // Running in the destructor, the restore also happens when a failed ASSERT returns early from
    // the test.
    ~CodePage() { platform::codepage::setCurrent(previous); }
};

// ---- binding ----------------------------------------------------------------------------------

TEST_F(MenuPage, FreshMenusBindWithoutEdits) {
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        // Menu indexes start at 0 while captions start at 1, so index 4 must show as menu 5.
        Open(type, 4);
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(page->fra.Caption(), "Menu  5");
        EXPECT_TRUE(page->activeControlName().empty());
        // One heading row and ten item rows. Column 1 holds the item number, column 2 its caption
        // and column 3 its target.
        EXPECT_EQ(page->MSHFgd.Rows(), 11);
        EXPECT_EQ(page->MSHFgd.Cols(), 4);
        const int widths[] = {250, 400, 2665, 1705};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(page->MSHFgd.ColWidth(c), widths[c]);
        for (int r = 1; r <= 10; ++r) {
            EXPECT_EQ(CellText(r, 1), std::to_string(r));
            EXPECT_EQ(CellText(r, 2), "");
            EXPECT_EQ(CellText(r, 3), "Main");
        }
        EXPECT_TRUE(page->opFont(0).Value());
        EXPECT_EQ(page->cmbEsc.ListIndex(), 0);
        EXPECT_EQ(page->chkMenu.Value(), 0);
        // These controls depend on others: the caption box and Save caption wait for Menu caption
        // to be ticked, and Pass down waits for one of the two save options. A blank record has
        // none of them set.
        EXPECT_FALSE(page->txtMenu.Enabled());
        EXPECT_FALSE(page->chkSaveCaption.Enabled());
        EXPECT_FALSE(page->chkPassdown.Enabled());
        EXPECT_FALSE(page->txtItem.Visible());
        EXPECT_FALSE(page->cmbGoto.Visible());
        EXPECT_TRUE(usedEvents.empty());
    }
}

TEST_F(MenuPage, StoredFontAboveOneIsShownLargeAndStoredAsOneUnmarked) {
    Open(kTypeS);
    M().Font = 2;
    M().Item_Caption[0].set("ABCDEFGHIJKLMNOP"); // wider than the large font: binding keeps it
    Rebind();
    // Binding writes the font byte back as 1, but it is a silent correction: the modified flag
    // checked at the end stays 0.
    EXPECT_EQ(Byte(off::Font), 1);
    EXPECT_TRUE(page->opFont(1).Value());
    // The editor already takes the large font's 12 bytes, yet the stored 16-byte caption survives.
    // Cutting belongs to the user's click on a font option, not to binding.
    EXPECT_EQ(page->txtItem.MaxBytes(), 12);
    EXPECT_EQ(Bytes(off::Item_Caption(0)), Padded("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(s.PjtModified, 0);
}

// Bytes a damaged file may hold beyond the lists and boxes: bound without a crash, shown as
// nothing chosen or ticked, and kept until the user changes them.
TEST_F(MenuPage, OutOfRangeBytesBindAndAreKept) {
    Open(kTypeS);
    M().Esc = 99;
    M().Goto_Widget[0] = 21;
    M().Goto_Widget[1] = 255;
    M().W_Menu_Caption = 7;
    M().SaveCaption = 3;
    M().SaveSelectedItem = 9;
    M().PassDown = 5;
    Rebind();
    const std::string before = Bytes(0, sizeof(SXMenuRecord));
    // The last list entry is 20, so 99, 21 and 255 lie beyond it. Each must end as no selection or
    // an empty cell rather than an index into the list.
    EXPECT_EQ(page->cmbEsc.ListIndex(), -1);
    EXPECT_EQ(CellText(1, 3), "");
    EXPECT_EQ(CellText(2, 3), "");
    // A tick box shows any nonzero byte as ticked, so 7, 3 and 5 read back as 1 here while the
    // record keeps its own values.
    EXPECT_EQ(page->chkMenu.Value(), 1);
    EXPECT_EQ(page->chkSaveCaption.Value(), 1);
    EXPECT_EQ(page->chkPassdown.Value(), 1);
    EXPECT_TRUE(page->chkPassdown.Enabled());

    Cell(1, 3); // the Goto editor opens on no entry and stores nothing
    EXPECT_EQ(page->cmbGoto.ListIndex(), -1);
    TypeItem(3, "x");
    // Item 3 is the one being typed into, so the record up to its caption must match the snapshot
    // byte for byte. The next check does the same for the 13 bytes from Esc on.
    EXPECT_EQ(Bytes(0, off::Item_Caption(2)), before.substr(0, off::Item_Caption(2)));
    EXPECT_EQ(Bytes(off::Esc, 13), before.substr(off::Esc, 13));
    EXPECT_TRUE(services.errors.empty());
}


// ---- items and the used count -----------------------------------------------------------------

TEST_F(MenuPage, UsedChangeFollowsEveryChangeOfTheItemText) {
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        Open(type);
        // Cleared so that the expected lists below start with the first typed character.
        usedEvents.clear();
        TypeItem(3, "A");
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T}));
        EXPECT_EQ(s.MenuUsed[0], 1);
        EXPECT_EQ(Bytes(off::Item_Caption(2)), Padded("A"));
        EXPECT_EQ(CellText(3, 2), "A");
        EXPECT_EQ(s.PjtModified, 1);
        ft::type(Win(), "B");
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T, T}));
        ft::type(Win(), "\b");
        ft::type(Win(), "\b");
        // Each change of the text raises one event, even when the answer stays the same: A and AB
        // give T, deleting B leaves A and gives T again, and deleting A empties the item and gives
        // F.
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T, T, T, F}));
        EXPECT_EQ(s.MenuUsed[0], 0);
        EXPECT_EQ(Bytes(off::Item_Caption(2)), Padded(""));
        // Blanks alone do not use an item, but are stored as typed.
        ft::type(Win(), "  ");
        EXPECT_EQ(usedEvents.back(), F);
        EXPECT_EQ(Bytes(off::Item_Caption(2)), Padded("  "));
    }
}

TEST_F(MenuPage, FillingTheEditorReportsTheMenuAsItIs) {
    Open(kTypeS);
    TypeItem(1, "Scan");
    // The typing above marked the project. Resetting the flag lets the last check prove that
    // moving between cells is not an edit.
    s.PjtModified = 0;
    usedEvents.clear();
    Cell(2, 2); // the editor's text goes from "Scan" to the blank item 2
    // Loading the blank item 2 changes the editor's text and so raises an event. The value comes
    // from the whole menu, where item 1 still holds Scan, so it is T and not F.
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T}));
    EXPECT_EQ(page->txtItem.Text(), "");
    Cell(3, 2); // no change of text, no event
    // Items 2 and 3 are both blank, so the editor's text stays empty and the list does not grow.
    EXPECT_EQ(usedEvents.size(), 1u);
    Cell(1, 2);
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T, T}));
    EXPECT_EQ(s.MenuUsed[0], 1);
    EXPECT_EQ(s.PjtModified, 0);
}

// Caption box and item editor take LineWidth bytes of the menu's font; a double-byte character
// that passes the width goes whole.
TEST_F(MenuPage, TextsAreCutToTheFontsByteWidth) {
    // The width is the number of characters per line for that batch type and font, and it serves
    // as a byte limit for both text boxes.
    struct Case { const char* type; int font, width; };
    for (const Case& c : {Case{kTypeS, 0, 16}, Case{kTypeS, 1, 12}, Case{kTypeR, 0, 20}, Case{kTypeR, 1, 15}}) {
        SCOPED_TRACE(std::string(c.type) + " font " + std::to_string(c.font));
        CodePage cp932("cp932");
        Open(c.type);
        // The font is switched while the menu is still blank, so the results below come from the
        // limit on typing and not from the cut a switch makes to stored text.
        if (c.font == 1) ft::click(page->opFont(1));
        EXPECT_EQ(page->txtItem.MaxBytes(), c.width);
        EXPECT_EQ(page->txtMenu.MaxBytes(), c.width);

        TypeItem(1, std::string(std::size_t(c.width) + 3, 'x'));
        EXPECT_EQ(Bytes(off::Item_Caption(0)), Padded(std::string(std::size_t(c.width), 'x')));

        // One byte short of the limit, so the double-byte character would straddle it. With a
        // width of 16, 15 + 2 = 17 bytes, and the whole character is dropped instead of leaving
        // half of it in the record.
        const std::string front(std::size_t(c.width) - 1, 'a');
        TypeItem(2, front + kA);
        EXPECT_EQ(page->txtItem.Text(), front);
        EXPECT_EQ(Bytes(off::Item_Caption(1)), Padded(front));
        EXPECT_EQ(CellText(2, 2), front);
        EXPECT_EQ(s.MenuUsed[0], 2);

        ft::click(page->chkMenu); // the focus goes on to the caption box
        // The typing that follows goes to whichever control has the focus, so the test stops here
        // if the click did not move it to the caption box.
        ASSERT_EQ(Focused(), &page->txtMenu);
        ft::type(Win(), front + kA);
        EXPECT_EQ(page->txtMenu.Text(), front);
        EXPECT_EQ(Bytes(off::Menu_Caption), Padded(front));
        // Two double-byte characters fit where the width allows them.
        ft::type(Win(), "\b");
        ft::type(Win(), kA);
        // The backspace leaves width - 2 single bytes, so the new character ends exactly on the
        // limit: 14 + 2 = 16. The expected text is spelled in cp932 bytes because that is what the
        // record stores.
        EXPECT_EQ(Bytes(off::Menu_Caption), Padded(std::string(std::size_t(c.width) - 2, 'a') + "\x82\xA0"));
    }
}

TEST_F(MenuPage, CaptionIsStoredTrimmedItemsWithTheirBlanks) {
    Open(kTypeS);
    ft::click(page->chkMenu);
    ft::type(Win(), "  Main menu ");
    // Trimming applies to the stored bytes alone. The box keeps the blanks as typed, since
    // rewriting it during typing would make a blank between two words impossible to enter.
    EXPECT_EQ(Bytes(off::Menu_Caption), Padded("Main menu"));
    EXPECT_EQ(page->txtMenu.Text(), "  Main menu ");
    TypeItem(1, "  Scan  ");
    EXPECT_EQ(Bytes(off::Item_Caption(0)), Padded("  Scan  "));
    EXPECT_EQ(CellText(1, 2), "  Scan  ");
}

TEST_F(MenuPage, FontSwitchCutsThisMenuForGood) {
    Open(kTypeS);
    // Both menus get the same texts, so a cut that reached beyond the bound menu would show in the
    // second one.
    for (int m : {0, 1}) {
        M(m).W_Menu_Caption = 1;
        M(m).Menu_Caption.set("ABCDEFGHIJKLMNOP");
        M(m).Item_Caption[0].set("abcdefghijklmnop");
        M(m).Item_Caption[9].set("0123456789ABCD");
    }
    Rebind();
    ft::click(page->opFont(1));
    EXPECT_EQ(Byte(off::Font), 1);
    EXPECT_EQ(s.PjtModified, 1);
    // The large font on this type takes 12 bytes, so the 16 letters A to P end at L. Items 1 and
    // 10, the first and the last, are checked to show that the cut runs over the whole list.
    EXPECT_EQ(Bytes(off::Menu_Caption), Padded("ABCDEFGHIJKL"));
    EXPECT_EQ(Bytes(off::Item_Caption(0)), Padded("abcdefghijkl"));
    EXPECT_EQ(Bytes(off::Item_Caption(9)), Padded("0123456789AB"));
    EXPECT_EQ(page->txtMenu.Text(), "ABCDEFGHIJKL");
    EXPECT_EQ(CellText(10, 2), "0123456789AB");
    EXPECT_TRUE(usedEvents.empty()) << "the count did not change";
    // Menu 2 is untouched.
    EXPECT_EQ(Bytes(off::Menu_Caption, 21, 1), Padded("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(Bytes(off::Item_Caption(0), 21, 1), Padded("abcdefghijklmnop"));

    // Going back to the small font raises the limit to 16 again but cannot bring back what was
    // cut, because the record was the only place that held it.
    ft::click(page->opFont(0));
    EXPECT_EQ(Byte(off::Font), 0);
    EXPECT_EQ(Bytes(off::Item_Caption(0)), Padded("abcdefghijkl"));
    EXPECT_EQ(page->txtItem.MaxBytes(), 16);
}

// The used count is the record's: a cut that re-enters the editor's handler counts the item once,
// and a font cut that leaves an item blank uncounts it.
TEST_F(MenuPage, UsedCountIsRecountedAfterCuts) {
    CodePage cp932("cp932");
    Open(kTypeS);
    Cell(4, 2);
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += kA; // 18 bytes at a width of 16
    ft::paste(Win(), nine);
    // Eight characters of two bytes fill the 16 bytes allowed, and the ninth is dropped. Reading
    // 17 bytes also checks that a zero byte follows the text.
    EXPECT_EQ(Bytes(off::Item_Caption(3)).substr(0, 17), std::string("\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0") + '\0');
    EXPECT_EQ(s.MenuUsed[0], 1);
    EXPECT_EQ(usedEvents.back(), T);

    // Twelve blanks and an X make 13 bytes, so the item counts as used until the 12-byte cut
    // removes the X and leaves blanks alone.
    M().Item_Caption[4].set(std::string(12, ' ') + "X");
    Rebind();
    // Item 4 with the pasted characters and item 5 with the X both count.
    ASSERT_EQ(s.MenuUsed[0], 2);
    ft::click(page->opFont(1));
    EXPECT_EQ(Bytes(off::Item_Caption(4)), Padded(std::string(12, ' ')));
    EXPECT_EQ(s.MenuUsed[0], 1);
    // The count drops from 2 to 1 but item 4 still has text, so the event reports the menu as
    // used.
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{T}));

    // The only item left blank by the cut: the menu is reported unused.
    M().Item_Caption[3].clear();
    M().Item_Caption[4].set(std::string(12, ' ') + "X");
    M().Font = 0;
    ft::focus(host->TreeView1); // as the window binds: from a click on the tree
    Rebind();
    ASSERT_EQ(s.MenuUsed[0], 1);
    ft::click(page->opFont(1));
    EXPECT_EQ(s.MenuUsed[0], 0);
    // This time item 5 was the one used item, so the same cut takes the count from 1 to 0 and the
    // event turns to F.
    EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{F}));
}

// ---- targets ----------------------------------------------------------------------------------

TEST_F(MenuPage, GotoListOffersEveryScreenIncludingThisMenu) {
    // Index 2 is menu 3, whose own entry is 13. Choosing that entry below shows that a menu may
    // lead to itself.
    Open(kTypeS, 2);
    // Main, ten forms and ten menus make 21 entries. The list index is the stored byte, so
    // changing the order of the entries would change the meaning of saved projects.
    ASSERT_EQ(page->cmbGoto.ListCount(), 21);
    ASSERT_EQ(page->cmbEsc.ListCount(), 21);
    EXPECT_EQ(page->cmbGoto.List(0), "Main");
    EXPECT_EQ(page->cmbGoto.List(1), "Form  1");
    EXPECT_EQ(page->cmbGoto.List(10), "Form  10");
    EXPECT_EQ(page->cmbGoto.List(13), "Menu  3");
    EXPECT_EQ(page->cmbEsc.List(20), "Menu  10");
    Cell(1, 3);
    ASSERT_TRUE(page->cmbGoto.Visible());
    ft::choose(page->cmbGoto, 13);
    EXPECT_EQ(Byte(off::Goto_Widget(0), 2), 13);
    EXPECT_EQ(CellText(1, 3), "Menu  3");
    ft::choose(page->cmbEsc, 13);
    EXPECT_EQ(Byte(off::Esc, 2), 13);
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(MenuPage, FloatingEditorsSitOverTheirCells) {
    Open(kTypeS);
    Cell(4, 2);
    const forms::FlexGrid& g = page->MSHFgd;
    // The cell's position is relative to the grid, so the grid's own origin is added before
    // comparing it with the editor's. Widths follow the columns less 10: 2665 gives 2655, and 1705
    // gives 1695 for the target list.
    EXPECT_EQ(page->txtItem.Left(), ucMenu::kGridLeft + g.CellLeft() - 10);
    EXPECT_EQ(page->txtItem.Top(), ucMenu::kGridTop + g.CellTop() - 10);
    EXPECT_EQ(page->txtItem.Width(), 2655);
    Cell(4, 3);
    EXPECT_FALSE(page->txtItem.Visible());
    EXPECT_TRUE(page->cmbGoto.Visible());
    EXPECT_EQ(page->cmbGoto.Width(), 1695);
    Cell(4, 1); // the item number opens nothing
    EXPECT_FALSE(page->txtItem.Visible());
    EXPECT_FALSE(page->cmbGoto.Visible());
}

// ---- data options -----------------------------------------------------------------------------

TEST_F(MenuPage, ClearingMenuCaptionClearsSaveCaption) {
    Open(kTypeS);
    M().W_Menu_Caption = 1;
    M().SaveCaption = 1;
    M().PassDown = 1;
    // Needed because the record is written behind the page's back; the boxes take the new bytes on
    // binding.
    Rebind();
    ASSERT_TRUE(page->chkPassdown.Enabled());
    ft::click(page->chkMenu);
    EXPECT_EQ(Byte(off::W_Menu_Caption), 0);
    EXPECT_EQ(Byte(off::SaveCaption), 0);
    EXPECT_FALSE(page->txtMenu.Enabled());
    EXPECT_FALSE(page->chkSaveCaption.Enabled());
    EXPECT_EQ(page->chkSaveCaption.Value(), 0);
    // With Save caption gone and Save selected item never set, no save option is left, so Pass
    // down is cleared on screen and disabled while its byte stays 1.
    EXPECT_EQ(page->chkPassdown.Value(), 0);
    EXPECT_FALSE(page->chkPassdown.Enabled());
    EXPECT_EQ(Byte(off::PassDown), 1) << "only the user or the Save-data rule writes Pass down";
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(MenuPage, PassDownFollowsTheSaveOptionsOnBinding) {
    struct Case { int saveCaption, saveSel, passDown, saveData; int shown; bool enabled; int stored; };
    // Three outcomes: without a save option the box is clear and disabled and the byte is kept;
    // with a save option and Save data on, the box is ticked and disabled and the byte becomes 1;
    // with a save option and Save data off, the box is enabled and shows the byte. In the fourth
    // case a stored 0 turns into 1 on binding.
    const Case cases[] = {
        {0, 0, 0, 0, 0, false, 0}, {0, 0, 1, 0, 0, false, 1}, {0, 0, 1, 1, 0, false, 1},
        {1, 0, 0, 1, 1, false, 1}, {0, 1, 0, 1, 1, false, 1}, {1, 0, 0, 0, 0, true, 0},
        {0, 1, 1, 0, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.saveCaption << c.saveSel << c.passDown << c.saveData);
        Open(kTypeS);
        // Save caption is tied to Menu caption, so the cases that set it need this byte set as
        // well.
        M().W_Menu_Caption = 1;
        M().SaveCaption = std::uint8_t(c.saveCaption);
        M().SaveSelectedItem = std::uint8_t(c.saveSel);
        M().PassDown = std::uint8_t(c.passDown);
        s.SX.Startup.SaveDataPerForm = std::uint8_t(c.saveData);
        Rebind();
        EXPECT_EQ(page->chkPassdown.Value(), c.shown);
        EXPECT_EQ(page->chkPassdown.Enabled(), c.enabled);
        EXPECT_EQ(Byte(off::PassDown), c.stored);
        // Also holds for the cases where binding rewrote the Pass down byte: the rule's own writes
        // do not count as user edits.
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(MenuPage, PassDownByTheUser) {
    Open(kTypeS);
    M().W_Menu_Caption = 1;
    Rebind();
    ft::click(page->chkSaveCaption);
    EXPECT_EQ(Byte(off::SaveCaption), 1);
    ASSERT_TRUE(page->chkPassdown.Enabled());
    ft::click(page->chkPassdown);
    EXPECT_EQ(Byte(off::PassDown), 1);
    ft::click(page->chkPassdown);
    EXPECT_EQ(Byte(off::PassDown), 0);

    // Save data ticked: Pass down ticked, disabled and stored for this menu only.
    ft::click(page->chkSavedata);
    // This option sits in the start-up record and is shared by the whole project, unlike the other
    // boxes, whose bytes belong to one menu.
    EXPECT_EQ(s.SX.Startup.SaveDataPerForm, 1);
    EXPECT_EQ(page->chkPassdown.Value(), 1);
    EXPECT_FALSE(page->chkPassdown.Enabled());
    EXPECT_EQ(Byte(off::PassDown), 1);
    EXPECT_EQ(Byte(off::PassDown, 1), 0);

    // Save caption cleared: the box clears, the byte stays.
    ft::click(page->chkSaveCaption);
    EXPECT_EQ(page->chkPassdown.Value(), 0);
    EXPECT_FALSE(page->chkPassdown.Enabled());
    EXPECT_EQ(Byte(off::PassDown), 1);
    // Save data cleared with no save option: Pass down stored 0.
    ft::click(page->chkSavedata);
    EXPECT_EQ(s.SX.Startup.SaveDataPerForm, 0);
    // The byte was still 1 from the earlier tick although the box was already clear. Clearing Save
    // data is what writes the 0.
    EXPECT_EQ(Byte(off::PassDown), 0);

    // Save selected item alone, Save data off: Pass down is the user's again.
    ft::click(page->chkSaveSelItem);
    EXPECT_EQ(Byte(off::SaveSelectedItem), 1);
    EXPECT_TRUE(page->chkPassdown.Enabled());
}

// ---- the modified flag ------------------------------------------------------------------------

TEST_F(MenuPage, EveryUserChangeMarksTheProjectModified) {
    struct Case { const char* what; std::function<void()> act; };
    // Where an option must first be enabled by another click, the flag is reset in between, so
    // that the result is due to the last action alone.
    const Case cases[] = {
        {"font", [this] { ft::click(page->opFont(1)); }},
        {"Esc", [this] { ft::choose(page->cmbEsc, 3); }},
        {"Menu caption", [this] { ft::click(page->chkMenu); }},
        {"caption text", [this] { ft::click(page->chkMenu); s.PjtModified = 0; ft::type(Win(), "M"); }},
        {"Save caption", [this] { ft::click(page->chkMenu); s.PjtModified = 0; ft::click(page->chkSaveCaption); }},
        {"Save selected item", [this] { ft::click(page->chkSaveSelItem); }},
        {"Pass down", [this] { ft::click(page->chkSaveSelItem); s.PjtModified = 0; ft::click(page->chkPassdown); }},
        {"Save data", [this] { ft::click(page->chkSavedata); }},
        {"item caption", [this] { TypeItem(5, "x"); }},
        {"Goto", [this] { Cell(5, 3); ft::choose(page->cmbGoto, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project for each case, so that neither the flag nor the enabled state carries
        // over from the case before.
        Open(kTypeR);
        ASSERT_EQ(s.PjtModified, 0);
        c.act();
        EXPECT_EQ(s.PjtModified, 1);
        // Binding the edited menu again marks nothing.
        s.PjtModified = 0;
        // Binding fills the same controls the user edits and can raise their change handlers.
        // Going to another menu and reloading the texts must not be taken for edits.
        Bind(0);
        Bind(1);
        page->BindLanguage();
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// ---- keyboard ---------------------------------------------------------------------------------

TEST_F(MenuPage, TabWalksTheOptionsTheItemsAndOnToTheTree) {
    for (bool passDown : {true, false}) {
        SCOPED_TRACE(passDown ? "Pass down enabled" : "Pass down disabled");
        Open(kTypeS);
        M().W_Menu_Caption = 1;
        M().SaveCaption = passDown ? 1 : 0;
        Rebind();
        ft::focus(page->opFont(0));
        // The two font options appear once because the group is a single tab stop. The caption box
        // and Save caption are reachable because Menu caption is set above.
        std::vector<std::string> expected{"opFont", "cmbEsc", "chkMenu", "txtMenu", "chkSaveCaption", "chkSaveSelItem"};
        // Save caption is the one save option set here. Without it Pass down is disabled and the
        // walk has to skip it.
        if (passDown) expected.push_back("chkPassdown");
        for (int r = 1; r <= 10; ++r) {
            expected.push_back("txtItem " + std::to_string(r));
            expected.push_back("cmbGoto " + std::to_string(r));
        }
        expected.push_back("chkSavedata");
        expected.push_back("TreeView1");
        std::vector<std::string> walked;
        // The name is noted before each Tab, and the number of steps is bounded by the expected
        // list, so a focus that goes round in circles ends as a readable difference instead of an
        // endless loop.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            forms::Control* c = Focused();
            if (!c) break;
            std::string name = c->Name();
            // One text box and one list serve the ten rows, so the row number is what tells the
            // stops apart.
            if (c == &page->txtItem || c == &page->cmbGoto) name += " " + std::to_string(page->currentRow());
            walked.push_back(name);
            ft::tab(Win());
        }
        EXPECT_EQ(walked, expected);
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(MenuPage, ShiftTabLeavesTheGridControlsForwards) {
    Open(kTypeS);
    Cell(3, 2);
    // The second argument holds Shift. Inside the grid the direction is ignored: from the caption
    // of row 3 the focus goes to its target, then to the caption of row 4.
    ft::tab(Win(), true);
    EXPECT_EQ(Focused(), &page->cmbGoto);
    EXPECT_EQ(page->currentRow(), 3);
    ft::tab(Win(), true);
    EXPECT_EQ(Focused(), &page->txtItem);
    EXPECT_EQ(page->currentRow(), 4);
    // Row 10 is the last, so its target leads out of the grid to Save data, and from there
    // Shift+Tab still goes on to the tree.
    Cell(10, 3);
    ft::tab(Win(), true);
    EXPECT_EQ(Focused(), &page->chkSavedata);
    ft::tab(Win(), true);
    EXPECT_EQ(Focused(), &host->TreeView1);
}

TEST_F(MenuPage, CommitOpenEditIsSafeWithOrWithoutAnEditor) {
    Open(kTypeS);
    // No editor is open yet, and the call must still report success, so a caller need not check
    // for one first.
    EXPECT_TRUE(page->CommitOpenEdit());
    TypeItem(2, "ab");
    EXPECT_TRUE(page->CommitOpenEdit());
    // Typing stores each change at once, so the commit has to leave the bytes as they are.
    EXPECT_EQ(Bytes(off::Item_Caption(1)), Padded("ab"));
}

} // namespace
