// Pictures of the barcode page in the main window, through the Qt bridge (offscreen): the group
// list with its pictures, the 2-of-5 page, and every symbology page.
#include "designer/pages/barcode/ucbarcode.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/pages/tests/page_picture.h"

#include <QCheckBox>

namespace designer::barcode_tests {
namespace {

namespace ft = forms::test;

// Takes pictures of the main window with the barcode page in it and checks that the pictured
// control is really visible as a Qt widget. Each case starts a window for one project type, brings
// a page to the front, grabs the window, and then drops it before the next case starts. One test
// covers the group list and the 2-of-5 page in both families, the other goes through the symbology
// nodes.
class HostedBarcode : public pagetest::HostedPageFixture<ucBarcode, PageId::ucBarcode> {};
class GrabbedBarcodePage : public pagetest::Pictured<HostedBarcode> {
protected:
    // Two trees are involved: node "B" of the project tree shows the barcode page first, then the
    // key is clicked in that page's own tree.
    void Symbology(const std::string& key) {
        ChooseNode("B");
        ft::clickNode(Page().tvBarcode, key);
    }
};

TEST_F(GrabbedBarcodePage, GroupListAndTwoOfFive) {
    const struct {
        const char* type;
        const char* name;
    } cases[] = {{kTypeS, "corvane-s"}, {kTypeSWlan, "corvane-s-wlan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        ChooseNode("B");
        GrabWindow(std::string("ucbarcode-groups-") + c.name + ".png");
        EXPECT_TRUE(VisibleWidget(Page().lv1));
        Symbology("Int25");
        // Verification is clear in a new project, so this click checks the box; the Qt widget is
        // then asked for its state, which shows that the change reached the screen.
        ft::click(Page().I2of5Page.check("chkVerify"));
        GrabWindow(std::string("ucbarcode-2of5-") + c.name + ".png");
        ASSERT_NE(Shown<QCheckBox>(Page().I2of5Page.check("chkVerify")), nullptr);
        EXPECT_TRUE(Shown<QCheckBox>(Page().I2of5Page.check("chkVerify"))->isChecked());
        EXPECT_TRUE(VisibleWidget(Page().I2of5Page));
        win.reset();
        forms::qt::closeWindows();
    }
}

TEST_F(GrabbedBarcodePage, EverySymbologyPage) {
    // Node "EAN" is listed twice because the project's family decides which page it opens: ucEAN
    // for kTypeR, ucWEAN for kTypeRWlan.
    const struct {
        const char* type;
        const char* node;
        const char* file;
    } cases[] = {
        {kTypeR, "I25", "ucbarcode-variants"}, {kTypeR, "Coda", "uccodabar"},   {kTypeR, "Code", "uccode"},
        {kTypeR, "EAN", "ucean"},              {kTypeRWlan, "EAN", "ucwean"},   {kTypeR, "MSI", "ucmsi"},
        {kTypeR, "Pharma", "ucpharmacode"},    {kTypeR, "PTele", "ucplesseytelepen"}, {kTypeR, "RSS", "ucrss"},
        {kTypeR, "UPCE", "ucupce"},            {kTypeR, "UPCA", "ucupca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Start(c.type);
        Symbology(c.node);
        GrabWindow(std::string(c.file) + ".png");
        ASSERT_NE(Page().ShownPage, nullptr);
        EXPECT_TRUE(VisibleWidget(*Page().ShownPage));
        win.reset();
        forms::qt::closeWindows();
    }
}

} // namespace
} // namespace designer::barcode_tests
