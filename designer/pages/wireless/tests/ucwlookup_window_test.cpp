// The wireless lookup page hosted by the main window: the tree node follows the count, the check
// before a hand-over over projects whose tables were made on the page, and a carriage return
// typed as the delimiter never reaches a file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include "designer/pages/wireless/tests/hosted_wireless.h"
#include "designer/pages/wireless/ucwlookup.h"
#include "platform/forms/test.h"
#include "tests/peers/template_acceptance.h"
#include "tests/support/Files.h"

namespace designer::wireless_tests {
namespace {

class HostedWLookupPage : public HostedWirelessPage<ucWLookup, PageId::ucWLookup> {
protected:
    std::unique_ptr<ScopedPageFactory> menu = Standin(PageId::ucWMenu), form = Standin(PageId::ucWForm);

    StandinControls& FormCheck() { return *AsStandin(win->page(PageId::ucWForm)); }
    std::string LookupBlock(int t) {
        return std::string(reinterpret_cast<const char*>(&s.W.Lookup[t]), sizeof(WLookupRecord));
    }
    // A table made on the page: count, then per field a type, a name and a length.
    struct Field {
        int type;
        std::string name;
        std::string length; // "" leaves it as the page shows it
    };
    void MakeTable(int t, const std::string& count, const std::vector<Field>& fields) {
        ChooseNode("Lookup" + std::to_string(t + 1));
        ucWLookup& p = Page();
        Type(p.txtNumber, count);
        int row = 1;
        for (const Field& f : fields) {
            ft::clickCell(p.MSHFgd, row, 1);
            ft::choose(p.cmbDataType, f.type);
            ft::clickCell(p.MSHFgd, row, 2);
            ft::type(*win, f.name);
            if (!f.length.empty()) {
                ft::clickCell(p.MSHFgd, row, 3);
                ft::paste(*win, f.length);
            }
            ++row;
        }
        ft::focus(win->TreeView1);
    }
};

TEST_F(HostedWLookupPage, NodeFollowsTheCount) {
    Start(kTypeSWlan);
    ASSERT_NE(dynamic_cast<ucWLookup*>(&win->page(PageId::ucWLookup)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("Lookup2");
    ucWLookup& p = Page();
    EXPECT_EQ(p.Lookup_Index, 1);
    EXPECT_EQ(p.fra.Caption(), TreeNode("Lookup2").Text());
    EXPECT_FALSE(Bold(TreeNode("Lookup2")));
    Type(p.txtNumber, "2");
    EXPECT_TRUE(Bold(TreeNode("Lookup2")));
    EXPECT_EQ(s.LookupUsed[1], 2);
    Type(p.txtNumber, "\b");
    EXPECT_FALSE(Bold(TreeNode("Lookup2")));
}

TEST_F(HostedWLookupPage, CheckBeforeAHandOver) {
    struct Case {
        const char* what;
        std::function<void()> make;
        bool accepted;
        std::string message;
    };
    const Case cases[] = {
        {"two complete tables",
         [this] {
             MakeTable(0, "2", {{1, "Code", "6"}, {0, "Name", "20"}});
             MakeTable(2, "3", {{0, "A", ""}, {4, "B", ""}, {2, "C", "8"}});
         },
         true, ""},
        {"fields dropped by a lower count",
         [this] {
             MakeTable(1, "4", {{0, "A", ""}, {0, "B", ""}, {0, "C", ""}, {0, "D", ""}});
             ucWLookup& p = Page();
             ChooseNode("Lookup2");
             Type(p.txtNumber, "2");
         },
         true, ""},
        {"key beyond the count after lowering it",
         [this] {
             MakeTable(0, "3", {{4, "A", ""}, {0, "B", ""}, {0, "C", ""}});
             ucWLookup& p = Page();
             ChooseNode("Lookup1");
             ft::clickCell(p.MSHFgd, 3, 4);
             ft::click(p.opPrimary(2));
             Type(p.txtNumber, "2");
         },
         true, ""},
        {"the third field of table 2 unnamed",
         [this] {
             MakeTable(0, "1", {{0, "A", ""}});
             MakeTable(1, "3", {{0, "A", ""}, {0, "B", ""}});
         },
         false, "Tbl2 was setted incompletely at Field3.\r\nDownload Program or DataLoomcraft can't open."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win.reset();
        Start(kTypeSWlan);
        c.make();
        services.messages.clear();
        s.PjtModified = 0;
        EXPECT_EQ(Validate(), c.accepted);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(s.PjtModified, 0);
        if (!c.accepted) continue;
        for (int t = 0; t < 3; ++t) EXPECT_NE(peers::LookupResult(LookupBlock(t)), 2) << "table " << t + 1;
        // With a form that uses the first table, the manager takes the whole template.
        WFormRecord& form1 = s.W.Form[0];
        form1.Lookup = 0;
        form1.Data_Type[0] = WdtText;
        form1.Lookup_Field[0] = 1;
        form1.Number_of_Fields = 1;
        s.FormUsed[0] = 1;
        const auto file = tmp / "Checked.crw";
        services.answerFile(file.string());
        win->menuSaveas.userChoose();
        const peers::TemplateVerdict v = peers::CheckTemplate(corvane::test::readText(file));
        EXPECT_TRUE(v.accepted) << v.reason;
        EXPECT_GE(v.lookupCount, 1);
    }
}

TEST_F(HostedWLookupPage, CheckResultsInTheFile) {
    Start(kTypeSWlan);
    MakeTable(0, "3", {{4, "A", ""}, {0, "B", ""}, {0, "C", ""}});
    ChooseNode("Lookup1");
    ucWLookup& p = Page();
    ft::clickCell(p.MSHFgd, 3, 4);
    ft::click(p.opPrimary(2));
    Type(p.txtNumber, "2"); // the key on field 3 is now beyond the count
    ASSERT_EQ(s.W.Lookup[0].Primary_Key, 2);
    ASSERT_TRUE(Validate());
    EXPECT_EQ(s.W.Lookup[0].Primary_Key, 1) << "the first used field that is not boolean";
    EXPECT_EQ(s.W.Lookup[0].FieldName[2].text(), "");
    EXPECT_EQ(p.txtNumber.Text(), "2") << "the shown table was redisplayed";

    // A refusal of the form check after the tables: the tables stay tidied, the answer is False.
    FormCheck().beforeWriteResult = false;
    EXPECT_FALSE(Validate());
}

TEST_F(HostedWLookupPage, CarriageReturnTypedAndSavedAtOnce) {
    Start(kTypeSWlan);
    MakeTable(0, "1", {{0, "A", ""}});
    ChooseNode("Lookup1");
    ucWLookup& p = Page();
    Type(p.txtValue, "13");
    ASSERT_EQ(s.W.Lookup[0].Delimiter, 13);
    services.messages.clear();
    const auto file = tmp / "Saved.crw";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.front().request.prompt, "Invalid Value!");
    EXPECT_EQ(s.W.Lookup[0].Delimiter, 44);
    // The save stops at the refusal; saved again, the file holds the comma.
    services.answerFile(file.string());
    ft::focus(win->TreeView1);
    win->menuSaveas.userChoose();
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string bytes = corvane::test::readText(file);
    ASSERT_EQ(bytes.size(), kWRecordSize);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3093 + 2]), 44);
}

} // namespace
} // namespace designer::wireless_tests
