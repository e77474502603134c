// A picture of the wireless lookup page in the main window: five fields, a delimiter and both
// stamps, through the Qt bridge (offscreen).
// A smoke test: it shows that the page builds its widgets and writes a picture for people to look
// at; what the picture holds is not asserted here (the layout check asserts geometry).
// Then the length editor driven by real key events.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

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

// A length typed into the Max Length editor, then Enter: the editor closes and the cell and the
// record keep the typed value, as Enter does in the grid's other editors.
TEST_F(GrabbedWLookupPage, EnterClosesTheLengthEditorKeepingTheTypedLength) {
    Start(kTypeSWlan);
    WLookupRecord& t = s.W.Lookup[0];
    t.Number_of_Fields = 2;
    t.Delimiter = ';';
    t.FieldName[0].set("Code");
    t.FieldName[1].set("Name");
    t.FieldLength[0] = 13;
    t.FieldLength[1] = 20;
    ChooseNode("Lookup1");
    ucWLookup& p = Page();
    ASSERT_NE(forms::qt::windowFor(*win), nullptr);
    QApplication::processEvents();
    forms::test::clickCell(p.MSHFgd, 1, 3);
    ASSERT_TRUE(p.txtLength.Visible());
    QApplication::processEvents();
    auto* box = Shown<QLineEdit>(p.txtLength);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, "42");
    EXPECT_EQ(box->text(), "42");
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(p.txtLength.Visible());
    EXPECT_FALSE(VisibleWidget(p.txtLength));
    EXPECT_FALSE(p.txtLength.Enabled());
    EXPECT_TRUE(p.MSHFgd.hasFocus());
    EXPECT_EQ(p.MSHFgd.TextMatrix(1, 3), "42");
    EXPECT_EQ(t.FieldLength[0], 42);
    EXPECT_EQ(t.FieldLength[1], 20);
    EXPECT_EQ(s.PjtModified, 1);
}

} // namespace
} // namespace designer
