/*
 * Keeps the state of the main window (menu, toolbar, panels, progress) in plain records and
 * carries out the commands behind them. Start-up fills the captions, probes the saved settings,
 * may reload the last database in steps posted to the event loop, and then opens the template from
 * the command line. Handlers run their work inside Trap, act on the shared model M() and globals
 * G(), and afterwards set the command records to match. A template is opened, then converted or
 * linked to a database; closing unloads the work area and the database before the settings are
 * saved and the model is reset.
 */
#include "dbmanager/window/main_controller.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/startup.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/model/template_reader.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/tables/work_area.h"
#include "platform/forms/services.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <utility>
#include <stdexcept>

namespace dbm {

namespace {

constexpr char kModule[] = "mdiMain";
const char* const kRecordButtons[] = {"SaveAs", "Print", "Bar4", "Add", "Edit", "Delete", "Find", "Sort", "Bar5"};

// The error_code overload keeps exists from throwing, so a path that cannot be examined counts as
// absent, and so does an empty one.
bool present(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::exists(p, ec);
}

std::string convertEntryKey(int i) { return "ConvertDB" + std::to_string(i); }

// During an unattended start nobody may be there to press OK, so a plain message becomes a notice.
// A box with other buttons needs an answer and is shown even then.
void message(const std::string& text, const std::string& title, int buttons = forms::mb::OKOnly) {
    if (Unattended() && buttons == forms::mb::OKOnly) {
        Notices().post({title, text});
        return;
    }
    forms::MsgBox(text, buttons | forms::mb::Exclamation, title);
}

} // namespace

// Lookup by name for readers that hold a const table: a name that was not registered throws
// instead of quietly adding an item, and the exception text carries the name.
const CommandItem& CommandTable::at(const std::string& name) const {
    auto it = items_.find(name);
    if (it == items_.end()) throw std::out_of_range("no command " + name);
    return it->second;
}

// These names must match the rows of MainMenus letter for letter, since the command table is keyed
// by them: 2 gives "mnuFileConvertDB(2)".
std::string ConvertMenuName(int i) { return "mnuFileConvertDB(" + std::to_string(i) + ")"; }

// Each row holds a name, the parent's name (empty for a top-level menu) and the number handed to
// UiText. Number 0 marks a separator: the constructor flags it and initialCaption gives it no
// text.
const std::vector<MenuDef>& MainMenus() {
    static const std::vector<MenuDef> menus{
        {"mnuFile", "", 80},
        {"mnuFileOpenATF", "mnuFile", 81},
        {"mnuFileOpenDatabase", "mnuFile", 82},
        {"mnuFileClose", "mnuFile", 84},
        {"mnuFileBar1", "mnuFile", 0},
        {"mnuFileConvertData", "mnuFile", 86},
        {"mnuFileConvertDB(1)", "mnuFileConvertData", 87},
        {"mnuFileConvertDB(2)", "mnuFileConvertData", 88},
        {"mnuFileConvertDB(3)", "mnuFileConvertData", 89},
        {"mnuFileDataLink", "mnuFile", 90},
        {"mnuFileBar2", "mnuFile", 0},
        {"mnuFileSaveAs", "mnuFile", 91},
        {"mnuFilePrint", "mnuFile", 92},
        {"mnuFileBar3", "mnuFile", 0},
        {"mnuFilePreferences", "mnuFile", 460},
        {"mnuFileBar4", "mnuFile", 0},
        {"mnuFileExit", "mnuFile", 93},
        {"mnuRFLink", "", 94},
        {"mnuRFLinkConnect", "mnuRFLink", 95},
        {"mnuRFLinkDisconnect", "mnuRFLink", 96},
        {"mnuRFLinkBar0", "mnuRFLink", 0},
        {"mnuRFLinkProperties", "mnuRFLink", 97},
        {"mnuHelp", "", 98},
        {"mnuHelpAboutATF", "mnuHelp", 99},
        {"mnuHelpAbout", "mnuHelp", 100},
    };
    return menus;
}

// The number after the key goes to UiText, with 0 for a bar. The flag asks for a caption padded
// with blanks, and the last list holds the drop-down entries with their own text numbers. The
// ConvertDB entries must agree with convertEntryKey, which builds the same keys from a table
// index.
const std::vector<ButtonDef>& MainButtons() {
    static const std::vector<ButtonDef> buttons{
        {"OpenFile", 101, true, {{"ATF", 102}, {"Database", 103}}},
        {"Bar1", 0, false, {}},
        {"ConnectRF", 105, false, {}},
        {"DisconnectRF", 106, false, {}},
        {"Bar2", 0, false, {}},
        {"Convert", 107, false, {{"ConvertDB1", 108}, {"ConvertDB2", 109}, {"ConvertDB3", 110}}},
        {"DataLink", 111, false, {}},
        {"Bar3", 0, false, {}},
        {"SaveAs", 112, false, {}},
        {"Print", 113, false, {}},
        {"Bar4", 0, false, {}},
        {"Add", 114, false, {}},
        {"Edit", 115, false, {}},
        {"Delete", 116, false, {}},
        {"Find", 117, false, {}},
        {"Sort", 118, false, {}},
        {"Bar5", 0, false, {}},
        {"Setting", 119, false, {}},
        {"Start", 120, false, {}},
        {"Stop", 121, false, {}},
        {"Bar6", 0, false, {}},
        {"Exit", 122, true, {}},
    };
    return buttons;
}

// Table indexes count from 1, and slot 0 of the enabled array is not read. The result is ascending
// and may have gaps: with tables 1 and 3 enabled it is {1, 3}, so callers must use the values as
// indexes and not the positions.
std::vector<int> LookupsInUse() {
    std::vector<int> in;
    for (int k = 1; k <= kLookups; ++k)
        if (M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)]) in.push_back(k);
    return in;
}

// Joins the arguments after the program name with single spaces, so a path typed without quotes
// comes back whole: "my" and "stock.atf" give "my stock.atf". Without arguments the result is
// empty, which runCommandLine takes as nothing to open.
std::string CommandLineOf(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// Either a table in use or an RF reading form counts as an open template. Settings that hold
// preferences alone do not, so opening stays possible after such a file has been read.
bool MainController::TemplateOpen() { return !LookupsInUse().empty() || M().Atf.AtfRFReadingForm; }

MainController::MainController(TerminalLink& link, DialogHost& dialogs) : link_(link), dialogs_(dialogs) {
    // With a Qt application the function waits for the next turn of the event loop. Without one it
    // runs in place, so code after a call to later() must not rely on the posted work being still
    // to come.
    post = [](std::function<void()> f) {
        if (QCoreApplication::instance()) QTimer::singleShot(0, QCoreApplication::instance(), std::move(f));
        else f();
    };
    for (const auto& m : MainMenus()) commands.menu(m.name).separator = m.uiText == 0;
    for (const auto& b : MainButtons()) {
        commands.button(b.key).separator = b.uiText == 0;
        for (const auto& e : b.entries) commands.entry(b.key, e.first);
    }
    for (const char* key : {"Receive", "Send", "LocalPort"}) panels[key];
}

void MainController::later(std::function<void()> f) { post(std::move(f)); }

// Hands the link a snapshot of the template instead of the live model. Nothing is published when a
// loaded work area matches the last snapshot, or when an unloaded one has no snapshot out. After
// an unload the link is given a null pointer, which is why closeDatabases calls this right after
// Form_Unload.
void MainController::syncWorkArea() {
    // Called on every show: a copy is made only when the template differs from the one published.
    const bool loaded = frmRFManager().FormLoaded;
    if (loaded ? published_ && published_->matchesModel() : !published_) return;
    published_ = loaded ? TemplateSnapshot::FromModel() : nullptr;
    link_.publish(published_);
}

// Shows the table a terminal has worked on and notes which record to select. The selection is left
// to applyPendingTouch on the next timer tick, because the rows have to be read again first. A
// table without a row in the list changes neither the view nor the pending touch.
void MainController::requestEarlyRefresh(int lookup, Touch touch, const std::string& row) {
    auto& w = frmRFManager();
    if (!w.FormLoaded) return;
    if (LookupAt(lookup) && w.rowOfLookup(lookup) >= 0) {
        Trap(kModule, "tmrRFManager_Timer", [&] {
            G().CurrentTable = lookup;
            w.showLookup(lookup);   // nothing to read when the table shows already
            // A request that leaves the record keeps an earlier touch of the same table.
            if (touch != Touch::Keep || pendingTouch_.lookup != lookup) pendingTouch_ = {lookup, touch, row};
        }, ErrorOrigin::Notice);
    }
    // On another page no early refresh is asked for; a touch noted above stays pending until the
    // timer next ticks.
    if (w.page == 0) w.requestEarlyRefresh();
}

// Runs after TimerTick. The pending touch is taken out before the checks, so it is used at most
// once: one that no longer fits the shown table is dropped and cannot move the record on a later
// tick.
void MainController::applyPendingTouch() {
    const PendingTouch t = std::exchange(pendingTouch_, {});
    auto& w = frmRFManager();
    Recordset* rs = w.shown();
    // The operator moved on to another table since: the touch is of no table shown.
    if (t.touch == Touch::Keep || !rs || w.shownLookup() != t.lookup || !w.FormLoaded) return;
    // The operator sees the record the terminal touched; the refresh before has read the rows.
    switch (t.touch) {
    case Touch::Keep: break;
    case Touch::None: rs->moveEof(); break;
    case Touch::Last: rs->moveLast(); break;
    case Touch::Row: {
        const QVariant id(ToQ(t.row));
        // A record is looked for first in the rows at hand, and the query is repeated only when it
        // is not among them. If it is still not found, the position goes to the end, so no
        // unrelated record appears as the touched one.
        if (rs->moveToId(id)) break;
        rs->requery();   // a record the shown rows do not hold yet
        if (!rs->moveToId(id)) rs->moveEof();
        break;
    }
    }
}

void MainController::showRFReadingPage() {
    auto& w = frmRFManager();
    if (w.FormLoaded && w.page != 1) w.showPage(1);
}

void MainController::addRFReadingLine(std::string_view line, long long count) {
    // The count is the caller's total and is stored as given, not added up here. It is kept even
    // when no work area is loaded to show the line.
    auto& w = frmRFManager();
    if (w.FormLoaded) w.appendRFReading(line);
    rfRecordCount = count;
    M().RFReading.RecordCount = count;
}

// ---- Load -------------------------------------------------------------------------------------

void MainController::MDIForm_Load(const std::string& commandLine) {
    // Stays set through the posted reload steps and is cleared in runCommandLine, which
    // ProgramLoading calls when it has finished.
    loading_ = true;
    Trap(kModule, "MDIForm_Load", [&] {
        rfLinkVisible = false;
        processVisible = false;
        initialCaption();
        // The order matters: this sets the general state of the commands but leaves "Open
        // Database" alone, and EnableDatabaseSelection then decides that one from the files on
        // disk.
        initialMenuToolbar();
        EnableDatabaseSelection();
        statusFont = {G().DisplayFontName, G().DisplayFontCharset};
        // Must be set before ProgramLoading: when there is nothing to reload, runCommandLine is
        // called before ProgramLoading returns and reads this path.
        CommandLinePath = commandLine;
        ProgramLoading([this] { runCommandLine(); });
    });
}

// Comes after the reload, so a template that was reloaded wins: openTemplate returns at once when
// one is open. The loading flag is cleared outside the Trap, so a command-line file that fails to
// open does not leave it set.
void MainController::runCommandLine() {
    Trap(kModule, "MDIForm_Load", [&] {
        if (!CommandLinePath.empty()) mnuFileOpenATF_Click();
    });
    loading_ = false;
}

void MainController::initialCaption() {
    title = UiText(75);
    for (const auto& m : MainMenus())
        if (m.uiText) commands.menu(m.name).caption = UiText(m.uiText);
    const std::string blanks(8, ' ');
    for (const auto& b : MainButtons()) {
        if (!b.uiText) continue;
        auto& item = commands.button(b.key);
        // Padded captions get eight blanks on either side, while the tooltip uses the bare text.
        item.caption = b.padded ? blanks + UiText(b.uiText) + blanks : UiText(b.uiText);
        item.tooltip = UiText(b.uiText);
        for (const auto& e : b.entries) commands.entry(b.key, e.first).caption = UiText(e.second);
    }
    panels["Receive"] = {"", UiText(123)};
    panels["Send"] = {"", UiText(124)};
    panels["LocalPort"] = {UiText(126), UiText(126)};
}

// Sets the state for "no template open", both at start and after a close. The two RF link buttons
// follow rfLinkVisible instead of a fixed value, because closing a template leaves a running link
// connected.
void MainController::initialMenuToolbar() {
    auto& c = commands;
    c.menu("mnuFileOpenATF").enabled = true;
    for (const char* m : {"mnuFileClose", "mnuFileConvertData", "mnuFileDataLink", "mnuFileSaveAs", "mnuFilePrint",
                          "mnuFilePreferences", "mnuHelpAboutATF"})
        c.menu(m).enabled = false;
    for (const char* m : {"mnuFileExit", "mnuRFLink", "mnuRFLinkConnect", "mnuRFLinkDisconnect", "mnuRFLinkProperties",
                          "mnuHelpAbout"})
        c.menu(m).enabled = true;
    c.button("OpenFile").visible = c.button("Bar1").visible = true;
    c.button("ConnectRF").visible = !rfLinkVisible;
    c.button("DisconnectRF").visible = rfLinkVisible;
    c.button("Bar2").visible = true;
    for (const char* b : {"Convert", "DataLink", "Bar3", "SaveAs", "Print", "Bar4", "Add", "Edit", "Delete", "Find",
                          "Sort", "Bar5", "Setting", "Start", "Stop", "Bar6"})
        c.button(b).visible = false;
    for (int i = 1; i <= kLookups; ++i) {
        c.menu(ConvertMenuName(i)).checked = false;
        c.menu(ConvertMenuName(i)).enabled = false;
        c.entry("Convert", convertEntryKey(i)).enabled = false;
    }
}

// Probes the settings files to decide whether "Open Database" can be offered and under which
// caption. Tables take precedence over RF reading: the RF branch is reached when there is no
// database settings file or no table. Since the probe reads into the shared Atf record and resets
// it afterwards, it must not run while a template is open.
void MainController::EnableDatabaseSelection() {
    Trap(kModule, "EnableDatabaseSelection", [&] {
        const auto& p = G().paths;
        bool available = false;
        auto& openDb = commands.menu("mnuFileOpenDatabase");
        auto& entry = commands.entry("OpenFile", "Database");
        if (present(p.AtfIniPath) && present(p.FormIniPath)) {
            if (ReadAtfIniProperty()) {
                const auto& a = M().Atf;
                if (present(p.DbfIniPath) && a.AtfLookupCount > 0) {
                    if (CheckConnectionString(a.ConnectionString)) {
                        openDb.caption = UiText(82);
                        entry.caption = UiText(103);
                        available = true;
                    }
                    // For source 1, the database made by conversion, the file check replaces the
                    // result of the connection string check, so a valid string whose file fails
                    // the check does not enable the command.
                    if (a.DatabaseSource == 1) available = CheckDatabaseFile(a.ConnectionString);
                } else if (present(p.RfreadingIniPath) && a.AtfRFReadingForm) {
                    openDb.caption = UiText(83);
                    entry.caption = UiText(104);
                    available = true;
                }
                // A settings file that holds preferences only describes no database.
                if (a.AtfFormCount <= 0) available = false;
            }
            // Runs whether or not the read succeeded, so the probe leaves no half-open template
            // behind. mnuFileOpenDatabase_Click therefore reads Atf.ini again before connecting.
            InitialAtfProperty();
        }
        if (!available) {
            openDb.caption = UiText(82);
            entry.caption = UiText(103);
        }
        openDb.enabled = entry.enabled = available;
    });
}

// ---- Start-up reload and database connection --------------------------------------------------

void MainController::setProgress(double delta) {
    progress.value += delta;
    progress.values.push_back(progress.value);
}

// Decides whether the last database is to be reloaded, and calls `then` exactly once on the normal
// path, either at once or after the last posted step. The posted steps hold `this`, so the
// controller must outlive them.
void MainController::ProgramLoading(std::function<void()> then) {
    bool resetTemplate = false, disableOpenDb = false;
    bool reload = false;
    Trap(kModule, "ProgramLoading", [&] {
        const auto& p = G().paths;
        if (!present(p.AtfIniPath) || !ReadAtfIniProperty(ErrorOrigin::Notice)) return;
        const auto& a = M().Atf;
        // An Atf.ini that keeps only the preferences (no form in use) names nothing to reload.
        if (a.AtfFormCount <= 0) return;
        if (a.LoadAtStartup != 1) {
            resetTemplate = true;
            return;
        }
        if (!present(p.FormIniPath) && a.AtfFormCount > 0) {
            resetTemplate = true;
            return;
        }
        if (!present(p.DbfIniPath) && a.AtfLookupCount > 0) {
            resetTemplate = disableOpenDb = true;
            return;
        }
        // The file check counts for source 1 only; a database linked through dataLink (source 2)
        // passes here whatever the check says.
        if (!CheckDatabaseFile(a.ConnectionString) && a.DatabaseSource == 1) {
            resetTemplate = disableOpenDb = true;
            return;
        }
        if (!present(p.RfreadingIniPath) && a.AtfRFReadingForm) {
            resetTemplate = disableOpenDb = true;
            return;
        }
        reload = true;
    });
    // An error caught above leaves `reload` false as well, so start-up still goes on to `then` and
    // the command line is still handled.
    if (!reload) {
        finishLoading(resetTemplate, disableOpenDb);
        then();
        return;
    }
    progress = {};
    progress.shown = true;
    // The steps add up to 100: 5 here, 30 for the link (three tens in ConnectAccessPoint, or 30 at
    // once when it is not reconnected) and 65 in ConnectDatabase (10 + 20 + 15 + 5 + 5 + 5 + 5).
    // Whoever changes one step has to adjust another.
    setProgress(5);
    // Nobody may be there to click: each step's failure is told as a notice and the reload goes
    // on, so that the database and the link come up as the settings say.
    later([this, then] {
        UnattendedScope unattended;
        Trap(kModule, "ProgramLoading", [&] {
            const auto& a = M().Atf;
            if (present(G().paths.WinsockIniPath) && a.RFLinkWasConnected == 1) {
                G().WinsockSettingsLoaded = true;
                ReadWinsockIniProperty(ErrorOrigin::Notice);
                ConnectAccessPoint(true);
            } else {
                setProgress(30);
            }
        });
        later([this, then] {
            {
                // The scope of the step before ends when that step returns, which is before the
                // event loop runs this one, so it needs its own. The inner block ends it before
                // `then` is scheduled, because the command-line file is opened as an attended
                // command with ordinary message boxes.
                UnattendedScope unattended;
                ConnectDatabase(true);
            }
            later([this, then] {
                // Set outright and not added up, since a database that failed half-way has left
                // out its remaining steps.
                progress.value = 100;
                progress.shown = false;
                finishLoading(false, false);
                then();
            });
        });
    });
}

void MainController::finishLoading(bool resetTemplate, bool disableOpenDb) {
    if (resetTemplate) InitialAtfProperty();
    if (disableOpenDb) disableOpenDatabase();
}

void MainController::disableOpenDatabase() {
    commands.menu("mnuFileOpenDatabase").enabled = false;
    commands.entry("OpenFile", "Database").enabled = false;
}

// Start and Stop are shown one at a time, according to RFReadingStarted, so callers create the
// record file first. The visibility of Stop is also read as state, by SaveAllFileProperties and
// rfReadingKey, and must stay in step with it.
void MainController::showRFReadingButtons() {
    auto& c = commands;
    c.button("Setting").visible = c.button("Bar6").visible = true;
    c.button("Stop").visible = G().RFReadingStarted;
    c.button("Start").visible = !G().RFReadingStarted;
}

// Opens the database the Atf record describes, which the caller must have read already. The
// settings are checked and read before any command changes, so a refused file leaves the toolbar
// as it was. At start-up it also moves the progress bar.
void MainController::ConnectDatabase(bool atStartup) {
    bool resetTemplate = false, resetDatabase = false, resetRF = false;
    const auto step = [&](double d) {
        if (atStartup) setProgress(d);
    };
    const bool ok = Trap(kModule, "ConnectDatabase", [&] {
        auto& a = M().Atf;
        const auto& p = G().paths;
        // Failures are noted here and cleaned up after the Trap, so that an early return and a
        // thrown error end in the same place. The two arguments tell which settings had been
        // reached and need a reset besides the template's.
        const auto fail = [&](bool db, bool rf) {
            resetTemplate = true;
            resetDatabase = db;
            resetRF = rf;
        };
        if (a.AtfFormCount > 0 && !ReadFormIniProperty()) return fail(false, false);
        step(10);
        if (a.AtfLookupCount > 0) {
            if (!CheckConnectionString(a.ConnectionString) ||
                (!CheckDatabaseFile(a.ConnectionString) && a.DatabaseSource == 1)) {
                message(p.DbfIniPath.string() + UiText(219), UiText(218));
                return fail(true, false);
            }
            if (!ReadDatabaseIniProperty()) return fail(true, false);
        }
        step(20);
        if (a.AtfRFReadingForm) {
            if (!present(p.RfreadingIniPath)) {
                message(p.RfreadingIniPath.string() + UiText(219), UiText(218));
                return fail(false, true);
            }
            ReadRFReadingIniProperty();
            link_.CreateRFReadingFile(true);
        }
        step(15);
        auto& c = commands;
        for (const char* m : {"mnuFileOpenATF", "mnuFileOpenDatabase", "mnuFileConvertData", "mnuFileDataLink"})
            c.menu(m).enabled = false;
        c.entry("OpenFile", "Database").enabled = false;
        for (const char* m : {"mnuFileClose", "mnuFilePreferences", "mnuHelpAboutATF"}) c.menu(m).enabled = true;
        step(5);
        if (a.AtfLookupCount > 0) {
            const std::string count = "(" + std::to_string(a.AtfLookupCount) + ")";
            c.menu("mnuFileOpenDatabase").caption = UiText(103) + count;
            c.menu("mnuFileClose").caption = UiText(220) + count;
            c.menu("mnuFileSaveAs").enabled = c.menu("mnuFilePrint").enabled = true;
        } else if (a.AtfRFReadingForm) {
            c.menu("mnuFileOpenDatabase").caption = UiText(104);
            c.menu("mnuFileClose").caption = UiText(221);
        }
        step(5);
        c.button("OpenFile").visible = c.button("Bar1").visible = false;
        if (a.AtfLookupCount > 0)
            for (const char* b : kRecordButtons) c.button(b).visible = true;
        if (a.AtfRFReadingForm) showRFReadingButtons();
        step(5);
        // Set before Form_Load, as openTemplate clears it before its own Form_Load: the work area
        // is loaded with the flag already telling whether there is a database behind it.
        G().DatabaseReady = true;
        frmRFManager().Form_Load();
        syncWorkArea();
        focus = a.AtfLookupCount > 0 ? "listDB" : (a.AtfRFReadingForm ? "txtRecord" : "");
        step(5);
    });
    if (ok && !resetTemplate) return;
    if (!ok) resetTemplate = true;
    // Nothing stays open on a database that did not come up.
    Trap(kModule, "ConnectDatabase", [&] { closeDatabases(); }, atStartup ? ErrorOrigin::Notice : ErrorOrigin::Command);
    // Comes after closeDatabases, which has its own Trap so that trouble while closing does not
    // keep the model from being reset.
    InitialAtfProperty();
    InitialFormProperty();
    if (resetDatabase) InitialDatabasePropery();
    if (resetRF) InitialRFReadingProperty();
    disableOpenDatabase();
}

// Writes the settings when the template has a database behind it, and otherwise sets its files
// aside. Called after closeDatabases, because the database file may be among those moved.
void MainController::SaveAllFileProperties() {
    Trap(kModule, "SaveAllFileProperties", [&] {
        auto& a = M().Atf;
        bool tablesSaved = false;
        const auto lookups = LookupsInUse();
        if (a.AtfLookupCount >= 1 && !lookups.empty()) {
            bool named = true;
            // One table without a name is enough to withhold the save: with tables 1 and 3 in use
            // and 3 unnamed, the database settings are not written.
            for (int k : lookups) named = named && !M().Lookup[static_cast<std::size_t>(k)].TableName.empty();
            if (named) {
                SaveDatabaseIniProperty();
                tablesSaved = true;
            }
        }
        bool rfSaved = false;
        if (a.AtfRFReadingForm) {
            if (commands.button("Stop").visible) link_.CloseRFReadingFile();
            // RF reading settings are saved on their own when the template has no tables. With
            // tables, they depend on the tables having been saved, so an unconverted template does
            // not leave half of its settings behind.
            if (a.AtfLookupCount == 0 || tablesSaved) {
                SaveRFReadingIniProperty();
                rfSaved = true;
            }
        }
        if (tablesSaved || rfSaved) {
            SaveAtfIniProperty();
            SaveFormIniProperty();
            return;
        }
        // The template's data never reached a database: its files are set aside, never deleted,
        // and Atf.ini keeps the preferences (start-up reload, protections, password).
        const auto& p = G().paths;
        const AtfSettingsRecord kept = a;
        SetAsideAndTell({p.FormIniPath, p.DbfIniPath, p.DbfMdbPath});
        // Starts from a fresh record and copies back the preferences alone, so the form and table
        // counts return to their defaults and the next start finds nothing to reload.
        AtfSettingsRecord d;
        d.LoadAtStartup = kept.LoadAtStartup;
        d.RFLinkWasConnected = kept.RFLinkWasConnected;
        d.ProtectRFLink = kept.ProtectRFLink;
        d.ProtectDataEditing = kept.ProtectDataEditing;
        d.ProtectRFReading = kept.ProtectRFReading;
        d.UserPassword = kept.UserPassword;
        d.BracketNames = kept.BracketNames;
        a = d;
        SaveAtfIniProperty();
    });
}

void MainController::tmrRFManager_Timer() {
    Trap(kModule, "tmrRFManager_Timer", [&] {
        // The tick comes first because applyPendingTouch selects among the rows the refresh has
        // read.
        frmRFManager().TimerTick();
        applyPendingTouch();
    }, ErrorOrigin::Notice);
}

// ---- File menu --------------------------------------------------------------------------------

void MainController::workAreaTab(int tab) {
    auto& w = frmRFManager();
    // Loads the work area on first use, so commands can ask for a page without checking whether it
    // is there.
    if (!w.FormLoaded) {
        w.Form_Load();
        syncWorkArea();
    }
    w.showPage(tab);
}

void MainController::mnuFileOpenATF_Click() { Trap(kModule, "mnuFileOpenATF_Click", [&] { openTemplate(); }); }

// Reads a template and sets the commands for data that is not in a database yet: Convert and
// DataLink are offered, the record buttons are not. Nothing changes when a template is open
// already or OpenATF returns an empty name.
void MainController::openTemplate() {
    if (TemplateOpen()) return;
    std::string name = OpenATF(CommandLinePath);
    if (name.empty()) return;
    // In a menu caption a single '&' marks the shortcut letter, so it is doubled to be shown:
    // "A&B.atf" becomes "A&&B.atf".
    if (const auto amp = name.find('&'); amp != std::string::npos) name.insert(amp, "&");
    auto& c = commands;
    auto& a = M().Atf;
    const auto& p = G().paths;
    c.menu("mnuFileOpenATF").enabled = c.menu("mnuFileOpenDatabase").enabled = false;
    c.entry("OpenFile", "Database").enabled = false;
    std::string shown = name;
    // For a file from the command line the caption drops what follows the last dot:
    // "stock.new.atf" is shown as "stock.new".
    if (!CommandLinePath.empty())
        if (const auto dot = shown.rfind('.'); dot != std::string::npos) shown.erase(dot);
    c.menu("mnuFileClose").caption = UiText(85) + shown;
    c.menu("mnuFileClose").enabled = c.menu("mnuFilePreferences").enabled = true;
    c.button("OpenFile").visible = c.button("Bar1").visible = false;
    bool rfSetUp = false;
    if (a.AtfLookupCount >= 1) {
        c.menu("mnuFileOpenDatabase").caption = UiText(82);
        c.menu("mnuFileConvertData").enabled = c.menu("mnuFileDataLink").enabled = true;
        c.entry("OpenFile", "Database").caption = UiText(103);
        c.button("Convert").visible = c.button("DataLink").visible = c.button("Bar3").visible = true;
        for (int i : LookupsInUse()) {
            c.menu(ConvertMenuName(i)).enabled = true;
            c.entry("Convert", convertEntryKey(i)).enabled = true;
        }
        // Settings left by an earlier template would be taken for this one's at the next start, so
        // the files of the part this template lacks are set aside: RF reading here, the database
        // in the branch below.
        if (present(p.RfreadingIniPath) && !a.AtfRFReadingForm) SetAsideAndTell({p.RfreadingIniPath});
        rfSetUp = a.AtfRFReadingForm;
    } else if (a.AtfRFReadingForm) {
        c.menu("mnuHelpAboutATF").enabled = c.menu("mnuFilePreferences").enabled = true;
        c.menu("mnuFileOpenDatabase").caption = UiText(83);
        c.entry("OpenFile", "Database").caption = UiText(104);
        SetAsideAndTell({p.DbfIniPath, p.DbfMdbPath});
        rfSetUp = true;
    }
    if (rfSetUp) {
        ReadRFReadingIniProperty();
        // Asks again until there is a file name, since the record file is created from these
        // settings right after.
        do {
            dialogs_.frmRFReading(true);
        } while (M().RFReading.FileName.empty());
        link_.CreateRFReadingFile(true);
        showRFReadingButtons();
    }
    G().DatabaseReady = false;
    frmRFManager().Form_Load();
    syncWorkArea();
}

void MainController::mnuFileOpenDatabase_Click() {
    Trap(kModule, "mnuFileOpenDatabase_Click", [&] {
        if (TemplateOpen()) return;
        if (!ReadAtfIniProperty()) return;
        // Preferences alone (no form in use): there is no database to open.
        if (M().Atf.AtfFormCount <= 0) {
            InitialAtfProperty();
            disableOpenDatabase();
            return;
        }
        ConnectDatabase(false);
    });
}

void MainController::mnuFileClose_Click() { Trap(kModule, "mnuFileClose_Click", [&] { closeTemplate(); }); }

// Lets go of the database from the outside in: the work area is unloaded, the link gets the new
// state, the shown record set is dropped and the link gives up its hold, and the database itself
// is closed last. Closing it earlier would leave users of it behind.
void MainController::closeDatabases() {
    frmRFManager().Form_Unload();
    syncWorkArea();
    frmRFManager().dropShown();
    link_.ReleaseDatabase();
    CloseCurrentDatabase();
}

void MainController::closeTemplate() {
    // Before the settings are saved: the database may be set aside with them.
    closeDatabases();
    // Without a form in use there is nothing to save, and SaveAllFileProperties would take the
    // set-aside path. The save must come before the resets below, which clear the model it writes
    // from.
    if (M().Atf.AtfFormCount > 0) SaveAllFileProperties();
    InitialAtfProperty();
    InitialFormProperty();
    InitialDatabasePropery();
    InitialRFReadingProperty();
    initialMenuToolbar();
    // Reads the files just saved, so the database that was closed can be offered for opening
    // again.
    EnableDatabaseSelection();
    commands.menu("mnuFile").caption = UiText(80);
    commands.menu("mnuFileClose").caption = UiText(84);
    commands.menu("mnuHelpAboutATF").enabled = false;
    // Otherwise the next "Open ATF" would be handed the command-line file again.
    CommandLinePath.clear();
    link_.CloseRFReadingFile();
    G().RFReadingStarted = false;
    focus.clear();
}

// The toolbar button and its drop-down come through here too, and not straight to convert. Hiding
// the progress display and publishing the snapshot stand outside the Trap, so they also happen
// after an early return or an error.
void MainController::mnuFileConvertDB_Click(int index) {
    Trap(kModule, "mnuFileConvertDB_Click (" + std::to_string(index) + ")", [&] { convert(index); });
    processVisible = false;
    syncWorkArea();
}

// Converts one table and marks it by its check mark, which is also what stops a second conversion.
// The steps that end conversion wait until the tables in use are all checked: with 1 and 3 in use,
// converting 1 leaves Convert available for 3.
void MainController::convert(int index) {
    if (index < 1 || index > kLookups || !M().Atf.AtfLookupEnabled[static_cast<std::size_t>(index)]) return;
    auto& c = commands;
    auto& a = M().Atf;
    G().CurrentTable = index;
    workAreaTab(0);
    if (c.menu(ConvertMenuName(index)).checked) return;
    auto& w = frmRFManager();
    w.progressValue = 0;
    processVisible = true;
    if (!ConvertTexttoDatabase(G().CurrentTable, w)) return;
    c.menu(ConvertMenuName(index)).checked = true;
    c.menu(ConvertMenuName(index)).enabled = false;
    c.menu("mnuFileDataLink").enabled = false;
    c.menu("mnuFileSaveAs").enabled = c.menu("mnuFilePrint").enabled = true;
    c.entry("Convert", convertEntryKey(G().CurrentTable)).enabled = false;
    c.button("DataLink").visible = false;
    for (const char* b : kRecordButtons) c.button(b).visible = true;
    bool all = true, mismatch = false;
    for (int i : LookupsInUse()) {
        all = all && c.menu(ConvertMenuName(i)).checked;
        mismatch = mismatch || M().Lookup[static_cast<std::size_t>(i)].TableIndex != i;
    }
    if (!all) return;
    c.menu("mnuFileConvertData").enabled = false;
    c.menu("mnuHelpAboutATF").enabled = true;
    c.button("Convert").visible = c.button("Bar3").visible = false;
    // Source 1 makes later starts check the database file itself; dataLink records 2, for which
    // that check does not count.
    a.DatabaseSource = 1;
    c.menu("mnuFilePreferences").enabled = true;
    w.timer = {WorkArea::kRefreshMs, true};
    // A table whose TableIndex differs from its position needs the work area built again. The
    // mapped-names flag is cleared first so that the rebuild no longer finds it set.
    if (mismatch) {
        a.MappedNamesInUse = false;
        w.InitialRFManagerComponents();
    }
}

void MainController::mnuFileDataLink_Click() {
    Trap(kModule, "mnuFileDataLink_Click", [&] { dataLink(); });
    syncWorkArea();
}

// Links the tables in use to an existing database in place of converting them. Until each has a
// table name and a select list the function returns without touching the commands, so an
// incomplete mapping leaves Convert and DataLink available for another try.
void MainController::dataLink() {
    workAreaTab(0);
    if (dialogs_.DataLinkProperties() < 1) return;
    dialogs_.frmMapLookupFile();
    const auto lookups = LookupsInUse();
    if (lookups.empty()) return;
    for (int k : lookups) {
        const auto& l = M().Lookup[static_cast<std::size_t>(k)];
        if (l.TableName.empty() || l.SelectList.empty()) return;
    }
    auto& a = M().Atf;
    auto& c = commands;
    a.MappedNamesInUse = true;
    auto& w = frmRFManager();
    w.InitialRFManagerComponents();
    c.menu("mnuFileConvertData").enabled = c.menu("mnuFileDataLink").enabled = false;
    for (const char* m : {"mnuFileSaveAs", "mnuFilePrint", "mnuFilePreferences", "mnuHelpAboutATF"})
        c.menu(m).enabled = true;
    c.button("Convert").visible = c.button("DataLink").visible = c.button("Bar3").visible = false;
    for (const char* b : kRecordButtons) c.button(b).visible = true;
    a.DatabaseSource = 2;
    w.timer = {WorkArea::kRefreshMs, true};
}

void MainController::mnuFileSaveAs_Click() {
    Trap(kModule, "mnuFileSaveAs_Click", [&] {
        workAreaTab(0);
        processVisible = true;
        frmRFManager().progressValue = 0;
        dialogs_.SaveDatabaseAs();
    });
    processVisible = false;
}

void MainController::mnuFilePrint_Click() {
    Trap(kModule, "mnuFilePrint_Click", [&] {
        workAreaTab(0);
        dialogs_.frmPrintAdoDB();
    });
}

// The flag starts as accepted and the password dialog may withdraw it, so a command that needs no
// password passes without a prompt. Callers must stop when this returns false.
bool MainController::guard(bool promptApplies) {
    G().PasswordAccepted = true;
    if (promptApplies) dialogs_.frmPassword();
    return G().PasswordAccepted;
}

void MainController::mnuFilePreferences_Click() {
    Trap(kModule, "mnuFilePreferences_Click", [&] {
        if (guard(!M().Atf.UserPassword.empty())) dialogs_.frmPreferences();
    });
}

void MainController::mnuHelpAbout_Click() { Trap(kModule, "mnuHelpAbout_Click", [&] { dialogs_.frmAbout(); }); }

void MainController::mnuHelpAboutATF_Click() {
    Trap(kModule, "mnuHelpAboutATF_Click", [&] {
        const auto& a = M().Atf;
        if (a.AtfFormCount >= 1 && (!LookupsInUse().empty() || a.AtfRFReadingForm)) dialogs_.frmAtfFileProperties();
    });
}

void MainController::mnuFileExit_Click() {
    // Set before Exit runs: a close or a signal that comes while one of its boxes runs the event
    // loop finds Exit under way.
    if (ended) return;
    ended = true;
    Trap(kModule, "mnuFileExit_Click", [&] { exitProgram(); });
    // Outside the Trap, so the program still ends when saving has failed.
    if (endProgram) endProgram();
}

// The link goes down before the database is closed, so no terminal is served from a database on
// its way out.
void MainController::exitProgram() {
    if (rfLinkVisible) {
        disconnectLink();
        SaveWinsockIniProperty();
        // disconnectLink has just recorded the link as off. Setting 1 again before the settings
        // are saved makes the next start bring the link back, because it was up when the user
        // left.
        M().Atf.RFLinkWasConnected = 1;
    }
    closeDatabases();
    if (M().Atf.AtfFormCount > 0) SaveAllFileProperties();
    link_.CloseRFReadingFile();
    G().RFReadingStarted = false;
}

// Checks that there is a current record before a command works on it. bof is tested first, so a
// record set that reports both bof and eof gets text 361, the same as when no table is shown. An
// error inside the check counts as no record.
bool MainController::CheckAdoDBPointer(const std::string& caption) {
    bool ok = false;
    Trap(kModule, "CheckAdoDBPointer", [&] {
        const auto* rs = frmRFManager().shown();
        if (!rs || rs->bof()) {
            message(UiText(361), caption);
        } else if (rs->eof()) {
            message(UiText(362), caption);
        } else {
            ok = true;
        }
    });
    return ok;
}

// ---- Toolbar ----------------------------------------------------------------------------------

void MainController::tlbCmdBtn_ButtonClick(const std::string& key) {
    Trap(kModule, "tlbCmdBtn_ButtonClick (" + key + ")", [&] { buttonClick(key); });
}

// Runs inside the Trap of tlbCmdBtn_ButtonClick, which is why some commands are called directly
// and not through their menu handlers. A key that matches nothing is ignored.
void MainController::buttonClick(const std::string& key) {
    if (key == "OpenFile") return openTemplate();
    if (key == "ConnectRF") return connectLink();
    if (key == "DisconnectRF") return disconnectLink();
    if (key == "Convert") {
        // Takes the first table still enabled. convert disables each one it finishes, so repeated
        // clicks work through tables 1, 2 and 3 in turn.
        for (int i = 1; i <= kLookups; ++i)
            if (commands.menu(ConvertMenuName(i)).enabled) return mnuFileConvertDB_Click(i);
        return;
    }
    if (key == "DataLink") return dataLink();
    if (key == "SaveAs") return mnuFileSaveAs_Click();
    if (key == "Print") return mnuFilePrint_Click();
    if (key == "Add" || key == "Edit" || key == "Delete" || key == "Find" || key == "Sort") return recordKey(key);
    if (key == "Setting" || key == "Start" || key == "Stop") return rfReadingKey(key);
    if (key == "Exit") return mnuFileExit_Click();
}

// The refresh timer is stopped for the time of the dialog, so that a tick cannot move the record
// while the operator is working on it. The password check comes first, and a refusal leaves timer
// and page untouched.
void MainController::recordKey(const std::string& key) {
    if (!guard(M().Atf.ProtectDataEditing == 1)) return;
    auto& w = frmRFManager();
    workAreaTab(0);
    // The table of the selected row, through the list's row map.
    G().CurrentTable = w.lookupOfRow(w.selectedRow());
    w.stopTimer();
    pendingTouch_ = {};   // the operator's own command decides the record from here
    // The destructor asks for the refresh on each way out, including the early returns and an
    // exception from a dialog, so the timer is not left stopped.
    struct Restart {
        WorkArea& w;
        ~Restart() { w.requestEarlyRefresh(); }
    } restart{w};
    if (key == "Add") return dialogs_.recordDialog(RecordCommand::Add);
    if (key == "Sort") return dialogs_.recordDialog(RecordCommand::Sort);
    if (key == "Edit") {
        if (CheckAdoDBPointer(UiText(351))) dialogs_.recordDialog(RecordCommand::Edit);
    } else if (key == "Delete") {
        if (CheckAdoDBPointer(UiText(352))) dialogs_.recordDialog(RecordCommand::Delete);
    } else if (key == "Find") {
        if (CheckAdoDBPointer(UiText(353))) dialogs_.recordDialog(RecordCommand::Find);
    }
}

// Settings can be password protected; Start and Stop are not. The buttons are changed along with
// the record file, because their visibility is what later calls read as the running state.
void MainController::rfReadingKey(const std::string& key) {
    if (key == "Setting" && !guard(M().Atf.ProtectRFReading == 1)) return;
    workAreaTab(1);
    auto& r = M().RFReading;
    auto& c = commands;
    if (key == "Setting") {
        // Folder and name are remembered apart from the dialog, which edits the live record.
        // Moving from "in/a.txt" to "out/a.txt" reopens the file but keeps the count; "in/b.txt"
        // reopens it and starts the count again.
        const std::string before = r.Directory + "/" + r.FileName, fileBefore = r.FileName;
        dialogs_.frmRFReading(false);
        // A new file name starts the count again (a new folder alone does not).
        const bool newName = r.FileName != fileBefore;
        if (r.Directory + "/" + r.FileName != before) {
            // Stopped, the new file waits for "Start" to take records. Running, it takes the old
            // one's place at once: closing the old file first would leave a moment in which a
            // record finds RF Reading stopped and goes nowhere.
            const bool running = c.button("Stop").visible;
            link_.ReopenRFReadingFile(running, newName);
            // A new file that could not be opened leaves RF Reading stopped.
            if (c.button("Stop").visible && !G().RFReadingStarted) {
                c.button("Stop").visible = false;
                c.button("Start").visible = true;
            }
        } else {
            // The joined path can be equal although the name differs: folder "in" with "day/a.txt"
            // and folder "in/day" with "a.txt" are the same file. It is not reopened then, but the
            // count still starts again.
            if (newName) link_.ResetRecordCount();
            // The same file: what else was saved applies from the next record on.
            link_.publishRFReading();
        }
    } else if (key == "Start") {
        // The file may be open already (a new one chosen while stopped): records are taken now.
        if (!link_.AppendRFReadingFile()) return;
        c.button("Start").visible = false;
        c.button("Stop").visible = true;
    } else {
        // For Stop the buttons change before the file is closed, and the started flag is cleared
        // last.
        c.button("Start").visible = true;
        c.button("Stop").visible = false;
        link_.CloseRFReadingFile();
        G().RFReadingStarted = false;
    }
}

void MainController::tlbCmdBtn_ButtonMenuClick(const std::string& entryKey) {
    Trap(kModule, "tlbCmdBtn_ButtonMenuClick (" + entryKey + ")", [&] {
        if (entryKey == "ATF") return openTemplate();
        if (entryKey == "Database") return mnuFileOpenDatabase_Click();
        for (int i = 1; i <= kLookups; ++i)
            if (entryKey == convertEntryKey(i)) return mnuFileConvertDB_Click(i);
    });
}

// ---- RF Link ----------------------------------------------------------------------------------

void MainController::mnuRFLinkConnect_Click() { Trap(kModule, "mnuRFLinkConnect_Click", [&] { connectLink(); }); }

// The first connection of a session goes through the properties dialog, unless the reload at
// start-up has read the settings. linkProperties sets the loaded flag, so later connections skip
// the dialog.
void MainController::connectLink() {
    if (rfLinkVisible) return;
    if (!G().WinsockSettingsLoaded) linkProperties();
    ConnectAccessPoint(false);
}

// Checks the settings and starts the listener; the result is false when the settings are refused,
// the listener does not start or an error is caught. With showProgress, at start-up, trouble is
// told as a notice instead of a message box.
bool MainController::ConnectAccessPoint(bool showProgress) {
    bool ok = false;
    Trap(kModule, "ConnectAccessPoint", [&] {
        const auto step = [&](double d) {
            if (showProgress) setProgress(d);
        };
        step(10);
        const auto& w = M().Winsock;
        int refused = 0;
        // The port is judged first, so when both values are out of range the text about the port,
        // 432, is the one shown.
        if (!LocalPortInRange(w.LocalPort)) refused = 432;
        else if (!ClientCountInRange(w.ClientCount)) refused = 433;
        if (refused) {
            // Settings that were never read: nothing to listen on.
            if (showProgress) Notices().post({UiText(428), UiText(refused)});
            else message(UiText(refused), UiText(428));
        } else if (link_.Connect(w.LocalPort, w.ClientCount)) {
            rfLinkVisible = true;
            M().Atf.RFLinkWasConnected = 1;
            panels["LocalPort"].text = UiText(127) + std::to_string(w.LocalPort);
            ok = true;
        }
        step(10);
        step(10);
        // Set from rfLinkVisible and not from this attempt's result, so a failed attempt leaves
        // Connect on offer.
        commands.button("ConnectRF").visible = !rfLinkVisible;
        commands.button("DisconnectRF").visible = rfLinkVisible;
    }, showProgress ? ErrorOrigin::Notice : ErrorOrigin::Command);
    return ok;
}

void MainController::mnuRFLinkDisconnect_Click() {
    Trap(kModule, "mnuRFLinkDisconnect_Click", [&] { disconnectLink(); });
}

// Also used when a port change fails, so it brings flags, panels and buttons back together. It
// records the link as not connected, which keeps the next start from reconnecting; exitProgram
// overrides that.
void MainController::disconnectLink() {
    link_.Disconnect();
    rfLinkVisible = false;
    M().Atf.RFLinkWasConnected = 0;
    panels["Receive"].text.clear();
    panels["Send"].text.clear();
    panels["LocalPort"].text = UiText(126);
    commands.button("ConnectRF").visible = true;
    commands.button("DisconnectRF").visible = false;
}

void MainController::mnuRFLinkProperties_Click() {
    Trap(kModule, "mnuRFLinkProperties_Click", [&] { linkProperties(); });
}

// Edits the link settings and, while the link is up, applies a changed port or client count after
// asking. With the link down the new values are just saved and serve the next connection.
void MainController::linkProperties() {
    if (!guard(M().Atf.ProtectRFLink == 1)) return;
    auto& w = M().Winsock;
    if (!G().WinsockSettingsLoaded) ReadWinsockIniProperty();
    // A copy, unlike `w`, which refers to the live record that the dialog edits. It is needed both
    // to see what changed and to put a declined value back.
    const auto old = w;
    // Repeats the dialog until both values are in range, so the code below and the saved file get
    // usable numbers.
    do {
        dialogs_.frmWinsockProperties();
    } while (!LocalPortInRange(w.LocalPort) || !ClientCountInRange(w.ClientCount));
    if (rfLinkVisible) {
        const std::string tail = "\r\n\r\n" + UiText(450);
        if (w.LocalPort != old.LocalPort) {
            const int answer = forms::MsgBox(UiText(445) + "\r\n" + UiText(446) + tail,
                                             forms::mb::OKCancel | forms::mb::Exclamation, UiText(428));
            if (answer == forms::mb::OK) {
                if (link_.ChangePort(w.LocalPort)) {
                    panels["LocalPort"].text = UiText(127) + std::to_string(w.LocalPort);
                } else {
                    // The listener could not come back: the whole link goes down, as after a
                    // listener error.
                    disconnectLink();
                }
            } else {
                w.LocalPort = old.LocalPort;
            }
        }
        // Tested again because a failed port change has taken the link down by now, and there
        // would be no slots to change. Going from 4 to 8 clients asks with text 448, from 8 to 4
        // with text 449.
        if (rfLinkVisible && w.ClientCount != old.ClientCount) {
            const int answer = forms::MsgBox(UiText(447) + "\r\n" + UiText(w.ClientCount > old.ClientCount ? 448 : 449) + tail,
                                             forms::mb::OKCancel | forms::mb::Exclamation, UiText(428));
            if (answer == forms::mb::OK) link_.ChangeSlotCount(w.ClientCount);
            else w.ClientCount = old.ClientCount;
        }
    }
    // Saved after the questions, so a change the user declined has been put back and is not
    // written.
    SaveWinsockIniProperty();
    G().WinsockSettingsLoaded = true;
}

} // namespace dbm
