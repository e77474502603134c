// A picture of the menu page in the main window, bound to a menu with several items, through the
// Qt bridge (offscreen).
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include "designer/pages/forms/ucmenu.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"

namespace designer {
namespace {

class HostedMenuPage : public pagetest::HostedPageFixture<ucMenu, PageId::ucMenu> {};
class GrabbedMenuPage : public pagetest::Pictured<HostedMenuPage> {};

TEST_F(GrabbedMenuPage, SmokeWritesAPictureOfAMenuWithSeveralItems) {
    Start(kTypeS);
    SXMenuRecord& m = s.SX.Menu[0];
    m.W_Menu_Caption = 1;
    m.Menu_Caption.set("Warehouse");
    const char* items[] = {"Receive", "Pick", "Count", "Upload"};
    const std::uint8_t targets[] = {1, 2, 12, 0};
    for (int i = 0; i < 4; ++i) {
        m.Item_Caption[i].set(items[i]);
        m.Goto_Widget[i] = targets[i];
    }
    m.Esc = 0;
    m.SaveSelectedItem = 1;
    s.MenuUsed[0] = 4;
    ChooseNode("Menu1");
    ucMenu& p = Page();
    forms::test::clickCell(p.MSHFgd, 3, 3); // an editor open over a cell
    ASSERT_TRUE(p.cmbGoto.Visible());

    GrabWindow("ucmenu-corvane-s.png");
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer
