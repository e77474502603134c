// The system pages hosted by the main window: the tree node follows the pages' UsedChange, and a
// click on the node shows the page as the window does.
#include "designer/pages/system/tests/hosted_fixture.h"

namespace designer::systempage_tests {
namespace {

TEST_F(HostedSecurityPage, NodeTurnsBoldOnAnEditAndGreyOnBinding) {
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        Start(type);
        ASSERT_NE(dynamic_cast<ucSecurity*>(&win->page(PageId::ucSecurity)), nullptr) << "the real page replaces the stand-in";
        ChooseNode("Sec");
        ucSecurity& p = Page();
        EXPECT_EQ(win->ShownPage, &p);
        EXPECT_FALSE(Bold(TreeNode("Sec")));
        EXPECT_EQ(s.PjtModified, 0);

        ft::focus(p.txtpwd);
        ft::type(*win, "9x");
        EXPECT_TRUE(Bold(TreeNode("Sec")));
        ft::click(p.chkSec(0));
        EXPECT_EQ(s.SX.Startup.SecurityFlags[0], 1);
        EXPECT_EQ(s.PjtModified, 1);

        // Choosing the node again does not bind: the page keeps its state and the node its look.
        ChooseNode("Init");
        ChooseNode("Sec");
        EXPECT_TRUE(Bold(TreeNode("Sec")));
        EXPECT_EQ(p.txtpwd.Text(), "9x");
        EXPECT_FALSE(p.chkSec(3).Enabled());

        // Binding (as after an open) turns it grey again, and with item 1 ticked Tab from item 3
        // reaches the tree.
        p.BindValue();
        EXPECT_FALSE(Bold(TreeNode("Sec")));
        ft::focus(p.chkSec(2));
        ft::tab(*win);
        EXPECT_EQ(win->ActiveControl(), &win->TreeView1);
        win.reset();
        forms::resetInstances();
    }
}

} // namespace
} // namespace designer::systempage_tests

namespace designer::systempage_tests {
namespace {

TEST_F(HostedFunKeyPage, AClickOnTheNodeRebindsThePage) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucFunKey*>(&win->page(PageId::ucFunKey)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("FunKey");
    ucFunKey& p = Page();
    EXPECT_EQ(win->ShownPage, &p);
    EXPECT_FALSE(Bold(TreeNode("FunKey")));

    ft::click(p.chkFunkey);
    ft::focus(p.cmbFunkey(1));
    ft::choose(p.cmbFunkey(1), 3);
    EXPECT_TRUE(Bold(TreeNode("FunKey")));
    EXPECT_EQ(s.SX.Startup.FunctionKeyMap[1], 3);
    EXPECT_TRUE(p.cmbFunkey(1).Enabled());

    // A form starts branching on FN+2: the next click on the node binds again, greys the node and
    // locks the row, whose function stays stored.
    s.SX.Form[4].FNBranch[1] = 2;
    ChooseNode("Sec");
    ChooseNode("FunKey");
    EXPECT_FALSE(Bold(TreeNode("FunKey")));
    EXPECT_FALSE(p.cmbFunkey(1).Enabled());
    EXPECT_EQ(p.cmbFunkey(1).ListIndex(), 3);
    EXPECT_EQ(s.SX.Startup.FunctionKeyMap[1], 3);

    ft::focus(p.cmbFunkey(6));
    ft::tab(*win);
    EXPECT_EQ(win->ActiveControl(), &win->TreeView1);
}

} // namespace
} // namespace designer::systempage_tests
