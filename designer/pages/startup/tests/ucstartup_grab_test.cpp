// Pictures of the start-up page in the main window, through the Qt bridge (offscreen): an S
// project in the small font and an X project in the large font.
#include "designer/pages/startup/ucstartup.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace designer::startuppage_tests {
namespace {

namespace ft = forms::test;

// Hosts the page in the main window instead of a bare test form, so each test calls Start and then
// ChooseNode("St") before it takes the page from Page().
class HostedStartupPage : public pagetest::HostedPageFixture<ucStartup, PageId::ucStartup> {};
class GrabbedStartupPage : public pagetest::Pictured<HostedStartupPage> {};

TEST_F(GrabbedStartupPage, SProjectInTheSmallFontWithTwoDelimiters) {
    Start(kTypeS);
    ChooseNode("St");
    ucStartup& p = Page();
    // Entry 2 has to be chosen first: it enables the second character box, which the next lines
    // focus and type into.
    ft::choose(p.cmbDelimiter, 2);
    ft::focus(p.txtChar(1));
    ft::type(*win, ";");
    ft::clickNode(p.tvPrompt, "ErrorMsg");
    GrabWindow("ucstartup-corvane-s.png");
    // Shown looks up the Qt widget behind a control, so the checks below are on what Qt displays;
    // the ASSERT ends the test before a null widget is used.
    ASSERT_NE(Shown<QComboBox>(p.cmbDelimiter), nullptr);
    EXPECT_EQ(Shown<QComboBox>(p.cmbDelimiter)->currentIndex(), 2);
    ASSERT_NE(Shown<QLineEdit>(p.txtChar(1)), nullptr);
    EXPECT_EQ(Shown<QLineEdit>(p.txtChar(1))->text(), ";");
    EXPECT_TRUE(VisibleWidget(p.txtChar(1)));
    EXPECT_FALSE(Shown<QCheckBox>(p.chkfont)->isChecked());
}

TEST_F(GrabbedStartupPage, XProjectInTheLargeFont) {
    Start(kTypeR);
    ChooseNode("St");
    ucStartup& p = Page();
    ft::click(p.chkfont);
    ft::choose(p.cmbLangOpt, 16);
    // In this type's large font UpPort has six lines of 15 characters, against two for the Main
    // Menu.
    ft::clickNode(p.tvPrompt, "UpPort");
    GrabWindow("ucstartup-corvane-r-large.png");
    ASSERT_NE(Shown<QCheckBox>(p.chkfont), nullptr);
    EXPECT_TRUE(Shown<QCheckBox>(p.chkfont)->isChecked());
    ASSERT_NE(Shown<QComboBox>(p.cmbLangOpt), nullptr);
    EXPECT_EQ(Shown<QComboBox>(p.cmbLangOpt)->currentIndex(), 16);
}

} // namespace
} // namespace designer::startuppage_tests
