#pragma once
// The main window without its widgets: the program's states, every command of the File, RF Link and
// Help menus and of the command toolbar, loading and saving the settings files, the start-up reload
// and the refresh timer. The window only reflects `commands`, `panels` and the flags below and
// forwards the user's clicks here.
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/record_rules.h"
#include "dbmanager/terminals/requests.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dbm {

// What the main window shows of one menu entry, toolbar button or drop-down entry. Captions are
// the UI texts as they are (an "&" marks the access key; "&&" is a literal "&").
struct CommandItem {
    std::string caption, tooltip;
    bool enabled = true, visible = true, checked = false;
    bool separator = false;
    bool operator==(const CommandItem&) const = default;
};

// The commands by name: menu entries by their control name ("mnuFileConvertDB(2)" for an element
// of the control array), toolbar buttons as "tlbCmdBtn.<key>", drop-down entries as
// "tlbCmdBtn.<button key>.<entry key>".
class CommandTable {
public:
    CommandItem& menu(const std::string& name) { return items_[name]; }
    CommandItem& button(const std::string& key) { return items_["tlbCmdBtn." + key]; }
    CommandItem& entry(const std::string& buttonKey, const std::string& entryKey) {
        return items_["tlbCmdBtn." + buttonKey + "." + entryKey];
    }
    const CommandItem& at(const std::string& name) const;
    bool has(const std::string& name) const { return items_.count(name) != 0; }
    const std::map<std::string, CommandItem>& all() const { return items_; }

private:
    std::map<std::string, CommandItem> items_;
};

// The layout the window builds: menus in display order (parent "" for a top-level menu), toolbar
// buttons in display order with their drop-down entries.
struct MenuDef {
    const char* name;
    const char* parent;
    int uiText; // 0 for a separator
};
struct ButtonDef {
    const char* key;
    int uiText;          // 0 for a separator
    bool padded;         // the caption is eight blanks, the text and eight blanks
    std::vector<std::pair<const char*, int>> entries; // key and UI text of each drop-down entry
};
const std::vector<MenuDef>& MainMenus();
const std::vector<ButtonDef>& MainButtons();
std::string ConvertMenuName(int i); // "mnuFileConvertDB(i)"

// The terminal server as the controller drives it (the RF Link commands and the RF Reading file).
class TerminalLink {
public:
    virtual ~TerminalLink() = default;
    // Listens on `port` (every IPv4 address) with slots 1 to `slotCount`. False when it cannot; the
    // link has reported why and stays off.
    virtual bool Connect(int port, int slotCount) = 0;
    // Closes every slot and the listener.
    virtual void Disconnect() = 0;
    // Drops every connection and listens on `port`; the slots stay. False when it cannot listen.
    virtual bool ChangePort(int port) = 0;
    // Adds slots or closes and removes the top ones.
    virtual void ChangeSlotCount(int slotCount) = 0;
    // Opens the RF Reading output file by its file mode (nothing when it is open already) and sets
    // RFReadingStarted; records are taken from then on when `run`, else only after "Start". False
    // when it could not be opened (the link has reported why).
    virtual bool CreateRFReadingFile(bool run) = 0;
    // A new output path saved in the settings: the new file (opened by its file mode) takes the
    // open one's place at once, so that each record goes to the one or the other; records are taken
    // from then on when `run`, and with `newCount` the count starts again. Sets RFReadingStarted;
    // false when the new file could not be opened (the link has reported why; RF Reading stops).
    virtual bool ReopenRFReadingFile(bool run, bool newCount) = 0;
    // "Start": records are taken; opens the output file for appending, creating it when missing,
    // unless it is open, and sets RFReadingStarted. False when it cannot be opened (the link has
    // reported why).
    virtual bool AppendRFReadingFile() = 0;
    // The template as terminal requests see it from now on; null: the work area is closed
    // (requests are answered without the database).
    virtual void publish(TemplateSnapshotPtr /*snapshot*/) {}
    // The RF Reading settings and template as records see them from the next record on; the
    // output file stays as it is.
    virtual void publishRFReading() {}
    // The count of RF Reading records starts again from 0.
    virtual void ResetRecordCount() {}
    // Closes the output file (when open) and clears RFReadingStarted.
    virtual void CloseRFReadingFile() = 0;
    // Returns once the terminal requests hold no connection to the database (the template closes,
    // the program ends); the link stays as it is.
    virtual void ReleaseDatabase() {}
};

// The dialogs the commands show, each modal over the main window. The windows implement it; tests
// script it.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Clears G().PasswordAccepted when it opens and sets it only for the right password.
    virtual void frmPassword() = 0;
    virtual void frmPreferences() = 0;
    // Edits the RF Reading settings; `firstSetUp` while a template is being opened (no Cancel).
    virtual void frmRFReading(bool firstSetUp) = 0;
    // Edits the port and the slot count of the Winsock settings.
    virtual void frmWinsockProperties() = 0;
    // The data link: a count of 1 or more when a connection was stored, below 1 on cancel or failure.
    virtual int DataLinkProperties() = 0;
    virtual void frmMapLookupFile() = 0;
    virtual void recordDialog(RecordCommand command) = 0;
    virtual void SaveDatabaseAs() = 0;
    virtual void frmPrintAdoDB() = 0;
    virtual void frmAtfFileProperties() = 0;
    virtual void frmAbout() = 0;
};

struct StatusPanel {
    std::string text, tooltip;
    bool operator==(const StatusPanel&) const = default;
};

class MainController {
public:
    MainController(TerminalLink& link, DialogHost& dialogs);

    // The window's state.
    CommandTable commands;
    std::map<std::string, StatusPanel> panels; // "Receive", "Send", "LocalPort"
    std::string title;
    DisplayFont statusFont;       // staRFLink's font: the system language's, from the load on
    bool rfLinkVisible = false;   // tlbRFLink: the link is on exactly while it shows
    bool processVisible = false;  // prgProcess (its values are the work area's progress)
    struct ProgressWindow {
        bool shown = false;
        double value = 0;
        std::vector<double> values; // every value set while it showed
    } progress;                   // frmProgress of the start-up reload
    std::string focus;            // "listDB" or "txtRecord" after a database was opened
    std::string CommandLinePath;
    long long rfRecordCount = 0;  // RF Reading records written in this run
    bool ended = false;           // Exit has started

    // Runs a step later on the event loop (the start-up reload runs its steps one by one, so the
    // progress window paints between them). Default: a zero-time timer when a Qt application runs,
    // else at once.
    std::function<void(std::function<void()>)> post;
    // The end of the program (Exit's last step); ended is set first.
    std::function<void()> endProgram;

    // Load: captions, the state with no template, the start-up reload, then the command line. The
    // reload's steps run from `post`; loading() is true until the command line was handled.
    void MDIForm_Load(const std::string& commandLine);
    bool loading() const { return loading_; }

    // File menu.
    void mnuFileOpenATF_Click();
    void mnuFileOpenDatabase_Click();
    void mnuFileClose_Click();
    void mnuFileConvertDB_Click(int index);
    void mnuFileDataLink_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrint_Click();
    void mnuFilePreferences_Click();
    void mnuFileExit_Click();
    // Closing the window by its frame (or a SIGTERM, SIGINT or SIGHUP): the same as Exit.
    void MDIForm_Unload() { mnuFileExit_Click(); }
    // Help menu.
    void mnuHelpAbout_Click();
    void mnuHelpAboutATF_Click();
    // RF Link menu.
    void mnuRFLinkConnect_Click();
    void mnuRFLinkDisconnect_Click();
    void mnuRFLinkProperties_Click();
    // The command toolbar, by key.
    void tlbCmdBtn_ButtonClick(const std::string& key);
    void tlbCmdBtn_ButtonMenuClick(const std::string& entryKey);

    // The refresh timer fired (the work area's timer is the main window's tmrRFManager).
    void tmrRFManager_Timer();

    // What the server reports for the panels, as the characters shown (UTF-8).
    void setReceived(const std::string& request) { panels["Receive"].text = request; }
    void setSent(const std::string& reply) { panels["Send"].text = reply; }
    // A terminal request went to lookup `lookup`'s table: the work area shows it (on the Database
    // page) and refreshes it soon; that refresh makes the record the request touched current (`row`:
    // its key). Only the last touch before the refresh counts, so a busy server costs one move per
    // refresh rather than one per request.
    void requestEarlyRefresh(int lookup = 0, Touch touch = Touch::Keep, const std::string& row = {});
    // Publishes the template to the terminal link when it changed (or the work area opened or
    // closed) since the last time. The window calls it after every command and event.
    void syncWorkArea();
    // An RF Reading record arrived: the work area shows its RF Reading page.
    void showRFReadingPage();
    // An RF Reading line (its characters, UTF-8) is on disk; `count` records were written so far.
    void addRFReadingLine(std::string_view line, long long count);

    // Routines of the load, the reload and the database connection (public for the window and tests).
    void initialCaption();
    void initialMenuToolbar();
    void EnableDatabaseSelection();
    void SaveAllFileProperties();
    void ConnectDatabase(bool atStartup);
    bool ConnectAccessPoint(bool showProgress);
    bool CheckAdoDBPointer(const std::string& title);

    // True when a template is open (a lookup in use or an RF Reading form).
    static bool TemplateOpen();

private:
    void ProgramLoading(std::function<void()> then);
    void finishLoading(bool resetTemplate, bool disableOpenDatabase);
    void runCommandLine();
    void openTemplate();
    void closeTemplate();
    void convert(int index);
    void dataLink();
    void exitProgram();
    void connectLink();
    void disconnectLink();
    void linkProperties();
    void buttonClick(const std::string& key);
    void recordKey(const std::string& key);
    void rfReadingKey(const std::string& key);
    void workAreaTab(int tab);
    void setProgress(double delta);
    void showRFReadingButtons();
    void applyPendingTouch();
    void disableOpenDatabase();
    // The work area unloaded and every connection of the program to the database closed (the shown
    // table's, the terminal requests', the window's), so that the database file stands alone.
    void closeDatabases();
    bool guard(bool promptApplies);
    void later(std::function<void()> f);

    TerminalLink& link_;
    DialogHost& dialogs_;
    TemplateSnapshotPtr published_;
    bool loading_ = false;
    // The last record a terminal touched, made current at the next refresh.
    struct PendingTouch {
        int lookup = 0;
        Touch touch = Touch::Keep;
        std::string row;
    } pendingTouch_;
};

// The template path of a command line: the arguments after the program's name joined with single
// blanks (the whole command line is one path).
std::string CommandLineOf(int argc, const char* const* argv);

// The lookups the template uses, in order (a template may use lookup 2 alone).
std::vector<int> LookupsInUse();

} // namespace dbm
