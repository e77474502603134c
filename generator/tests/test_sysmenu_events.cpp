// System screen event file: the handlers in order for three projects, the statements that the
// project changes, and the program checker on whole outputs and on broken programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Permissions.h"
#include "generator/tests/maketpk_fixture.h"
#include "generator/tests/program_checker.h"
#include "generator/tests/statements.h"
#include "generator/tests/sysmenu_projects.h"

namespace generator::test {
namespace {

Lines events(const Lines& all) {
    Lines out;
    for (const auto& s : all)
        if (s.rfind("EVENT ", 0) == 0 || s.rfind("#include", 0) == 0) out.push_back(s);
    return out;
}

// The handler shapes, typed from the shapes' description.
Lines menuHandler(const std::string& X, const Lines& arms) {
    Lines out{"EVENT pMenu" + X, "BEGIN", "SELECT System.event_type() IN", "CASE event_input_enter:",
              "SELECT System.event_data() IN"};
    out.insert(out.end(), arms.begin(), arms.end());
    out.insert(out.end(), {"END SELECT", "BREAK;", "END SELECT", "END"});
    return out;
}

void outputForm(int f, const std::string& name) {
    kit().Forms[f].FormName = name;
    kit().Forms[f].Record = 0;
    kit().Forms[f].Lines[0].Data_Type = 1;
    kit().Forms[f].Lines[0].Max_Len = 4;
}
void lookup(int l, const std::string& name) {
    kit().Lookups[l].TableName = name;
    kit().Lookups[l].Number_of_Fields = 1;
    kit().Lookups[l].Fields[0].FieldName = "Code";
}
void menuInUse(int m) { kit().Menus[m].Items[0].Item_Caption = "First"; }

class SysMenuEvents : public MakeTpkTest {
protected:
    Lines build() {
        EXPECT_TRUE(run());
        const std::string text = slurp(package("SysMnuEvent"));
        EXPECT_EQ(text.find('\r'), std::string::npos);
        return statements(text);
    }
    void expectSoundProgram() {
        const auto problems = check_program(program_files(mainFile()));
        EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " problems)";
    }
};

struct Project {
    const char* name;
    std::function<void()> set;
    Lines rows;
};
void PrintTo(const Project& p, std::ostream* os) { *os << p.name; }

const Lines kAlways1 = {"EVENT pMainWelcome", "EVENT pMainMain", "EVENT pMenuMain", "EVENT pMainKBWUploadData"};
Lines rowsOf(bool tables, bool systemSettingsMenu, bool password, bool auth) {
    Lines r = kAlways1;
    if (tables) r.push_back("EVENT pMenuKBWUploadData");
    r.insert(r.end(), {"EVENT pMainNotKBW", "EVENT pMainDownloadLookup"});
    if (tables) r.push_back("EVENT pMenuDownloadLookup");
    r.insert(r.end(), {"EVENT pMainNotIRTransceiver", "EVENT pMainUtilities", "EVENT pMenuUtilities"});
    if (systemSettingsMenu) r.push_back("EVENT pMenuSystemSettings");
    r.insert(r.end(), {"#include \"packages/BrsDatEvent.tpk\"", "EVENT pMainDeleteTable"});
    if (tables) r.push_back("EVENT pMenuDeleteTable");
    r.insert(r.end(), {"EVENT pMainSetDateTime", "EVENT pInput5SetDateTime", "EVENT pMainMemoryBattery",
                       "EVENT pMainReadingTest", "EVENT pInputReadingTest", "EVENT pMainSystemSettings"});
    for (const char* s : {"TransmissionSpeed", "LCDBacklight", "IrDASwitch", "KeypadTone"})
        r.insert(r.end(), {std::string("EVENT pMain") + s, std::string("EVENT pMenu") + s});
    r.insert(r.end(), {"EVENT pMainAutoPowerOff", "EVENT pInputAutoPowerOff"});
    for (const char* s : {"UploadData", "DownloadData", "RecordDeletion", "RecordPrompt"})
        r.insert(r.end(), {std::string("EVENT pMain") + s, std::string("EVENT pMenu") + s});
    r.insert(r.end(), {"EVENT pMainViewSettings", "EVENT pMainVersion", "EVENT pMainAppInfo", "EVENT pMainConfirm",
                       "EVENT pMenuConfirm", "EVENT pMainScanTest", "EVENT pMainTemp"});
    if (password) r.insert(r.end(), {"EVENT pMainPassword", "EVENT pInputPassword"});
    if (auth) r.insert(r.end(), {"EVENT pMainAuth", "EVENT pInputAuth"});
    r.insert(r.end(), {"EVENT pMainIrDAZerva", "EVENT pMainKBWZerva", "EVENT pMainKBWConfirm", "EVENT pMenuKBWConfirm",
                       "EVENT pMainIRTransceiverTamsel"});
    return r;
}

class SysMenuEventProjects : public SysMenuEvents, public ::testing::WithParamInterface<Project> {};

TEST_P(SysMenuEventProjects, HandlersInOrderAndASoundProgram) {
    GetParam().set();
    EXPECT_EQ(events(build()), GetParam().rows);
    EXPECT_TRUE(fs::exists(package("BrsDatEvent")));
    expectSoundProgram();
}

INSTANTIATE_TEST_SUITE_P(
    Projects, SysMenuEventProjects,
    ::testing::Values(Project{"Empty", [] {}, rowsOf(false, false, false, true)},
                      Project{"EveryBitTablesNoAuth",
                              [] {
                                  kit().Startup.AuthEnabled = 1;
                                  kit().Setting.Selection = 1023;
                                  kit().Setting.W_Save_into_Different_Table = 1;
                                  outputForm(0, "Stock");
                                  outputForm(2, "Moves");
                                  lookup(0, "Items");
                                  menuInUse(1);
                                  kit().Startup.Start_From = 11;
                              },
                              rowsOf(true, true, true, false)},
                      Project{"LowBitsSharedTable",
                              [] {
                                  kit().Setting.Selection = 5;
                                  outputForm(0, "A");
                                  outputForm(1, "B");
                                  kit().Startup.Start_From = 1;
                              },
                              rowsOf(true, false, true, true)}));

// The whole file of the three projects of the system widgets file, against statement lists
// written out by hand from the handlers' descriptions.
struct Listed {
    const char* list;
    void (*set)();
};
void PrintTo(const Listed& l, std::ostream* os) { *os << l.list; }

class SysMenuEventLists : public SysMenuEvents, public ::testing::WithParamInterface<Listed> {};

TEST_P(SysMenuEventLists, EveryStatement) {
    sysmenu::prompts();
    GetParam().set();
    const Lines ours = build();
    const Lines listed = statements(slurp(fs::path(GOLDEN_DIR) / GetParam().list));
    for (std::size_t i = 0; i < std::min(ours.size(), listed.size()); ++i)
        ASSERT_EQ(ours[i], listed[i]) << "statement " << i + 1;
    EXPECT_EQ(ours.size(), listed.size());
    expectSoundProgram();
}

INSTANTIATE_TEST_SUITE_P(Projects, SysMenuEventLists,
                         ::testing::Values(Listed{"sysmenu_events_a.txt", sysmenu::projectA},
                                           Listed{"sysmenu_events_b.txt", sysmenu::projectB},
                                           Listed{"sysmenu_events_c.txt", sysmenu::projectC}),
                         [](const ::testing::TestParamInfo<Listed>& i) {
                             return std::string(1, static_cast<char>('A' + i.index));
                         });

TEST_F(SysMenuEvents, ProtectedItemsAndThePasswordGate) {
    struct Case {
        int32_t selection;
        Lines utilitiesArms, settingsMenu;
        bool gate;
    };
    const Lines item79 = {"CASE pItemUtilities7:", "System.run_control_panel();", "BREAK;", "CASE pItemUtilities9:",
                          "IF DownloadLookupFlag == 0 THEN", "Widget.JumpToScreen(pUtilities, pNotIRTransceiver, 0);",
                          "ELSE", "Widget.JumpToScreen(pUtilities, pDownloadLookup, 0);", "END IF", "BREAK;"};
    Lines bits012 = {"CASE pItemUtilities1:", "Widget.JumpToScreen(pUtilities, pPassword, 0);",
                     "String.cpy(ToGo, \"SystemSettings\");", "BREAK;", "CASE pItemUtilities3:",
                     "Widget.JumpToScreen(pUtilities, pPassword, 0);", "String.cpy(ToGo, \"DeleteTable\");", "BREAK;",
                     "CASE pItemUtilities4:", "Widget.JumpToScreen(pUtilities, pPassword, 0);",
                     "String.cpy(ToGo, \"SetDateTime\");", "BREAK;"};
    bits012.insert(bits012.end(), item79.begin(), item79.end());
    const Case cases[] = {
        {0, item79, {}, false},
        {7, bits012, {}, true},
        {16, item79,
         menuHandler("SystemSettings", {"CASE pItemSystemSettings3:", "Widget.JumpToScreen(pSystemSettings, pPassword, 0);",
                                         "String.cpy(ToGo, \"IrDASwitch\");", "BREAK;"}),
         true},
        {1024 + 2048 + 4096, item79, {}, false},   // bits above 9 protect nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        kit().Setting.Selection = c.selection;
        const Lines all = build();
        EXPECT_EQ(handler(all, "pMenuUtilities"), menuHandler("Utilities", c.utilitiesArms));
        EXPECT_EQ(handler(all, "pMenuSystemSettings"), c.settingsMenu);
        EXPECT_EQ(handler(all, "pMainPassword").empty(), !c.gate);
        EXPECT_EQ(handler(all, "pInputPassword").empty(), !c.gate);
        expectSoundProgram();
    }
}

TEST_F(SysMenuEvents, GateOfBitFourWithAQuotedPassword) {
    kit().Setting.Selection = 16;
    kit().Setting.Password = "a\"b\\c";
    const Lines all = build();
    EXPECT_EQ(handler(all, "pInputPassword"),
              (Lines{"EVENT pInputPassword", "BEGIN", "SELECT System.event_type() IN", "CASE event_input_enter:",
                     "System.event_data();", "Widget.GetInputCaptionEntered(SInput);",
                     "IF String.compare(SInput, \"a\\\"b\\\\c\") == 1 THEN",
                     "IF String.compare(ToGo, \"IrDASwitch\") == 1 THEN",
                     "Widget.JumpToScreen(pPassword, pIrDASwitch, 1);", "END IF", "ELSE", "System.beep(2000, 60);",
                     "System.msleep(40);", "System.beep(2000, 60);", "Widget.SetInputCaption(pInputPassword, \"\", 0);",
                     "Widget.SetVarLabelCaption(pWarningPassword, \"Invalid!!!\", 0);",
                     "Widget.RefreshMainSrn(pMainPassword);", "END IF", "BREAK;", "END SELECT", "END"}));
    const Lines screen = handler(all, "pMainPassword");
    const Lines esc = {"IF evKeyCode.scancode == key_esc THEN", "IF String.compare(ToGo, \"IrDASwitch\") == 1 THEN",
                       "Widget.JumpToScreen(pPassword, pSystemSettings, 1);", "END IF", "ELSE"};
    EXPECT_NE(std::search(screen.begin(), screen.end(), esc.begin(), esc.end()), screen.end());
    expectSoundProgram();
}

TEST_F(SysMenuEvents, MainMenuItemOneByStartFrom) {
    struct Case {
        int start;
        Lines statements;
    };
    const Case cases[] = {
        {3, {"String.cpy(PDF4, \"\");", "Widget.JumpToScreen(pMain, pForm4);"}},
        {12, {"String.cpy(PDM3, \"\");", "Widget.JumpToScreen(pMain, pMenu3);"}},
        {4, {}},    // form 4 not in use
        {13, {}},   // menu 3 not in use
        {20, {}},
        {-1, {}},
    };
    outputForm(3, "Start");
    menuInUse(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        kit().Startup.Start_From = static_cast<int16_t>(c.start);
        Lines arms{"CASE pItemMain1:"};
        arms.insert(arms.end(), c.statements.begin(), c.statements.end());
        arms.insert(arms.end(), {"BREAK;", "CASE pItemMain2:", "Widget.JumpToScreen(pMain, pKBWUploadData);", "BREAK;"});
        EXPECT_EQ(handler(build(), "pMenuMain"), menuHandler("Main", arms));
    }
    expectSoundProgram();
}

TEST_F(SysMenuEvents, FocusRestoreForms) {
    for (int j = 0; j < 4; ++j) kit().Startup.PromptsMessages[14][j] = "U" + std::to_string(j);
    for (int j = 0; j < 3; ++j) kit().Startup.PromptsMessages[11][j] = "L" + std::to_string(j);
    kit().Startup.PromptsMessages[1][2] = "Manual \"del\"";
    const Lines all = build();
    auto activation = [&](const std::string& X) {
        const Lines h = handler(all, "pMain" + X);
        const auto from = std::find(h.begin(), h.end(), "ScheduleFlag = 0;");
        const auto to = std::find(from, h.end(), "BREAK;");
        return Lines(from + 1, to == h.end() ? to : to);
    };
    const std::string m = "Widget.MoveMenuFocus(pMenuLCDBacklight, ";
    // The LCD backlight's first two tests as far as their first BREAK.
    const Lines lcd = activation("LCDBacklight");
    EXPECT_EQ(Lines(lcd.begin(), lcd.begin() + 3),
              (Lines{"IF String.compare(Widget.GetCaption(pMenuLCDBacklight), \"L0\") == 1 THEN",
                     "SELECT LCDBacklightFlag IN", "CASE 3:"}));
    const Lines lcdWhole = [&] {
        const Lines h = handler(all, "pMainLCDBacklight");
        auto from = std::find(h.begin(), h.end(), "ScheduleFlag = 0;") + 1;
        auto to = std::find(from, h.end(), "CASE event_keycode:");
        return Lines(from, to);
    }();
    EXPECT_EQ(lcdWhole,
              (Lines{"IF String.compare(Widget.GetCaption(pMenuLCDBacklight), \"L0\") == 1 THEN",
                     "SELECT LCDBacklightFlag IN", "CASE 3:", m + "1, 1);", "BREAK;", "CASE 1:", m + "2, 1);", "BREAK;",
                     "END SELECT", "ELSE", "IF String.compare(Widget.GetCaption(pMenuLCDBacklight), \"L1\") == 1 THEN",
                     "SELECT LCDBacklightFlag IN", "CASE 2:", m + "-1, 1);", "BREAK;", "CASE 1:", m + "1, 1);", "BREAK;",
                     "END SELECT", "ELSE", "IF String.compare(Widget.GetCaption(pMenuLCDBacklight), \"L2\") == 1 THEN",
                     "SELECT LCDBacklightFlag IN", "CASE 2:", m + "-2, 1);", "BREAK;", "CASE 3:", m + "-1, 1);", "BREAK;",
                     "END SELECT", "END IF", "END IF", "END IF", "BREAK;"}));
    const Lines upload = activation("UploadData");
    EXPECT_EQ(Lines(upload.begin(), upload.begin() + 4),
              (Lines{"IF String.compare(Widget.GetCaption(pMenuUploadData), \"U0\") == 1 THEN",
                     "Widget.MoveMenuFocus(pMenuUploadData, (UploadDataFlag-0), 1);", "ELSE",
                     "IF String.compare(Widget.GetCaption(pMenuUploadData), \"U1\") == 1 THEN"}));
    EXPECT_EQ(upload[upload.size() - 5], "Widget.MoveMenuFocus(pMenuUploadData, (UploadDataFlag-3), 1);");
    EXPECT_EQ(activation("RecordDeletion"),
              (Lines{"IF String.compare(Widget.GetCaption(pMenuRecordDeletion), \"Manual \\\"del\\\"\") == 1 THEN",
                     "IF RecordDeletionFlag == 1 THEN", "Widget.MoveMenuFocus(pMenuRecordDeletion, 1, 1);", "END IF",
                     "ELSE", "IF RecordDeletionFlag == 0 THEN", "Widget.MoveMenuFocus(pMenuRecordDeletion, -1, 1);",
                     "END IF", "END IF"}));
    expectSoundProgram();
}

TEST_F(SysMenuEvents, RecordDeletionArmsCarryTheAutoDeleteLines) {
    kit().Setting.W_Save_into_Different_Table = 1;
    outputForm(0, "A");
    outputForm(1, "B");
    EXPECT_EQ(handler(build(), "pMenuRecordDeletion"),
              menuHandler("RecordDeletion",
                          {"CASE pItemRecordDeletion1:", "Widget.JumpToScreen(pRecordDeletion, pSystemSettings, 0);",
                           "RecordDeletionFlag = 0;", "Db.set_auto_del(\"Db0\",\"DT1\",0);",
                           "Db.set_auto_del(\"Db0\",\"DT2\",0);", "BREAK;", "CASE pItemRecordDeletion2:",
                           "Widget.JumpToScreen(pRecordDeletion, pSystemSettings, 0);", "RecordDeletionFlag = 1;",
                           "Db.set_auto_del(\"Db0\",\"DT1\",1);", "Db.set_auto_del(\"Db0\",\"DT2\",1);", "BREAK;"}));
    expectSoundProgram();
}

TEST_F(SysMenuEvents, UploadArmsAndCaptions) {
    struct Case {
        int16_t different;
        Lines firstArm;
    };
    const Lines tail = {"Widget.SetVarLabelCaption(pKBWInfo, irda_obj_info, 0);",
                        "IF ((UploadDataFlag<=1) || (UploadDataFlag==3)) THEN",
                        "Widget.JumpToScreen(pKBWUploadData, pKBWZerva, 0);", "ELSE", "Db.save_tbl_by_irda(SDB, STbl);",
                        "Widget.JumpToScreen(pKBWUploadData, pIrDAZerva, 1);", "END IF", "BREAK;"};
    const Case cases[] = {
        {0,
         {"CASE pItemKBWUploadData1:", "String.cpy(SDB , \"Db0\");", "String.cpy(STbl, \"DT1\");",
          "String.combine(irda_obj_info, \"Output Database\", \".\" );",
          "String.combine(irda_obj_info, irda_obj_info, \"Data Table\");"}},
        {1,
         {"CASE pItemKBWUploadData1:", "String.cpy(SDB , \"Db0\");", "String.cpy(STbl, \"DT2\");",
          "String.combine(irda_obj_info, \"Output Database\", \".\" );",
          "String.combine(irda_obj_info, irda_obj_info, \"S\\\"1 Data\");"}},
    };
    outputForm(1, "S\"1");
    outputForm(3, "S3");
    lookup(0, "Items");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.different);
        kit().Setting.W_Save_into_Different_Table = c.different;
        fs::remove(ini());   // each build names the output database Db0
        const Lines menu = handler(build(), "pMenuKBWUploadData");
        Lines first = c.firstArm;
        first.insert(first.end(), tail.begin(), tail.end());
        ASSERT_GT(menu.size(), 5 + first.size());
        EXPECT_EQ(Lines(menu.begin() + 5, menu.begin() + 5 + static_cast<long>(first.size())), first);
        const Lines lookupArm = {"String.cpy(SDB , \"Db1\");", "String.cpy(STbl, \"Tbl1\");",
                                 "String.combine(irda_obj_info, \"Lookup Database\", \".\" );",
                                 "String.combine(irda_obj_info, irda_obj_info, \"Items\");"};
        EXPECT_NE(std::search(menu.begin(), menu.end(), lookupArm.begin(), lookupArm.end()), menu.end());
        expectSoundProgram();
    }
}

TEST_F(SysMenuEvents, DeletionOfOneAndOfAllTables) {
    kit().Setting.W_Save_into_Different_Table = 1;
    outputForm(0, "A");
    outputForm(1, "B");
    lookup(2, "L");
    const Lines all = build();
    const Lines menu = handler(all, "pMenuDeleteTable");
    const Lines allArm = {
        "CASE pItemDeleteTable4:",
        "IF (Db.get_tbl_recordcount(\"Db0\",\"DT1\")>0)||(Db.get_tbl_recordcount(\"Db0\",\"DT2\")>0)||"
        "(Db.get_tbl_recordcount(\"Db1\",\"Tbl3\")>0) THEN",
        "Widget.JumpToScreen(pDeleteTable, pConfirm, 0);", "DeleteTableFlag = 0;", "ELSE", "System.beep(2048, 50);",
        "System.msleep(150);", "System.beep(2048, 50);", "END IF", "BREAK;"};
    EXPECT_NE(std::search(menu.begin(), menu.end(), allArm.begin(), allArm.end()), menu.end());
    const Lines third = {"CASE pItemDeleteTable3:", "IF Db.get_tbl_recordcount(\"Db1\",\"Tbl3\") > 0 THEN",
                         "Widget.JumpToScreen(pDeleteTable, pConfirm, 0);", "DeleteTableFlag = 13;", "ELSE"};
    EXPECT_NE(std::search(menu.begin(), menu.end(), third.begin(), third.end()), menu.end());
    const Lines confirm = handler(all, "pMenuConfirm");
    const Lines truncations = {"IF DeleteTableFlag == 0 THEN", "Db.truncate_tbl(\"Db0\", \"DT1\");",
                               "Db.truncate_tbl(\"Db0\", \"DT2\");", "Db.truncate_tbl(\"Db1\", \"Tbl3\");", "ELSE",
                               "IF DeleteTableFlag < 11 THEN"};
    EXPECT_NE(std::search(confirm.begin(), confirm.end(), truncations.begin(), truncations.end()), confirm.end());
    expectSoundProgram();

    // One table: no arm for all tables.
    kit() = KitProject{};
    kit().AppPath = app().string();
    outputForm(0, "A");
    const Lines one = handler(build(), "pMenuDeleteTable");
    EXPECT_EQ(std::count_if(one.begin(), one.end(), [](const std::string& s) { return s.rfind("CASE pItem", 0) == 0; }), 1);
}

TEST_F(SysMenuEvents, EmptyTableListAndScanMode) {
    for (int16_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        kit().Barcode.Scan_Mode = mode;
        const Lines all = build();
        const Lines confirm = handler(all, "pMenuConfirm");
        const Lines empty = {"CASE pItemConfirm1:", "IF DeleteTableFlag == 0 THEN", "ELSE"};
        EXPECT_NE(std::search(confirm.begin(), confirm.end(), empty.begin(), empty.end()), confirm.end());
        Lines esc = {"IF evKeyCode.scancode == key_esc THEN", "Widget.JumpToScreen(pScanTest, pReadingTest, 0);"};
        if (mode == 1) esc.insert(esc.begin() + 1, "System.set_scan_mode(3);");
        const Lines scan = handler(all, "pMainScanTest");
        EXPECT_NE(std::search(scan.begin(), scan.end(), esc.begin(), esc.end()), scan.end());
    }
}

TEST_F(SysMenuEvents, SecondBuildOverAReadOnlyFile) {
    corvane::test::ScopedPermissionChecks checks;
    kit().Setting.Selection = 1;
    build();
    fs::permissions(package("SysMnuEvent"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    kit().Setting.Selection = 0;
    const Lines all = build();
    EXPECT_TRUE(handler(all, "pMainPassword").empty());
}

TEST(ProgramChecker, FindsBrokenPrograms) {
    const std::string main = "INTEGER PDF1x;\nWIDGET pMain = Widget.CreateScreen(\"Main\");\n"
                             "WIDGET pMainMain = Widget.CreateMainScreen(pMain, 0, 0, 160, 106, 106);\n";
    const std::string sound = "EVENT pMainMain\nBEGIN\nSELECT System.event_type() IN\nCASE event_activate:\n"
                              "IF PDF1x == 1 THEN\nWidget.JumpToScreen(pMain, pMain, 1);\nEND IF\nBREAK;\nEND SELECT\nEND\n";
    struct Case {
        const char* name;
        std::string events;
        const char* problem;   // "" for none
    };
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = sound;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {"sound", sound, ""},
        {"missing END IF", replace("END IF\n", ""), "END SELECT without SELECT"},
        {"undeclared PDF7", replace("PDF1x", "PDF7"), "undeclared PDF7"},
        {"unclosed literal", replace("BREAK;", "String.cpy(STemp, \"abc);"), "string literal not closed"},
        {"jump to an undeclared screen", replace("pMain, pMain", "pMain, pNowhere"), "undeclared pNowhere"},
        {"unknown run-time call", replace("System.event_type", "System.event_kind"), "unknown run-time call"},
        {"unknown run-time name", replace("event_activate", "event_activated"), "undeclared event_activated"},
        {"END without BEGIN", sound + "END\n", "END without BEGIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problems = check_program({{"main.tpk", main, true}, {"Ev.tpk", c.events, false}});
        if (std::string(c.problem).empty()) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_FALSE(problems.empty());
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.find(c.problem) != std::string::npos; }))
            << problems.front();
    }
}

} // namespace
} // namespace generator::test
