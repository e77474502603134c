// The lookup page driven as a user drives it: record bytes, the modified flag, the used count,
// UsedChange and the start-up page's SetLookupPromt after each step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "designer/pages/forms/tests/lookup_page_fixture.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"
#include "platform/forms/utf8.h"

using namespace designer;
using namespace designer::lookuppage_tests;

namespace {

// The two flag values that UsedChange reports, in 16 bits, for comparison with the recorded
// usedEvents.
constexpr std::int16_t T = kTrue, F = kFalse;
namespace key = forms::key;

// ---- binding ----------------------------------------------------------------------------------

TEST_F(LookupPage, NewTableShowsDefaultsAllDisabled) {
    OpenTable();
    ucLookup& p = *page;
    EXPECT_TRUE(p.optField(0).Value());
    // The delimiter boxes show 44, a comma, although fixed length is selected. It is the code a
    // table gets when it is switched to delimiter mode.
    EXPECT_EQ(p.txtValue.Text(), "44");
    EXPECT_EQ(p.txtChar.Text(), ",");
    EXPECT_EQ(p.udValue.Value(), 44);
    EXPECT_TRUE(p.optNoMatch(0).Value());
    EXPECT_TRUE(p.optWrongFormat(0).Value());
    EXPECT_EQ(p.chkLookupUpdate.Value(), 1);
    EXPECT_EQ(p.chkReadOnce.Value(), 0);
    EXPECT_EQ(p.txtNumber.Text(), "0");
    // Samples from each group of controls: with no fields, only the field count is left for the
    // user to start from. The control's name is printed because the loop shares one check.
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &p.optField(0), &p.optField(1), &p.txtValue, &p.txtChar, &p.chkReadOnce, &p.chkLookupUpdate,
             &p.optNoMatch(0), &p.optWrongFormat(2), &p.opPrimary(0), &p.MSHFgd})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // A row beyond the field count still shows its stored offset and length, both 1 in a new
    // table.
    EXPECT_EQ(CellText(3, 1), "1");
    EXPECT_EQ(CellText(3, 2), "1");
    EXPECT_EQ(p.MSHFgd.ColWidth(0), 550);
    EXPECT_EQ(p.MSHFgd.ColWidth(3), 1100);
    EXPECT_EQ(p.opPrimary(2).Width(), 1067);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(Prompts(), 0);
}

// Binding puts values outside their range back into the record as well as on the page, so the
// checks read both the bytes and the option buttons. Such a correction does not count as a user's
// change and leaves PjtModified at 0.
TEST_F(LookupPage, BindingClampsWithoutMarking) {
    struct Case { std::uint8_t primary, wrong, noMatch, readOnce, upload; int primaryShown, wrongShown, noMatchShown, readOnceShown, uploadShown; };
    // The key is limited to 7, the wrong-format action to 2 and the no-match action to 5; any
    // nonzero flag becomes 1. With Read_Once set, the no-match action is held between 2 and 3, so
    // 0 and 1 become 2 and 5 becomes 3. The last case shows that a flag of 4 counts as set: it
    // becomes 1 and action 0 becomes 2.
    const Case cases[] = {
        {9, 5, 0, 1, 1, 7, 2, 2, 1, 1}, {200, 3, 5, 1, 0, 7, 2, 3, 1, 0}, {7, 2, 1, 1, 1, 7, 2, 2, 1, 1},
        {0, 0, 9, 0, 1, 0, 0, 5, 0, 1}, {3, 1, 4, 0, 7, 3, 1, 4, 0, 1}, {0, 0, 0, 4, 1, 0, 0, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.primary) << "/" << int(c.wrong) << "/" << int(c.noMatch) << "/"
                                          << int(c.readOnce) << "/" << int(c.upload));
        OpenTable();
        L().Number_of_Fields = 8;
        // A wrong length here would be corrected by the bind, and that correction marks the
        // project, which would break the PjtModified check below.
        L().RecordLength = 2; // offsets and lengths 1: correct
        L().Primary_Key = c.primary;
        L().Action_When_Wrong_Format = c.wrong;
        L().Action_When_No_Match = c.noMatch;
        L().Read_Once = c.readOnce;
        L().Allow_Upload = c.upload;
        Rebind();
        EXPECT_EQ(Byte(off::Primary_Key), c.primaryShown);
        EXPECT_EQ(Byte(off::Action_When_Wrong_Format), c.wrongShown);
        EXPECT_EQ(Byte(off::Action_When_No_Match), c.noMatchShown);
        EXPECT_EQ(Byte(off::Read_Once), c.readOnceShown);
        EXPECT_EQ(Byte(off::Allow_Upload), c.uploadShown);
        EXPECT_TRUE(page->opPrimary(c.primaryShown).Value());
        EXPECT_TRUE(page->optNoMatch(c.noMatchShown).Value());
        EXPECT_EQ(s.PjtModified, 0);
    }
}

// The record-length correction is the one bind that marks the project, and it follows the bound
// table's own mode, whatever the table shown before.
TEST_F(LookupPage, BindingCorrectsTheRecordLengthInTheTablesOwnMode) {
    // The tables are numbered from 0 in the calls, so L(1) is the user's table 2. The third
    // table's last field starts at 11 with length 5, so its length must become 16 in place of 3.
    OpenTable();
    L(1).Number_of_Fields = 2;
    L(1).Delimiter = ';';
    L(1).RecordLength = 99; // a delimited table's length is the save's
    L(2).Number_of_Fields = 2;
    L(2).FieldOffset[1] = 11;
    L(2).FieldLength[0] = 10;
    L(2).FieldLength[1] = 5;
    L(2).RecordLength = 3;
    Rebind(1);
    EXPECT_EQ(Byte(off::RecordLength, 1), 99);
    EXPECT_EQ(s.PjtModified, 0);
    Bind(2); // shown before: the delimited table 2
    EXPECT_EQ(Byte(off::RecordLength, 2), 16);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(CellText(0, 2), "Length");
    // Cleared so that the next bind is judged alone: going back to the delimited table must
    // neither touch its 99 nor mark the project.
    s.PjtModified = 0;
    Bind(1);
    EXPECT_EQ(Byte(off::RecordLength, 1), 99);
    EXPECT_EQ(CellText(0, 2), "Maximum Length");
    EXPECT_EQ(s.PjtModified, 0);
}

// ---- field count ------------------------------------------------------------------------------

TEST_F(LookupPage, FieldCountTypedOrStepped) {
    OpenTable();
    ucLookup& p = *page;
    // The limit is eight fields, so 9 is cut to 8 in the box, the up-down and the record.
    // LookupUsed holds the count itself, not just a yes or no.
    TypeInto(p.txtNumber, "9");
    EXPECT_EQ(p.txtNumber.Text(), "8");
    EXPECT_EQ(p.udNumber.Value(), 8);
    EXPECT_EQ(Byte(off::Number_of_Fields), 8);
    EXPECT_EQ(s.LookupUsed[0], 8);
    EXPECT_EQ(Prompts(), 1);
    EXPECT_EQ(usedEvents.back(), T);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_TRUE(p.MSHFgd.Enabled());
    EXPECT_TRUE(p.chkReadOnce.Enabled());

    // Two digits give two stored counts, 3 and then 5, so the prompt count rises from 1 to 3.
    ft::type(Win(), "3");
    ft::type(Win(), "5"); // each digit replaces the selected text
    EXPECT_EQ(Byte(off::Number_of_Fields), 5);
    EXPECT_EQ(Prompts(), 3);
    // Grid rows count from 1 and the key buttons from 0: with five fields, row 5 is the last
    // editable one and opPrimary(5) already belongs to the sixth field.
    EXPECT_EQ(p.MSHFgd.cellForeColor(5, 1), kEditableCell);
    EXPECT_EQ(p.MSHFgd.cellForeColor(6, 1), kNotEditableCell);
    EXPECT_FALSE(p.opPrimary(5).Enabled());
    ft::type(Win(), "5"); // the same count: nothing stored, nobody told
    EXPECT_EQ(Prompts(), 3);

    // Emptied so that the last event can only come from the step that follows.
    usedEvents.clear();
    // Deleting the selected digit does not leave the box blank: it shows 0, stores 0 and disables
    // the page again, and the start-up page is told once more.
    ft::type(Win(), "\b");
    EXPECT_EQ(p.txtNumber.Text(), "0");
    EXPECT_EQ(Byte(off::Number_of_Fields), 0);
    EXPECT_EQ(s.LookupUsed[0], 0);
    EXPECT_EQ(Prompts(), 4);
    EXPECT_EQ(usedEvents.back(), F);
    EXPECT_FALSE(p.MSHFgd.Enabled());
    EXPECT_FALSE(p.chkReadOnce.Enabled());
    EXPECT_FALSE(p.optField(0).Enabled());

    // Stepped: 2 -> 3.
    L().Number_of_Fields = 2;
    // Prompts stood at 4 and reads 0 after this call, so the counts below start afresh.
    Rebind();
    EXPECT_EQ(Prompts(), 0) << "binding never calls the start-up page";
    EXPECT_EQ(s.PjtModified, 0);
    usedEvents.clear();
    ft::clickUp(p.udNumber);
    EXPECT_EQ(p.txtNumber.Text(), "3");
    EXPECT_EQ(Byte(off::Number_of_Fields), 3);
    EXPECT_EQ(s.LookupUsed[0], 3);
    EXPECT_EQ(Prompts(), 1);
    // Checked first because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(usedEvents.empty());
    EXPECT_EQ(usedEvents.back(), T);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(Byte(off::RecordLength), 2) << "fields at 1 with length 1";
}

// Open, unlike OpenTable, gives the page no host to report to. Typing a count must still store it,
// without a call through a missing host.
TEST_F(LookupPage, PageWithoutHostCallsNothing) {
    Open(kTypeS);
    TypeInto(page->txtNumber, "2");
    EXPECT_EQ(Byte(off::Number_of_Fields), 2);
}

// ---- offsets and lengths ----------------------------------------------------------------------

TEST_F(LookupPage, OffsetsAndLengthsKeepTheirTotalWithin255) {
    // Each case edits one number of field 1, which starts at offset 200 with length 1. A number
    // above 255 is first cut to 255 and then added to its partner: 999 as an offset gives 255 + 1
    // = 256 and is refused.
    struct Case { int col; std::string typed; int stored; bool refused; };
    const Case cases[] = {
        {2, "55", 55, false},  // 200 + 55 = 255
        {2, "56", 1, true},    // 256: the last accepted length stays
        {1, "999", 200, true}, // 255 + 1
        {2, "300", 1, true},   // 255 + 200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OpenTable();
        // Field 1 is not the last field, and the last one ends well within the limit, so a refusal
        // shows that the edited field's own total is checked and not just the record length.
        Fields(2, {{200, 1}, {1, 1}});
        Cell(1, c.col);
        forms::TextBox& box = c.col == 1 ? page->txtOffset : page->txtLength;
        ASSERT_TRUE(box.Visible());
        if (c.typed.empty()) ft::type(Win(), "\b");
        else ft::paste(Win(), c.typed); // the whole number at once
        // After a refusal the record, the grid cell and the open editor must all hold the old
        // number again; if one kept the refused text, the page would no longer show what is
        // stored.
        EXPECT_EQ(Byte(c.col == 1 ? off::FieldOffset(0) : off::FieldLength(0)), c.stored);
        EXPECT_EQ(CellText(1, c.col), std::to_string(c.stored));
        EXPECT_EQ(box.Text(), std::to_string(c.stored));
        if (c.refused) {
            ASSERT_EQ(services.messages.size(), 1u);
            EXPECT_EQ(LastMessage(), kTotalWarning);
            EXPECT_EQ(services.messages.back().request.icon, forms::mb::Exclamation);
            EXPECT_EQ(services.messages.back().request.title, "");
        } else {
            EXPECT_TRUE(services.messages.empty());
        }
    }
}

// An emptied offset or length editor waits for the next digit; left empty, it shows 1. The keys
// are pressed at the end of the editor: Backspace ('\b'), digits, Tab ('\t'), Down ('v').
TEST_F(LookupPage, EmptiedEditorsTakeTheNextDigit) {
    // An empty "shown" means the editor is blank while the cell still displays the stored number.
    struct Case { int col; std::string keys; std::string shown; int stored; };
    // Each key is stored as it is pressed. Deleting 200 goes through 20 and 2 to blank, and the
    // blank itself is not stored, so 2 remains. Leaving the blank editor by Tab or Down then
    // stores 1, while a digit typed first is taken as the new number.
    const Case cases[] = {
        {1, "\b\b\b", "", 2},    {1, "\b\b\b7", "7", 7},   {1, "\b\b\b12", "12", 12},
        {1, "\b\b\b\t", "1", 1}, {2, "\b", "", 1},           {2, "\b5", "5", 5},
        {2, "\bv", "1", 1},      {2, "\b\t", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + ", keys of " + std::to_string(c.keys.size()));
        OpenTable();
        Fields(2, {{200, 1}, {1, 1}});
        Cell(1, c.col);
        forms::TextBox& box = c.col == 1 ? page->txtOffset : page->txtLength;
        ASSERT_TRUE(box.Visible());
        // The caret goes to the end with nothing selected, so each Backspace removes one digit;
        // with the text selected, the first would remove them all.
        box.userSetSelection(forms::utf8::length(box.Text()), 0);
        for (char k : c.keys) {
            if (k == '\t') ft::tab(Win());
            else if (k == 'v') ft::pressKey(Win(), forms::key::Down);
            else ft::type(Win(), std::string(1, k));
        }
        // Tab moves on to the other editor and hides this one. Down keeps the length editor open
        // but on row 2, where it shows that row's own 1.
        if (box.Visible()) EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(CellText(1, c.col), c.shown.empty() ? std::to_string(c.stored) : c.shown);
        EXPECT_EQ(Byte(c.col == 1 ? off::FieldOffset(0) : off::FieldLength(0)), c.stored);
        EXPECT_EQ(Byte(c.col == 1 ? off::FieldOffset(1) : off::FieldLength(1)), 1) << "the next row keeps its value";
        EXPECT_TRUE(services.messages.empty());
    }
}

// The length is the last field's offset plus its length. New fields have 1 and 1, which gives 2
// whatever their number; after the edits, field 2 gives 11 + 5 = 16.
TEST_F(LookupPage, RecordLengthIsOnePastTheLastField) {
    OpenTable();
    TypeInto(page->txtNumber, "3");
    EXPECT_EQ(Byte(off::RecordLength), 2);
    Fields(2, {{1, 1}, {11, 1}});
    Cell(1, 2);
    ft::type(Win(), "10");
    Cell(2, 2);
    ft::type(Win(), "5");
    EXPECT_EQ(Byte(off::RecordLength), 16);
    // A damaged total above 255 gives the largest length a byte holds.
    Fields(1, {{250, 100}});
    // The total is 250 + 100 = 350, which would wrap to 94 if it were simply cut to a byte.
    EXPECT_EQ(Byte(off::RecordLength), 255);
}

// In delimiter mode the offsets are the save's: the check is the delimited record's length.
TEST_F(LookupPage, DelimitedLengthsAreCheckedAsOneRecord) {
    OpenTable();
    // In fixed mode field 1 would already be over the limit with 250 + 100. Here only the lengths
    // and one separator between neighbouring fields count: 100 + 100 + 1 + 2 = 203.
    Fields(3, {{250, 100}, {1, 100}, {1, 1}}, ';');
    EXPECT_EQ(page->MSHFgd.cellForeColor(1, 1), kNotEditableCell);
    Cell(1, 1);
    EXPECT_FALSE(page->txtOffset.Visible());
    Cell(3, 2);
    // These checks make sure that the editor is open on row 3 with its single digit selected, so
    // that the 5 replaces it instead of being added to it.
    ASSERT_EQ(Focused(), &page->txtLength);
    ASSERT_EQ(page->MSHFgd.Row(), 3);
    ASSERT_EQ(page->txtLength.SelLength(), 1);
    ft::type(Win(), "5");
    EXPECT_EQ(page->txtLength.Text(), "5");
    ft::type(Win(), "3");
    EXPECT_EQ(page->txtLength.Text(), "53"); // 100 + 100 + 53 + 2 = 255: the stale offset 250 plays no part
    EXPECT_EQ(Byte(off::FieldLength(2)), 53);
    EXPECT_TRUE(services.messages.empty());
    // Both digits are selected so that 54 arrives as one number. It makes 100 + 100 + 54 + 2 =
    // 256, one too many, and 53 stays stored.
    page->txtLength.userSetSelection(0, 2);
    ft::paste(Win(), "54");
    EXPECT_EQ(LastMessage(), kTotalWarning);
    EXPECT_EQ(Byte(off::FieldLength(2)), 53);
}

TEST_F(LookupPage, FixedOrDelimiterSwitch) {
    OpenTable();
    Fields(2, {{1, 10}, {11, 5}});
    ASSERT_EQ(CellText(0, 2), "Length");
    // The mode is kept in the Delimiter byte itself: 0 means fixed length. Choosing delimiter mode
    // therefore has to store a code at once, and it takes 44.
    ft::click(page->optField(1));
    EXPECT_EQ(Byte(off::Delimiter), 44);
    EXPECT_EQ(CellText(0, 2), "Maximum Length");
    EXPECT_TRUE(page->txtValue.Enabled());
    EXPECT_EQ(page->MSHFgd.cellForeColor(1, 1), kNotEditableCell);
    // The offsets survive the switch although they can't be edited in this mode, so the fixed
    // layout is still there on the way back.
    EXPECT_EQ(Byte(off::FieldOffset(1)), 11);
    // The save's delimited length, then back to fixed length: the fixed layout's length again.
    L().RecordLength = 15;
    // The stored 15 differs from the fixed layout's 11 + 5 = 16, so the check below passes only if
    // the switch works the length out again.
    ft::click(page->optField(0));
    EXPECT_EQ(Byte(off::Delimiter), 0);
    EXPECT_EQ(CellText(0, 2), "Length");
    EXPECT_EQ(Byte(off::RecordLength), 16);
    EXPECT_EQ(page->MSHFgd.cellForeColor(1, 1), kEditableCell);
    EXPECT_FALSE(page->txtValue.Enabled());
}

// ---- delimiter --------------------------------------------------------------------------------

TEST_F(LookupPage, DelimiterViewsStayInStep) {
    // The code box, the character box and the up-down show one byte, and an edit in one must
    // refresh the others.
    OpenTable();
    Fields(1, {{1, 1}}, ';');
    ucLookup& p = *page;
    EXPECT_EQ(p.txtValue.Text(), "59");
    EXPECT_EQ(p.txtChar.Text(), ";");

    TypeInto(p.txtValue, "300");
    EXPECT_EQ(p.txtValue.Text(), "255");
    EXPECT_EQ(Byte(off::Delimiter), 255);
    ft::focus(p.txtNumber);
    // Emptying the code box leaves it blank, with 0 stored, so that a new number can be typed.
    // Emptying the character box further down writes 0 into the code box instead.
    TypeInto(p.txtValue, "\b");
    EXPECT_EQ(p.txtValue.Text(), "");
    EXPECT_EQ(Byte(off::Delimiter), 0);
    EXPECT_EQ(p.txtChar.Text(), "");
    TypeInto(p.txtChar, ";");
    EXPECT_EQ(Byte(off::Delimiter), 59);
    EXPECT_EQ(p.txtValue.Text(), "59");
    EXPECT_EQ(p.udValue.Value(), 59);
    TypeInto(p.txtChar, "\b");
    EXPECT_EQ(Byte(off::Delimiter), 0);
    EXPECT_EQ(p.txtValue.Text(), "0");
    EXPECT_EQ(s.PjtModified, 1);

    // The up-down never stops on 13.
    struct Step { int from; bool up; int to; };
    // A step that would land on 13 goes one further in the same direction: 14 down gives 12 and 12
    // up gives 14. The step from 20 to 21 shows that other codes are not skipped.
    for (const Step& st : {Step{14, false, 12}, Step{12, true, 14}, Step{20, true, 21}}) {
        L().Delimiter = std::uint8_t(st.from);
        Rebind();
        st.up ? ft::clickUp(p.udValue) : ft::clickDown(p.udValue);
        EXPECT_EQ(Byte(off::Delimiter), st.to);
        EXPECT_EQ(p.txtValue.Text(), std::to_string(st.to));
        // The text box holds UTF-8, so the single byte is converted through the current code page
        // before it is compared.
        EXPECT_EQ(p.txtChar.Text(), platform::codepage::toUtf8(std::string(1, char(st.to))));
        EXPECT_EQ(s.PjtModified, 1);
    }
}

TEST_F(LookupPage, CarriageReturnIsNeverTheDelimiter) {
    // The cases are built before OpenTable runs for each of them, so they must not hold a control
    // of an earlier page. The actions look up page when they run, and the focus function is handed
    // the page after the action.
    struct Case { const char* how; std::function<void()> act; forms::Control* (*focus)(ucLookup&); };
    const Case cases[] = {
        {"typed and left by Tab", [this] { TypeInto(page->txtValue, "13"); ft::tab(Win()); },
         [](ucLookup& p) -> forms::Control* { return &p.txtValue; }},
        {"typed and left by a click", [this] { TypeInto(page->txtValue, "13"); ft::focus(page->txtNumber); },
         [](ucLookup& p) -> forms::Control* { return &p.txtValue; }},
        {"typed, then a command", [this] { TypeInto(page->txtValue, "13"); EXPECT_FALSE(page->CommitOpenEdit()); },
         [](ucLookup& p) -> forms::Control* { return &p.txtValue; }},
        {"pasted as a character", [this] { ft::focus(page->txtChar); page->txtChar.userSetText("\r"); },
         [](ucLookup& p) -> forms::Control* { return &p.txtChar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OpenTable();
        Fields(1, {{1, 1}}, ';');
        c.act();
        // One refusal must give one message. Moving the focus back to the refused box must not set
        // off a second one.
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(LastMessage(), "Invalid Value!");
        EXPECT_EQ(services.messages.back().request.buttons, forms::mb::OKOnly);
        EXPECT_NE(Byte(off::Delimiter), 13);
        EXPECT_EQ(page->txtValue.Text(), std::to_string(Byte(off::Delimiter)));
        EXPECT_EQ(Focused(), c.focus(*page));
    }
    // Refused from the code box: 44 and the project modified.
    OpenTable();
    Fields(1, {{1, 1}}, ';');
    TypeInto(page->txtValue, "13");
    // Cleared after typing, so the mark found below comes from the refusal, which replaces 13 by
    // 44.
    s.PjtModified = 0;
    // False tells the calling command not to go on. The box then holds a valid 44, so the same
    // call succeeds when it is repeated below.
    EXPECT_FALSE(page->CommitOpenEdit());
    EXPECT_EQ(Byte(off::Delimiter), 44);
    EXPECT_EQ(page->txtChar.Text(), ",");
    EXPECT_EQ(page->udValue.Value(), 44);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_TRUE(page->CommitOpenEdit());
}

TEST_F(LookupPage, CharacterOfMoreThanOneByteIsRefused) {
    // The code page is shared state that outlives this test, so it is kept here and put back at
    // the end.
    const std::string previous = platform::codepage::current();
    platform::codepage::setCurrent("cp932");
    OpenTable();
    Fields(1, {{1, 1}}, ';');
    // One character to the user, but two bytes in cp932, and the delimiter has room for one. The
    // old character returns and the project stays unmarked.
    TypeInto(page->txtChar, "\xE3\x81\x82");
    EXPECT_EQ(page->txtChar.Text(), ";");
    EXPECT_EQ(Byte(off::Delimiter), 59);
    EXPECT_EQ(s.PjtModified, 0);
    platform::codepage::setCurrent(previous);
}

// ---- data options and actions -----------------------------------------------------------------

TEST_F(LookupPage, ReadOnceAllowsOnlyInsertActions) {
    // Ticking the box turns a forbidden action into 2, even 5, which a bind would turn into 3.
    // Action 3 is allowed and stays.
    struct Case { int action; int after; };
    for (const Case& c : {Case{0, 2}, Case{3, 3}, Case{5, 2}}) {
        SCOPED_TRACE(c.action);
        OpenTable();
        L().Action_When_No_Match = std::uint8_t(c.action);
        Fields(1, {{1, 1}});
        ft::click(page->chkReadOnce);
        EXPECT_EQ(Byte(off::Read_Once), 1);
        EXPECT_EQ(Byte(off::Action_When_No_Match), c.after);
        EXPECT_TRUE(page->optNoMatch(c.after).Value());
        for (int k = 0; k < 6; ++k) EXPECT_EQ(page->optNoMatch(k).Enabled(), k == 2 || k == 3) << k;
        // Clearing the box enables the six actions again but does not bring back the one chosen
        // before it was ticked.
        ft::click(page->chkReadOnce);
        EXPECT_EQ(Byte(off::Read_Once), 0);
        EXPECT_EQ(Byte(off::Action_When_No_Match), c.after);
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(page->optNoMatch(k).Enabled()) << k;
    }
}

TEST_F(LookupPage, ActionsAndUploadStoreUserChoicesOnly) {
    OpenTable();
    Fields(1, {{1, 1}});
    // Clicking the option that is already selected changes nothing, so it must not mark the
    // project. The flag is checked here, before the first real choice sets it.
    ft::click(page->optNoMatch(0)); // already selected
    ft::click(page->optWrongFormat(0));
    EXPECT_EQ(s.PjtModified, 0);
    ft::click(page->optNoMatch(4));
    EXPECT_EQ(Byte(off::Action_When_No_Match), 4);
    ft::click(page->optWrongFormat(2));
    EXPECT_EQ(Byte(off::Action_When_Wrong_Format), 2);
    // A new table allows uploads, so the first click on this box turns the flag off.
    ft::click(page->chkLookupUpdate);
    EXPECT_EQ(Byte(off::Allow_Upload), 0);
    ft::click(page->opPrimary(0));
    EXPECT_EQ(Byte(off::Primary_Key), 0);
    EXPECT_EQ(s.PjtModified, 1);
}

// ---- keyboard ---------------------------------------------------------------------------------

std::string FocusName(ucLookup& p, forms::Control* c) {
    if (!c) return "";
    std::string name = c->Name();
    // The rows share one offset editor and one length editor, so the control's name alone would
    // not tell which field has the focus; the grid's row is added.
    if (c == &p.txtOffset || c == &p.txtLength) name += " " + std::to_string(p.MSHFgd.Row());
    // An index of 0 or more marks a member of a control array; other controls keep their plain
    // name.
    if (c->Index() >= 0) name += "(" + std::to_string(c->Index()) + ")";
    return name;
}

TEST_F(LookupPage, TabWalksFieldsPrimaryKeyOptionsAndOnToTheTree) {
    struct Case { int delimiter; std::vector<std::string> walk; };
    // A group of options is a single stop, at its selected button. A delimited table skips the
    // offset editors but adds the code and character boxes. The last stop, the tree, lies outside
    // the page.
    const Case cases[] = {
        {0, {"txtNumber", "optField(0)", "txtOffset 1", "txtLength 1", "txtOffset 2", "txtLength 2", "opPrimary(1)",
             "chkReadOnce", "chkLookupUpdate", "optWrongFormat(1)", "optNoMatch(0)", "TreeView1"}},
        {59, {"txtNumber", "optField(1)", "txtValue", "txtChar", "txtLength 1", "txtLength 2", "opPrimary(1)",
              "chkReadOnce", "chkLookupUpdate", "optWrongFormat(1)", "optNoMatch(0)", "TreeView1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delimiter);
        OpenTable();
        // These bytes are written before Fields, after which the page shows them; the expected
        // walk depends on both selections.
        L().Primary_Key = 1;
        L().Action_When_Wrong_Format = 1;
        Fields(2, {{1, 1}, {2, 1}}, c.delimiter);
        ft::focus(page->txtNumber);
        std::vector<std::string> walked;
        for (std::size_t i = 0; i < c.walk.size(); ++i) {
            // The focus is noted before Tab is pressed, so the starting box is the first entry and
            // the last Tab goes unrecorded.
            walked.push_back(FocusName(*page, Focused()));
            ft::tab(Win());
        }
        EXPECT_EQ(walked, c.walk);
        // The walk opens and leaves each editor without typing, and that must not count as an
        // edit.
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(LookupPage, ArrowKeysMoveBetweenRowsAndWrapOverTheKeys) {
    OpenTable();
    Fields(3, {{1, 1}, {2, 1}, {3, 1}});
    // With three fields, Down goes from row 2 to row 3 with the editor open, then to row 4, where
    // the grid itself takes the focus. Up from row 1 likewise ends on the title row without an
    // editor.
    Cell(2, 2);
    ft::pressKey(Win(), key::Down);
    EXPECT_EQ(Focused(), &page->txtLength);
    EXPECT_EQ(page->MSHFgd.Row(), 3);
    ft::pressKey(Win(), key::Down); // below the last field: no editor
    EXPECT_EQ(page->MSHFgd.Row(), 4);
    EXPECT_EQ(Focused(), &page->MSHFgd);
    Cell(1, 1);
    ft::pressKey(Win(), key::Up);
    EXPECT_EQ(page->MSHFgd.Row(), 0);
    EXPECT_FALSE(page->txtOffset.Visible());

    ft::focus(page->opPrimary(0));
    EXPECT_EQ(page->opPrimary(0).BackColor(), ucLookup::kPrimaryFocus);
    // The key buttons form a ring over the fields in use: Up from the first goes to the third,
    // index 2, and Down returns to index 0. The focus colour has to leave the old button, or two
    // would look active.
    ft::pressKey(Win(), key::Up);
    EXPECT_EQ(Focused(), &page->opPrimary(2));
    EXPECT_NE(page->opPrimary(0).BackColor(), ucLookup::kPrimaryFocus);
    ft::pressKey(Win(), key::Down);
    EXPECT_EQ(Focused(), &page->opPrimary(0));

    // Row 8 stays on row 8.
    Fields(8, {});
    // Eight fields fill the grid, so there is no row below to move to and the editor stays open
    // where it is.
    Cell(8, 2);
    ft::pressKey(Win(), key::Down);
    EXPECT_EQ(page->MSHFgd.Row(), 8);
    EXPECT_EQ(Focused(), &page->txtLength);
    // A key beyond the fields enters at field 1.
    L().Primary_Key = 5;
    Fields(2, {});
    // A key of 5 is within the range that binding accepts, so it stays stored although the table
    // has only two fields. Entering the column puts the focus on field 1 but does not choose it:
    // button 5 stays selected and the byte stays 5.
    Cell(1, 3);
    EXPECT_EQ(Focused(), &page->opPrimary(0));
    EXPECT_TRUE(page->opPrimary(5).Value());
    EXPECT_EQ(Byte(off::Primary_Key), 5);
}

} // namespace
