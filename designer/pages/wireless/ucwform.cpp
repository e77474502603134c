/*
 * Edits one wireless form record: a grid of eight lines whose cells open six shared editors, and
 * option groups and lists for the form as a whole. Bind_Language must run before BindValue, which
 * reads list entries filled there. BindValue shows the record and brings index bytes into range;
 * after that the handlers write changes straight into State(), guarded by Active so that filling
 * controls from code is not taken for input. Data type, font and lookup table together decide
 * which cells open. The editors share one current row, so an open one is committed before another
 * cell is opened.
 */
#include "designer/pages/wireless/ucwform.h"

#include <algorithm>
#include <array>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/pages/wireless/dlgwformpty.h"
#include "designer/pages/wireless/wform_check.h"
#include "designer/project/defaults_w.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

constexpr std::array<int, 9> kColWidth{250, 400, 1335, 1835, 985, 802, 802, 1300, 875};
constexpr int kRowHeight = 315;
// Tables are 0-2; 3 is both the stored value for "none" and the index of the fourth option button.
constexpr int kNoTable = 3;
constexpr int kMaxLength = 50;
constexpr const char* kSection = "WForm";

// Column 0 is the fixed column and has no name here. The values index kColWidth too, so the two
// must keep the same order.
enum Col { ColLine = 1, ColType = 2, ColPrompt = 3, ColInput = 4, ColMin = 5, ColMax = 6, ColLookup = 7, ColMore = 8 };

// The keys of the data-type list do not follow the codes.
const char* const kDataTypeKeys[10] = {"0", "1", "2", "3", "4", "6", "7", "9", "12", "13"};
// The position in this list is the stored code, while the text key has its own number: code 5 is
// Boolean and is looked up under "ComboBox Data Type6".
const char* const kDataTypeDefaults[10] = {"Null",    "Text",   "Integer", "Real",      "Letter",
                                           "Boolean", "Lookup", "Prompt",  "Extension", "Pause"};
const char* const kInputDefaults[3] = {"Scanner", "Keypad", "Both"};
const char* const kOrdinals[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};

// What each data type allows on a line.
bool PromptUsed(int t) { return t != WdtNull && t != WdtExtension; }
// These range tests rest on the order of the codes: 1-4 take lengths, 1-5 an input type, 1-6 a
// lookup field. A code inserted between them would shift the rules.
bool InputTypeUsed(int t) { return t >= WdtText && t <= WdtBoolean; }
bool LengthUsed(int t) { return t >= WdtText && t <= WdtLetter; }
bool LookupFieldUsed(int t) { return t >= WdtText && t <= WdtLookup; }
// The same range as the lookup field, but the button does not depend on a table being chosen.
bool MoreEnabled(int t) { return t >= WdtText && t <= WdtLookup; }
// Entries of the lookup-field list: the signed variants only on Integer lines.
int LookupFieldCount(int t) { return t == WdtInteger ? 25 : 9; }
// A change of type that starts the line afresh: into or out of Integer, across the border between
// the data types 1-5 and 6-9, or to Null.
bool ResetsLine(int oldType, int newType) {
    // Text to Real keeps the line, as does Lookup to Prompt (6 to 7). Text to Integer resets it,
    // because the lookup codes of the two have different ranges; Boolean to Lookup (5 to 6) resets
    // it as well.
    return (oldType == WdtInteger) != (newType == WdtInteger) || (oldType >= 6 && newType <= 5) ||
           (oldType <= 5 && newType >= 6) || newType == WdtNull;
}

std::string LookupFieldEntry(int k) {
    std::string def = "Null";
    // Codes 1-8 are plain, 9-16 carry "-" and 17-24 "+". The ordinal repeats every eight: for 12,
    // (12 - 1) % 8 = 3 gives "-4th Field"; for 17 the remainder is 0, so "+1st Field".
    if (k >= 1) def = std::string(k <= 8 ? "" : k <= 16 ? "-" : "+") + kOrdinals[(k - 1) % 8] + " Field";
    return LangText(kSection, "ComboBox Lookup" + std::to_string(k), def);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucWForm::ucWForm() {
    setGeometry({0, 0, 8775, 6600});

    // A heading row and eight lines: grid row r stands for index r - 1 in the record's arrays, a
    // shift made throughout the page.
    MSHFgd.setRows(9);
    MSHFgd.setCols(9);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    for (int c = 0; c < 9; ++c) MSHFgd.setColWidth(c, kColWidth[std::size_t(c)]);
    for (int r = 0; r < 9; ++r) MSHFgd.setRowHeight(r, kRowHeight);
    MSHFgd.setColAlignment(ColLine, forms::FlexGrid::AlignCenterCenter);
    for (int r = 1; r <= 8; ++r) {
        MSHFgd.setTextMatrix(r, ColLine, Digits(r));
        MSHFgd.setTextMatrix(r, ColType, "Null");
        MSHFgd.setTextMatrix(r, ColInput, "Both");
        MSHFgd.setTextMatrix(r, ColMin, "0");
        MSHFgd.setTextMatrix(r, ColMax, "50");
        MSHFgd.setTextMatrix(r, ColLookup, "Null");
    }
    // "More..." over column 8 of each line: 20 twips left of the cell, at the cell's top.
    int moreLeft = 0;
    // The eight widths before the last column add up to 7709, so the buttons start at kGridLeft +
    // 7689. Changing a width in kColWidth moves them along.
    for (int c = 0; c < ColMore; ++c) moreLeft += kColWidth[std::size_t(c)];
    for (int i = 0; i < 8; ++i)
        btnMore(i).setGeometry({kGridLeft + moreLeft - 20, kGridTop + (i + 1) * kRowHeight, 875, 315});

    for (auto* list : {&cmbEsc, &cmbNext, &cmbData, &cmbInput, &cmbLookup}) list->setStyle(forms::ComboBox::DropDownList);
    // Two characters still allow 99, so the upper limit of 50 has to be applied in CommitLength.
    txtMin.setMaxLength(2);
    txtMax.setMaxLength(2);

    // Each registration names a column, its editor, a function that loads the editor from the
    // record for a row, and one that puts the result back into the grid on commit.
    editors.add(
        ColType, cmbData,
        [this](int row) {
            ShowEntry(cmbData, LineType(row - 1));
            // Remembers the type at opening, so that the first choice can tell whether the line
            // goes from Null to used or back.
            PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
        },
        [this](int) { CommitListEditor(cmbData, ColType); });
    editors.add(
        ColPrompt, txtPrompt, [this](int row) { txtPrompt.setText(cp::toUtf8(Rec().Prompt[row - 1].text())); },
        [this](int r) {
            const int row = LineRow(r);
            // The record holds code page bytes and the controls hold UTF-8, so text is converted
            // each way between them.
            FixStr<21>& prompt = Rec().Prompt[row - 1];
            prompt.set(cp::fromUtf8(txtPrompt.Text()));
            MSHFgd.setTextMatrix(row, ColPrompt, txtPrompt.Text());
        });
    editors.add(
        ColInput, cmbInput, [this](int row) { ShowEntry(cmbInput, Rec().Input_Type[row - 1]); },
        [this](int) { CommitListEditor(cmbInput, ColInput); });
    editors.add(
        ColMin, txtMin, [this](int row) { txtMin.setText(Digits(Rec().Min_Len[row - 1])); },
        [this](int) { CommitLengthEditor(txtMin); });
    editors.add(
        ColMax, txtMax, [this](int row) { txtMax.setText(Digits(Rec().Max_Len[row - 1])); },
        [this](int) { CommitLengthEditor(txtMax); });
    editors.add(
        ColLookup, cmbLookup,
        [this](int row) {
            // The list must have the right length before the entry is shown: code 20 of an Integer
            // line has no entry in the nine-entry list.
            FillLookupList(LineType(row - 1));
            ShowEntry(cmbLookup, Rec().Lookup_Field[row - 1]);
        },
        [this](int) { CommitListEditor(cmbLookup, ColLookup); });
    editors.setTabCells(1, ColType, ColMore);

    ExitFocus = [this] { DropValue(); };

    MSHFgd.Click = [this] { MSHFgd_Click(); };
    MSHFgd.GotFocus = [this] { MSHFgd_GotFocus(); };
    cmbData.GotFocus = [this] { cmbData_GotFocus(); };
    cmbData.LostFocus = [this] { cmbData.setVisible(false); };
    cmbData.Click = [this] { cmbData_Click(); };
    txtPrompt.GotFocus = [this] { EditorGotFocus(txtPrompt); };
    txtPrompt.Change = [this] { txtPrompt_Change(); };
    txtPrompt.LostFocus = [this] { txtPrompt.setVisible(false); };
    cmbInput.GotFocus = [this] { EditorGotFocus(cmbInput); };
    cmbInput.Click = [this] {
        // An index of -1 means that no entry is selected; it must not reach the stored byte.
        if (Active(cmbInput) && cmbInput.ListIndex() >= 0)
            StoreByte(Rec().Input_Type[LineRow(editors.row()) - 1], cmbInput.ListIndex());
    };
    txtMin.GotFocus = [this] { EditorGotFocus(txtMin); };
    txtMin.KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
    // The cancel argument is ignored: a length out of range is corrected in the box and does not
    // hold the focus there.
    txtMin.Validate = [this](bool&) { CommitLength(txtMin); };
    txtMax.GotFocus = [this] { EditorGotFocus(txtMax); };
    txtMax.KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
    txtMax.Validate = [this](bool&) { CommitLength(txtMax); };
    cmbLookup.GotFocus = [this] { EditorGotFocus(cmbLookup); };
    cmbLookup.Click = [this] {
        if (Active(cmbLookup) && cmbLookup.ListIndex() >= 0)
            StoreByte(Rec().Lookup_Field[LineRow(editors.row()) - 1], cmbLookup.ListIndex());
    };
    btnMore.on(&forms::Control::GotFocus, [this](int i) { btnMore_GotFocus(i); });
    btnMore.on(&forms::Control::Click, [this](int i) { btnMore_Click(i); });

    for (forms::ComboBox* list : {&cmbEsc, &cmbNext})
        list->GotFocus = [this, list] {
            ActiveControlName = list->Name();
            DropValue();
        };
    cmbEsc.Click = [this] {
        if (Active(cmbEsc) && cmbEsc.ListIndex() >= 0) StoreByte(Rec().Esc, cmbEsc.ListIndex());
    };
    cmbNext.Click = [this] {
        if (Active(cmbNext) && cmbNext.ListIndex() >= 0) StoreByte(Rec().Next_Screen, cmbNext.ListIndex());
    };
    opFont.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opFont"; });
    // Closes an open editor before Click takes effect. A prompt committed after the change to the
    // large font would write its whole text back over the shortened one.
    opFont.on(&forms::Control::MouseDown, [this](int, int, int, float, float) { DropValue(); });
    opFont.on(&forms::Control::Click, [this](int i) { opFont_Click(i); });
    opLookup.on(&forms::Control::GotFocus, [this](int) { opLookup_GotFocus(); });
    opLookup.on(&forms::Control::MouseDown, [this](int, int, int, float, float) { DropValue(); });
    opLookup.on(&forms::Control::Click, [this](int i) { opLookup_Click(i); });
    optNoMatch.on(&forms::Control::GotFocus, [this](int) {
        ActiveControlName = "optNoMatch";
        editors.clearTabPos();
        editors.putGridAfter(optNoMatch(0));
        MSHFgd.setTabStop(true);
    });
    optNoMatch.on(&forms::Control::Click, [this](int i) {
        if (Active(optNoMatch(i))) StoreByte(Rec().Action_When_No_Match, i);
    });

    btnInit.GotFocus = [this] {
        ActiveControlName = btnInit.Name();
        DropValue();
    };
    btnInit.Click = [this] {
        if (Active(btnInit)) RaiseReset();
    };
    btnInit.LostFocus = [] { TabToProjectTree(); };
}

// ---- record access --------------------------------------------------------------------------

int ucWForm::FormIndex() const { return std::clamp<int>(Form_Index, 0, kWForms - 1); }

// A reference into the live project state, not a copy: writes count at once. It must be fetched
// again once Form_Index has changed.
WFormRecord& ucWForm::Rec() { return State().W.Form[FormIndex()]; }

// A nonzero font byte counts as large, so a stored 5 acts as 1 even before BindValue has corrected
// it.
int ucWForm::FontIndex() { return Rec().Font != 0 ? 1 : 0; }

int ucWForm::LineType(int line) { return Rec().dataType(line); }

// ---- contract -------------------------------------------------------------------------------

void ucWForm::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

void ucWForm::Bind_Language() {
    // Cleared while lists and captions are filled, so that Click events raised by the filling do
    // not store anything; put back at the end because the user's focus has not moved.
    const std::string active = ActiveControlName;
    ActiveControlName.clear();
    auto text = [](const char* key, const char* def) { return LangText(kSection, key, def); };

    fraAction.setCaption(text("Frame Action", "Action"));
    lblNext.setCaption(text("Label Next", "Next:"));
    lblEsc.setCaption(text("Label Esc", "Esc:"));
    // The position in this list is the byte stored for Next and Esc: 0 is Main, 1 to kWForms are
    // the forms, and kWForms + 1 is the user menu. The order is therefore part of the record's
    // format.
    std::vector<std::string> targets{text("Default Form Main", "Main")};
    const std::string form = text("Default Form Name", "Form");
    for (int n = 1; n <= kWForms; ++n) targets.push_back(Numbered(form, n));
    targets.push_back(text("Default User Menu", "User Menu"));
    SetEntries(cmbNext, targets);
    SetEntries(cmbEsc, targets);
    fraFont.setCaption(text("Frame Font", "Font"));
    const auto& width = State().LineWidth;
    opFont(0).setCaption(text("Option Small Font", "Small ( 8 x") + " " + Digits(width[0]) + " )");
    opFont(1).setCaption(text("Option Large Font", "Large ( 4 x") + " " + Digits(width[1]) + " )");
    fraLookup.setCaption(text("Frame Lookup", "Lookup table"));
    const std::string table = LangText("Lookup Table", "Default Lookup Table Name", "Tbl");
    for (int t = 0; t < 3; ++t) opLookup(t).setCaption(Numbered(table, t + 1));
    opLookup(3).setCaption(text("OptionButton Lookup1", "No Lookup Table"));
    fraNoMatch.setCaption(text("Frame Action when no match", "Action when the input has no match"));
    optNoMatch(0).setCaption(text("Option Insert to lookup file", "Insert to lookup file"));
    optNoMatch(1).setCaption(text("Option Show warning message", "Show warning message"));
    // The doubled ampersand shows as one; a single one would mark an access key.
    optNoMatch(2).setCaption(text("Option Show warning message & Insert", "Show warning message && Insert"));
    MSHFgd.setTextMatrix(0, ColLine, text("MSHFlexGrid Line", "Line"));
    MSHFgd.setTextMatrix(0, ColType, text("MSHFlexGrid Data Type", "Data Type"));
    MSHFgd.setTextMatrix(0, ColPrompt, text("MSHFlexGrid Prompt", "Prompt"));
    MSHFgd.setTextMatrix(0, ColInput, text("MSHFlexGrid Input Type", "Input Type"));
    MSHFgd.setTextMatrix(0, ColMin, text("MSHFlexGrid Min Len", "Min Len"));
    MSHFgd.setTextMatrix(0, ColMax, text("MSHFlexGrid Max Len", "Max Len"));
    MSHFgd.setTextMatrix(0, ColLookup, text("MSHFlexGrid Lookup", "Lookup"));
    std::vector<std::string> types;
    for (int i = 0; i <= kWMaxDataType; ++i)
        types.push_back(LangText(kSection, std::string("ComboBox Data Type") + kDataTypeKeys[i], kDataTypeDefaults[i]));
    SetEntries(cmbData, types);
    std::vector<std::string> inputs;
    for (int i = 0; i < 3; ++i) inputs.push_back(LangText(kSection, "ComboBox Input Type" + Digits(i), kInputDefaults[i]));
    SetEntries(cmbInput, inputs);
    FillLookupList(WdtText);

    // An open list editor keeps its line's entry, so that it never stores "no entry".
    const int line = LineRow(editors.row()) - 1;
    if (cmbData.Visible()) {
        ShowEntry(cmbData, LineType(line));
        // Must follow the list again after the refill, or the next choice would be counted from
        // the wrong type.
        PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
    }
    if (cmbInput.Visible()) ShowEntry(cmbInput, Rec().Input_Type[line]);
    if (cmbLookup.Visible()) {
        FillLookupList(LineType(line));
        ShowEntry(cmbLookup, Rec().Lookup_Field[line]);
    }
    // Writes texts only. A byte out of range gives an empty cell here and stays in the record;
    // RefreshLine is where it gets corrected.
    for (int r = 1; r <= 8; ++r) {
        const WFormRecord& f = Rec();
        const int t = f.Data_Type[r - 1];
        MSHFgd.setTextMatrix(r, ColType, t < cmbData.ListCount() ? cmbData.List(t) : std::string());
        const int input = f.Input_Type[r - 1];
        MSHFgd.setTextMatrix(r, ColInput, input < 3 ? cmbInput.List(input) : std::string());
        const int code = f.Lookup_Field[r - 1];
        MSHFgd.setTextMatrix(r, ColLookup, code < LookupFieldCount(t) ? LookupFieldEntry(code) : std::string());
    }
    const std::string more = text("CommandButton More", "More...");
    for (auto* b : btnMore) b->setCaption(more);
    btnInit.setCaption(text("CommandButton Reset", "&Reset All Fields"));
    ActiveControlName = active;
}

void ucWForm::BindValue() {
    // Hidden, not committed: Rec() follows Form_Index, which may already name another form, and a
    // commit would write the old editor's value into that one.
    editors.hideAll();
    // With no active control, the setValue calls below do not pass for the user's choices.
    ActiveControlName.clear();
    WFormRecord& f = Rec();

    // Replaces the font captions that Bind_Language built from LineWidth by texts for the terminal
    // type. The default texts speak of 16 and 12 characters a line for this type, 20 and 15 for
    // the others.
    if (State().TerminalType == kTypeSWlan) {
        opFont(0).setCaption(LangText(kSection, "Option Small Font1", "Small (16 chars x 8 lines)"));
        opFont(1).setCaption(LangText(kSection, "Option Large Font2", "Large (12 chars x 4 lines)"));
    } else {
        opFont(0).setCaption(LangText("WXForm", "Option Small Font3", "Small (20 chars x 8 lines)"));
        opFont(1).setCaption(LangText(kSection, "Option Large Font4", "Large (15 chars x 4 lines)"));
    }
    // Targets above the lists show no entry and keep their byte.
    ShowEntry(cmbNext, f.Next_Screen);
    ShowEntry(cmbEsc, f.Esc);

    // The byte is used as a control index next, so it has to be 0 or 1. The same goes for the
    // lookup table and the no-match action below.
    if (f.Font > 1) f.Font = 1;
    opFont(f.Font).setValue(true);
    opFont_Click(f.Font); // its display effects run on every binding

    opLookup(kNoTable).setEnabled(true);
    // A table without fields has nothing to look up in, so it cannot be newly chosen.
    for (int t = 0; t < kWLookups; ++t) opLookup(t).setEnabled(State().W.Lookup[t].Number_of_Fields != 0);
    if (f.Lookup > kNoTable) f.Lookup = kNoTable;
    opLookup(f.Lookup).setEnabled(true); // the stored table stays selectable without fields
    opLookup(f.Lookup).setValue(true);
    const bool table = f.Lookup != kNoTable;
    fraNoMatch.setEnabled(table);
    for (auto* o : optNoMatch) o->setEnabled(table);
    if (f.Action_When_No_Match > 2) f.Action_When_No_Match = 2;
    optNoMatch(f.Action_When_No_Match).setValue(true);

    editors.hideAll();
    for (int r = 1; r <= 8; ++r) {
        EnableFieldRow(r);
        RefreshLine(r);
    }
}

// The check takes the whole state, not just the form on display, and may change lines as well as
// judge them; the host lets it have the selected form shown again.
bool ucWForm::BeforeWrite() { return CheckWForms(State(), Host()); }

void ucWForm::DropValue() { editors.commitOpen(); }

bool ucWForm::CommitOpenEdit() {
    // Lists store on Click and the prompt on Change, so just the two lengths can hold a typed
    // value that is not in the record yet. The result is true in each case: a bad length is
    // corrected and does not block the caller.
    if (txtMin.Visible()) CommitLengthEditor(txtMin);
    else if (txtMax.Visible()) CommitLengthEditor(txtMax);
    return true;
}

void ucWForm::CommitListEditor(forms::ComboBox& list, int col) {
    // Without a selected entry the cell keeps its text. The byte itself was stored by the list's
    // Click handler.
    if (list.ListIndex() >= 0) MSHFgd.setTextMatrix(LineRow(editors.row()), col, list.Text());
}

void ucWForm::CommitLengthEditor(forms::TextBox& box) {
    CommitLength(box); // a value typed but not yet validated is stored by the box's rules
    // The cell is filled from the record, not from the box, so it shows the value after
    // correction.
    const int row = LineRow(editors.row());
    const WFormRecord& f = Rec();
    const bool isMin = &box == &txtMin;
    MSHFgd.setTextMatrix(row, isMin ? ColMin : ColMax, Digits(isMin ? f.Min_Len[row - 1] : f.Max_Len[row - 1]));
}

// ---- grid rows ------------------------------------------------------------------------------

void ucWForm::EnableFieldRow(int r) {
    // Colour is display only; OpensEditor decides what opens. Both must use the same predicates,
    // or a cell would look available and not open. A Boolean line, for example, shows its input
    // type as available and its two lengths as not.
    auto colour = [this, r](int col, bool black) { MSHFgd.setCellForeColor(r, col, CellColour(black)); };
    const int t = LineType(r - 1);
    // The large font shows four lines. Rows 5-8 are switched off whatever their type, but their
    // data stays in the record, ready for a return to the small font.
    if (FontIndex() == 1 && r >= 5) {
        for (int c = ColType; c <= ColLookup; ++c) colour(c, false);
        btnMore(r - 1).setEnabled(false);
    } else {
        colour(ColType, true);
        colour(ColPrompt, PromptUsed(t));
        colour(ColInput, InputTypeUsed(t));
        colour(ColMin, LengthUsed(t));
        colour(ColMax, LengthUsed(t));
        colour(ColLookup, HasTable() && LookupFieldUsed(t));
        btnMore(r - 1).setEnabled(MoreEnabled(t));
    }
}

// Shows a line and corrects it on the way: each byte that serves as a list index is limited in the
// record before it is used. The type comes first because it sets the range for the lookup code.
// PjtModified is left alone, so a mere display does not mark the project as changed here.
void ucWForm::RefreshLine(int r) {
    const int line = r - 1;
    WFormRecord& f = Rec();
    if (f.Data_Type[line] > kWMaxDataType) f.Data_Type[line] = kWMaxDataType;
    const int t = f.Data_Type[line];
    MSHFgd.setTextMatrix(r, ColType, cmbData.List(t));
    MSHFgd.setTextMatrix(r, ColPrompt, cp::toUtf8(f.Prompt[line].text()));
    if (f.Input_Type[line] > 2) f.Input_Type[line] = 2;
    MSHFgd.setTextMatrix(r, ColInput, cmbInput.List(f.Input_Type[line]));
    MSHFgd.setTextMatrix(r, ColMin, Digits(f.Min_Len[line]));
    MSHFgd.setTextMatrix(r, ColMax, Digits(f.Max_Len[line]));
    // Against the list of the line's own type: showing a form never changes a valid code.
    const int last = LookupFieldCount(t) - 1;
    // Code 17 stays on an Integer line, where the last code is 24, and becomes 8 on a Text line.
    if (f.Lookup_Field[line] > last) f.Lookup_Field[line] = static_cast<std::uint8_t>(last);
    MSHFgd.setTextMatrix(r, ColLookup, LookupFieldEntry(f.Lookup_Field[line]));
}

void ucWForm::FillLookupList(int dataType) {
    const int n = LookupFieldCount(dataType);
    // The two lists share their first nine entries, so the list is lengthened or shortened at its
    // end and the lower codes keep their positions.
    if (cmbLookup.ListCount() == n) return;
    if (n > cmbLookup.ListCount()) {
        for (int k = cmbLookup.ListCount(); k < n; ++k) cmbLookup.AddItem(LookupFieldEntry(k), k);
    } else {
        while (cmbLookup.ListCount() > n) cmbLookup.RemoveItem(n);
    }
}

void ucWForm::SetPromptWidth() {
    const auto& width = State().LineWidth;
    // Goes by the option button, so the limit follows the font on display. txtPrompt_Change reads
    // the limit back from the box.
    txtPrompt.setMaxBytes(opFont(0).Value() ? width[0] : width[1]);
}

// ---- cell editors ---------------------------------------------------------------------------

bool ucWForm::OpensEditor(int col, int t) const {
    // Does not look at the font: callers must first rule out rows 5-8 under the large font.
    // "More..." is a button and not an editor, hence false by default.
    switch (col) {
    case ColType: return true;
    case ColPrompt: return PromptUsed(t);
    case ColInput: return InputTypeUsed(t);
    case ColMin:
    case ColMax: return LengthUsed(t);
    case ColLookup: return LookupFieldUsed(t) && HasTable();
    default: return false;
    }
}

void ucWForm::MSHFgd_Click() {
    // The commit functions use the editors' current row, so the old editor must be finished before
    // open() moves on to the clicked cell.
    DropValue();
    if (FontIndex() == 1 && MSHFgd.Row() >= 5) return;
    const int col = MSHFgd.Col();
    if (MSHFgd.Row() >= 1 && OpensEditor(col, LineType(MSHFgd.Row() - 1))) editors.open(col);
}

void ucWForm::MSHFgd_GotFocus() {
    ActiveControlName = MSHFgd.Name();
    // A negative key state means that Tab is held down. Focus gained by a mouse click or from code
    // ends here and opens nothing.
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    // On to the next cell that takes the focus, within the lines the font shows; the last stop of
    // a line is its "More..." button. Shift+Tab moves the same way.
    editors.walkTab(7 * 8, [this](int row, int col) {
        // The limit of 56 is seven columns (2-8) times eight lines, which ends the walk when no
        // cell takes the focus. Returning false passes the cell over.
        const int line = row - 1;
        if (FontIndex() == 1 && row >= 5) return false;
        if (col == ColMore) {
            if (!btnMore(line).Enabled()) return false;
            editors.setRow(row);
            btnMore(line).SetFocus();
            return true;
        }
        return OpensEditor(col, LineType(line)) && editors.open(col);
    });
}

void ucWForm::cmbData_GotFocus() {
    ActiveControlName = cmbData.Name();
    editors.putGridAfter(cmbData);
    editors.setTabPos(editors.row(), ColType);
    const int index = cmbData.ListIndex();
    MSHFgd.setTabStop(!(editors.row() >= LineCount() && (index == WdtPrompt || index == WdtNull)));
}

void ucWForm::cmbData_Click() {
    const int newType = cmbData.ListIndex();
    if (Active(cmbData) && newType >= 0) {
        const int row = LineRow(editors.row());
        const int line = row - 1;
        WFormRecord& f = Rec();
        const int oldType = f.Data_Type[line];
        if (oldType != newType) {
            if (ResetsLine(oldType, newType)) {
                // The reset comes before the new type is stored, so nothing it writes to the
                // line's type can replace the choice.
                WFieldInit(State(), FormIndex(), line);
                RefreshLine(row);
            }
            StoreByte(f.Data_Type[line], newType);
            MSHFgd.setTextMatrix(row, ColType, cmbData.Text());
            State().PjtModified = 1;
        }
        // Outside the test for a changed type, so the row's colours and button are brought up to
        // date even when the same entry is chosen again.
        EnableFieldRow(row);
        std::uint8_t& used = State().FormUsed[std::size_t(FormIndex())];
        // FormUsed counts the lines that are not Null. The change is raised just at the edges, 0
        // to 1 and 1 to 0, and before the count moves: setting a form's single Text line to Null
        // raises false while the count is still 1. The limits keep the byte from passing kWFields
        // or wrapping below zero.
        if (PrevDataType == 0 && newType != 0) {
            if (used == 0) RaiseUsedChange(true);
            if (used < kWFields) ++used;
        } else if (PrevDataType != 0 && newType == 0) {
            if (used == 1) RaiseUsedChange(false);
            if (used > 0) --used;
        }
        MSHFgd.setTabStop(!(row >= LineCount() && (newType == WdtPrompt || newType == WdtNull)));
    }
    // Also runs when the list was changed from code, so the comparison at the next click starts
    // from the entry on display.
    PrevDataType = static_cast<std::int16_t>(cmbData.ListIndex());
}

void ucWForm::EditorGotFocus(forms::Control& editor) {
    ActiveControlName = editor.Name();
    // The grid comes next in the tab order, and the noted position tells it where to go on: Tab
    // leaves the editor, lands on the grid, and MSHFgd_GotFocus walks to the next open cell.
    editors.putGridAfter(editor);
    editors.setTabPos(editors.row(), editors.columnOf(editor));
    if (&editor == &txtMin || &editor == &txtMax) {
        SelectAll(static_cast<forms::TextBox&>(editor));
    } else if (&editor == &txtPrompt) {
        SetPromptWidth();
        txtPrompt.setSelStart(0);
        txtPrompt.setSelLength(txtPrompt.Text().empty() ? txtPrompt.MaxBytes() : int(txtPrompt.Text().size()));
        const int t = LineType(editors.row() - 1);
        // A Pause or Prompt line has no cell after its prompt. On the last line the grid therefore
        // gives up its tab stop, and Tab moves on to the control behind it.
        MSHFgd.setTabStop(!(editors.row() >= LineCount() && (t == WdtPause || t == WdtPrompt)));
    } else if (&editor == &cmbLookup) {
        FillLookupList(LineType(editors.row() - 1));
    }
}

void ucWForm::txtPrompt_Change() {
    if (!Active(txtPrompt)) return;
    // Too wide for the line: cut from the end; each cut comes back here through Change.
    if (txtPrompt.MaxBytes() > 0 && forms::cells::width(txtPrompt.Text()) > txtPrompt.MaxBytes()) {
        txtPrompt.setText(DropLastChar(txtPrompt.Text()));
        // The Change raised by setText has already dealt with the shorter text; going on would
        // only store it a second time.
        return;
    }
    const int row = LineRow(editors.row());
    StoreText(Rec().Prompt[row - 1], cp::fromUtf8(txtPrompt.Text()));
    State().PjtModified = 1;
    // The cell shows the text trimmed, while the record receives it as typed.
    MSHFgd.setTextMatrix(row, ColPrompt, forms::Trim(txtPrompt.Text()));
}

// Brings the box into range and then stores it. The minimum is held between 0 and the line's
// maximum, the maximum between 1 and 50 and not below the minimum. With 5 and 20 stored, typing 30
// as the minimum gives 20 and typing 3 as the maximum gives 5. An empty box takes the stored value
// back.
void ucWForm::CommitLength(forms::TextBox& box) {
    // The line the box was opened on: a click on another row moves the grid's current row
    // before the box is validated.
    const int line = LineRow(editors.row()) - 1;
    WFormRecord& f = Rec();
    const bool isMin = &box == &txtMin;
    std::uint8_t& stored = isMin ? f.Min_Len[line] : f.Max_Len[line];
    // Corrections go through the box, and the later tests read it again. With a minimum of 4, a
    // typed maximum of 0 first becomes 1 and then 4, so the order of the tests matters.
    auto set = [&box](int v) {
        box.setText(Digits(v));
        SelectAll(box);
    };
    if (forms::Trim(box.Text()).empty()) box.setText(Digits(stored));
    const double v = forms::Val(box.Text());
    if (isMin) {
        if (v < 0) set(0);
        if (forms::Val(box.Text()) > f.Max_Len[line]) set(f.Max_Len[line]);
    } else {
        if (v > kMaxLength) set(kMaxLength);
        if (forms::Val(box.Text()) < 1) set(1);
        if (forms::Val(box.Text()) < f.Min_Len[line]) set(f.Min_Len[line]);
    }
    if (Active(box)) StoreByte(stored, forms::CByte(std::clamp(forms::Val(box.Text()), 0.0, 255.0)));
}

void ucWForm::btnMore_GotFocus(int index) {
    ActiveControlName = btnMore(index).Name();
    // Finishes the open editor first, so the dialog opened by this button finds the line's latest
    // values in the record.
    DropValue();
    editors.putGridAfter(btnMore(index));
    editors.setTabPos(index + 1, ColMore);
    // The button is the last stop of its line. Under a font with four lines, index 3 gives 4 < 4,
    // so Tab leaves the grid instead of looking for a fifth line.
    MSHFgd.setTabStop(index + 1 < LineCount());
}

void ucWForm::btnMore_Click(int index) {
    if (!Active(btnMore(index))) return;
    auto& dlg = forms::instance<dlgWFormPty>();
    // Both indexes have to be set before Show, since a modal dialog returns only after it has been
    // closed.
    dlg.Form_Index = Form_Index;
    dlg.Line_Index = static_cast<std::int16_t>(index);
    dlg.Show(forms::Modal);
}

// ---- form-level settings --------------------------------------------------------------------

void ucWForm::opFont_Click(int index) {
    // BindValue calls this as well; then no control is active and the byte is not stored again,
    // but the display work below still runs.
    if (Active(opFont(index))) StoreByte(Rec().Font, index);
    SetPromptWidth();
    if (index == 0) {
        for (int r = 5; r <= 8; ++r) EnableFieldRow(r);
        return;
    }
    // The large font shows fewer characters a line: prompts lose what does not fit, for good.
    WFormRecord& f = Rec();
    const int width = State().LineWidth[1];
    for (int r = 1; r <= 8; ++r) {
        FixStr<21>& prompt = f.Prompt[r - 1];
        const std::string cut = FrontBytes(prompt.raw(), width);
        prompt.fit(cut, ByteLen(cut));
        MSHFgd.setTextMatrix(r, ColPrompt, cp::toUtf8(prompt.text()));
        if (r > 4) EnableFieldRow(r);
    }
}

void ucWForm::opLookup_GotFocus() {
    ActiveControlName = "opLookup";
    // Without a table the no-match options are disabled, so Tab goes straight from this group to
    // the grid. With one, it goes from the chosen table to the no-match options, whose own
    // GotFocus then puts the grid behind them.
    if (!HasTable()) {
        editors.clearTabPos();
        editors.putGridAfter(opLookup(kNoTable));
        MSHFgd.setTabStop(true);
    } else {
        for (int t = 0; t < 3; ++t)
            if (opLookup(t).Value()) {
                optNoMatch(0).setTabIndex(opLookup(t).TabIndex() + 1);
                optNoMatch(0).setTabStop(true);
            }
        MSHFgd.setTabStop(false);
    }
}

void ucWForm::opLookup_Click(int index) {
    const bool table = HasTable();
    fraNoMatch.setEnabled(table);
    for (auto* o : optNoMatch) o->setEnabled(table);
    // The lookup column of each row depends on whether there is a table. Just the colours change;
    // the lines keep their lookup codes.
    for (int r = 1; r <= 8; ++r) EnableFieldRow(r);
    // What stands above also runs when BindValue sets the option. Storing the table and
    // rearranging the tab order are left to a choice made by the user.
    if (!Active(opLookup(index)) || !StoreByte(Rec().Lookup, index)) return;
    if (!table) {
        editors.putGridAfter(opLookup(kNoTable));
        MSHFgd.setTabStop(true);
        editors.clearTabPos();
    } else {
        optNoMatch(0).setTabIndex(opLookup(index).TabIndex() + 1);
        MSHFgd.setTabStop(false);
    }
}

CORVANE_REGISTER_PAGE(PageId::ucWForm, ucWForm)

} // namespace designer
