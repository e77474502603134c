// Pictures of the system pages in the main window, through the Qt bridge (offscreen).
#include "designer/pages/system/dlgwedgeset.h"
#include "designer/pages/system/ucinitsettings.h"
#include "designer/pages/system/tests/hosted_fixture.h"
#include "designer/pages/tests/page_picture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace designer::systempage_tests {
namespace {

// Saves pictures of the system pages and the wedge dialog as PNG files, then checks the Qt widgets
// that stand behind the form controls. Page tests start a project, bring the page into the wanted
// state, grab the window and look up each widget with Shown. The dialog test does its grabbing
// inside the modal handler, since the dialog is open only while that handler runs.
class GrabbedSecurityPage : public pagetest::Pictured<HostedSecurityPage> {};

TEST_F(GrabbedSecurityPage, PictureWithAMaskedPasswordAndItem1Ticked) {
    Start(kTypeS);
    ChooseNode("Sec");
    ucSecurity& p = Page();
    ft::focus(p.txtpwd);
    ft::type(*win, "secret42");
    ft::click(p.chkSec(0));
    // Index 4 still accepts a click with item 1 ticked, although index 3 is disabled in that
    // state.
    ft::click(p.chkSec(4));
    GrabWindow("ucsecurity-corvane-s.png");
    // Stops the test on a missing widget, since the lines below dereference the pointer.
    ASSERT_NE(Shown<QLineEdit>(p.txtpwd), nullptr);
    EXPECT_EQ(Shown<QLineEdit>(p.txtpwd)->echoMode(), QLineEdit::Password);
    // The mask affects only the display: the widget still holds the typed text while its echo mode
    // is Password.
    EXPECT_EQ(Shown<QLineEdit>(p.txtpwd)->text(), "secret42");
    ASSERT_NE(Shown<QCheckBox>(p.chkSec(0)), nullptr);
    EXPECT_TRUE(Shown<QCheckBox>(p.chkSec(0))->isChecked());
    EXPECT_TRUE(Shown<QCheckBox>(p.chkSec(4))->isChecked());
    EXPECT_FALSE(Shown<QCheckBox>(p.chkSec(1))->isChecked());
}

} // namespace
} // namespace designer::systempage_tests

namespace designer::systempage_tests {
namespace {

class GrabbedFunKeyPage : public pagetest::Pictured<HostedFunKeyPage> {};

TEST_F(GrabbedFunKeyPage, PictureWithTheMappingOnAndABranchedKey) {
    Start(kTypeS);
    // The record is filled before the node is chosen, because that click binds the page. The
    // branch at index 1 locks the FN+2 row, and 18 is the last entry of the function list.
    s.SX.Form[0].FNBranch[1] = 2;
    s.SX.Startup.FunctionKeyMap[0] = 7;
    s.SX.Startup.FunctionKeyMap[6] = 18;
    ChooseNode("FunKey");
    ft::click(Page().chkFunkey);
    GrabWindow("ucfunkey-corvane-s.png");
    ASSERT_NE(Shown<QCheckBox>(Page().chkFunkey), nullptr);
    EXPECT_TRUE(Shown<QCheckBox>(Page().chkFunkey)->isChecked());
}

} // namespace
} // namespace designer::systempage_tests

namespace designer::systempage_tests {
namespace {

// The security page is only the host here; the picture is of the dialog.
class GrabbedWedgeDialog : public pagetest::Pictured<HostedSecurityPage> {};

TEST_F(GrabbedWedgeDialog, PictureOfTheDialogOverTheWindow) {
    Start(kTypeR);
    s.SX.Wedge.KeyboardType = 6;
    s.SX.Wedge.InterCharDelay = 20;
    s.SX.Wedge.WedgeOptionByte = 45;
    // Stays false if the handler never runs, so a dialog that didn't open fails the test too.
    bool grabbed = false;
    services.onModal("dlgWedgeSet", [&](forms::Form& f) {
        // getenv returns null when the variable is unset; the pictures then go below the current
        // directory.
        const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
        const auto dir = std::filesystem::path(build ? build : ".") / "page-grabs";
        std::filesystem::create_directories(dir);
        const auto png = dir / "dlgwedgeset-corvane-r.png";
        // An old picture is removed first, so the size check can't pass on a file from an earlier
        // run.
        std::filesystem::remove(png);
        // The order matters: file_size throws on a missing file, and && skips it when the grab has
        // failed.
        grabbed = forms::qt::grabToPng(f, QString::fromStdString(png.string())) &&
                  std::filesystem::file_size(png) > 1000u;
        // Cancel ends the modal Show below and lets the test go on.
        ft::click(dynamic_cast<dlgWedgeSet&>(f).btnCancel);
    });
    forms::instance<dlgWedgeSet>().Show(forms::Modal);
    EXPECT_TRUE(grabbed);
}

} // namespace
} // namespace designer::systempage_tests

namespace designer::systempage_tests {
namespace {

// These hosts have no counting start-up page, as the picture tests look only at widgets.
class HostedInitSettings : public pagetest::HostedPageFixture<ucInitSettings, PageId::ucInitSettings> {};
class HostedXInitSettings : public pagetest::HostedPageFixture<ucXInitSettings, PageId::ucXInitSettings> {};
class GrabbedInitSettings : public pagetest::Pictured<HostedInitSettings> {};
class GrabbedXInitSettings : public pagetest::Pictured<HostedXInitSettings> {};

TEST_F(GrabbedInitSettings, PictureWithModemChosenForUpload) {
    Start(kTypeS);
    ChooseNode("Init");
    ft::click(Page().optUpPort(2));
    // Typed without a focus call, because choosing Modem has already put the focus in the phone
    // box.
    ft::type(*win, "0123 456");
    GrabWindow("ucinitsettings-corvane-s.png");
    ASSERT_NE(Shown<QRadioButton>(Page().optUpPort(2)), nullptr);
    EXPECT_TRUE(Shown<QRadioButton>(Page().optUpPort(2))->isChecked());
    EXPECT_FALSE(Shown<QRadioButton>(Page().optUpPort(0))->isChecked());
}

TEST_F(GrabbedXInitSettings, PictureWithModemChosenForBothSides) {
    Start(kTypeR);
    ChooseNode("Init");
    // On the R page Modem is button 4 for upload but button 3 for download.
    ft::click(Page().optUpPort(4));
    ft::click(Page().optDwPort(3));
    GrabWindow("ucxinitsettings-corvane-r.png");
    ASSERT_NE(Shown<QRadioButton>(Page().optUpPort(4)), nullptr);
    EXPECT_TRUE(Shown<QRadioButton>(Page().optUpPort(4))->isChecked());
    EXPECT_TRUE(Shown<QRadioButton>(Page().optDwPort(3))->isChecked());
}

} // namespace
} // namespace designer::systempage_tests
