/*
 * Builds the main window, its work area and its small dialogs, and keeps them showing the state
 * held by the controller, the work area object and the settings model. A menu, toolbar or timer
 * event goes to a controller command through run(), and the sync() after it copies the resulting
 * state into the widgets. What was shown last is remembered for the menus, terminal buttons, grid,
 * record text and layout, so that a sync after terminal traffic touches little. The flag syncing_
 * marks changes the code makes itself, so the work area's handlers don't take them for clicks. The
 * application object at the end connects link, dialogs, controller and window before it starts the
 * load.
 */
#include "dbmanager/window/main_window.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/dialogs/preferences_dialogs.h"
#include "dbmanager/dialogs/rf_reading_dialog.h"
#include "dbmanager/dialogs/template_view.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/tables/data_link_dialog.h"
#include "dbmanager/tables/map_lookup_dialog.h"
#include "dbmanager/tables/export.h"
#include "dbmanager/tables/export_dialog.h"
#include "dbmanager/tables/print_dialog.h"
#include "dbmanager/tables/recordset.h"
#include "dbmanager/tables/record_dialogs.h"
#include "dbmanager/model/preferences.h"
#include "dbmanager/window/server_link.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"
#include "platform/forms/desktop.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dbm {

namespace {

// A caption shown as it is written, without an access key.
std::string plain(int uiText) { return GetAccelerator(UiText(uiText)).caption; }

// Two digits are the minimum width: slot 7 gives "T07" and slot 123 gives "T123". terminalClicked
// reads the slot number back from the second character on, so the prefix has to stay one character
// long.
std::string twoDigitKey(int slot) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "T%02d", slot);
    return buf;
}

} // namespace

// ---- Layout -------------------------------------------------------------------------------------

WorkAreaLayout LayoutWorkArea(double W, double H, bool lookups, bool rf) {
    WorkAreaLayout l;
    l.databasePage = lookups;
    l.rfPage = rf;
    // Below a width of 1200 a third less 400 would be negative, so the title gets no width at all.
    // At W = 14000 it is about 4267.
    const double titleWidth = std::max(0.0, W / 3 - 400);
    for (int i = 0; i < 2; ++i) {
        // The page's own title is bold and 300 high, the other page's 255.
        l.lblDatabaseTitle[static_cast<std::size_t>(i)] = {0, 50, 0, i == 0 ? 300.0 : 255.0};
        l.lblRFReadingTitle[static_cast<std::size_t>(i)] = {0, 50, 0, i == 1 ? 300.0 : 255.0};
    }
    if (lookups) {
        Box& list = l.listDB;
        Box& adoc = l.adocDB;
        Box& grid = l.dgrdDB;
        // The boxes depend on each other in this order: the bar needs the list, the grid needs
        // both. With W = 14000 and H = 8000 the list is 2000 wide and 7100 high and ends at 7700;
        // the bar starts at 2650, is about 364 high and ends at 7700 too; the grid ends at about
        // 7036, which leaves 300 above the bar. In a very small window abs() turns a negative size
        // positive, so a height of 500 gives a list 400 high.
        list.top = 600;
        list.left = 350;
        list.width = std::abs(W / 7);
        list.height = std::abs(H - 2 * list.top + 300);
        adoc.height = std::abs(H / 22);
        adoc.top = std::abs(H - list.top - adoc.height + 300);
        adoc.left = std::abs(2 * list.left + list.width - 50);
        adoc.width = std::abs(W - adoc.left - list.left);
        grid.top = list.top;
        grid.left = adoc.left;
        grid.width = adoc.width;
        grid.height = std::abs(list.height - adoc.height - list.top + 300);
        // Done only after the grid has taken the bar's left edge and width: the bar then reaches
        // 20 further left and 30 further right than the grid.
        adoc.left -= 20;
        adoc.width += 50;
        l.lblDatabaseTitle[0].width = titleWidth;
        l.lblDatabaseTitle[0].left = 200;
        if (rf) {
            l.lblDatabaseTitle[1].width = titleWidth;
            // The other page's title starts 400 after the end of this one, since this one begins
            // at 200 and the offset is its width plus 600.
            l.lblDatabaseTitle[1].left = l.lblDatabaseTitle[0].width + 600;
        }
    }
    if (rf) {
        Box& rec = l.lblReceive;
        rec = {350, 600, 1200, 330};
        l.lblRecord = {std::abs(rec.width + 500), rec.top, 3000, 330};
        Box& txt = l.txtRecord;
        // With the label row at 600 the text box starts at 1120. Its height is H - 1440, so it
        // ends 320 above the bottom of the page: at H = 8000 it is 6560 high and ends at 7680.
        txt.top = std::abs(2 * rec.top - 80);
        txt.left = rec.left;
        txt.width = std::abs(W - std::abs(2 * txt.left) - 50);
        txt.height = std::abs(H - 2 * txt.top + 800);
        l.lblRFReadingTitle[1].width = titleWidth;
        if (!lookups) {
            l.lblRFReadingTitle[1].left = 200;
        } else {
            l.lblRFReadingTitle[0].width = titleWidth;
            l.lblRFReadingTitle[0].left = 200;
            l.lblRFReadingTitle[1].left = l.lblRFReadingTitle[0].width + 600;
        }
    }
    return l;
}

// ---- The grid's rows ---------------------------------------------------------------------------

namespace {
const Recordset* shownRecordset() { return frmRFManager().shown(); }
} // namespace

// With no table shown the grid gets no rows and no columns, so it can stay attached to this source
// while the work area has nothing to show.
int RecordsetRows::rowCount() const {
    const auto* rs = shownRecordset();
    return rs ? static_cast<int>(rs->recordCount()) : 0;
}
int RecordsetRows::columnCount() const {
    const auto* rs = shownRecordset();
    return rs ? static_cast<int>(rs->fields().size()) : 0;
}
// Field names are held as code page bytes and the widgets take UTF-8, hence the conversion. A
// column outside the recordset gives an empty name rather than an index past the end.
std::string RecordsetRows::columnName(int col) const {
    const auto* rs = shownRecordset();
    return rs && col >= 0 && col < static_cast<int>(rs->fields().size())
               ? platform::codepage::toUtf8(rs->fields()[static_cast<std::size_t>(col)].name)
               : std::string();
}
std::string RecordsetRows::cellText(int row, int col) const {
    auto* rs = frmRFManager().shown();
    if (!rs) return {};
    try {
        return ShownCellText(rs->valueAt(row, col));
    } catch (const DbError&) {
        // The rows could not be read as the last refresh laid them out (another program changed
        // or dropped the table since): blank until the next refresh reads the table as it stands.
        return {};
    }
}

// ---- Work area ----------------------------------------------------------------------------------

RFManagerView::RFManagerView() {
    // Page 0 is the Database page and page 1 the RF Reading page. Each page carries a pair of
    // titles whose index is the page they lead to, so title 1 on page 0 opens page 1.
    sstRF.setTabs(2);
    for (int i = 0; i < 2; ++i) {
        sstRF.setPageOf(lblDatabaseTitle(i), 0);
        sstRF.setPageOf(lblRFReadingTitle(i), 1);
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{&listDB, &adocDB, &dgrdDB}) sstRF.setPageOf(*c, 0);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblReceive, &lblRecord, &txtRecord}) sstRF.setPageOf(*c, 1);
    txtRecord.setMultiLine(true);
    txtRecord.setLocked(true);
    lblDatabaseTitle(0).setFontBold(true);
    lblRFReadingTitle(1).setFontBold(true);
    adocDB.setBorderStyle(true);
    dgrdDB.setSource(&rows_);
    // The grid is detached before the work area frees what it shows (Close, Exit, a lost
    // connection, another table); the next sync gives it the rows again.
    frmRFManager().releasingShown = [this] {
        // The grid's row change on the way must not sync it back onto the recordset that goes.
        const bool was = syncing_;
        syncing_ = true;
        // Forgetting the pointer and its generation makes the next sync attach the source again,
        // even if the new recordset happens to lie at the old one's address.
        shownRows_ = nullptr;
        shownGeneration_ = 0;
        dgrdDB.setSource(nullptr);
        // The earlier value is put back instead of false, because the release can happen inside a
        // running sync, whose remaining changes must stay guarded.
        syncing_ = was;
    };

    listDB.Click = [this] {
        if (syncing_) return;
        frmRFManager().selectRow(listDB.ListIndex());
        if (Changed) Changed();
    };
    listDB.DblClick = [this] {
        frmRFManager().RefreshDataBase();
        if (Changed) Changed();
    };
    dgrdDB.RowColChange = [this] {
        if (syncing_) return;
        // Grid rows count from 0 and record positions from 1, so a click on grid row 4 makes
        // record 5 current. sync() does the reverse.
        if (auto* rs = frmRFManager().shown(); rs && dgrdDB.Row() >= 0) rs->setAbsolutePosition(dgrdDB.Row() + 1);
        if (Changed) Changed();
    };
    sstRF.TabClick = [this](int) {
        if (syncing_) return;
        showPage(sstRF.Tab());
    };
    lblDatabaseTitle.on(&forms::Label::Click, [this](int i) { showPage(i); });
    lblRFReadingTitle.on(&forms::Label::Click, [this](int i) { showPage(i); });
    // The timer is a one-shot that showRecordLines arms. The tick stops it first, so that the call
    // it makes can arm it again for the next interval.
    tmrRecord.setEnabled(false);
    tmrRecord.Tick = [this] {
        tmrRecord.setEnabled(false);
        showRecordLines(true);
    };
}

// The hook holds a pointer to this view, so a table released after the view is gone would
// otherwise call into a destroyed object.
RFManagerView::~RFManagerView() { frmRFManager().releasingShown = nullptr; }

void RFManagerView::showPage(int page) {
    auto& w = frmRFManager();
    // Without a loaded work area a click on a tab or title changes nothing. The list takes the
    // focus only while it is visible, which sync() allows only when there are tables.
    if (!w.FormLoaded) return;
    w.showPage(page);
    if (page == 0 && listDB.Visible()) listDB.SetFocus();
    else if (page == 1) txtRecord.SetFocus();
    if (Changed) Changed();
}

void RFManagerView::place(forms::Control& c, const Box& b) {
    // Sizes below zero become 0, but positions are passed on as they are. Each value is rounded by
    // itself, so a right or bottom edge can differ by one unit from the exact sum.
    c.Move(static_cast<int>(std::lround(b.left)), static_cast<int>(std::lround(b.top)),
           static_cast<int>(std::lround(std::max(0.0, b.width))), static_cast<int>(std::lround(std::max(0.0, b.height))));
}

// The height of the tab control's row of tabs: one line of text with the tab's margins. The
// layout's positions are inside the page area below it, so no title stands over a tab.
double RFManagerView::TabStripHeight() {
    return std::max(375.0, static_cast<double>(forms::Screen::TextHeight(true)) + 300.0);
}

void RFManagerView::Form_Resize() {
    const auto& a = M().Atf;
    sstRF.Move(0, 0, Width(), Height());
    const double strip = TabStripHeight();
    // The layout is worked out for the height left under the tabs, and placeOnPage then moves each
    // box down by the strip. With a strip of 555 the list's top of 600 becomes 1155. Leaving out
    // either half would push the lower controls off the page or put the titles over the tabs.
    const auto l = LayoutWorkArea(Width(), std::max(0.0, Height() - strip), a.AtfLookupCount > 0, a.AtfRFReadingForm);
    auto placeOnPage = [&](forms::Control& c, Box b) {
        b.top += strip;
        place(c, b);
    };
    if (l.databasePage) {
        placeOnPage(listDB, l.listDB);
        placeOnPage(adocDB, l.adocDB);
        placeOnPage(dgrdDB, l.dgrdDB);
    }
    if (l.rfPage) {
        placeOnPage(lblReceive, l.lblReceive);
        placeOnPage(lblRecord, l.lblRecord);
        placeOnPage(txtRecord, l.txtRecord);
    }
    for (int i = 0; i < 2; ++i) {
        // Titles are placed even for a page the template lacks, where their width is 0. The other
        // controls of such a page keep their last position, as sync() leaves that page's tab
        // disabled.
        placeOnPage(lblDatabaseTitle(i), l.lblDatabaseTitle[static_cast<std::size_t>(i)]);
        placeOnPage(lblRFReadingTitle(i), l.lblRFReadingTitle[static_cast<std::size_t>(i)]);
    }
}

std::string RFManagerView::PositionCaption(const Recordset* rs) {
    std::string position;
    long count = 0;
    // The start is tested before the end, so an empty recordset, which is at both, shows text 191,
    // as does no recordset at all. On the third of 12 records the caption is " 3 / 12" followed by
    // text 193.
    if (!rs || rs->bof()) position = UiText(191);
    else if (rs->eof()) position = UiText(192);
    else position = std::to_string(rs->absolutePosition());
    if (rs) count = rs->recordCount();
    return " " + position + " / " + std::to_string(count) + UiText(193);
}

void RFManagerView::sync() {
    // Stays set until the end of the function. Setting the tab, the list index or the grid row can
    // raise the same events as a click; without the flag their handlers would move the record or
    // call Changed, which starts the window's sync again.
    syncing_ = true;
    auto& w = frmRFManager();
    const auto& a = M().Atf;
    setVisible(w.FormLoaded != 0);
    sstRF.setTabCaption(0, UiText(187));
    sstRF.setTabCaption(1, UiText(188));
    for (int i = 0; i < 2; ++i) {
        lblDatabaseTitle(i).setCaption(UiText(187 + i));
        lblRFReadingTitle(i).setCaption(UiText(187 + i));
    }
    lblReceive.setCaption(UiText(189));
    lblRecord.setCaption(std::to_string(M().RFReading.RecordCount) + UiText(190));

    // StartSSTable: the pages the template has; a title that links to the other page only when both are.
    const bool db = a.AtfLookupCount > 0, rf = a.AtfRFReadingForm;
    sstRF.setTabEnabled(0, db);
    sstRF.setTabEnabled(1, rf);
    lblDatabaseTitle(0).setVisible(db);
    lblDatabaseTitle(1).setVisible(db && rf);
    lblRFReadingTitle(0).setVisible(db && rf);
    lblRFReadingTitle(1).setVisible(rf);
    int page = w.page;
    // Falls over to the other page when the template lacks the wanted one: with RF Reading alone,
    // page 0 becomes 1. The work area's own page stays as it was. With neither page the test
    // before setTab fails and the tab isn't touched.
    if (!(page == 0 ? db : rf)) page = 1 - page;
    sstRF.setVisible(db || rf);
    if ((page == 0 ? db : rf) && sstRF.Tab() != page) sstRF.setTab(page);

    // The table list, in the model's lookup order.
    bool same = listDB.ListCount() == w.rowCount();
    // The count is compared first, so List(r) isn't asked for a row the list lacks. Refilling only
    // on a difference spares the list's selection and scroll position on the many syncs that
    // change no table.
    for (int r = 0; same && r < w.rowCount(); ++r) same = listDB.List(r) == platform::codepage::toUtf8(w.rowText(r));
    if (!same) {
        listDB.Clear();
        for (int r = 0; r < w.rowCount(); ++r) listDB.AddItem(platform::codepage::toUtf8(w.rowText(r)));
    }
    if (listDB.ListIndex() != w.selectedRow()) listDB.setListIndex(w.selectedRow());
    const bool tables = w.rowCount() > 0;
    listDB.setVisible(tables);
    adocDB.setVisible(tables);
    dgrdDB.setVisible(tables);

    Recordset* rs = w.shown();
    // The grid reads its rows again only when they may have changed.
    const std::uint64_t generation = rs ? rs->generation() : 0;
    // Both tests are needed: the pointer tells of another table, the generation of the same
    // recordset having been read again.
    if (shownRows_ != rs || generation != shownGeneration_) {
        shownRows_ = rs;
        shownGeneration_ = generation;
        // After a release the grid has no source and must get it back, while an attached grid only
        // has to read its rows again.
        if (dgrdDB.source() != &rows_) dgrdDB.setSource(&rows_);
        else dgrdDB.Refresh();
    }
    // Position 1 is grid row 0, and -1 stands for no current record, for instance before the first
    // or after the last one.
    const int row = rs && rs->hasCurrent() ? static_cast<int>(rs->absolutePosition()) - 1 : -1;
    if (dgrdDB.Row() != row) dgrdDB.setRow(row);
    adocDB.setCaption(PositionCaption(rs));
    adocDB.setFontName(w.dataFont.name);
    adocDB.setFontCharset(w.dataFont.charset);
    showRecordLines(false);
    syncing_ = false;
}

// The lines that came since the box last took any go at its end, the caret after them; the box is
// emptied only when the work area's text was. A show that brings more than a tenth of what the box
// holds comes of lines faster than anyone reads them (the box filled anew every few shows), and
// putting lines into the widget is the largest part of the window's work: such a show is taken at
// once only when the box took none within the last second; otherwise tmrRecord brings it at the
// end of that second.
void RFManagerView::showRecordLines(bool due) {
    auto& w = frmRFManager();
    // Three signs that the box can't simply be added to. The counter catches a text that was
    // emptied and has since outgrown its old length: with 500 bytes shown and 700 there now, the
    // sizes alone would pass for 200 new bytes. The others catch a text shorter than what was
    // shown and a box whose own content no longer has the size put into it.
    const bool emptied = w.rfReadingEmptied != rfEmptied_ || w.rfReadingText.size() < rfShown_ || txtRecord.Text().size() != rfShown_;
    if (!emptied && w.rfReadingText.size() == rfShown_) return;
    // Counted in characters, as the box's limit is (a kanji is three bytes of UTF-8).
    const std::size_t coming = emptied ? w.rfReadingChars : w.rfReadingChars - std::min(rfShownChars_, w.rfReadingChars);
    const bool flood = coming > kRecordLinesPerShow;
    // Nothing is marked as shown on this way out, so the waiting lines stay part of the tail and
    // the next show that goes through brings them together. A small show goes through even while
    // the timer runs.
    if (flood && tmrRecord.Enabled() && !due) return;
    if (emptied) {
        rfEmptied_ = w.rfReadingEmptied;
        // Two measures of the same spot: rfShown_ is the byte offset at which the tail is cut,
        // rfShownChars_ the character count used to judge how much is coming. They have to move
        // together. At 0 the step below appends the whole text.
        rfShown_ = rfShownChars_ = 0;
        txtRecord.setText({});
    }
    if (w.rfReadingText.size() > rfShown_) {
        txtRecord.appendText(std::string_view(w.rfReadingText).substr(rfShown_));
        rfShown_ = w.rfReadingText.size();
        rfShownChars_ = w.rfReadingChars;
    }
    if (flood) {
        // Stopping and starting the timer makes the pause run in full from this show. When the
        // tick brings another flood, it comes through here again, which keeps a steady flood to
        // about one show per interval.
        tmrRecord.setEnabled(false);
        tmrRecord.setInterval(kRecordFloodMs);
        tmrRecord.setEnabled(true);
    }
}

// ---- Main window --------------------------------------------------------------------------------

mdiMain::mdiMain(MainController& controller, const SlotsView* terminalSlots) : c_(controller), slots_(terminalSlots) {
    setName("mdiMain");
    Move(0, 0, 12000, 8400);
    build();
}

mdiMain::~mdiMain() = default;

forms::MenuItem& mdiMain::menu(const std::string& name) { return *menus_.at(name); }

// Commands go through here so that their effect is visible as soon as they return; a command
// called directly would leave the window showing the old state until another event syncs it.
void mdiMain::run(const std::function<void()>& command) {
    command();
    sync();
}

void mdiMain::build() {
    for (const auto& m : MainMenus()) {
        // A parent has to come before its children in MainMenus(), because at() throws for a name
        // that hasn't been added yet.
        forms::MenuItem* parent = *m.parent ? menus_.at(m.parent) : nullptr;
        auto& item = parent ? add<forms::MenuItem>(m.name, {}, *parent) : add<forms::MenuItem>(m.name);
        if (!m.uiText) item.setCaption("-");
        menus_[m.name] = &item;
    }
    const std::map<std::string, std::function<void()>> commands{
        {"mnuFileOpenATF", [this] { c_.mnuFileOpenATF_Click(); }},
        {"mnuFileOpenDatabase", [this] { c_.mnuFileOpenDatabase_Click(); }},
        {"mnuFileClose", [this] { c_.mnuFileClose_Click(); }},
        {"mnuFileConvertDB(1)", [this] { c_.mnuFileConvertDB_Click(1); }},
        {"mnuFileConvertDB(2)", [this] { c_.mnuFileConvertDB_Click(2); }},
        {"mnuFileConvertDB(3)", [this] { c_.mnuFileConvertDB_Click(3); }},
        {"mnuFileDataLink", [this] { c_.mnuFileDataLink_Click(); }},
        {"mnuFileSaveAs", [this] { c_.mnuFileSaveAs_Click(); }},
        {"mnuFilePrint", [this] { c_.mnuFilePrint_Click(); }},
        {"mnuFilePreferences", [this] { c_.mnuFilePreferences_Click(); }},
        {"mnuFileExit", [this] { c_.mnuFileExit_Click(); }},
        {"mnuRFLinkConnect", [this] { c_.mnuRFLinkConnect_Click(); }},
        {"mnuRFLinkDisconnect", [this] { c_.mnuRFLinkDisconnect_Click(); }},
        {"mnuRFLinkProperties", [this] { c_.mnuRFLinkProperties_Click(); }},
        {"mnuHelpAboutATF", [this] { c_.mnuHelpAboutATF_Click(); }},
        {"mnuHelpAbout", [this] { c_.mnuHelpAbout_Click(); }},
    };
    // at() throws when a name here has no menu, so a renamed menu shows up at start-up. The
    // handler keeps its own copy of the command, since the map ends with this function.
    for (const auto& [name, command] : commands) menus_.at(name)->Click = [this, command] { run(command); };

    for (const auto& b : MainButtons()) {
        if (!b.uiText) {
            tlbCmdBtn.Add(b.key, "", forms::Toolbar::Separator);
            continue;
        }
        tlbCmdBtn.Add(b.key, "", b.entries.empty() ? forms::Toolbar::Default : forms::Toolbar::DropDown);
        // Toolbar indexes start at 1, so the count right after Add is the index of the new button,
        // to which the drop-down entries are attached. Captions are left out here and come with
        // the first syncCommands().
        const int index = tlbCmdBtn.Count();
        for (const auto& e : b.entries) tlbCmdBtn.AddButtonMenu(index, e.first, "");
    }
    tlbCmdBtn.ButtonClick = [this](int, const std::string& key) { run([&] { c_.tlbCmdBtn_ButtonClick(key); }); };
    tlbCmdBtn.ButtonMenuClick = [this](int, const std::string&, int, const std::string& menuKey) {
        run([&] { c_.tlbCmdBtn_ButtonMenuClick(menuKey); });
    };
    tlbRFLink.ButtonClick = [this](int, const std::string& key) { terminalClicked(key); };
    // The order is fixed by its readers: sync() fills panels 1 to 3 from the same three keys, and
    // showNotices() writes to panel 4.
    for (const char* key : {"Receive", "Send", "LocalPort", "Notice"}) staRFLink.Add(key, "", 2400);
    prgProcess.setVisible(false);
    tmrRFManager.Tick = [this] { run([&] { c_.tmrRFManager_Timer(); }); };
    work.Changed = [this] { sync(); };
    Resize = [this] { layout(); };
    QueryUnload = [this](bool&, int) { c_.MDIForm_Unload(); };
    c_.endProgram = [this] {
        if (Visible()) Hide();
    };
}

void mdiMain::layout() {
    // The work area starts below one toolbar, or below two while the terminal toolbar shows. With
    // a height of 8000, both toolbars, a status bar of 300 and the progress bar, it gets 8000 -
    // 840 - 600 = 6560, and the progress bar sits at 7400.
    const int top = tlbRFLink.Visible() ? 840 : 420;
    const int bottom = staRFLink.Height() + (prgProcess.Visible() ? 300 : 0);
    // sync() builds the same key and lays out again when it differs, so a change to these formulas
    // has to be made there too; otherwise each sync would run the layout.
    laidOut_ = LayoutKey{ScaleWidth(), ScaleHeight(), top, bottom, M().Atf.AtfLookupCount > 0, M().Atf.AtfRFReadingForm};
    prgProcess.Move(0, std::max(0, ScaleHeight() - bottom), ScaleWidth(), prgProcess.Visible() ? 300 : 0);
    work.Move(0, top, ScaleWidth(), std::max(0, ScaleHeight() - top - bottom));
    work.Form_Resize();
}

void mdiMain::syncTerminals() {
    // Every show while terminals only ask: nothing changed, nothing to look at.
    const std::uint64_t changes = slots_ ? slots_->changes() : 0;
    if (shownLinkVisible_ == c_.rfLinkVisible && shownSlotChanges_ == changes) return;
    // With the link off, or with no slots to read, the count is 0, which hides the buttons and
    // keeps slots_ from being used below.
    const int count = c_.rfLinkVisible && slots_ ? slots_->count() : 0;
    if (count != shownSlots_) {
        // Buttons of slots that went away are hidden; new slots get theirs.
        // No images ship: a slot's button shows its key where the terminal image would be.
        for (int s = tlbRFLink.Count() + 1; s <= count; ++s) tlbRFLink.Add(twoDigitKey(s), twoDigitKey(s), forms::Toolbar::Default);
        shownSlots_ = count;
    }
    // A button is set only when its slot changed since it was last shown.
    shownSlotStates_.resize(static_cast<std::size_t>(tlbRFLink.Count()));
    // Buttons are added but not removed, so a button's index stays its slot number. Going from 5
    // slots to 3 and then to 6 hides and shows buttons 4 and 5 again and adds only the sixth.
    for (int s = 1; s <= tlbRFLink.Count(); ++s) {
        ShownSlot now;
        now.exists = s <= count;
        now.connected = now.exists && slots_->connected(s);
        if (now.connected) now.address = slots_->address(s);
        ShownSlot& shown = shownSlotStates_[static_cast<std::size_t>(s - 1)];
        // The button's actual visibility is compared as well, so that a fresh entry of
        // shownSlotStates_ can't pass for a button that is shown or hidden wrongly.
        if (shown == now && tlbRFLink.Buttons(s).visible == now.exists) continue;
        tlbRFLink.setButtonVisible(s, now.exists);
        tlbRFLink.setButtonEnabled(s, now.connected);
        tlbRFLink.setButtonToolTip(s, now.address);
        shown = std::move(now);
    }
    if (shownLinkVisible_ != c_.rfLinkVisible) {
        tlbRFLink.setVisible(c_.rfLinkVisible);
        shownLinkVisible_ = c_.rfLinkVisible;
    }
    // Stores the count read before the slots were looked at. A change that came in between then
    // gives a different number next time and isn't missed.
    shownSlotChanges_ = changes;
}

// A notice of slot 3 at 9:05:07 reads "09:05:07 T03 title: text"; with a slot of 0 or below the
// key is left out.
std::string NoticePanelText(const Notice& n) {
    char when[16];
    std::snprintf(when, sizeof when, "%02d:%02d:%02d", n.when.hour, n.when.minute, n.when.second);
    // A terminal's notice names it by the key of its button on the terminal toolbar.
    return std::string(when) + (n.slot > 0 ? " " + twoDigitKey(n.slot) : "") + " " + n.title + ": " + n.text;
}

void mdiMain::showNotices() {
    auto notices = Notices().take();
    if (notices.empty()) return;
    // A notice never opens a box: the panel shows the latest one.
    noticeText = NoticePanelText(notices.back());
    staRFLink.setPanelText(4, noticeText);
}

void mdiMain::syncCommands() {
    // Menus and buttons change with commands, not with the terminals' traffic.
    if (shownCommands_ && *shownCommands_ == c_.commands.all()) return;
    for (const auto& [name, item] : menus_) {
        // A menu without an entry in the command table is left as it was built, and a separator
        // keeps its "-" caption.
        if (!c_.commands.has(name)) continue;
        const auto& state = c_.commands.at(name);
        if (state.separator) continue;
        item->setCaption(state.caption);
        item->setEnabled(state.enabled);
        item->setChecked(state.checked);
    }
    for (int i = 1; i <= tlbCmdBtn.Count(); ++i) {
        const auto& b = tlbCmdBtn.Buttons(i);
        const auto& state = c_.commands.at("tlbCmdBtn." + b.key);
        tlbCmdBtn.setButtonVisible(i, state.visible);
        if (state.separator) continue;
        tlbCmdBtn.setButtonCaption(i, state.caption);
        tlbCmdBtn.setButtonToolTip(i, state.tooltip);
        for (int m = 1; m <= int(b.menus.size()); ++m) {
            const auto& e = c_.commands.at("tlbCmdBtn." + b.key + "." + b.menus[static_cast<std::size_t>(m - 1)].key);
            tlbCmdBtn.setButtonMenuText(i, m, e.caption);
            tlbCmdBtn.setButtonMenuEnabled(i, m, e.enabled);
        }
    }
    shownCommands_ = c_.commands.all();
}

void mdiMain::sync() {
    c_.syncWorkArea();   // what a command did to the template reaches the terminal requests
    setCaption(c_.title);
    syncCommands();
    staRFLink.setFontName(c_.statusFont.name);
    staRFLink.setFontCharset(c_.statusFont.charset);
    int p = 1;
    for (const char* key : {"Receive", "Send", "LocalPort"}) {
        const StatusPanel& panel = c_.panels[key];
        if (staRFLink.Panels(p).toolTip != panel.tooltip) staRFLink.setPanelToolTip(p, panel.tooltip);
        if (staRFLink.Panels(p).text != panel.text) staRFLink.setPanelText(p, panel.text);
        ++p;
    }
    showNotices();
    // Has to come before the layout test at the end, as does the visibility of the progress bar:
    // both decide how much height the work area gets.
    syncTerminals();
    auto& w = frmRFManager();
    prgProcess.setVisible(c_.processVisible);
    if (w.progressMax > 0) {
        // The counts are long long and the bar takes int, so both are cut at 1 << 30. A value
        // beyond that shows as a full bar: with a maximum of 2000000000, a value of 1500000000
        // already fills it.
        prgProcess.setMax(static_cast<int>(std::min<long long>(w.progressMax, 1 << 30)));
        prgProcess.setValue(static_cast<int>(std::clamp<long long>(w.progressValue, 0, prgProcess.Max())));
    }
    // The start-up reload's progress window, modeless.
    if (c_.progress.shown) {
        auto& p = forms::instance<frmProgress>();
        if (!p.Visible()) p.Show();
        // Set after Show, because the window's Load puts the bar back to 0.
        p.prgProgress.setValue(static_cast<int>(std::clamp(c_.progress.value, 0.0, 100.0)));
        progressShown_ = true;
    } else if (progressShown_) {
        // progressShown_ limits the unloading to the first sync after the reload's progress ended.
        forms::Unload(forms::instance<frmProgress>());
        progressShown_ = false;
    }
    tmrRFManager.setInterval(w.timer.Interval);
    tmrRFManager.setEnabled(w.timer.Enabled);
    work.sync();
    // The layout runs again only when what it depends on changed (a resize runs it itself).
    const LayoutKey key{ScaleWidth(), ScaleHeight(), tlbRFLink.Visible() ? 840 : 420,
                        staRFLink.Height() + (prgProcess.Visible() ? 300 : 0), M().Atf.AtfLookupCount > 0, M().Atf.AtfRFReadingForm};
    if (laidOut_ != key) layout();
}

void mdiMain::terminalClicked(const std::string& key) {
    if (!slots_ || key.size() < 2) return;
    // "T07" gives 7. A key without a number gives 0 and is refused by the range test, as is a slot
    // that has since been removed.
    const int slot = std::atoi(key.c_str() + 1);
    if (slot < 1 || slot > slots_->count()) return;
    auto& f = forms::instance<frmClientProperties>();
    // The texts can be filled in before the dialog shows because its Form_Load sets only captions.
    f.txtIP.setText(slots_->address(slot));
    f.txtPort.setText(std::to_string(slots_->port(slot)));
    f.Show(forms::Modal);
}

// ---- RF Link dialogs ---------------------------------------------------------------------------

frmClientProperties::frmClientProperties() {
    setName("frmClientProperties");
    Move(0, 0, 4335, 2310);
    Load = [this] { Form_Load(); };
    cmdOK.setDefault(true);
    cmdOK.Click = [this] { forms::Unload(*this); };
    txtIP.setLocked(true);
    txtPort.setLocked(true);
}

void frmClientProperties::Form_Load() {
    setCaption(UiText(441));
    lblIP.setCaption(plain(442));
    lblPort.setCaption(plain(443));
    cmdOK.setCaption(UiText(444));
}

std::optional<long> WholeNumberOf(const std::string& text) {
    const std::string t = forms::Trim(text);
    // Accepts an optional sign, digits and at most one point, so "1e3" and "12a" are refused.
    // "80.5" gives 80 and "81.5" gives 82, since halves go to the even number.
    if (t.empty() || t.size() > 32) return std::nullopt;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9') digits = true;
        else if (t[i] == '.' && !point) point = true;
        else return std::nullopt;
    }
    // A lone sign or point gets through the loop above but is no number.
    if (!digits) return std::nullopt;
    const double v = std::strtod(t.c_str(), nullptr);
    // The limit comes before the conversion, so the result fits a 32-bit long.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return std::nullopt;
    return static_cast<long>(std::nearbyint(v)); // half to even in the default rounding mode
}

frmWinsockProperties::frmWinsockProperties() {
    setName("frmWinsockProperties");
    Move(0, 0, 3855, 2310);
    txtLocalPort.setMaxLength(5);
    txtClientQty.setMaxLength(3);
    cmdOK.setDefault(true);
    Load = [this] { Form_Load(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
}

void frmWinsockProperties::Form_Load() {
    setCaption(UiText(428));
    lblLocalPort.setCaption(UiText(429));
    lblClientQty.setCaption(UiText(430));
    cmdOK.setCaption(UiText(431));
    // A stored number longer than its box accepts is cut to the box's length, so a count of 1000
    // would appear as 100.
    txtLocalPort.setText(std::to_string(M().Winsock.LocalPort).substr(0, 5));
    txtClientQty.setText(std::to_string(M().Winsock.ClientCount).substr(0, 3));
}

void frmWinsockProperties::cmdOK_Click() {
    // Both fields are tested before either is stored, so a wrong count doesn't leave a new port
    // behind. On a wrong entry the dialog stays open with the focus on that field. The new values
    // go only into the model; acting on them is left to the caller.
    const auto port = WholeNumberOf(txtLocalPort.Text());
    if (!port || !LocalPortInRange(*port)) {
        forms::MsgBox(UiText(432), forms::mb::Exclamation, Caption());
        txtLocalPort.SetFocus();
        return;
    }
    const auto count = WholeNumberOf(txtClientQty.Text());
    if (!count || !ClientCountInRange(*count)) {
        forms::MsgBox(UiText(433), forms::mb::Exclamation, Caption());
        txtClientQty.SetFocus();
        return;
    }
    M().Winsock.LocalPort = static_cast<std::int16_t>(*port);
    M().Winsock.ClientCount = static_cast<std::int16_t>(*count);
    forms::Unload(*this);
}

frmProgress::frmProgress() {
    setName("frmProgress");
    Move(0, 0, 4815, 1320);
    Load = [this] {
        setCaption(UiText(465));
        lblProgress.setCaption(UiText(466));
        prgProgress.setMax(100);
        prgProgress.setValue(0);
    };
    // Fills the bar as the window goes, whatever value the last sync gave it.
    Unload = [this](bool&) { prgProgress.setValue(prgProgress.Max()); };
}

// ---- Dialogs ------------------------------------------------------------------------------------

void WindowDialogs::frmWinsockProperties() { forms::instance<dbm::frmWinsockProperties>().Show(forms::Modal); }

// The dbm:: is needed because inside these methods the plain name means the method and not the
// dialog class.
void WindowDialogs::frmPassword() { forms::instance<dbm::frmPassword>().Show(forms::Modal); }

void WindowDialogs::frmAtfFileProperties() { forms::instance<dbm::frmAtfFileProperties>().Show(forms::Modal); }

void WindowDialogs::frmAbout() { forms::instance<dbm::frmAbout>().Show(forms::Modal); }

void WindowDialogs::frmPreferences() { forms::instance<dbm::frmPreferences>().Show(forms::Modal); }

void WindowDialogs::recordDialog(RecordCommand command) { ShowRecordDialog(command, tableShown); }

void WindowDialogs::SaveDatabaseAs() {
    // The table list selects one row at a time: its table is the one exported.
    dbm::SaveDatabaseAs({frmRFManager().selectedRow()}, ShowTextFieldProperties);
}

void WindowDialogs::frmPrintAdoDB() { forms::instance<dbm::frmPrintAdoDB>().Show(forms::Modal); }

void WindowDialogs::frmRFReading(bool firstSetUp) {
    auto& f = forms::instance<dbm::frmRFReading>();
    f.firstSetUp = firstSetUp;
    // Set on each call, in both directions, because the same dialog instance serves the first
    // set-up and later edits.
    f.cmdCancel.setEnabled(!firstSetUp);
    f.Show(forms::Modal);
}

int WindowDialogs::DataLinkProperties() {
    auto& f = forms::instance<dbm::frmDataLink>();
    f.Show(forms::Modal);
    auto choice = std::move(f.result);
    // An optional that was moved from still counts as filled, so without the reset a later cancel
    // would deliver this choice again.
    f.result.reset();
    return choice ? dbm::DataLinkProperties(*choice) : 0;
}

void WindowDialogs::frmMapLookupFile() {
    // A new dialog each time: it fills itself, with the progress bar, as it loads.
    dbm::frmMapLookupFile f;
    // Must be set before Show, since loading already uses the bar.
    f.prgProcess = progressBar;
    f.Show(forms::Modal);
}

// ---- The program ------------------------------------------------------------------------------

DataLoomcraftApp::DataLoomcraftApp(const std::string& commandLine) : controller(link, dialogs), window(controller, this) {
    // These connections come before MDIForm_Load, which may open dialogs, use the link and hand
    // its reload steps to post.
    dialogs.progressBar = &window.prgProcess;
    link.attach(controller, [this] { window.sync(); });
    dialogs.tableShown = [this] { window.sync(); };
    // Each step of the start-up reload runs from the event loop; the window shows it after.
    controller.post = [this](std::function<void()> f) {
        // A step is lost if the application object is gone before it runs. The step keeps a
        // pointer to this object, which therefore has to outlive the event loop's pending steps.
        QTimer::singleShot(0, QCoreApplication::instance(), [this, f = std::move(f)] {
            f();
            window.sync();
        });
    };
    controller.MDIForm_Load(commandLine);
    // Shows the state with no template at once; the reload's steps are still waiting in the event
    // loop.
    window.sync();
}
int DataLoomcraftApp::count() const { return link.server().clientCount(); }
bool DataLoomcraftApp::connected(int slot) const { return link.server().slot(slot).connected; }
std::string DataLoomcraftApp::address(int slot) const { return link.server().slot(slot).address; }
// syncTerminals skips its work while this number stays the same, so a slot change that didn't
// alter it would not reach the terminal toolbar.
std::uint64_t DataLoomcraftApp::changes() const { return link.server().slotsChanged(); }
int DataLoomcraftApp::port(int slot) const { return link.server().slot(slot).port; }

std::unique_ptr<DataLoomcraftApp> MakeApp(const std::string& commandLine) {
    // Created on the heap because the window, the link and several handlers hold this object's
    // address, which must not change.
    return std::make_unique<DataLoomcraftApp>(commandLine);
}

forms::Form& AppWindow(DataLoomcraftApp& app) { return app.window; }

} // namespace dbm
