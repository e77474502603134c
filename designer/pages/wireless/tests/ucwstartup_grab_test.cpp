// The picture of the wireless start-up page in the main window, showing the Util group.
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/ucwstartup.h"

namespace designer::wireless_tests {
namespace {

class HostedWStartup : public pagetest::HostedPageFixture<ucWStartup, PageId::ucWStartup> {};
class GrabbedWStartup : public pagetest::Pictured<HostedWStartup> {};

TEST_F(GrabbedWStartup, PictureOfTheUtilGroup) {
    Start(kTypeRWlan);
    ChooseNode("St");
    forms::test::clickNode(Page().tvPrompt, "Util");
    GrabWindow("ucwstartup-corvane-r-wlan.png");
}

} // namespace
} // namespace designer::wireless_tests
