// A picture of the wireless form page bound to a form with several lines and a table, through the
// Qt bridge (offscreen).
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/ucwform.h"

namespace designer {
namespace {

class HostedWFormPage : public pagetest::HostedPageFixture<ucWForm, PageId::ucWForm> {};
class GrabbedWFormPage : public pagetest::Pictured<HostedWFormPage> {};

TEST_F(GrabbedWFormPage, PictureOfAFormWithATable) {
    Start(kTypeSWlan);
    s.W.Lookup[0].Number_of_Fields = 3;
    WFormRecord& f = s.W.Form[0];
    f.Lookup = 0;
    const std::uint8_t types[] = {WdtText, WdtInteger, WdtLookup, WdtPrompt, WdtPause};
    const char* prompts[] = {"Item code", "Quantity", "Name", "Check item", "Next"};
    for (int l = 0; l < 5; ++l) {
        f.Data_Type[l] = types[l];
        f.Prompt[l].set(prompts[l]);
        f.Lookup_Field[l] = l < 3 ? std::uint8_t(l + 1) : 0;
    }
    f.Lookup_Field[1] = 18;
    s.FormUsed[0] = 5;
    ChooseNode("Form1");
    forms::test::clickCell(Page().MSHFgd, 2, 3);
    GrabWindow("ucwform-corvane-s-wlan.png");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(VisibleWidget(Page().MSHFgd));
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer
