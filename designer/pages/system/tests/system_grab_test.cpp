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
