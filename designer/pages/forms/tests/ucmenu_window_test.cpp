// The menu page hosted by the main window: the tree node follows the page's used count, and what
// the page stores is what a saved project reads back.
#include <cstring>
#include <string>

#include "designer/pages/forms/ucmenu.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "platform/forms/test.h"

namespace designer {
namespace {

namespace ft = forms::test;

class HostedMenuPage : public pagetest::HostedPageFixture<ucMenu, PageId::ucMenu> {};

std::string MenuBytes(const SXMenuRecord& m) { return std::string(reinterpret_cast<const char*>(&m), sizeof m); }

TEST_F(HostedMenuPage, EditSaveAndReopen) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucMenu*>(&win->page(PageId::ucMenu)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("Menu2");
    ucMenu& p = Page();
    EXPECT_EQ(p.Menu_Index, 1);
    EXPECT_EQ(win->ShownPage, &p);
    EXPECT_EQ(p.fra.Caption(), TreeNode("Menu2").Text());
    EXPECT_FALSE(Bold(TreeNode("Menu2")));

    ft::clickCell(p.MSHFgd, 1, 2);
    ft::type(*win, "Receive");
    EXPECT_TRUE(Bold(TreeNode("Menu2")));
    ft::tab(*win);
    ASSERT_TRUE(p.cmbGoto.Visible());
    ft::choose(p.cmbGoto, 3);
    ft::click(p.chkMenu);
    ft::type(*win, "Stock");
    ft::click(p.opFont(1));
    ft::click(p.chkSaveSelItem);
    ft::click(p.chkSavedata);
    const std::string edited = MenuBytes(s.SX.Menu[1]);
    EXPECT_EQ(s.SX.Menu[1].Item_Caption[0].text(), "Receive");
    EXPECT_EQ(s.SX.Menu[1].Goto_Widget[0], 3);
    EXPECT_EQ(s.SX.Menu[1].PassDown, 1);
    EXPECT_EQ(s.PjtModified, 1);

    const auto file = tmp / "Menus.crv";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_EQ(s.PjtModified, 0);

    // Clearing the only item in the window greys the node; a reopened file brings it back.
    ft::clickCell(p.MSHFgd, 1, 2);
    ft::type(*win, "\b");
    EXPECT_FALSE(Bold(TreeNode("Menu2")));
    EXPECT_EQ(s.MenuUsed[1], 0);
    services.answerMessage(forms::mb::No); // drop the change
    services.answerFile(file.string());
    win->menuOpen.userChoose();
    EXPECT_EQ(MenuBytes(s.SX.Menu[1]), edited);
    EXPECT_EQ(s.SX.Startup.SaveDataPerForm, 1);
    EXPECT_TRUE(Bold(TreeNode("Menu2")));
    EXPECT_FALSE(Bold(TreeNode("Menu1")));
    ChooseNode("Menu2");
    EXPECT_EQ(p.MSHFgd.TextMatrix(1, 2), "Receive");
    EXPECT_EQ(p.MSHFgd.TextMatrix(1, 3), "Form  3");
    EXPECT_EQ(p.txtMenu.Text(), "Stock");
    EXPECT_TRUE(p.opFont(1).Value());
    EXPECT_EQ(s.PjtModified, 0);
}

// A damaged file's out-of-range bytes bind without a crash and are saved back as they were.
TEST_F(HostedMenuPage, DamagedBytesSaveBackUnchanged) {
    Start(kTypeS);
    SXMenuRecord& m = s.SX.Menu[0];
    m.Esc = 77;
    m.Goto_Widget[2] = 200;
    m.SaveCaption = 4;
    m.W_Menu_Caption = 2;
    const std::string damaged = MenuBytes(m);
    ChooseNode("Menu1");
    const auto file = tmp / "Damaged.crv";
    services.answerFile(file.string());
    win->menuSaveas.userChoose();
    ASSERT_EQ(s.PjtModified, 0);
    services.answerFile(file.string());
    win->menuOpen.userChoose();
    EXPECT_EQ(MenuBytes(s.SX.Menu[0]), damaged);
    ChooseNode("Menu1");
    EXPECT_EQ(Page().cmbEsc.ListIndex(), -1);
    EXPECT_EQ(Page().MSHFgd.TextMatrix(3, 3), "");
    EXPECT_TRUE(services.errors.empty());
}

} // namespace
} // namespace designer
