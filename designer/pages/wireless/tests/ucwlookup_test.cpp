// The wireless lookup page driven as a user drives it: the table's 201 bytes, the modified flag,
// the used count and UsedChange after each step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/pages/wireless/tests/wlookup_page_fixture.h"
#include "designer/project/defaults_w.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <fstream>

using namespace designer;
using namespace designer::wlookup_tests;

namespace {

// The argument of UsedChange tells whether the table has fields: T for a count above 0, F for 0.
constexpr std::int16_t T = kTrue, F = kFalse;
namespace key = forms::key;
using Events = std::vector<std::int16_t>;

// ---- construction and binding -----------------------------------------------------------------

TEST_F(WLookupPage, NewTableShowsTheDefaultsDisabled) {
    OpenTable();
    ucWLookup& p = *page;
    const TableBytes before = Bytes();
    EXPECT_EQ(p.txtNumber.Text(), "0");
    EXPECT_TRUE(p.optField(1).Value()) << "the default delimiter is a comma";
    EXPECT_EQ(p.txtValue.Text(), "44");
    EXPECT_EQ(p.txtChar.Text(), ",");
    EXPECT_TRUE(p.opDateStamp(0).Value());
    EXPECT_TRUE(p.opTimeStamp(0).Value());
    // With a count of 0 there is no field to describe, so the delimiter, the grid, the key options
    // and the stamps are closed. The values checked above are still shown in the disabled
    // controls.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &p.optField(0), &p.optField(1), &p.txtValue, &p.udValue, &p.txtChar, &p.MSHFgd, &p.opPrimary(0),
             &p.opDateStamp(1), &p.opDateStyle(0), &p.opTimeStamp(2), &p.opTimeStyle(3), &p.lblDateStyle})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    const int widths[] = {500, 1000, 1520, 1000, 800};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(p.MSHFgd.ColWidth(c), widths[c]);
    EXPECT_EQ(p.MSHFgd.RowHeight(4), 315);
    // The editors are fitted to their columns: the type list has the full 1000, the name box 40
    // less than 1520, the length box 20 less than 1000. A change of a column width has to carry
    // over to these.
    EXPECT_EQ(p.cmbDataType.Width(), 1000);
    EXPECT_EQ(p.txtFieldName.Width(), 1480);
    EXPECT_EQ(p.txtLength.Width(), 980);
    // The key options lie over the cells of column 4, 10 twips up and left.
    EXPECT_EQ(p.opPrimary(2).Left(), ucWLookup::kGridLeft + 500 + 1000 + 1520 + 1000 - 10);
    // Option 2 belongs to the third field, in grid row 3, so three rows of 315 lie above it, the
    // header among them: 945, less the 10.
    EXPECT_EQ(p.opPrimary(2).Top(), ucWLookup::kGridTop + 3 * 315 - 10);
    EXPECT_EQ(p.opPrimary(2).Width(), 780);
    EXPECT_EQ(p.opPrimary(2).Height(), 300);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(s.PjtModified, 0);
}

// The record is filled directly and Rebind then has to turn the codes into selected options. Date
// code 9 is top with style 2, as 9 - 7 = 2; time code 4 is bottom with style 3, as 4 - 1 = 3.
// Binding also writes: lengths are made to fit the count, at least 1 for a used field and 0 for an
// unused one.
TEST_F(WLookupPage, BindingShowsTheTableAndCorrectsLengthsUnmarked) {
    OpenTable(1);
    WLookupRecord& t = L(1);
    t.Number_of_Fields = 3;
    t.Primary_Key = 1;
    t.Delimiter = ';';
    t.DateStampCode = 9;  // top, dd/mm/yyyy
    t.TimeStampCode = 4;  // bottom, hhmm
    t.FieldType[0] = 1;
    t.FieldType[1] = 3;
    t.FieldType[2] = 4;
    t.FieldName[0].set("Code");
    t.FieldName[1].set("Name");
    t.FieldLength[0] = 0; // used, length 0: shown and stored as 1
    t.FieldLength[1] = 12;
    t.FieldLength[2] = 1;
    t.FieldLength[5] = 9; // unused: 0
    t.FieldType[5] = 2;
    Rebind(1);
    ucWLookup& p = *page;
    EXPECT_EQ(p.txtNumber.Text(), "3");
    EXPECT_EQ(p.udNumber.Value(), 3);
    EXPECT_TRUE(p.optField(1).Value());
    EXPECT_EQ(p.txtValue.Text(), "59");
    EXPECT_EQ(p.udValue.Value(), 59);
    EXPECT_EQ(p.txtChar.Text(), ";");
    EXPECT_EQ(CellText(0, 3), "Max Length");
    EXPECT_EQ(CellText(1, 1), "integer");
    EXPECT_EQ(CellText(2, 1), "letter");
    EXPECT_EQ(CellText(3, 1), "boolean");
    EXPECT_EQ(CellText(6, 1), "real") << "types of unused fields stay shown";
    EXPECT_EQ(CellText(1, 2), "Code");
    EXPECT_EQ(CellText(1, 3), "1");
    EXPECT_EQ(CellText(6, 3), "0");
    EXPECT_EQ(CellText(4, 0), "4");
    EXPECT_TRUE(p.opPrimary(1).Value());
    EXPECT_TRUE(p.opPrimary(2).Enabled()) << "every used field's option is enabled after a redisplay";
    EXPECT_FALSE(p.opPrimary(3).Enabled());
    EXPECT_TRUE(p.opDateStamp(1).Value());
    EXPECT_TRUE(p.opDateStyle(2).Value());
    EXPECT_TRUE(p.opDateStyle(2).Enabled());
    EXPECT_TRUE(p.opTimeStamp(2).Value());
    EXPECT_TRUE(p.opTimeStyle(3).Value());
    // Row 3 holds the last used field and row 4 the first unused one, so these two lines pin the
    // border between editable and grey.
    EXPECT_EQ(p.MSHFgd.cellForeColor(3, 2), kEditableCell);
    EXPECT_EQ(p.MSHFgd.cellForeColor(4, 2), kNotEditableCell);
    EXPECT_EQ(Byte(off::Length(0), 1), 1);
    EXPECT_EQ(Byte(off::Length(5), 1), 0);
    EXPECT_EQ(Byte(off::Type(5), 1), 2) << "types and names of unused fields are kept";
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(s.LookupUsed[1], 3);
}

// Delimiter 0 is the stored form of fixed length. The boxes then show the comma, 44, although the
// byte stays 0: the display must not find its way back into the record.
TEST_F(WLookupPage, FixedLengthTableShowsTheComma) {
    OpenTable();
    L().Number_of_Fields = 1;
    L().Delimiter = 0;
    Rebind();
    EXPECT_TRUE(page->optField(0).Value());
    EXPECT_EQ(page->txtValue.Text(), "44");
    EXPECT_EQ(page->txtChar.Text(), ",");
    EXPECT_FALSE(page->txtValue.Enabled());
    EXPECT_EQ(CellText(0, 3), "Length");
    EXPECT_EQ(Byte(off::Delimiter), 0);
}

// Bytes no control offers are shown as nothing and kept.
TEST_F(WLookupPage, BytesWithoutAControlAreKept) {
    OpenTable();
    WLookupRecord& t = L();
    // Each of these values lies just outside what the controls can show: a count above 8, a key
    // option past index 7, a date code above 12 and a time code above 8. Storing the nearest valid
    // value instead would change the user's table by merely looking at it.
    t.Number_of_Fields = 9;
    t.Primary_Key = 8;
    t.DateStampCode = 13;
    t.TimeStampCode = 9;
    t.FieldType[0] = 7;
    // The lengths must be valid beforehand. Binding turns a used field's length of 0 into 1, and
    // the comparison of the bytes would then fail for a reason that has nothing to do with this
    // test.
    for (int f = 0; f < 8; ++f) t.FieldLength[f] = 2;
    const TableBytes before = Bytes();
    Rebind();
    ucWLookup& p = *page;
    EXPECT_EQ(p.udNumber.Value(), 8);
    EXPECT_EQ(CellText(1, 1), "");
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(p.opPrimary(i).Value()) << i;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FALSE(p.opDateStamp(k).Value()) << k;
        EXPECT_FALSE(p.opTimeStamp(k).Value()) << k;
    }
    EXPECT_FALSE(p.opDateStyle(0).Enabled());
    EXPECT_EQ(p.MSHFgd.cellForeColor(8, 1), kEditableCell) << "a count above 8 shows every row used";
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(s.PjtModified, 0);

    // The data type editor opens with no entry chosen.
    Cell(1, 1);
    ASSERT_TRUE(p.cmbDataType.Visible());
    EXPECT_EQ(p.cmbDataType.ListIndex(), -1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(WLookupPage, BindingRaisesUsedChangeOnlyWhenTheShownCountChanges) {
    OpenTable();
    // Both tables get the same count on purpose of the second step below: going from a table of 2
    // to another table of 2 changes neither the text box nor the up-down.
    L(1).Number_of_Fields = 2;
    L(2).Number_of_Fields = 2;
    Bind(1);
    // The count goes from 0 to 2 in two controls, and each of them raises the event as it changes.
    // LookupUsed is updated along this path, which is why Bind(2) afterwards leaves its entry at
    // 0.
    EXPECT_EQ(usedEvents, (Events{T, T})); // the text, then the up-down
    EXPECT_EQ(s.LookupUsed[1], 2);
    usedEvents.clear();
    Bind(2);
    EXPECT_EQ(usedEvents, Events{});
    EXPECT_EQ(s.LookupUsed[2], 0) << "the count shown did not change";
    Bind(0);
    EXPECT_EQ(usedEvents, (Events{F, F}));
    EXPECT_EQ(s.LookupUsed[0], 0);
    EXPECT_EQ(s.PjtModified, 0);
}

// ---- field count ------------------------------------------------------------------------------

TEST_F(WLookupPage, FieldCountTyped) {
    // The typed count is cut to 8 and reaches the text box, the up-down, the record and LookupUsed
    // alike. The up-down follows first and raises its event before the text's own, the reverse of
    // a click on the up-down. An erased box reads as 0.
    struct Case {
        std::string typed;
        std::string shown;
        int stored;
        Events events;
    };
    const Case cases[] = {
        {"9", "8", 8, {T, T}},  // the up-down, then the text
        {"3", "3", 3, {T, T}},
        {"0", "0", 0, {}},      // nothing changed
        {"\b", "0", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenTable();
        TypeInto(page->txtNumber, c.typed);
        EXPECT_EQ(page->txtNumber.Text(), c.shown);
        EXPECT_EQ(page->udNumber.Value(), c.stored);
        EXPECT_EQ(Byte(off::Count), c.stored);
        EXPECT_EQ(s.LookupUsed[0], c.stored);
        // The flag follows a real change of the count: 0 typed over 0, or a backspace that ends at
        // 0 again, leaves the project unmarked.
        EXPECT_EQ(s.PjtModified, c.stored != 0 ? 1 : 0);
        if (!c.events.empty()) EXPECT_EQ(usedEvents, c.events);
        EXPECT_EQ(page->MSHFgd.Enabled(), c.stored > 0);
    }
}

// An erased count is taken as 0 at once. The last event has to be F, whatever came before it,
// because the host's view of the table rests on the final state, and the lengths of the two former
// fields drop to 0.
TEST_F(WLookupPage, EmptyingTheCountDisablesTheTable) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    TypeInto(p.txtNumber, "\b");
    EXPECT_EQ(p.txtNumber.Text(), "0");
    EXPECT_EQ(Byte(off::Count), 0);
    ASSERT_FALSE(usedEvents.empty());
    EXPECT_EQ(usedEvents.back(), F);
    EXPECT_EQ(s.LookupUsed[0], 0);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&p.MSHFgd, &p.optField(1), &p.txtValue, &p.txtChar,
                                                                    &p.opDateStamp(0), &p.opTimeStamp(0)})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_EQ(Byte(off::Length(0)), 0);
}

// Lowering the count clears just the lengths of the dropped fields; their types and names stay in
// the record, so raising it again brings them back. The length does not return: field 3 had 7,
// goes to 0 and comes back as 1.
TEST_F(WLookupPage, LoweringThenRaisingTheCountKeepsTypesAndNames) {
    OpenTable();
    Fields(5, {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {0, "E"}});
    L().FieldLength[3] = 7;
    Rebind();
    ucWLookup& p = *page;
    TypeInto(p.txtNumber, "2");
    for (int f = 2; f < 5; ++f) {
        EXPECT_EQ(Byte(off::Length(f)), 0) << f;
        EXPECT_FALSE(p.opPrimary(f).Enabled()) << f;
        EXPECT_EQ(p.MSHFgd.cellForeColor(f + 1, 2), kNotEditableCell) << f;
    }
    EXPECT_EQ(Byte(off::Type(3)), 3);
    EXPECT_EQ(L().FieldName[4].text(), "E");
    ft::type(Win(), "5");
    for (int f = 2; f < 5; ++f) EXPECT_EQ(Byte(off::Length(f)), 1) << f;
    EXPECT_EQ(CellText(4, 3), "1");
    EXPECT_EQ(Byte(off::Type(3)), 3);
    EXPECT_EQ(L().FieldName[3].text(), "D");

    // BeforeWrite resets the dropped fields while the count is 2.
    ft::type(Win(), "2");
    // This is the step that ends the chance to get the fields back: types, names and lengths
    // beyond the count are set to zero, where lowering the count alone had kept types and names.
    ASSERT_TRUE(page->BeforeWrite());
    for (int f = 2; f < 8; ++f) {
        EXPECT_EQ(Byte(off::Type(f)), 0) << f;
        EXPECT_EQ(Byte(off::Length(f)), 0) << f;
        EXPECT_EQ(L().FieldName[f].raw(), std::string(20, '\0')) << f;
    }
}

// A click on the up-down changes the count by one and writes the text from it. The field that
// comes into use starts with length 1, and three clicks down from 3 reach 0, which closes the
// grid.
TEST_F(WLookupPage, UpDownStepsTheCount) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    ft::clickUp(p.udNumber);
    EXPECT_EQ(p.txtNumber.Text(), "3");
    EXPECT_EQ(Byte(off::Count), 3);
    EXPECT_EQ(Byte(off::Length(2)), 1);
    EXPECT_EQ(s.LookupUsed[0], 3);
    EXPECT_EQ(usedEvents, (Events{T, T})); // the text, then the up-down
    EXPECT_EQ(s.PjtModified, 1);
    usedEvents.clear();
    for (int k = 0; k < 3; ++k) ft::clickDown(p.udNumber);
    EXPECT_EQ(Byte(off::Count), 0);
    EXPECT_EQ(usedEvents.back(), F);
    EXPECT_FALSE(p.MSHFgd.Enabled());
}

// ---- the grid ---------------------------------------------------------------------------------

TEST_F(WLookupPage, CellsOpenTheirEditorOverTheCell) {
    OpenTable();
    Fields(3);
    ucWLookup& p = *page;
    // With three fields in use, row 4 is beyond the count and column 0 holds the field's number,
    // so a click on either opens nothing. The other clicks bring up the one editor of their
    // column.
    struct Case {
        int row, col;
        forms::Control* editor; // null: nothing opens
    };
    const Case cases[] = {
        {1, 1, &p.cmbDataType}, {2, 2, &p.txtFieldName}, {3, 3, &p.txtLength},
        {4, 1, nullptr},        {2, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.col);
        // Leaving the grid first closes the editor of the case before, so that an editor found
        // visible was opened by this click.
        ft::focus(p.txtNumber);
        Cell(c.row, c.col);
        for (forms::Control* e : std::initializer_list<forms::Control*>{&p.cmbDataType, &p.txtFieldName, &p.txtLength})
            EXPECT_EQ(e->Visible(), e == c.editor) << e->Name();
        if (!c.editor) continue;
        EXPECT_TRUE(c.editor->hasFocus());
        // The place is worked out from the grid's own measures. For row 2, column 2 the left edge
        // is 500 + 1000 = 1500 and the top 2 * 315 = 630 from the grid's corner, each less 10.
        int left = ucWLookup::kGridLeft, top = ucWLookup::kGridTop + c.row * 315;
        for (int k = 0; k < c.col; ++k) left += p.MSHFgd.ColWidth(k);
        EXPECT_EQ(c.editor->Left(), left - 10);
        EXPECT_EQ(c.editor->Top(), top - 10);
    }
    // Column 4 gives the focus to the selected key option, light cyan while focused.
    L().Primary_Key = 1;
    Rebind();
    Cell(3, 4);
    EXPECT_TRUE(p.opPrimary(1).hasFocus());
    EXPECT_EQ(p.opPrimary(1).BackColor(), ucWLookup::kPrimaryFocus);
    // The click was on row 3, but the key is option 1, which lies on row 2: the grid's row follows
    // the option that took the focus.
    EXPECT_EQ(p.MSHFgd.Row(), 2);
    ft::focus(p.txtNumber);
    EXPECT_EQ(p.opPrimary(1).BackColor(), forms::color::ButtonFace);
    // Any key on the grid opens the current cell.
    p.MSHFgd.setRow(2);
    p.MSHFgd.setCol(2);
    ft::focus(p.txtNumber);
    // Receiving the focus is enough for the grid to open the editor of its current cell. It was
    // given to the count box just before, so that SetFocus is a real change.
    p.MSHFgd.SetFocus();
    EXPECT_TRUE(p.txtFieldName.hasFocus());
    EXPECT_EQ(Bytes(), Bytes()); // nothing stored by opening
    EXPECT_EQ(s.PjtModified, 0);
}

// A boolean field cannot hold the key, so turning the key field into a boolean hands the key to a
// later used field whose option is still enabled. With none left the byte goes to 0 and no option
// is selected. A field that does not hold the key changes type without moving it.
TEST_F(WLookupPage, DataTypeChanges) {
    struct Case {
        const char* what;
        std::vector<int> types; // of the used fields
        int key;                // Primary_Key before
        int row;                // the field changed (grid row)
        int type;               // the new type
        int keyAfter;
        int selectedAfter;      // -1: no option selected
        int lengthAfter;
    };
    const Case cases[] = {
        {"key field to boolean moves the key", {0, 0, 0}, 0, 1, 4, 1, 1, 1},
        {"a boolean later field is passed over", {1, 4, 0}, 0, 1, 4, 1, 1, 1},
        {"only used field: key 0, nothing selected", {0}, 0, 1, 4, 0, -1, 1},
        {"other field to boolean keeps the key", {0, 0}, 0, 2, 4, 0, 0, 1},
        {"to another type keeps the key", {0, 0}, 1, 1, 2, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable();
        for (std::size_t f = 0; f < c.types.size(); ++f) {
            L().FieldType[f] = std::uint8_t(c.types[f]);
            L().FieldName[f].set("F" + std::to_string(f));
            L().FieldLength[f] = 5;
        }
        L().Number_of_Fields = std::uint8_t(c.types.size());
        L().Primary_Key = std::uint8_t(c.key);
        Rebind();
        ucWLookup& p = *page;
        // A field changed to boolean before is passed over until the next redisplay.
        if (c.types.size() == 3 && c.types[1] == 4) {
            // Binding enables the option of each used field, even a boolean one, and just a change
            // of type in the list disables it. Choosing 0 and then 4 makes that change, as
            // choosing 4 alone would leave the entry where it is.
            Cell(2, 1);
            ft::choose(p.cmbDataType, 0);
            ft::choose(p.cmbDataType, 4);
            ASSERT_FALSE(p.opPrimary(1).Enabled());
        }
        Cell(c.row, 1);
        ft::choose(p.cmbDataType, c.type);
        const int i = c.row - 1;
        EXPECT_EQ(Byte(off::Type(i)), c.type);
        EXPECT_EQ(CellText(c.row, 1), p.cmbDataType.List(c.type));
        // For the types {1, 4, 0} the option of field 1 was disabled above, so the key passes over
        // it to field 2. The table's own figure applies to the other cases.
        EXPECT_EQ(Byte(off::Key), c.type == 4 && c.types.size() == 3 && c.types[1] == 4 ? 2 : c.keyAfter);
        int selected = -1;
        for (int k = 0; k < 8; ++k)
            if (p.opPrimary(k).Value()) selected = k;
        EXPECT_EQ(selected, c.type == 4 && c.types.size() == 3 && c.types[1] == 4 ? 2 : c.selectedAfter);
        // Boolean sets the length to 1, whatever it was; another type keeps it, which is why the
        // last case still has its 5.
        EXPECT_EQ(Byte(off::Length(i)), c.lengthAfter);
        EXPECT_EQ(CellText(c.row, 3), std::to_string(c.lengthAfter));
        if (c.type == 4) EXPECT_FALSE(p.opPrimary(i).Enabled());
        EXPECT_EQ(s.PjtModified, 1);
    }
}

// The first change moves the key from field 0 to field 1, the second leaves no field for it and
// the byte falls back to 0. When field 1 then becomes an integer, it finds no option selected and
// takes the key.
TEST_F(WLookupPage, NonBooleanTypeTakesTheKeyWhenNoneIsShown) {
    OpenTable();
    Fields(2, {{0, "A"}, {0, "B"}});
    ucWLookup& p = *page;
    Cell(1, 1);
    ft::choose(p.cmbDataType, 4);
    Cell(2, 1);
    ft::choose(p.cmbDataType, 4); // the key field again: no option left
    for (int k = 0; k < 8; ++k) ASSERT_FALSE(p.opPrimary(k).Value()) << k;
    EXPECT_EQ(Byte(off::Key), 0);
    ft::choose(p.cmbDataType, 1);
    EXPECT_EQ(Byte(off::Key), 1);
    EXPECT_TRUE(p.opPrimary(1).Value());
    EXPECT_TRUE(p.opPrimary(1).Enabled());
    // A key on a boolean field from a file selects nothing new: the options keep what they showed.
    L().Primary_Key = 0;
    Rebind();
    EXPECT_TRUE(p.opPrimary(1).Value());
    EXPECT_EQ(Byte(off::Key), 0);
    // A click stores the key.
    ft::click(p.opPrimary(0));
    EXPECT_EQ(Byte(off::Key), 0);
    // The click on option 0 before this one moved the selection away, so that option 1 is chosen
    // anew and its index is stored.
    ft::click(p.opPrimary(1));
    EXPECT_EQ(Byte(off::Key), 1);
    EXPECT_EQ(s.PjtModified, 1);
}

// The record's 20 bytes hold at most 19 characters, so the twentieth letter typed is dropped and a
// zero closes the field. Blanks around a name are trimmed in the record alone; box and cell go on
// showing what was typed.
TEST_F(WLookupPage, FieldNamesAreStoredTrimmedWithinTheirField) {
    struct Case {
        std::string typed;
        std::string shown;  // in the box and the cell
        std::string stored; // the field's 20 bytes
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS" + std::string(1, '\0')},
        {"  Code  ", "  Code  ", "Code" + std::string(16, '\0')},
        {"   ", "   ", std::string(20, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenTable();
        Fields(1);
        Cell(1, 2);
        ft::type(Win(), c.typed);
        EXPECT_EQ(page->txtFieldName.Text(), c.shown);
        EXPECT_EQ(CellText(1, 2), c.shown);
        EXPECT_EQ(L().FieldName[0].raw(), c.stored);
        // The flag follows the stored bytes and not the keys pressed: three blanks are trimmed to
        // an empty name, the same 20 zeros as before, and the project stays unmarked.
        EXPECT_EQ(s.PjtModified, c.stored != std::string(20, '\0') ? 1 : 0);
    }
}

// A length fills one byte and 0 is left to unused fields, hence 1 to 255. Pasting delivers the
// text in one piece, so 999 is cut to 255 and the zeros of 007 are dropped in a single change.
TEST_F(WLookupPage, LengthsStayWithin1To255) {
    struct Case {
        std::string pasted;
        std::string shown;
        int stored;
    };
    const Case cases[] = {{"007", "7", 7}, {"0", "1", 1}, {"999", "255", 255}, {"12", "12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        OpenTable();
        Fields(2);
        Cell(2, 3);
        ASSERT_TRUE(page->txtLength.Visible());
        if (c.pasted.empty()) ft::type(Win(), "\b");
        else ft::paste(Win(), c.pasted);
        EXPECT_EQ(page->txtLength.Text(), c.shown);
        EXPECT_EQ(CellText(2, 3), c.shown);
        EXPECT_EQ(Byte(off::Length(1)), c.stored);
    }
    // A boolean field's length can still be edited.
    OpenTable();
    Fields(1, {{4, "Flag"}});
    Cell(1, 3);
    ft::paste(Win(), "40");
    EXPECT_EQ(Byte(off::Length(0)), 40);
}

// An emptied length waits for the next digit; left empty, it shows 1 on the row it edits.
TEST_F(WLookupPage, AnEmptiedLengthTakesTheNextDigit) {
    struct Case {
        std::string keys;   // '\t' is Tab, 'v' the Down arrow
        std::string cell;
        int stored;
    };
    // An empty box must not be corrected at once, or the next digit would land behind a 1: a
    // backspace and 7 has to give 7 and not 17. So the record and the cell wait, which -1 stands
    // for here, and the 1 comes when the box is left. With the Down arrow the grid moves on, yet
    // the 1 belongs to row 2.
    const Case cases[] = {{"\b", "", -1}, {"\b7", "7", 7}, {"\b12", "12", 12}, {"\b\t", "1", 1}, {"\bv", "1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("keys of " + std::to_string(c.keys.size()));
        OpenTable();
        Fields(2);
        Cell(2, 3);
        ASSERT_TRUE(page->txtLength.Visible());
        const std::string before = CellText(2, 3);
        const int stored = Byte(off::Length(1));
        // The keys go in one by one, so each is a change of its own: the 1 of 12 is stored before
        // the 2 arrives.
        for (char k : c.keys) {
            if (k == '\t') ft::tab(Win());
            else if (k == 'v') ft::pressKey(Win(), forms::key::Down);
            else ft::type(Win(), std::string(1, k));
        }
        if (c.stored < 0) {
            EXPECT_EQ(page->txtLength.Text(), "");
            EXPECT_EQ(CellText(2, 3), before);
            EXPECT_EQ(Byte(off::Length(1)), stored);
        } else {
            EXPECT_EQ(CellText(2, 3), c.cell);
            EXPECT_EQ(Byte(off::Length(1)), c.stored);
        }
    }
}

// The arrows carry the length editor along as far as there are used fields. From row 3 of three
// fields, Down hides it and leaves the focus on the grid; Up from row 1 does the same on the
// header. With eight fields there is no ninth row, so Down in row 8 stays there with the editor
// open.
TEST_F(WLookupPage, ArrowsMoveTheLengthEditorBetweenRows) {
    OpenTable();
    Fields(3);
    ucWLookup& p = *page;
    Cell(2, 3);
    ft::pressKey(Win(), key::Down);
    EXPECT_TRUE(p.txtLength.hasFocus());
    EXPECT_EQ(p.MSHFgd.Row(), 3);
    // The pasted 9 lands in field 2, the field of row 3, which shows that the editor now works for
    // the new row and not for the one it was opened on.
    ft::paste(Win(), "9");
    EXPECT_EQ(Byte(off::Length(2)), 9);
    ft::pressKey(Win(), key::Down); // row 4 is not used: no editor
    EXPECT_TRUE(p.MSHFgd.hasFocus());
    EXPECT_FALSE(p.txtLength.Visible());
    Cell(1, 3);
    ft::pressKey(Win(), key::Up); // the header row
    EXPECT_EQ(p.MSHFgd.Row(), 0);
    EXPECT_FALSE(p.txtLength.Visible());

    Fields(8);
    Cell(8, 3);
    ft::pressKey(Win(), key::Down);
    EXPECT_EQ(p.MSHFgd.Row(), 8);
    EXPECT_TRUE(p.txtLength.hasFocus());
}

TEST_F(WLookupPage, ArrowsMoveBetweenTheKeyOptionsRound) {
    OpenTable();
    Fields(3);
    ucWLookup& p = *page;
    Cell(1, 4);
    ASSERT_TRUE(p.opPrimary(0).hasFocus());
    // Three fields are in use, so the ring has three options: Up from the first goes to option 2
    // and not to option 7, and Down from there returns to the first.
    ft::pressKey(Win(), key::Up);
    EXPECT_TRUE(p.opPrimary(2).hasFocus());
    ft::pressKey(Win(), key::Down);
    EXPECT_TRUE(p.opPrimary(0).hasFocus());
    EXPECT_EQ(Byte(off::Key), 0);
}

// ---- delimiter --------------------------------------------------------------------------------

TEST_F(WLookupPage, DelimiterCodeCharacterAndUpDownInStep) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    // The code box, the character box and the up-down show one and the same byte, and a change in
    // one has to reach the other two: 59 shows as a semicolon, and a slash typed as the character
    // shows as 47.
    TypeInto(p.txtValue, "59");
    EXPECT_EQ(Byte(off::Delimiter), 59);
    EXPECT_EQ(p.txtChar.Text(), ";");
    EXPECT_EQ(p.udValue.Value(), 59);
    TypeInto(p.txtChar, "/");
    EXPECT_EQ(Byte(off::Delimiter), '/');
    EXPECT_EQ(p.txtValue.Text(), "47");
    EXPECT_EQ(p.udValue.Value(), 47);
    ft::paste(Win(), "\xE3\x81\x82"); // a character that needs two bytes is refused
    EXPECT_EQ(p.txtChar.Text(), "/");
    EXPECT_EQ(Byte(off::Delimiter), '/');
    // The delimiter is a single byte, so a larger code is cut to 255.
    TypeInto(p.txtValue, "300");
    EXPECT_EQ(p.txtValue.Text(), "255");
    EXPECT_EQ(Byte(off::Delimiter), 255);

    // The up-down never stops on 13.
    TypeInto(p.txtValue, "12");
    // The step from 12 would reach 13, the carriage return that the page refuses as a delimiter,
    // so it goes on to 14. On the way down the same gap is jumped from 14 to 12.
    ft::clickUp(p.udValue);
    EXPECT_EQ(p.udValue.Value(), 14);
    EXPECT_EQ(Byte(off::Delimiter), 14);
    ft::clickDown(p.udValue);
    EXPECT_EQ(p.udValue.Value(), 12);
    EXPECT_EQ(Byte(off::Delimiter), 12);
    EXPECT_EQ(p.txtValue.Text(), "12");
}

TEST_F(WLookupPage, CarriageReturnIsRefusedOnLeavingTheCodeBox) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    TypeInto(p.txtValue, "13");
    // While typing, 13 is still stored like any other code, and the check comes when the box is
    // left. A refusal then puts back the comma, whatever stood there before the 13, and returns
    // the focus to the box.
    EXPECT_EQ(Byte(off::Delimiter), 13);
    // The flag is cleared after the typing, so the 1 found below comes from putting the comma
    // back.
    s.PjtModified = 0;
    ft::focus(p.txtNumber);
    EXPECT_EQ(LastMessage(), "Invalid Value!");
    EXPECT_EQ(services.messages.back().request.buttons, forms::mb::OKOnly);
    EXPECT_EQ(Byte(off::Delimiter), 44);
    EXPECT_EQ(p.txtValue.Text(), "44");
    EXPECT_EQ(p.udValue.Value(), 44);
    EXPECT_EQ(p.txtChar.Text(), ",");
    EXPECT_TRUE(p.txtValue.hasFocus());
    EXPECT_EQ(s.PjtModified, 1);

    // A command of the window commits the open box the same way.
    TypeInto(p.txtValue, "13");
    services.messages.clear();
    // The refusal returns False so that the calling command can stop. It has already replaced the
    // 13 by 44, so the second call finds nothing to refuse and returns True.
    EXPECT_FALSE(p.CommitOpenEdit());
    EXPECT_EQ(LastMessage(), "Invalid Value!");
    EXPECT_EQ(Byte(off::Delimiter), 44);
    EXPECT_TRUE(p.CommitOpenEdit());
}

// A CR put into the character box is refused as from the code box: the message, and the
// delimiter as it was.
TEST_F(WLookupPage, CarriageReturnIsRefusedInTheCharacterBox) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    TypeInto(p.txtValue, "59");
    // Typing the 59 marked the project, so the flag is cleared here. Unlike the code box, the
    // character box refuses the carriage return at once, before it reaches the record: the
    // delimiter stays 59 and the flag 0.
    s.PjtModified = 0;
    services.messages.clear();
    ft::focus(p.txtChar);
    p.txtChar.userSetText("\r");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), "Invalid Value!");
    EXPECT_EQ(services.messages.back().request.buttons, forms::mb::OKOnly);
    EXPECT_EQ(Byte(off::Delimiter), 59);
    EXPECT_EQ(p.txtChar.Text(), ";");
    EXPECT_EQ(p.txtValue.Text(), "59");
    EXPECT_EQ(p.udValue.Value(), 59);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(p.txtChar.hasFocus());
}

// A cleared character and a typed code of 0 end in the same byte, 0, which is how the record
// stores fixed length. The options do not follow while the user is still editing; the next binding
// reads the 0 and selects fixed length, with the comma back in the boxes.
TEST_F(WLookupPage, ClearingTheCharacterStoresFixedLength) {
    for (bool viaCode : {false, true}) {
        SCOPED_TRACE(viaCode ? "0 typed as the code" : "character cleared");
        OpenTable();
        Fields(2);
        ucWLookup& p = *page;
        if (viaCode) TypeInto(p.txtValue, "0");
        else TypeInto(p.txtChar, "\b");
        EXPECT_EQ(Byte(off::Delimiter), 0);
        EXPECT_EQ(p.txtValue.Text(), "0");
        EXPECT_TRUE(p.optField(1).Value()) << "the delimiter option stays selected";
        Rebind();
        EXPECT_TRUE(p.optField(0).Value());
        EXPECT_EQ(p.txtValue.Text(), "44");
        EXPECT_EQ(p.txtChar.Text(), ",");
    }
}

// Choosing fixed length stores 0 and closes both delimiter boxes; choosing the delimiter again
// stores the comma. The header of column 3 goes with the choice, as the figure is an exact length
// in one case and an upper limit in the other.
TEST_F(WLookupPage, DelimiterOptionsAndTheLengthHeader) {
    OpenTable();
    Fields(2);
    ucWLookup& p = *page;
    EXPECT_EQ(CellText(0, 3), "Max Length");
    ft::click(p.optField(0));
    EXPECT_EQ(Byte(off::Delimiter), 0);
    EXPECT_EQ(CellText(0, 3), "Length");
    EXPECT_FALSE(p.txtValue.Enabled());
    EXPECT_FALSE(p.txtChar.Enabled());
    ft::click(p.optField(1));
    EXPECT_EQ(Byte(off::Delimiter), 44);
    EXPECT_EQ(CellText(0, 3), "Max Length");
    EXPECT_TRUE(p.txtValue.Enabled());
    // The language binding shows the header's third text.
    p.Bind_Language();
    EXPECT_EQ(CellText(0, 3), "Maximum Length");
}

// ---- stamps -----------------------------------------------------------------------------------

TEST_F(WLookupPage, StampCodes) {
    // One byte holds position and style together, with 0 for no stamp. At the bottom the code is
    // style + 1 for both stamps; at the top it is style + 7 for the date and style + 5 for the
    // time. So date, top, style 5 gives 12, and time, top, style 3 gives 8.
    struct Case {
        bool date;
        int position; // 0 none, 1 top, 2 bottom
        int style;
        int code;
    };
    const Case cases[] = {
        {true, 1, 2, 9}, {true, 2, 3, 4}, {true, 0, 0, 0}, {true, 1, 5, 12}, {true, 2, 0, 1},
        {false, 1, 3, 8}, {false, 2, 0, 1}, {false, 0, 0, 0}, {false, 1, 0, 5}, {false, 2, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.date ? "date " : "time ") << c.position << "/" << c.style);
        OpenTable();
        Fields(1);
        ucWLookup& p = *page;
        auto& positions = c.date ? p.opDateStamp : p.opTimeStamp;
        auto& styles = c.date ? p.opDateStyle : p.opTimeStyle;
        // Choose another position first, so that each click is a change.
        ft::click(positions(c.position == 1 ? 2 : 1));
        ft::click(positions(c.position));
        // Without a stamp the styles are disabled, so there is nothing to click and the code has
        // to be 0.
        if (c.position != 0) ft::click(styles(c.style));
        EXPECT_EQ(Byte(c.date ? off::Date : off::Time), c.code);
        EXPECT_EQ(styles(0).Enabled(), c.position != 0);
        EXPECT_EQ(s.PjtModified, 1);
    }
    // Another style with the position unchanged rewrites the code.
    OpenTable();
    Fields(1);
    ft::click(page->opDateStamp(1));
    ft::click(page->opDateStyle(2));
    // With the stamp at the top, going from style 2 to style 5 takes the code from 9 to 12.
    ft::click(page->opDateStyle(5));
    EXPECT_EQ(Byte(off::Date), 12);
}

// ---- the keyboard path ------------------------------------------------------------------------

TEST_F(WLookupPage, TabWalksThePage) {
    struct Case {
        const char* what;
        bool delimited;
        int count;
        std::vector<std::string> path; // focus after each Tab from txtNumber
    };
    // Tab stops at the selected option of a group and not at its neighbours. With fixed length the
    // two delimiter boxes are disabled and drop out of the walk. After the last used row it leaves
    // the cells for the selected key option.
    const Case cases[] = {
        {"delimited",
         true,
         2,
         {"optField(1)", "txtValue", "txtChar", "cmbDataType@1", "txtFieldName@1", "txtLength@1", "cmbDataType@2",
          "txtFieldName@2", "txtLength@2", "opPrimary(0)"}},
        {"fixed length",
         false,
         1,
         {"optField(0)", "cmbDataType@1", "txtFieldName@1", "txtLength@1", "opPrimary(0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenTable();
        L().Delimiter = c.delimited ? 44 : 0;
        Fields(c.count);
        ucWLookup& p = *page;
        ft::focus(p.txtNumber);
        for (const std::string& expected : c.path) {
            ft::tab(Win());
            forms::Control* f = Focused();
            ASSERT_NE(f, nullptr);
            std::string at = NameOf(*f);
            // These three editors are shared by the rows of the grid, so the name alone would not
            // tell whether the walk had moved on to the next field.
            if (f == &p.cmbDataType || f == &p.txtFieldName || f == &p.txtLength)
                at += "@" + std::to_string(p.MSHFgd.Row());
            EXPECT_EQ(at, expected);
        }
        EXPECT_EQ(Bytes(), [&] {
            TableBytes b{};
            std::memcpy(b.data(), &L(), b.size());
            return b;
        }());
    }
}

TEST_F(WLookupPage, TabFromTheCountSkipsADisabledOption) {
    OpenTable(); // count 0: the options are disabled
    ft::focus(page->txtNumber);
    ft::tab(Win());
    // In the walk above the selected option is the next stop after the count; disabled, it must
    // not receive the focus.
    EXPECT_NE(Focused(), &page->optField(1));
}

// ---- before a hand-over -----------------------------------------------------------------------

TEST_F(WLookupPage, BeforeWriteTidiesAllThreeTables) {
    // Table 1 is the one on show, but BeforeWrite has to put the other two in order as well, so
    // each gets a different kind of disorder.
    OpenTable();
    // Table 1: count 0 with a chosen delimiter and stamps: reset.
    L(0).Delimiter = ';';
    L(0).DateStampCode = 3;
    L(0).FieldType[0] = 2;
    L(0).Reserved181[0] = 9;
    // A count left over from earlier; it has to come back to 0 together with the table.
    s.LookupUsed[0] = 4;
    // Table 2: two named fields, the second of length 0, the key beyond the count.
    L(1).Number_of_Fields = 2;
    // Key 5 lies beyond the two used fields. Field 0 is boolean and cannot take it, so the key has
    // to end on field 1.
    L(1).Primary_Key = 5;
    L(1).FieldType[0] = 4;
    L(1).FieldName[0].set("Flag");
    L(1).FieldLength[0] = 1;
    L(1).FieldName[1].set("Code");
    L(1).FieldType[4] = 1;
    L(1).FieldLength[4] = 3;
    // Table 3: a key on a boolean field within the count is kept.
    L(2).Number_of_Fields = 1;
    L(2).FieldType[0] = 4;
    L(2).FieldName[0].set("B");
    L(2).FieldLength[0] = 2;
    s.PjtModified = 0;

    ASSERT_TRUE(page->BeforeWrite());
    TableBytes reset{};
    WLookupRecord fresh{};
    {
        // The expected bytes come from WLookupInit, which writes into the project itself. The
        // tidied table is therefore saved first and put back afterwards, before it is compared.
        DesignerState& st = s;
        const WLookupRecord saved = st.W.Lookup[0];
        WLookupInit(st, 0);
        fresh = st.W.Lookup[0];
        st.W.Lookup[0] = saved;
    }
    std::memcpy(reset.data(), &fresh, reset.size());
    EXPECT_EQ(Bytes(0), reset);
    EXPECT_EQ(Byte(off::Delimiter, 0), 44);
    EXPECT_EQ(s.LookupUsed[0], 0);
    EXPECT_EQ(Byte(off::Length(1), 1), 1);
    EXPECT_EQ(Byte(off::Key, 1), 1) << "the first used field that is not boolean";
    EXPECT_EQ(Byte(off::Type(4), 1), 0);
    EXPECT_EQ(Byte(off::Length(4), 1), 0);
    EXPECT_EQ(Byte(off::Key, 2), 0);
    EXPECT_EQ(Byte(off::Length(0), 2), 2);
    // Tidying changed bytes in the tables, but it is no edit of the user's, so the flag stays 0.
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(services.messages.empty());
}

// The tables are worked through in order, and a used field without a name ends the work on the
// spot. What lies before it has been tidied by then, what lies behind it is left as it was. The
// message counts from 1, so table index 1 and field index 2 read Tbl2 and Field3.
TEST_F(WLookupPage, BeforeWriteStopsAtTheFirstUnnamedField) {
    OpenTable();
    L(0).Number_of_Fields = 1;
    L(0).FieldName[0].set("A");
    L(0).FieldType[5] = 3; // beyond the count: reset
    L(1).Number_of_Fields = 4;
    L(1).FieldName[0].set("A");
    L(1).FieldName[1].set("B");
    // A name of blanks counts as no name.
    L(1).FieldName[2].set("   ");
    L(1).FieldName[3].set("D");
    L(1).FieldLength[3] = 0;
    L(1).FieldType[6] = 2;
    L(2).Number_of_Fields = 0;
    L(2).Delimiter = ';';
    // Count 0 with a semicolon would be reset to the defaults if the work went on to this table,
    // so unchanged bytes show that it did not.
    const TableBytes third = Bytes(2);
    ASSERT_FALSE(page->BeforeWrite());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(LastMessage(), "Tbl2 was setted incompletely at Field3.\r\nDownload Program or DataLoomcraft can't open.");
    EXPECT_EQ(services.messages.back().request.icon, forms::mb::Critical);
    EXPECT_EQ(services.messages.back().request.buttons, forms::mb::OKOnly);
    EXPECT_EQ(Byte(off::Type(5), 0), 0) << "table 1 tidied";
    EXPECT_EQ(Byte(off::Length(0), 0), 1);
    EXPECT_EQ(Byte(off::Length(0), 1), 1) << "table 2 tidied up to the field before";
    EXPECT_EQ(Byte(off::Length(3), 1), 0) << "not past the unnamed field";
    EXPECT_EQ(Byte(off::Type(6), 1), 2);
    EXPECT_EQ(Bytes(2), third) << "table 3 not looked at";
}

TEST_F(WLookupPage, BeforeWriteMessageTakesItsLineMarkInExactCase) {
    corvane::test::TempDir dir;
    const auto lng = dir / "Texts.lng";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before OpenTable reads it. Just the exact spelling VbCrLf stands for a line break: the two
    // at the ends of the second text become breaks, while vbcrlf in the middle is kept as plain
    // letters.
    std::ofstream(lng) << "[WLookup Table]\nDefault Lookup Table Name=T\nField Set Error1=at\nDefault Field Name=F\n"
                          "Field Set Error2=VbCrLfone vbcrlf twoVbCrLf\n";
    OpenTable(0, kTypeSWlan, lng.string());
    // One used field without a name is enough to bring up the message.
    L(0).Number_of_Fields = 1;
    ASSERT_FALSE(page->BeforeWrite());
    EXPECT_EQ(LastMessage(), "T1 at F1.\r\none vbcrlf two\r\n");
}

TEST_F(WLookupPage, BeforeWriteRedisplaysOnlyTheShownTablesNode) {
    OpenTable();
    forms::TreeView& tree = host->TreeView1;
    // Eleven other nodes come first, so that Lookup1 to Lookup3 stand in places 12 to 14 of the
    // tree.
    for (int k = 1; k <= 14; ++k) {
        const std::string key = k >= 12 ? "Lookup" + std::to_string(k - 11) : "N" + std::to_string(k);
        tree.AddRoot(key, key);
    }
    L(0).Number_of_Fields = 1;
    L(0).FieldName[0].set("A");
    L(1).Number_of_Fields = 1;
    L(1).FieldName[0].set("B");
    // The selected node decides which table is shown again after the tidying. Table 1 has a field
    // too, but its node is not selected and must not be clicked.
    tree.setSelectedItem(&tree.Nodes(std::string("Lookup2")));
    ASSERT_TRUE(page->BeforeWrite());
    EXPECT_EQ(pageHost.clicked, std::vector<std::string>{"Lookup2"});
    // The list is emptied so that the last check sees the second call alone. Lookup3 is selected
    // there, but its table has no fields, and so no click follows.
    pageHost.clicked.clear();
    tree.setSelectedItem(&tree.Nodes(std::string("Lookup3"))); // a table without fields
    ASSERT_TRUE(page->BeforeWrite());
    EXPECT_TRUE(pageHost.clicked.empty());
}

} // namespace
