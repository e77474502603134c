/*
 * Runs the modal dialogs that add, edit, delete, find and sort records of the shown table.
 * ShowRecordDialog selects the current table again and opens the form of the command; the form's
 * Load handler fills it from a RecordTable of its own. The buttons hand the typed texts, or a
 * column position, back to that RecordTable, which checks and carries them out. A refused input
 * keeps the dialog open with the focus on the control to correct. Unload replaces the RecordTable
 * with an empty one, so anything still needed from it must be done before the form is unloaded.
 */
#include "dbmanager/tables/record_dialogs.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "platform/core/codepage.h"

namespace dbm {

namespace {

std::string utf8(std::string_view ansi) { return platform::codepage::toUtf8(ansi); }

// Row i starts at top + kRowPitch * i. FitRowDialog uses the same pitch for the frame's height, so
// the two must stay in step.
std::vector<forms::Rect> rowRects(int left, int top, int width, int height) {
    std::vector<forms::Rect> r;
    for (int i = 0; i < kRecordRows; ++i) r.push_back({left, top + kRowPitch * i, width, height});
    return r;
}

int uiTextOf(RecordCommand kind) {
    switch (kind) {
    case RecordCommand::Add: return 350;
    case RecordCommand::Edit: return 351;
    case RecordCommand::Delete: return 352;
    case RecordCommand::Find: return 353;
    case RecordCommand::Sort: return 354;
    }
    // Reached only by a value outside the enumeration, which then gets the caption of Add.
    return 350;
}

void tell(const forms::Form& f, const std::string& prompt) { forms::MsgBox(prompt, forms::mb::Exclamation, f.Caption()); }

} // namespace

// ---- Add, Edit, Delete --------------------------------------------------------------------------

RowDialog::RowDialog(const char* name, const char* frameName, const char* actionName, RecordCommand kind)
    : frame(add<forms::Frame>(frameName, {kFrameTop, kFrameTop, 5700, kFirstTextTop + kRowPitch * kRecordRows + 150})),
      lblField(*this, "lblField", rowRects(255, 480, 2500, 300), frame),
      txtField(*this, "txtField", rowRects(2900, kFirstTextTop, 2500, 330), frame),
      cmdAction(add<forms::CommandButton>(actionName, {200, 0, 1500, kButtonHeight})),
      kind_(kind) {
    setName(name);
    // Lays the dialog out for all kRecordRows rows; Form_Load fits it again once the number of
    // columns is known.
    const RowDialogFit fit = FitRowDialog(kRecordRows, kFrameTop, kFirstTextTop, kButtonHeight);
    Move(0, 0, 6225, fit.windowHeight);
    cmdAction.Move(200, fit.buttonTop);
    cmdCancel.Move(4400, fit.buttonTop);
    cmdCancel.setCancel(true);
    for (int i = 0; i < kRecordRows; ++i) {
        lblField(i).setCaption("Field" + std::to_string(i + 1) + " :");
        lblField(i).setFontName("Microsoft Sans Serif");
        txtField(i).setFontName("Courier New");
    }
    Load = [this] { Trap(Name(), "Form_Load", [&] { Form_Load(); }); };
    // Drops the loaded rows and the record id, so a closed dialog holds nothing of its last
    // record.
    Unload = [this](bool&) { table_ = RecordTable{}; };
    cmdCancel.Click = [this] { forms::Unload(*this); };
    // Texts that Form_Load puts in the boxes do not count as a change by the user; loading_ keeps
    // them from enabling the button.
    txtField.on(&forms::TextBox::Change, [this](int) {
        if (!loading_) cmdAction.setEnabled(true);
    });
}

// Add loads the rows without a record's values; Edit and Delete take those of the current record.
// Delete locks its boxes and enables its button at once, while the other two wait for the first
// change.
void RowDialog::Form_Load() {
    const bool removing = kind_ == RecordCommand::Delete;
    setCaption(UiText(uiTextOf(kind_)));
    frame.setCaption("");
    cmdAction.setCaption(UiText(removing ? 364 : 355));
    cmdCancel.setCaption(UiText(356));
    loading_ = true;
    table_.load(kind_ != RecordCommand::Add);
    const auto& rows = table_.rows();
    const int n = static_cast<int>(rows.size());
    // Boxes past the last loaded row are hidden rather than removed, so the same controls serve
    // tables of any width up to kRecordRows columns.
    for (int i = 0; i < kRecordRows; ++i) {
        const bool used = i < n;
        lblField(i).setVisible(used);
        txtField(i).setVisible(used);
        if (!used) continue;
        const auto& row = rows[static_cast<std::size_t>(i)];
        lblField(i).setCaption(utf8(row.column));
        txtField(i).setText(row.text);
        if (removing) {
            txtField(i).setLocked(true);
            txtField(i).setEnabled(false);
        } else {
            txtField(i).setMaxLength(row.rule.limit);
        }
    }
    const RowDialogFit fit = FitRowDialog(n, kFrameTop, kFirstTextTop, kButtonHeight);
    frame.Move(frame.Left(), frame.Top(), frame.Width(), fit.frameHeight);
    cmdAction.Move(cmdAction.Left(), fit.buttonTop);
    cmdCancel.Move(cmdCancel.Left(), fit.buttonTop);
    Move(Left(), Top(), Width(), fit.windowHeight);
    cmdAction.setEnabled(removing);
    loading_ = false;
}

// Gives one text per loaded row and leaves out the hidden boxes, so index i here is index i in the
// rows that add and edit check.
std::vector<std::string> RowDialog::texts() const {
    std::vector<std::string> t;
    for (std::size_t i = 0; i < table_.rows().size(); ++i) t.push_back(txtField(static_cast<int>(i)).Text());
    return t;
}

frmAddAdoDB::frmAddAdoDB() : RowDialog("frmAddAdoDB", "famAdd", "cmdUpdate", RecordCommand::Add) {
    cmdUpdate.Click = [this] { cmdUpdate_Click(); };
}

void frmAddAdoDB::cmdUpdate_Click() {
    Trap(Name(), "cmdUpdate_Click", [&] {
        RecordTable::Result r;
        try {
            r = table_.add(Caption(), texts());
        } catch (const DbError& e) {
            // A database error thrown out of the checks ends up as the same outcome as a failed
            // insert. Its row is -1, which must not be used to pick a box.
            r = {RecordTable::Outcome::Failed, -1, e.what()};
        }
        switch (r.outcome) {
        case RecordTable::Outcome::Refused: txtField(r.row).SetFocus(); return;
        // Nothing was added; the user may change the values and try again.
        case RecordTable::Outcome::Failed: tell(*this, r.error); return;
        default: forms::Unload(*this);
        }
    });
}

frmEditAdoDB::frmEditAdoDB() : RowDialog("frmEditAdoDB", "famEdit", "cmdUpdate", RecordCommand::Edit) {
    cmdUpdate.Click = [this] { cmdUpdate_Click(); };
}

void frmEditAdoDB::cmdUpdate_Click() {
    Trap(Name(), "cmdUpdate_Click", [&] {
        RecordTable::Result r;
        // Unlike in Add, a failure here closes the dialog: the texts were typed over values that
        // may no longer be the stored ones.
        try {
            r = table_.edit(Caption(), texts());
        } catch (const DbError&) {
            // The data source failed or the record changed meanwhile: show it as it is now.
            tell(*this, UiText(363));
            // Must come before Unload, whose handler empties table_; reread needs the lookup
            // number kept there.
            table_.reread();
            forms::Unload(*this);
            return;
        }
        if (r.outcome == RecordTable::Outcome::Refused) {
            txtField(r.row).SetFocus();
            return;
        }
        forms::Unload(*this);
    });
}

frmDeleteAdoDB::frmDeleteAdoDB() : RowDialog("frmDeleteAdoDB", "famDelete", "cmdOK", RecordCommand::Delete) {
    cmdOK.Click = [this] { cmdOK_Click(); };
}

void frmDeleteAdoDB::cmdOK_Click() {
    Trap(Name(), "cmdOK_Click", [&] {
        // Any answer but Yes removes nothing, yet goes on to the same reselect and close as a
        // successful removal.
        if (forms::MsgBox(UiText(365), forms::mb::YesNo | forms::mb::Question, Caption()) == forms::mb::Yes) {
            try {
                table_.remove();
            } catch (const DbError&) {
                tell(*this, UiText(366));
                table_.reread();
                forms::Unload(*this);
                return;
            }
        }
        // Reads the lookup number while table_ still has it; after Unload it would be that of an
        // empty RecordTable.
        ReselectTable(table_.lookup());
        forms::Unload(*this);
    });
}

// ---- Find ---------------------------------------------------------------------------------------

frmFindAdoDB::frmFindAdoDB() {
    setName("frmFindAdoDB");
    Move(0, 0, 5175, 2310);
    cboField.setStyle(forms::ComboBox::DropDownList);
    cmdCancel.setCancel(true);
    Load = [this] { Trap(Name(), "Form_Load", [&] { Form_Load(); }); };
    Unload = [this](bool&) { table_ = RecordTable{}; };
    // Opening the column list clears the value, so a text typed for one column is not searched in
    // another.
    cboField.DropDown = [this] { txtData.setText(""); };
    // Nothing disables the buttons again when the box is emptied; checkFind refuses the empty
    // value instead.
    txtData.Change = [this] {
        cmdPrevious.setEnabled(true);
        cmdNext.setEnabled(true);
    };
    cmdNext.Click = [this] { Trap(Name(), "cmdNext_Click", [&] { search(true); }); };
    cmdPrevious.Click = [this] { Trap(Name(), "cmdPrerious_Click", [&] { search(false); }); };
    cmdCancel.Click = [this] { forms::Unload(*this); };
}

void frmFindAdoDB::Form_Load() {
    setCaption(UiText(353));
    lblField.setCaption(UiText(367));
    lblData.setCaption(UiText(368));
    cmdPrevious.setCaption(UiText(369));
    cmdNext.setCaption(UiText(370));
    cmdCancel.setCaption(UiText(356));
    // Only the column names are needed here, so no record's values are read. The names are added
    // in table order, which makes the list index the column position that checkFind and find
    // expect.
    table_.load(false);
    cboField.Clear();
    for (const auto& name : table_.fieldNames()) cboField.AddItem(utf8(name));
    if (cboField.ListCount() > 0) cboField.setListIndex(0);
    txtData.setText("");
    // Follows the setText above, because a Change event raised by it would enable both buttons.
    cmdPrevious.setEnabled(false);
    cmdNext.setEnabled(false);
}

// Checks the column, then the value, and only then searches. checkFind also fills typeCode, which
// find needs for the comparison. The dialog stays open afterwards, so the same value can be
// searched again in either direction.
void frmFindAdoDB::search(bool forward) {
    const int position = cboField.ListIndex();
    if (position < 0 || position >= cboField.ListCount()) {
        cboField.SetFocus();
        return;
    }
    const std::string& value = txtData.Text();
    int typeCode = 0;
    if (!table_.checkFind(Caption(), position, value, typeCode)) {
        txtData.SetFocus();
        return;
    }
    if (!table_.find(forward, position, typeCode, value)) tell(*this, UiText(372));
}

// ---- Sort ---------------------------------------------------------------------------------------

frmSortAdoDB::frmSortAdoDB() {
    setName("frmSortAdoDB");
    Move(0, 0, 5175, 2190);
    cboField.setStyle(forms::ComboBox::DropDownList);
    cmdCancel.setCancel(true);
    Load = [this] { Trap(Name(), "Form_Load", [&] { Form_Load(); }); };
    Unload = [this](bool&) { table_ = RecordTable{}; };
    cmdStart.Click = [this] { Trap(Name(), "cmdStart_Click", [&] { cmdStart_Click(); }); };
    cmdCancel.Click = [this] { forms::Unload(*this); };
}

void frmSortAdoDB::Form_Load() {
    setCaption(UiText(354));
    lblField.setCaption(UiText(373));
    optAscending.setCaption(UiText(374));
    optDescending.setCaption(UiText(375));
    cmdStart.setCaption(UiText(376));
    cmdCancel.setCaption(UiText(356));
    // As in Find, only the names are used, and the list index is the column position.
    table_.load(false);
    cboField.Clear();
    for (const auto& name : table_.fieldNames()) cboField.AddItem(utf8(name));
    if (cboField.ListCount() > 0) cboField.setListIndex(0);
    optAscending.setValue(true);
}

// The dialog closes once the sort has been applied; a sort that throws skips the Unload and leaves
// it open.
void frmSortAdoDB::cmdStart_Click() {
    const int position = cboField.ListIndex();
    if (position < 0 || position >= cboField.ListCount()) {
        cboField.SetFocus();
        return;
    }
    table_.sort(position, optDescending.Value());
    forms::Unload(*this);
}

// ---- From the main window -------------------------------------------------------------------------

void ShowRecordDialog(RecordCommand command, const std::function<void()>& tableShown) {
    // Puts tableShown in place for the life of this function and restores the earlier callback on
    // every way out, including the early return below and an exception. An empty tableShown
    // silences the callback meanwhile, since those who call it test it first.
    struct Hook {
        std::function<void()> before;
        explicit Hook(const std::function<void()>& f) : before(ShownChanged()) { ShownChanged() = f; }
        ~Hook() { ShownChanged() = before; }
    } hook(tableShown);
    // A table that cannot be shown has been reported; no dialog opens over it.
    if (!Trap("mdiMain", "tlbCmdBtn_ButtonClick", [] { ReselectTable(G().CurrentTable); })) return;
    switch (command) {
    case RecordCommand::Add: forms::instance<frmAddAdoDB>().Show(forms::Modal); break;
    case RecordCommand::Edit: forms::instance<frmEditAdoDB>().Show(forms::Modal); break;
    case RecordCommand::Delete: forms::instance<frmDeleteAdoDB>().Show(forms::Modal); break;
    case RecordCommand::Find: forms::instance<frmFindAdoDB>().Show(forms::Modal); break;
    case RecordCommand::Sort: forms::instance<frmSortAdoDB>().Show(forms::Modal); break;
    }
}

} // namespace dbm
