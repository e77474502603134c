// The form page hosted by the main window: the tree shows what the page reports and "Reset All
// Fields" goes through the window.
#include "designer/pages/forms/tests/hosted_fixture.h"

namespace designer::formpage_tests {
namespace {

TEST_F(HostedFormPage, TreeFollowsTheFirstAndLastUsedLineAndReset) {
    Start(kTypeS);
    ASSERT_NE(dynamic_cast<ucForm*>(&win->page(PageId::ucForm)), nullptr) << "the real page replaces the stand-in";
    ChooseForm(3);
    ucForm& p = Page();
    EXPECT_EQ(p.Form_Index, 2);
    EXPECT_EQ(win->ShownPage, &p);
    EXPECT_EQ(p.fra.Caption(), FormNode(3).Text());
    EXPECT_FALSE(Bold(FormNode(3)));

    ft::clickCell(p.MSHFgd, 2, 2);
    ft::choose(p.cmbData, FdtText);
    EXPECT_TRUE(Bold(FormNode(3)));
    EXPECT_EQ(s.FormUsed[2], 1);

    ft::clickCell(p.MSHFgd, 2, 3);
    ft::type(*win, "Item");
    EXPECT_EQ(s.SX.Form[2].Prompt[1].text(), "Item");

    s.PjtModified = 0;
    ft::click(p.btnInit);
    EXPECT_FALSE(Bold(FormNode(3)));
    EXPECT_EQ(s.FormUsed[2], 0);
    EXPECT_EQ(s.SX.Form[2].Data_Type[1], FdtNull);
    EXPECT_EQ(s.SX.Form[2].Prompt[1].text(), "");
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(p.MSHFgd.TextMatrix(2, 2), "Null") << "the window rebinds the page";
}

} // namespace
} // namespace designer::formpage_tests
