// The wireless form page driven as a user drives it: the form's 567 bytes, the modified flag and
// the UsedChange events after each step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designer/pages/tests/page_fixture.h"
#include "designer/pages/wireless/dlgwformpty.h"
#include "designer/pages/wireless/ucwform.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;
using namespace designer::pagetest;
using Events = std::vector<std::int16_t>;
constexpr std::int16_t T = kTrue, F = kFalse;
enum Col { ColType = 2, ColPrompt = 3, ColInput = 4, ColMin = 5, ColMax = 6, ColLookup = 7 };

// Fm, Line and Table write straight into the project without the page noticing, while Cell and
// ChooseType act on the controls as a user does. After a direct write a test has to call Rebind,
// or the page still shows the values it was bound to.
class WFormPage : public PageFixture<ucWForm, PageId::ucWForm> {
protected:
    std::string ItemLabel(int form) const override { return "Form " + std::to_string(form + 1); }
    void OpenForm(int form = 0, const char* type = kTypeSWlan) {
        Open(type, form);
        Reset();
    }
    void Reset() {
        s.PjtModified = 0;
        usedEvents.clear();
    }
    WFormRecord& Fm(int form = 0) { return s.W.Form[form]; }
    std::string Bytes(int form = 0) { return std::string(reinterpret_cast<const char*>(&Fm(form)), sizeof(WFormRecord)); }
    // The focus goes to the tree first, so that no editor of the page holds it when the form is
    // bound again. Reset comes last and drops the events and the flag that the binding may have
    // caused, so a flag checked later comes from the steps after the Rebind.
    void Rebind(int form = 0) {
        ft::focus(host->TreeView1);
        Bind(form);
        Reset();
    }
    void Cell(int row, int col) { ft::clickCell(page->MSHFgd, row, col); }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    // The click on the type cell is what brings up cmbData for that row, so it must come before
    // the choice. The entry's position in the list is the type code itself.
    void ChooseType(int row, int type) {
        Cell(row, ColType);
        ft::choose(page->cmbData, type);
    }
    // Fills line l, counted from 0, which the grid shows in row l + 1. FormUsed is worked out
    // again from the record, since the project keeps this count apart from the form and the two
    // must agree.
    void Line(int l, int type, const std::string& prompt = "", int form = 0) {
        Fm(form).Data_Type[l] = std::uint8_t(type);
        Fm(form).Prompt[l].set(prompt);
        s.FormUsed[std::size_t(form)] = std::uint8_t(Fm(form).usedFields());
    }
    void Table(int t, int fields) {
        s.W.Lookup[t].Number_of_Fields = std::uint8_t(fields);
        for (int f = 0; f < fields; ++f) s.W.Lookup[t].FieldLength[f] = 1;
    }
};

TEST_F(WFormPage, NewProjectShowsNullLines) {
    OpenForm();
    ucWForm& p = *page;
    const std::string before = Bytes();
    for (int r = 1; r <= 8; ++r) {
        EXPECT_EQ(CellText(r, ColType), "Null");
        EXPECT_EQ(CellText(r, ColInput), "Both");
        EXPECT_EQ(CellText(r, ColMin), "0");
        EXPECT_EQ(CellText(r, ColMax), "50");
        EXPECT_EQ(CellText(r, ColLookup), "Null");
        EXPECT_EQ(p.MSHFgd.cellForeColor(r, ColType), kEditableCell);
        for (int c = ColPrompt; c <= ColLookup; ++c) EXPECT_EQ(p.MSHFgd.cellForeColor(r, c), kNotEditableCell) << r << "," << c;
        EXPECT_FALSE(p.btnMore(r - 1).Enabled());
    }
    // Entry 0 is Main and the forms follow, so form index f is entry f + 1: for form 0 the cmbNext
    // list stands on entry 1, the form itself.
    EXPECT_EQ(p.cmbEsc.ListCount(), 7);
    EXPECT_EQ(p.cmbEsc.List(0), "Main");
    EXPECT_EQ(p.cmbEsc.List(1), "Form  1");
    EXPECT_EQ(p.cmbNext.List(6), "User Menu");
    EXPECT_EQ(p.cmbNext.ListIndex(), 1) << "a new form goes on to itself";
    EXPECT_EQ(p.opLookup(0).Caption(), "Tbl  1");
    EXPECT_EQ(p.opLookup(3).Caption(), "No Lookup Table");
    EXPECT_TRUE(p.opLookup(3).Value());
    EXPECT_FALSE(p.opLookup(0).Enabled()) << "a table without fields";
    EXPECT_FALSE(p.optNoMatch(0).Enabled());
    EXPECT_EQ(p.opFont(0).Caption(), "Small (16 chars x 8 lines)");
    EXPECT_EQ(p.MSHFgd.ColWidth(3), 1835);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(s.PjtModified, 0);

    OpenForm(0, kTypeRWlan);
    EXPECT_EQ(page->opFont(1).Caption(), "Large (15 chars x 4 lines)");
    page->Bind_Language();
    EXPECT_EQ(page->opFont(1).Caption(), "Large ( 4 x 15 )");
}

TEST_F(WFormPage, UsedChangeOnlyAtTheFirstAndLastLine) {
    OpenForm();
    ChooseType(1, WdtText);
    EXPECT_EQ(usedEvents, Events{T});
    ChooseType(2, WdtInteger);
    EXPECT_EQ(usedEvents, Events{T});
    EXPECT_EQ(s.FormUsed[0], 2);
    ChooseType(1, WdtNull);
    EXPECT_EQ(usedEvents, Events{T});
    ChooseType(2, WdtNull);
    EXPECT_EQ(usedEvents, (Events{T, F}));
    EXPECT_EQ(s.FormUsed[0], 0);
    EXPECT_EQ(s.PjtModified, 1);
}

// The new type alone does not decide whether the line survives: Real keeps the contents of a Text
// line but resets an Integer line. The values set below differ from the defaults 50, 0 and 0, so
// that a reset shows in them.
TEST_F(WFormPage, DataTypeChangesResetOrKeepTheLine) {
    struct Case {
        int from, to;
        bool resets;
    };
    const Case cases[] = {
        {WdtInteger, WdtReal, true},  {WdtText, WdtReal, false},  {WdtText, WdtLookup, true},
        {WdtReal, WdtInteger, true},  {WdtBoolean, WdtLetter, false}, {WdtPrompt, WdtPause, false},
        {WdtPause, WdtText, true},    {WdtText, WdtNull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        OpenForm();
        Line(0, c.from, "Qty");
        Fm().Max_Len[0] = 9;
        Fm().Lookup_Field[0] = 3;
        Fm().FieldProperties.W_Prefix[0] = 1;
        Rebind();
        ChooseType(1, c.to);
        EXPECT_EQ(Fm().Data_Type[0], c.to);
        EXPECT_EQ(Fm().Prompt[0].text(), c.resets ? "" : "Qty");
        EXPECT_EQ(Fm().Max_Len[0], c.resets ? 50 : 9);
        EXPECT_EQ(Fm().Lookup_Field[0], c.resets ? 0 : 3);
        EXPECT_EQ(Fm().FieldProperties.W_Prefix[0], c.resets ? 0 : 1);
        EXPECT_EQ(CellText(1, ColPrompt), c.resets ? "" : "Qty");
        EXPECT_EQ(s.PjtModified, 1);
    }
}

TEST_F(WFormPage, LookupListAndTables) {
    OpenForm();
    Table(1, 3);
    Fm().Lookup = 1;
    Line(0, WdtInteger, "A");
    Line(1, WdtText, "B");
    Rebind();
    ucWForm& p = *page;
    EXPECT_TRUE(p.opLookup(1).Value());
    EXPECT_TRUE(p.optNoMatch(0).Enabled());
    Cell(1, ColLookup);
    ASSERT_TRUE(p.cmbLookup.Visible());
    EXPECT_EQ(p.cmbLookup.ListCount(), 25);
    EXPECT_EQ(p.cmbLookup.List(9), "-1st Field");
    EXPECT_EQ(p.cmbLookup.List(24), "+8th Field");
    ft::choose(p.cmbLookup, 20);
    EXPECT_EQ(Fm().Lookup_Field[0], 20);
    Cell(2, ColLookup);
    EXPECT_EQ(p.cmbLookup.ListCount(), 9);
    EXPECT_EQ(CellText(1, ColLookup), "+4th Field");

    // No table: column 7 grey everywhere, nothing opens there, the no-match options off.
    ft::click(p.opLookup(3));
    EXPECT_EQ(Fm().Lookup, 3);
    EXPECT_FALSE(p.optNoMatch(0).Enabled());
    EXPECT_EQ(p.MSHFgd.cellForeColor(1, ColLookup), kNotEditableCell);
    Cell(2, ColLookup);
    EXPECT_FALSE(p.cmbLookup.Visible());
    EXPECT_EQ(Fm().Lookup_Field[0], 20) << "the lookup fields stay";

    // A table without fields cannot be chosen; the stored one stays selectable.
    EXPECT_FALSE(p.opLookup(0).Enabled());
    EXPECT_TRUE(p.opLookup(1).Enabled());
    Fm().Lookup = 2;
    Rebind();
    EXPECT_TRUE(p.opLookup(2).Enabled());
    EXPECT_TRUE(p.opLookup(2).Value());
}

// Binding brings a code beyond its range down to the highest valid one: type 12 becomes 9, input
// type 5 becomes 2, font 3 becomes 1, and lookup 8 becomes 3, which means no table. The limit can
// depend on the line: lookup field 20 is valid on an Integer line, even with no table chosen, but
// a Text line's list ends at 8. Esc is the exception and keeps its 9.
TEST_F(WFormPage, ShowingAFormKeepsValidCodes) {
    OpenForm();
    Line(0, WdtInteger, "A");
    Fm().Lookup_Field[0] = 20; // no table chosen
    Line(1, WdtText, "B");
    Fm().Lookup_Field[1] = 20; // beyond a Text line's list
    Fm().Data_Type[2] = 12;
    Fm().Input_Type[0] = 5;
    Fm().Font = 3;
    Fm().Esc = 9;
    Fm().Action_When_No_Match = 7;
    Fm().Lookup = 8;
    Rebind();
    EXPECT_EQ(Fm().Lookup_Field[0], 20);
    EXPECT_EQ(Fm().Lookup_Field[1], 8);
    EXPECT_EQ(Fm().Data_Type[2], 9);
    EXPECT_EQ(Fm().Input_Type[0], 2);
    EXPECT_EQ(Fm().Font, 1);
    EXPECT_EQ(Fm().Esc, 9) << "kept, shown as no entry";
    EXPECT_EQ(page->cmbEsc.ListIndex(), -1);
    EXPECT_EQ(Fm().Action_When_No_Match, 2);
    EXPECT_EQ(Fm().Lookup, 3);
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(WFormPage, LargeFontCutsPromptsForGood) {
    OpenForm();
    Line(0, WdtText, "ABCDEFGHIJKLMNOP"); // 16 bytes
    Line(5, WdtText, "Six");
    Rebind();
    ucWForm& p = *page;
    ft::click(p.opFont(1));
    EXPECT_EQ(Fm().Font, 1);
    EXPECT_EQ(Fm().Prompt[0].text(), "ABCDEFGHIJKL");
    EXPECT_EQ(CellText(1, ColPrompt), "ABCDEFGHIJKL");
    EXPECT_FALSE(p.btnMore(5).Enabled());
    EXPECT_EQ(p.MSHFgd.cellForeColor(6, ColType), kNotEditableCell);
    Cell(6, ColType);
    EXPECT_FALSE(p.cmbData.Visible());
    ft::click(p.opFont(0));
    EXPECT_EQ(Fm().Prompt[0].text(), "ABCDEFGHIJKL") << "nothing comes back";
    EXPECT_TRUE(p.btnMore(5).Enabled());
    EXPECT_EQ(s.PjtModified, 1);
}

// Box and record keep the leading blank, while the grid cell shows the prompt trimmed. The blank
// counts as one of the 16 bytes, and five zeros fill the 21-byte field.
TEST_F(WFormPage, PromptsAreStoredAsTyped) {
    OpenForm();
    Line(0, WdtText);
    Rebind();
    Cell(1, ColPrompt);
    ft::type(Win(), " Quantity of all items");
    EXPECT_EQ(page->txtPrompt.Text(), " Quantity of all") << "16 bytes in the small font";
    EXPECT_EQ(std::string(Fm().Prompt[0].raw()), " Quantity of all" + std::string(5, '\0'));
    EXPECT_EQ(CellText(1, ColPrompt), "Quantity of all");
    EXPECT_EQ(s.PjtModified, 1);
    // Enter ends the edit as Tab does: the cell keeps the prompt, the box goes, the grid has the focus.
    ft::pressKey(Win(), forms::key::Return);
    EXPECT_FALSE(page->txtPrompt.Visible());
    EXPECT_TRUE(page->MSHFgd.hasFocus());
    EXPECT_EQ(CellText(1, ColPrompt), "Quantity of all");
    EXPECT_EQ(std::string(Fm().Prompt[0].raw()), " Quantity of all" + std::string(5, '\0'));
}

// A length is pulled into the range its partner allows: the maximum lies between the minimum, or
// at least 1, and 50, and the minimum goes no higher than the maximum. So 5 typed as maximum over
// a minimum of 10 becomes 10, and 30 typed as minimum under a maximum of 20 becomes 20. An emptied
// box gets its old value back, here 3.
TEST_F(WFormPage, MinimumAndMaximumLengths) {
    struct Case {
        int col;
        int storedMin, storedMax;
        std::string typed;
        std::string shown;
        int stored;
    };
    const Case cases[] = {
        {ColMax, 0, 50, "99", "50", 50}, {ColMax, 10, 50, "5", "10", 10}, {ColMin, 0, 20, "30", "20", 20},
        {ColMax, 0, 30, "0", "1", 1},    {ColMin, 3, 20, "\b", "3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenForm();
        Line(0, WdtText, "A");
        Fm().Min_Len[0] = std::uint8_t(c.storedMin);
        Fm().Max_Len[0] = std::uint8_t(c.storedMax);
        Rebind();
        Cell(1, c.col);
        forms::TextBox& box = c.col == ColMin ? page->txtMin : page->txtMax;
        ASSERT_TRUE(box.Visible());
        SelectAll(box);
        ft::type(Win(), c.typed);
        ft::focus(host->TreeView1);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(c.col == ColMin ? Fm().Min_Len[0] : Fm().Max_Len[0], c.stored);
        EXPECT_EQ(CellText(1, c.col), std::to_string(c.stored));
    }
}

TEST_F(WFormPage, ALengthGoesIntoTheLineItsBoxWasOpenedOn) {
    OpenForm();
    Line(1, WdtText, "A");
    Line(4, WdtText, "B");
    Rebind();
    const std::string line5 = Bytes().substr(0, 567);
    Cell(2, ColMin);
    ft::type(Win(), "7");
    Cell(5, ColType); // the grid moves first, then the box is validated
    // The box has to remember the row it was opened on. Storing into the grid's current row would
    // put the 7 into Min_Len[4], the line just clicked.
    EXPECT_EQ(Fm().Min_Len[1], 7);
    EXPECT_EQ(Fm().Min_Len[4], 0);
    EXPECT_EQ(CellText(2, ColMin), "7");

    // A window command commits a box still open.
    Cell(2, ColMax);
    SelectAll(page->txtMax);
    ft::type(Win(), "12");
    EXPECT_TRUE(page->CommitOpenEdit());
    EXPECT_EQ(Fm().Max_Len[1], 12);
}

// Tab visits the cells that a line's type leaves open and passes over the rest: a Prompt line goes
// from its prompt straight to the next line, and a Null line offers its data type alone. Without a
// table the lookup cell drops out as well.
TEST_F(WFormPage, TabWalk) {
    struct Case {
        const char* what;
        int font;
        int table; // 3: none
        std::vector<int> types;
        std::vector<std::string> path; // focus after each Tab from the data type of line 1
    };
    const Case cases[] = {
        {"mixed, with a table",
         0,
         0,
         {WdtText, WdtPrompt, WdtExtension},
         {"txtPrompt@1", "cmbInput@1", "txtMin@1", "txtMax@1", "cmbLookup@1", "btnMore(0)", "cmbData@2",
          "txtPrompt@2", "cmbData@3", "cmbData@4"}},
        {"no table: the lookup cell is skipped",
         0,
         3,
         {WdtLookup, WdtBoolean},
         {"txtPrompt@1", "btnMore(0)", "cmbData@2", "txtPrompt@2", "cmbInput@2", "btnMore(1)", "cmbData@3"}},
        {"large font: the walk ends after line 4",
         1,
         3,
         {WdtPause, 0, 0, WdtText, WdtText},
         {"txtPrompt@1", "cmbData@2", "cmbData@3", "cmbData@4", "txtPrompt@4", "cmbInput@4", "txtMin@4", "txtMax@4",
          "btnMore(3)", "btnInit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenForm();
        Table(0, 2);
        Fm().Font = std::uint8_t(c.font);
        Fm().Lookup = std::uint8_t(c.table);
        for (std::size_t l = 0; l < c.types.size(); ++l) Line(int(l), c.types[l], c.types[l] ? "P" : "");
        Rebind();
        const std::string before = Bytes();
        Cell(1, ColType);
        for (const std::string& expected : c.path) {
            ft::tab(Win());
            forms::Control* f = Focused();
            ASSERT_NE(f, nullptr);
            std::string at = NameOf(*f);
            // One editor serves a whole column, so its name needs the row to tell where it stands.
            // A control array member such as btnMore(0) has an index of 0 or more and names its
            // line already; btnInit belongs to no row.
            if (f->Index() < 0 && f != &page->btnInit) at += "@" + std::to_string(page->currentRow());
            EXPECT_EQ(at, expected);
        }
        EXPECT_EQ(Bytes(), before);
    }
}

TEST_F(WFormPage, MoreOpensThePropertiesOfItsLine) {
    OpenForm(2);
    Line(3, WdtReal, "W", 2);
    Rebind(2);
    int shown = 0;
    // The handler plays the user inside the modal dialog, so it must be in place before the click
    // that opens it. The counter proves that it ran; otherwise its checks would be skipped
    // silently.
    services.onModal("dlgWFormPty", [&](forms::Form& f) {
        auto& d = static_cast<dlgWFormPty&>(f);
        EXPECT_EQ(d.Form_Index, 2);
        EXPECT_EQ(d.Line_Index, 3);
        ft::click(d.chkInitial);
        ft::type(d, "1.5");
        ft::click(d.OKButton);
        ++shown;
    });
    ft::click(page->btnMore(3));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Fm(2).FieldProperties.Value_or_Text[3].text(), "1.5");
}

TEST_F(WFormPage, ResetButtonRaisesReset) {
    OpenForm();
    ft::click(page->btnInit);
    EXPECT_EQ(resets, 1);
}

} // namespace
} // namespace designer
