// Cell editing on the form page: where the editors and "More..." buttons lie, which cells the large
// font and the lookup-table choice leave open, the large font's cut of double-byte prompts, what
// the length boxes make of stray keys and pasted text, which controls commit an open editor, and
// an open editor across a language change.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "designer/pages/forms/tests/form_page_fixture.h"
#include "platform/core/codepage.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedNames.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

// Left edges of the grid columns inside the grid, from the column widths 250, 400, 1335, 1835,
// 985, 802, 802, 1300.
constexpr int kColLeft[9] = {0, 250, 650, 1985, 3820, 4805, 5607, 6409, 7709};

TEST_F(FormPage, EditorsAndMoreButtonsLieOverTheirCells) {
    Open(kTypeS);
    s.SX.Lookup[0].Number_of_Fields = 2;
    F().Lookup = 1;
    F().Data_Type[5] = FdtInteger;
    Bind(0);
    struct Case { int col; forms::Control& editor; int width, height; };
    const std::vector<Case> cases = {
        {2, page->cmbData, 1325, 315}, {3, page->txtPrompt, 1822, 307}, {4, page->cmbInput, 975, 315},
        {5, page->txtMin, 787, 307},   {6, page->txtMax, 787, 307},     {7, page->cmbLookup, 1290, 315},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor.Name());
        Cell(6, c.col);
        ASSERT_TRUE(c.editor.Visible());
        EXPECT_EQ(c.editor.Left(), ucForm::kGridLeft + kColLeft[c.col] - 10);
        EXPECT_EQ(c.editor.Top(), ucForm::kGridTop + 6 * 315 - 10);
        EXPECT_EQ(c.editor.Width(), c.width);
        EXPECT_EQ(c.editor.Height(), c.height);
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->btnMore(i).Left(), ucForm::kGridLeft + kColLeft[8] - 20);
        EXPECT_EQ(page->btnMore(i).Top(), ucForm::kGridTop + (i + 1) * 315 - 10);
        EXPECT_EQ(page->btnMore(i).Width(), 875);
        EXPECT_EQ(page->btnMore(i).Height(), 315);
    }
}

TEST_F(FormPage, LargeFontRowsOpenNothingAndTheUpperPromptTakesTheLargeWidth) {
    struct Case { const char* type; int width; };
    for (const Case& c : {Case{kTypeS, 12}, Case{kTypeR, 15}}) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        F().Font = 1;
        F().Data_Type[3] = FdtText;
        F().Data_Type[5] = FdtText;
        StoreLine(0, FdtText);
        Cell(4, 3);
        ASSERT_EQ(Focused(), &page->txtPrompt);
        EXPECT_EQ(page->txtPrompt.MaxBytes(), c.width);

        // A click on row 6 commits the open box and opens nothing.
        Cell(1, 6);
        ft::pressKey(Win(), forms::key::Back);
        ft::type(Win(), "9");
        for (int col = 2; col <= 7; ++col) {
            SCOPED_TRACE(col);
            Cell(6, col);
            EXPECT_EQ(Focused(), &page->MSHFgd);
            for (forms::Control* e : {static_cast<forms::Control*>(&page->cmbData),
                                      static_cast<forms::Control*>(&page->txtPrompt),
                                      static_cast<forms::Control*>(&page->cmbInput),
                                      static_cast<forms::Control*>(&page->txtMin),
                                      static_cast<forms::Control*>(&page->txtMax),
                                      static_cast<forms::Control*>(&page->cmbLookup)})
                EXPECT_FALSE(e->Visible()) << e->Name();
        }
        EXPECT_EQ(F().Max_Len[0], 9);
        EXPECT_EQ(CellText(1, 6), "9");
        EXPECT_EQ(F().Max_Len[5], 80);
        TearDown();
    }
}

TEST_F(FormPage, LookupFieldListsFollowTheLineType) {
    Open(kTypeS);
    const std::vector<std::string> nine{"Null",      "1st Field", "2nd Field", "3rd Field", "4th Field",
                                        "5th Field", "6th Field", "7th Field", "8th Field"};
    // A Date line keeps its lookup-field cell on a form without a table.
    StoreLine(2, FdtDate);
    Cell(3, 7);
    ASSERT_EQ(Focused(), &page->cmbLookup);
    EXPECT_EQ(page->cmbLookup.items(), nine);

    // Text to Integer keeps the line; the next fill has the signed fields as well.
    s.SX.Lookup[0].Number_of_Fields = 2;
    F().Lookup = 1;
    F().Lookup_Field[1] = 4;
    StoreLine(1, FdtText);
    Cell(2, 7);
    EXPECT_EQ(page->cmbLookup.ListCount(), 9);
    Cell(2, 2);
    ft::choose(page->cmbData, FdtInteger);
    EXPECT_EQ(F().Lookup_Field[1], 4);
    Cell(2, 7);
    ASSERT_EQ(page->cmbLookup.ListCount(), 25);
    EXPECT_EQ(page->cmbLookup.ListIndex(), 4);
    EXPECT_EQ(page->cmbLookup.List(9), "-1st Field");
    EXPECT_EQ(page->cmbLookup.List(16), "-8th Field");
    EXPECT_EQ(page->cmbLookup.List(17), "+1st Field");
    EXPECT_EQ(page->cmbLookup.List(24), "+8th Field");
}

TEST_F(FormPage, LengthBoxesTakeNoStrayKeysAndCorrectPastedText) {
    struct Case { int col; int key; std::string pasted; int wantMin, wantMax; const char* shown; };
    const Case cases[] = {
        {5, 0, "-5", 0, 50, "0"},    // a negative minimum becomes 0
        {6, 0, "-5", 4, 4, "4"},     // a negative maximum falls below the minimum
        {6, 27, "", 4, 50, "50"},    // Esc is kept by the maximum box but types nothing
        {5, '.', "", 4, 50, "4"},    // other keys are dropped: the emptied box gets the stored value
        {6, ' ', "", 4, 50, "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.col) + " key " + std::to_string(c.key) + " pasted '" + c.pasted +
                     "'");
        Open(kTypeS);
        F().Min_Len[0] = 4;
        F().Max_Len[0] = 50;
        StoreLine(0, FdtText);
        Cell(1, c.col);
        auto& box = c.col == 5 ? page->txtMin : page->txtMax;
        ASSERT_EQ(Focused(), &box);
        ft::pressKey(Win(), forms::key::Back);
        if (c.key) ft::type(Win(), std::string(1, static_cast<char>(c.key)));
        EXPECT_EQ(box.Text(), "");
        if (!c.pasted.empty()) ft::paste(Win(), c.pasted);
        ft::tab(Win());
        EXPECT_EQ(F().Min_Len[0], c.wantMin);
        EXPECT_EQ(F().Max_Len[0], c.wantMax);
        EXPECT_EQ(box.Text(), c.shown);
        const bool changed = c.wantMin != 4 || c.wantMax != 50;
        EXPECT_EQ(s.PjtModified, changed ? 1 : 0);
        TearDown();
    }
}

TEST_F(FormPage, FocusOnFormSettingsCommitsAnOpenEditorOrLeavesIt) {
    struct Case { const char* what; bool commits; };
    const Case cases[] = {{"cmbEsc", true},       {"cmbNext", true},      {"cmbRecord", true},
                          {"btnInit", true},      {"cmbFN", false},       {"opTimeStamp", false},
                          {"cmdTimestamp", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kTypeS);
        StoreLine(0, FdtText);
        Cell(1, 4);
        ft::choose(page->cmbInput, 1);
        ASSERT_EQ(F().Input_Type[0], 1);
        forms::Control& target = std::string(c.what) == "cmbFN"         ? static_cast<forms::Control&>(page->cmbFN(1))
                                 : std::string(c.what) == "opTimeStamp" ? page->opTimeStamp(0)
                                                                        : *page->control(c.what);
        ft::focus(target);
        EXPECT_EQ(page->cmbInput.Visible(), !c.commits);
        EXPECT_EQ(CellText(1, 4), c.commits ? "Keypad" : "Both");
        EXPECT_EQ(F().Input_Type[0], 1) << "stored when it was chosen";
        TearDown();
    }
}

TEST_F(FormPage, LanguageChangeWithTheLookupFieldEditorOpenCommitsTheNewText) {
    Open(kTypeS);
    s.SX.Lookup[0].Number_of_Fields = 3;
    F().Lookup = 1;
    F().Lookup_Field[0] = 2;
    StoreLine(0, FdtText);
    Cell(1, 7);
    ASSERT_TRUE(page->cmbLookup.Visible());

    corvane::test::TempDir dir;
    const auto lng = dir / "Other.lng";
    std::ofstream(lng) << "[Form]\nComboBox Lookup2=Feld 2\n";
    s.LangFile = lng.string();
    page->Bind_Language();
    EXPECT_EQ(CellText(1, 7), "Feld 2");
    EXPECT_EQ(page->cmbLookup.ListIndex(), 2) << "the open list keeps its line's entry";

    Cell(1, 1); // commits the open editor
    EXPECT_FALSE(page->cmbLookup.Visible());
    EXPECT_EQ(CellText(1, 7), "Feld 2");
    EXPECT_EQ(F().Lookup_Field[0], 2);
    EXPECT_EQ(s.PjtModified, 0);
}

// The prompt box counts the line's cells, the code page's bytes: a key at the front of a full box is
// refused with the beep and the text stays as it was, end included.
TEST_F(FormPage, AKeyAtTheFrontOfAFullPromptIsRefused) {
    corvane::test::ScopedCodePage pinned("cp932");
    Open(kTypeR);
    F().Font = 1; // 15 cells
    StoreLine(0, FdtText);
    Cell(1, 3);
    ASSERT_EQ(Focused(), &page->txtPrompt);
    page->txtPrompt.userSetText("");
    const std::string full = "表ソ能暴十日本ｱ";
    ft::type(Win(), full + "語");
    EXPECT_EQ(page->txtPrompt.Text(), full);
    const int beeps = services.beeps;
    page->txtPrompt.userSetSelection(0, 0);
    ft::type(Win(), "語");
    EXPECT_EQ(page->txtPrompt.Text(), full);
    EXPECT_EQ(services.beeps - beeps, 1);
    EXPECT_EQ(std::string(F().Prompt[0].raw()), platform::codepage::fromUtf8(full) + Nuls(6));
}

TEST_F(FormPage, LargeFontCutKeepsDoubleByteCharactersWhole) {
    // "\x82\xa0" is one double-byte character of the Japanese code page.
    struct Case { const char* type; std::string stored, kept; };
    const Case cases[] = {
        {kTypeS, "abcdefghijk\x82\xa0", "abcdefghijk"},              // 13 bytes: the character goes whole
        {kTypeS, "abcdefghij\x82\xa0xy", "abcdefghij\x82\xa0"},       // the character fits up to byte 12
        {kTypeR, "abcdefghijklmn\x82\xa0", "abcdefghijklmn"},        // 16 bytes at a width of 15
        {kTypeR, "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0", // eight characters:
         "\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0"},                   // seven stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.stored.size()) + " bytes");
        platform::codepage::setCurrent("cp932");
        Open(c.type);
        F().Prompt[0].set(c.stored);
        StoreLine(0, FdtText);
        ft::click(page->opFont(1));
        EXPECT_EQ(std::string(F().Prompt[0].raw()), c.kept + Nuls(21 - c.kept.size()));
        EXPECT_EQ(CellText(1, 3), platform::codepage::toUtf8(c.kept));
        TearDown();
        platform::codepage::setCurrent("");
    }
}

} // namespace
