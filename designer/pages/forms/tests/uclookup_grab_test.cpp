// A picture of the lookup page in the main window, bound to a table of three fields, through the
// Qt bridge (offscreen).
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include "designer/pages/forms/uclookup.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"

namespace designer {
namespace {

class HostedLookupPage : public pagetest::HostedPageFixture<ucLookup, PageId::ucLookup> {};
class GrabbedLookupPage : public pagetest::Pictured<HostedLookupPage> {};

TEST_F(GrabbedLookupPage, SmokeWritesAPictureOfAThreeFieldTable) {
    Start(kTypeS);
    SXLookupRecord& t = s.SX.Lookup[0];
    t.Number_of_Fields = 3;
    const std::uint8_t offsets[] = {1, 14, 34}, lengths[] = {13, 20, 6};
    for (int f = 0; f < 3; ++f) {
        t.FieldOffset[f] = offsets[f];
        t.FieldLength[f] = lengths[f];
    }
    t.RecordLength = 40;
    t.Primary_Key = 0;
    t.Action_When_No_Match = 1;
    ChooseNode("Lookup1");
    ucLookup& p = Page();
    forms::test::clickCell(p.MSHFgd, 2, 2); // an editor open over a cell
    ASSERT_TRUE(p.txtLength.Visible());

    GrabWindow("uclookup-corvane-s.png");
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer
