// The wireless form page hosted by the main window: reset of a used form, the node's look, and a
// refusal of the form check that shows the tidied form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designer/pages/wireless/tests/hosted_wireless.h"
#include "designer/pages/wireless/ucwform.h"
#include "designer/project/defaults_w.h"
#include "platform/forms/test.h"

namespace designer::wireless_tests {
namespace {

class HostedWFormPage : public HostedWirelessPage<ucWForm, PageId::ucWForm> {
protected:
    std::unique_ptr<ScopedPageFactory> menu = Standin(PageId::ucWMenu);
};

TEST_F(HostedWFormPage, ResetOfAUsedForm) {
    Start(kTypeSWlan);
    ASSERT_NE(dynamic_cast<ucWForm*>(&win->page(PageId::ucWForm)), nullptr) << "the real page replaces the stand-in";
    ChooseNode("Form2");
    ucWForm& p = Page();
    EXPECT_EQ(p.Form_Index, 1);
    ft::clickCell(p.MSHFgd, 1, 2);
    ft::choose(p.cmbData, WdtText);
    EXPECT_TRUE(Bold(TreeNode("Form2")));
    ft::clickCell(p.MSHFgd, 1, 3);
    ft::type(*win, "Qty");
    TreeNode("Form2").setText("Orders");
    s.PjtModified = 0;

    ft::click(p.btnInit);
    // WFormInit writes into the project itself. So the page's result is set aside, the defaults
    // are built in its place and copied out, and the result is put back before the comparison.
    WFormRecord fresh{};
    {
        const WFormRecord kept = s.W.Form[1];
        WFormInit(s, 1);
        fresh = s.W.Form[1];
        s.W.Form[1] = kept;
    }
    EXPECT_EQ(std::memcmp(&s.W.Form[1], &fresh, sizeof fresh), 0);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(s.FormUsed[1], 0);
    EXPECT_FALSE(Bold(TreeNode("Form2")));
    EXPECT_EQ(TreeNode("Form2").Text(), "Form 2");
    EXPECT_EQ(p.MSHFgd.TextMatrix(1, 2), "Null");

    ft::clickCell(p.MSHFgd, 3, 2);
    ft::choose(p.cmbData, WdtText);
    EXPECT_TRUE(Bold(TreeNode("Form2"))) << "the next line chosen makes the form used again";
}

TEST_F(HostedWFormPage, RefusalShowsTheTidiedForm) {
    Start(kTypeSWlan);
    ChooseNode("Form1");
    ucWForm& p = Page();
    ft::clickCell(p.MSHFgd, 2, 2);
    ft::choose(p.cmbData, WdtText); // no prompt: incomplete
    ft::clickCell(p.MSHFgd, 1, 2);
    s.W.Form[0].Max_Len[0] = 9; // a Null line with a stray byte
    // Leaving the page and choosing the node again binds it to the byte written directly above.
    ft::focus(win->TreeView1);
    ChooseNode("Form1");
    services.messages.clear();
    EXPECT_FALSE(Validate());
    EXPECT_EQ(LastMessage(), "Form1 was setted incompletely at Line2.\r\nDownload Program or DataLoomcraft can't open.");
    EXPECT_EQ(s.W.Form[0].Max_Len[0], 50);
    EXPECT_EQ(p.MSHFgd.TextMatrix(1, 6), "50") << "the page shows the tidied form";
}

} // namespace
} // namespace designer::wireless_tests
