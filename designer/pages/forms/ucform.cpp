/*
 * Edits one form of the project: a grid of eight input lines plus the form's keys, font, lookup
 * table and time stamp position. BindValue brings the record that Form_Index names into the
 * controls, and their handlers write changes straight back into it. Cells are edited by floating
 * controls laid over the grid, which the editors object opens, commits and hides.
 * ActiveControlName ties this together: focus handlers set it, the binding methods clear it, and
 * the storing handlers test it through Active, so that filling a control from code is not taken
 * for an edit.
 */
#include "designer/pages/forms/ucform.h"

#include <algorithm>
#include <array>

#include "designer/pages/forms/line_types.h"
#include "designer/pages/forms/lookup_properties.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/show_date_time.h"
#include "designer/pages/forms/time_stamp.h"
#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/defaults_sx.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;
using namespace formlines;

namespace {

// Column widths of the grid, columns 0-8; every row is 315 twips high.
constexpr std::array<int, 9> kColWidth{250, 400, 1335, 1835, 985, 802, 802, 1300, 875};
constexpr int kRowHeight = 315;

// Grid columns of a line.
enum Col { ColLine = 1, ColType = 2, ColPrompt = 3, ColInput = 4, ColMin = 5, ColMax = 6, ColLookup = 7, ColMore = 8 };

// The position in this table is the data type code stored in the record and also the list index in
// cmbData. Bind_Language reads it up to kSXMaxDataType, so raising that constant needs a further
// entry here.
const char* const kDataTypeDefaults[15] = {"Null",    "Text",      "Integer", "Real",   "Auto(+/-)",
                                           "Boolean", "Lookup",    "Fixed Data", "Prompt", "Counter",
                                           "Pass down", "Extension", "Pause",   "Date",   "Time"};
const char* const kRecordDefaults[8] = {"Save into data file", "Update lookup table", "Save & update",
                                        "Pass Down",           "Output Record",       "Output Screen",
                                        "Save & Output Record", "Save & Output Screen"};
const char* const kInputDefaults[3] = {"Scanner", "Keypad", "Both"};
const char* const kOrdinals[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};

// Entry k (0-24) of the lookup-field list.
std::string LookupFieldEntry(int k) {
    std::string def = "Null";
    // The 24 fields are three runs of eight, told apart by the prefix: k = 3 gives "3rd Field", k
    // = 10 gives "-2nd Field" and k = 17 gives "+1st Field". Entry 0 keeps "Null".
    if (k >= 1) def = std::string(k <= 8 ? "" : k <= 16 ? "-" : "+") + kOrdinals[(k - 1) % 8] + " Field";
    return LangText("Form", "ComboBox Lookup" + std::to_string(k), def);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucForm::ucForm() {
    setGeometry({0, 0, 8775, 6480});

    // Grid set-up: 9 x 9 cells, the header row and the line-number column fixed.
    MSHFgd.setRows(9);
    // The size comes before the widths, heights and cell texts, which address rows and columns by
    // index.
    MSHFgd.setCols(9);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    for (int c = 0; c < 9; ++c) MSHFgd.setColWidth(c, kColWidth[c]);
    for (int r = 0; r < 9; ++r) MSHFgd.setRowHeight(r, kRowHeight);
    MSHFgd.setFixedAlignment(ColLine, forms::FlexGrid::AlignCenterCenter);
    MSHFgd.setColAlignment(ColLine, forms::FlexGrid::AlignCenterCenter);
    for (int r = 1; r <= 8; ++r) MSHFgd.setTextMatrix(r, ColLine, std::to_string(r));

    // "More..." over column 8 of each line row: 20 twips left of the cell, 10 above it.
    int moreLeft = 0;
    // Columns 0 to 7 add up to 7709 twips, so the buttons start 7689 twips right of the grid's
    // left edge. The buttons do not follow the grid, so they depend on these fixed widths and
    // heights.
    for (int c = 0; c < ColMore; ++c) moreLeft += kColWidth[c];
    for (int i = 0; i < 8; ++i)
        btnMore(i).setGeometry({kGridLeft + moreLeft - 20, kGridTop + (i + 1) * kRowHeight - 10, 875, 315});

    // These lists take no free text, so the list index alone says what was chosen and can be
    // stored as the code.
    for (auto* list : {&cmbEsc, &cmbNext, &cmbRecord, &cmbData, &cmbInput, &cmbLookup})
        list->setStyle(forms::ComboBox::DropDownList);
    for (auto* list : cmbFN) list->setStyle(forms::ComboBox::DropDownList);
    // Two digits are enough, since CommitLength brings a typed maximum above 80 down to 80.
    txtMin.setMaxLength(2);
    txtMax.setMaxLength(2);

    // The floating editors of columns 2-7: what each shows of its line when it opens, and what it
    // stores back when it is committed. The Tab walk runs over columns 2-8 of the line rows.
    editors.add(
        ColType, cmbData,
        [this](int row) {
            // PrevDataType takes the type shown at opening, which cmbData_Click later compares
            // with the new choice to see whether the line became used or unused.
            ShowEntry(cmbData, LineType(row - 1));
            PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
        },
        [this](int row) { CommitListEditor(cmbData, LineRow(row), ColType, Rec().Data_Type); });
    editors.add(
        ColPrompt, txtPrompt, [this](int row) { txtPrompt.setText(cp::toUtf8(Rec().Prompt[row - 1].text())); },
        [this](int r) {
            const int row = LineRow(r);
            FixStr<21>& prompt = Rec().Prompt[row - 1];
            // The record holds code page bytes while the box works in UTF-8. The cell is then
            // filled from the record, so it shows the prompt as it was stored.
            prompt.set(cp::fromUtf8(txtPrompt.Text()));
            MSHFgd.setTextMatrix(row, ColPrompt, cp::toUtf8(prompt.text()));
        });
    // A stored input type above 2 is shown as the last entry: a 7 opens the list on entry 2.
    editors.add(
        ColInput, cmbInput, [this](int row) { ShowEntry(cmbInput, std::min<int>(Rec().Input_Type[row - 1], 2)); },
        [this](int row) { CommitListEditor(cmbInput, LineRow(row), ColInput, Rec().Input_Type); });
    editors.add(
        ColMin, txtMin, [this](int row) { txtMin.setText(Digits(Rec().Min_Len[row - 1])); },
        [this](int row) { CommitLengthEditor(txtMin, LineRow(row), ColMin); });
    editors.add(
        ColMax, txtMax, [this](int row) { txtMax.setText(Digits(Rec().Max_Len[row - 1])); },
        [this](int row) { CommitLengthEditor(txtMax, LineRow(row), ColMax); });
    // The choice of lookup fields depends on the line's data type, so the list is rebuilt before
    // an entry is selected, and the stored code is held to the last entry that type offers.
    editors.add(
        ColLookup, cmbLookup,
        [this](int row) {
            const int t = LineType(row - 1);
            FillLookupFieldList(t);
            ShowEntry(cmbLookup, std::min<int>(Rec().Lookup_Field[row - 1], LookupFieldCount(t) - 1));
        },
        [this](int row) { CommitListEditor(cmbLookup, LineRow(row), ColLookup, Rec().Lookup_Field); });
    editors.setTabCells(1, ColType, ColMore);

    // Page.
    ExitFocus = [this] { DropValue(); };

    // Grid and its editors.
    MSHFgd.Click = [this] { MSHFgd_Click(); };
    MSHFgd.GotFocus = [this] { MSHFgd_GotFocus(); };
    cmbData.GotFocus = [this] { cmbData_GotFocus(); };
    // Losing the focus just hides the list; a choice made by the user has already reached the
    // record in cmbData_Click.
    cmbData.LostFocus = [this] { cmbData.setVisible(false); };
    cmbData.Click = [this] { cmbData_Click(); };
    txtPrompt.GotFocus = [this] { EditorGotFocus(txtPrompt); };
    txtPrompt.Change = [this] { txtPrompt_Change(); };
    txtPrompt.LostFocus = [this] { txtPrompt.setVisible(false); };
    cmbInput.GotFocus = [this] { EditorGotFocus(cmbInput); };
    cmbInput.Click = [this] { cmbInput_Click(); };
    txtMin.GotFocus = [this] { EditorGotFocus(txtMin); };
    txtMin.KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
    // The cancel argument is left alone: a length out of range is corrected, and the focus is not
    // held in the box.
    txtMin.Validate = [this](bool&) { CommitLength(txtMin); };
    txtMax.GotFocus = [this] { EditorGotFocus(txtMax); };
    txtMax.KeyPress = [](int& k) { DigitsOnlyKeyPress(k, true); };
    txtMax.Validate = [this](bool&) { CommitLength(txtMax); };
    cmbLookup.GotFocus = [this] { EditorGotFocus(cmbLookup); };
    cmbLookup.Click = [this] { cmbLookup_Click(); };
    btnMore.on(&forms::Control::GotFocus, [this](int i) { btnMore_GotFocus(i); });
    btnMore.on(&forms::Control::Click, [this](int i) { btnMore_Click(i); });

    // Form-level settings.
    auto gotFocusThenDrop = [this](forms::Control& c) {
        c.GotFocus = [this, &c] {
            ActiveControlName = c.Name();
            DropValue();
        };
    };
    gotFocusThenDrop(cmbEsc);
    gotFocusThenDrop(cmbNext);
    gotFocusThenDrop(cmbRecord);
    // An index of -1 means that nothing is selected and is not stored, so the record keeps its
    // byte.
    cmbEsc.Click = [this] { if (Active(cmbEsc) && cmbEsc.ListIndex() >= 0) StoreByte(Rec().Esc, cmbEsc.ListIndex()); };
    cmbNext.Click = [this] {
        if (Active(cmbNext) && cmbNext.ListIndex() >= 0) StoreByte(Rec().Next_Screen, cmbNext.ListIndex());
    };
    cmbRecord.Click = [this] {
        if (Active(cmbRecord) && cmbRecord.ListIndex() >= 0) StoreByte(Rec().Record, cmbRecord.ListIndex());
    };
    cmbFN.on(&forms::Control::GotFocus, [this](int) {
        // Tab from FN+4 enters the grid at the data type of line 1.
        ActiveControlName = "cmbFN";
        editors.putGridAfter(cmbFN(3));
        // An editor on the last visible row may have taken the grid out of the tab order, so it is
        // put back here, and the old tab position is cleared to let the walk start afresh.
        MSHFgd.setTabStop(true);
        editors.clearTabPos();
    });
    cmbFN.on(&forms::Control::Click, [this](int i) {
        if (Active(cmbFN(i)) && cmbFN(i).ListIndex() >= 0) StoreByte(Rec().FNBranch[i], cmbFN(i).ListIndex());
    });
    opFont.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opFont"; });
    // The press comes before the click, so an open editor is committed into its line before
    // opFont_Click cuts prompts and recolours rows.
    opFont.on(&forms::Control::MouseDown, [this](int, int, int, float, float) { DropValue(); });
    opFont.on(&forms::Control::Click, [this](int i) { opFont_Click(i); });
    opLookup.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opLookup"; });
    opLookup.on(&forms::Control::MouseDown, [this](int, int, int, float, float) { DropValue(); });
    opLookup.on(&forms::Control::Click, [this](int i) { opLookup_Click(i); });
    opTimeStamp.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opTimeStamp"; });
    opTimeStamp.on(&forms::Control::Click, [this](int i) {
        // The option's index is the stored code: 0 for no stamp, 1 for the front of the record, 2
        // for its end.
        if (Active(opTimeStamp(i))) StoreByte(Rec().TimeStamp.Stamp_Position, i);
    });
    cmdTimestamp.GotFocus = [this] { ActiveControlName = cmdTimestamp.Name(); };
    cmdTimestamp.Click = [this] { cmdTimestamp_Click(); };

    // "Reset All Fields".
    btnInit.GotFocus = [this] {
        ActiveControlName = btnInit.Name();
        DropValue();
    };
    btnInit.Click = [this] {
        if (Active(btnInit)) RaiseReset();
    };
    btnInit.LostFocus = [this] { btnInit_LostFocus(); };
}

// ---- record access --------------------------------------------------------------------------

SXFormRecord& ucForm::Rec() {
    // Returns the live record, so a write through it changes the project at once. An index out of
    // range falls to the nearest form, for example -1 to form 0.
    return State().SX.Form[std::clamp<int>(Form_Index, 0, kSXForms - 1)];
}

// Reduces the font to 0 or 1 even before BindValue has repaired the byte. The expression 8 - 4 *
// FontIndex(), used throughout the page, relies on that to give 8 rows for the small font and 4
// for the large one.
int ucForm::FontIndex() { return Rec().Font >= 1 ? 1 : 0; }

int ucForm::LineType(int line) { return Rec().dataType(line); }

// ---- contract -------------------------------------------------------------------------------

void ucForm::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

// The captions depend on the terminal type as well as the language, which is why BindValue calls
// this too.
void ucForm::SetFontCaptions() {
    if (State().TerminalType == kTypeS) {
        opFont(0).setCaption(LangText("Form", "Option Small Font1", "Small (16 chars x 8 lines)"));
        opFont(1).setCaption(LangText("Form", "Option Large Font2", "Large (12 chars x 4 lines)"));
    } else {
        opFont(0).setCaption(LangText("Form", "Option Small Font3", "Small (20 chars x 8 lines)"));
        opFont(1).setCaption(LangText("Form", "Option Large Font4", "Large (15 chars x 4 lines)"));
    }
}

// Replaces the texts and refills the lists. Clearing a list loses its selection; open list editors
// get theirs back here, while the record and function key lists need a BindValue afterwards.
void ucForm::Bind_Language() {
    // Refilling the lists selects from code; whatever has the focus, that is never an edit.
    const std::string active = ActiveControlName;
    ActiveControlName.clear();

    fraAction.setCaption(LangText("Form", "Frame Action", "Action"));
    lblNext.setCaption(LangText("Form", "Label Next", "Next:"));
    lblEsc.setCaption(LangText("Form", "Label Esc", "Esc:"));
    lblRecord.setCaption(LangText("Form", "Label Record", "Record:"));
    fraFont.setCaption(LangText("Form", "Frame Font", "Font"));
    SetFontCaptions();
    fraTimeStamp.setCaption(LangText("Form", "Frame Time Stamp", "Date && Time Format"));
    opTimeStamp(0).setCaption(LangText("Form", "Option Time Stamp Item1", "No Time Stamp"));
    opTimeStamp(1).setCaption(LangText("Form", "Option Time Stamp Item2", "Add to front of record"));
    opTimeStamp(2).setCaption(LangText("Form", "Option Time Stamp Item3", "Append to end of record"));
    cmdTimestamp.setCaption(LangText("Form", "Buttom Time Stamp Custom", "Date && Time Format"));
    fraLookup.setCaption(LangText("Form", "Frame Lookup", "Lookup table"));
    opLookup(0).setCaption(LangText("Form", "OptionButton Lookup1", "No Lookup"));
    const std::string table = LangText("Lookup Table", "Default Lookup Table Name", "Tbl");
    // Option 0 is "No Lookup", so option t stands for table t and its index can be stored in
    // Lookup unchanged.
    for (int t = 1; t <= 3; ++t) opLookup(t).setCaption(Numbered(table, t));
    fraBranch.setCaption(LangText("Form", "Frame Branch", "Branch"));
    lblFunKey.setCaption(LangText("Form", "Label FunKey", "Function Key:"));
    lblBranch.setCaption(LangText("Form", "Label Branch", "Branch to:"));
    const std::string fn = LangText("Form", "Label FN", "FN");
    for (int i = 0; i < 4; ++i) lblFN(i).setCaption(Numbered(fn, i + 1));
    const std::string more = LangText("Form", "CommandButton More", "More...");
    for (auto* b : btnMore) b->setCaption(more);
    btnInit.setCaption(LangText("Form", "CommandButton Reset", "&Reset All Fields"));
    MSHFgd.setTextMatrix(0, ColLine, LangText("Form", "MSHFlexGrid Line", "Line"));
    MSHFgd.setTextMatrix(0, ColType, LangText("Form", "MSHFlexGrid Data Type", "Data Type"));
    MSHFgd.setTextMatrix(0, ColPrompt, LangText("Form", "MSHFlexGrid Prompt", "Prompt"));
    MSHFgd.setTextMatrix(0, ColInput, LangText("Form", "MSHFlexGrid Input Type", "Input Type"));
    MSHFgd.setTextMatrix(0, ColMin, LangText("Form", "MSHFlexGrid Min Len", "Min Len"));
    MSHFgd.setTextMatrix(0, ColMax, LangText("Form", "MSHFlexGrid Max Len", "Max Len"));
    MSHFgd.setTextMatrix(0, ColLookup, LangText("Form", "MSHFlexGrid Lookup", "Lookup"));

    // The GotoList of Esc and Next.
    const std::vector<std::string> targets = GotoList("Form", "Default Form Main");
    SetEntries(cmbEsc, targets);
    SetEntries(cmbNext, targets);
    cmbRecord.Clear();
    for (int i = 0; i < 8; ++i)
        cmbRecord.AddItem(LangText("Form", "ComboBox Record" + std::to_string(i), kRecordDefaults[i]), i);
    const std::string disable = LangText("Form", "ComboList Branch Disable", "Disable");
    const std::string branchForm = LangText("Form", "ComboList Next/Esc Form", "Form");
    for (auto* list : cmbFN) {
        list->Clear();
        // Entry 0 switches the branch off and entry n is form n, so a stored 3 means the third
        // form, not the form with index 3.
        list->AddItem(disable, 0);
        for (int n = 1; n <= 10; ++n) list->AddItem(Numbered(branchForm, n), n);
        list->setListIndex(0); // the stored branches come back with the next BindValue
    }
    // The data type and input type lists are filled before the grid cells below, which take their
    // texts from them.
    cmbData.Clear();
    for (int i = 0; i <= kSXMaxDataType; ++i)
        cmbData.AddItem(LangText("Form", "ComboBox Data Type" + std::to_string(i), kDataTypeDefaults[i]), i);
    cmbInput.Clear();
    for (int i = 0; i < 3; ++i)
        cmbInput.AddItem(LangText("Form", "ComboBox Input Type" + std::to_string(i), kInputDefaults[i]), i);

    // An open list editor keeps its line's entry, so that it never stores "no entry".
    const int line = LineRow(editors.row()) - 1;
    if (cmbData.Visible()) {
        ShowEntry(cmbData, LineType(line));
        PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
    }
    if (cmbInput.Visible()) ShowEntry(cmbInput, std::min<int>(Rec().Input_Type[line], 2));
    // An open lookup-field list is refilled too, or its commit would put the old language's entry
    // back into the cell.
    if (cmbLookup.Visible()) {
        const int t = LineType(line);
        FillLookupFieldList(t);
        ShowEntry(cmbLookup, std::min<int>(Rec().Lookup_Field[line], LookupFieldCount(t) - 1));
    }

    // The grid's texts in the new language.
    for (int l = 0; l < kSXLines; ++l) {
        const SXFormRecord& f = Rec();
        MSHFgd.setTextMatrix(l + 1, ColType, cmbData.List(f.Data_Type[l]));
        MSHFgd.setTextMatrix(l + 1, ColInput, cmbInput.List(f.Input_Type[l]));
        // The text is worked out without cmbLookup, because that list holds the entries of one
        // line's data type and may belong to an open editor.
        MSHFgd.setTextMatrix(l + 1, ColLookup, LookupFieldText(f.Data_Type[l], f.Lookup_Field[l]));
    }
    forms::instance<dlgTimeStamp>().BindLanguage();

    // The name goes back after the last list has been refilled, so the control that had the focus
    // can store edits again.
    ActiveControlName = active;
}

// Shows the record of the current form. Hiding the editors and clearing the active name come
// first, so nothing selected below is stored as a user's edit. Codes out of range are replaced in
// the record itself on the way, before they are used to pick an option button or a list entry.
void ucForm::BindValue() {
    // An editor still open belongs to what was shown before; its edit was stored already.
    editors.hideAll();
    ActiveControlName.clear();
    SXFormRecord& f = Rec();
    const SXProjectRecord& pjt = State().SX;

    SetFontCaptions();
    ShowEntry(cmbNext, f.Next_Screen);
    ShowEntry(cmbEsc, f.Esc);
    ShowEntry(cmbRecord, f.Record);

    // Any value above 1 counts as the large font, as in FontIndex: a stored 7 becomes 1.
    if (f.Font > 1) f.Font = 1;
    opFont(f.Font).setValue(true);
    if (f.TimeStamp.Stamp_Position > 2) f.TimeStamp.Stamp_Position = 2;
    opTimeStamp(f.TimeStamp.Stamp_Position).setValue(true);

    // Tables without fields cannot be chosen. This loop has to run before the current choice is
    // enabled again below, or it would disable that one.
    for (int t = 0; t < kSXLookups; ++t) opLookup(t + 1).setEnabled(pjt.Lookup[t].Number_of_Fields != 0);
    if (f.Lookup > 3) f.Lookup = 3;
    opLookup(f.Lookup).setValue(true);
    opLookup(f.Lookup).setEnabled(true); // a chosen table stays selectable without fields

    for (int i = 0; i < 4; ++i) {
        // A branch out of range becomes 0, "Disable", and not the nearest form: a stored 200 must
        // not turn into a jump to form 10.
        if (f.FNBranch[i] > 10) f.FNBranch[i] = 0;
        ShowEntry(cmbFN(i), f.FNBranch[i]);
    }

    // The rows come after the option buttons, because EnableFieldRow reads opLookup(0) to decide
    // how the lookup column is coloured.
    for (int r = 1; r <= 8; ++r) {
        EnableFieldRow(r);
        RefreshFieldRow(r);
    }

    // A function key mapped to a terminal menu function cannot branch.
    fraBranch.setEnabled(false);
    // The frame and its two labels start disabled and are enabled by the first free key, so they
    // stay grey when all four keys are mapped.
    lblFunKey.setEnabled(false);
    lblBranch.setEnabled(false);
    for (int i = 0; i < 4; ++i) {
        const bool free = pjt.Startup.FunctionKeyMap[i] == 0;
        if (free) {
            fraBranch.setEnabled(true);
            lblFunKey.setEnabled(true);
            lblBranch.setEnabled(true);
        }
        lblFN(i).setEnabled(free);
        cmbFN(i).setEnabled(free);
    }

    forms::instance<dlgTimeStamp>().BindValue();
}

void ucForm::DropValue() {
    // The open editor is committed into its line and hidden.
    editors.commitOpen();
}

// Brings the record up to date while an editor is still open. Just the length boxes need it: the
// lists store at each choice and the prompt at each change, whereas a length waits for validation.
// The result is true in every case, since a bad length is corrected and does not stop the caller.
bool ucForm::CommitOpenEdit() {
    const int row = LineRow(editors.row());
    if (txtMin.Visible() && Active(txtMin)) CommitLengthEditor(txtMin, row, ColMin);
    else if (txtMax.Visible() && Active(txtMax)) CommitLengthEditor(txtMax, row, ColMax);
    return true;
}

void ucForm::CommitListEditor(forms::ComboBox& list, int row, int col, std::uint8_t (&field)[kSXLines]) {
    // Without this test an index of -1 would be cast to 255 and stored. Rows count from 1 and the
    // field array from 0, so row 3 writes field[2].
    if (list.ListIndex() < 0) return;
    MSHFgd.setTextMatrix(row, col, list.Text());
    field[row - 1] = static_cast<std::uint8_t>(list.ListIndex());
}

void ucForm::CommitLengthEditor(forms::TextBox& box, int row, int col) {
    CommitLength(box); // stores a value typed but not yet validated
    const SXFormRecord& f = Rec();
    // The cell is read back from the record and not from the box, so it shows the number that is
    // really stored.
    MSHFgd.setTextMatrix(row, col, Digits(&box == &txtMin ? f.Min_Len[row - 1] : f.Max_Len[row - 1]));
}

// ---- grid rows ------------------------------------------------------------------------------

void ucForm::EnableFieldRow(int r) {
    auto colour = [this, r](int col, bool black) { MSHFgd.setCellForeColor(r, col, CellColour(black)); };
    const int t = LineType(r - 1);
    // The large font has four lines, so rows 5 to 8 are greyed and lose their button. Nothing is
    // cleared in the record here, and the rows are coloured by type again when the small font
    // returns.
    if (FontIndex() == 1 && r >= 5) {
        for (int c = ColType; c <= ColLookup; ++c) colour(c, false);
        btnMore(r - 1).setEnabled(false);
    } else {
        colour(ColType, true);
        colour(ColPrompt, PromptUsed(t));
        colour(ColInput, InputTypeUsed(t));
        colour(ColMin, LengthUsed(t));
        colour(ColMax, LengthUsed(t));
        colour(ColLookup, LookupFieldShown(t, !opLookup(0).Value()));
        btnMore(r - 1).setEnabled(MoreEnabled(t));
    }
}

// Writes one line's texts into the grid and first brings its codes into range in the record. The
// data type is settled before the lookup field, whose limit depends on it. As a side effect
// cmbLookup is left holding this line's entries; the lookup editor refills it on opening.
void ucForm::RefreshFieldRow(int r) {
    const int line = r - 1;
    SXFormRecord& f = Rec();
    if (f.Data_Type[line] > kSXMaxDataType) f.Data_Type[line] = kSXMaxDataType;
    const int t = f.Data_Type[line];
    FillLookupFieldList(t);
    MSHFgd.setTextMatrix(r, ColType, cmbData.List(t));
    MSHFgd.setTextMatrix(r, ColPrompt, cp::toUtf8(f.Prompt[line].text()));
    if (f.Input_Type[line] > 2) f.Input_Type[line] = 2;
    MSHFgd.setTextMatrix(r, ColInput, cmbInput.List(f.Input_Type[line]));
    MSHFgd.setTextMatrix(r, ColMin, Digits(f.Min_Len[line]));
    MSHFgd.setTextMatrix(r, ColMax, Digits(f.Max_Len[line]));
    // If the type offers 9 entries the last code is 8, and a stored 20 becomes 8.
    const int last = LookupFieldCount(t) - 1;
    if (f.Lookup_Field[line] > last) f.Lookup_Field[line] = static_cast<std::uint8_t>(last);
    MSHFgd.setTextMatrix(r, ColLookup, cmbLookup.List(f.Lookup_Field[line]));
}

// A data type offers the first n entries of one common numbering, so a code keeps its meaning when
// the type changes and can at most fall outside the list.
void ucForm::FillLookupFieldList(int dataType) {
    cmbLookup.Clear();
    const int n = LookupFieldCount(dataType);
    for (int k = 0; k < n; ++k) cmbLookup.AddItem(LookupFieldEntry(k), k);
}

// Gives an empty text for a code the type does not offer, and leaves the contents of cmbLookup
// untouched.
std::string ucForm::LookupFieldText(int dataType, int code) const {
    return code < LookupFieldCount(dataType) ? LookupFieldEntry(code) : std::string();
}

// The limit follows the option button and not the stored font: entry 0 of LineWidth is for the
// small font, entry 1 for the large one.
void ucForm::SetPromptWidth() {
    const auto& width = State().LineWidth;
    txtPrompt.setMaxBytes(opFont(0).Value() ? width[0] : width[1]);
}

// ---- cell editors ---------------------------------------------------------------------------

bool ucForm::OpensEditor(int col, int t) const {
    // Mouse clicks and the Tab walk both ask here, so they open the same cells. The "More..."
    // column has no editor and falls to false; the walk handles it separately.
    switch (col) {
    case ColType: return true;
    case ColPrompt: return OpensPrompt(t);
    case ColInput: return OpensInputType(t);
    case ColMin:
    case ColMax: return OpensLength(t);
    case ColLookup: return OpensLookupField(t, !opLookup(0).Value());
    default: return false;
    }
}

void ucForm::MSHFgd_Click() {
    // The editor still open belongs to the cell left behind, so it is committed before another one
    // opens.
    DropValue();
    if (FontIndex() == 1 && MSHFgd.Row() >= 5) return;
    const int col = MSHFgd.Col();
    if (OpensEditor(col, LineType(MSHFgd.Row() - 1))) editors.open(col);
}

void ucForm::MSHFgd_GotFocus() {
    ActiveControlName = MSHFgd.Name();
    // A negative key state means that Tab is down. Focus that arrives in another way, such as by
    // mouse, stops here and leaves the opening of an editor to MSHFgd_Click.
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    // The Tab walk: on to the next cell that takes the focus, within the rows the font shows; the
    // last stop of a line is its "More..." button.
    editors.walkTab(7 * (8 - 4 * FontIndex()), [this](int row, int col) {
        // The walk is limited to 7 columns for each visible row, that is 56 cells with the small
        // font and 28 with the large one. Answering false passes over a cell, as for a disabled
        // button.
        const int line = row - 1;
        if (col == ColMore) {
            if (!btnMore(line).Enabled()) return false;
            // No editor is opened for a button, so the current row is set by hand.
            editors.setRow(row);
            btnMore(line).SetFocus();
            return true;
        }
        return OpensEditor(col, LineType(line)) && editors.open(col);
    });
}

void ucForm::cmbData_GotFocus() {
    ActiveControlName = cmbData.Name();
    editors.putGridAfter(cmbData);
    editors.setTabPos(editors.row(), ColType);
    const int index = cmbData.ListIndex();
    // On the last row the font shows, row 8 or row 4, a Null or Fixed Data line gives up the
    // grid's tab stop, so Tab leaves the grid instead of looking for another cell.
    MSHFgd.setTabStop(!(editors.row() >= 8 - 4 * FontIndex() && (index == FdtFixedData || index == FdtNull)));
}

// Stores the new data type and keeps FormUsed, the form's count of lines that are not Null, in
// step with it.
void ucForm::cmbData_Click() {
    const int newType = cmbData.ListIndex();
    if (Active(cmbData) && newType >= 0) {
        const int row = LineRow(editors.row());
        const int line = row - 1;
        const int form = std::clamp<int>(Form_Index, 0, kSXForms - 1);
        SXFormRecord& f = Rec();
        const int oldType = f.Data_Type[line];
        if (oldType != newType) {
            // When the new type cannot keep the line's settings, the line is reset first. The type
            // has to be written after SXFieldInit, so that the reset cannot overwrite it.
            if (!KeepsLine(oldType, newType)) {
                SXFieldInit(State(), form, line);
                RefreshFieldRow(row);
            }
            f.Data_Type[line] = static_cast<std::uint8_t>(newType);
            MSHFgd.setTextMatrix(row, ColType, cmbData.Text());
            State().PjtModified = 1;
        }
        EnableFieldRow(row);
        std::uint8_t& used = State().FormUsed[form];
        // The event is raised just when the count leaves or reaches 0, and before the count
        // changes. With no line used, Null to Text raises true and the count becomes 1; a second
        // line makes it 2 silently; clearing both goes to 1 silently, then raises false and ends
        // at 0. The bounds keep the byte from wrapping.
        if (PrevDataType == 0 && newType != 0) {
            if (used == 0) RaiseUsedChange(true);
            if (used < kSXLines) ++used;
        } else if (PrevDataType != 0 && newType == 0) {
            if (used == 1) RaiseUsedChange(false);
            if (used > 0) --used;
        }
        MSHFgd.setTabStop(!(row >= 8 - 4 * FontIndex() && (newType == FdtFixedData || newType == FdtNull)));
    }
    // This also runs when the list was set from code, so the next comparison starts from what is
    // shown.
    PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
}

// Placing the grid right behind the editor in the tab order makes Tab land in MSHFgd_GotFocus,
// which goes on from the position noted here. The length and prompt boxes select their text so
// that typing replaces it.
void ucForm::EditorGotFocus(forms::Control& editor) {
    ActiveControlName = editor.Name();
    editors.putGridAfter(editor);
    editors.setTabPos(editors.row(), editors.columnOf(editor));
    if (&editor == &txtMin || &editor == &txtMax) {
        auto& box = static_cast<forms::TextBox&>(editor);
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
    } else if (&editor == &txtPrompt) {
        txtPrompt.setSelStart(0);
        txtPrompt.setSelLength(static_cast<int>(txtPrompt.Text().size()));
        SetPromptWidth();
        // On the font's last row nothing after the prompt of these lines is editable: Tab leaves.
        const int t = LineType(editors.row() - 1);
        const bool promptOnly = t == FdtPrompt || t == FdtCounter || t == FdtPassDown || t == FdtPause;
        MSHFgd.setTabStop(!(editors.row() >= 8 - 4 * FontIndex() && promptOnly));
    }
}

void ucForm::txtPrompt_Change() {
    // Filling the box while it opens also raises Change; that text comes from the record and needs
    // no storing.
    if (!Active(txtPrompt)) return;
    // Too wide for the line: cut from the end; each cut comes back here through Change.
    while (txtPrompt.MaxBytes() > 0 && forms::cells::width(txtPrompt.Text()) > txtPrompt.MaxBytes())
        txtPrompt.setText(DropLastChar(txtPrompt.Text()));
    // The prompt is stored at each change, so hiding the box when it loses the focus costs
    // nothing. After a cut the nested calls have stored already, and this stores the same final
    // text again.
    const int row = LineRow(editors.row());
    FixStr<21>& prompt = Rec().Prompt[row - 1];
    StoreText(prompt, cp::fromUtf8(txtPrompt.Text()));
    MSHFgd.setTextMatrix(row, ColPrompt, cp::toUtf8(prompt.text()));
}

// Checks a length against its partner and corrects it in the box. With a maximum of 10, a typed
// minimum of 25 becomes 10; a typed maximum of 95 becomes 80, and with a minimum of 8 a typed
// maximum of 5 becomes 8. The corrected text is selected, ready to be typed over.
void ucForm::CommitLength(forms::TextBox& box) {
    // The line the box was opened on: a click on another row moves the grid's current row
    // before the box is validated.
    const int line = LineRow(editors.row()) - 1;
    SXFormRecord& f = Rec();
    const bool isMin = &box == &txtMin;
    std::uint8_t& stored = isMin ? f.Min_Len[line] : f.Max_Len[line];
    auto selectAll = [&box] {
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
    };
    // An emptied box returns to the stored length and does not count as 0.
    if (forms::Trim(box.Text()).empty()) box.setText(Digits(stored));
    if (isMin) {
        if (forms::Val(box.Text()) < 0) {
            box.setText("0");
            selectAll();
        }
        if (forms::Val(box.Text()) > f.Max_Len[line]) {
            box.setText(Digits(f.Max_Len[line]));
            selectAll();
        }
    } else {
        if (forms::Val(box.Text()) > 80) {
            box.setText("80");
            selectAll();
        }
        if (forms::Val(box.Text()) < f.Min_Len[line]) {
            box.setText(Digits(f.Min_Len[line]));
            selectAll();
        }
    }
    if (Active(box)) {
        // CByte takes 0 to 255, so the value is held to that range before the conversion.
        const double v = std::clamp(forms::Val(box.Text()), 0.0, 255.0);
        StoreByte(stored, forms::CByte(v));
    }
}

// Stores the choice at once for the line the editor was opened on; the cell's text follows when
// CommitListEditor runs.
void ucForm::cmbInput_Click() {
    if (!Active(cmbInput) || cmbInput.ListIndex() < 0) return;
    StoreByte(Rec().Input_Type[LineRow(editors.row()) - 1], cmbInput.ListIndex());
}

void ucForm::cmbLookup_Click() {
    if (!Active(cmbLookup) || cmbLookup.ListIndex() < 0) return;
    StoreByte(Rec().Lookup_Field[LineRow(editors.row()) - 1], cmbLookup.ListIndex());
}

void ucForm::btnMore_GotFocus(int index) {
    ActiveControlName = btnMore(index).Name();
    DropValue();
    editors.putGridAfter(btnMore(index));
    // The button's own line: a button reached by the mouse is not on the grid's current row.
    editors.setTabPos(index + 1, ColMore);
    // On the last visible row the grid stops taking Tab: button index 7 with the small font gives
    // 8 < 8, index 3 with the large one 4 < 4, both false.
    MSHFgd.setTabStop(index + 1 < 8 - 4 * FontIndex());
}

// The line's type decides which dialog opens. Form and line are set before Show, because the
// dialog objects are shared between lines and would otherwise still point at an earlier one.
void ucForm::btnMore_Click(int index) {
    if (!Active(btnMore(index))) return;
    const int t = LineType(index);
    switch (MoreDialogOf(t)) {
    case MoreDialog::LookupProperties: {
        auto& dlg = forms::instance<dlgLookupProperties>();
        dlg.Form_Index = Form_Index;
        dlg.Index = static_cast<std::int16_t>(index);
        dlg.Show(forms::Modal);
        break;
    }
    case MoreDialog::ShowDateTime: {
        auto& dlg = forms::instance<dlgShowDateTime>();
        dlg.LetForm(Form_Index);
        dlg.LetLine(static_cast<std::int16_t>(index));
        dlg.LetDataType(static_cast<std::int16_t>(t));
        dlg.Show(forms::Modal);
        break;
    }
    default: {
        // Every other type; a disabled button is never clicked.
        auto& dlg = forms::instance<dlgOtherProperties>();
        dlg.Form_Index = Form_Index;
        dlg.Index = static_cast<std::int16_t>(index);
        dlg.Show(forms::Modal);
        break;
    }
    }
}

// ---- form-level settings --------------------------------------------------------------------

void ucForm::opFont_Click(int index) {
    // The font is stored before any row is updated, because EnableFieldRow reads it from the
    // record and not from the button.
    if (Active(opFont(index))) StoreByte(Rec().Font, index);
    SetPromptWidth();
    if (index == 0) {
        for (int r = 5; r <= 8; ++r) EnableFieldRow(r);
        return;
    }
    // The large font shows fewer characters a line: prompts lose what does not fit, for good.
    SXFormRecord& f = Rec();
    const int width = State().LineWidth[1];
    for (int r = 1; r <= 8; ++r) {
        FixStr<21>& prompt = f.Prompt[r - 1];
        // With a width of 12, a prompt of 16 one-byte characters keeps its first 12. Rows 5 to 8
        // are cut as well, although the large font does not show them.
        const std::string cut = FrontBytes(prompt.raw(), width);
        prompt.fit(cut, ByteLen(cut));
        MSHFgd.setTextMatrix(r, ColPrompt, cp::toUtf8(prompt.text()));
        if (r > 4) EnableFieldRow(r);
    }
}

void ucForm::opLookup_Click(int index) {
    // The colours depend on the option button itself, so the rows can be updated before the choice
    // is stored. Every row is affected, since "No Lookup" changes which lookup cells count as
    // editable.
    for (int r = 1; r <= 8; ++r) EnableFieldRow(r);
    if (Active(opLookup(index))) StoreByte(Rec().Lookup, index);
}

void ucForm::cmdTimestamp_Click() {
    if (!Active(cmdTimestamp)) return;
    auto& dlg = forms::instance<dlgTimeStamp>();
    dlg.Form_Index = Form_Index;
    // Binding comes after Form_Index is set, as the dialog finds its block through it. The dialog
    // binds by itself just when it loads, so one that is already loaded would otherwise show older
    // values.
    dlg.BindValue();
    dlg.Show(forms::Modal);
}

void ucForm::btnInit_LostFocus() {
    // The page's last control hands Tab (and Shift+Tab) on to the project tree.
    TabToProjectTree();
}

CORVANE_REGISTER_PAGE(PageId::ucForm, ucForm)

} // namespace designer
