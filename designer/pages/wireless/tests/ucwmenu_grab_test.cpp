// Pictures of the wireless user menu page with a caption and items, in both fonts, through the
// Qt bridge (offscreen).
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/ucwmenu.h"

#include <QCheckBox>
#include <QLineEdit>

namespace designer {
namespace {

// The empty body is enough: the base supplies the hosted window and its page, and GrabbedWMenuPage
// wraps this fixture to add the picture taking.
class HostedWMenuPage : public pagetest::HostedPageFixture<ucWMenu, PageId::ucWMenu> {};
class GrabbedWMenuPage : public pagetest::Pictured<HostedWMenuPage> {};

TEST_F(GrabbedWMenuPage, PicturesInBothFonts) {
    for (int font : {0, 1}) {
        // Dropping the window first makes the second pass draw a newly started one instead of the
        // small-font window.
        win.reset();
        Start(kTypeSWlan);
        // The record is filled before the node is chosen, so the page shows these values by
        // binding them; no edit takes place, and PjtModified must still be 0 at the end.
        WStartupBlock& m = s.W.Startup;
        m.Font = std::uint8_t(font);
        m.W_Menu_Caption = 1;
        m.Menu_Caption.set("Warehouse");
        const char* items[] = {"1.Receive", "2.Pick", "3.Count", "4.Ship"};
        for (int n = 0; n < 4; ++n) {
            m.Item_Caption[n].set(items[n]);
            m.Goto_Widget[n] = std::uint8_t(n + 1);
        }
        ChooseNode("M");
        GrabWindow(font == 0 ? "ucwmenu-small.png" : "ucwmenu-large.png");
        // A fatal assertion inside a helper only leaves that helper, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        ASSERT_NE(Shown<QLineEdit>(Page().txtMenu), nullptr);
        EXPECT_EQ(Shown<QLineEdit>(Page().txtMenu)->text(), "Warehouse");
        ASSERT_NE(Shown<QCheckBox>(Page().chkMenu), nullptr);
        EXPECT_TRUE(Shown<QCheckBox>(Page().chkMenu)->isChecked());
        EXPECT_EQ(s.PjtModified, 0);
    }
}

} // namespace
} // namespace designer
