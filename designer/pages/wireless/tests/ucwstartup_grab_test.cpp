// The picture of the wireless start-up page in the main window, showing the Util group.
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/ucwstartup.h"

#include <QTreeWidget>

namespace designer::wireless_tests {
namespace {

class HostedWStartup : public pagetest::HostedPageFixture<ucWStartup, PageId::ucWStartup> {};
class GrabbedWStartup : public pagetest::Pictured<HostedWStartup> {};

TEST_F(GrabbedWStartup, PictureOfTheUtilGroup) {
    Start(kTypeRWlan);
    ChooseNode("St");
    forms::test::clickNode(Page().tvPrompt, "Util");
    GrabWindow("ucwstartup-corvane-r-wlan.png");
    auto* tree = Shown<QTreeWidget>(Page().tvPrompt);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0).toStdString(), Page().tvPrompt.Nodes("Util").Text());
}

} // namespace
} // namespace designer::wireless_tests
