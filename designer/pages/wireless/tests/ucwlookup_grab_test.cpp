// A picture of the wireless lookup page in the main window: five fields, a delimiter and both
// stamps, through the Qt bridge (offscreen).
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/ucwlookup.h"

namespace designer {
namespace {

class HostedWLookupPage : public pagetest::HostedPageFixture<ucWLookup, PageId::ucWLookup> {};
class GrabbedWLookupPage : public pagetest::Pictured<HostedWLookupPage> {};

TEST_F(GrabbedWLookupPage, SmokeWritesAPictureOfAFiveFieldTable) {
    Start(kTypeSWlan);
    WLookupRecord& t = s.W.Lookup[0];
    t.Number_of_Fields = 5;
    t.Primary_Key = 0;
    t.Delimiter = ';';
    t.DateStampCode = 9;
    t.TimeStampCode = 1;
    const char* names[] = {"Code", "Name", "Price", "Stock", "Active"};
    const std::uint8_t types[] = {0, 0, 2, 1, 4}, lengths[] = {13, 20, 8, 5, 1};
    for (int f = 0; f < 5; ++f) {
        t.FieldName[f].set(names[f]);
        t.FieldType[f] = types[f];
        t.FieldLength[f] = lengths[f];
    }
    ChooseNode("Lookup1");
    ucWLookup& p = Page();
    forms::test::clickCell(p.MSHFgd, 2, 2); // an editor open over a cell
    ASSERT_TRUE(p.txtFieldName.Visible());

    GrabWindow("ucwlookup-corvane-s-wlan.png");
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer
