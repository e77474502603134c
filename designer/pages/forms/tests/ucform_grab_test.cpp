// A picture of the form page in the main window, bound to a form with several lines, through the
// Qt bridge (offscreen).
#include <cstdlib>

#include <QWidget>

#include "hosted_fixture.h"
#include "platform/forms/qt/bridge.h"

namespace designer::formpage_tests {
namespace {

class GrabbedFormPage : public HostedFormPage {
protected:
    ~GrabbedFormPage() override {
        win.reset();
        forms::qt::closeWindows();
    }
};

TEST_F(GrabbedFormPage, PictureOfAFormWithSeveralLines) {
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

    const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
    const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "page-grabs";
    std::filesystem::create_directories(dir);
    const std::filesystem::path png = dir / "ucform-corvane-s.png";
    std::filesystem::remove(png);
    ASSERT_NE(forms::qt::windowFor(*win), nullptr);
    ASSERT_TRUE(forms::qt::grabToPng(*win, QString::fromStdString(png.string())));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer::formpage_tests
