/*
 * Shows one lookup at a time and keeps the choices of the others in TableChoice and MappingChoice,
 * both 1-based with 0 for none. Picking a lookup fills its rows, then picks its table; picking a
 * table reads its columns into openColumns_ and refills the column lists, whose Click handlers
 * record the entries. Setting a list entry from code runs the same handlers as the user does, so
 * TableClickArmed and OkInProgress hold back some of their effects. OK replays each lookup through
 * these lists and has StoreLookupMapping check it. Unloading ends in CloseMapping, whichever way
 * the dialog closes.
 */
#include "dbmanager/tables/map_lookup_dialog.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "platform/core/codepage.h"
#include "platform/forms/desktop.h"

namespace dbm {

namespace {

constexpr char kModule[] = "frmMapLookupFile";
constexpr int kRowTop = 540, kRowStep = 405;

std::string utf8(const std::string& ansi) { return platform::codepage::toUtf8(ansi); }

void paint(forms::Control& c, bool inUse) {
    c.setBackColor(inUse ? forms::color::WindowBackground : forms::color::ButtonFace);
    c.setEnabled(inUse);
}

// Sets a list's entry; true when it changed (its Click then ran).
bool select(forms::ComboBox& list, int index) {
    if (list.ListIndex() == index) return false;
    list.setListIndex(index);
    return true;
}

} // namespace

// Element 0 is row 1, so the third row starts at 540 + 2 * 405 = 1350. dy moves a control down
// within its row, as for the number labels, which are lower than the text boxes.
std::vector<forms::Rect> frmMapLookupFile::rowRects(int left, int width, int dy, int height) {
    std::vector<forms::Rect> rects;
    for (int r = 0; r < kMappingRows; ++r) rects.push_back({left, kRowTop + r * kRowStep + dy, width, height});
    return rects;
}

frmMapLookupFile::frmMapLookupFile() {
    setName("frmMapLookupFile");
    Move(0, 0, 10440, 6300);
    cboLookup.setStyle(forms::ComboBox::DropDownList);
    cboTable.setStyle(forms::ComboBox::DropDownList);
    for (int r = 1; r <= kMappingRows; ++r) {
        mappingField(r).setStyle(forms::ComboBox::DropDownList);
        prompt(r).setLocked(true);
        lookupType(r).setLocked(true);
        tableType(r).setLocked(true);
    }
    cmdOK.setDefault(true);
    Load = [this] { Trap(kModule, "Form_Load", [&] { Form_Load(); }); };
    // The cancel argument is ignored, so this handler does not hold the dialog open.
    Unload = [this](bool&) { Trap(kModule, "Form_Unload", [&] { Form_Unload(); }); };
    cboLookup.Click = [this] { Trap(kModule, "cboLookup_Click", [&] { cboLookup_Click(); }); };
    cboTable.Click = [this] { Trap(kModule, "cboTable_Click", [&] { cboTable_Click(); }); };
    // The control array reports a 0-based index; the handlers count rows from 1.
    cboMappingField.on(&forms::ComboBox::Click, [this](int i) {
        Trap(kModule, "cboMappingField_Click", [&] { cboMappingField_Click(i + 1); });
    });
    cmdOK.Click = [this] { Trap(kModule, "cmdOK_Click", [&] { cmdOK_Click(); }); };
    cmdCancel.Click = [this] { Trap(kModule, "cmdCancel_Click", [&] { cmdCancel_Click(); }); };
}

void frmMapLookupFile::Form_Load() {
    // InitialCaption appends to lookups, so it has to be emptied before each fill.
    tables_.clear();
    openColumns_.clear();
    lookups.clear();
    setTop(forms::Screen::Height() / 2 - Height() / 2);
    setLeft(forms::Screen::Width() / 2 - Width() / 2);
    cboTable.Clear();
    tables_ = OpenCurrentDatabase(M().Atf.ConnectionString).baseTables();
    for (const auto& t : tables_) cboTable.AddItem(utf8(t));
    // Without a table there is nothing to map: lookups stays empty, and OK then checks nothing and
    // unloads.
    if (tables_.empty()) return;
    InitialCaption();
    ShowProgressBar(tables_.front());
}

void frmMapLookupFile::InitialCaption() {
    setCaption(UiText(222));
    lblLookup.setCaption(UiText(223));
    famLookup.setCaption("");
    lblPrompt.setCaption(UiText(224));
    lblLookupType.setCaption(UiText(225));
    lblField.setCaption(UiText(226));
    for (int r = 1; r <= kMappingRows; ++r) lblFields(r - 1).setCaption("#" + std::to_string(r));
    lblReferTo.setCaption("==>");
    famTable.setCaption("");
    lblTable.setCaption(UiText(227));
    lblMappingField.setCaption(UiText(228));
    lblTableType.setCaption(UiText(229));
    cmdOK.setCaption(UiText(230));
    cmdCancel.setCaption(UiText(231));
    // The lookups in use, whatever their numbers.
    cboLookup.Clear();
    // cboLookup and lookups grow together, so an entry's position leads to its number. With
    // lookups 1 and 3 in use, entry 1 stands for lookup 3.
    for (int k = 1; k <= kLookups; ++k) {
        if (!M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)]) continue;
        lookups.push_back(k);
        cboLookup.AddItem(LookupDisplayName(k));
    }
    TableChoice = {};
    MappingChoice = {};
}

void frmMapLookupFile::ShowProgressBar(const std::string& firstTable) {
    const int rows1 = lookups.empty() ? 0 : static_cast<int>(MappingRows(M().Lookup[static_cast<std::size_t>(lookups[0])]).size());
    const auto at = std::find(tables_.begin(), tables_.end(), firstTable);
    // Opened here for its column count, which the bar's maximum needs; selecting the lookup below
    // opens the table again to fill the lists.
    openTable(static_cast<int>(at - tables_.begin()));
    const int columns = static_cast<int>(openColumns_.size());
    if (prgProcess) {
        prgProcess->setMin(0);
        prgProcess->setValue(0);
        // One step for each row in FillLookupProperties, and for each row one per column plus one
        // in FillTableProperties. Three rows and five columns give 6 * 3 + 3 + 1 = 22; the last
        // step is taken by setting the bar to its maximum below.
        prgProcess->setMax((columns + 1) * rows1 + rows1 + 1);
        prgProcess->setVisible(true);
    }
    ProgressOn = true;
    TableClickArmed = false;
    // This starts the whole first fill: Clear has left the list without a selection, so choosing
    // entry 0 runs cboLookup_Click.
    if (cboLookup.ListCount() > 0) select(cboLookup, 0);
    if (prgProcess) {
        prgProcess->setValue(prgProcess->Max());
        prgProcess->setVisible(false);
    }
    ProgressOn = false;
}

void frmMapLookupFile::step() {
    if (ProgressOn && prgProcess && prgProcess->Value() < prgProcess->Max()) prgProcess->setValue(prgProcess->Value() + 1);
}

int frmMapLookupFile::selectedLookup() const {
    const int e = cboLookup.ListIndex();
    return e >= 0 && e < static_cast<int>(lookups.size()) ? lookups[static_cast<std::size_t>(e)] : 0;
}

void frmMapLookupFile::openTable(int entry) {
    openColumns_.clear();
    if (entry < 0 || entry >= static_cast<int>(tables_.size())) return;
    openColumns_ = OpenCurrentDatabase(M().Atf.ConnectionString).columns(tables_[static_cast<std::size_t>(entry)]);
}

void frmMapLookupFile::cboLookup_Click() {
    const int i = selectedLookup();
    if (i == 0) return;
    // The rows come before the table. FillLookupProperties enables all the lookup's rows, and
    // FillTableProperties then greys those that have no column; in the other order they would end
    // up enabled.
    FillLookupProperties(i);
    const int choice = TableChoice[static_cast<std::size_t>(i)];
    if (OkInProgress) {
        // The lists then show this lookup's own columns even when its table is already current.
        if (choice != 0 && !select(cboTable, choice - 1)) FillTableProperties(i);
        return;
    }
    if (choice != 0) {
        select(cboTable, choice - 1);
        // Needed when the table is already the current one: select then changes nothing, no Click
        // runs, and the lists would still hold the previous lookup's choices.
        FillTableProperties(i);
    } else {
        select(cboTable, 0);
        // Called directly because select runs no Click when entry 0 is already current, and
        // because the first Click after opening is swallowed.
        cboTable_Click();
    }
    TableChoice[static_cast<std::size_t>(i)] = cboTable.ListIndex() + 1;
}

void frmMapLookupFile::cboTable_Click() {
    const int i = selectedLookup();
    if (i == 0) return;
    // At the first fill, select in cboLookup_Click triggers this handler and the direct call
    // follows. The first pass only arms the flag and the second does the work, so the table is
    // read and the lists are filled once. The flag stays set until ShowProgressBar runs again.
    if (TableChoice[static_cast<std::size_t>(i)] == 0 && !TableClickArmed) {
        TableClickArmed = true;
        return;
    }
    openTable(cboTable.ListIndex());
    FillTableProperties(i);
    // While OK replays the lookups, the stored choices are its input and must not be rewritten by
    // the list changes.
    if (!OkInProgress) TableChoice[static_cast<std::size_t>(i)] = cboTable.ListIndex() + 1;
}

void frmMapLookupFile::cboMappingField_Click(int r) {
    const int k = mappingField(r).ListIndex();
    // The lists are filled from openColumns_ in order, so an entry's position is also the column's
    // index.
    if (k < 0 || k >= static_cast<int>(openColumns_.size())) return;
    ShowTableFieldType(openColumns_[static_cast<std::size_t>(k)].adoType, tableType(r));
    if (const int i = selectedLookup(); i != 0 && !OkInProgress)
        MappingChoice[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)] = k + 1;
}

void frmMapLookupFile::rowInUse(int r, bool inUse) {
    paint(prompt(r), inUse);
    paint(lookupType(r), inUse);
    paint(mappingField(r), inUse);
    paint(tableType(r), inUse);
}

void frmMapLookupFile::FillLookupProperties(int i) {
    const auto rows = MappingRows(M().Lookup[static_cast<std::size_t>(i)]);
    const int count = std::min<int>(static_cast<int>(rows.size()), kMappingRows);
    for (int r = 1; r <= count; ++r) {
        prompt(r).setText(rows[static_cast<std::size_t>(r - 1)].prompt);
        lookupType(r).setText(rows[static_cast<std::size_t>(r - 1)].typeName);
        step();
    }
    for (int r = 1; r <= count; ++r) rowInUse(r, true);
    // Rows past the lookup's last one lose their texts and column list, so nothing of the
    // previously shown lookup remains in them.
    for (int r = count + 1; r <= kMappingRows; ++r) {
        prompt(r).setText("");
        lookupType(r).setText("");
        tableType(r).setText("");
        tableType(r).setToolTipText("");
        mappingField(r).Clear();
        rowInUse(r, false);
    }
}

void frmMapLookupFile::FillTableProperties(int i) {
    const int count = std::min<int>(static_cast<int>(MappingRows(M().Lookup[static_cast<std::size_t>(i)]).size()), kMappingRows);
    const int columns = static_cast<int>(openColumns_.size());
    auto& choices = MappingChoice[static_cast<std::size_t>(i)];
    for (int r = 1; r <= count; ++r) {
        auto& list = mappingField(r);
        list.Clear();
        for (const auto& c : openColumns_) {
            list.AddItem(utf8(c.name));
            step();
        }
        if (r <= columns) {
            paint(list, true);
            // A choice is a position, not a name, so after a change of table a choice of 4 means
            // the new table's fourth column. A row without a choice proposes the column with its
            // own number: row 2 takes the second.
            int entry = choices[static_cast<std::size_t>(r)] != 0 ? choices[static_cast<std::size_t>(r)] - 1 : r - 1;
            // A choice made on a wider table falls back to the row's own column.
            if (entry >= columns) entry = r - 1;
            // Clear has removed the selection, so this runs cboMappingField_Click, which shows the
            // column's type and, outside OK, records the choice. A proposed column thus counts as
            // chosen without a click by the user.
            list.setListIndex(entry);
        } else {
            paint(list, false);
            // The table has no column for this row. With the choice at 0, StoreLookupMapping finds
            // a row missing and refuses the mapping.
            choices[static_cast<std::size_t>(r)] = 0;
            tableType(r).setText("");
            tableType(r).setToolTipText("");
            paint(tableType(r), false);
        }
        step();
    }
}

void frmMapLookupFile::ShowTableFieldType(int adoType, forms::TextBox& box) {
    const TypeTexts t = ColumnTypeTexts(adoType);
    box.setText(UiText(t.shown));
    box.setToolTipText(UiText(t.tooltip));
    paint(box, true);
}

void frmMapLookupFile::cmdOK_Click() {
    // The destructor resets the flag on every way out, including the early return after a refusal
    // and an exception.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(OkInProgress);
    for (int e = 0; e < static_cast<int>(lookups.size()); ++e) {
        const int k = lookups[static_cast<std::size_t>(e)];
        // Must come before the check: it brings this lookup's table into openColumns_, which is
        // passed on below. If the lookup is already shown, its columns are still open.
        select(cboLookup, e);
        // A lookup that was never shown has choice 0. It is checked with an empty table name and
        // no columns, so it is refused for having no mapped row, and the dialog stays open on it.
        const int choice = TableChoice[static_cast<std::size_t>(k)];
        const std::string table = choice >= 1 && choice <= static_cast<int>(tables_.size()) ? tables_[static_cast<std::size_t>(choice - 1)] : std::string();
        const MappingCheck check =
            StoreLookupMapping(k, table, choice != 0 ? openColumns_ : std::vector<ColumnInfo>{}, MappingChoice[static_cast<std::size_t>(k)]);
        if (!check.ok) {
            forms::MsgBox(check.message, forms::mb::Exclamation, Caption());
            if (check.focusRow > 0) mappingField(check.focusRow).SetFocus();
            else cboLookup.SetFocus();
            return;
        }
    }
    forms::Unload(*this);
}

void frmMapLookupFile::cmdCancel_Click() {
    // Cleared before unloading, so CloseMapping finds no mapping to keep, not even one stored by
    // an earlier OK.
    InitialMappingProperty();
    forms::Unload(*this);
}

void frmMapLookupFile::Form_Unload() { CloseMapping(); }

} // namespace dbm
