/*
 * Edits one lookup table of the project: its field count, fixed or delimited layout, each field's
 * offset and length, the key field and the data options. BindValue copies the record chosen by
 * Lookup_Index into the controls with ActiveControlName empty, and ends in the field-count
 * refresh, which enables, colours and measures what depends on the count. Afterwards a handler
 * stores a control's value while ActiveControlName holds that control's name; the derived
 * RecordLength and LookupUsed are written without that test. The grid's current row and column
 * tell which field is edited, so they must be set before the grid gets the focus and opens the
 * cell.
 */
#include "designer/pages/forms/uclookup.h"

#include <algorithm>
#include <array>

#include "platform/forms/numberbox.h"
#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

constexpr std::array<int, 4> kColWidth{550, 940, 1520, 1100};
constexpr int kRowHeight = 315;
constexpr int kFields = kSXLookupFields;
enum Col { ColField = 0, ColOffset = 1, ColLength = 2, ColPrimary = 3 };

// Moves c to the tab position right behind `after`. When c comes from in front, its leaving shifts
// `after` down by one, so the old index of `after` is the right one: with c at 3 and `after` at 7,
// c takes 7 and `after` ends at 6. From behind nothing shifts, so c at 9 and `after` at 4 gives 5.
void PutAfter(forms::Control& c, const forms::Control& after) {
    if (c.TabIndex() < after.TabIndex()) c.setTabIndex(after.TabIndex());
    else c.setTabIndex(after.TabIndex() + 1);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucLookup::ucLookup() {
    setGeometry({0, 0, 8775, 5640});

    // Row 0 holds the headers, so field f (from 0) is on row f + 1 throughout the page.
    MSHFgd.setRows(kFields + 1);
    MSHFgd.setCols(4);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    for (int c = 0; c < 4; ++c) MSHFgd.setColWidth(c, kColWidth[c]);
    for (int r = 0; r <= kFields; ++r) MSHFgd.setRowHeight(r, kRowHeight);
    MSHFgd.setForeColorFixed(kNotEditableCell);
    for (int r = 1; r <= kFields; ++r) {
        for (int c = 0; c < 4; ++c) {
            MSHFgd.setRow(r);
            MSHFgd.setCol(c);
            MSHFgd.setCellForeColor(kNotEditableCell);
            MSHFgd.setCellAlignment(c == ColField ? forms::FlexGrid::AlignCenterCenter
                                                  : forms::FlexGrid::AlignRightCenter);
        }
        // The primary-key option of the field over its cell, in the cell's colour.
        MSHFgd.setCol(ColPrimary);
        // CellLeft, CellTop and CellBackColor describe the current cell, so the row and column
        // must already be set when the option is placed.
        forms::OptionButton& op = opPrimary(r - 1);
        op.setGeometry({kGridLeft + MSHFgd.CellLeft() - 10, kGridTop + MSHFgd.CellTop() - 10, 1067, 300});
        op.setBackColor(MSHFgd.CellBackColor());
        op.ZOrder(0);
        op.setEnabled(false);
    }
    // The loop leaves the current cell at the last field's key; editing starts at the offset of
    // field 1.
    MSHFgd.setRow(1);
    MSHFgd.setCol(1);

    txtNumber.setMaxLength(2);
    txtNumber.setText("0");
    udNumber.setMin(0);
    udNumber.setMax(kFields);
    // Three digits allow up to 999; for the offset and length boxes Editor_Change brings the
    // number down to 255.
    txtValue.setMaxLength(3);
    txtOffset.setMaxLength(3);
    txtLength.setMaxLength(3);
    txtOffset.setTabStop(false);
    txtLength.setTabStop(false);

    // The editors show the grid cell as they get the focus; their Change stores.
    editors.add(ColOffset, txtOffset, [this](int row) { txtOffset.setText(Digits(Rec().FieldOffset[row - 1])); }, [](int) {});
    // The last callback is empty because Editor_Change has already stored the value by the time an
    // editor closes.
    editors.add(ColLength, txtLength, [this](int row) { txtLength.setText(Digits(Rec().FieldLength[row - 1])); }, [](int) {});

    for (auto* c : std::initializer_list<forms::Control*>{&optField(0), &optField(1), &lblValue, &txtValue, &udValue,
                                                          &lblChar, &txtChar})
        c->setEnabled(false);
    EnableOptions(false);

    // Field count.
    txtNumber.KeyPress = [this](int& k) {
        // Pressing the mouse on udNumber gives it the active name, so typing takes the name back;
        // otherwise digits typed without a new GotFocus would not be stored.
        ActiveControlName = txtNumber.Name();
        DigitsOnlyKeyPress(k);
    };
    txtNumber.GotFocus = [this] {
        ActiveControlName = txtNumber.Name();
        SelectAll(txtNumber);
        PutAfter(optField(Delimited() ? 1 : 0), txtNumber);
    };
    txtNumber.Change = [this] { txtNumber_Change(); };
    txtNumber.LostFocus = [this] {
        // A negative key state means that Tab is down. Focus lost in another way, such as by a
        // mouse click, is left where the user put it.
        if (forms::GetKeyState(forms::key::Tab) >= 0) return;
        forms::OptionButton& op = optField(Delimited() ? 1 : 0);
        if (op.Enabled()) op.SetFocus();
    };
    // The name is taken at the press, ahead of the value change it causes, so that udNumber_Change
    // sees an edit by the user.
    udNumber.MouseDown = [this](int, int, float, float) { ActiveControlName = udNumber.Name(); };
    udNumber.Change = [this] { udNumber_Change(); };
    optField.on(&forms::Control::GotFocus, [this](int) { optField_GotFocus(); });
    optField.on(&forms::Control::Click, [this](int i) { optField_Click(i); });

    // Cells.
    MSHFgd.GotFocus = [this] {
        ActiveControlName = MSHFgd.Name();
        OpenCell();
    };
    MSHFgd.Click = [this] { OpenCell(); };
    for (forms::TextBox* box : {&txtOffset, &txtLength}) {
        box->GotFocus = [this, box] { Editor_GotFocus(*box); };
        box->KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
        box->Change = [this, box] { Editor_Change(*box); };
        box->KeyDown = [this, box](int& k, int) {
            // An emptied editor takes its 1 on the row it edits, before the arrows move the row.
            if ((k == forms::key::Up || k == forms::key::Down) && box->Text().empty()) box->setText("1");
            // Setting k to 0 consumes an arrow key that has moved the row, so the text box does
            // not act on it as well.
            if (Editor_KeyDown(k)) k = 0;
        };
    }
    txtOffset.LostFocus = [this] { txtOffset_LostFocus(); };
    txtLength.LostFocus = [this] { txtLength_LostFocus(); };
    for (forms::TextBox* box : {&txtOffset, &txtLength}) forms::SettleWhenLeftEmpty(*box);
    opPrimary.on(&forms::Control::GotFocus, [this](int i) { opPrimary_GotFocus(i); });
    opPrimary.on(&forms::Control::Click, [this](int i) {
        // The eight options share one name, so the test holds for whichever of them has the focus;
        // the index is what gets stored as the key.
        if (Active(opPrimary(i))) StoreByte(Rec().Primary_Key, i);
    });
    opPrimary.on(&forms::Control::LostFocus, [this](int i) { opPrimary_LostFocus(i); });
    for (int i = 0; i < kFields; ++i)
        opPrimary(i).KeyDown = [this, i](int& k, int) {
            if (opPrimary_KeyDown(i, k)) k = 0;
        };

    // Delimiter: the editor wires its three controls; the Tab path out of the character box is the page's.
    txtChar.LostFocus = [this] {
        if (forms::GetKeyState(forms::key::Tab) >= 0) return;
        // The character box is enabled in delimited mode, where offsets are not edited, so Tab
        // enters the grid at the first length. The grid's GotFocus then opens that cell.
        MSHFgd.setRow(1);
        MSHFgd.setCol(ColLength);
        MSHFgd.SetFocus();
    };

    // Data options and actions.
    chkReadOnce.GotFocus = [this] {
        ActiveControlName = chkReadOnce.Name();
        PutAfter(chkLookupUpdate, chkReadOnce);
    };
    chkReadOnce.Click = [this] { chkReadOnce_Click(); };
    chkReadOnce.LostFocus = [this] {
        if (forms::GetKeyState(forms::key::Tab) < 0) chkLookupUpdate.SetFocus();
    };
    chkLookupUpdate.GotFocus = [this] {
        ActiveControlName = chkLookupUpdate.Name();
        // The stored byte serves as an index into the three options, so a value above 2 is brought
        // down to the last one.
        PutAfter(optWrongFormat(std::min<int>(Rec().Action_When_Wrong_Format, 2)), chkLookupUpdate);
    };
    chkLookupUpdate.Click = [this] {
        if (Active(chkLookupUpdate)) StoreByte(Rec().Allow_Upload, chkLookupUpdate.Value());
    };
    chkLookupUpdate.LostFocus = [this] {
        if (forms::GetKeyState(forms::key::Tab) >= 0) return;
        forms::OptionButton& op = optWrongFormat(std::min<int>(Rec().Action_When_Wrong_Format, 2));
        op.setTabStop(true);
        op.SetFocus();
    };
    optWrongFormat.on(&forms::Control::GotFocus, [this](int) {
        ActiveControlName = "optWrongFormat";
        // Each option goes directly behind chkLookupUpdate and pushes the earlier ones back, so
        // placing 2, 1, 0 gives the tab order 0, 1, 2. The chosen no-match option then follows
        // option 2.
        for (int k = 2; k >= 0; --k) PutAfter(optWrongFormat(k), chkLookupUpdate);
        PutAfter(optNoMatch(std::min<int>(Rec().Action_When_No_Match, 5)), optWrongFormat(2));
    });
    optWrongFormat.on(&forms::Control::Click, [this](int k) {
        if (Active(optWrongFormat(k))) StoreByte(Rec().Action_When_Wrong_Format, k);
    });
    optWrongFormat.on(&forms::Control::LostFocus, [this](int) {
        if (forms::GetKeyState(forms::key::Tab) < 0) optNoMatch(std::min<int>(Rec().Action_When_No_Match, 5)).SetFocus();
    });
    optNoMatch.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "optNoMatch"; });
    optNoMatch.on(&forms::Control::Click, [this](int k) {
        if (Active(optNoMatch(k))) StoreByte(Rec().Action_When_No_Match, k);
    });
    optNoMatch.on(&forms::Control::LostFocus, [](int) { TabToProjectTree(); });
}

// ---- record access --------------------------------------------------------------------------

SXLookupRecord& ucLookup::Rec() { return State().SX.Lookup[std::clamp<int>(Lookup_Index, 0, kSXLookups - 1)]; }

// The count comes from the text box, not from the record, limited to 0-8 so that it can index the
// field arrays. While BindValue runs it still gives the previous table's count until txtNumber is
// set.
int ucLookup::ShownCount() const { return std::clamp(Number(txtNumber.Text()), 0, kFields); }

// Has the startup page refresh its lookup prompt after a count change; does nothing while the page
// has no host or the host has no startup page.
void ucLookup::SetLookupPromt() {
    if (PageHost* host = Host())
        if (StartupPage* startup = host->Startup()) startup->SetLookupPromt();
}

void ucLookup::SetCellColour(int row, int col, bool black) {
    MSHFgd.setCellForeColor(row, col, CellColour(black));
}

// In delimited mode the length is an upper limit, in fixed mode the exact size, and the column
// header tells which. It depends on the selected layout option, so that must be set first.
void ucLookup::SetLengthHeader() {
    MSHFgd.setTextMatrix(0, ColLength, Delimited()
                                           ? LangText("Lookup Table", "MSHFlexGrid Maximum Length", "Maximum Length")
                                           : LangText("Lookup Table", "MSHFlexGrid Length", "Length"));
}

// ---- contract -------------------------------------------------------------------------------

void ucLookup::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

void ucLookup::Bind_Language() {
    auto text = [](const char* key, const char* def) { return LangText("Lookup Table", key, def); };
    lblNumber.setCaption(text("Label Number of Fields", "Number of fields:"));
    fraField.setCaption(text("Frame Field Property", "Field Property"));
    optField(0).setCaption(text("Option Field Fixed length", "Fixed length"));
    optField(1).setCaption(text("Option Field Delimiter", "Delimiter:"));
    lblValue.setCaption(text("Label Field Delimiter Value", "Value"));
    lblChar.setCaption(text("Label Field Delimiter Char", "Char"));
    MSHFgd.setTextMatrix(0, ColField, text("MSHFlexGrid Field", "Field"));
    MSHFgd.setTextMatrix(0, ColOffset, text("MSHFlexGrid Offset", "Offset"));
    SetLengthHeader(); // the shown mode's header, not always "Maximum Length"
    MSHFgd.setTextMatrix(0, ColPrimary, text("MSHFlexGrid Primary Key", "Primary Key"));
    fraWrongFormat.setCaption(text("Frame Wrong Format", "Action when the format of record is wrong"));
    const char* const wrong[] = {"Stop the download process", "Truncate / Reformat the record", "Skip the record"};
    // The option's index completes the language key, as in "Option Wrong Format0", so the order of
    // the defaults must match the stored action codes.
    for (int k = 0; k < 3; ++k)
        optWrongFormat(k).setCaption(LangText("Lookup Table", "Option Wrong Format" + Digits(k), wrong[k]));
    fraNoMatch.setCaption(text("Frame No Match", "Action when the input has no match"));
    // In a caption "&&" shows as one ampersand; a single one would mark an access key.
    const char* const noMatch[] = {"Continue",         "Show warning message",           "Insert to lookup file",
                                   "Show warning message && insert", "Clear the screen", "Show warning && clear screen"};
    for (int k = 0; k < 6; ++k)
        optNoMatch(k).setCaption(LangText("Lookup Table", "OptionButton No Match" + Digits(k), noMatch[k]));
    fraData.setCaption(text("Frame Data", "Lookup data"));
    chkReadOnce.setCaption(text("Check Read once", "Only read data once"));
    chkLookupUpdate.setCaption(text("Check Lookup uploaded", "Lookup data can be uploaded"));
}

void ucLookup::BindValue() {
    for (forms::TextBox* box : {&txtOffset, &txtLength}) {
        box->setVisible(false);
        box->setEnabled(false);
    }
    // With no active name, the Click and Change handlers set off below refresh the page without
    // taking the loaded values for edits.
    ActiveControlName.clear();
    SXLookupRecord& t = Rec();

    // The table's own mode first, so that the field-count refresh below works in it.
    if (t.Delimiter != 0) {
        optField(1).setValue(true);
        delimiter.Show(t.Delimiter);
    } else {
        optField(0).setValue(true);
        delimiter.Show(DelimiterEditor::kComma);
    }
    // Called directly, so that the enabled state, header and colours are renewed even when the
    // option was already selected and setting it changes nothing.
    optField_Click(Delimited() ? 1 : 0);

    for (int r = 1; r <= kFields; ++r) {
        MSHFgd.setTextMatrix(r, ColField, Digits(r));
        MSHFgd.setTextMatrix(r, ColOffset, Digits(t.FieldOffset[r - 1]));
        MSHFgd.setTextMatrix(r, ColLength, Digits(t.FieldLength[r - 1]));
    }

    // Range corrections, written without marking the project modified.
    if (t.Primary_Key > kFields - 1) t.Primary_Key = kFields - 1;
    // The key has just been limited to 0-7, which keeps this index inside the option array.
    opPrimary(t.Primary_Key).setValue(true);
    if (t.Action_When_Wrong_Format > 2) t.Action_When_Wrong_Format = 2;
    optWrongFormat(t.Action_When_Wrong_Format).setValue(true);
    if (t.Read_Once > 1) t.Read_Once = 1;
    chkReadOnce.setValue(t.Read_Once);
    // Reading once leaves the two insert actions, 2 and 3, so 0 or 1 becomes 2 and 4 or 5 becomes
    // 3. These are the options chkReadOnce_Click leaves enabled.
    if (t.Read_Once == 1) t.Action_When_No_Match = std::clamp<std::uint8_t>(t.Action_When_No_Match, 2, 3);
    else if (t.Action_When_No_Match > 5) t.Action_When_No_Match = 5;
    optNoMatch(t.Action_When_No_Match).setValue(true);
    if (t.Allow_Upload > 1) t.Allow_Upload = 1;
    chkLookupUpdate.setValue(t.Allow_Upload);

    // The field count last: its refresh enables, colours and corrects the record length.
    const std::string count = Digits(t.Number_of_Fields);
    udNumber.setValue(std::min<int>(t.Number_of_Fields, kFields));
    // Setting an equal text raises no Change. When two tables in turn have the same count, the
    // direct call keeps the second from showing the first one's colours and enabled state.
    if (txtNumber.Text() != count) txtNumber.setText(count);
    else txtNumber_Change();

    // The GotFocus handlers keep moving controls about in the tab order, so each binding puts the
    // count box back in front.
    txtNumber.setTabIndex(0);
    txtNumber.setTabStop(true);
}

// The page refuses to be left just when txtValue has the focus and the delimiter editor rejects
// its content. The other editors store at every change and have nothing to commit here.
bool ucLookup::CommitOpenEdit() { return !(txtValue.hasFocus() && delimiter.RefuseCarriageReturn()); }

// ---- field count ----------------------------------------------------------------------------

void ucLookup::txtNumber_Change() {
    // Keeping the whole text selected makes the next digit replace the count: 3 followed by 5
    // gives 5, not 35.
    SelectAll(txtNumber);
    int n = std::max(Number(txtNumber.Text()), 0);
    // When 9 is typed, setting the text to 8 runs this method again; the box is still the active
    // control, so that inner call stores 8 and refreshes the page. This call must then stop, or it
    // would go on with 9.
    if (n > kFields) {
        udNumber.setValue(kFields);
        txtNumber.setText(Digits(kFields)); // its Change goes on with 8
        return;
    }
    SXLookupRecord& t = Rec();
    if (Active(txtNumber) && n != t.Number_of_Fields) {
        t.Number_of_Fields = static_cast<std::uint8_t>(n);
        udNumber.setValue(n);
        State().PjtModified = 1;
        SetLookupPromt();
    }
    RaiseUsedChange(t.Number_of_Fields != 0);
    // Holds the number of fields, not just a flag, and is updated while binding too. The index is
    // limited as in Rec, so both refer to the same table.
    State().LookupUsed[std::clamp<int>(Lookup_Index, 0, kSXLookups - 1)] = static_cast<std::uint8_t>(n);

    if (n > 0) {
        MSHFgd.setEnabled(true);
        MSHFgd.setForeColorFixed(kEditableCell);
        fraField.setEnabled(true);
        optField(0).setEnabled(true);
        optField(1).setEnabled(true);
        // Used here as a refresh: the active name is not that of the layout options, so nothing is
        // stored in Delimiter.
        optField_Click(Delimited() ? 1 : 0);
        EnableOptions(true);
        // Must follow EnableOptions, which enables all six no-match options; this call then
        // disables those that reading once rules out.
        chkReadOnce_Click();
    } else {
        udNumber.setValue(0);
        // Any other text that counts as zero, such as an emptied box, is replaced by "0". The
        // Change this raises completes the work, so this call ends.
        if (txtNumber.Text() != "0") {
            txtNumber.setText("0");
            return;
        }
        SelectAll(txtNumber);
        MSHFgd.setEnabled(false);
        MSHFgd.setForeColorFixed(kNotEditableCell);
        for (int c = 0; c < 4; ++c) SetCellColour(0, c, false);
        fraField.setEnabled(false);
        optField(0).setEnabled(false);
        optField(1).setEnabled(false);
        EnableOptions(false);
    }
    // Runs after optField_Click and has the last word on the field rows. With 3 fields in
    // delimited mode, rows 1-3 are black except for the offset, and rows 4-8 are grey with their
    // key options disabled.
    for (int r = 1; r <= kFields; ++r) {
        const bool used = r <= n;
        for (int c = 0; c < 4; ++c) SetCellColour(r, c, used && !(c == ColOffset && Delimited()));
        opPrimary(r - 1).setEnabled(used);
    }
    if (Delimited()) {
        txtOffset.setVisible(false);
        txtOffset.setEnabled(false);
    } else {
        UpdateRecordLength();
    }
}

void ucLookup::udNumber_Change() {
    if (Active(udNumber)) {
        const int n = udNumber.Value();
        // The record is written before the text, because txtNumber_Change reads the stored count
        // to report whether the table is in use. Its own storing is skipped, as udNumber is the
        // active control, so the prompt is refreshed here.
        const bool changed = StoreByte(Rec().Number_of_Fields, n);
        txtNumber.setText(Digits(n));
        if (changed) SetLookupPromt();
    }
    RaiseUsedChange(Rec().Number_of_Fields != 0);
}

void ucLookup::EnableOptions(bool on) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{&fraData, &chkReadOnce, &chkLookupUpdate,
                                                                    &fraWrongFormat, &fraNoMatch})
        c->setEnabled(on);
    for (auto* o : optWrongFormat) o->setEnabled(on);
    for (auto* o : optNoMatch) o->setEnabled(on);
}

// Prepares where Tab goes next: to the delimiter value in delimited mode, else to the offset of
// field 1. With a count of 0 the grid is left out, since it has no cell to open.
void ucLookup::optField_GotFocus() {
    ActiveControlName = "optField";
    if (Delimited()) {
        txtValue.setTabStop(true);
        PutAfter(txtValue, optField(1));
    } else if (ShownCount() > 0) {
        MSHFgd.setRow(1);
        MSHFgd.setCol(ColOffset);
        MSHFgd.setTabStop(true);
        PutAfter(MSHFgd, optField(0));
    }
}

// Serves both as the Click handler and as a refresh called by BindValue and txtNumber_Change. The
// part up to the Active test just redraws; the part below it stores the user's choice.
void ucLookup::optField_Click(int index) {
    const bool delimited = index == 1;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblValue, &txtValue, &udValue, &lblChar, &txtChar})
        c->setEnabled(delimited);
    SetLengthHeader();
    const int n = ShownCount();
    if (delimited) {
        for (int r = 0; r <= n; ++r) SetCellColour(r, ColOffset, false);
    } else {
        for (int r = 0; r <= n; ++r)
            for (int c = 0; c < 4; ++c) SetCellColour(r, c, true);
    }
    if (!Active(optField(index))) return;
    SXLookupRecord& t = Rec();
    if (delimited) {
        StoreByte(t.Delimiter, delimiter.ShownCode());
    } else {
        StoreByte(t.Delimiter, 0);
        // The fixed layout's length, not the one the delimited save would write.
        UpdateRecordLength();
    }
}

// ---- cells ----------------------------------------------------------------------------------

void ucLookup::OpenEditor(forms::TextBox& box) {
    const bool wasEnabled = box.Enabled();
    // The box must be enabled before it is opened, as a disabled control cannot take the focus.
    box.setEnabled(true);
    if (!editors.open(box)) box.setEnabled(wasEnabled); // the one Enter closes stays as it left
}

void ucLookup::OpenCell() {
    const int r = MSHFgd.Row(), c = MSHFgd.Col();
    // The header row, rows beyond the field count and the field-number column have no editor, so a
    // click or an arrow key that lands there opens nothing.
    if (r < 1 || r > ShownCount() || c < 1) return;
    if (c == ColOffset) {
        if (Delimited()) return;
        OpenEditor(txtOffset);
    } else if (c == ColLength) {
        OpenEditor(txtLength);
    } else {
        // A key beyond the fields (the count was lowered since) enters at field 1.
        int key = Rec().Primary_Key;
        if (key >= ShownCount()) key = 0;
        // Whichever row was clicked, the focus goes to the current key's option: with key 2, a
        // click on row 5 leads to row 3. Entering the column therefore does not change the key.
        MSHFgd.setRow(key + 1);
        opPrimary(key).SetFocus();
    }
}

void ucLookup::Editor_GotFocus(forms::TextBox& box) {
    ActiveControlName = box.Name();
    box.setText(MSHFgd.TextMatrix(MSHFgd.Row(), MSHFgd.Col()));
    SelectAll(box);
    editors.putGridAfter(box);
    // Tab out of the length box has to reach the grid, whose GotFocus opens the cell that
    // txtLength_LostFocus has selected.
    if (&box == &txtLength) MSHFgd.setTabStop(true);
}

void ucLookup::Editor_Change(forms::TextBox& box) {
    if (forms::TypingIntoEmpty(box)) return; // the next digit is the value
    const int v = Number(box.Text());
    // Values are kept within 1-255. A correction changes the text and so runs this method again
    // with the valid number, which is why the outer call returns at once: 0 becomes 1 and 300
    // becomes 255.
    if (v < 1) {
        box.setText("1");
        return;
    }
    if (v > 255) {
        box.setText("255");
        return;
    }
    const int r = MSHFgd.Row();
    if (r < 1 || r > kFields) return;
    const bool offset = &box == &txtOffset;
    const int col = offset ? ColOffset : ColLength;
    std::uint8_t& stored = offset ? Rec().FieldOffset[r - 1] : Rec().FieldLength[r - 1];
    // The grid gets the new number before the check, because CheckOffsetLength reads the grid and
    // not the record.
    MSHFgd.setTextMatrix(r, col, box.Text());
    if (CheckOffsetLength()) {
        if (Active(box)) StoreByte(stored, v);
    } else {
        // The record still holds the last accepted number, and box and cell go back to it before
        // the message opens. With offset 200, typing 60 as the length first stores 6 (206), then
        // 60 gives 260 and the box returns to 6.
        box.setText(Digits(stored));
        MSHFgd.setTextMatrix(r, col, Digits(stored));
        forms::MsgBox(ReplaceLineMarks(cp::fromUtf8(LangText(
                          "Lookup Table", "Wrong Total of Offset and Length",
                          "Warning!!vbCrLfTotal of Offset and Length value must be less than 255 !!"))),
                      forms::mb::OKOnly | forms::mb::Exclamation);
        SelectAll(box);
    }
    UpdateRecordLength();
}

bool ucLookup::Editor_KeyDown(int keyCode) {
    const int r = MSHFgd.Row();
    // Up from row 1 reaches the header row, where OpenCell opens no editor and the focus stays on
    // the grid.
    if (keyCode == forms::key::Up) MSHFgd.setRow(std::max(r - 1, 0));
    else if (keyCode == forms::key::Down) MSHFgd.setRow(std::min(r + 1, kFields)); // row 8 stays on row 8
    else return false;
    MSHFgd.SetFocus();
    return true;
}

void ucLookup::txtOffset_LostFocus() {
    txtOffset.setVisible(false);
    txtOffset.setEnabled(false);
    // The grid follows this box in the tab order, so moving the column now makes its GotFocus open
    // the length of the same field.
    if (forms::GetKeyState(forms::key::Tab) < 0) MSHFgd.setCol(ColLength);
}

void ucLookup::txtLength_LostFocus() {
    UpdateRecordLength();
    if (forms::GetKeyState(forms::key::Tab) < 0) {
        const int r = MSHFgd.Row();
        // After the last field in use Tab goes on to the key column. With 3 fields, Tab on row 3
        // leads to the key, and on row 2 to row 3, at its offset in fixed mode or its length in
        // delimited mode.
        if (r == ShownCount() || r == kFields) {
            MSHFgd.setCol(ColPrimary);
        } else {
            MSHFgd.setRow(r + 1);
            MSHFgd.setCol(Delimited() ? ColLength : ColOffset);
        }
    }
    txtLength.setVisible(false);
    txtLength.setEnabled(false);
}

bool ucLookup::CheckOffsetLength() {
    const int r = MSHFgd.Row();
    // In fixed mode each field is checked by itself, so just the current row counts. Offset 200
    // with length 55 gives 255 and passes; length 56 does not.
    if (!Delimited()) return Number(MSHFgd.TextMatrix(r, ColOffset)) + Number(MSHFgd.TextMatrix(r, ColLength)) <= 255;
    // A delimited record: the N lengths and the N - 1 delimiters between them.
    const int n = ShownCount();
    int total = n > 0 ? n - 1 : 0;
    // All lengths count together here, so raising one can fail because of the others: 100, 100 and
    // 53 with two delimiters make 255 and pass, while 54 in place of 53 fails.
    for (int f = 1; f <= n; ++f) total += Number(MSHFgd.TextMatrix(f, ColLength));
    return total <= 255;
}

void ucLookup::UpdateRecordLength() {
    // A delimited table's length is the save's (PrepareSXSave), from its lengths alone.
    if (Delimited()) return;
    const SXLookupRecord& t = Rec();
    int m = 0;
    // The record ends where its furthest field ends, so this takes the maximum and not a sum;
    // fields may overlap or stand in any order. Offset 10 with length 5 and offset 40 with length
    // 8 give 48. Fields beyond the count are ignored, though their values stay in the record.
    for (int f = 0; f < ShownCount(); ++f) m = std::max(m, t.FieldOffset[f] + t.FieldLength[f]);
    StoreByte(Rec().RecordLength, std::min(m, 255)); // a damaged total gives the largest length
}

void ucLookup::opPrimary_GotFocus(int index) {
    ActiveControlName = "opPrimary";
    // Keeps the grid's current cell in step when the option gets the focus by mouse, Tab or arrow
    // key.
    MSHFgd.setRow(index + 1);
    MSHFgd.setCol(ColPrimary);
    opPrimary(index).setBackColor(kPrimaryFocus);
    PutAfter(chkReadOnce, opPrimary(index));
}

void ucLookup::opPrimary_LostFocus(int index) { opPrimary(index).setBackColor(forms::color::ButtonFace); }

bool ucLookup::opPrimary_KeyDown(int index, int keyCode) {
    // The arrows move the focus between the options of the fields in use, round from the first
    // to the last; the key itself stays as it is until the user selects another option.
    const int n = ShownCount();
    if (n < 1 || (keyCode != forms::key::Up && keyCode != forms::key::Down)) return false;
    const int step = keyCode == forms::key::Up ? -1 : 1;
    // An index beyond the fields in use counts as the last one. Adding n before the second
    // remainder is needed because % keeps the sign in C++: with 3 fields, Up from option 0 gives
    // -1, then 2.
    opPrimary(((std::min(index, n - 1) + step) % n + n) % n).SetFocus();
    return true;
}

// ---- data options ---------------------------------------------------------------------------

void ucLookup::chkReadOnce_Click() {
    const bool once = chkReadOnce.Value() == 1;
    // A table that is read once allows just the two insert actions, 2 and 3.
    for (int k = 0; k < 6; ++k) optNoMatch(k).setEnabled(!once || k == 2 || k == 3);
    if (!Active(chkReadOnce)) return;
    SXLookupRecord& t = Rec();
    StoreByte(t.Read_Once, chkReadOnce.Value());
    if (once && t.Action_When_No_Match != 2 && t.Action_When_No_Match != 3) {
        optNoMatch(2).setValue(true);
        // Stored explicitly, because the active name is that of chkReadOnce and the Click handler
        // of optNoMatch would not store the option selected here. A previous action of 4, for
        // example, becomes 2.
        StoreByte(t.Action_When_No_Match, 2);
    }
}

CORVANE_REGISTER_PAGE(PageId::ucLookup, ucLookup)

} // namespace designer
