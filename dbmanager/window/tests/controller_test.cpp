/*
 * Drives a MainController through its menu, toolbar and window handlers and compares the command
 * states, captions, status panels, dialogs, link calls and settings files that come out. load()
 * runs MDIForm_Load and then the steps the controller posted into `pending`; openTemplate and
 * importLookup script a file answer before they call a command. The model behind M() and the
 * globals behind G() are shared by the controller, the fake link and the scripted dialogs, so a
 * test changes them only after load() or fresh() has put them in a known state. fresh() resets
 * memory but leaves the user folder alone, and the tests of a second run rest on that: exit or
 * close, fresh(), then load again. In many tables a case starts from what the case before it left,
 * so their order matters.
 */
#include "ControllerFixture.h"

#include "dbmanager/core/startup.h"
#include "dbmanager/model/password.h"
#include "dbmanager/tables/recordset.h"
#include "dbmanager/terminals/requests.h"

#include <algorithm>

namespace dbm {
namespace {

using test::ControllerTest;

bool fileThere(const std::filesystem::path& p) { return std::filesystem::exists(p); }

// Each expectation pins one text number, so two captions that were swapped fail here even though
// both are filled in.
TEST_F(ControllerTest, CaptionsAtLoad) {
    load();
    EXPECT_EQ(c->title, "T75");
    EXPECT_EQ(caption("mnuFile"), "T80");
    EXPECT_EQ(caption("mnuFileConvertDB(3)"), "T89");
    EXPECT_EQ(caption("mnuFilePreferences"), "T460");
    EXPECT_EQ(caption("mnuHelpAbout"), "T100");
    const auto& open = c->commands.at("tlbCmdBtn.OpenFile");
    // The OpenFile and Exit captions carry eight spaces on each side while OpenFile's tooltip has
    // the bare text; Sort's caption below has no padding.
    EXPECT_EQ(open.caption, "        T101        ");
    EXPECT_EQ(open.tooltip, "T101");
    EXPECT_EQ(c->commands.at("tlbCmdBtn.Exit").caption, "        T122        ");
    EXPECT_EQ(c->commands.at("tlbCmdBtn.Sort").caption, "T118");
    EXPECT_EQ(c->commands.at("tlbCmdBtn.Convert.ConvertDB2").caption, "T109");
    EXPECT_EQ(c->commands.at("tlbCmdBtn.OpenFile.Database").caption, "T103");
    // Receive and Send start with empty text and LocalPort with T126. A disconnect must bring the
    // same three texts back, which ConnectReadsThePropertiesFirst checks.
    EXPECT_EQ(c->panels["Receive"], (StatusPanel{"", "T123"}));
    EXPECT_EQ(c->panels["Send"], (StatusPanel{"", "T124"}));
    EXPECT_EQ(c->panels["LocalPort"], (StatusPanel{"T126", "T126"}));
    // state() and expected() are compared as whole maps, so a command that is missing, added or
    // renamed fails as well as one in the wrong state.
    EXPECT_EQ(state(), expected(""));
}

// One long walk through a run: open, import twice, close, open the saved database. Each block
// needs the state and the files that the block before it produced.
TEST_F(ControllerTest, StateTableThroughImportCloseAndOpenDatabase) {
    load();
    openTemplate(writeTemplate("two.crw", {1, 2}, false));
    // expected() starts from the table with no template and changes only the named words. A
    // command left out of the string is therefore expected back at its no-template value, not at
    // the value of the step before.
    EXPECT_EQ(state(), expected("mnuFileOpenATF=D mnuFileClose=E mnuFileConvertData=E mnuFileConvertDB(1)=E "
                                "mnuFileConvertDB(2)=E mnuFileDataLink=E mnuFilePreferences=E OpenFile=H Bar1=H "
                                "Convert=V DataLink=V Bar3=V Convert.ConvertDB1=E Convert.ConvertDB2=E"));
    EXPECT_EQ(caption("mnuFileClose"), "T85" + (userDir / "two.crw").string());
    EXPECT_EQ(frmRFManager().FormLoaded, 1);
    EXPECT_FALSE(G().DatabaseReady);

    // The toolbar's Convert takes the first lookup still offered.
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { c->tlbCmdBtn_ButtonClick("Convert"); });
    // The imported lookup's entry is disabled and checked (DC), while lookup 2 stays on offer.
    // Data Link is not named, so both its menu item and its button must be gone again: once one
    // lookup is imported, linking is no longer offered.
    EXPECT_EQ(state(), expected("mnuFileOpenATF=D mnuFileClose=E mnuFileConvertData=E mnuFileConvertDB(1)=DC "
                                "mnuFileConvertDB(2)=E mnuFileSaveAs=E mnuFilePrint=E mnuFilePreferences=E "
                                "OpenFile=H Bar1=H Convert=V Bar3=V Convert.ConvertDB2=E SaveAs=V Print=V Bar4=V "
                                "Add=V Edit=V Delete=V Find=V Sort=V Bar5=V"));
    EXPECT_FALSE(c->processVisible);
    EXPECT_EQ(G().CurrentTable, 1);

    // The second lookup from the drop-down entry: every lookup is imported.
    importLookup("Price", "A1,7\r\n", [&] { c->tlbCmdBtn_ButtonMenuClick("ConvertDB2"); });
    const auto imported = expected("mnuFileOpenATF=D mnuFileClose=E mnuFileConvertDB(1)=DC mnuFileConvertDB(2)=DC "
                                   "mnuFileSaveAs=E mnuFilePrint=E mnuFilePreferences=E mnuHelpAboutATF=E OpenFile=H "
                                   "Bar1=H SaveAs=V Print=V Bar4=V Add=V Edit=V Delete=V Find=V Sort=V Bar5=V");
    EXPECT_EQ(state(), imported);
    // An import leaves 1 here and a data link leaves 2, as DataLinkScripted checks.
    EXPECT_EQ(M().Atf.DatabaseSource, 1);
    // The refresh timer has to be running by now, since the shown rows are brought up to date by
    // its ticks.
    EXPECT_EQ(frmRFManager().timer.Interval, WorkArea::kRefreshMs);
    EXPECT_TRUE(frmRFManager().timer.Enabled);

    // Nothing is left to convert: the toolbar's Convert does nothing.
    c->tlbCmdBtn_ButtonClick("Convert");
    EXPECT_EQ(state(), imported);

    // Closing writes the settings files, and these are what make Open Database available below;
    // before the close it was disabled.
    c->mnuFileClose_Click();
    EXPECT_EQ(state(), expected("mnuFileOpenDatabase=E OpenFile.Database=E"));
    EXPECT_EQ(caption("mnuFileClose"), "T84");
    EXPECT_EQ(caption("mnuFileOpenDatabase"), "T82");
    EXPECT_EQ(frmRFManager().FormLoaded, 0);
    for (const auto& f : {"Atf.ini", "Form.ini", "Dbf.ini", "Dbf.db"}) EXPECT_TRUE(fileThere(user(f))) << f;

    c->tlbCmdBtn_ButtonMenuClick("Database");
    EXPECT_EQ(state(), expected("mnuFileOpenATF=D mnuFileClose=E mnuFileSaveAs=E mnuFilePrint=E "
                                "mnuFilePreferences=E mnuHelpAboutATF=E OpenFile=H Bar1=H SaveAs=V Print=V Bar4=V "
                                "Add=V Edit=V Delete=V Find=V Sort=V Bar5=V"));
    // The number in brackets counts the lookups in use and is not a lookup number:
    // ATemplateUsingLookupTwoAlone expects (1) for a template that uses lookup 2 only.
    EXPECT_EQ(caption("mnuFileOpenDatabase"), "T103(2)");
    EXPECT_EQ(caption("mnuFileClose"), "T220(2)");
    EXPECT_EQ(c->focus, "listDB");
    EXPECT_EQ(frmRFManager().rowCount(), 2);
    // No step of the walk may have raised a message box, as the list is not cleared on the way.
    EXPECT_TRUE(prompts().empty());
}

TEST_F(ControllerTest, StateTableWithAnRFReadingForm) {
    struct Case {
        const char* what;
        std::vector<int> lookups;
        const char* changes;
    } cases[] = {
        {"RF Reading only", {},
         "mnuFileOpenATF=D mnuFileClose=E mnuFilePreferences=E mnuHelpAboutATF=E OpenFile=H Bar1=H Setting=V Stop=V "
         "Bar6=V"},
        {"lookups and RF Reading", {1},
         "mnuFileOpenATF=D mnuFileClose=E mnuFileConvertData=E mnuFileConvertDB(1)=E mnuFileDataLink=E "
         "mnuFilePreferences=E OpenFile=H Bar1=H Convert=V DataLink=V Bar3=V Convert.ConvertDB1=E Setting=V Stop=V "
         "Bar6=V"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        // Files of a last run that the template does not use are set aside.
        test::writeFile(user("Dbf.ini"), "old");
        test::writeFile(user("Dbf.db"), "old");
        load();
        openTemplate(writeTemplate("rf.crw", k.lookups, true));
        EXPECT_EQ(state(), expected(k.changes));
        // The RF Reading dialog shows at least once, and again while no file name is set.
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{"frmRFReading(first)"});
        // FakeLink answers true by default and sets RFReadingStarted, which is why both cases
        // expect Stop and not Start.
        EXPECT_EQ(link.calls, std::vector<std::string>{"CreateRFReadingFile"});
        // With lookups the old Dbf.ini stays where it is, because a later import or save may still
        // concern it; without lookups it is moved away when the template opens.
        EXPECT_EQ(fileThere(user("Dbf.ini")), !k.lookups.empty());
        EXPECT_EQ(caption("mnuFileOpenDatabase"), k.lookups.empty() ? "T83" : "T82");
        c->mnuFileClose_Click();
        // fresh() does not touch the user folder, so the case cleans up its database files itself.
        // remove_all accepts a path that does not exist, as when the files were already set aside.
        std::filesystem::remove_all(user("Dbf.ini"));
        std::filesystem::remove_all(user("Dbf.db"));
    }
}

TEST_F(ControllerTest, TheFirstRFReadingSetUpRepeatsUntilAFileIsNamed) {
    load();
    int shown = 0;
    dialogs.onRFReading = [&](bool first) {
        EXPECT_TRUE(first);
        // The first two showings leave the file name empty, so the dialog must come back; the
        // third names a file and ends the repetition.
        if (++shown == 3) M().RFReading.FileName = "r.txt";
    };
    // A file name kept by the last run still shows the dialog once.
    openTemplate(writeTemplate("rf.crw", {}, true));
    EXPECT_EQ(shown, 3);
    c->mnuFileClose_Click();
    ASSERT_TRUE(fileThere(user("Rfreading.ini")));
    // Starting at 2 makes the next showing the third. One showing gives 3, while a dialog wrongly
    // repeated would give 4 and one wrongly skipped would leave 2.
    shown = 2;
    openTemplate(writeTemplate("rf.crw", {}, true));
    EXPECT_EQ(shown, 3);
}

TEST_F(ControllerTest, AnOutputFileThatCannotBeOpenedShowsStart) {
    load();
    // With createOk false the fake link answers false and leaves RFReadingStarted alone, so the
    // window has to offer Start in place of Stop.
    link.createOk = false;
    openTemplate(writeTemplate("rf.crw", {}, true));
    EXPECT_EQ(state()["Start"], "V");
    EXPECT_EQ(state()["Stop"], "H");

    // "Start" that cannot open the file either: reported, "Start" stays.
    link.appendOk = false;
    c->tlbCmdBtn_ButtonClick("Start");
    EXPECT_EQ(state()["Start"], "V");
    // The report is made by the link's AppendRFReadingFile through ReportRuntimeError, which
    // reaches both the error log and a message box. Exactly one message is expected below, so the
    // controller must not report the same failure again.
    EXPECT_NE(errorLog().find("tlbCmdBtn_ButtonClick (Start)"), std::string::npos);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].request.prompt.find("tlbCmdBtn_ButtonClick (Start)"), std::string::npos);

    link.appendOk = true;
    c->tlbCmdBtn_ButtonClick("Start");
    EXPECT_EQ(state()["Start"], "H");
    EXPECT_EQ(state()["Stop"], "V");
    EXPECT_TRUE(G().RFReadingStarted);
    // A Start that succeeds also turns the work area to page 1; the table commands turn it to page
    // 0.
    EXPECT_EQ(frmRFManager().page, 1);

    // Stop, then Start again: the file is opened for appending once more.
    link.calls.clear();
    c->tlbCmdBtn_ButtonClick("Stop");
    c->tlbCmdBtn_ButtonClick("Start");
    EXPECT_EQ(link.calls, (std::vector<std::string>{"CloseRFReadingFile", "AppendRFReadingFile"}));
}

TEST_F(ControllerTest, SettingReopensOnlyForANewFile) {
    load();
    openTemplate(writeTemplate("rf.crw", {}, true));
    // The file name is already reading.txt, which ScriptedDialogs fills in while the template
    // opens. With the folder emptied too, the first case types exactly what the model holds and
    // counts as unchanged.
    M().RFReading.Directory = "";
    struct Case {
        const char* what;
        std::string directory, file;
        bool createOk;
        std::vector<std::string> calls;
        const char* start;
    } cases[] = {
        {"unchanged", "", "reading.txt", true, {"publishRFReading"}, "H"},
        {"new name", "", "other.txt", true, {"ReopenRFReadingFile, new count"}, "H"},
        {"new folder", "/x", "other.txt", true, {"ReopenRFReadingFile"}, "H"},
        {"a new file that cannot be opened", "/y", "other.txt", false, {"ReopenRFReadingFile"}, "V"},
        {"a new file while stopped", "/z", "other.txt", true, {"ReopenRFReadingFile stopped"}, "V"},
    };
    // The cases build on each other. Changing reading.txt to other.txt reopens with a new count;
    // moving the same name to /x reopens without one. The failure at /y leaves RF Reading stopped,
    // so the case at /z reopens with `run` false and Start stays visible even though the link
    // answers true.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        link.calls.clear();
        link.createOk = k.createOk;
        dialogs.onRFReading = [&](bool) {
            M().RFReading.Directory = k.directory;
            M().RFReading.FileName = k.file;
        };
        c->tlbCmdBtn_ButtonClick("Setting");
        // A lone publishRFReading means that the settings were passed on but the output file was
        // left open as it was.
        EXPECT_EQ(link.calls, k.calls);
        EXPECT_EQ(state()["Start"], k.start);
    }
}

// In a menu caption a single & marks the shortcut letter and && shows one &. The third case
// expects a&b&c.crw to become a&&b&c.crw, with only the first one doubled.
TEST_F(ControllerTest, AmpersandAndCommandLineCaptions) {
    struct Case {
        const char* what;
        std::string file;
        bool commandLine;
        std::string closeCaption; // after the user folder
    } cases[] = {
        {"dialog: with extension", "plain.crw", false, "plain.crw"},
        {"command line: without extension", "plain.crw", true, "plain"},
        {"first & doubled", "a&b&c.crw", false, "a&&b&c.crw"},
        {"command line without a dot", "nodot", true, "nodot"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        // `ui` outlives fresh(), so the file dialogs of the cases before are still recorded.
        // Without this the check that a command-line start asks for no file would see them.
        ui->fileDialogs.clear();
        const auto path = writeTemplate(k.file, {1}, false);
        if (k.commandLine) {
            load(path.string());
            EXPECT_EQ(c->CommandLinePath, path.string());
            EXPECT_TRUE(ui->fileDialogs.empty());
        } else {
            load();
            openTemplate(path);
        }
        const std::string folder = userDir.str() + "/";
        EXPECT_EQ(caption("mnuFileClose"), "T85" + folder + k.closeCaption);
        c->mnuFileClose_Click();
        // Closing must leave no command-line path behind, whichever way the template was opened.
        EXPECT_EQ(c->CommandLinePath, "");
    }
}

TEST_F(ControllerTest, CommandLineIsEveryArgumentJoined) {
    const char* one[] = {"dataloomcraft", "/tmp/a b.crw.1000"};
    const char* split[] = {"dataloomcraft", "/tmp/a", "b.crw.1000"};
    const char* none[] = {"dataloomcraft"};
    // The program's own name is left out and the rest is joined with one space: "/tmp/a" and
    // "b.crw.1000" give "/tmp/a b.crw.1000", the same as a single quoted argument. A path with a
    // space therefore works without quotes, and no arguments give an empty string.
    EXPECT_EQ(CommandLineOf(2, one), "/tmp/a b.crw.1000");
    EXPECT_EQ(CommandLineOf(3, split), "/tmp/a b.crw.1000");
    EXPECT_EQ(CommandLineOf(1, none), "");
}

TEST_F(ControllerTest, CommandLineTemplateIsReadNeverWritten) {
    const auto path = writeTemplate("copy.crw.1042", {1}, false);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto before = std::filesystem::last_write_time(path);
    load(path.string());
    EXPECT_TRUE(MainController::TemplateOpen());
    // Only the last extension is cut from a command-line path, so copy.crw.1042 is shown as
    // copy.crw.
    EXPECT_EQ(caption("mnuFileClose"), "T85" + (userDir / "copy.crw").string());
    // The designer deletes the copy while the program runs on.
    std::filesystem::remove(path);
    // The template's file is gone by now, so the import can use only what was read into the model
    // during load().
    importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    EXPECT_EQ(M().Lookup[1].TableName, "Stock");
    c->mnuFileExit_Click();
    // Exit saves the settings but must not bring the deleted template back.
    EXPECT_FALSE(fileThere(path));
    (void)before;
}

// ---- Start-up reload -------------------------------------------------------------------------

class Reload : public ControllerTest {
protected:
    // A run that imported lookup 1 (and set up RF Reading when `rf`), with the link on at its exit.
    void lastRun(bool rf, bool linked, int loadAtStartup = 1) {
        // Ends with a fresh controller that has not been loaded, so the caller can still remove a
        // settings file or change the fake link before the second run starts.
        load();
        openTemplate(writeTemplate("app.crw", {1}, rf));
        importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
        // Set before Exit, because Exit saves it. fresh() then resets the model, so the next
        // load() can learn the wish to reload only from Atf.ini.
        M().Atf.LoadAtStartup = static_cast<std::int16_t>(loadAtStartup);
        if (linked) c->mnuRFLinkConnect_Click();
        c->mnuFileExit_Click();
        fresh();
    }
};

TEST_F(Reload, CompleteFilesReloadStepByStepAndRelink) {
    lastRun(true, true);
    // fresh() has cleared the flag in memory, so the reconnect below can come only from the value
    // saved at exit.
    ASSERT_EQ(M().Atf.RFLinkWasConnected, 0);
    // Called directly and not through load(), which would run the posted steps at once and hide
    // the state before the first of them.
    c->MDIForm_Load("");
    // The progress window shows before the first step runs.
    EXPECT_TRUE(c->progress.shown);
    EXPECT_EQ(c->progress.value, 5);
    EXPECT_TRUE(c->loading());
    EXPECT_EQ(pending.size(), 1u);
    // Runs until the queue is empty, so steps that a running step posts are run too.
    runPending();
    EXPECT_FALSE(c->progress.shown);
    // The 5 was set by MDIForm_Load itself and the other ten values by the posted steps. The full
    // list fixes their order and shows that no step was skipped or run twice.
    EXPECT_EQ(c->progress.values, (std::vector<double>{5, 15, 25, 35, 45, 65, 80, 85, 90, 95, 100}));
    EXPECT_EQ(c->progress.value, 100);
    EXPECT_TRUE(c->rfLinkVisible);
    // The link comes up before the output file is made. Port 7001 with 4 slots is what
    // ScriptedDialogs typed in the last run, so it has come back through the saved settings;
    // fresh() gave the fake link an empty call list.
    EXPECT_EQ(link.calls, (std::vector<std::string>{"Connect 7001 4", "CreateRFReadingFile"}));
    // Text T127 followed directly by the port number 7001.
    EXPECT_EQ(c->panels["LocalPort"].text, "T1277001");
    EXPECT_EQ(state(), expected("mnuFileOpenATF=D mnuFileClose=E mnuFileSaveAs=E mnuFilePrint=E "
                                "mnuFilePreferences=E mnuHelpAboutATF=E OpenFile=H Bar1=H ConnectRF=H "
                                "DisconnectRF=V SaveAs=V Print=V Bar4=V Add=V Edit=V Delete=V Find=V Sort=V Bar5=V "
                                "Setting=V Stop=V Bar6=V"));
    EXPECT_EQ(c->focus, "listDB");
    EXPECT_EQ(frmRFManager().rowCount(), 1);
    // A reload asks nothing: the link properties and the RF Reading settings come from the files,
    // so neither dialog appears again.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Reload, RFReadingOnlyFocusesItsView) {
    load();
    openTemplate(writeTemplate("rf.crw", {}, true));
    M().Atf.LoadAtStartup = 1;
    c->mnuFileExit_Click();
    fresh();
    load();
    EXPECT_EQ(c->focus, "txtRecord");
    // Without lookups there is no count to show, hence T221 where a template with a database has
    // T220(n); the focus goes to txtRecord for the same reason.
    EXPECT_EQ(caption("mnuFileClose"), "T221");
    EXPECT_EQ(caption("mnuFileOpenDatabase"), "T104");
    EXPECT_EQ(c->progress.values.back(), 100);
    // The link was off at the last exit, so a reload alone must not switch it on.
    EXPECT_FALSE(c->rfLinkVisible);
}

TEST_F(Reload, AnExistingModeTwoFileLeavesRFReadingStopped) {
    lastRun(true, false);
    link.createOk = false; // the file exists and mode 2 takes only a new one
    load();
    EXPECT_EQ(state()["Start"], "V");
    EXPECT_EQ(state()["Stop"], "H");
    EXPECT_FALSE(G().RFReadingStarted);
}

TEST_F(Reload, IncompleteOrUnwantedReloads) {
    struct Case {
        const char* what;
        int loadAtStartup;
        const char* removed;
        bool openDatabase;
    } cases[] = {
        {"not wanted", 0, "", true},
        {"Dbf.ini missing", 1, "Dbf.ini", false},
        {"own database missing", 1, "Dbf.db", false},
        {"Rfreading.ini missing", 1, "Rfreading.ini", false},
        {"Form.ini missing", 1, "Form.ini", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Empties the folder completely, set-aside copies included, so that a file from the case
        // before cannot complete a set that this case means to be incomplete.
        for (const auto& e : std::filesystem::directory_iterator(userDir.path())) std::filesystem::remove_all(e.path());
        fresh();
        lastRun(true, false, k.loadAtStartup);
        if (*k.removed) std::filesystem::remove(user(k.removed));
        // `ui` keeps the messages of lastRun(), and the check below is about the reload alone.
        ui->messages.clear();
        load();
        EXPECT_FALSE(c->progress.shown);
        EXPECT_TRUE(c->progress.values.empty());
        EXPECT_TRUE(ui->messages.empty());
        EXPECT_FALSE(MainController::TemplateOpen());
        // When the reload was merely not wanted the files are complete and Open Database is
        // offered. With one file missing it stays disabled too.
        EXPECT_EQ(state(), expected(k.openDatabase ? "mnuFileOpenDatabase=E OpenFile.Database=E" : ""));
        // The preferences are kept even though no template was reloaded; otherwise the next save
        // would replace the user's choice with a start value.
        EXPECT_EQ(M().Atf.LoadAtStartup, k.loadAtStartup); // the preferences stay
    }
}

TEST_F(Reload, ACommandLineTemplateIsIgnoredAfterAReload) {
    lastRun(false, false);
    // Two lookups against the one in app.crw, so the lookup count and the T220(1) caption below
    // tell which of the two templates was taken.
    const auto other = writeTemplate("other.crw", {1, 2}, false);
    load(other.string());
    EXPECT_EQ(M().Atf.AtfPath, (userDir / "app.crw").string());
    EXPECT_EQ(M().Atf.AtfLookupCount, 1);
    EXPECT_EQ(caption("mnuFileClose"), "T220(1)");
}

TEST_F(Reload, OpenDatabaseWithAStringWithoutProvider) {
    lastRun(false, false, 0);
    // Starts from an empty record, reads the saved file into it, changes one field and saves it
    // again. Everything but the connection string is thus as the last run left it; LoadAtStartup
    // is 0, so the string is first used by the click below.
    M().Atf = {};
    ASSERT_TRUE(ReadAtfIniProperty());
    M().Atf.ConnectionString = "Data Source=" + user("Dbf.db").string();
    ASSERT_TRUE(SaveAtfIniProperty());
    fresh();
    load();
    // The probe takes the own database's file for usable, whatever the string says.
    EXPECT_EQ(state()["mnuFileOpenDatabase"], "E");
    c->mnuFileOpenDatabase_Click();
    EXPECT_EQ(prompts(), std::vector<std::string>{user("Dbf.ini").string() + "T219"});
    EXPECT_EQ(ui->messages[0].request.title, "T218");
    // After the failure the database is not offered again in this run: expected("") has Open
    // Database disabled, although it was enabled before the click.
    EXPECT_EQ(state(), expected(""));
    EXPECT_FALSE(MainController::TemplateOpen());
}

// ---- Saving the settings files ---------------------------------------------------------------

TEST_F(ControllerTest, SaveAllFilePropertiesCases) {
    // `written` lists the files that must be there with a recent time after the close, and
    // `setAside` the names of which exactly one .bak copy must exist. The first and third cases
    // show that a lookup without a table keeps everything but Atf.ini from being written.
    struct Case {
        const char* what;
        std::vector<int> lookups;
        bool rf;
        bool import;
        std::vector<std::string> written, setAside;
    } cases[] = {
        {"lookups never imported", {1}, false, false, {"Atf.ini"}, {"Dbf.db", "Dbf.ini", "Form.ini"}},
        {"RF Reading only", {}, true, false, {"Atf.ini", "Form.ini", "Rfreading.ini"}, {}},
        {"lookups and RF Reading, tables not named", {1}, true, false, {"Atf.ini"},
         {"Dbf.db", "Dbf.ini", "Form.ini"}},
        // The import makes the default database anew, setting the earlier one aside.
        {"lookups imported", {1}, false, true, {"Atf.ini", "Dbf.ini", "Form.ini"}, {"Dbf.db"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        for (const auto& e : std::filesystem::directory_iterator(userDir.path())) std::filesystem::remove_all(e.path());
        fresh();
        // The files of an earlier run, which a failed save must not lose.
        for (const auto& f : {"Form.ini", "Dbf.ini", "Dbf.db"}) test::writeFile(user(f), "earlier");
        if (!k.lookups.empty() && !k.rf) std::filesystem::remove(user("Rfreading.ini"));
        load();
        openTemplate(writeTemplate("t.crw", k.lookups, k.rf));
        if (k.import) importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
        M().Atf.LoadAtStartup = 1;
        M().Atf.ProtectRFLink = 1;
        M().Atf.UserPassword = HashPassword("secret");
        // One second of slack allows for a file system whose time stamps are coarser than the
        // clock read here.
        const auto since = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
        c->mnuFileClose_Click();
        for (const auto& f : k.written) {
            ASSERT_TRUE(fileThere(user(f))) << f;
            EXPECT_GE(std::filesystem::last_write_time(user(f)), since) << f;
        }
        std::vector<std::string> kept;
        // A copy named Form.ini.STAMP.bak is cut at its second dot: the first is at 4, the search
        // from 5 finds the next at 8, and the first 8 characters are Form.ini. Names are not made
        // unique, so a file set aside twice appears twice and fails the comparison.
        for (const auto& f : userFiles(""))
            if (f.size() > 4 && f.substr(f.size() - 4) == ".bak") kept.push_back(f.substr(0, f.find('.', f.find('.') + 1)));
        std::vector<std::string> setAside = k.setAside;
        // An RF Reading only template sets the last run's database files aside when it opens.
        if (k.lookups.empty()) setAside = {"Dbf.db", "Dbf.ini"};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, setAside);
        // The preferences survive in every case.
        fresh();
        // Read from the file into a model that fresh() has reset, so the values below prove what
        // was saved and not what was still in memory.
        ASSERT_TRUE(ReadAtfIniProperty());
        EXPECT_EQ(M().Atf.LoadAtStartup, 1);
        EXPECT_EQ(M().Atf.ProtectRFLink, 1);
        EXPECT_TRUE(CheckPassword("secret", M().Atf.UserPassword));
    }
}

// A second template whose lookup was never imported, closed: the first one's database and settings
// files are set aside, and the user is told once (status bar and Error.lst) which files were kept
// and under which names.
TEST_F(ControllerTest, ClosingATemplateNeverImportedTellsOnceWhichFilesWereKept) {
    load();
    openTemplate(writeTemplate("first.crw", {1}, false));
    importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    c->mnuFileClose_Click();
    openTemplate(writeTemplate("second.crw", {1}, false));
    // Drops the notices of the steps so far, so that the single one expected below belongs to this
    // close.
    Notices().take();
    const std::string logBefore = errorLog();
    c->mnuFileClose_Click();
    // The tests run at a fixed time, so the stamp is known beforehand. The three copies are
    // expected to share it.
    const std::string stamp = ".20260305-070809.bak";
    // The text is T499, the folder, then a list of pairs in which T500 stands between the old name
    // and the new one. Comparing it whole also fixes the order of the files.
    const std::string told = "T499 " + userDir.str() + ": Form.iniT500Form.ini" + stamp + ", Dbf.iniT500Dbf.ini" + stamp +
                             ", Dbf.dbT500Dbf.db" + stamp;
    const auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "T75");
    EXPECT_EQ(notices[0].text, told);
    for (const char* f : {"Form.ini", "Dbf.ini", "Dbf.db"}) EXPECT_TRUE(fileThere(user(f + stamp))) << f;
    // SQLite keeps its journal files beside the database under its name with a suffix such as
    // -wal. One left behind could be taken as belonging to the next Dbf.db, so none may remain.
    EXPECT_TRUE(userFiles("Dbf.db-").empty());
    const std::string log = errorLog().substr(logBefore.size());
    // The log gets the same text as the notice, under a heading with title and time, and nothing
    // more.
    EXPECT_EQ(log, "***T75 " + GeneralDateText(test::fixedTime()) + "***\r\n" + told + "\r\n\r\n");
    // Closing with nothing to set aside tells nothing.
    openTemplate(writeTemplate("third.crw", {1}, false));
    c->mnuFileClose_Click();
    // The close before has already moved the three files away and a template never imported writes
    // none of them anew, so there is nothing to tell.
    EXPECT_TRUE(Notices().take().empty());
}

TEST_F(ControllerTest, APreferencesOnlyAtfIniStartsWithNoTemplateAndKeepsThePassword) {
    load();
    openTemplate(writeTemplate("t.crw", {1}, false));
    M().Atf.LoadAtStartup = 1;
    M().Atf.ProtectDataEditing = 1;
    M().Atf.UserPassword = HashPassword("pw");
    // The lookup was never imported, so only Atf.ini is written. It carries the preferences but no
    // template that could be reloaded, despite LoadAtStartup being 1.
    c->mnuFileExit_Click();
    ASSERT_TRUE(fileThere(user("Atf.ini")));
    fresh();
    load();
    EXPECT_FALSE(MainController::TemplateOpen());
    EXPECT_TRUE(c->progress.values.empty());
    EXPECT_EQ(state(), expected(""));
    EXPECT_TRUE(CheckPassword("pw", M().Atf.UserPassword));
    // Open Database finds nothing to open in it.
    c->mnuFileOpenDatabase_Click();
    // The handler is called although its menu item is disabled; it must then do nothing and stay
    // silent.
    EXPECT_FALSE(MainController::TemplateOpen());
    EXPECT_TRUE(ui->messages.empty());
    // The preferences guard as before.
    openTemplate(writeTemplate("t.crw", {1}, false));
    c->mnuFilePreferences_Click();
    // No password answer is scripted, which ScriptedDialogs takes as Cancel. frmPassword alone in
    // the list shows that the guard stopped the command before the preferences appeared.
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"frmPassword"});
}

// ---- Refresh timer and record keys -------------------------------------------------------------

TEST_F(ControllerTest, RecordKeysAskForAnEarlyRefresh) {
    load();
    openTemplate(writeTemplate("t.crw", {1}, false));
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    auto& w = frmRFManager();
    EXPECT_EQ(w.timer.Interval, 5000);
    struct Case {
        const char* key;
        const char* dialog;
        int position; // 0: none (before the first record)
        std::vector<std::string> messages;
    } cases[] = {
        {"Add", "frmAddAdoDB", 0, {}},
        {"Sort", "frmSortAdoDB", 0, {}},
        {"Edit", "frmEditAdoDB", 1, {}},
        {"Edit", nullptr, 0, {"T361"}},
        {"Delete", nullptr, 0, {"T361"}},
        {"Find", "frmFindAdoDB", 2, {}},
        {"Find", nullptr, 3, {"T362"}},
    };
    // The table has two records. Edit and Delete without a current record are refused with T361,
    // and Find past the last record with T362; Add and Sort need no record, so they show their
    // dialogs even at position 0.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " " + std::to_string(k.position));
        dialogs.shown.clear();
        ui->messages.clear();
        // Put back to the normal interval each time, so that the 500 seen afterwards was set by
        // this key and not by the one before.
        w.timer = {5000, true};
        auto& rs = *w.shown();
        // Stepping back from the first record puts the cursor before it, where no record is
        // current. Position 3 lies beyond the two records and means the end.
        if (k.position == 0) rs.moveFirst(), rs.movePrevious();
        else if (k.position == 3) rs.moveEof();
        else rs.setAbsolutePosition(k.position);
        c->tlbCmdBtn_ButtonClick(k.key);
        EXPECT_EQ(dialogs.shown, k.dialog ? std::vector<std::string>{k.dialog} : std::vector<std::string>{});
        EXPECT_EQ(prompts(), k.messages);
        // The early refresh is asked for even when the key was refused with a message.
        EXPECT_EQ(w.timer.Interval, 500);
        EXPECT_TRUE(w.timer.Enabled);
        EXPECT_EQ(G().CurrentTable, 1);
    }
    // The next tick refreshes and puts the interval back.
    c->tmrRFManager_Timer();
    EXPECT_EQ(w.timer.Interval, 5000);
    EXPECT_TRUE(w.timer.Enabled);
}

TEST_F(ControllerTest, ATerminalsRequestLeavesItsRecordCurrent) {
    load();
    openTemplate(writeTemplate("t.crw", {1}, false));
    // Open but not yet converted: requests see the template without a table.
    ASSERT_NE(link.published, nullptr);
    EXPECT_TRUE(link.published->Lookup[1].TableName.empty());
    importLookup("Stock", "A1,5\r\nB2,6\r\nC3,7\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    ASSERT_NE(link.published, nullptr);
    EXPECT_EQ(link.published->Lookup[1].TableName, "Stock");   // the convert was published
    auto& w = frmRFManager();
    // The name of the lookup's first field is the column in which current() looks up the record's
    // key.
    const std::string key = M().Lookup[1].FieldName[1];
    RequestHandler handler;
    // What the server's events do: the window shows the lookup's table, and the touched record once
    // the early refresh has run.
    auto serve = [&](std::string_view line) {
        // Handled on the snapshot that the controller published, not on the live model, so a
        // change that was made but not published would show in the replies.
        const RequestOutcome o = handler.handle(link.published, line);
        c->requestEarlyRefresh(o.lookup, o.touch, o.row);
        return o.reply;
    };
    auto current = [&]() -> std::string {
        // A dash stands both for no rows shown and for rows without a current record.
        Recordset* rs = w.shown();
        if (!rs || !rs->hasCurrent()) return "-";
        return rs->value(rs->fieldIndex(key)).toString().toStdString();
    };
    struct Case {
        std::string line, reply, current;
    } cases[] = {
        {"Q11B2", "D11B2,6\r", "B2"},
        {"U11A1,9", "U11OK\r", "A1"},
        {"I11D4,1", "I11OK\r", "D4"},   // a record the shown rows did not hold yet
        {"Q11C3", "D11C3,7\r", "C3"},
        {"Q11ZZ", "D11\r", "-"},        // nothing found: no record is current
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        w.timer = {5000, true};
        EXPECT_EQ(serve(k.line), k.reply);
        EXPECT_EQ(G().CurrentTable, 1);
        EXPECT_EQ(w.page, 0);
        ASSERT_NE(w.shown(), nullptr);
        EXPECT_EQ(w.shownLookup(), 1);
        // Up to here the request has only turned the work area to the lookup's table and shortened
        // the interval from 5000 to 500. The record becomes current at the tick below, after the
        // rows have been read again; only so can the inserted D4 be found.
        EXPECT_EQ(w.timer, (RefreshTimer{500, true}));
        c->tmrRFManager_Timer();
        EXPECT_EQ(current(), k.current);
    }
    // Requests between two refreshes: the last touch is what shows.
    serve("Q11A1");
    serve("Q11C3");
    serve("U11B2,8");
    c->tmrRFManager_Timer();
    EXPECT_EQ(current(), "B2");
    // A request that leaves the record keeps the touch before it.
    serve("Q11C3");
    serve("U11ZZ,1");   // no such record: nothing updated
    // This is the difference from Q11ZZ in the table: a query that finds nothing clears the
    // current record, while an update that finds nothing leaves C3 to be shown.
    c->tmrRFManager_Timer();
    EXPECT_EQ(current(), "C3");
    // Closed: nothing more is published for requests, which are answered without the table.
    c->mnuFileClose_Click();
    EXPECT_EQ(link.published, nullptr);
}

// ---- Password guard and preferences ------------------------------------------------------------

TEST_F(ControllerTest, GuardOnEveryProtectedCommand) {
    load();
    openTemplate(writeTemplate("t.crw", {1}, true));
    importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    M().Atf.UserPassword = HashPassword("pw");
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 4};
    struct Case {
        const char* what;
        std::function<void()> run;
        std::int16_t* protection; // nullptr: the password alone guards
        const char* dialog;
    } cases[] = {
        {"Preferences", [&] { c->mnuFilePreferences_Click(); }, nullptr, "frmPreferences"},
        {"Properties", [&] { c->mnuRFLinkProperties_Click(); }, &M().Atf.ProtectRFLink, "frmWinsockProperties"},
        {"Add", [&] { c->tlbCmdBtn_ButtonClick("Add"); }, &M().Atf.ProtectDataEditing, "frmAddAdoDB"},
        {"Sort", [&] { c->tlbCmdBtn_ButtonClick("Sort"); }, &M().Atf.ProtectDataEditing, "frmSortAdoDB"},
        {"Setting", [&] { c->tlbCmdBtn_ButtonClick("Setting"); }, &M().Atf.ProtectRFReading, "frmRFReading"},
    };
    auto& w = frmRFManager();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The pointer leads straight into M().Atf, so this switches on the protection of the
        // command under test. Preferences have no such flag and are guarded as soon as a password
        // is set.
        if (k.protection) *k.protection = 1;
        // Cancelled: nothing happens, not even the tab or the timer.
        dialogs.shown.clear();
        // Both values are ones that a record key would change, to page 0 and an interval of 500.
        // Finding them untouched shows that the password is asked before the command does
        // anything.
        w.page = 1;
        w.timer = {5000, true};
        dialogs.passwordAnswers = {false};
        k.run();
        EXPECT_EQ(dialogs.shown, std::vector<std::string>{"frmPassword"});
        EXPECT_EQ(w.page, 1);
        EXPECT_EQ(w.timer, (RefreshTimer{5000, true}));
        // Accepted: the command goes on.
        dialogs.shown.clear();
        // An accepted password counts for one command. Although it was typed for Add, Sort has to
        // ask again when its turn comes.
        dialogs.passwordAnswers = {true};
        k.run();
        EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"frmPassword", k.dialog}));
        // Without its protection only the preferences still ask.
        if (k.protection) {
            *k.protection = 0;
            dialogs.shown.clear();
            k.run();
            EXPECT_EQ(dialogs.shown, std::vector<std::string>{k.dialog});
        }
    }
    // "Start" and "Stop" never ask.
    M().Atf.ProtectRFReading = 1;
    dialogs.shown.clear();
    c->tlbCmdBtn_ButtonClick("Stop");
    c->tlbCmdBtn_ButtonClick("Start");
    EXPECT_TRUE(dialogs.shown.empty());
}

// ---- RF Link ----------------------------------------------------------------------------------

TEST_F(ControllerTest, ConnectReadsThePropertiesFirst) {
    load();
    int shows = 0;
    // The dialog closed by its frame with the slot count of a missing Winsock.ini: shown again.
    dialogs.onWinsock = [&] {
        // The first showing leaves the settings as they were, so the dialog must return; the
        // second types a port and a slot count that can be used.
        if (++shows == 2) M().Winsock = {32766, 100};
    };
    c->tlbCmdBtn_ButtonClick("ConnectRF");
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(link.calls, std::vector<std::string>{"Connect 32766 100"});
    EXPECT_TRUE(c->rfLinkVisible);
    EXPECT_EQ(state()["ConnectRF"], "H");
    EXPECT_EQ(state()["DisconnectRF"], "V");
    EXPECT_EQ(M().Atf.RFLinkWasConnected, 1);
    // Connecting saves the settings, so they are there for the next run as well as for the second
    // Connect below.
    EXPECT_TRUE(fileThere(user("Winsock.ini")));
    // Connected already: nothing.
    c->mnuRFLinkConnect_Click();
    EXPECT_EQ(link.calls.size(), 1u);

    c->setReceived("Q11A1");
    c->setSent("D11A1,5");
    c->tlbCmdBtn_ButtonClick("DisconnectRF");
    EXPECT_FALSE(c->rfLinkVisible);
    // Disconnecting by hand clears the flag, whereas an exit with the link on leaves it at 1. Only
    // the latter makes the next start connect by itself.
    EXPECT_EQ(M().Atf.RFLinkWasConnected, 0);
    EXPECT_EQ(c->panels["Receive"].text, "");
    EXPECT_EQ(c->panels["Send"].text, "");
    EXPECT_EQ(c->panels["LocalPort"].text, "T126");
    // The next Connect uses what was saved.
    c->mnuRFLinkConnect_Click();
    EXPECT_EQ(shows, 2);
}

TEST_F(ControllerTest, ConnectRefusedOrFailing) {
    load();
    // The password refused: the link still connects with what is in memory (nothing ever read).
    M().Atf.ProtectRFLink = 1;
    M().Atf.UserPassword = HashPassword("pw");
    // No answer is scripted, so the password counts as cancelled and the properties dialog is not
    // shown. The settings in memory are still empty, which gives the message T433 before the link
    // is asked for anything.
    c->mnuRFLinkConnect_Click();
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"frmPassword"});
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(prompts(), std::vector<std::string>{"T433"});
    EXPECT_EQ(ui->messages[0].request.title, "T428");
    EXPECT_FALSE(c->rfLinkVisible);
    EXPECT_EQ(M().Atf.RFLinkWasConnected, 0);

    // A port that cannot be listened on: the link stays off and the flag keeps its value.
    M().Atf.ProtectRFLink = 0;
    // Set by hand to show that a failed attempt does not clear it: a port that is busy now does
    // not stop the next start from trying again.
    M().Atf.RFLinkWasConnected = 1;
    link.listenOk = false;
    c->mnuRFLinkConnect_Click();
    EXPECT_FALSE(c->rfLinkVisible);
    EXPECT_EQ(M().Atf.RFLinkWasConnected, 1);
    EXPECT_EQ(state()["ConnectRF"], "V");
}

TEST_F(ControllerTest, PropertiesWhileConnected) {
    load();
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 5};
    c->mnuRFLinkConnect_Click();
    struct Case {
        const char* what;
        WinsockSettingsRecord typed;
        std::vector<int> answers;
        std::vector<std::string> prompts, calls;
        WinsockSettingsRecord after;
    } cases[] = {
        {"port confirmed", {7002, 5}, {forms::mb::OK}, {"T445\r\nT446\r\n\r\nT450"}, {"ChangePort 7002"}, {7002, 5}},
        {"port cancelled", {7003, 5}, {forms::mb::Cancel}, {"T445\r\nT446\r\n\r\nT450"}, {}, {7002, 5}},
        {"more slots", {7002, 9}, {forms::mb::OK}, {"T447\r\nT448\r\n\r\nT450"}, {"ChangeSlotCount 9"}, {7002, 9}},
        {"fewer slots", {7002, 3}, {forms::mb::OK}, {"T447\r\nT449\r\n\r\nT450"}, {"ChangeSlotCount 3"}, {7002, 3}},
        {"fewer cancelled", {7002, 1}, {forms::mb::Cancel}, {"T447\r\nT449\r\n\r\nT450"}, {}, {7002, 3}},
        {"both", {7010, 4}, {forms::mb::OK, forms::mb::OK},
         {"T445\r\nT446\r\n\r\nT450", "T447\r\nT448\r\n\r\nT450"}, {"ChangePort 7010", "ChangeSlotCount 4"}, {7010, 4}},
        {"unchanged", {7010, 4}, {}, {}, {}, {7010, 4}},
    };
    // Every case starts from the `after` of the one before. Beginning at 7001 with 5 slots, 7002
    // is confirmed, 7003 is cancelled and falls back to 7002, then the slots go from 5 to 9 and
    // from 9 to 3. In "both", 4 is more than 3, hence the text T448.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ui->messages.clear();
        link.calls.clear();
        // Answers are used up in the order of the questions, the port first and the slot count
        // second.
        for (int a : k.answers) ui->answerMessage(a);
        // The dialog writes its values straight into the model, so the controller has to remember
        // the former ones to restore them on Cancel and to see what changed.
        dialogs.onWinsock = [&] { M().Winsock = k.typed; };
        c->mnuRFLinkProperties_Click();
        EXPECT_EQ(prompts(), k.prompts);
        EXPECT_EQ(link.calls, k.calls);
        EXPECT_EQ(M().Winsock, k.after);
        // What was kept is saved.
        M().Winsock = {};
        // The record was emptied just before, so what it holds now has been read from Winsock.ini.
        ReadWinsockIniProperty();
        EXPECT_EQ(M().Winsock, k.after);
        // Put back by hand so that a failed read does not upset the cases that follow.
        M().Winsock = k.after;
    }
    EXPECT_EQ(c->panels["LocalPort"].text, "T1277010");
}

TEST_F(ControllerTest, ExitWithTheLinkOnRelinksNextTime) {
    load();
    openTemplate(writeTemplate("t.crw", {}, true));
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 2};
    c->mnuRFLinkConnect_Click();
    int ends = 0;
    c->endProgram = [&] { ++ends; };
    c->MDIForm_Unload();
    c->mnuFileExit_Click(); // a second close runs nothing again
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(c->ended);
    // The output file is closed after the link is down, so no reading can arrive for a file
    // already closed.
    EXPECT_EQ(link.calls.back(), "CloseRFReadingFile");
    EXPECT_FALSE(G().RFReadingStarted);
    fresh();
    ASSERT_TRUE(ReadAtfIniProperty());
    EXPECT_EQ(M().Atf.RFLinkWasConnected, 1);
    ReadWinsockIniProperty();
    EXPECT_EQ(M().Winsock, (WinsockSettingsRecord{7001, 2}));
}

// A close or a signal that comes while Exit runs (SIGHUP, then SIGTERM at logout, while one of its
// steps waits in the event loop) finds Exit under way: it runs once, and the program ends once.
TEST_F(ControllerTest, ExitRunsOnceWhateverComesWhileItRuns) {
    load();
    openTemplate(writeTemplate("t.crw", {}, true));
    G().WinsockSettingsLoaded = true;
    M().Winsock = {7001, 2};
    c->mnuRFLinkConnect_Click();
    int ends = 0;
    c->endProgram = [&] { ++ends; };
    // FakeLink calls this from within Disconnect, so both further exits arrive while the first is
    // halfway through.
    link.onDisconnect = [&] {
        link.onDisconnect = nullptr;
        c->MDIForm_Unload();
        c->mnuFileExit_Click();
    };
    link.calls.clear();
    c->MDIForm_Unload();
    EXPECT_EQ(ends, 1);
    // An Exit that ran a second time would show here as another Disconnect, even if the program
    // still ended only once.
    EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "Disconnect"), 1);
    EXPECT_EQ(link.calls.back(), "CloseRFReadingFile");
    EXPECT_TRUE(c->ended);
}

// ---- A template using lookup 2 alone -------------------------------------------------------------

TEST_F(ControllerTest, ATemplateUsingLookupTwoAlone) {
    load();
    openTemplate(writeTemplate("two.crw", {2}, false));
    EXPECT_EQ(state()["mnuFileConvertDB(2)"], "E");
    EXPECT_EQ(state()["mnuFileConvertDB(1)"], "D");
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { c->tlbCmdBtn_ButtonClick("Convert"); });
    EXPECT_EQ(state()["mnuFileConvertDB(2)"], "DC");
    EXPECT_EQ(state()["mnuHelpAboutATF"], "E"); // every lookup in use is imported
    EXPECT_EQ(state()["Convert"], "H");
    auto& w = frmRFManager();
    // The work area has one row for this template, and row 0 belongs to lookup 2. Rows must be
    // translated with lookupOfRow and not taken as lookup numbers.
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.lookupOfRow(0), 2);

    // Served: a terminal's query on lookup 2 (form 1 is bound to it).
    RequestHandler handler;
    EXPECT_EQ(handler.handle(TemplateSnapshot::FromModel(), "Q21B2").reply, "D21B2,6\r");

    // The record keys take the lookup of the selected row.
    c->tlbCmdBtn_ButtonClick("Add");
    // Follows the lookup of the selected row, 2, and not the row's position.
    EXPECT_EQ(G().CurrentTable, 2);
    c->mnuHelpAboutATF_Click();
    EXPECT_EQ(dialogs.shown.back(), "frmAtfFileProperties");

    c->mnuFileClose_Click();
    EXPECT_TRUE(fileThere(user("Dbf.ini")));
    EXPECT_EQ(state()["mnuFileOpenDatabase"], "E");
    c->mnuFileOpenDatabase_Click();
    EXPECT_EQ(caption("mnuFileClose"), "T220(1)");
    EXPECT_EQ(w.rowCount(), 1);
    EXPECT_EQ(w.lookupOfRow(0), 2);
    EXPECT_EQ(M().Lookup[2].TableName, "Stock");
    // Answered from the database opened again, with the record A1,5 that was imported before the
    // close.
    EXPECT_EQ(handler.handle(TemplateSnapshot::FromModel(), "Q21A1").reply, "D21A1,5\r");
}

// ---- Data link -------------------------------------------------------------------------------------

TEST_F(ControllerTest, DataLinkScripted) {
    load();
    openTemplate(writeTemplate("t.crw", {1, 2}, false));
    const auto before = state();
    // Cancelled, then a mapping that leaves a lookup without its select list: nothing changes.
    c->tlbCmdBtn_ButtonClick("DataLink");
    EXPECT_EQ(state(), before);
    const auto linked = user("linked.db");
    dialogs.onDataLink = [&] {
        Database db;
        EXPECT_TRUE(db.open(SqliteConnectionString(linked)));
        // The handler runs once for each of the two attempts below and the file stays between
        // them, so the tables may already be there the second time.
        db.exec("CREATE TABLE IF NOT EXISTS \"A\" (\"Code\" TEXT, \"Qty\" INTEGER)");
        db.exec("CREATE TABLE IF NOT EXISTS \"B\" (\"Code\" TEXT, \"Qty\" INTEGER)");
        db.close();
        M().Atf.ConnectionString = SqliteConnectionString(linked);
        return 2;
    };
    dialogs.onMap = [&] {
        M().Lookup[1].TableName = "A";
        M().Lookup[1].SelectList = SelectSpec::everything();
        // Lookup 2 gets a table but no select list, which makes the mapping incomplete and must
        // leave the commands as they were.
        M().Lookup[2].TableName = "B";
    };
    c->mnuFileDataLink_Click();
    EXPECT_EQ(state(), before);
    // Supplies only the part that was missing. The table names and lookup 1's list have to be
    // still in the model from the refused attempt.
    dialogs.onMap = [&] { M().Lookup[2].SelectList = SelectSpec::everything(); };
    c->mnuFileDataLink_Click();
    // Unlike after an import, the entries for both lookups stay enabled and unchecked, though the
    // Convert menu above them is disabled and the button hidden.
    EXPECT_EQ(state(), expected("mnuFileOpenATF=D mnuFileClose=E mnuFileConvertDB(1)=E mnuFileConvertDB(2)=E "
                                "mnuFileSaveAs=E mnuFilePrint=E mnuFilePreferences=E mnuHelpAboutATF=E OpenFile=H "
                                "Bar1=H Convert.ConvertDB1=E Convert.ConvertDB2=E SaveAs=V Print=V Bar4=V Add=V "
                                "Edit=V Delete=V Find=V Sort=V Bar5=V"));
    EXPECT_EQ(M().Atf.DatabaseSource, 2);
    EXPECT_TRUE(M().Atf.MappedNamesInUse);
    EXPECT_EQ(frmRFManager().timer, (RefreshTimer{5000, true}));
    EXPECT_EQ(frmRFManager().rowCount(), 2);
}

TEST_F(ControllerTest, OtherCommandsShowTheirDialogs) {
    load();
    c->mnuHelpAbout_Click();
    c->mnuHelpAboutATF_Click(); // no template: nothing
    openTemplate(writeTemplate("t.crw", {1}, false));
    importLookup("Stock", "A1,5\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    // Turned to the other page first, so that the return to page 0 can be seen as the work of Save
    // As.
    frmRFManager().showPage(1);
    c->tlbCmdBtn_ButtonClick("SaveAs");
    EXPECT_FALSE(c->processVisible);
    EXPECT_EQ(frmRFManager().page, 0);
    c->tlbCmdBtn_ButtonClick("Print");
    // Only three entries: the request for the template's properties made before one was open has
    // left no trace.
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"frmAbout", "SaveDatabaseAs", "frmPrintAdoDB"}));
}

} // namespace
} // namespace dbm
