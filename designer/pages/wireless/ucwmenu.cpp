/*
 * Keeps the wireless menu record and the page's controls in step: BindValue copies the record into
 * the controls, and the Change and Click handlers copy edits back. ActiveControlName, set by the
 * GotFocus handlers, is what tells a user's edit from a value set by code, so code that fills
 * controls empties it first. The grid holds no data of its own; one text box and one combo box
 * float over its current cell, and the Tab key carries them from caption to target to the next
 * row. Font and caption setting together decide how many rows are usable, and both colours and
 * editing follow that limit.
 */
#include "designer/pages/wireless/ucwmenu.h"

#include <algorithm>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/defaults_w.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

// One heading row and eight item rows, so grid row n shows array element n - 1 of the record.
constexpr int kRows = 9;
enum Col { ColItem = 1, ColCaption = 2, ColGoto = 3 };
constexpr const char* kSection = "WMenu";


// Blank means nothing but spaces, or a NUL as the first byte that is not a space; whatever follows
// that NUL is ignored.
bool CaptionEmpty(const FixStr<21>& caption) {
    const std::string raw(caption.raw());
    const auto first = raw.find_first_not_of(' ');
    return first == std::string::npos || raw[first] == '\0';
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucWMenu::ucWMenu() {
    setGeometry({0, 0, 8415, 4455});

    MSHFgd.setRows(kRows);
    MSHFgd.setCols(4);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    const int widths[] = {250, 400, 2665, 1705};
    for (int c = 0; c < 4; ++c) MSHFgd.setColWidth(c, widths[c]);
    for (int r = 0; r < kRows; ++r) MSHFgd.setRowHeight(r, 315);
    for (int r = 1; r < kRows; ++r) {
        MSHFgd.setTextMatrix(r, ColItem, Digits(r));
        MSHFgd.setTextMatrix(r, ColGoto, "Main");
    }
    cmbGoto.setStyle(forms::ComboBox::DropDownList);
    txtMenu.setEnabled(false);

    editors.add(ColCaption, txtItem, [this](int row) { txtItem.setText(cp::toUtf8(Rec().Item_Caption[row - 1].text())); },
                [](int) {});
    editors.add(ColGoto, cmbGoto, [this](int row) { ShowEntry(cmbGoto, Rec().Goto_Widget[row - 1]); }, [](int) {});

    chkMenu.GotFocus = [this] { ActiveControlName = chkMenu.Name(); };
    chkMenu.Click = [this] { chkMenu_Click(); };
    txtMenu.GotFocus = [this] {
        ActiveControlName = txtMenu.Name();
        SelectAll(txtMenu);
    };
    txtMenu.Change = [this] { txtMenu_Change(); };
    // Focus on a font option places the grid next in tab order and its current cell on the first
    // caption, so entering the grid from here starts at item 1.
    opFont.on(&forms::Control::GotFocus, [this](int i) {
        ActiveControlName = "opFont";
        MSHFgd.setTabStop(true);
        MSHFgd.setTabIndex(opFont(i).TabIndex() + 1);
        MSHFgd.setRow(1);
        MSHFgd.setCol(ColCaption);
    });
    opFont.on(&forms::Control::Click, [this](int i) { opFont_Click(i); });
    MSHFgd.GotFocus = [this] {
        ActiveControlName = MSHFgd.Name();
        OpenEditor(false);
    };
    MSHFgd.Click = [this] { OpenEditor(true); };
    txtItem.GotFocus = [this] {
        ActiveControlName = txtItem.Name();
        editors.putGridAfter(txtItem);
        MSHFgd.setTabStop(true);
        SelectAll(txtItem);
    };
    txtItem.Change = [this] { txtItem_Change(); };
    txtItem.LostFocus = [this] { txtItem_LostFocus(); };
    cmbGoto.GotFocus = [this] { cmbGoto_GotFocus(); };
    cmbGoto.Click = [this] { cmbGoto_Click(); };
    cmbGoto.LostFocus = [this] { cmbGoto_LostFocus(); };
}

// ---- record access --------------------------------------------------------------------------

WStartupBlock& ucWMenu::Rec() { return State().W.Startup; }

int ucWMenu::LineWidthOf(int font) const { return State().LineWidth[font == 0 ? 0 : 1]; }

// Reads any nonzero font byte as the large font, so the result can index two-element tables even
// before BindValue has normalised the record.
int ucWMenu::FontIndex() { return Rec().Font != 0 ? 1 : 0; }

// The large font gives 4 lines and the small one 8, and a shown caption uses one of them: large
// font with caption leaves 3 items.
int ucWMenu::ItemLimit() { return (FontIndex() == 1 ? 4 : 8) - (Rec().W_Menu_Caption == 1 ? 1 : 0); }

// Takes the font from the option button and the rows from the grid: 9 rows less the heading give
// 8, halved to 4 for the large font, less 1 for a shown caption.
int ucWMenu::GridLimit() {
    const int rows = MSHFgd.Rows();
    return (opFont(1).Value() ? (rows - 1) / 2 : rows - 1) - (Rec().W_Menu_Caption == 1 ? 1 : 0);
}

// A stored code outside the list gives an empty cell instead of an invalid list access.
std::string ucWMenu::GotoText(int code) const { return code >= 0 && code < cmbGoto.ListCount() ? cmbGoto.List(code) : ""; }

// ---- contract -------------------------------------------------------------------------------

void ucWMenu::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

void ucWMenu::Bind_Language() {
    fraFont.setCaption(LangText("Menu", "Frame Font", "Font"));
    opFont(0).setCaption(LangText(kSection, "Option Small Font", "Small"));
    opFont(1).setCaption(LangText(kSection, "Option Large Font", "Large"));
    chkMenu.setCaption(LangText(kSection, "CheckBox Menu Caption", "Menu caption :"));
    MSHFgd.setTextMatrix(0, ColItem, LangText(kSection, "MSHFlexGrid Item", "Item"));
    MSHFgd.setTextMatrix(0, ColCaption, LangText(kSection, "MSHFlexGrid Item Caption", "Item caption"));
    MSHFgd.setTextMatrix(0, ColGoto, LangText(kSection, "MSHFlexGrid Goto", "Goto"));
    // With no active name, a Click raised while the list is refilled is ignored by cmbGoto_Click
    // and cannot overwrite a stored target. The name is put back once the list is complete.
    const std::string active = ActiveControlName;
    ActiveControlName.clear();
    // The order of this list is the stored format, as cmbGoto_Click saves the list index: 0 is the
    // main entry, 1 to kWForms are the forms, and kWForms + 1 is none. Reordering would change the
    // meaning of saved targets.
    std::vector<std::string> targets{LangText(kSection, "Default Menu Main", "Main")};
    const std::string form = LangText("WForm", "Default Form Name", "Form");
    for (int n = 1; n <= kWForms; ++n) targets.push_back(Numbered(form, n));
    targets.push_back(LangText(kSection, "Default Menu None", "None"));
    SetEntries(cmbGoto, targets);
    if (cmbGoto.Visible()) ShowEntry(cmbGoto, Rec().Goto_Widget[std::size_t(std::clamp(editors.row(), 1, 8) - 1)]);
    ActiveControlName = active;
    // Must come after SetEntries, because GotoText reads the translated names from the combo box.
    for (int n = 1; n <= kWMenuItems; ++n) MSHFgd.setTextMatrix(n, ColGoto, GotoText(Rec().Goto_Widget[n - 1]));
}

// Builds texts such as "Small ( 16 chars x 8 lines )" for a line width of 16; a shown caption
// lowers the line counts to 7 and 3.
void ucWMenu::SetFontCaptions(bool captionShown) {
    const std::string chars = LangText(kSection, "Font chars", "chars");
    const std::string lines = LangText(kSection, "Font lines", "lines");
    const char* counts[2] = {captionShown ? " x 7 " : " x 8 ", captionShown ? " x 3 " : " x 4 "};
    const char* keys[2] = {"Option Small Font", "Option Large Font"};
    const char* defs[2] = {"Small", "Large"};
    for (int k = 0; k < 2; ++k)
        opFont(k).setCaption(LangText(kSection, keys[k], defs[k]) + " ( " + Digits(LineWidthOf(k)) + " " + chars + counts[k] +
                             lines + " )");
}

// Rows up to the limit get the usable colour and later rows the other one; heading row 0 is always
// within the limit.
void ucWMenu::ColourRows(int limit) {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 4; ++c) MSHFgd.setCellForeColor(r, c, CellColour(r <= limit));
}

void ucWMenu::BindValue() {
    ActiveControlName.clear();
    editors.hideAll();
    WStartupBlock& m = Rec();
    // A caption-shown byte above 1 reads as shown, like the font byte.
    if (m.W_Menu_Caption > 1) m.W_Menu_Caption = 1;
    chkMenu.setValue(m.W_Menu_Caption);
    // Normalised before use, since the byte selects one of only two option buttons below.
    if (m.Font > 1) m.Font = 1;
    opFont(m.Font).setValue(true);
    const int width = LineWidthOf(m.Font);
    txtMenu.setMaxBytes(width);
    txtItem.setMaxBytes(width);
    int limit = m.Font == 0 ? 8 : 4;
    // Showing the caption may cut the box; the stored field stays exactly as it was.
    const FixStr<21> kept = m.Menu_Caption;
    // txtMenu_Change writes to the record even when the box is not active, which is why the copy
    // taken above has to be put back afterwards.
    txtMenu.setText(cp::toUtf8(m.Menu_Caption.text()));
    m.Menu_Caption = kept;
    SetFontCaptions(m.W_Menu_Caption != 0);
    if (m.W_Menu_Caption != 0) --limit;
    for (int n = 1; n <= kWMenuItems; ++n) {
        MSHFgd.setTextMatrix(n, ColCaption, cp::toUtf8(m.Item_Caption[n - 1].text()));
        MSHFgd.setTextMatrix(n, ColGoto, GotoText(m.Goto_Widget[n - 1]));
    }
    ColourRows(limit);
    fraFont.setTabIndex(0);
}

// Counts captions from the top and stops at the first blank one; that item, all after it and those
// beyond the limit are reset. With captions in items 1, 2 and 4, the count is 2 and item 4 is lost
// too. The page is then bound again to show the result.
bool ucWMenu::BeforeWrite() {
    WStartupBlock& m = Rec();
    m.Number_of_Items = 0;
    const int limit = ItemLimit();
    bool emptyMet = false;
    for (int n = 1; n <= kWMenuItems; ++n) {
        if (n <= limit && !emptyMet && !CaptionEmpty(m.Item_Caption[n - 1])) {
            ++m.Number_of_Items;
            continue;
        }
        WMenuItemInit(State(), n - 1);
        if (n <= limit) emptyMet = true;
    }
    BindValue();
    return true;
}

// ---- caption ---------------------------------------------------------------------------------

void ucWMenu::chkMenu_Click() {
    WStartupBlock& m = Rec();
    const int value = chkMenu.Value();
    if (Active(chkMenu) && value != (m.W_Menu_Caption != 0 ? 1 : 0)) {
        m.W_Menu_Caption = static_cast<std::uint8_t>(value);
        const int row = FontIndex() == 1 ? 4 : 8;
        // Only the last usable line changes hands: row 4 in the large font or row 8 in the small
        // one is given up to the caption, or returned when it is hidden.
        for (int c = 0; c < 4; ++c) MSHFgd.setCellForeColor(row, c, CellColour(value == 0));
        SetFontCaptions(value != 0);
        State().PjtModified = 1;
    }
    txtMenu.setEnabled(value != 0);
    if (value != 0 && Active(chkMenu)) txtMenu.SetFocus();
}

void ucWMenu::txtMenu_Change() {
    const std::string text = txtMenu.Text();
    const std::string cut = forms::cells::front(text, txtMenu.MaxBytes() > 0 ? txtMenu.MaxBytes() : 20);
    // Setting the shortened text raises Change again, so this call must stop here; the nested one
    // finds nothing left to cut and does the storing.
    if (cut != text) {
        txtMenu.setText(cut); // its Change goes on with the cut text
        return;
    }
    WStartupBlock& m = Rec();
    m.Menu_Caption.set(cp::fromUtf8(cut));
    // Only text typed by the user is trimmed and marks the project as modified.
    if (Active(txtMenu)) {
        m.Menu_Caption.set(cp::fromUtf8(forms::Trim(cut)));
        State().PjtModified = 1;
    }
}

// Clears the active name around setText so that the nested txtMenu_Change neither trims the
// caption nor marks the project. The last store replaces what that handler wrote with the exact
// cut bytes.
void ucWMenu::CutAndStoreCaption(int width) {
    WStartupBlock& m = Rec();
    const std::string cut = FrontBytes(m.Menu_Caption.text(), width);
    m.Menu_Caption.set(cut);
    const std::string active = ActiveControlName;
    ActiveControlName.clear();
    txtMenu.setText(cp::toUtf8(cut));
    ActiveControlName = active;
    m.Menu_Caption.set(cut);
}

// ---- font -----------------------------------------------------------------------------------

void ucWMenu::opFont_Click(int index) {
    WStartupBlock& m = Rec();
    // Selecting the option from BindValue, or clicking the font already stored, changes nothing.
    if (!Active(opFont(index)) || index == m.Font) return;
    m.Font = static_cast<std::uint8_t>(index);
    const int width = LineWidthOf(index);
    txtMenu.setMaxBytes(width);
    txtItem.setMaxBytes(width);
    CutAndStoreCaption(width);
    const bool shown = m.W_Menu_Caption == 1;
    auto colourRow = [this](int r, bool black) {
        for (int c = 0; c < 4; ++c) MSHFgd.setCellForeColor(r, c, CellColour(black));
    };
    if (index == 0) {
        for (int r = 1; r <= (shown ? 7 : 8); ++r) colourRow(r, true);
    } else {
        // Rows from 5, or from 4 with a caption, lose the usable colour, but their items stay in
        // the record until BeforeWrite. All eight captions are cut to the new width, and going
        // back to the small font does not restore the lost characters.
        for (int r = shown ? 4 : 5; r <= 8; ++r) colourRow(r, false);
        for (int n = 1; n <= kWMenuItems; ++n) {
            FixStr<21>& item = m.Item_Caption[n - 1];
            item.set(FrontBytes(item.text(), width));
            MSHFgd.setTextMatrix(n, ColCaption, cp::toUtf8(item.text()));
            MSHFgd.setTextMatrix(n, ColGoto, GotoText(m.Goto_Widget[n - 1]));
        }
    }
    State().PjtModified = 1;
}

// ---- items ----------------------------------------------------------------------------------

void ucWMenu::OpenEditor(bool byClick) {
    const int r = MSHFgd.Row(), c = MSHFgd.Col();
    // The heading, rows beyond the current limit and the number column open no editor.
    if (r < 1 || r > GridLimit() || (c != ColCaption && c != ColGoto)) return;
    forms::Control& editor = c == ColCaption ? static_cast<forms::Control&>(txtItem) : cmbGoto;
    (c == ColCaption ? static_cast<forms::Control&>(cmbGoto) : txtItem).setVisible(false);
    editor.setTabStop(true);
    if (byClick) editor.setTabIndex(MSHFgd.TabIndex() + 1);
    editors.open(editor);
}

void ucWMenu::txtItem_Change() {
    // Text loaded into the box for a newly opened cell must not count as an edit.
    if (!Active(txtItem)) return;
    const std::string text = txtItem.Text();
    const std::string cut = forms::cells::front(text, txtItem.MaxBytes() > 0 ? txtItem.MaxBytes() : 20);
    if (cut != text) {
        txtItem.setText(cut);
        return;
    }
    const int row = std::clamp(editors.row(), 1, 8);
    // A typed text is compared with the whole field, NUL fill included, so it always counts as a
    // change; it is stored untrimmed.
    Rec().Item_Caption[row - 1].set(cp::fromUtf8(cut));
    MSHFgd.setTextMatrix(row, ColCaption, cut);
    State().PjtModified = 1;
}

void ucWMenu::txtItem_LostFocus() {
    txtItem.setVisible(false);
    // GetKeyState is negative while the key is down, so only leaving by Tab goes on to the target
    // cell of the same row. Focusing the grid then opens the combo box there through OpenEditor.
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    MSHFgd.setRow(editors.row());
    MSHFgd.setCol(ColGoto);
    MSHFgd.SetFocus();
}

void ucWMenu::cmbGoto_GotFocus() {
    ActiveControlName = cmbGoto.Name();
    // In every row but the last the grid stays next in tab order, so that Tab continues within it;
    // in row 8 its tab stop is turned off so that Tab can leave.
    if (editors.row() != kRows - 1) {
        MSHFgd.setTabStop(true);
        editors.putGridAfter(cmbGoto);
    } else {
        MSHFgd.setTabStop(false);
    }
}

void ucWMenu::cmbGoto_Click() {
    if (!Active(cmbGoto) || cmbGoto.ListIndex() < 0) return;
    const int row = std::clamp(editors.row(), 1, 8);
    if (StoreByte(Rec().Goto_Widget[row - 1], cmbGoto.ListIndex()))
        MSHFgd.setTextMatrix(row, ColGoto, forms::Trim(cmbGoto.Text()));
}

void ucWMenu::cmbGoto_LostFocus() {
    cmbGoto.setVisible(false);
    // Tab moves on to the caption of the next row; from row 8 there is none, and focus goes where
    // the tab order leads.
    if (forms::GetKeyState(forms::key::Tab) >= 0 || editors.row() >= kRows - 1) return;
    MSHFgd.setRow(editors.row() + 1);
    MSHFgd.setCol(ColCaption);
    MSHFgd.SetFocus();
}

CORVANE_REGISTER_PAGE(PageId::ucWMenu, ucWMenu)

} // namespace designer
