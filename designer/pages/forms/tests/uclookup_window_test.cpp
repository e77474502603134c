// The lookup page hosted by the main window: saved tables read back with the layout the save
// writes, the tree node follows the field count, the start-up page hears of every stored count,
// and a carriage return in the code box stops a save.
#include <filesystem>
#include <memory>
#include <string>

#include "designer/pages/forms/tests/lookup_page_fixture.h"
#include "designer/pages/registry.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "platform/forms/test.h"

namespace designer::lookuppage_tests {
namespace {

class HostedLookupPage : public pagetest::HostedPageFixture<ucLookup, PageId::ucLookup> {
protected:
    // The start-up slot holds a recording page, so that the count of SetLookupPromt is the page's.
    ScopedPageFactory startup{PageId::ucStartup, [] { return std::make_unique<RecordingStartup>(); }};
    int Prompts() { return dynamic_cast<RecordingStartup&>(win->page(PageId::ucStartup)).lookupPrompts; }

    void Type(forms::Control& c, const std::string& text) {
        ft::focus(c);
        ft::type(*win, text);
    }
    void PasteInCell(int row, int col, const std::string& text) {
        ft::clickCell(Page().MSHFgd, row, col);
        ft::paste(*win, text);
    }
};

TEST_F(HostedLookupPage, FixedAndDelimitedTablesSaveAndReopen) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucLookup*>(&win->page(PageId::ucLookup)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("Lookup1");
    ucLookup& p = Page();
    EXPECT_EQ(p.Lookup_Index, 0);
    EXPECT_EQ(p.fra.Caption(), TreeNode("Lookup1").Text());
    EXPECT_FALSE(Bold(TreeNode("Lookup1")));
    const int before = Prompts();

    Type(p.txtNumber, "2");
    EXPECT_TRUE(Bold(TreeNode("Lookup1")));
    EXPECT_EQ(Prompts(), before + 1);
    PasteInCell(1, 2, "10");
    PasteInCell(2, 1, "11");
    PasteInCell(2, 2, "5");
    EXPECT_EQ(s.SX.Lookup[0].RecordLength, 16);

    ChooseNode("Lookup2");
    EXPECT_EQ(p.Lookup_Index, 1);
    Type(p.txtNumber, "3");
    EXPECT_EQ(Prompts(), before + 2);
    ft::click(p.optField(1));
    Type(p.txtValue, "59");
    PasteInCell(1, 2, "10");
    PasteInCell(2, 2, "5");
    PasteInCell(3, 2, "3");
    EXPECT_TRUE(Bold(TreeNode("Lookup2")));

    const auto file = tmp / "Lookups.crv";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(s.PjtModified, 0);

    s.SX.Lookup[0] = {};
    s.SX.Lookup[1] = {};
    services.answerFile(file.string());
    win->menuOpen.userChoose();
    const SXLookupRecord& fixed = s.SX.Lookup[0];
    EXPECT_EQ(fixed.Number_of_Fields, 2);
    EXPECT_EQ(fixed.Delimiter, 0);
    EXPECT_EQ(fixed.FieldOffset[0], 1);
    EXPECT_EQ(fixed.FieldOffset[1], 11);
    EXPECT_EQ(fixed.FieldLength[1], 5);
    EXPECT_EQ(fixed.RecordLength, 16);
    const SXLookupRecord& delimited = s.SX.Lookup[1];
    EXPECT_EQ(delimited.Number_of_Fields, 3);
    EXPECT_EQ(delimited.Delimiter, 59);
    EXPECT_EQ(delimited.FieldOffset[0], 1);
    EXPECT_EQ(delimited.FieldOffset[1], 12);
    EXPECT_EQ(delimited.FieldOffset[2], 18);
    EXPECT_EQ(delimited.RecordLength, 10 + 5 + 3 + 2);
    EXPECT_TRUE(Bold(TreeNode("Lookup1")));
    EXPECT_TRUE(Bold(TreeNode("Lookup2")));
    EXPECT_FALSE(Bold(TreeNode("Lookup3")));

    ChooseNode("Lookup2");
    EXPECT_TRUE(p.optField(1).Value());
    EXPECT_EQ(p.txtChar.Text(), ";");
    EXPECT_EQ(p.MSHFgd.TextMatrix(3, 1), "18");
    EXPECT_EQ(s.PjtModified, 0);

    // Emptying the count greys the node and tells the start-up page.
    const int prompts = Prompts();
    Type(p.txtNumber, "\b");
    EXPECT_FALSE(Bold(TreeNode("Lookup2")));
    EXPECT_EQ(Prompts(), prompts + 1);
}

TEST_F(HostedLookupPage, CarriageReturnInTheCodeBoxStopsASave) {
    Start(kTypeS);
    s.SX.Lookup[0].Number_of_Fields = 1;
    s.SX.Lookup[0].Delimiter = 59;
    ChooseNode("Lookup1");
    ucLookup& p = Page();
    Type(p.txtValue, "13");
    ASSERT_EQ(s.SX.Lookup[0].Delimiter, 13);
    services.messages.clear();
    const auto file = tmp / "Refused.crv";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_FALSE(services.messages.empty());
    EXPECT_EQ(services.messages.front().request.prompt, "Invalid Value!");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(s.SX.Lookup[0].Delimiter, 44);
    EXPECT_EQ(win->ActiveControl(), &p.txtValue);
    EXPECT_EQ(s.PjtModified, 1);
}

// The switch to "Delimiter:" may give a record the save cannot write: the page leaves that to the
// save, which names the table and writes nothing.
TEST_F(HostedLookupPage, DelimitedRecordPast255IsLeftToTheSave) {
    Start(kTypeS);
    SXLookupRecord& t = s.SX.Lookup[2];
    t.Number_of_Fields = 2;
    t.FieldOffset[1] = 201;
    t.FieldLength[0] = 200;
    t.FieldLength[1] = 55; // 200 + 1 + 55 = 256 once delimited
    ChooseNode("Lookup3");
    ucLookup& p = Page();
    ft::click(p.optField(1));
    ASSERT_EQ(t.Delimiter, 44);
    services.messages.clear();
    const auto file = tmp / "TooLong.crv";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_FALSE(services.messages.empty());
    EXPECT_NE(services.messages.back().request.prompt.find("lookup table 3"), std::string::npos)
        << services.messages.back().request.prompt;
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(t.FieldOffset[1], 201);
    EXPECT_EQ(s.PjtModified, 1);
}

} // namespace
} // namespace designer::lookuppage_tests
