// A picture of the form page in the main window, bound to a form with several lines, through the
// Qt bridge (offscreen).
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include "designer/pages/forms/tests/hosted_fixture.h"
#include "designer/pages/tests/page_picture.h"

namespace designer::formpage_tests {
namespace {

class GrabbedFormPage : public pagetest::Pictured<HostedFormPage> {};

TEST_F(GrabbedFormPage, SmokeWritesAPictureOfAFormWithSeveralLines) {
    Start(kTypeS);
    SXFormRecord& f = s.SX.Form[0];
    struct Line { std::uint8_t type; const char* prompt; std::uint8_t input, min, max, lookup; };
    const Line lines[] = {{FdtText, "Item code", 0, 1, 13, 1},
                          {FdtInteger, "Quantity", 1, 1, 5, 18},
                          {FdtLookup, "Location", 2, 0, 80, 2},
                          {FdtDate, "Date", 2, 0, 80, 0},
                          {FdtPrompt, "Thank you", 2, 0, 80, 0}};
    for (int i = 0; i < 5; ++i) {
        f.Data_Type[i] = lines[i].type;
        f.Prompt[i].set(lines[i].prompt);
        f.Input_Type[i] = lines[i].input;
        f.Min_Len[i] = lines[i].min;
        f.Max_Len[i] = lines[i].max;
        f.Lookup_Field[i] = lines[i].lookup;
    }
    s.SX.Lookup[0].Number_of_Fields = 3;
    f.Lookup = 1;
    f.TimeStamp.Stamp_Position = 2;
    ChooseForm(1);
    ucForm& p = Page();
    ft::clickCell(p.MSHFgd, 2, 7); // an editor open over a cell
    ASSERT_TRUE(p.cmbLookup.Visible());

    GrabWindow("ucform-corvane-s.png");
    if (HasFatalFailure()) return;
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer::formpage_tests
