// The form page driven as a user drives it: cells clicked, text typed, entries chosen, Tab pressed,
// on fresh projects of both batch types.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "designer/pages/forms/lookup_properties.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/show_date_time.h"
#include "designer/pages/forms/time_stamp.h"
#include "designer/pages/forms/ucform.h"
#include "designer/pages/forms/tests/form_page_fixture.h"
#include "designer/pages/registry.h"
#include "designer/project/construction.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

// ---- binding ----------------------------------------------------------------------------------

TEST_F(FormPage, FreshProjectsBindWithoutEdits) {
    // Showing a project must not count as editing it, so PjtModified has to be 0 after opening,
    // for both batch types.
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        Open(type);
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(page->fra.Caption(), "Form  1");
        EXPECT_TRUE(page->activeControlName().empty());
        // Grid rows count from 1 while More buttons and record lines count from 0: row r belongs
        // to line r - 1.
        for (int r = 1; r <= 8; ++r) {
            EXPECT_EQ(CellText(r, 1), std::to_string(r));
            EXPECT_EQ(CellText(r, 2), "Null");
            EXPECT_EQ(CellText(r, 3), "");
            EXPECT_EQ(CellText(r, 4), "Both");
            EXPECT_EQ(CellText(r, 5), "0");
            EXPECT_EQ(CellText(r, 6), "80");
            EXPECT_EQ(CellText(r, 7), "Null");
            // On a Null line the data type is the one setting in use, so its cell is black, the
            // cells to its right are grey and More is disabled.
            EXPECT_EQ(CellColour(r, 2), kBlack);
            for (int c = 3; c <= 7; ++c) EXPECT_EQ(CellColour(r, c), kGrey) << r << "," << c;
            EXPECT_FALSE(page->btnMore(r - 1).Enabled());
        }
        EXPECT_TRUE(page->opFont(0).Value());
        EXPECT_TRUE(page->opTimeStamp(0).Value());
        EXPECT_TRUE(page->opLookup(0).Value());
        for (int t = 1; t <= 3; ++t) EXPECT_FALSE(page->opLookup(t).Enabled()) << "no fields in table " << t;
        EXPECT_EQ(page->cmbEsc.ListIndex(), 0);
        // Compared with the record and not with a fixed number, so the check holds whatever screen
        // a fresh form goes to next.
        EXPECT_EQ(page->cmbNext.ListIndex(), F().Next_Screen);
        EXPECT_EQ(page->cmbRecord.ListIndex(), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(page->cmbFN(i).Text(), "Disable");
        for (auto* c : {&page->cmbData, &page->cmbInput, &page->cmbLookup}) EXPECT_FALSE(c->Visible());
        for (auto* c : {&page->txtPrompt, &page->txtMin, &page->txtMax}) EXPECT_FALSE(c->Visible());
        // The time-stamp dialog follows the page, hidden.
        auto& ts = forms::instance<dlgTimeStamp>();
        EXPECT_EQ(ts.fraDateFormat.Caption(), "Date Format :YYYY/MM/DD");
        EXPECT_EQ(ts.fraTimeFormat.Caption(), "Time Format :HH:MM:SS");
        EXPECT_FALSE(ts.Visible());
        TearDown();
    }
}

// Binding repairs some bytes in the record itself and leaves others as they are, in neither case
// marking the project as modified. Esc, Next_Screen and Record keep a value beyond their list and
// show no selection; the other fields set here are brought into range.
TEST_F(FormPage, OutOfRangeBytesAreClampedOrShownAsNoSelection) {
    Open(kTypeS);
    SXFormRecord& f = F(2);
    f.Data_Type[0] = 200;   // -> 14
    f.Input_Type[0] = 5;    // -> 2
    // The limit depends on the data type after that has been clamped: 200 becomes 14, which is
    // Time with 9 entries, so 30 becomes 8. The same 30 on an Integer line becomes 24.
    f.Lookup_Field[0] = 30; // Time: 9 entries -> 8
    f.Data_Type[1] = FdtInteger;
    f.Lookup_Field[1] = 30; // Integer: 25 entries -> 24
    f.Font = 7;             // -> 1
    f.TimeStamp.Stamp_Position = 9; // -> 2
    f.Lookup = 50;          // -> 3
    // A branch beyond 10 falls back to 0, "Disable", and not to the highest entry, unlike the
    // fields above; 10 is the last valid form.
    f.FNBranch[1] = 50;     // -> 0
    f.FNBranch[2] = 10;     // kept
    f.Esc = 50;             // kept, no selection
    // 21 is the first value past the list, whose 21 entries are numbered 0 to 20. Record 8 below
    // sits on the same edge of its eight entries.
    f.Next_Screen = 21;     // kept, no selection
    f.Record = 8;           // kept, no selection
    // Copied after the bad bytes are written and before Bind, so the comparison further down shows
    // Bind's own changes and nothing else.
    SXProjectRecord before = s.SX;
    Bind(2);

    EXPECT_EQ(s.PjtModified, 0);
    struct Byte { const char* name; std::uint8_t got, want; };
    for (const Byte& b : std::vector<Byte>{{"Data_Type", f.Data_Type[0], 14}, {"Input_Type", f.Input_Type[0], 2},
                                           {"Lookup_Field Time", f.Lookup_Field[0], 8},
                                           {"Lookup_Field Integer", f.Lookup_Field[1], 24}, {"Font", f.Font, 1},
                                           {"Stamp_Position", f.TimeStamp.Stamp_Position, 2}, {"Lookup", f.Lookup, 3},
                                           {"FNBranch 1", f.FNBranch[1], 0}, {"FNBranch 2", f.FNBranch[2], 10},
                                           {"Esc", f.Esc, 50}, {"Next_Screen", f.Next_Screen, 21}, {"Record", f.Record, 8}})
        EXPECT_EQ(b.got, b.want) << b.name;
    EXPECT_EQ(page->cmbEsc.ListIndex(), -1);
    EXPECT_EQ(page->cmbNext.ListIndex(), -1);
    EXPECT_EQ(page->cmbRecord.ListIndex(), -1);
    EXPECT_EQ(page->cmbFN(2).ListIndex(), 10);
    EXPECT_TRUE(page->opLookup(3).Value());
    EXPECT_TRUE(page->opLookup(3).Enabled()) << "a chosen table stays selectable without fields";
    EXPECT_EQ(CellText(1, 2), "Time");
    EXPECT_EQ(CellText(1, 4), "Both");
    EXPECT_EQ(CellText(1, 7), "8th Field");
    EXPECT_EQ(CellText(2, 7), "+8th Field");

    // Nothing else of the project moved.
    const auto* a = reinterpret_cast<const unsigned char*>(&before);
    const auto* b = reinterpret_cast<const unsigned char*>(&s.SX);
    // Differences are kept relative to the form's start so they can be compared with offsetof. One
    // lying before the form would wrap to a huge number and still fail the comparison.
    const std::size_t formStart = reinterpret_cast<const unsigned char*>(&f) - b;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < sizeof(SXProjectRecord); ++i)
        if (a[i] != b[i]) changed.push_back(i - formStart);
    // Listed in ascending offset order, because the loop above walks the record from front to
    // back. An exact match also proves that Esc, Next_Screen, Record and FNBranch[2] were left
    // untouched.
    const std::vector<std::size_t> expected{offsetof(SXFormRecord, Font),
                                            offsetof(SXFormRecord, TimeStamp),
                                            offsetof(SXFormRecord, Lookup),
                                            offsetof(SXFormRecord, Lookup_Field) + 0,
                                            offsetof(SXFormRecord, Lookup_Field) + 1,
                                            offsetof(SXFormRecord, Data_Type) + 0,
                                            offsetof(SXFormRecord, Input_Type) + 0,
                                            offsetof(SXFormRecord, FNBranch) + 1};
    EXPECT_EQ(changed, expected);
}

// Binding a form in the large font shortens the stored prompts themselves, to 12 bytes for S and
// 15 for R, without marking the project. Lines the large font has no room for are cut as well.
TEST_F(FormPage, BindingALargeFontFormCutsPromptsAndGreysTheLowerRows) {
    struct Case { const char* type; std::string kept; };
    for (const Case& c : {Case{kTypeS, "ABCDEFGHIJKL"}, Case{kTypeR, "ABCDEFGHIJKLMNO"}}) {
        SCOPED_TRACE(c.type);
        Open(c.type);
        for (int line : {0, 5}) {
            F(1).Data_Type[line] = FdtText;
            F(1).Prompt[line].set("ABCDEFGHIJKLMNOPQRST");
        }
        F(1).Prompt[1].set("SHORT");
        F(1).Font = 1;
        Bind(1);
        EXPECT_EQ(s.PjtModified, 0);
        // Compares the whole 21-byte field: 12 letters and 9 NULs for S, 15 letters and 6 NULs for
        // R. Leftover letters behind the cut would fail here.
        EXPECT_EQ(std::string(F(1).Prompt[0].raw()), c.kept + Nuls(21 - c.kept.size()));
        EXPECT_EQ(std::string(F(1).Prompt[1].raw()), "SHORT" + Nuls(16));
        EXPECT_EQ(CellText(1, 3), c.kept);
        EXPECT_EQ(CellText(6, 3), c.kept) << "hidden lines are cut too";
        EXPECT_TRUE(page->btnMore(0).Enabled());
        // Row 6 holds a Text line and is grey all the same: in the large font the row number
        // outweighs the data type.
        for (int r = 5; r <= 8; ++r) {
            for (int col = 2; col <= 7; ++col) EXPECT_EQ(CellColour(r, col), kGrey);
            EXPECT_FALSE(page->btnMore(r - 1).Enabled());
        }
        TearDown();
    }
}

// A table can be picked if it has fields or if the form already uses it. Table 1 meets the first
// condition, table 2 the second, and table 3 neither.
TEST_F(FormPage, LookupTablesWithoutFieldsCannotBeChosen) {
    s.SX.Lookup[0].Number_of_Fields = 3;
    Open(kTypeS);
    s.SX.Lookup[0].Number_of_Fields = 3;
    F().Lookup = 2; // table 2 chosen, though it has no fields
    Bind(0);
    EXPECT_TRUE(page->opLookup(1).Enabled());
    EXPECT_TRUE(page->opLookup(2).Value());
    EXPECT_TRUE(page->opLookup(2).Enabled());
    EXPECT_FALSE(page->opLookup(3).Enabled());
}

// A function key mapped in the startup settings loses its branch list on the form page, while its
// stored branch stays in the record.
TEST_F(FormPage, MappedFunctionKeysCannotBranch) {
    Open(kTypeS);
    struct Case { std::vector<int> mapped; bool frame; };
    // Some, all and no keys mapped. The frame and its two labels go dead when all four keys are
    // taken; with keys 0 and 2 mapped they stay enabled for the other two.
    for (const Case& c : {Case{{0, 2}, true}, Case{{0, 1, 2, 3}, false}, Case{{}, true}}) {
        // The cases share one open project, so the mapping left by the previous case has to be
        // cleared first.
        for (auto& k : s.SX.Startup.FunctionKeyMap) k = 0;
        for (int k : c.mapped) s.SX.Startup.FunctionKeyMap[k] = 5;
        F().FNBranch[0] = 4;
        Bind(0);
        EXPECT_EQ(page->fraBranch.Enabled(), c.frame);
        EXPECT_EQ(page->lblFunKey.Enabled(), c.frame);
        EXPECT_EQ(page->lblBranch.Enabled(), c.frame);
        for (int i = 0; i < 4; ++i) {
            const bool mapped = std::find(c.mapped.begin(), c.mapped.end(), i) != c.mapped.end();
            EXPECT_EQ(page->cmbFN(i).Enabled(), !mapped) << i;
            EXPECT_EQ(page->lblFN(i).Enabled(), !mapped) << i;
        }
        EXPECT_EQ(F().FNBranch[0], 4) << "the branch of a mapped key stays stored";
    }
}

// ---- language ---------------------------------------------------------------------------------

TEST_F(FormPage, TextsFromTheLanguageFile) {
    corvane::test::TempDir dir;
    const auto lng = dir / "Test.lng";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before Open reads the file.
    std::ofstream(lng) << "[Form]\n"
                          "Frame Action=Aktion\n"
                          "Option Small Font1=Klein\n"
                          "Default Form Main=Haupt\n"
                          "Default Form Name=Maske\n"
                          "ComboBox Data Type1=Texte\n"
                          "ComboBox Input Type2=Beide\n"
                          "ComboBox Lookup0=Kein\n"
                          "ComboBox Lookup17=+Feld1\n"
                          "ComboList Branch Disable=Aus\n"
                          "ComboList Next/Esc Form=Ziel\n"
                          "Label FN=Fn\n"
                          "MSHFlexGrid Prompt=Anzeige\n"
                          "CommandButton Reset=&Zuruecksetzen\n"
                          "[Menu]\n"
                          "Default Menu Name=Menue\n"
                          "[Lookup Table]\n"
                          "Default Lookup Table Name=Tabelle\n";
    Open(kTypeS, 0, lng.string());
    EXPECT_EQ(page->fraAction.Caption(), "Aktion");
    EXPECT_EQ(page->opFont(0).Caption(), "Klein");
    EXPECT_EQ(page->opFont(1).Caption(), "Large (12 chars x 4 lines)") << "missing key: built-in text";
    EXPECT_EQ(page->cmbEsc.List(0), "Haupt");
    EXPECT_EQ(page->cmbNext.List(3), "Maske  3");
    // Entry 12 lies past Main and the ten forms, so it is menu 12 - 10 = 2, named from the Menu
    // section.
    EXPECT_EQ(page->cmbNext.List(12), "Menue  2");
    EXPECT_EQ(page->cmbFN(0).List(0), "Aus");
    EXPECT_EQ(page->cmbFN(0).List(4), "Ziel  4");
    EXPECT_EQ(page->lblFN(1).Caption(), "Fn  2");
    EXPECT_EQ(page->opLookup(2).Caption(), "Tabelle  2");
    EXPECT_EQ(page->cmbData.List(1), "Texte");
    EXPECT_EQ(page->cmbData.List(2), "Integer");
    EXPECT_EQ(CellText(0, 3), "Anzeige");
    EXPECT_EQ(CellText(1, 4), "Beide");
    EXPECT_EQ(CellText(1, 7), "Kein");
    EXPECT_EQ(page->btnInit.Caption(), "&Zuruecksetzen");

    // A line of an Integer type names its signed fields from the file too.
    F().Data_Type[2] = FdtInteger;
    // Entry 17 opens the plus group, since 17 - 16 = 1, so its text comes from the key "ComboBox
    // Lookup17".
    F().Lookup_Field[2] = 17;
    s.SX.Lookup[0].Number_of_Fields = 2;
    F().Lookup = 1;
    Bind(0);
    EXPECT_EQ(CellText(3, 7), "+Feld1");
}

// Bind_Language refills the lists and cells, but the branch lists do not get their selection back
// from the record until the next Bind. Until then they show "Disable" while the record still holds
// the branch.
TEST_F(FormPage, LanguageChangeShowsDisableUntilRebindAndKeepsTheRecord) {
    Open(kTypeS);
    F().FNBranch[1] = 6;
    F().Data_Type[0] = FdtText;
    Bind(0);
    EXPECT_EQ(page->cmbFN(1).ListIndex(), 6);
    ft::focus(page->cmbFN(1)); // even with the list focused, refilling is not an edit
    corvane::test::TempDir dir;
    const auto lng = dir / "Other.lng";
    std::ofstream(lng) << "[Form]\nComboBox Data Type1=Texte\nComboBox Input Type2=Beide\nComboBox Lookup0=Kein\n";
    s.LangFile = lng.string();
    page->Bind_Language();
    EXPECT_EQ(page->cmbFN(1).Text(), "Disable");
    // The stored branch must survive the refill. If the refill were taken for a user's choice, 6
    // would be overwritten with 0 and the project marked.
    EXPECT_EQ(F().FNBranch[1], 6);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(CellText(1, 2), "Texte");
    EXPECT_EQ(CellText(1, 4), "Beide");
    EXPECT_EQ(CellText(1, 7), "Kein");
    Bind(0);
    EXPECT_EQ(page->cmbFN(1).ListIndex(), 6);
}

// ---- data type ------------------------------------------------------------------------------

TEST_F(FormPage, DataTypeUseRaisesUsedChangeAtTheFirstAndLastLine) {
    // FormUsed counts the lines with a type other than Null, and the event is raised when that
    // count leaves or reaches 0. Here the count runs 0, 1, 2, 1, 0, 1, which gives True, False,
    // True.
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        Open(type);
        Cell(1, 2);
        ASSERT_TRUE(page->cmbData.Visible());
        EXPECT_EQ(Focused(), &page->cmbData);
        EXPECT_EQ(page->cmbData.Left(), ucForm::kGridLeft + 250 + 400 - 10);
        EXPECT_EQ(page->cmbData.Top(), ucForm::kGridTop + 315 - 10);
        ft::choose(page->cmbData, FdtText);
        EXPECT_EQ(F().Data_Type[0], FdtText);
        EXPECT_EQ(CellText(1, 2), "Text");
        EXPECT_EQ(s.PjtModified, 1);
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});
        EXPECT_EQ(s.FormUsed[0], 1);
        EXPECT_EQ(CellColour(1, 3), kBlack);
        EXPECT_TRUE(page->btnMore(0).Enabled());

        Cell(2, 2);
        ft::choose(page->cmbData, FdtDate); // a second used line: no event
        Cell(2, 2);
        ft::choose(page->cmbData, FdtNull);
        Cell(1, 2);
        ft::choose(page->cmbData, FdtNull); // the last used line: False
        // Two events in all so far: neither adding the second line nor removing it raised one.
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{kTrue, kFalse}));
        EXPECT_EQ(s.FormUsed[0], 0);
        Cell(1, 2);
        ft::choose(page->cmbData, FdtInteger);
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{kTrue, kFalse, kTrue}));

        // The same type again: nothing stored.
        s.PjtModified = 0;
        // Choosing the type the line already has must not count the line again, or FormUsed would
        // become 2 and never return to 0 when the line is cleared.
        Cell(1, 2);
        ft::choose(page->cmbData, FdtInteger);
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(s.FormUsed[0], 1);
        // The list is emptied by hand because the next batch type compares it from its start
        // again.
        usedEvents.clear();
        TearDown();
    }
}

// Changing a line's type either keeps all its settings or resets them all. Text, Integer and
// Counter carry settings over, as does Boolean to Pause, while a change from Lookup or Prompt, or
// to Fixed Data, Date or Null, starts the line afresh.
TEST_F(FormPage, TypeChangeKeepsOrResetsTheLine) {
    struct Case { int from, to; bool keeps; };
    const Case cases[] = {{FdtText, FdtInteger, true}, {FdtInteger, FdtText, true},  {FdtText, FdtCounter, true},
                          {FdtLookup, FdtText, false}, {FdtText, FdtFixedData, false}, {FdtText, FdtDate, false},
                          {FdtText, FdtNull, false},   {FdtBoolean, FdtPause, true},  {FdtPrompt, FdtText, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        Open(kTypeS);
        s.SX.Lookup[0].Number_of_Fields = 2;
        F().Lookup = 1;
        // Each value set here differs from the one a reset leaves (empty prompt, input 2, lengths
        // 0 and 80, lookup 0, AutoEnter 1), so keeping and resetting cannot be mistaken for each
        // other.
        F().Prompt[3].set("Qty");
        F().Input_Type[3] = 1;
        F().Min_Len[3] = 3;
        F().Max_Len[3] = 9;
        F().Lookup_Field[3] = 2;
        F().FieldProperties.AutoEnter[3] = 3;
        StoreLine(3, c.from);
        Cell(4, 2);
        ft::choose(page->cmbData, c.to);
        EXPECT_EQ(F().Data_Type[3], c.to);
        EXPECT_EQ(s.PjtModified, 1);
        EXPECT_EQ(F().Prompt[3].text(), c.keeps ? "Qty" : "");
        EXPECT_EQ(F().Input_Type[3], c.keeps ? 1 : 2);
        EXPECT_EQ(F().Min_Len[3], c.keeps ? 3 : 0);
        EXPECT_EQ(F().Max_Len[3], c.keeps ? 9 : 80);
        EXPECT_EQ(F().Lookup_Field[3], c.keeps ? 2 : 0);
        EXPECT_EQ(F().FieldProperties.AutoEnter[3], c.keeps ? 3 : 1);
        EXPECT_EQ(CellText(4, 3), c.keeps ? "Qty" : "");
        EXPECT_EQ(CellText(4, 6), c.keeps ? "9" : "80");
        TearDown();
    }
}

// ---- cells ------------------------------------------------------------------------------------

TEST_F(FormPage, WhichCellsOpenAnEditor) {
    Open(kTypeS);
    struct Case { int type; bool table; std::vector<int> opens; };
    // The lists name the columns that must open; the loop expects the rest to stay shut. A table
    // adds column 7 to a Text line, a Date line opens it even without one, and Null and Extension
    // lines open their data type and nothing more.
    const Case cases[] = {
        {FdtNull, false, {2}},           {FdtText, false, {2, 3, 4, 5, 6}},   {FdtText, true, {2, 3, 4, 5, 6, 7}},
        {FdtBoolean, true, {2, 3, 4, 7}}, {FdtLookup, true, {2, 3, 7}},       {FdtFixedData, true, {2, 3}},
        {FdtExtension, true, {2}},       {FdtPause, true, {2, 3}},            {FdtDate, false, {2, 3, 7}},
    };
    s.SX.Lookup[0].Number_of_Fields = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.table ? " with a table" : " without"));
        F().Lookup = c.table ? 1 : 0;
        StoreLine(2, c.type);
        for (int col = 1; col <= 7; ++col) {
            Cell(3, col);
            forms::Control* f = Focused();
            const bool opens = std::find(c.opens.begin(), c.opens.end(), col) != c.opens.end();
            // A cell counts as open when the focus has moved from the grid to a visible control.
            const bool editorOpen = f && f != &page->MSHFgd && f->Visible() && f->Name() != "MSHFgd";
            EXPECT_EQ(editorOpen, opens) << "column " << col;
            Cell(1, 1); // commits and closes it again
        }
    }
}

TEST_F(FormPage, PromptIsCutToTheLineWidthAndStoredWithNuls) {
    struct Case { const char* type; int font; std::size_t width; };
    // The width follows from batch type and font together: 16 or 12 bytes for S, 20 or 15 for R.
    for (const Case& c : {Case{kTypeS, 0, 16}, Case{kTypeS, 1, 12}, Case{kTypeR, 0, 20}, Case{kTypeR, 1, 15}}) {
        SCOPED_TRACE(std::string(c.type) + " font " + std::to_string(c.font));
        Open(kTypeS);
        // The page is opened as S and the type is switched afterwards, with SetPjtItems run before
        // the cell is clicked. The box must therefore take its width from the project as it stands
        // now.
        s.TerminalType = c.type;
        SetPjtItems(s, nullptr);
        F().Font = static_cast<std::uint8_t>(c.font);
        StoreLine(2, FdtText);
        Cell(3, 3);
        ASSERT_EQ(Focused(), &page->txtPrompt);
        EXPECT_EQ(page->txtPrompt.MaxBytes(), static_cast<int>(c.width));
        ft::type(Win(), "Hello");
        // Checked while the box is still open: typing stores at once, without waiting for Tab.
        // Five letters and 16 NULs fill the 21 bytes.
        EXPECT_EQ(std::string(F().Prompt[2].raw()), "Hello" + Nuls(16));
        EXPECT_EQ(CellText(3, 3), "Hello");
        EXPECT_EQ(s.PjtModified, 1);
        // Pasting past the width: cut from the end.
        page->txtPrompt.userSetText(std::string(30, 'x'));
        EXPECT_EQ(page->txtPrompt.Text(), std::string(c.width, 'x'));
        // Even the widest prompt, 20 bytes, leaves one NUL at the end of the field.
        EXPECT_EQ(std::string(F().Prompt[2].raw()), std::string(c.width, 'x') + Nuls(21 - c.width));
        // A key beyond the width changes no byte and does not mark the project.
        s.PjtModified = 0;
        // The added "y" is cut off again, which leaves the bytes already stored, so there is
        // nothing to save.
        page->txtPrompt.userSetText(std::string(c.width, 'x') + "y");
        EXPECT_EQ(s.PjtModified, 0);
        TearDown();
    }
}

TEST_F(FormPage, DoubleByteCharactersAreNeverSplit) {
    // Set before the page opens and set again on the last line, so that later tests do not run
    // under this code page.
    platform::codepage::setCurrent("cp932");
    Open(kTypeS);
    StoreLine(0, FdtText);
    Cell(1, 3);
    // Three bytes in the UTF-8 of the box but two in the stored code page. Eight of them are 24
    // bytes on screen and exactly 16 in the record, so the width must be measured on the converted
    // text.
    const std::string a = "\xE3\x81\x82"; // one double-byte character
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += a;
    page->txtPrompt.userSetText(eight);
    EXPECT_EQ(F().Prompt[0].text().size(), 16u);
    // A ninth character typed in the middle of the full box is refused; the end stays.
    page->txtPrompt.userSetSelection(2, 0);
    // A ninth character would need 18 bytes. It is refused outright, because cutting from the end
    // would silently drop the eighth character while the user types in the middle.
    ft::type(Win(), "\xE3\x81\x84");
    EXPECT_EQ(page->txtPrompt.Text(), eight);
    // The record holds code page bytes and the box UTF-8, so the expected text is converted before
    // comparing.
    EXPECT_EQ(F().Prompt[0].text(), platform::codepage::fromUtf8(eight));
    EXPECT_EQ(F().Prompt[0].raw()[16], '\0');
    // Seven ASCII letters and five double-byte characters: the cut keeps whole characters.
    page->txtPrompt.userSetText("abcdefg" + a + a + a + a + a);
    // 7 + 5 * 2 = 17 bytes is one too many. Cutting at 16 would leave half a character, so the
    // fifth goes as a whole and 7 + 4 * 2 = 15 bytes remain.
    EXPECT_EQ(page->txtPrompt.Text(), "abcdefg" + a + a + a + a);
    EXPECT_EQ(F().Prompt[0].text().size(), 15u);
    platform::codepage::setCurrent("");
}

// Keeps 0 <= minimum <= maximum <= 80 whichever box is edited: the edited value gives way and the
// other length stays as it was.
TEST_F(FormPage, LengthBoxesKeepMinimumAtMostMaximumAtMost80) {
    struct Case { int col; std::string typed; int min, max; int wantMin, wantMax; const char* shown; bool modified; };
    // A maximum of 3 under a minimum of 5 becomes 5, and a minimum of 60 over a maximum of 50
    // becomes 50. An empty box returns to the old 7, and "a1b" keeps its digit alone. Entering the
    // value already stored does not mark the project.
    const Case cases[] = {
        {6, "95", 0, 50, 0, 80, "80", true},  {6, "3", 5, 50, 5, 5, "5", true},   {5, "60", 0, 50, 50, 50, "50", true},
        {5, "", 7, 50, 7, 50, "7", false},   {5, "a1b", 0, 50, 1, 50, "1", true}, {6, "50", 0, 50, 0, 50, "50", false},
        {5, "0", 0, 50, 0, 50, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.col) + " typed '" + c.typed + "'");
        Open(kTypeS);
        F().Min_Len[0] = static_cast<std::uint8_t>(c.min);
        F().Max_Len[0] = static_cast<std::uint8_t>(c.max);
        StoreLine(0, FdtText);
        Cell(1, c.col);
        auto& box = c.col == 5 ? page->txtMin : page->txtMax;
        ASSERT_EQ(Focused(), &box);
        EXPECT_EQ(box.SelLength(), static_cast<int>(box.Text().size())) << "the whole text is selected";
        ft::pressKey(Win(), forms::key::Back); // replaces the selection
        ft::type(Win(), c.typed);
        // Leaving the box is what checks and stores the number, so the record is read after Tab.
        ft::tab(Win());
        EXPECT_EQ(F().Min_Len[0], c.wantMin);
        EXPECT_EQ(F().Max_Len[0], c.wantMax);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(s.PjtModified, c.modified ? 1 : 0);
        // Closes the box, so that the text of the grid cell behind it can be compared too.
        Cell(1, 1);
        EXPECT_EQ(CellText(1, c.col), c.shown);
        TearDown();
    }
}

TEST_F(FormPage, LengthBoxStoresIntoItsOwnLineWhenAnotherRowIsClicked) {
    Open(kTypeS);
    F().Data_Type[2] = FdtText;
    StoreLine(0, FdtText);
    Cell(1, 5);
    ft::pressKey(Win(), forms::key::Back);
    ft::type(Win(), "7");
    Cell(3, 6); // the grid's row moves to line 3 before the box is validated
    EXPECT_EQ(F().Min_Len[0], 7);
    EXPECT_EQ(F().Min_Len[2], 0);
    EXPECT_EQ(CellText(1, 5), "7");
    EXPECT_EQ(CellText(3, 5), "0");
    EXPECT_EQ(Focused(), &page->txtMax);
    EXPECT_EQ(page->currentRow(), 3);
}

// Pressing a font option commits and closes the open box, since the font decides which rows can be
// edited. A time-stamp option leaves the box on screen, and its value is stored through the loss
// of focus.
TEST_F(FormPage, MousePressOnAFontOptionCommitsTheOpenBox) {
    Open(kTypeS);
    StoreLine(0, FdtText);
    Cell(1, 5);
    ft::pressKey(Win(), forms::key::Back);
    ft::type(Win(), "7");
    page->opTimeStamp(1).userMouseDown(); // a time-stamp option leaves the box open
    page->opTimeStamp(1).userMouseUp();
    EXPECT_TRUE(page->txtMin.Visible());
    EXPECT_EQ(F().TimeStamp.Stamp_Position, 1);
    EXPECT_EQ(F().Min_Len[0], 7) << "stored when the box lost the focus";

    Cell(1, 6);
    ft::pressKey(Win(), forms::key::Back);
    ft::type(Win(), "9");
    ft::click(page->opFont(1));
    EXPECT_FALSE(page->txtMax.Visible());
    EXPECT_EQ(F().Max_Len[0], 9);
    EXPECT_EQ(CellText(1, 6), "9");
    EXPECT_EQ(F().Font, 1);
}

// The number in a length box is not yet in the record while it is being typed. CommitOpenEdit
// stores it with the same limits as Tab would, so the host can call it when it needs the record up
// to date.
TEST_F(FormPage, OpenEditIsCommittedForTheWindow) {
    Open(kTypeS);
    F().Max_Len[0] = 50;
    StoreLine(0, FdtText);
    Cell(1, 6);
    ft::pressKey(Win(), forms::key::Back);
    ft::type(Win(), "95");
    EXPECT_TRUE(page->CommitOpenEdit());
    EXPECT_EQ(F().Max_Len[0], 80);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(CellText(1, 6), "80");
    EXPECT_EQ(Focused(), &page->txtMax) << "the box stays open";
    // DropValue commits the same way.
    ft::pressKey(Win(), forms::key::Back);
    // The result 12 also shows that the commit left the whole text selected: otherwise Back would
    // take one digit of "80" and the rest would stay in front of "12".
    ft::type(Win(), "12");
    page->DropValue();
    EXPECT_EQ(F().Max_Len[0], 12);
    // Unlike CommitOpenEdit, DropValue takes the box off the screen as well.
    EXPECT_FALSE(page->txtMax.Visible());
}

TEST_F(FormPage, ListEditorsStoreTheChosenIndex) {
    Open(kTypeS);
    // Lookup[1] is the table that the form calls 2.
    s.SX.Lookup[1].Number_of_Fields = 4;
    F().Lookup = 2;
    F().Lookup_Field[1] = 0;
    StoreLine(1, FdtReal);
    Cell(2, 4);
    ft::choose(page->cmbInput, 0);
    EXPECT_EQ(F().Input_Type[1], 0);
    EXPECT_EQ(s.PjtModified, 1);
    s.PjtModified = 0;
    // Picking the entry that is already stored must not mark the project.
    ft::choose(page->cmbInput, 0);
    EXPECT_EQ(s.PjtModified, 0);
    // Moving to another cell closes the input list; after that the text in column 4 can be read.
    Cell(2, 7);
    EXPECT_EQ(CellText(2, 4), "Scanner");
    // The list has its full 25 entries although the table has four fields: its length follows the
    // line type and not the table.
    EXPECT_EQ(page->cmbLookup.ListCount(), 25);
    ft::choose(page->cmbLookup, 12);
    EXPECT_EQ(F().Lookup_Field[1], 12);
    EXPECT_EQ(s.PjtModified, 1);
    Cell(1, 1);
    // Entry 12 is in the minus group, and (12 - 1) % 8 = 3 names the 4th field.
    EXPECT_EQ(CellText(2, 7), "-4th Field");
}

// The order matters when the page moves to another form: commit first, then Bind. The 9 typed for
// form 0 must reach form 0, and form 1 must keep its own 4.
TEST_F(FormPage, RebindingWithAnEditorOpenWritesNothingIntoTheNewForm) {
    Open(kTypeS);
    F(0).Data_Type[0] = FdtText;
    F(1).Data_Type[0] = FdtText;
    F(1).Min_Len[0] = 4;
    Bind(0);
    Cell(1, 5);
    ft::pressKey(Win(), forms::key::Back);
    ft::type(Win(), "9");
    ASSERT_TRUE(page->CommitOpenEdit()); // the window's commit before it rebinds
    EXPECT_EQ(F(0).Min_Len[0], 9);
    Bind(1);
    EXPECT_FALSE(page->txtMin.Visible());
    // Moving the focus after the rebind would trigger a late store if the old box were still
    // alive; form 1's minimum shows that none takes place.
    ft::focus(page->cmbEsc);
    EXPECT_EQ(F(1).Min_Len[0], 4);
    EXPECT_EQ(CellText(1, 5), "4");
}

// Refilling the data type list under an open editor must put the selection back on the line's
// type. The used-line count relies on telling a real change of type from a repeated one.
TEST_F(FormPage, LanguageChangeKeepsAnOpenListEditorOnItsEntry) {
    Open(kTypeS);
    StoreLine(0, FdtText);
    Cell(1, 2);
    page->Bind_Language();
    EXPECT_EQ(page->cmbData.ListIndex(), FdtText);
    ft::choose(page->cmbData, FdtNull); // the last used line: counted down once, never below 0
    EXPECT_EQ(s.FormUsed[0], 0);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
    Cell(2, 2);
    ft::choose(page->cmbData, FdtNull);
    EXPECT_EQ(s.FormUsed[0], 0);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
}

// ---- Tab walk ---------------------------------------------------------------------------------

struct Stop { const char* name; int index; int row; };

// Tab goes from cell to cell along a line, passing over those its type does not allow, then on to
// the next row. After the last usable row it leaves the grid for the Reset button and then the
// host's tree.
TEST_F(FormPage, TabWalksThroughTheCellsTheLineTypesAllow) {
    struct Case {
        const char* name;
        int font;
        std::vector<std::pair<int, int>> lines; // line, type
        int startLine;                          // -1: from the FN+4 list
        std::vector<Stop> stops;
    };
    // A Text line visits type, prompt, input, minimum, maximum and More; the lookup cell is
    // skipped because no table is chosen. A Null line offers its type alone, so Tab goes from row
    // 2 straight to row 3.
    const std::vector<Case> cases = {
        {"from FN+4 through a Text line without a table", 0, {{0, FdtText}, {1, FdtNull}}, -1,
         {{"cmbData", -1, 1}, {"txtPrompt", -1, 1}, {"cmbInput", -1, 1}, {"txtMin", -1, 1}, {"txtMax", -1, 1},
          {"btnMore", 0, 1}, {"cmbData", -1, 2}, {"cmbData", -1, 3}}},
        {"a Pause line in the last row leaves the grid after its prompt", 0, {{7, FdtPause}}, 7,
         {{"txtPrompt", -1, 8}, {"btnInit", -1, 8}, {"TreeView1", -1, 8}}},
        {"a Pause line in row 3 goes on", 0, {{2, FdtPause}}, 2, {{"txtPrompt", -1, 3}, {"cmbData", -1, 4}}},
        {"Fixed Data in the last row leaves at once", 0, {{7, FdtFixedData}}, 7, {{"btnInit", -1, 8}}},
        {"Extension in the last row: the grid keeps the focus", 0, {{7, FdtExtension}}, 7,
         {{"MSHFgd", -1, 8}, {"btnInit", -1, 8}}},
        {"a Text line in the last large-font row leaves after More", 1, {{3, FdtText}}, 3,
         {{"txtPrompt", -1, 4}, {"cmbInput", -1, 4}, {"txtMin", -1, 4}, {"txtMax", -1, 4}, {"btnMore", 3, 4},
          {"btnInit", -1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kTypeS);
        F().Font = static_cast<std::uint8_t>(c.font);
        for (auto [line, type] : c.lines) F().Data_Type[line] = static_cast<std::uint8_t>(type);
        Bind(0);
        // The FN+4 list comes just before the grid in the walk, so the first Tab enters row 1. The
        // other cases start in the data type list of their own row.
        if (c.startLine < 0) {
            ft::focus(page->cmbFN(3));
        } else {
            Cell(c.startLine + 1, 2);
            ASSERT_EQ(Focused(), &page->cmbData);
        }
        for (const Stop& stop : c.stops) {
            ft::tab(Win());
            ASSERT_NE(Focused(), nullptr);
            EXPECT_EQ(Focused()->Name(), stop.name);
            // An index of -1 marks a control that is not part of an array, so there is nothing to
            // compare.
            if (stop.index >= 0) {
                EXPECT_EQ(Focused()->Index(), stop.index);
            }
            // Once the focus has left the grid its row no longer matters, and the row given for
            // these two stops is not checked.
            if (std::string(stop.name) != "TreeView1" && std::string(stop.name) != "btnInit") {
                EXPECT_EQ(page->currentRow(), stop.row);
            }
        }
        TearDown();
    }
}

// Shift+Tab from Reset does not walk back into the grid but goes to the tree. Leaving the page for
// the tree also closes an open list editor and puts its entry into the cell.
TEST_F(FormPage, ShiftTabFromResetGoesToTheTreeAndLeavingThePageCommits) {
    Open(kTypeS);
    ft::focus(page->btnInit);
    ft::tab(Win(), true);
    EXPECT_EQ(Focused(), &host->TreeView1);

    StoreLine(0, FdtText);
    Cell(1, 4);
    ASSERT_TRUE(page->cmbInput.Visible());
    ft::focus(host->TreeView1); // the page's ExitFocus
    EXPECT_FALSE(page->cmbInput.Visible());
    EXPECT_EQ(CellText(1, 4), "Both");
}

// ---- form-level settings ----------------------------------------------------------------------

TEST_F(FormPage, FormSettingsStoreTheChosenIndex) {
    Open(kTypeS);
    struct Case { forms::ComboBox* list; int index; std::uint8_t* field; };
    // Run in order on one form, so the three Esc cases each start from the value before: form 3,
    // then entry 11, which is menu 1, then Main.
    const std::vector<Case> cases = {
        {&page->cmbEsc, 3, &F().Esc},          {&page->cmbEsc, 11, &F().Esc},   {&page->cmbEsc, 0, &F().Esc},
        {&page->cmbNext, 20, &F().Next_Screen}, {&page->cmbRecord, 7, &F().Record}, {&page->cmbFN(2), 10, &F().FNBranch[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list->Name() + " " + std::to_string(c.index));
        s.PjtModified = 0;
        // Read before the choice, because afterwards the field equals the index in every case. The
        // project should be marked just when the stored value really changes.
        const bool differs = *c.field != c.index;
        ft::choose(*c.list, c.index);
        EXPECT_EQ(*c.field, c.index);
        EXPECT_EQ(s.PjtModified, differs ? 1 : 0);
    }
    s.PjtModified = 0;
    ft::click(page->opTimeStamp(2));
    EXPECT_EQ(F().TimeStamp.Stamp_Position, 2);
    EXPECT_EQ(s.PjtModified, 1);
}

// Choosing the large font cuts the stored prompts, and going back to the small font does not
// restore them. The lower rows lose their editors but keep their types, so they work again once
// the small font returns.
TEST_F(FormPage, FontChoiceCutsPromptsForGoodAndGreysLowerRows) {
    Open(kTypeS);
    F().Prompt[0].set("ABCDEFGHIJKLMNOP");
    F().Data_Type[6] = FdtText;
    StoreLine(0, FdtText);
    ft::click(page->opFont(1));
    EXPECT_EQ(F().Font, 1);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(std::string(F().Prompt[0].raw()), "ABCDEFGHIJKL" + Nuls(9));
    EXPECT_FALSE(page->btnMore(6).Enabled());
    EXPECT_EQ(CellColour(7, 2), kGrey);
    Cell(7, 2);
    EXPECT_FALSE(page->cmbData.Visible()) << "rows 5-8 open nothing in the large font";
    EXPECT_EQ(F().Data_Type[6], FdtText);

    ft::click(page->opFont(0));
    EXPECT_EQ(F().Font, 0);
    EXPECT_TRUE(page->btnMore(6).Enabled());
    EXPECT_EQ(CellColour(7, 3), kBlack);
    // The four letters "MNOP" are gone for good, although the small font would have room for all
    // 16.
    EXPECT_EQ(F().Prompt[0].text(), "ABCDEFGHIJKL");
}

// Choosing a table recolours the lookup column of the lines that can use it. Taking the table away
// greys the column but leaves the stored field numbers, so a later choice finds them again.
TEST_F(FormPage, LookupTableChoiceFollowsTheLines) {
    s.SX.Lookup[0].Number_of_Fields = 2;
    Open(kTypeS);
    s.SX.Lookup[0].Number_of_Fields = 2;
    F().Data_Type[1] = FdtDate;
    F().Lookup_Field[0] = 3;
    StoreLine(0, FdtText);
    EXPECT_EQ(CellColour(1, 7), kGrey);
    // Grey does not always mean closed: the lookup cell of a Date line opens even without a table,
    // as WhichCellsOpenAnEditor expects.
    EXPECT_EQ(CellColour(2, 7), kGrey);
    EXPECT_TRUE(page->btnMore(1).Enabled());
    ft::click(page->opLookup(1));
    EXPECT_EQ(F().Lookup, 1);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(CellColour(1, 7), kBlack);
    EXPECT_EQ(CellColour(2, 7), kBlack);
    ft::click(page->opLookup(0));
    EXPECT_EQ(F().Lookup, 0);
    EXPECT_EQ(CellColour(1, 7), kGrey);
    EXPECT_EQ(F().Lookup_Field[0], 3) << "the lines keep their lookup fields";
}

// More picks its dialog by line type: lookup properties for Lookup, the date and time dialog for
// Date and Time, other properties for Text, Boolean and Fixed Data. Types without further
// properties have the button disabled.
TEST_F(FormPage, MoreOpensTheDialogOfTheLineType) {
    Open(kTypeS, 4);
    struct Case { int type; const char* dialog; };
    for (const Case& c : {Case{FdtBoolean, "dlgOtherProperties"}, Case{FdtText, "dlgOtherProperties"},
                          Case{FdtFixedData, "dlgOtherProperties"}, Case{FdtLookup, "dlgLookupProperties"},
                          Case{FdtDate, "dlgShowDateTime"}, Case{FdtTime, "dlgShowDateTime"}}) {
        SCOPED_TRACE(c.dialog);
        ft::focus(host->TreeView1); // the user picks the form in the tree again
        F(4).Data_Type[5] = static_cast<std::uint8_t>(c.type);
        Bind(4);
        // Emptied for each case so that the comparison sees just the dialog opened by this click.
        services.modalForms.clear();
        ft::click(page->btnMore(5));
        ASSERT_EQ(services.modalForms, std::vector<std::string>{c.dialog});
    }
    EXPECT_EQ(forms::instance<dlgOtherProperties>().Form_Index, 4);
    EXPECT_EQ(forms::instance<dlgOtherProperties>().Index, 5);
    EXPECT_EQ(forms::instance<dlgLookupProperties>().Form_Index, 4);
    EXPECT_EQ(forms::instance<dlgLookupProperties>().Index, 5);
    // The show-time dialog works on the line and type the page set.
    services.onModal("dlgShowDateTime", [](forms::Form& f) {
        auto& d = static_cast<dlgShowDateTime&>(f);
        EXPECT_EQ(d.chkShowDateTime.Caption(), "Show time on display.");
        ft::click(d.chkShowDateTime);
        ft::click(d.btnOK);
    });
    ft::click(page->btnMore(5));
    EXPECT_EQ(F(4).W_Show_Date_Time[5], 1);
    EXPECT_EQ(s.PjtModified, 1);
    for (int type : {FdtNull, FdtPrompt, FdtCounter, FdtPassDown, FdtExtension, FdtPause}) {
        F(4).Data_Type[5] = static_cast<std::uint8_t>(type);
        Bind(4);
        EXPECT_FALSE(page->btnMore(5).Enabled()) << type;
    }
}

TEST_F(FormPage, TimeStampButtonAndResetButton) {
    Open(kTypeS, 3);
    // Gives form 3 a two-digit year, so a dialog bound to a form with the usual setting would show
    // YYYY and fail the check.
    F(3).TimeStamp.YearDigits = 1;
    services.onModal("dlgTimeStamp", [](forms::Form& f) {
        auto& d = static_cast<dlgTimeStamp&>(f);
        EXPECT_EQ(d.fraDateFormat.Caption(), "Date Format :YY/MM/DD") << "form 3's block";
        ft::click(d.cmdOK);
    });
    ft::click(page->cmdTimestamp);
    EXPECT_EQ(services.modalForms, std::vector<std::string>{"dlgTimeStamp"});
    // Confirming the dialog without a change must not mark the project.
    EXPECT_EQ(s.PjtModified, 0);

    ft::click(page->btnInit);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(s.PjtModified, 0) << "the host resets the form, not the page";
}

// The main window gets its pages by PageId through the registry, so the test creates one that way
// and checks its real type.
TEST_F(FormPage, RegisteredForTheMainWindow) {
    EXPECT_TRUE(HasRegisteredPage(PageId::ucForm));
    auto p = CreatePage(PageId::ucForm);
    EXPECT_NE(dynamic_cast<ucForm*>(p.get()), nullptr);
    ASSERT_NE(p->ItemIndex(), nullptr);
}

} // namespace
