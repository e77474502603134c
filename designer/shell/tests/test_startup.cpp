// Start-up, the Language menu, closing and exit of the main window.
#include <thread>

#include "designer/project/text.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

using forms::test::ScriptedServices;

// Flattens the Language menu to one string per item, with "*" after a checked one, so a single
// vector comparison covers the captions, their order and which item is checked. A menu holding
// only a checked English gives {"English*"}.
std::vector<std::string> menuCaptions(frmQuornwork& w) {
    std::vector<std::string> out;
    for (auto* item : w.mnuSubLanguage) out.push_back(item->Caption() + (item->Checked() ? "*" : ""));
    return out;
}

// The fixture gets no settings file and no language folder here, so each value checked is a
// default that the start itself has to supply.
TEST_F(ShellTest, FirstStartWithoutSettingsOrLanguageFolder) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    EXPECT_EQ(win.Caption(), "untitled(Corvane S) - Loomcraft");
    EXPECT_EQ(s.TerminalType, "Corvane S");
    EXPECT_EQ(s.LangName, "English");
    EXPECT_EQ(menuCaptions(win), std::vector<std::string>{"English*"});
    // 33 is the sum of 7 fixed nodes (R, St, S, B, M, L, F), 3 settings nodes (Init, Sec, FunKey),
    // 10 forms, 10 menus and 3 lookups. BatchTreeAfterStartUp checks their positions.
    EXPECT_EQ(win.TreeView1.NodeCount(), 33);
    EXPECT_EQ(win.AskOnClose, 2);
    EXPECT_EQ(s.PjtTree, &win.TreeView1);
    EXPECT_EQ(s.CodeNameTable[0][2], "SP");
    EXPECT_EQ(s.CodeNameTable[15][15], "255");
    EXPECT_TRUE(win.menuTypeCon.Visible());
    EXPECT_FALSE(win.menuSimulator.Visible());
    EXPECT_TRUE(isFront(win.lv1));
    EXPECT_EQ(win.lv1.Count(), 6);
    EXPECT_EQ(win.Width(), 12435);
    EXPECT_EQ(win.Height(), 8580);
}

// The start gives the boxes that name no title of their own the program's title.
TEST_F(ShellTest, StartSetsTheProgramTitleOfTitlelessBoxes) {
    // Emptied first, so the title found below can only have been set by start() and not left over
    // from before.
    forms::setAppTitle("");
    start();
    EXPECT_EQ(forms::AppTitle(), "Loomcraft");
    // The call names no title, so the title in the recorded request is the one the program
    // supplied.
    forms::MsgBox("Invalid Value!", forms::mb::OKOnly);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].request.title, "Loomcraft");
}

// The tree right after start-up: positions, keys, look, selection and expansion.
TEST_F(ShellTest, BatchTreeAfterStartUp) {
    frmQuornwork& win = start();
    // Positions count from 1. For the numbered groups only the ends are listed: Form1 at 11 and
    // Form10 at 20 fix the ten forms, 21 to 30 the menus and 31 to 33 the lookups.
    const std::vector<std::pair<int, std::string>> keys = {
        {1, "R"}, {2, "St"}, {3, "S"}, {4, "B"}, {5, "M"}, {6, "L"}, {7, "F"}, {8, "Init"}, {9, "Sec"},
        {10, "FunKey"}, {11, "Form1"}, {20, "Form10"}, {21, "Menu1"}, {30, "Menu10"}, {31, "Lookup1"}, {33, "Lookup3"}};
    for (const auto& [pos, key] : keys) {
        forms::Node* n = win.NodeAt(pos);
        // Stops the test on a missing node, because the next line dereferences the pointer.
        ASSERT_NE(n, nullptr) << pos;
        EXPECT_EQ(n->Key(), key) << pos;
    }
    // Position 8 is the first node after the seven fixed ones. From there to the end, the
    // settings, form, menu and lookup nodes of a new project must all look unused.
    for (int pos = 8; pos <= 33; ++pos) EXPECT_TRUE(unusedLook(*win.NodeAt(pos))) << pos;
    EXPECT_EQ(win.TreeView1.SelectedItem(), win.NodeAt(1));
    EXPECT_TRUE(win.NodeAt(1)->Expanded());
    for (const char* key : {"S", "M", "L", "F"}) EXPECT_FALSE(win.TreeView1.Nodes(key).Expanded()) << key;
    EXPECT_EQ(win.NodeAt(33)->Text(), "Tbl 3");
}

// The settings file's terminal type decides the tree, the tool menus and the pages bound.
TEST_F(ShellTest, TerminalTypeFromSettings) {
    struct Case {
        const char* stored;
        const char* type;
        int nodes;
        bool wireless;
        // Pages expected to get BindValue during start-up, in call order. The BindLanguage calls
        // that precede them are the same for each type and are added in the loop.
        std::vector<std::string> fixedBinds;
    };
    // The last case differs from a known type only in letter case. It must start as Corvane S,
    // with 33 nodes and the batch pages, which shows that the stored type is matched exactly and
    // that an unknown one falls back.
    const Case cases[] = {
        {"Corvane S", "Corvane S", 33, false,
         {"ucStartup", "ucInitSettings", "ucSecurity", "ucFunKey", "ucBarcode"}},
        // The S-type system page is not bound for an X project: it would lower the X upload port.
        {"Corvane R", "Corvane R", 33, false,
         {"ucStartup", "ucXInitSettings", "ucSecurity", "ucFunKey", "ucBarcode"}},
        {"Corvane S WLAN", "Corvane S WLAN", 14, true, {"ucWStartup", "ucBarcode", "ucWMenu"}},
        {"Corvane R WLAN", "Corvane R WLAN", 14, true, {"ucWStartup", "ucBarcode", "ucWMenu"}},
        {"corvane s wlan", "Corvane S", 33, false,
         {"ucStartup", "ucInitSettings", "ucSecurity", "ucFunKey", "ucBarcode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The window of the previous case goes before the new type is stored, and the call log is
        // emptied because the whole log is compared below.
        window_.reset();
        StandinCalls().clear();
        settingsType(c.stored);
        frmQuornwork& win = start();
        EXPECT_EQ(State().TerminalType, c.type);
        EXPECT_EQ(win.Caption(), std::string("untitled(") + c.type + ") - Loomcraft");
        EXPECT_EQ(win.TreeView1.NodeCount(), c.nodes);
        EXPECT_EQ(win.menuRFDBMan.Visible(), c.wireless);
        // The lookup, receive and type menus belong to the batch types and menuRFDBMan to the
        // wireless ones, so their visibility is always opposite.
        EXPECT_EQ(win.menuLookup.Visible(), !c.wireless);
        EXPECT_EQ(win.menuReceiveData.Visible(), !c.wireless);
        EXPECT_EQ(win.menuTypeCon.Visible(), !c.wireless);
        EXPECT_EQ(win.lv1.Count(), c.wireless ? 5 : 6);

        // Every page reads its texts first, in the binding's order; then the fixed pages are bound.
        std::vector<std::string> expected;
        // All thirteen pages are expected here whatever the terminal type, so even pages that the
        // current tree doesn't offer get their texts.
        for (const char* p : {"ucStartup", "ucInitSettings", "ucXInitSettings", "ucSecurity", "ucFunKey", "ucBarcode",
                              "ucForm", "ucMenu", "ucLookup", "ucWStartup", "ucWForm", "ucWMenu", "ucWLookup"})
            expected.push_back(std::string(p) + ".BindLanguage");
        // The log entry for ucWMenu carries an index, so a wireless start ends with
        // "ucWStartup.BindValue", "ucBarcode.BindValue", "ucWMenu.BindValue[0]".
        for (const std::string& p : c.fixedBinds) expected.push_back(p + ".BindValue" + (p == "ucWMenu" ? "[0]" : ""));
        // Comparing the full list also catches a page that is bound without being expected, or
        // bound twice.
        EXPECT_EQ(calls(), expected);
        // The wireless tree has no Init, Sec or FunKey node, so these keys are looked up for the
        // batch types only.
        if (!c.wireless) {
            for (const char* key : {"Init", "Sec", "FunKey"}) EXPECT_TRUE(unusedLook(win.TreeView1.Nodes(key))) << key;
        }
    }
}

TEST_F(ShellTest, WirelessTreePositions) {
    settingsType("Corvane R WLAN");
    frmQuornwork& win = start();
    // The wireless tree has 6 fixed nodes, 5 forms and 3 lookups, 14 in all. Without the S node, B
    // moves up to position 3, so positions can't be carried over from the batch tree.
    const std::vector<std::pair<int, std::string>> keys = {{1, "R"}, {2, "St"}, {3, "B"}, {4, "M"}, {5, "L"}, {6, "F"},
                                                            {7, "Form1"}, {11, "Form5"}, {12, "Lookup1"}, {14, "Lookup3"}};
    for (const auto& [pos, key] : keys) EXPECT_EQ(win.NodeAt(pos)->Key(), key) << pos;
    EXPECT_EQ(win.TreeView1.find("S"), nullptr);
    EXPECT_TRUE(win.NodeAt(1)->Expanded());
    EXPECT_FALSE(win.TreeView1.Nodes("L").Expanded());
    EXPECT_FALSE(win.TreeView1.Nodes("F").Expanded());
}

TEST_F(ShellTest, LanguageMenuListsFoldersByName) {
    struct Case {
        const char* current;
        std::vector<std::string> menu;
    };
    const Case cases[] = {
        {"English", {"Deutsch", "English*"}},
        {"english", {"Deutsch", "English"}}, // exact comparison: nothing checked
        {"Klingon", {"Deutsch", "English"}},
    };
    // English is created before Deutsch, yet Deutsch is expected first, so the order must come
    // from the names and not from creation. The .git folder and the plain file readme.txt must not
    // become menu items.
    addLanguage("English");
    addLanguage("Deutsch");
    addLanguage(".git");
    std::ofstream(programDir() / "Language" / "readme.txt") << "x";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        window_.reset();
        writeSettings(std::string("[Language Option]\nCurrent Language=") + c.current + "\n");
        frmQuornwork& win = start();
        EXPECT_EQ(menuCaptions(win), c.menu);
        // The stored name is kept even when no folder matches it: "Klingon" leaves the menu
        // without a check mark but stays in LangName.
        EXPECT_EQ(State().LangName, c.current);
    }
}

TEST_F(ShellTest, LanguageFileTextsAreUsed) {
    addLanguage("Deutsch", "[Quornwork]\nDefault Project Name=unbenannt\n");
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    frmQuornwork& win = start();
    EXPECT_EQ(win.Caption(), "unbenannt(Corvane S) - Loomcraft");
    // The language name is used twice in the path, once for the folder and once for the file in
    // it.
    EXPECT_EQ(State().LangFile, (programDir() / "Language" / "Deutsch" / "Deutsch.lng").string());
}

// A language name from the settings file never leads the language file path out of the
// program's Language folder.
TEST_F(ShellTest, LanguageNameThatIsNotAFolderNameIsNotUsedAsPath) {
    // A language file the names below would reach if they were used as paths.
    std::filesystem::create_directories(userDir() / "evil");
    std::ofstream(userDir() / "evil" / "evil.lng") << "[Quornwork]\nDefault Project Name=EVIL\n";
    // The names cover a relative path, an absolute path, the bare parent folder and both kinds of
    // separator. Each must end in the default English path, caption and menu.
    const std::string names[] = {"../../user/evil", (userDir() / "evil").string(), "..", "a/b", "a\\b"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        window_.reset();
        writeSettings("[Language Option]\nCurrent Language=" + name + "\n");
        frmQuornwork& win = start();
        EXPECT_EQ(State().LangFile, (programDir() / "Language" / "English" / "English.lng").string());
        EXPECT_EQ(win.Caption(), "untitled(Corvane S) - Loomcraft");
        EXPECT_EQ(menuCaptions(win), std::vector<std::string>{"English*"});
    }
}

TEST_F(ShellTest, ResizeSnapsBackInNormalStateOnly) {
    frmQuornwork& win = start();
    win.userResize(9000, 5000);
    EXPECT_EQ(win.Width(), 12435);
    EXPECT_EQ(win.Height(), 8580);
    // Once minimized, the window keeps the size it is given; in the normal state above, 9000 by
    // 5000 went back to 12435 by 8580.
    win.userSetWindowState(forms::WindowState::Minimized);
    win.userResize(100, 100);
    EXPECT_EQ(win.Width(), 100);
}

// ---- closing ------------------------------------------------------------------------------------

TEST_F(ShellTest, CloseOfModifiedProject) {
    // Covers the two answers that need no save; Yes is tested in
    // SaveQuestionYesWithoutSaveKeepsDesigner.
    struct Case {
        const char* name;
        int answer;
        bool closes;
    };
    const Case cases[] = {
        {"Cancel keeps the designer and writes nothing", forms::mb::Cancel, false},
        {"No drops the project and writes the settings", forms::mb::No, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        // Removed for each case, so that finding the file after the close proves that this close
        // wrote it.
        std::filesystem::remove(settingsFile());
        ended_ = 0;
        services_.messages.clear();
        frmQuornwork& win = start();
        State().PjtModified = 1;
        // The answer is queued before the close, because the question is asked and answered within
        // that call.
        services_.answerMessage(c.answer);
        forms::test::close(win);

        ASSERT_EQ(services_.messages.size(), 1u);
        const auto& box = services_.messages[0].request;
        EXPECT_EQ(box.title, "Loomcraft for Corvane Halverdun");
        EXPECT_EQ(box.prompt, "The project has changed.\r\nDo you want to save the changes?");
        EXPECT_EQ(box.buttons, forms::mb::YesNoCancel);
        EXPECT_EQ(win.Loaded(), !c.closes);
        EXPECT_EQ(ended_, c.closes ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(settingsFile()), c.closes);
        if (!c.closes) {
            // A cancelled close must leave the project marked as modified, or the next close would
            // drop the changes without asking.
            EXPECT_EQ(State().PjtModified, 1);
        }
    }
}

TEST_F(ShellTest, ExitWritesBothSettingsWithoutQuestionWhenUnmodified) {
    settingsType("Corvane R WLAN");
    frmQuornwork& win = start();
    win.menuExit.userChoose();
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(win.Loaded());
    // "?" differs from both expected values, so it can't be mistaken for a stored one.
    EXPECT_EQ(GetIniStr(settingsFile(), "Language Option", "Current Language", "?"), "English");
    EXPECT_EQ(GetIniStr(settingsFile(), "Terminal Option", "Current TerminalType", "?"), "Corvane R WLAN");
}

TEST_F(ShellTest, ExitWithModifiedProjectAsksOnce) {
    frmQuornwork& win = start();
    State().PjtModified = 1;
    // Cancel stops the first exit and No lets the second one through. With one question per exit
    // the total is 2; a further question from the unload would make it 3.
    services_.answerMessage(forms::mb::Cancel);
    win.menuExit.userChoose();
    EXPECT_TRUE(win.Loaded());
    services_.answerMessage(forms::mb::No);
    win.menuExit.userChoose();
    EXPECT_FALSE(win.Loaded());
    EXPECT_EQ(services_.messages.size(), 2u); // the unload itself did not ask again
}

// Yes, and the save does not happen (its file dialog cancelled): the project is kept, not lost.
TEST_F(ShellTest, SaveQuestionYesWithoutSaveKeepsDesigner) {
    frmQuornwork& win = start();
    State().PjtModified = 1;
    services_.answerMessage(forms::mb::Yes);
    forms::test::close(win);
    EXPECT_TRUE(win.Loaded());
    // The settings are written only when the designer really closes, so a close that was called
    // off leaves no file.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(ShellTest, ExitEndsOnlyToolsStillRunning) {
    frmQuornwork& win = start();
    // One child outlasts the test unless it is ended, while the other finishes at once with status
    // 0.
    ASSERT_TRUE(win.SorbelChild.start({"sleep", "30"}));
    ASSERT_TRUE(win.KeddlinChild.start({"true"}));
    // Waiting here makes sure that this child is gone before the exit is chosen; otherwise the
    // result would depend on timing.
    EXPECT_EQ(win.KeddlinChild.wait(), 0); // already ended by itself
    win.menuExit.userChoose();
    EXPECT_EQ(win.SorbelChild.wait(), -1); // ended by a signal, not after its 30 seconds
    // A second wait still returns the child's own status, so the exit did not disturb a tool that
    // had already finished.
    EXPECT_EQ(win.KeddlinChild.wait(), 0);
}

} // namespace
} // namespace designer::testing
