/*
 * Edits one menu record of the project: caption, font, Esc target, save options and a grid of
 * items with a caption and a Goto target. BindValue fills the controls from the record; after
 * that, a change counts as the user's only while ActiveControlName names the changed control, so
 * values set from code are not taken for edits. A text box and a combo float over the grid cells
 * and write both the record and the cell text. The check boxes meet in PassDownRule, and the focus
 * handlers move tab stops so that Tab walks the items. Goto texts come from cmbGoto's list, so
 * Bind_Language must fill it first.
 */
#include "designer/pages/forms/ucmenu.h"

#include <algorithm>
#include <array>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/text.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"
#include "platform/forms/cells.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

// Grid columns 0-3 and the item rows 1-10; every row is 315 twips high.
constexpr std::array<int, 4> kColWidth{250, 400, 2665, 1705};
constexpr int kRowHeight = 315;
enum Col { ColItem = 1, ColCaption = 2, ColGoto = 3 };

// Keeps row - 1 a valid index into the record's item arrays: row 0, for example, becomes 1 and so
// index 0.
int ItemRow(int row) { return std::clamp(row, 1, kSXMenuItems); }

// Places `c` right after `after` in the tab order, counted once `c` has left its old place.
void PutAfter(forms::Control& c, const forms::Control& after) {
    // With `c` at 3 and `after` at 7, removing `c` moves `after` down to 6, so `c` belongs at 7.
    // With `c` at 9, `after` stays at 7 and `c` goes to 8.
    if (c.TabIndex() < after.TabIndex()) c.setTabIndex(after.TabIndex());
    else c.setTabIndex(after.TabIndex() + 1);
}

// A check box shows any byte but 0 as ticked; the byte itself stays until the user changes it.
int Shown(std::uint8_t byte) { return byte != 0 ? 1 : 0; }

} // namespace

// ---- construction ---------------------------------------------------------------------------

ucMenu::ucMenu() {
    setGeometry({0, 0, 8775, 5640});

    MSHFgd.setRows(kSXMenuItems + 1);
    MSHFgd.setCols(4);
    MSHFgd.setFixedRows(1);
    MSHFgd.setFixedCols(1);
    for (int c = 0; c < 4; ++c) MSHFgd.setColWidth(c, kColWidth[c]);
    for (int r = 0; r <= kSXMenuItems; ++r) MSHFgd.setRowHeight(r, kRowHeight);
    MSHFgd.setFixedAlignment(ColItem, forms::FlexGrid::AlignCenterCenter);
    MSHFgd.setColAlignment(ColItem, forms::FlexGrid::AlignCenterCenter);
    for (int r = 1; r <= kSXMenuItems; ++r) {
        MSHFgd.setTextMatrix(r, ColItem, std::to_string(r));
        MSHFgd.setTextMatrix(r, ColGoto, "Main");
    }
    cmbEsc.setStyle(forms::ComboBox::DropDownList);
    cmbGoto.setStyle(forms::ComboBox::DropDownList);

    // Both editors store as they are edited; closing them has nothing left to store.
    editors.add(
        ColCaption, txtItem,
        [this](int row) { txtItem.setText(cp::toUtf8(Rec().Item_Caption[ItemRow(row) - 1].text())); },
        [](int) {});
    editors.add(
        ColGoto, cmbGoto, [this](int row) { ShowEntry(cmbGoto, Rec().Goto_Widget[ItemRow(row) - 1]); }, [](int) {});

    MSHFgd.GotFocus = [this] { MSHFgd_GotFocus(); };
    MSHFgd.Click = [this] { MSHFgd_Click(); };
    txtItem.GotFocus = [this] { txtItem_GotFocus(); };
    txtItem.Change = [this] { txtItem_Change(); };
    txtItem.LostFocus = [this] { txtItem_LostFocus(); };
    cmbGoto.GotFocus = [this] { cmbGoto_GotFocus(); };
    cmbGoto.Click = [this] { cmbGoto_Click(); };
    cmbGoto.LostFocus = [this] { cmbGoto_LostFocus(); };

    // Capturing `c` by reference binds the control itself, not the lambda's parameter, so the
    // handler stays valid after the constructor returns.
    auto records = [this](forms::Control& c) { c.GotFocus = [this, &c] { ActiveControlName = c.Name(); }; };
    records(cmbEsc);
    records(chkMenu);
    records(chkSaveCaption);
    records(chkSavedata);
    opFont.on(&forms::Control::GotFocus, [this](int) { ActiveControlName = "opFont"; });
    opFont.on(&forms::Control::Click, [this](int i) { opFont_Click(i); });
    cmbEsc.Click = [this] {
        // An index of -1 means nothing is selected; stored in a byte it would become 255.
        if (Active(cmbEsc) && cmbEsc.ListIndex() >= 0) StoreByte(Rec().Esc, cmbEsc.ListIndex());
    };

    chkMenu.Click = [this] { chkMenu_Click(); };
    txtMenu.GotFocus = [this] {
        ActiveControlName = txtMenu.Name();
        SelectAll(txtMenu);
    };
    txtMenu.Change = [this] { txtMenu_Change(); };

    // The rule runs for changes made from code too, since Pass down depends on the box's value
    // whoever set it; only the store needs a user.
    chkSaveCaption.Click = [this] {
        if (Active(chkSaveCaption)) StoreByte(Rec().SaveCaption, chkSaveCaption.Value());
        PassDownRule();
    };
    chkSaveSelItem.GotFocus = [this] { chkSaveSelItem_GotFocus(); };
    chkSaveSelItem.LostFocus = [this] { chkSaveSelItem_LostFocus(); };
    chkSaveSelItem.Click = [this] {
        if (Active(chkSaveSelItem)) StoreByte(Rec().SaveSelectedItem, chkSaveSelItem.Value());
        PassDownRule();
    };
    chkPassdown.GotFocus = [this] { chkPassdown_GotFocus(); };
    chkPassdown.Click = [this] { chkPassdown_Click(); };
    chkSavedata.Click = [this] { chkSavedata_Click(); };
    chkSavedata.LostFocus = [this] { chkSavedata_LostFocus(); };
}

// ---- record access --------------------------------------------------------------------------

int ucMenu::Menu() const { return std::clamp<int>(Menu_Index, 0, kSXMenus - 1); }

// The reference points into the shared project state and follows Menu_Index, so fetch it again
// after the index changes.
SXMenuRecord& ucMenu::Rec() { return State().SX.Menu[Menu()]; }

int ucMenu::FontWidth(int font) const { return State().LineWidth[font >= 1 ? 1 : 0]; }

// Counts captions that are not blank, wherever they stand: items 1 and 4 filled and item 2 holding
// only spaces give 2. The count is also left in MenuUsed, so a caller that needs the old value
// must read it first.
int ucMenu::RecountUsed() {
    int used = 0;
    for (const FixStr<21>& caption : Rec().Item_Caption)
        if (!forms::Trim(caption.text()).empty()) ++used;
    State().MenuUsed[Menu()] = static_cast<std::uint8_t>(used);
    return used;
}

// The code is used directly as an index into cmbGoto's list. A code past the end, such as 5 in a
// list of five entries, gives an empty cell text.
std::string ucMenu::GotoText(int code) const {
    return code < cmbGoto.ListCount() ? forms::Trim(cmbGoto.List(code)) : std::string();
}

// ---- contract -------------------------------------------------------------------------------

void ucMenu::LabelName(const std::string& nLabelName) { fra.setCaption(nLabelName); }

void ucMenu::SetFontCaptions() {
    if (State().TerminalType == kTypeS) {
        opFont(0).setCaption(LangText("Menu", "Option Small Font1", "Small (16 chars x 10 lines)"));
        opFont(1).setCaption(LangText("Menu", "Option Large Font2", "Large (12 chars x 10 lines)"));
    } else {
        opFont(0).setCaption(LangText("Menu", "Option Small Font3", "Small (20 chars x 10 lines)"));
        opFont(1).setCaption(LangText("Menu", "Option Large Font4", "Large (15 chars x 10 lines)"));
    }
}

// Both boxes must get the same limit, because txtItem_Change reads its width from txtMenu.
void ucMenu::SetMaxLength(int width) {
    txtMenu.setMaxBytes(width);
    txtItem.setMaxBytes(width);
}

void ucMenu::Bind_Language() {
    // Refilling the lists selects from code; that is never an edit.
    const std::string active = ActiveControlName;
    // With no active name, the Click handlers of cmbEsc and cmbGoto store nothing while their
    // lists are rebuilt.
    ActiveControlName.clear();

    fraFont.setCaption(LangText("Menu", "Frame Font", "Font"));
    SetFontCaptions();
    fraAction.setCaption(LangText("Menu", "Frame Action", "Action"));
    lblEsc.setCaption(LangText("Menu", "Default Menu Esc", "Esc :"));
    chkMenu.setCaption(LangText("Menu", "CheckBox Menu Caption", "Menu caption :"));
    fraData.setCaption(LangText("Menu", "Frame Data", "Data"));
    chkSaveCaption.setCaption(LangText("Menu", "CheckBox Save caption", "Save caption"));
    chkSaveSelItem.setCaption(LangText("Menu", "CheckBox Save selected item", "Save selected item"));
    chkPassdown.setCaption(LangText("Menu", "CheckBox Pass down", "Pass down"));
    chkSavedata.setCaption(
        LangText("Menu", "CheckBox Save data", "Save data for each form into separate files."));
    MSHFgd.setTextMatrix(0, ColItem, LangText("Menu", "MSHFlexGrid Item", "Item"));
    MSHFgd.setTextMatrix(0, ColCaption, LangText("Menu", "MSHFlexGrid Item Caption", "Item caption"));
    MSHFgd.setTextMatrix(0, ColGoto, LangText("Menu", "MSHFlexGrid Goto", "Goto"));

    // The lists keep what they showed; only their texts change.
    const std::vector<std::string> targets = GotoList("Menu", "Default Menu Main");
    SetEntries(cmbEsc, targets);
    SetEntries(cmbGoto, targets);
    const SXMenuRecord& m = Rec();
    ShowEntry(cmbEsc, m.Esc);
    // A closed combo needs no refresh here, because opening it fills it from the record.
    if (cmbGoto.Visible()) ShowEntry(cmbGoto, m.Goto_Widget[ItemRow(editors.row()) - 1]);
    // Must come after cmbGoto has its new entries, since GotoText reads them.
    for (int r = 1; r <= kSXMenuItems; ++r) MSHFgd.setTextMatrix(r, ColGoto, GotoText(m.Goto_Widget[r - 1]));

    // Puts the name back so that the control that had the focus goes on storing edits without a
    // new GotFocus.
    ActiveControlName = active;
}

void ucMenu::BindValue() {
    // An editor still open belongs to the menu shown before; its edits were stored as typed.
    editors.hideAll();
    ActiveControlName.clear();
    SXMenuRecord& m = Rec();

    SetFontCaptions();
    ShowEntry(cmbEsc, m.Esc);
    chkMenu.setValue(Shown(m.W_Menu_Caption));
    txtMenu.setText(cp::toUtf8(m.Menu_Caption.text()));

    // The font byte picks one of two options, so a stored 3 becomes 1 in the record itself before
    // it is used as an index.
    if (m.Font > 1) m.Font = 1;
    opFont(m.Font).setValue(true);
    SetMaxLength(FontWidth(m.Font));

    chkSaveCaption.setValue(Shown(m.SaveCaption));
    chkSaveSelItem.setValue(Shown(m.SaveSelectedItem));
    chkPassdown.setValue(Shown(m.PassDown));
    chkSavedata.setValue(Shown(State().SX.Startup.SaveDataPerForm));

    for (int r = 1; r <= kSXMenuItems; ++r) {
        MSHFgd.setTextMatrix(r, ColCaption, cp::toUtf8(m.Item_Caption[r - 1].text()));
        MSHFgd.setTextMatrix(r, ColGoto, GotoText(m.Goto_Widget[r - 1]));
    }

    // Runs once the boxes are filled. If the caption switch is off, this also unticks Save caption
    // and clears its byte in the record.
    chkMenu_Click(); // not an edit: the rule alone
    // The boxes were filled one by one, so an earlier run of the rule may have seen a half-filled
    // page; this one sees the final values.
    PassDownRule();

    // Placing option 1 first and then option 0 in front of it leaves them in the order 0, 1 at the
    // head of the tab order.
    opFont(1).setTabIndex(0);
    opFont(0).setTabIndex(0);
}

// ---- items ----------------------------------------------------------------------------------

void ucMenu::OpenEditor() {
    const int row = MSHFgd.Row(), col = MSHFgd.Col();
    // The header row and the item number column have no editor.
    if (row < 1 || row > kSXMenuItems || (col != ColCaption && col != ColGoto)) return;
    // Filling the editor is not an edit, whatever was active before.
    ActiveControlName = MSHFgd.Name();
    forms::Control& editor = col == ColCaption ? static_cast<forms::Control&>(txtItem) : cmbGoto;
    (col == ColCaption ? static_cast<forms::Control&>(cmbGoto) : txtItem).setVisible(false);
    editor.setTabStop(true);
    editors.open(editor);
}

void ucMenu::MSHFgd_GotFocus() {
    ActiveControlName = MSHFgd.Name();
    OpenEditor();
}

void ucMenu::MSHFgd_Click() {
    OpenEditor();
    // The null test covers a click on a cell that opens no editor.
    if (forms::Control* editor = editors.openEditor()) editor->setTabIndex(MSHFgd.TabIndex() + 1);
}

void ucMenu::txtItem_GotFocus() {
    ActiveControlName = txtItem.Name();
    chkSavedata.setTabStop(false);
    MSHFgd.setTabStop(true);
    // Tab leads from the caption back to the grid, whose GotFocus opens the next cell; chkSavedata
    // is out of the tab order meanwhile.
    editors.putGridAfter(txtItem);
    SelectAll(txtItem);
}

void ucMenu::txtItem_Change() {
    if (Active(txtItem)) {
        // Too wide for the line: one character off the end; the Change that follows stores the
        // shortened text and reports it, so this one is done.
        const int width = txtMenu.MaxBytes();
        // Width is measured in display cells, and a limit of 0 switches the check off. With a
        // limit of 12, a text of 14 narrow characters goes through two nested Changes, and only
        // the innermost one stores.
        if (width > 0 && forms::cells::width(txtItem.Text()) > width) {
            txtItem.setText(DropLastChar(txtItem.Text()));
            return;
        }
        const int row = ItemRow(editors.row());
        FixStr<21>& caption = Rec().Item_Caption[row - 1];
        StoreText(caption, cp::fromUtf8(txtItem.Text()));
        // The cell shows the text read back from the record, so whatever the conversion or the
        // fixed field altered is visible at once.
        MSHFgd.setTextMatrix(row, ColCaption, cp::toUtf8(caption.text()));
    }
    // Also reached when the box is filled from code, so the count is refreshed and reported then
    // too.
    RaiseUsedChange(RecountUsed() > 0);
}

void ucMenu::txtItem_LostFocus() {
    txtItem.setVisible(false);
    // GetKeyState is negative while the key is down. If the focus left by mouse, the walk stops
    // here and the grid keeps its cell.
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    // On to the Goto of the same item.
    MSHFgd.setRow(ItemRow(editors.row()));
    MSHFgd.setCol(ColGoto);
    MSHFgd.SetFocus();
}

void ucMenu::cmbGoto_GotFocus() {
    // Before the last item, Tab must return to the grid for the next caption; on the last item the
    // grid is taken out of the tab order and chkSavedata follows.
    if (ItemRow(editors.row()) < kSXMenuItems) {
        MSHFgd.setTabStop(true);
        editors.putGridAfter(cmbGoto);
        chkSavedata.setTabStop(false);
    } else {
        MSHFgd.setTabStop(false);
        chkSavedata.setTabStop(true);
        PutAfter(chkSavedata, cmbGoto);
    }
    ActiveControlName = cmbGoto.Name();
}

void ucMenu::cmbGoto_Click() {
    if (!Active(cmbGoto) || cmbGoto.ListIndex() < 0) return;
    const int row = ItemRow(editors.row());
    // The list index is itself the stored code, so the order of the entries must match the codes
    // in the record.
    if (StoreByte(Rec().Goto_Widget[row - 1], cmbGoto.ListIndex()))
        MSHFgd.setTextMatrix(row, ColGoto, forms::Trim(cmbGoto.Text()));
}

void ucMenu::cmbGoto_LostFocus() {
    cmbGoto.setVisible(false);
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    const int row = ItemRow(editors.row());
    // Tab on the Goto of item 3 opens the caption of item 4; on the last item it leaves the grid
    // for chkSavedata.
    if (row < kSXMenuItems) {
        // On to the caption of the next item.
        MSHFgd.setRow(row + 1);
        MSHFgd.setCol(ColCaption);
        MSHFgd.SetFocus();
    } else {
        chkSavedata.setTabStop(true);
        chkSavedata.SetFocus();
    }
}

// ---- caption, font ----------------------------------------------------------------------------

void ucMenu::txtMenu_Change() {
    // Texts set by BindValue and opFont_Click stop here, as they come from the record already.
    if (!Active(txtMenu)) return;
    const int width = txtMenu.MaxBytes();
    if (width > 0 && forms::cells::width(txtMenu.Text()) > width) {
        txtMenu.setText(DropLastChar(txtMenu.Text())); // its Change stores
        return;
    }
    // Outer blanks are trimmed here, whereas item captions are passed on as typed.
    StoreText(Rec().Menu_Caption, forms::Trim(cp::fromUtf8(txtMenu.Text())));
}

void ucMenu::chkMenu_Click() {
    const bool user = Active(chkMenu);
    if (user) StoreByte(Rec().W_Menu_Caption, chkMenu.Value());
    const bool on = chkMenu.Value() != 0;
    txtMenu.setEnabled(on);
    chkSaveCaption.setEnabled(on);
    if (on) {
        // Only a user's tick moves the focus; BindValue calls this handler too and must leave the
        // focus where it is.
        if (user) txtMenu.SetFocus();
    } else {
        chkSaveCaption.setValue(0);
        // Written directly because chkSaveCaption is not the active control, so its own Click
        // would not store the 0.
        Rec().SaveCaption = 0; // follows the caption switch; not an edit of its own
    }
    PassDownRule();
}

void ucMenu::opFont_Click(int index) {
    // BindValue selects an option from code; stopping here keeps merely showing a menu from
    // cutting its captions.
    if (!Active(opFont(index))) return;
    SXMenuRecord& m = Rec();
    StoreByte(m.Font, index);
    const int width = FontWidth(index);
    SetMaxLength(width);
    // Captions too wide for the font lose their ends for good.
    auto cut = [width](FixStr<21>& field) {
        const std::string front = FrontBytes(field.raw(), width);
        const FixStr<21> before = field;
        field.fit(front, ByteLen(front));
        // Compares the whole field, so the project is marked as modified only when a cut really
        // changed bytes.
        if (!std::equal(std::begin(before.bytes), std::end(before.bytes), std::begin(field.bytes)))
            State().PjtModified = 1;
    };
    cut(m.Menu_Caption);
    txtMenu.setText(cp::toUtf8(m.Menu_Caption.text()));
    for (int r = 1; r <= kSXMenuItems; ++r) {
        cut(m.Item_Caption[r - 1]);
        MSHFgd.setTextMatrix(r, ColCaption, cp::toUtf8(m.Item_Caption[r - 1].text()));
    }
    // Read before RecountUsed overwrites it. A cut can empty a caption: at a width of 15, fifteen
    // spaces followed by a letter become blank, and the item no longer counts.
    const int before = State().MenuUsed[Menu()];
    if (RecountUsed() != before) RaiseUsedChange(State().MenuUsed[Menu()] > 0);
}

// ---- data options -----------------------------------------------------------------------------

void ucMenu::PassDownRule() {
    // Pass down has meaning only if the caption or the selected item is saved. With neither, it is
    // off and locked; with one of them and separate files per form, it is on and locked; otherwise
    // the user chooses. This sets the box alone, not the record.
    const bool saves = chkSaveCaption.Value() == 1 || chkSaveSelItem.Value() == 1;
    if (!saves) {
        chkPassdown.setValue(0);
        chkPassdown.setEnabled(false);
    } else if (chkSavedata.Value() == 1) {
        chkPassdown.setValue(1);
        chkPassdown.setEnabled(false);
    } else {
        chkPassdown.setEnabled(true);
    }
}

void ucMenu::chkPassdown_Click() {
    // The rule goes first so that the byte stored is the value it left in the box.
    PassDownRule();
    if (Active(chkPassdown)) StoreByte(Rec().PassDown, chkPassdown.Value());
}

void ucMenu::chkSavedata_Click() {
    // The project-wide switch forces the menu's own Pass down; not an edit of the menu.
    const bool saves = chkSaveCaption.Value() == 1 || chkSaveSelItem.Value() == 1;
    // The record is set here directly, since chkPassdown is not active and would not store. When
    // the switch goes off while something is still saved, neither branch applies: Pass down keeps
    // its value and PassDownRule unlocks it.
    if (chkSavedata.Value() == 1 && saves) {
        chkPassdown.setValue(1);
        Rec().PassDown = 1;
    } else if (chkSavedata.Value() == 0 && !saves) {
        chkPassdown.setValue(0);
        Rec().PassDown = 0;
    }
    if (Active(chkSavedata)) StoreByte(State().SX.Startup.SaveDataPerForm, chkSavedata.Value());
    PassDownRule();
}

// ---- keyboard walk ----------------------------------------------------------------------------

void ucMenu::chkSaveSelItem_GotFocus() {
    ActiveControlName = chkSaveSelItem.Name();
    MSHFgd.setTabStop(true);
    // Parks the grid on the first caption, so that Tab into it starts the walk at item 1.
    MSHFgd.setRow(1);
    MSHFgd.setCol(ColCaption);
}

void ucMenu::chkSaveSelItem_LostFocus() {
    // With neither box ticked, chkPassdown is disabled and its place in the tab order does not
    // matter.
    if (chkSaveCaption.Value() == 1 || chkSaveSelItem.Value() == 1) PutAfter(chkPassdown, chkSaveSelItem);
}

void ucMenu::chkPassdown_GotFocus() {
    ActiveControlName = chkPassdown.Name();
    editors.putGridAfter(chkPassdown);
    MSHFgd.setTabStop(true);
    MSHFgd.setRow(1);
    MSHFgd.setCol(ColCaption);
}

void ucMenu::chkSavedata_LostFocus() {
    if (forms::GetKeyState(forms::key::Tab) >= 0) return;
    // It stops being a tab stop once Tab has left it; cmbGoto makes it one again when the walk
    // reaches the last item.
    chkSavedata.setTabStop(false);
    TabToProjectTree();
}

CORVANE_REGISTER_PAGE(PageId::ucMenu, ucMenu)

} // namespace designer
