// Pictures of the dialogs the form page opens, each grabbed through the Qt bridge (offscreen)
// while it is open over the main window, beside the page's own picture in page-grabs/.
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/forms/lookup_properties.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/show_date_time.h"
#include "designer/pages/forms/time_stamp.h"
#include "designer/pages/forms/tests/hosted_fixture.h"
#include "designer/pages/tests/page_picture.h"

namespace designer::formpage_tests {
namespace {

class GrabbedDialogs : public pagetest::Pictured<HostedFormPage> {
protected:
    // Writes `form` to page-grabs/`fileName`.
    static void GrabForm(forms::Form& form, const std::string& fileName) {
        const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
        const std::filesystem::path dir = std::filesystem::path(build ? build : ".") / "page-grabs";
        std::filesystem::create_directories(dir);
        const std::filesystem::path png = dir / fileName;
        std::filesystem::remove(png);
        ASSERT_TRUE(forms::qt::grabToPng(form, QString::fromStdString(png.string())));
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
    // A Text line 1 of form 1 with some properties, the page showing it.
    void StartWithALine() {
        Start(kTypeS);
        SXFormRecord& f = s.SX.Form[0];
        f.Data_Type[0] = FdtReal;
        f.Prompt[0].set("Weight");
        auto& p = f.FieldProperties;
        p.W_Initial_Value_or_Text[0] = 1;
        p.Value_or_Text[0].set("1.5");
        p.W_Prefix[0] = 1;
        p.Prefix[0][0] = 0x1B;
        p.Prefix[0][1] = 0x41;
        p.Input_Mark[0] = '*';
        ChooseForm(1);
    }
};

TEST_F(GrabbedDialogs, SmokeWritesPicturesOfFieldPropertiesAndCodePicker) {
    StartWithALine();
    bool grabbed = false;
    services.onModal("dlgOtherProperties", [&](forms::Form& f) {
        auto& d = static_cast<dlgOtherProperties&>(f);
        GrabForm(d, "dlgotherproperties.png");
        services.onModal("dlgASCIITEXT", [&](forms::Form& pf) {
            auto& picker = static_cast<dlgASCIITEXT&>(pf);
            ft::clickCell(picker.MSHFgd, 12, 2);
            ft::clickCell(picker.MSHFgd, 2, 5);
            GrabForm(picker, "dlgasciitext.png");
            grabbed = true;
            ft::click(picker.cmdCodeIDPara(2));
        });
        ft::click(d.txtPrefix);
        ft::click(d.CancelButton);
    });
    ft::click(Page().btnMore(0));
    EXPECT_TRUE(grabbed);
    EXPECT_EQ(s.PjtModified, 0);
}

TEST_F(GrabbedDialogs, SmokeWritesPicturesOfLookupPropertiesWithTimeAndTimeStamp) {
    Start(kTypeS);
    SXFormRecord& f = s.SX.Form[0];
    f.Data_Type[0] = FdtLookup;
    f.Data_Type[1] = FdtDate;
    auto& p = f.FieldProperties;
    p.W_Initial_Value_or_Text[0] = 1;
    p.W_Suffix[0] = 1;
    p.Suffix[0][0] = 0x09;
    f.TimeStamp.DateOrder = 2;
    f.TimeStamp.DateSeparator = '-';
    ChooseForm(1);
    int grabbed = 0;
    services.onModal("dlgLookupProperties", [&](forms::Form& d) {
        GrabForm(d, "dlglookupproperties.png");
        ++grabbed;
        ft::click(static_cast<dlgLookupProperties&>(d).CancelButton);
    });
    services.onModal("dlgShowDateTime", [&](forms::Form& d) {
        GrabForm(d, "dlgshowdatetime.png");
        ++grabbed;
        ft::click(static_cast<dlgShowDateTime&>(d).btnCancel);
    });
    services.onModal("dlgTimeStamp", [&](forms::Form& d) {
        GrabForm(d, "dlgtimestamp.png");
        ++grabbed;
        ft::click(static_cast<dlgTimeStamp&>(d).cmdCancel);
    });
    ft::click(Page().btnMore(0));
    ft::click(Page().btnMore(1));
    ft::click(Page().cmdTimestamp);
    EXPECT_EQ(grabbed, 3);
    EXPECT_EQ(s.PjtModified, 0);
}

} // namespace
} // namespace designer::formpage_tests
