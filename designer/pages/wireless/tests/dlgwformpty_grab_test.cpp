// A picture of the wireless field properties dialog with picked codes, grabbed through the Qt
// bridge (offscreen) while it is open over the main window.
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"
#include "designer/pages/wireless/dlgwformpty.h"
#include "designer/pages/wireless/ucwlookup.h"

namespace designer {
namespace {

namespace ft = forms::test;

class HostedWLookupPage : public pagetest::HostedPageFixture<ucWLookup, PageId::ucWLookup> {};
class GrabbedWFieldProperties : public pagetest::Pictured<HostedWLookupPage> {};

TEST_F(GrabbedWFieldProperties, SmokeWritesAPictureOfTheDialogWithPickedCodes) {
    Start(kTypeSWlan);
    WFormRecord& f = s.W.Form[0];
    f.Data_Type[0] = WdtReal;
    auto& p = f.FieldProperties;
    p.W_Initial_Value_or_Text[0] = 1;
    p.Value_or_Text[0].set("1.5");
    p.Start_Position[0] = 3;
    p.W_Read_Partial_Code[0] = 1;
    bool grabbed = false;
    services.onModal("dlgASCIITEXT", [](forms::Form& pf) {
        auto& picker = static_cast<dlgASCIITEXT&>(pf);
        ft::clickCell(picker.MSHFgd, 12, 2);
        ft::clickCell(picker.MSHFgd, 2, 5);
        ft::click(picker.cmdCodeIDPara(1));
    });
    services.onModal("dlgWFormPty", [&](forms::Form& form) {
        auto& d = static_cast<dlgWFormPty&>(form);
        ft::click(d.chkPrefix);
        ft::click(d.txtPrefix);
        const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
        const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "page-grabs";
        std::filesystem::create_directories(dir);
        const std::filesystem::path png = dir / "dlgwformpty.png";
        std::filesystem::remove(png);
        ASSERT_TRUE(forms::qt::grabToPng(d, QString::fromStdString(png.string())));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
        grabbed = true;
        ft::click(d.CancelButton);
    });
    auto& dlg = forms::instance<dlgWFormPty>();
    dlg.Form_Index = 0;
    dlg.Line_Index = 0;
    dlg.Show(forms::Modal);
    EXPECT_TRUE(grabbed);
}

} // namespace
} // namespace designer
