// Pictures of the system pages in the main window, through the Qt bridge (offscreen).
#include "designer/pages/system/tests/hosted_fixture.h"
#include "designer/pages/tests/page_picture.h"

namespace designer::systempage_tests {
namespace {

class GrabbedSecurityPage : public pagetest::Pictured<HostedSecurityPage> {};

TEST_F(GrabbedSecurityPage, PictureWithAMaskedPasswordAndItem1Ticked) {
    Start(kTypeS);
    ChooseNode("Sec");
    ucSecurity& p = Page();
    ft::focus(p.txtpwd);
    ft::type(*win, "secret42");
    ft::click(p.chkSec(0));
    ft::click(p.chkSec(4));
    GrabWindow("ucsecurity-corvane-s.png");
}

} // namespace
} // namespace designer::systempage_tests

namespace designer::systempage_tests {
namespace {

class GrabbedFunKeyPage : public pagetest::Pictured<HostedFunKeyPage> {};

TEST_F(GrabbedFunKeyPage, PictureWithTheMappingOnAndABranchedKey) {
    Start(kTypeS);
    s.SX.Form[0].FNBranch[1] = 2;
    s.SX.Startup.FunctionKeyMap[0] = 7;
    s.SX.Startup.FunctionKeyMap[6] = 18;
    ChooseNode("FunKey");
    ft::click(Page().chkFunkey);
    GrabWindow("ucfunkey-corvane-s.png");
}

} // namespace
} // namespace designer::systempage_tests
