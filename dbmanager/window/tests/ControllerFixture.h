#pragma once
// A main controller in a temporary world: a recording terminal link, scripted dialogs, the event
// loop's steps held until the test runs them, and templates written byte by byte.
#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/model/tests/TemplateBytes.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/window/main_controller.h"
#include "dbmanager/tables/work_area.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dbm::test {

// Records what the controller asks of the server.
struct FakeLink : TerminalLink {
    std::vector<std::string> calls;
    bool listenOk = true, createOk = true, appendOk = true;
    bool on = false;
    TemplateSnapshotPtr published;   // what terminal requests see
    int publications = 0;

    void publish(TemplateSnapshotPtr snapshot) override {
        published = std::move(snapshot);
        ++publications;
    }

    bool Connect(int port, int slotCount) override {
        calls.push_back("Connect " + std::to_string(port) + " " + std::to_string(slotCount));
        on = listenOk;
        return listenOk;
    }
    std::function<void()> onDisconnect;   // runs inside Disconnect (a box's event loop, say)
    void Disconnect() override {
        calls.push_back("Disconnect");
        on = false;
        if (onDisconnect) onDisconnect();
    }
    bool ChangePort(int port) override {
        calls.push_back("ChangePort " + std::to_string(port));
        return listenOk;
    }
    void ChangeSlotCount(int slotCount) override { calls.push_back("ChangeSlotCount " + std::to_string(slotCount)); }
    bool CreateRFReadingFile(bool run) override {
        calls.push_back(run ? "CreateRFReadingFile" : "CreateRFReadingFile stopped");
        if (createOk) G().RFReadingStarted = true;
        return createOk;
    }
    bool ReopenRFReadingFile(bool run, bool newCount) override {
        calls.push_back(std::string(run ? "ReopenRFReadingFile" : "ReopenRFReadingFile stopped") + (newCount ? ", new count" : ""));
        G().RFReadingStarted = createOk;
        return createOk;
    }
    bool AppendRFReadingFile() override {
        calls.push_back("AppendRFReadingFile");
        if (!appendOk) {
            ReportRuntimeError("mdiMain", "tlbCmdBtn_ButtonClick (Start)", err::PathFileAccess, "Path/File access error");
            return false;
        }
        G().RFReadingStarted = true;
        return true;
    }
    void publishRFReading() override { calls.push_back("publishRFReading"); }
    void CloseRFReadingFile() override {
        calls.push_back("CloseRFReadingFile");
        G().RFReadingStarted = false;
    }
};

// Records every dialog shown and answers as the test scripts it.
struct ScriptedDialogs : DialogHost {
    std::vector<std::string> shown;
    std::deque<bool> passwordAnswers; // right password typed (true) or Cancel (false); none: Cancel
    std::function<void(bool firstSetUp)> onRFReading;
    std::function<void()> onWinsock, onMap, onPreferences;
    std::function<int()> onDataLink;

    void frmPassword() override {
        shown.push_back("frmPassword");
        G().PasswordAccepted = false;
        if (!passwordAnswers.empty()) {
            G().PasswordAccepted = passwordAnswers.front();
            passwordAnswers.pop_front();
        }
    }
    void frmPreferences() override {
        shown.push_back("frmPreferences");
        if (onPreferences) onPreferences();
    }
    void frmRFReading(bool firstSetUp) override {
        shown.push_back(firstSetUp ? "frmRFReading(first)" : "frmRFReading");
        if (onRFReading) onRFReading(firstSetUp);
        else if (M().RFReading.FileName.empty()) M().RFReading.FileName = "reading.txt";
    }
    void frmWinsockProperties() override {
        shown.push_back("frmWinsockProperties");
        if (onWinsock) onWinsock();
        else M().Winsock = {7001, 4};
    }
    int DataLinkProperties() override {
        shown.push_back("DataLinkProperties");
        return onDataLink ? onDataLink() : 0;
    }
    void frmMapLookupFile() override {
        shown.push_back("frmMapLookupFile");
        if (onMap) onMap();
    }
    void recordDialog(RecordCommand c) override {
        static const char* names[] = {"frmAddAdoDB", "frmEditAdoDB", "frmDeleteAdoDB", "frmFindAdoDB", "frmSortAdoDB"};
        shown.push_back(names[static_cast<int>(c)]);
    }
    void SaveDatabaseAs() override { shown.push_back("SaveDatabaseAs"); }
    void frmPrintAdoDB() override { shown.push_back("frmPrintAdoDB"); }
    void frmAtfFileProperties() override { shown.push_back("frmAtfFileProperties"); }
    void frmAbout() override { shown.push_back("frmAbout"); }
};

// The user's answer in the mapping dialog: lookup 1 onto the linked table "Goods" (Code, Qty).
inline void mapLookupToGoods() {
    auto& l = M().Lookup[1];
    l.TableName = "Goods";
    l.SelectList = SelectSpec::everything();
    l.MappedName[1] = "Code";
    l.MappedName[2] = "Qty";
}

class ControllerTest : public DbmTest {
protected:
    corvane::test::ScopedEnv fastHash{"CORVANE_DBM_HASH_ITERATIONS", "1000"};
    FakeLink link;
    ScriptedDialogs dialogs;
    std::deque<std::function<void()>> pending;
    std::unique_ptr<MainController> c;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        fresh();
    }
    void TearDown() override {
        c.reset();
        frmRFManager().Form_Unload();
        CloseCurrentDatabase();
        DbmTest::TearDown();
    }
    // A new run of the program (the files stay): memory back at its start values.
    void fresh() {
        frmRFManager().Form_Unload();
        frmRFManager() = WorkArea{};
        CloseCurrentDatabase();
        ResetModel();
        auto paths = G().paths;
        auto texts = G().UiTexts;
        ResetGlobals();
        G().paths = paths;
        G().UiTexts = texts;
        InitialAtfProperty();
        InitialFormProperty();
        InitialDatabasePropery();
        InitialRFReadingProperty();
        InitialWinsockProperty();
        link = FakeLink{};
        dialogs.shown.clear();
        pending.clear();
        c = std::make_unique<MainController>(link, dialogs);
        c->post = [this](std::function<void()> f) { pending.push_back(std::move(f)); };
    }
    // The end of a run whose settings the real program starts on next: the start-up reload asked
    // for, Exit (with the version a start sets, which the fixture's fresh run lost), and the
    // database and the single-instance lock let go.
    void exitForTheProgram() {
        M().Atf.LoadAtStartup = 1;
        G().ProgramVersion = BuiltProgramVersion();
        c->mnuFileExit_Click();
        ASSERT_TRUE(c->ended);
        c.reset();
        CloseCurrentDatabase();
        ReleaseSingleInstance();
    }
    // Loads the window and runs every step of the reload.
    void load(const std::string& commandLine = "") {
        c->MDIForm_Load(commandLine);
        runPending();
        ASSERT_FALSE(c->loading());
    }
    void runPending() {
        while (!pending.empty()) {
            auto f = std::move(pending.front());
            pending.pop_front();
            f();
        }
    }

    // Templates: lookups 1-3 named in `lookups` get a form and two fields (Code, Qty, or the names
    // given as the template's code-page bytes, of the lengths given); `rf` adds an RF Reading form.
    std::filesystem::path writeTemplate(const std::string& name, std::vector<int> lookups, bool rf,
                                        const std::array<std::string, 2>& fields = {"Code", "Qty"},
                                        const std::array<std::uint8_t, 2>& lengths = {5, 6}) {
        TemplateBytes t;
        int form = 1;
        for (int k : lookups) {
            t.useForm(form++, k, {1, 2});
            t.useLookup(k, {lengths[0], lengths[1]});
            t.lookup(k, 2) = ',';
            t.setText(&t.lookup(k, 21), fields[0]);
            t.setText(&t.lookup(k, 41), fields[1]);
            t.lookup(k, 13 + 1) = 1;
        }
        if (rf) t.useForm(form, 4, {1});
        const auto path = userDir / name;
        writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
        return path;
    }
    void openTemplate(const std::filesystem::path& p) {
        ui->answerFile(p.string());
        c->mnuFileOpenATF_Click();
    }
    // Imports lookup k from a text file named `table`.txt through the given command.
    void importLookup(const std::string& table, const std::string& content, const std::function<void()>& command) {
        const auto path = userDir / (table + ".txt");
        writeFile(path, content);
        ui->answerFile(path.string());
        command();
    }

    // The state of every command as the command table names it: menus E/D (C when checked), buttons
    // and separators V/H.
    std::map<std::string, std::string> state() const {
        std::map<std::string, std::string> s;
        for (const auto& [name, item] : c->commands.all()) {
            if (name.rfind("tlbCmdBtn.", 0) == 0) {
                const auto rest = name.substr(10);
                if (rest.find('.') != std::string::npos) s[rest] = item.enabled ? "E" : "D";
                else s[rest] = item.visible ? "V" : "H";
            } else if (!item.separator) {
                s[name] = std::string(item.enabled ? "E" : "D") + (item.checked ? "C" : "");
            }
        }
        return s;
    }
    // The state with no template, changed by "name=value" words.
    static std::map<std::string, std::string> expected(const std::string& changes) {
        std::map<std::string, std::string> s{
            {"mnuFile", "E"}, {"mnuFileOpenATF", "E"}, {"mnuFileOpenDatabase", "D"}, {"mnuFileClose", "D"},
            {"mnuFileConvertData", "D"}, {"mnuFileConvertDB(1)", "D"}, {"mnuFileConvertDB(2)", "D"},
            {"mnuFileConvertDB(3)", "D"}, {"mnuFileDataLink", "D"}, {"mnuFileSaveAs", "D"}, {"mnuFilePrint", "D"},
            {"mnuFilePreferences", "D"}, {"mnuFileExit", "E"}, {"mnuRFLink", "E"}, {"mnuRFLinkConnect", "E"},
            {"mnuRFLinkDisconnect", "E"}, {"mnuRFLinkProperties", "E"}, {"mnuHelp", "E"}, {"mnuHelpAboutATF", "D"},
            {"mnuHelpAbout", "E"},
            {"OpenFile", "V"}, {"Bar1", "V"}, {"ConnectRF", "V"}, {"DisconnectRF", "H"}, {"Bar2", "V"},
            {"Convert", "H"}, {"DataLink", "H"}, {"Bar3", "H"}, {"SaveAs", "H"}, {"Print", "H"}, {"Bar4", "H"},
            {"Add", "H"}, {"Edit", "H"}, {"Delete", "H"}, {"Find", "H"}, {"Sort", "H"}, {"Bar5", "H"},
            {"Setting", "H"}, {"Start", "H"}, {"Stop", "H"}, {"Bar6", "H"}, {"Exit", "V"},
            {"OpenFile.ATF", "E"}, {"OpenFile.Database", "D"},
            {"Convert.ConvertDB1", "D"}, {"Convert.ConvertDB2", "D"}, {"Convert.ConvertDB3", "D"},
        };
        std::istringstream in(changes);
        std::string word;
        while (in >> word) {
            const auto eq = word.find('=');
            EXPECT_TRUE(s.count(word.substr(0, eq))) << word;
            s[word.substr(0, eq)] = word.substr(eq + 1);
        }
        return s;
    }

    std::string caption(const std::string& menu) const { return c->commands.at(menu).caption; }
    std::vector<std::string> prompts() const {
        std::vector<std::string> p;
        for (const auto& m : ui->messages) p.push_back(m.request.prompt);
        return p;
    }
    std::string errorLog() const {
        std::ifstream in(G().paths.ErrorLstPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Files of the user folder whose names begin with `prefix` (set-aside copies among them).
    std::vector<std::string> userFiles(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(userDir.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace dbm::test
