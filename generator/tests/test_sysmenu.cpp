// System screen widgets: whole files for three projects, the edge cases, and the table list.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "generator/tests/maketpk_fixture.h"
#include "generator/tests/sysmenu_projects.h"

namespace generator::test {
namespace {

using namespace sysmenu;

struct Project {
    const char* golden;
    std::function<void()> set;
    std::vector<int16_t> tables;   // TableOfItem[1..TableItemCount] after the run
};
void PrintTo(const Project& p, std::ostream* os) { *os << p.golden; }

class SysMenuFile : public MakeTpkTest, public ::testing::WithParamInterface<Project> {};

TEST_P(SysMenuFile, EveryByte) {
    prompts();
    GetParam().set();
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(package("SysMnuWidget")), slurp(fs::path(GOLDEN_DIR) / GetParam().golden));
    std::vector<int16_t> tables(kit().TableOfItem + 1, kit().TableOfItem + 1 + kit().TableItemCount);
    EXPECT_EQ(tables, GetParam().tables);
}

INSTANTIATE_TEST_SUITE_P(
    Projects, SysMenuFile,
    ::testing::Values(
        Project{"sysmenu_a.tpk", projectA, {}},
        Project{"sysmenu_b.tpk", projectB, {1, 3, 11, 12}},
        Project{"sysmenu_c.tpk", projectC, {1}}),
    [](const ::testing::TestParamInfo<Project>& i) { return std::string(i.param.golden).substr(0, 9); });

struct Edge {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};
void PrintTo(const Edge& e, std::ostream* os) { *os << e.name; }

class SysMenuEdges : public MakeTpkTest, public ::testing::WithParamInterface<Edge> {};

TEST_P(SysMenuEdges, Text) {
    GetParam().set();
    ASSERT_TRUE(run());
    const std::string text = slurp(package("SysMnuWidget"));
    for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s;
    for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SysMenuEdges,
    ::testing::Values(
        Edge{"FirstTwoLines", [] {}, {"/*****Main set****/\n/*****Welcome*****/\r\nWIDGET pMainWelcome="}, {}},
        Edge{"OnlyBit8",
             [] { kit().Setting.Selection = 256; },
             {"WIDGET pItemSystemSettings8 = Widget.AddMenuItem(pMenuSystemSettings, 0, 98, 160, 14, \"\", 56, 0);\n",
              "\"RecordPrompt\");\n", "\"LCDBacklight\");\r\n", "\"SystemSettings\");\r\n",
              "/***********Password********************/\n"},
             {"\"RecordDeletion\""}},
        Edge{"BitsAbove9Protect Nothing",
             [] { kit().Setting.Selection = static_cast<int32_t>(0xFFFFFC00u); },
             {"\"SystemSettings\");\r\n", "\"DeleteTable\");\r\n", "\"SetDateTime\");\r\n", "\"LCDBacklight\");\r\n",
              "\"IrDASwitch\");\r\n", "\"KeypadTone\");\n", "\"UploadData\");\n", "\"DownloadData\");\n",
              "\"RecordDeletion\");\n", "\"RecordPrompt\");\n"},
             {"pMainPassword", "/***********Password"}},
        Edge{"AuthDirectlyAfterConfirm",
             [] { kit().Startup.AuthEnabled = 0; },
             {"\"DeleteDataPrompt\");\r\n\r\n/*****Auth*****/\nWIDGET pMainAuth="}, {}},
        Edge{"NoAuth",
             [] { kit().Startup.AuthEnabled = 5; },
             {"\"DeleteDataPrompt\");\r\n\r\n/*****IrDA Zerva*****/\n"}, {"pAuth"}},
        Edge{"PartsThreeTableExample",
             [] {
                 kit().Setting.W_Save_into_Different_Table = 1;
                 savingForm(0, "One", 0, 0);
                 savingForm(2, "Three", 2, 0);
                 lookup(1, "Look", {"F"});
             },
             {"WIDGET pItemBrowseData1=Widget.AddMenuItem(pMenuBrowseData,0,0,160,14,\"One Data\",49,0);\r\n"
              "WIDGET pItemBrowseData2=Widget.AddMenuItem(pMenuBrowseData,0,14,160,14,\"Three Data\",50,0);\r\n"
              "WIDGET pItemBrowseData3=Widget.AddMenuItem(pMenuBrowseData,0,28,160,14,\"Look\",51,0);\r\n\r\n",
              "WIDGET pItemDeleteTable3=Widget.AddMenuItem(pMenuDeleteTable,0,28,160,14,\"Look\",51,0);\r\n"
              "WIDGET pItemDeleteTable4=Widget.AddMenuItem(pMenuDeleteTable,0,42,160,14,\"All Tables\",52,0);\r\n\r\n",
              "WIDGET pItemKBWUploadData2 = Widget.AddMenuItem(pMenuKBWUploadData, 0, 14, 160, 14, \"Three Data\", 50, 0);\n",
              "WIDGET pItemDownloadLookup3 = Widget.AddMenuItem(pMenuDownloadLookup, 0, 28, 160, 14, \"Look\", 51, 0);\n"},
             {"No table"}},
        Edge{"SingleTableHasNoAllTables",
             [] {
                 kit().Setting.W_Save_into_Different_Table = 0;
                 savingForm(4, "Only", 0, 0);
             },
             {"WIDGET pItemDeleteTable1=Widget.AddMenuItem(pMenuDeleteTable,0,0,160,14,\"Data Table\",49,0);\r\n\r\n"},
             {"All Tables", "Only Data"}},
        Edge{"FormsWithoutATable",
             [] {
                 kit().Setting.W_Save_into_Different_Table = 1;
                 savingForm(0, "Passes on", 1, 0);
                 savingForm(1, "Carries", 3, 0);
                 kit().Forms[2].FormName = "No input";
                 kit().Forms[2].Lines[0].Data_Type = 4;
             },
             {"WIDGET pMainDeleteTable=Widget.CreateMainScreen(pDeleteTable,0,0,160,240,120);\r\n"
              "Widget.CreateLabel(pMainDeleteTable,17,14,160,14,\"No table in KT7400!\",\"couriernew8b.tfn\",0);\r\n"
              "Widget.CreateLabel(pMainDeleteTable,17,42,160,14,\"[ Esc ] to return\",\"couriernew8b.tfn\",0);\r\n\r\n",
              "Widget.CreateLabel(pMainBrowseData, 17, 49, 160, 14, \"[ Esc ] to return\", \"couriernew8b.tfn\", 0);\n\r\n"},
             {"Passes on", "Carries", "No input"}},
        Edge{"EightFieldLookupRows",
             [] { lookup(2, "Big", {"a", "b", "c", "d", "e", "f", "g", "h\"q"}); },
             {"WIDGET pMainLookupTable3=Widget.CreateMainScreen(pLookupTable3,0,14,160,92*2,92);\r\n",
              "Widget.CreateLabel(pMainLookupTable3,0,105,56,14,\"h\\\"q:\",\"couriernew8b.tfn\",0);\r\n"
              "WIDGET pInput8LookupTable3=Widget.CreateInput(pMainLookupTable3,56,105,104,13,289,1,14,0,50,\"\",\"\","
              "\"couriernew8b.tfn\",0,7);\n"
              "WIDGET pVarLblBLookupTable3=Widget.CreateVarLabel(pOLBtmLookupTable3,0,0,160,14,\"\",\"couriernew8b.tfn\",0);\r\n\r\n"},
             {"pLookupTable1", "pLookupTable2"}},
        Edge{"EmptyPromptsKeepTheirItems", [] {},
             {"WIDGET pItemLCDBacklight3=Widget.AddMenuItem(pMenuLCDBacklight,0,56,160,14,\"\",51,0);\r\n",
              "WIDGET pItemUploadData4 = Widget.AddMenuItem(pMenuUploadData, 0, 70, 160, 14, \"\", 52, 0);\n"},
             {}}),
    [](const ::testing::TestParamInfo<Edge>& i) {
        std::string n = i.param.name;
        std::erase(n, ' ');
        return n;
    });

TEST_F(MakeTpkTest, TableListIsBuiltWhenItsFileCannotBe) {
    kit().Setting.W_Save_into_Different_Table = 1;
    savingForm(3, "Four", 0, 0);
    lookup(2, "Look", {"F"});
    kit().TableItemCount = 9;   // an earlier project's list
    fs::remove_all(out() / "packages");
    EXPECT_FALSE(run());
    // The form writer could not open its file either, so the form has no first input line.
    EXPECT_EQ(kit().TableItemCount, 1);
    EXPECT_EQ(kit().TableOfItem[1], 13);

    fs::create_directories(out() / "packages");
    ASSERT_TRUE(run());
    EXPECT_EQ(kit().TableItemCount, 2);
    EXPECT_EQ(kit().TableOfItem[1], 4);
    EXPECT_EQ(kit().TableOfItem[2], 13);
}

} // namespace
} // namespace generator::test
