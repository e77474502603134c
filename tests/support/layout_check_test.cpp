// The layout check itself, on small forms: each passes as built, and the check finds the fault one
// change brings, naming the page it is on.
#include "layout_check.h"

#include "platform/forms/forms.h"
#include "platform/forms/qt/bridge.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
#include <memory>

namespace {

// Pixels the windows' font needs for `text` on one line.
int textWidth(const std::string& text) {
    // The 100000-pixel square is far larger than the text, so the width returned is the text's
    // own.
    return QFontMetrics(forms::qt::windowFont()).boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignVCenter,
                                                              QString::fromStdString(text)).width();
}
// At 96 dpi a pixel is 1440 / 96 = 15 twips, so a 100-pixel text gives 1500.
int twips(int pixels) { return pixels * 15; }

// One fault to find. The test calls build on an empty form, checks the result, then calls the
// returned change, which holds references to the form's controls and so must run while that form
// lives.
struct Case {
    const char* name;
    // Builds the form; answers the change that breaks it.
    std::function<std::function<void()>(forms::Form&)> build;
    // Looked for as a substring that stops at "needs" or earlier, so the measured figures are not
    // pinned.
    const char* found; // what the check's report then says
};

const Case kCases[] = {
    {"a caption one character too long on a tab page that does not show",
     [](forms::Form& f) {
         auto& tabs = f.add<forms::TabControl>("tabs", {120, 120, 6000, 3000});
         tabs.setTabs(2);
         tabs.setTabCaption(0, "First");
         tabs.setTabCaption(1, "Second");
         const std::string text = "Caption that fits";
         // The label is exactly as wide as its text: the first check proves that an exact fit
         // passes, and a single added "s" is then too much.
         auto& label = f.add<forms::Label>("lblSecond", {240, 600, twips(textWidth(text)), 255}, tabs);
         label.setCaption(text);
         tabs.setPageOf(label, 1);
         // The text is captured by copy because the local string is gone when the change runs; the
         // label belongs to the form and outlives build.
         return std::function<void()>([&label, text] { label.setCaption(text + "s"); });
     },
     "lblSecond (on tabs page 1 \"Second\") \"Caption that fitss\" needs"},
    {"a tree item wider than the tree, once its horizontal scroll bar is gone",
     [](forms::Form& f) {
         auto& tree = f.add<forms::TreeView>("tvKinds", {120, 120, 1500, 2000});
         tree.AddRoot("R", "Code Types");
         tree.Add("R", forms::TreeView::Child, "Pharma", "Italian/French Pharmacode");
         tree.Nodes("R").setExpanded(true);
         return std::function<void()>([&tree] {
             auto* view = qobject_cast<QTreeWidget*>(forms::qt::widgetFor(tree));
             // The item was already wider than the view but could be scrolled to. Only the scroll
             // bar goes; no width changes.
             view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
         });
     },
     "tvKinds.item(Italian/French Pharmacode) \"Italian/French Pharmacode\" needs"},
    {"a tree item cut by a column narrower than it",
     [](forms::Form& f) {
         auto& tree = f.add<forms::TreeView>("tvKinds", {120, 120, 1500, 2000});
         tree.AddRoot("Pharma", "Italian/French Pharmacode");
         return std::function<void()>([&tree] {
             auto* view = qobject_cast<QTreeWidget*>(forms::qt::widgetFor(tree));
             // Fixed mode comes first, since a header that stretches or follows its contents would
             // not keep the size set next. The 90 is in pixels, against a tree of 1500 / 15 = 100.
             view->header()->setSectionResizeMode(0, QHeaderView::Fixed);
             view->header()->resizeSection(0, 90);
         });
     },
     "tvKinds.item(Italian/French Pharmacode) \"Italian/French Pharmacode\" needs"},
    {"a caption too long on a page of a stack that waits behind the front one",
     [](forms::Form& f) {
         auto& box = f.add<forms::Frame>("fraPages", {120, 120, 6000, 3000});
         auto& front = f.add<forms::UserControl>("ucFront", {60, 240, 5000, 2000}, box);
         // The same rectangle as ucFront in the same frame makes the two a stack; hiding this one
         // leaves it as the page behind.
         auto& back = f.add<forms::UserControl>("ucBack", {60, 240, 5000, 2000}, box);
         (void)front;
         back.setVisible(false);
         auto& label = f.add<forms::Label>("lblBack", {120, 120, 1500, 255}, back);
         label.setCaption("Short");
         return std::function<void()>([&label] { label.setCaption("A caption far longer than its label"); });
     },
     "lblBack (on fraPages page ucBack) \"A caption far longer than its label\" needs"},
    {"a frame's title covered by the first row it holds",
     [](forms::Form& f) {
         auto& box = f.add<forms::Frame>("fraLayout", {120, 120, 4000, 900});
         box.setCaption("Field layout");
         auto& option = f.add<forms::OptionButton>("optFixed", {120, 300, 1800, 255}, box);
         option.setCaption("Fixed");
         // The row moves up from 300 to 60 twips, that is from 20 to 4 pixels below the frame's
         // top, into the title's height. The title itself stays the same.
         return std::function<void()>([&option] { option.setGeometry({120, 60, 1800, 255}); });
     },
     "fraLayout \"Field layout\" needs"},
    {"a disabled combo box whose text is wider than its box",
     [](forms::Form& f) {
         auto& combo = f.add<forms::ComboBox>("cboPadding", {120, 120, 3000, 315});
         combo.AddItem("Pad with blanks on the right");
         combo.setText("Pad with blanks on the right");
         combo.setEnabled(false);
         // Halves the box from 200 to 100 pixels while the text stays.
         return std::function<void()>([&combo] { combo.setGeometry({120, 120, 1500, 315}); });
     },
     "cboPadding \"Pad with blanks on the right\" needs"},
    {"a status-bar panel narrower than its text",
     [](forms::Form& f) {
         auto& bar = f.add<forms::StatusBar>("staLink", {0, 2700, 6000, 300});
         bar.Add("Port", "Port 3000", 1800);
         bar.Add("Rest", "", 1440);
         return std::function<void()>([&bar] { bar.setPanelText(1, "Listening on port 3000 of every address"); });
     },
     "staLink.panel(1) \"Listening on port 3000 of every address\" needs"},
    {"a menu drawn in another font than the windows'",
     [](forms::Form& f) {
         auto& file = f.add<forms::MenuItem>("mnuFile");
         file.setCaption("&File");
         f.add<forms::MenuItem>("mnuFileExit", {}, file).setCaption("E&xit");
         return std::function<void()>([&f] {
             // The search is recursive, so nested menus change too. It needs the widgets, which is
             // why it waits in the change instead of running in build.
             for (QMenu* m : forms::qt::windowFor(f)->findChildren<QMenu*>()) {
                 QFont big = m->font();
                 big.setPixelSize(16);
                 m->setFont(big);
             }
         });
     },
     "menu(File) draws in"},
    {"a toolbar with more buttons than it has room for",
     [](forms::Form& f) {
         auto& bar = f.add<forms::Toolbar>("tlbMain", {0, 0, 6000, 420});
         bar.Add("New", "New");
         bar.Add("Open", "Open");
         // A control placed after the buttons: the bar keeps room for it, and only for it.
         f.add<forms::ComboBox>("cboModel", {3000, 15, 1500, 315}, bar).setStyle(forms::ComboBox::DropDownList);
         // Goes from two buttons to ten in a bar that stays 400 pixels wide.
         return std::function<void()>([&bar] {
             for (int i = 1; i <= 8; ++i) bar.Add("More" + std::to_string(i), "More " + std::to_string(i));
         });
     },
     "tlbMain shows its overflow button"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter prints as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LayoutCheck : public testing::TestWithParam<Case> {
protected:
    // Runs after each case, even one that an ASSERT ended early, and after the body's form has
    // been destroyed.
    ~LayoutCheck() override { forms::qt::closeWindows(); }
};

TEST_P(LayoutCheck, PassesAsBuiltAndFindsTheFault) {
    ASSERT_TRUE(layoutcheck::measuredAsShipped());
    forms::Form f;
    f.setName("frmFixture");
    f.Move(0, 0, 7000, 3300);
    const std::function<void()> breakIt = GetParam().build(f);
    // Makes the window before the change, because some changes reach for its Qt widgets.
    forms::qt::windowFor(f);
    QApplication::processEvents();
    // Not an ASSERT: the fault is still applied and reported when the form fails as built.
    EXPECT_LAYOUT_FITS(f);
    breakIt();
    QApplication::processEvents();
    const std::string report = layoutcheck::describe(layoutcheck::check(f));
    EXPECT_NE(report.find(GetParam().found), std::string::npos) << report;
    // Shown once, for the record.
    std::printf("%s:\n%s", GetParam().name, report.c_str());
}

// Test names may not hold spaces or punctuation, so only letters and digits are kept; two case
// names must therefore differ in more than punctuation, or the names collide.
INSTANTIATE_TEST_SUITE_P(Faults, LayoutCheck, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The walk puts every page back as it found it: the tab control's page and the stack's front.
TEST(LayoutCheckWalk, LeavesThePagesAsTheyWere) {
    forms::Form f;
    f.setName("frmFixture");
    f.Move(0, 0, 7000, 3300);
    auto& tabs = f.add<forms::TabControl>("tabs", {120, 120, 6000, 3000});
    tabs.setTabs(3);
    auto& onTwo = f.add<forms::Label>("lblTwo", {240, 600, 1500, 255}, tabs);
    tabs.setPageOf(onTwo, 2);
    int clicks = 0;
    // Counts the form's own tab events; zero at the end shows that the walk turned the pages
    // without raising them.
    tabs.TabClick = [&clicks](int) { ++clicks; };
    QWidget* window = forms::qt::windowFor(f);
    QWidget* label = forms::qt::widgetFor(onTwo);
    (void)layoutcheck::check(f);
    EXPECT_EQ(tabs.Tab(), 0);
    EXPECT_EQ(clicks, 0);
    // isHidden tells whether this widget itself is hidden. isVisible would be false for everything
    // in a window that was never shown, and would prove nothing about the page.
    EXPECT_TRUE(label->isHidden());
    EXPECT_FALSE(window->isVisible()) << "a window the test did not show stays hidden";
}

} // namespace
