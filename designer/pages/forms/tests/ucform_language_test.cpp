// Every caption and list entry of the form page comes from its own key of the language file: a file
// that gives each key a text of its own name shows that name everywhere.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "designer/pages/forms/tests/form_page_fixture.h"
#include "tests/support/TempDir.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

std::string Marked(const std::string& key) { return "<" + key + ">"; }

TEST_F(FormPage, EveryTextIsReadFromItsKey) {
    std::vector<std::string> formKeys = {
        "Frame Action", "Label Next", "Label Esc", "Label Record", "Frame Font", "Option Small Font1",
        "Option Large Font2", "Option Small Font3", "Option Large Font4", "Frame Time Stamp",
        "Option Time Stamp Item1", "Option Time Stamp Item2", "Option Time Stamp Item3", "Buttom Time Stamp Custom",
        "Frame Lookup", "OptionButton Lookup1", "Frame Branch", "Label FunKey", "Label Branch", "Label FN",
        "CommandButton More", "CommandButton Reset", "MSHFlexGrid Line", "MSHFlexGrid Data Type", "MSHFlexGrid Prompt",
        "MSHFlexGrid Input Type", "MSHFlexGrid Min Len", "MSHFlexGrid Max Len", "MSHFlexGrid Lookup",
        "Default Form Main", "Default Form Name", "ComboList Branch Disable", "ComboList Next/Esc Form"};
    for (int i = 0; i < 8; ++i) formKeys.push_back("ComboBox Record" + std::to_string(i));
    for (int i = 0; i < 15; ++i) formKeys.push_back("ComboBox Data Type" + std::to_string(i));
    for (int i = 0; i < 3; ++i) formKeys.push_back("ComboBox Input Type" + std::to_string(i));
    for (int i = 0; i < 25; ++i) formKeys.push_back("ComboBox Lookup" + std::to_string(i));

    corvane::test::TempDir dir;
    const auto lng = dir / "Keys.lng";
    {
        std::ofstream out(lng);
        out << "[Form]\n";
        for (const std::string& k : formKeys) out << k << "=" << Marked(k) << "\n";
        out << "[Menu]\nDefault Menu Name=<Menu>\n[Lookup Table]\nDefault Lookup Table Name=<Table>\n";
    }

    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        Open(type, 0, lng.string());
        const bool small16 = std::string(type) == kTypeS;
        struct Caption { forms::Control& c; std::string text; };
        const std::vector<Caption> captions = {
            {page->fraAction, Marked("Frame Action")},
            {page->lblNext, Marked("Label Next")},
            {page->lblEsc, Marked("Label Esc")},
            {page->lblRecord, Marked("Label Record")},
            {page->fraFont, Marked("Frame Font")},
            {page->opFont(0), Marked(small16 ? "Option Small Font1" : "Option Small Font3")},
            {page->opFont(1), Marked(small16 ? "Option Large Font2" : "Option Large Font4")},
            {page->fraTimeStamp, Marked("Frame Time Stamp")},
            {page->opTimeStamp(0), Marked("Option Time Stamp Item1")},
            {page->opTimeStamp(1), Marked("Option Time Stamp Item2")},
            {page->opTimeStamp(2), Marked("Option Time Stamp Item3")},
            {page->cmdTimestamp, Marked("Buttom Time Stamp Custom")},
            {page->fraLookup, Marked("Frame Lookup")},
            {page->opLookup(0), Marked("OptionButton Lookup1")},
            {page->opLookup(1), "<Table>  1"},
            {page->opLookup(2), "<Table>  2"},
            {page->opLookup(3), "<Table>  3"},
            {page->fraBranch, Marked("Frame Branch")},
            {page->lblFunKey, Marked("Label FunKey")},
            {page->lblBranch, Marked("Label Branch")},
            {page->lblFN(0), Marked("Label FN") + "  1"},
            {page->lblFN(3), Marked("Label FN") + "  4"},
            {page->btnMore(0), Marked("CommandButton More")},
            {page->btnMore(7), Marked("CommandButton More")},
            {page->btnInit, Marked("CommandButton Reset")},
        };
        for (const Caption& c : captions) EXPECT_EQ(c.c.Caption(), c.text) << c.c.Name() << " " << c.c.Index();
        const char* header[] = {"MSHFlexGrid Line",  "MSHFlexGrid Data Type", "MSHFlexGrid Prompt",
                                "MSHFlexGrid Input Type", "MSHFlexGrid Min Len", "MSHFlexGrid Max Len",
                                "MSHFlexGrid Lookup"};
        for (int col = 1; col <= 7; ++col) EXPECT_EQ(CellText(0, col), Marked(header[col - 1]));

        std::vector<std::string> gotoList{Marked("Default Form Main")};
        for (int n = 1; n <= 10; ++n) gotoList.push_back(Marked("Default Form Name") + "  " + std::to_string(n));
        for (int n = 1; n <= 10; ++n) gotoList.push_back("<Menu>  " + std::to_string(n));
        EXPECT_EQ(page->cmbEsc.items(), gotoList);
        EXPECT_EQ(page->cmbNext.items(), gotoList);
        std::vector<std::string> branches{Marked("ComboList Branch Disable")};
        for (int n = 1; n <= 10; ++n) branches.push_back(Marked("ComboList Next/Esc Form") + "  " + std::to_string(n));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(page->cmbFN(i).items(), branches) << i;

        auto keyed = [](const std::string& stem, int count) {
            std::vector<std::string> v;
            for (int i = 0; i < count; ++i) v.push_back(Marked(stem + std::to_string(i)));
            return v;
        };
        EXPECT_EQ(page->cmbRecord.items(), keyed("ComboBox Record", 8));
        EXPECT_EQ(page->cmbData.items(), keyed("ComboBox Data Type", 15));
        EXPECT_EQ(page->cmbInput.items(), keyed("ComboBox Input Type", 3));

        // The signed lookup fields of an Integer line.
        s.SX.Lookup[0].Number_of_Fields = 2;
        F().Lookup = 1;
        StoreLine(0, FdtInteger);
        Cell(1, 7);
        ASSERT_TRUE(page->cmbLookup.Visible());
        EXPECT_EQ(page->cmbLookup.items(), keyed("ComboBox Lookup", 25));
        TearDown();
    }
}

} // namespace
