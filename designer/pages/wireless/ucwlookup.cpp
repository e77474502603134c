/*
 * Edits one lookup table of the project state: its field count, delimiter or fixed lengths, the
 * type, name, length and key of up to eight fields, and the date and time stamps. BindValue
 * empties ActiveControlName and fills the controls from the record; the handlers compare that name
 * with their own control before storing a value, so filling does not count as user input. The
 * count box drives RefreshTablePage, which enables controls, colours rows and adjusts field
 * lengths. Cells are edited by boxes floated over the grid, and Tab walks them by setting the
 * grid's current cell and letting its GotFocus open the next one. CheckWLookupTables goes through
 * the tables before a hand-over, completing what it can and refusing a field without a name.
 */
#include "designer/pages/wireless/ucwlookup.h"

#include <algorithm>
#include <array>

#include "platform/forms/numberbox.h"
#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/defaults_w.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

constexpr std::array<int, 5> kColWidth{500, 1000, 1520, 1000, 800};
constexpr int kRowHeight = 315;
constexpr int kFields = kWLookupFields;
constexpr int kBoolean = 4;
constexpr int kNameBytes = 19; // a name field of 20 bytes always ends in a NUL
constexpr const char* kSection = "WLookup Table";

// Moving a control that sits before `after` shifts `after` down by one, so its old index is then
// the slot behind it. With c at 2 and after at 5, c takes 5 and after ends at 4; with c at 7, c
// takes 6.
void PutAfter(forms::Control& c, const forms::Control& after) {
    if (c.TabIndex() < after.TabIndex()) c.setTabIndex(after.TabIndex());
    else c.setTabIndex(after.TabIndex() + 1);
}

// A type byte outside 0-4 gives an empty text, so a record holding one shows a blank cell instead
// of reading past kTypes.
std::string TypeText(int type) {
    static const char* const kTypes[] = {"text", "integer", "real", "letter", "boolean"};
    if (type < 0 || type > kBoolean) return {};
    return LangText(kSection, "Combox Data Type Item" + Digits(type), kTypes[type]);
}

// Strips the space character at both ends and keeps inner blanks. A name made of blanks becomes
// empty, which CheckWLookupTables treats as missing.
std::string TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// Selects option `index` of `options`, or none when the array has no such option.
void ShowOption(forms::ControlArray<forms::OptionButton>& options, int index) {
    if (index >= 0 && index < options.Count()) {
        options(index).setValue(true);
        return;
    }
    // Clearing one by one is needed here because no single option stands for "none selected".
    for (auto* o : options) o->setValue(false);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucWLookup::ucWLookup() {
    setGeometry({0, 0, 8835, 5280});

    // Rows, columns, widths and heights come first: the key options below are placed from the cell
    // positions that result from them.
    MSHFgd.setRows(kFields + 1);
    MSHFgd.setCols(5);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    for (int c = 0; c < 5; ++c) MSHFgd.setColWidth(c, kColWidth[std::size_t(c)]);
    for (int r = 0; r <= kFields; ++r) MSHFgd.setRowHeight(r, kRowHeight);
    for (int r = 1; r <= kFields; ++r) {
        for (int c = 0; c < 5; ++c) {
            // The cell setters without a position act on the current cell, so row and column are
            // moved before them.
            MSHFgd.setRow(r);
            MSHFgd.setCol(c);
            MSHFgd.setCellForeColor(kNotEditableCell);
            MSHFgd.setCellAlignment(c == ColField                      ? forms::FlexGrid::AlignCenterCenter
                                    : c == ColType || c == ColName ? forms::FlexGrid::AlignLeftCenter
                                                                   : forms::FlexGrid::AlignRightCenter);
        }
        // The key option of the field over its cell; the cell takes the option's colour.
        MSHFgd.setCol(ColPrimary);
        // Option i belongs to field i and lies on grid row i + 1, since row 0 is the header. The
        // same offset of one holds between record arrays and rows throughout the page.
        forms::OptionButton& op = opPrimary(r - 1);
        // CellLeft and CellTop are relative to the grid, hence the grid's own origin is added to
        // get page coordinates.
        op.setGeometry({kGridLeft + MSHFgd.CellLeft() - 10, kGridTop + MSHFgd.CellTop() - 10, 780, 300});
        MSHFgd.setCellBackColor(op.BackColor());
        op.ZOrder(0);
        op.setEnabled(false);
    }
    MSHFgd.setRow(1);
    MSHFgd.setCol(1);

    // Two digits can be typed, though eight fields is the limit; txtNumber_Change turns "12" into
    // "8".
    txtNumber.setMaxLength(2);
    txtNumber.setText("0");
    udNumber.setMin(0);
    udNumber.setMax(kFields);
    txtValue.setMaxLength(3);
    cmbDataType.setStyle(forms::ComboBox::DropDownList);
    txtFieldName.setMaxBytes(kNameBytes);
    txtLength.setMaxLength(3);
    // The floating editors are entered through the grid cell they cover, so Tab must not stop at
    // them by itself.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&cmbDataType, &txtFieldName, &txtLength})
        c->setTabStop(false);

    // The loader reads Rec() when the editor opens, so it follows the table shown at that time.
    // The last callback is empty because the Click and Change handlers already store the value as
    // it is edited.
    editors.add(ColType, cmbDataType, [this](int row) { ShowEntry(cmbDataType, Rec().FieldType[row - 1]); }, [](int) {});
    editors.add(ColName, txtFieldName, [this](int row) { txtFieldName.setText(cp::toUtf8(Rec().FieldName[row - 1].text())); },
                [](int) {});
    editors.add(ColLength, txtLength, [this](int row) { txtLength.setText(Digits(Rec().FieldLength[row - 1])); }, [](int) {});

    // Field count.
    txtNumber.KeyPress = [this](int& k) {
        ActiveControlName = txtNumber.Name();
        DigitsOnlyKeyPress(k);
    };
    txtNumber.GotFocus = [this] {
        ActiveControlName = txtNumber.Name();
        SelectAll(txtNumber);
        // Which delimiter option comes next depends on the current mode, so the tab order is set
        // on entry and not once at construction.
        PutAfter(optField(Delimited() ? 1 : 0), txtNumber);
    };
    txtNumber.Change = [this] { txtNumber_Change(); };
    txtNumber.LostFocus = [this] {
        // GetKeyState is negative while the key is down. Focus is redirected for Tab alone; a
        // mouse click elsewhere keeps the target the user chose.
        if (forms::GetKeyState(forms::key::Tab) >= 0) return;
        forms::OptionButton& op = optField(Delimited() ? 1 : 0);
        if (op.Enabled()) op.SetFocus();
    };
    udNumber.MouseDown = [this](int, int, float, float) {
        // Set before the spinner's Change runs, so that udNumber_Change accepts the new value as
        // the user's.
        ActiveControlName = udNumber.Name();
        editors.hideAll();
    };
    udNumber.Change = [this] { udNumber_Change(); };
    optField.on(&forms::Control::GotFocus, [this](int) { optField_GotFocus(); });
    optField.on(&forms::Control::Click, [this](int i) { optField_Click(i); });

    // Cells.
    MSHFgd.GotFocus = [this] {
        // Setting Row and Col and then focusing the grid is how the other handlers open a given
        // cell; this handler does the opening.
        ActiveControlName = MSHFgd.Name();
        OpenCell();
    };
    MSHFgd.Click = [this] { OpenCell(); };
    MSHFgd.KeyDown = [this](int&, int) { OpenCell(); };

    cmbDataType.GotFocus = [this] {
        ActiveControlName = cmbDataType.Name();
        editors.putGridAfter(cmbDataType);
    };
    cmbDataType.Click = [this] { cmbDataType_Click(); };
    cmbDataType.LostFocus = [this] {
        cmbDataType.setVisible(false);
        // LostFocus runs before the grid's GotFocus, and putGridAfter has made the grid the next
        // tab stop. Pointing the grid at the name column here therefore makes Tab continue from
        // type to name in the same row.
        if (forms::GetKeyState(forms::key::Tab) < 0) {
            MSHFgd.setRow(editors.row());
            MSHFgd.setCol(ColName);
        }
    };
    txtFieldName.GotFocus = [this] {
        ActiveControlName = txtFieldName.Name();
        SelectAll(txtFieldName);
        editors.putGridAfter(txtFieldName);
    };
    txtFieldName.Change = [this] { txtFieldName_Change(); };
    txtFieldName.LostFocus = [this] {
        txtFieldName.setVisible(false);
        if (forms::GetKeyState(forms::key::Tab) < 0) {
            MSHFgd.setRow(editors.row());
            MSHFgd.setCol(ColLength);
        }
    };
    txtLength.GotFocus = [this] {
        ActiveControlName = txtLength.Name();
        txtLength.setText(MSHFgd.TextMatrix(editors.row(), ColLength));
        SelectAll(txtLength);
        editors.putGridAfter(txtLength);
        MSHFgd.setTabStop(true);
    };
    txtLength.KeyPress = [](int& k) { DigitsOnlyKeyPress(k); };
    txtLength.Change = [this] { txtLength_Change(); };
    txtLength.KeyDown = [this](int& k, int) {
        if (k != forms::key::Up && k != forms::key::Down) return;
        const int r = editors.row();
        // Up from row 1 reaches the header row 0, and Down may reach a row beyond the field count;
        // OpenCell opens nothing for either.
        MSHFgd.setRow(k == forms::key::Up ? std::max(r - 1, 0) : std::min(r + 1, kFields)); // row 8 stays on row 8
        MSHFgd.setCol(ColLength);
        // Swallows the arrow so that the box does not act on it as well.
        k = 0;
        MSHFgd.SetFocus();
    };
    txtLength.LostFocus = [this] { txtLength_LostFocus(); };
    forms::SettleWhenLeftEmpty(txtLength);

    opPrimary.on(&forms::Control::GotFocus, [this](int i) { opPrimary_GotFocus(i); });
    // The stored key is the field index from 0. The focus handler has set the shared array name,
    // so a selection made by code from another control is not stored here.
    opPrimary.on(&forms::Control::Click, [this](int i) {
        if (Active(opPrimary(i))) StoreByte(Rec().Primary_Key, i);
    });
    opPrimary.on(&forms::Control::LostFocus, [this](int i) { opPrimary(i).setBackColor(forms::color::ButtonFace); });
    for (int i = 0; i < kFields; ++i)
        opPrimary(i).KeyDown = [this, i](int& k, int) {
            // A handled arrow is swallowed; otherwise the option group would also move its
            // selection, and with it the key.
            if (opPrimary_KeyDown(i, k)) k = 0;
        };

    // Delimiter: the editor wires its three controls; the Tab path out of the character box is the page's.
    txtChar.LostFocus = [this] {
        // Tab out of the character box leads to the first type cell, but only when at least one
        // field is in use, as the grid is disabled otherwise.
        if (forms::GetKeyState(forms::key::Tab) >= 0 || ShownCount() < 1) return;
        MSHFgd.setRow(1);
        MSHFgd.setCol(ColType);
        MSHFgd.SetFocus();
    };

    // Stamps.
    opDateStamp.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opDateStamp"; });
    opDateStamp.on(&forms::Control::Click, [this](int k) { opDateStamp_Click(k); });
    opDateStyle.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opDateStyle"; });
    opDateStyle.on(&forms::Control::Click, [this](int k) { opDateStyle_Click(k); });
    opTimeStamp.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opTimeStamp"; });
    opTimeStamp.on(&forms::Control::Click, [this](int k) { opTimeStamp_Click(k); });
    opTimeStyle.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opTimeStyle"; });
    opTimeStyle.on(&forms::Control::Click, [this](int k) { opTimeStyle_Click(k); });
}

// ---- record access --------------------------------------------------------------------------

int ucWLookup::Table() const { return std::clamp<int>(Lookup_Index, 0, kWLookups - 1); }

// Table() clamps Lookup_Index to the existing tables, so the reference stays inside the array even
// for a stray index. The reference is to the live project record, not a working copy.
WLookupRecord& ucWLookup::Rec() { return State().W.Lookup[Table()]; }

// Reads the count box, not the record. Code that changes the count must therefore update the box
// before calling RefreshTablePage or anything else that asks for the count. Values above 8 count
// as 8.
int ucWLookup::ShownCount() const { return std::clamp(Number(txtNumber.Text()), 0, kFields); }

void ucWLookup::SetCellColour(int row, int col, bool black) {
    MSHFgd.setCellForeColor(row, col, CellColour(black));
}

// Gives the field index from 0, or -1 when no option is selected, as can happen when the fields
// are all boolean.
int ucWLookup::SelectedPrimary() const {
    for (int i = 0; i < kFields; ++i)
        if (opPrimary(i).Value()) return i;
    return -1;
}

// ---- contract -------------------------------------------------------------------------------

void ucWLookup::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

void ucWLookup::Bind_Language() {
    auto text = [](const char* key, const char* def) { return LangText(kSection, key, def); };
    lblNumber.setCaption(text("Label Number of Fields", "Number of fields:"));
    fraField.setCaption(text("Frame Field Property", "Field Property"));
    optField(0).setCaption(text("Option Field Fixed length", "Fixed length"));
    optField(1).setCaption(text("Option Field Delimiter", "Delimiter:"));
    lblValue.setCaption(text("Label Field Delimiter Value", "Value"));
    lblChar.setCaption(text("Label Field Delimiter Char", "Char"));
    MSHFgd.setTextMatrix(0, ColField, text("MSHFlexGrid Field", "Field"));
    MSHFgd.setTextMatrix(0, ColType, text("MSHFlexGrid Data Type", "Data Type"));
    MSHFgd.setTextMatrix(0, ColName, text("MSHFlexGrid Field Name", "Field Name"));
    MSHFgd.setTextMatrix(0, ColLength, text("MSHFlexGrid Maximum Length", "Maximum Length"));
    MSHFgd.setTextMatrix(0, ColPrimary, text("MSHFlexGrid Primary Key", "Key"));
    // Refilling the list can raise its Click. With the name cleared, cmbDataType_Click ignores it
    // and the open row keeps its type; the name is put back afterwards.
    const std::string active = ActiveControlName;
    ActiveControlName.clear();
    std::vector<std::string> types;
    for (int k = 0; k <= kBoolean; ++k) types.push_back(TypeText(k));
    SetEntries(cmbDataType, types);
    ActiveControlName = active;
    fraDateStamp.setCaption(text("Frame Date Stamp", "Date Stamp"));
    const char* const where[] = {"Add to the top of a record", "Appended to the bottom of a record"};
    opDateStamp(0).setCaption(text("Option Date Stamp Item1", "No Date Stamp"));
    opDateStamp(1).setCaption(text("Option Date Stamp Item2", where[0]));
    opDateStamp(2).setCaption(text("Option Date Stamp Item3", where[1]));
    lblDateStyle.setCaption(text("Label Date Style", "Date style :"));
    const char* const dates[] = {"yyyy/mm/dd", "mm/dd/yyyy", "dd/mm/yyyy", "yyyymmdd", "mmddyyyy", "ddmmyyyy"};
    // Style captions use keys numbered from 0, while the stamp captions around them use keys
    // numbered from 1. Translations depend on both numberings.
    for (int k = 0; k < 6; ++k) opDateStyle(k).setCaption(LangText(kSection, "Option Date Style Item" + Digits(k), dates[k]));
    fraTimeStamp.setCaption(text("Frame Time Stamp", "Time Stamp"));
    opTimeStamp(0).setCaption(text("Option Time Stamp Item1", "No Time Stamp"));
    opTimeStamp(1).setCaption(text("Option Time Stamp Item2", where[0]));
    opTimeStamp(2).setCaption(text("Option Time Stamp Item3", where[1]));
    lblTimeStyle.setCaption(text("Label Time Style", "Time style :"));
    const char* const times[] = {"hh:mm:ss", "hh:mm", "hhmmss", "hhmm"};
    for (int k = 0; k < 4; ++k) opTimeStyle(k).setCaption(LangText(kSection, "Option Time Style Item" + Digits(k), times[k]));
}

void ucWLookup::BindValue() {
    // From here on the handlers raised by setText and setValue find no active control, so the
    // values being shown are not stored back as edits.
    ActiveControlName.clear();
    WLookupRecord& t = Rec();

    const std::string count = Digits(t.Number_of_Fields);
    if (txtNumber.Text() != count) txtNumber.setText(count);
    udNumber.setValue(t.fieldCount());

    // A delimiter byte of 0 means fixed length; any other value is the delimiter's code. In fixed
    // mode a comma is shown as the proposal, and switching to the delimiter option stores whatever
    // code is shown then.
    if (t.Delimiter != 0) {
        optField(1).setValue(true);
        delimiter.Show(t.Delimiter);
    } else {
        optField(0).setValue(true);
        delimiter.Show(DelimiterEditor::kComma);
    }

    // An editor left open would still lie over a cell with the value it was loaded with, which may
    // belong to another table.
    editors.hideAll();

    for (int r = 1; r <= kFields; ++r) {
        const int i = r - 1;
        MSHFgd.setTextMatrix(r, ColField, Digits(r));
        MSHFgd.setTextMatrix(r, ColType, TypeText(t.FieldType[i]));
        MSHFgd.setTextMatrix(r, ColName, cp::toUtf8(t.FieldName[i].text()));
        MSHFgd.setTextMatrix(r, ColLength, Digits(t.FieldLength[i]));
    }

    // A key on a boolean field selects nothing and leaves the options as they were; a key beyond
    // the fields shows no selection.
    if (t.Primary_Key >= kFields) ShowOption(opPrimary, -1);
    else if (t.FieldType[t.Primary_Key] != kBoolean) opPrimary(t.Primary_Key).setValue(true);

    // One byte holds both style and place: 0 is no stamp, 1-6 are the six styles at the bottom of
    // a record, 7-12 the same styles at the top. Code 9 gives style 9 - 7 = 2, dd/mm/yyyy by
    // default, at the top. Larger codes select nothing.
    const int date = t.DateStampCode;
    if (date == 0) {
        opDateStamp(0).setValue(true);
        opDateStyle(0).setValue(true);
    } else if (date <= 6) {
        opDateStyle(date - 1).setValue(true);
        opDateStamp(2).setValue(true);
    } else if (date <= 12) {
        opDateStyle(date - 7).setValue(true);
        opDateStamp(1).setValue(true);
    } else {
        ShowOption(opDateStyle, -1);
        ShowOption(opDateStamp, -1);
    }
    // Same scheme with four styles: 1-4 at the bottom, 5-8 at the top. Code 7 gives style 7 - 5 =
    // 2, hhmmss by default, at the top.
    const int time = t.TimeStampCode;
    if (time == 0) {
        opTimeStamp(0).setValue(true);
        opTimeStyle(0).setValue(true);
    } else if (time <= 4) {
        opTimeStyle(time - 1).setValue(true);
        opTimeStamp(2).setValue(true);
    } else if (time <= 8) {
        opTimeStyle(time - 5).setValue(true);
        opTimeStamp(1).setValue(true);
    } else {
        ShowOption(opTimeStyle, -1);
        ShowOption(opTimeStamp, -1);
    }
    // RefreshTablePage sets these states again through the selected stamp option. A code out of
    // range has no selected option, and then the values set here are the ones that remain.
    const bool dateStyles = date != 0 && date <= 12, timeStyles = time != 0 && time <= 8;
    lblDateStyle.setEnabled(dateStyles);
    for (auto* o : opDateStyle) o->setEnabled(dateStyles);
    lblTimeStyle.setEnabled(timeStyles);
    for (auto* o : opTimeStyle) o->setEnabled(timeStyles);

    // Comes after the filling because it reads the count, the delimiter mode and the stamps from
    // the controls.
    RefreshTablePage();

    txtNumber.setTabIndex(0);
    txtNumber.setTabStop(true);
}

// Refuses only while the value box has the focus and the delimiter editor rejects its content. The
// focus test comes first, so RefuseCarriageReturn is not run for a box that is not being edited.
bool ucWLookup::CommitOpenEdit() { return !(txtValue.hasFocus() && delimiter.RefuseCarriageReturn()); }

// ---- field count ----------------------------------------------------------------------------

void ucWLookup::RefreshTablePage() {
    // Works from what the controls show, and is run both after a fill and after a change of the
    // count.
    const int n = ShownCount();
    const bool on = n > 0;
    MSHFgd.setEnabled(on);
    MSHFgd.setForeColorFixed(CellColour(on));
    for (forms::Control* c : std::initializer_list<forms::Control*>{&fraField, &optField(0), &optField(1),
                                                                    &fraDateStamp, &Frame1, &fraTimeStamp, &Frame3})
        c->setEnabled(on);
    for (auto* o : opDateStamp) o->setEnabled(on);
    for (auto* o : opTimeStamp) o->setEnabled(on);
    if (on) {
        // The click handlers are called directly to bring the dependent controls into line with
        // the selected options. They store nothing unless their own group is the active control.
        optField_Click(Delimited() ? 1 : 0);
        for (int k = 0; k < 3; ++k)
            if (opDateStamp(k).Value()) opDateStamp_Click(k);
        for (int k = 0; k < 3; ++k)
            if (opTimeStamp(k).Value()) opTimeStamp_Click(k);
    } else {
        for (forms::Control* c : std::initializer_list<forms::Control*>{&lblValue, &txtValue, &udValue, &lblChar,
                                                                        &txtChar, &lblDateStyle, &lblTimeStyle})
            c->setEnabled(false);
        for (auto* o : opDateStyle) o->setEnabled(false);
        for (auto* o : opTimeStyle) o->setEnabled(false);
    }
    // Lengths follow the count without marking the project: 0 off the table, at least 1 on it.
    WLookupRecord& t = Rec();
    // Reducing the count from 5 to 3 sets the lengths of fields 4 and 5 to 0, and raising it again
    // gives them 1: the former lengths are gone, while names and types stay in the record.
    for (int r = 1; r <= kFields; ++r) {
        const int i = r - 1;
        const bool used = r <= n;
        for (int c = 0; c < 5; ++c) SetCellColour(r, c, used);
        opPrimary(i).setEnabled(used);
        if (!used) t.FieldLength[i] = 0;
        else if (t.FieldLength[i] == 0) t.FieldLength[i] = 1;
        MSHFgd.setTextMatrix(r, ColLength, Digits(t.FieldLength[i]));
    }
}

void ucWLookup::txtNumber_Change() {
    WLookupRecord& t = Rec();
    // Typing is normalised by rewriting the box, which raises Change again; the inner call does
    // the storing and the outer one returns.
    if (Active(txtNumber)) {
        const int v = Number(txtNumber.Text());
        if (v > kFields && txtNumber.Text() != Digits(kFields)) {
            txtNumber.setText(Digits(kFields)); // its Change goes on with 8
            return;
        }
        // An empty box or "00" becomes "0". The comparison with "0" is what ends the recursion.
        if (v < 1 && txtNumber.Text() != "0") {
            txtNumber.setText("0");
            return;
        }
        const int n = std::clamp(v, 0, kFields);
        const bool changed = StoreByte(t.Number_of_Fields, n);
        udNumber.setValue(n);
        // Refreshing only on a real change avoids rebuilding the page when the same count is typed
        // in another form, such as "05" for 5.
        if (changed) RefreshTablePage();
    }
    // This part also runs when BindValue or the spinner sets the text, so LookupUsed follows the
    // count box whatever changed it.
    RaiseUsedChange(t.Number_of_Fields != 0);
    State().LookupUsed[std::size_t(Table())] = static_cast<std::uint8_t>(std::clamp(Number(txtNumber.Text()), 0, 255));
    SelectAll(txtNumber);
}

void ucWLookup::udNumber_Change() {
    WLookupRecord& t = Rec();
    if (Active(udNumber)) {
        const int n = udNumber.Value();
        const bool changed = StoreByte(t.Number_of_Fields, n);
        // The box is set before the refresh because ShownCount reads it. Its Change handler does
        // not store again, since the spinner is the active control, but it does update LookupUsed.
        txtNumber.setText(Digits(n));
        if (changed) RefreshTablePage();
    }
    RaiseUsedChange(t.Number_of_Fields != 0);
}

// Prepares the next tab stop by mode: the delimiter value box, or in fixed mode the grid with its
// first type cell current, provided there are fields.
void ucWLookup::optField_GotFocus() {
    ActiveControlName = "optField";
    if (Delimited()) {
        txtValue.setTabStop(true);
        PutAfter(txtValue, optField(1));
    } else if (ShownCount() > 0) {
        MSHFgd.setRow(1);
        MSHFgd.setCol(ColType);
        MSHFgd.setTabStop(true);
        PutAfter(MSHFgd, optField(0));
    }
}

// Runs for a user's click and also from RefreshTablePage, so the enabling and the column title are
// done in both cases and the store below only for the user.
void ucWLookup::optField_Click(int index) {
    const bool delimited = index == 1;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblValue, &txtValue, &udValue, &lblChar, &txtChar})
        c->setEnabled(delimited);
    MSHFgd.setTextMatrix(0, ColLength, delimited ? LangText(kSection, "MSHFlexGrid Maximum Length", "Max Length")
                                                 : LangText(kSection, "MSHFlexGrid Length", "Length"));
    if (!Active(optField(index))) return;
    // Writing 0 is what switches the table to fixed length; the code still shown in the delimiter
    // boxes is picked up again if the user switches back.
    StoreByte(Rec().Delimiter, delimited ? delimiter.ShownCode() : 0);
}

// ---- cells ----------------------------------------------------------------------------------

void ucWLookup::OpenCell() {
    const int r = MSHFgd.Row(), c = MSHFgd.Col();
    // Rows beyond the field count, the header and the field number column have no editor.
    if (r < 1 || r > ShownCount() || c < ColType || c > ColPrimary) return;
    if (c == ColPrimary) {
        // The key column leads to the selected option, not to the row that was entered. With the
        // key on field 3, entering the key cell of row 5 moves to row 3; with no key selected the
        // focus goes to the entered row's option.
        const int key = SelectedPrimary();
        if (key >= 0) MSHFgd.setRow(key + 1);
        opPrimary(MSHFgd.Row() - 1).SetFocus(); // a disabled option keeps the focus where it is
        return;
    }
    forms::Control* editor = editors.editorOf(c);
    // txtLength is disabled whenever it loses the focus, so the editor has to be enabled before it
    // can open. If it does not open, its previous state is restored.
    const bool wasEnabled = editor->Enabled();
    editor->setEnabled(true);
    if (!editors.open(*editor)) editor->setEnabled(wasEnabled); // the one Enter closes stays as it left
}

void ucWLookup::cmbDataType_Click() {
    const int r = editors.row();
    // The loader also selects an entry while the grid is the active control; this test keeps that
    // from being taken as a new type.
    if (!Active(cmbDataType) || r < 1 || r > kFields) return;
    const int i = r - 1;
    const int type = cmbDataType.ListIndex();
    WLookupRecord& t = Rec();
    if (type < 0 || type == t.FieldType[i]) return;
    MSHFgd.setTextMatrix(r, ColType, cmbDataType.List(type));
    t.FieldType[i] = static_cast<std::uint8_t>(type);
    const int n = ShownCount();
    if (type == kBoolean) {
        if (opPrimary(i).Value()) {
            // A boolean field cannot stay the key, so the key passes to the first other field
            // whose option is enabled. If field 1 was the key and the option of field 2 is
            // disabled, field 3 gets it and Primary_Key becomes 2.
            int next = -1;
            for (int f = 0; f < n && next < 0; ++f)
                if (f != i && opPrimary(f).Enabled() && !opPrimary(f).Value()) next = f;
            if (next >= 0) {
                opPrimary(next).setValue(true);
                t.Primary_Key = static_cast<std::uint8_t>(next);
            } else {
                // No candidate is left: the byte falls back to 0 and no option stays selected.
                t.Primary_Key = 0;
            }
        }
        opPrimary(i).setValue(false);
        opPrimary(i).setEnabled(false);
        t.FieldLength[i] = 1;
        MSHFgd.setTextMatrix(r, ColLength, "1");
    } else {
        // The reverse case: when no field in use shows as key, the one that has just become
        // non-boolean takes the role. The byte is assigned here because the option's Click stores
        // nothing while the type list is active.
        bool keyShown = false;
        for (int f = 0; f < n; ++f) keyShown = keyShown || opPrimary(f).Value();
        if (!keyShown) {
            t.Primary_Key = static_cast<std::uint8_t>(i);
            opPrimary(i).setValue(true);
        }
        opPrimary(i).setEnabled(true);
    }
    // The record bytes above are assigned directly and not through StoreByte, so the project is
    // marked as modified here.
    State().PjtModified = 1;
}

void ucWLookup::txtFieldName_Change() {
    if (!Active(txtFieldName)) return;
    std::string text = txtFieldName.Text();
    // The text is UTF-8, so its byte size is not the measure; the width function decides whether
    // it fits the 19 bytes of the name.
    if (forms::cells::width(text) > kNameBytes) {
        txtFieldName.setText(forms::cells::front(text, kNameBytes)); // its Change stores
        return;
    }
    const int r = editors.row();
    if (r < 1 || r > kFields) return;
    MSHFgd.setTextMatrix(r, ColName, text);
    // The cell keeps the blanks as typed, while the record gets the trimmed name in the project's
    // code page: " Code " is stored as "Code".
    StoreText(Rec().FieldName[r - 1], TrimBlanks(cp::fromUtf8(text)));
}

void ucWLookup::txtLength_Change() {
    if (forms::TypingIntoEmpty(txtLength)) return; // the next digit is the value
    const std::string text = txtLength.Text();
    // The length is a single byte and a used field needs at least 1, so "300" becomes "255".
    // Rewriting the box raises Change again, and that call does the storing.
    const std::string shown = Digits(std::clamp(Number(text), 1, 255));
    if (text != shown) {
        txtLength.setText(shown); // "007" is 7, nothing is 1
        return;
    }
    const int r = editors.row();
    if (r < 1 || r > kFields) return;
    MSHFgd.setTextMatrix(r, ColLength, shown);
    if (Active(txtLength)) StoreByte(Rec().FieldLength[r - 1], Number(shown));
    // At three digits the box is full, so selecting the text lets the next digit start a new
    // value.
    if (shown.size() == 3) SelectAll(txtLength);
}

void ucWLookup::txtLength_LostFocus() {
    if (forms::GetKeyState(forms::key::Tab) < 0) {
        const int r = editors.row();
        // With three fields, Tab from row 2 goes to the type of row 3, and Tab from row 3 goes to
        // the key column, where OpenCell finds the selected option.
        if (r >= ShownCount() || r >= kFields) {
            MSHFgd.setRow(1);
            MSHFgd.setCol(ColPrimary);
        } else {
            MSHFgd.setRow(r + 1);
            MSHFgd.setCol(ColType);
        }
    }
    txtLength.setVisible(false);
    txtLength.setEnabled(false);
}

void ucWLookup::opPrimary_GotFocus(int index) {
    ActiveControlName = "opPrimary";
    MSHFgd.setRow(index + 1);
    // The current cell is left on the length and not on the key column; otherwise focusing the
    // grid again would send the focus straight back to a key option.
    MSHFgd.setCol(ColLength);
    opPrimary(index).setBackColor(kPrimaryFocus);
}

bool ucWLookup::opPrimary_KeyDown(int index, int keyCode) {
    // The arrows move the focus between the options of the fields in use, round from the first
    // to the last; the key stays as it is until the user selects another option.
    const int n = ShownCount();
    // The test for n comes before the modulo below, which would divide by zero for an empty table.
    // Other keys return false and keep their usual effect.
    if (n < 1 || (keyCode != forms::key::Up && keyCode != forms::key::Down)) return false;
    const int step = keyCode == forms::key::Up ? -1 : 1;
    // C++ gives a negative remainder for -1, hence the added n. With three fields, Up from index 0
    // gives (-1 + 3) % 3 = 2, and Down from index 2 gives 0.
    opPrimary(((std::min(index, n - 1) + step) % n + n) % n).SetFocus();
    return true;
}

// ---- stamps ---------------------------------------------------------------------------------

int ucWLookup::StyleShown(const forms::ControlArray<forms::OptionButton>& styles) const {
    // Falls back to the first style when none is selected, so that choosing a stamp then still
    // yields a valid code.
    for (int k = 0; k < styles.Count(); ++k)
        if (styles(k).Value()) return k;
    return 0;
}

void ucWLookup::opDateStamp_Click(int k) {
    const bool on = k != 0;
    lblDateStyle.setEnabled(on);
    for (auto* o : opDateStyle) o->setEnabled(on);
    // The inverse of the decoding in BindValue; the two must change together. Style 3 at the top
    // gives 3 + 7 = 10, at the bottom 3 + 1 = 4.
    const int code = k == 0 ? 0 : StyleShown(opDateStyle) + (k == 1 ? 7 : 1);
    if (Active(opDateStamp(k))) StoreByte(Rec().DateStampCode, code);
}

void ucWLookup::opDateStyle_Click(int s) {
    if (!Active(opDateStyle(s))) return;
    // The styles are disabled while "no stamp" is chosen, so only top and bottom need to be told
    // apart.
    StoreByte(Rec().DateStampCode, s + (opDateStamp(1).Value() ? 7 : 1));
}

void ucWLookup::opTimeStamp_Click(int k) {
    const bool on = k != 0;
    lblTimeStyle.setEnabled(on);
    for (auto* o : opTimeStyle) o->setEnabled(on);
    // The base for the top is 5 because there are four time styles: style 3 gives 8 at the top and
    // 4 at the bottom.
    const int code = k == 0 ? 0 : StyleShown(opTimeStyle) + (k == 1 ? 5 : 1);
    if (Active(opTimeStamp(k))) StoreByte(Rec().TimeStampCode, code);
}

void ucWLookup::opTimeStyle_Click(int s) {
    if (!Active(opTimeStyle(s))) return;
    StoreByte(Rec().TimeStampCode, s + (opTimeStamp(1).Value() ? 5 : 1));
}

// ---- before a hand-over ---------------------------------------------------------------------

bool CheckWLookupTables(DesignerState& s, PageHost* host) {
    // Records are adjusted while they are checked. When a table is found incomplete, the ones
    // before it have already been adjusted and the ones after it have not been looked at.
    for (int t = 0; t < kWLookups; ++t) {
        WLookupRecord& l = s.W.Lookup[t];
        int incompleteAt = -1;
        if (l.Number_of_Fields == 0) {
            WLookupInit(s, t);
        } else {
            const int n = l.fieldCount();
            for (int i = 0; i < kFields; ++i) {
                // Fields beyond the count are reset, so what was left in them from a larger count
                // is not handed over.
                if (i >= n) {
                    WLookupFieldInit(s, t, i);
                    continue;
                }
                const std::string name = TrimBlanks(l.FieldName[i].text());
                if (name.empty()) {
                    incompleteAt = i;
                    // Ends the pass over this table: fields after the nameless one are not
                    // adjusted, and the key is left alone below.
                    break;
                }
                if (l.FieldLength[i] == 0) l.FieldLength[i] = 1;
            }
            // A key beyond the fields in use would key every request on a field not served.
            if (incompleteAt < 0 && l.Primary_Key >= n) {
                // Takes the first field that is not boolean, or field 1 when they all are.
                int key = 0;
                for (int i = 0; i < n; ++i)
                    if (l.FieldType[i] != kBoolean) {
                        key = i;
                        break;
                    }
                l.Primary_Key = static_cast<std::uint8_t>(key);
            }
            if (host && s.PjtTree) {
                forms::TreeView& tree = *s.PjtTree;
                forms::Node* selected = tree.SelectedItem();
                // The lookup nodes are expected from index 12 on, table 0 at 12 with the key
                // "Lookup1". The count is tested before the node is read, and the key is compared
                // as well, so another node at that position is not clicked.
                if (selected && tree.NodeCount() >= 12 + t && &tree.Nodes(12 + t) == selected &&
                    selected->Key() == "Lookup" + Digits(t + 1))
                    host->TreeView1_NodeClick(selected);
            }
        }
        if (incompleteAt >= 0) {
            auto text = [](const char* key, const char* def) { return cp::fromUtf8(LangText(kSection, key, def)); };
            // Table and field are numbered from 1 for the user: t = 0 and index 2 read "Tbl1 ...
            // Field3." with the default texts. The parts are joined in the code page and converted
            // to UTF-8 once for the message box.
            const std::string message = text("Default Lookup Table Name", "Tbl") + Digits(t + 1) + " " +
                                        text("Field Set Error1", "was setted incompletely at") + " " +
                                        text("Default Field Name", "Field") + Digits(incompleteAt + 1) + "." +
                                        text("Field Set Error2", "VbCrLfDownload Program or DataLoomcraft can't open.");
            forms::MsgBox(cp::toUtf8(ReplaceLineMarks(message, "VbCrLf")), forms::mb::OKOnly | forms::mb::Critical);
            return false;
        }
    }
    return true;
}

// Covers every lookup table of the project, not just the one this page shows.
bool ucWLookup::BeforeWrite() { return CheckWLookupTables(State(), Host()); }

CORVANE_REGISTER_PAGE(PageId::ucWLookup, ucWLookup)

} // namespace designer
