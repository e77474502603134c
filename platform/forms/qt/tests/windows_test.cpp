// Windows beyond single controls: pages of a tab control, window styles, document windows, the
// grid's scrolling as the model counts it, label editing, resizing and unloading.
#include "fixture.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>

#include <functional>

namespace forms_qt_tests {
namespace {

using namespace forms;

// Shows forms through real Qt widgets and checks that the form model and the widgets agree in both
// directions. A test either changes the model and reads the widget, or sends clicks and keys to
// the widget and reads the model. The fixture shows a fresh form before each test, so scrolling,
// edits and resizes do not carry over. Where a widget may catch up later, from a queued timer, the
// test runs processEvents before it looks.
struct PagesForm : Form {
    TabControl& tabs = add<TabControl>("tabs", {120, 120, 4800, 2400});
    TextBox& txtFirst = add<TextBox>("txtFirst", {240, 600, 1800, 315}, tabs);
    TextBox& txtSecond = add<TextBox>("txtSecond", {240, 600, 1800, 315}, tabs);
    FlexGrid& grd = add<FlexGrid>("grd", {120, 2640, 3000, 1260});
    ListView& lvw = add<ListView>("lvw", {3240, 2640, 1800, 1260});
    std::vector<int> previous;
    int resizes = 0;
    PagesForm() {
        // At 96 dpi a pixel is 15 twips, so this is 360 by 280 pixels. Left and Top of 0 count as
        // no position: the window is centred when it is shown.
        Move(0, 0, 5400, 4200);
        tabs.setTabs(2);
        tabs.setTabCaption(0, "&General");
        tabs.setTabCaption(1, "&Ports");
        // Both boxes have the same rectangle, so the page alone decides which one is seen. Pages
        // count from 0, and txtFirst stays on page 0 without being assigned.
        tabs.setPageOf(txtSecond, 1);
        // The argument is the page being left, not the one arrived at: going from page 0 to page 1
        // records 0.
        tabs.TabClick = [this](int p) { previous.push_back(p); };
        // Twenty rows cannot fit in 1260 twips (84 pixels at 96 dpi), which is what makes the
        // scrolling test scroll.
        grd.setRows(20);
        grd.setCols(3);
        lvw.setView(ListView::Report);
        lvw.addColumn("Name", 1500);
        lvw.Add("a", "alpha");
        Resize = [this] { ++resizes; };
    }
};

class Windows : public Shown {
protected:
    void SetUp() override { w_ = show(f); }
    PagesForm f;
    QWidget* w_ = nullptr;
};

TEST_F(Windows, TabControlShowsTheCurrentPagesControls) {
    EXPECT_TRUE(widget(f.txtFirst)->isVisible());
    EXPECT_FALSE(widget(f.txtSecond)->isVisible());
    f.txtFirst.SetFocus();
    QTabBar* bar = widget(f.tabs)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tabText(1), "&Ports");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(f.tabs.Tab(), 1);
    EXPECT_EQ(f.previous, std::vector<int>{0});
    EXPECT_FALSE(widget(f.txtFirst)->isVisible());
    EXPECT_TRUE(widget(f.txtSecond)->isVisible());
    // The focused control went with its page; the widget that has the focus is the model's.
    EXPECT_NE(f.ActiveControl(), &f.txtFirst);
    if (f.ActiveControl()) {
        EXPECT_TRUE(qtFocusIn(*f.ActiveControl()));
    }
    // The other direction: a page chosen in the model must move the tab bar as well.
    f.tabs.setTab(0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_TRUE(widget(f.txtFirst)->isVisible());
}

TEST_F(Windows, GridScrollsAsTheModelCountsIt) {
    auto* grid = static_cast<QTableView*>(widget(f.grd));
    f.grd.SetFocus();
    // Row 0 is fixed, so the current row starts at 1 and twelve steps down end at 13.
    for (int i = 0; i < 12; ++i) QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(f.grd.Row(), 13);
    EXPECT_GT(f.grd.TopRow(), 1);
    // Rows scrolled off the top are hidden in the view, so the hidden state can be compared with
    // TopRow.
    EXPECT_TRUE(grid->isRowHidden(1));
    EXPECT_FALSE(grid->isRowHidden(0)); // the fixed row stays
    // The cell's place on screen is where the model says a floating editor must go.
    const QRect cell = grid->visualRect(grid->model()->index(f.grd.Row(), f.grd.Col()));
    EXPECT_EQ(cell.top(), forms::qt::twipsToPixels(f.grd.CellTop()));
    EXPECT_EQ(cell.left(), forms::qt::twipsToPixels(f.grd.CellLeft()));
    EXPECT_LE(cell.bottom(), grid->viewport()->height());
    // Twelve steps would lead from row 13 back to 1; the two extra ones check that the current row
    // stops below the fixed row.
    for (int i = 0; i < 14; ++i) QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(f.grd.Row(), 1);
    EXPECT_EQ(f.grd.TopRow(), 1);
}

// The grid reaches Qt through an item model: whatever the grid does, the model keeps to Qt's rules
// for one (the tester stops the run at the first broken one) and answers what the grid holds.
TEST_F(Windows, GridModelKeepsToQtsRulesAsTheGridChanges) {
    auto* grid = static_cast<QTableView*>(widget(f.grd));
    QAbstractItemModel* model = grid->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The order matters, since each step starts from what the last one left. The grid shrinks to 3
    // by 2 while it is scrolled to row 20 and column 3, and to one cell after row 1, column 1 was
    // made current.
    const Step steps[] = {
        {"a cell's text", [this] { f.grd.setTextMatrix(2, 1, "12"); }},
        {"more rows and columns", [this] { f.grd.setRows(40); f.grd.setCols(6); f.grd.setTextMatrix(39, 5, "last"); }},
        {"scrolled", [this] { f.grd.setTopRow(20); f.grd.setLeftCol(3); }},
        {"fewer rows and columns", [this] { f.grd.setRows(3); f.grd.setCols(2); }},
        {"no fixed rows or columns", [this] { f.grd.setFixedRows(0); f.grd.setFixedCols(0); }},
        {"a bold, coloured cell", [this] {
             f.grd.setRow(1);
             f.grd.setCol(1);
             f.grd.setCellFontBold(true);
             // Red is in the lowest byte, so this is yellow: red FF, green FF, blue 00.
             f.grd.setCellBackColor(0x00FFFF);
         }},
        {"cleared", [this] { f.grd.Clear(); }},
        {"one cell", [this] { f.grd.setRows(1); f.grd.setCols(1); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        QApplication::processEvents();
        // An assertion rather than an expectation: with the wrong size, the loop below would ask
        // for cells the model does not have.
        ASSERT_EQ(model->rowCount(), f.grd.Rows());
        ASSERT_EQ(model->columnCount(), f.grd.Cols());
        for (int r = 0; r < f.grd.Rows(); ++r)
            for (int c = 0; c < f.grd.Cols(); ++c)
                EXPECT_EQ(model->index(r, c).data().toString().toStdString(), f.grd.TextMatrix(r, c)) << r << "," << c;
    }
}

TEST_F(Windows, LabelEditingEndsInTheModel) {
    std::vector<std::string> edits;
    f.lvw.AfterLabelEdit = [&](bool&, std::string& text) { edits.push_back(text); };
    f.lvw.setSelectedItem(&f.lvw.ListItems(1));
    f.lvw.SetFocus();
    f.lvw.StartLabelEdit();
    QApplication::processEvents();
    // The editor is found through the focus, which it must have taken when it opened.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the old label selected, the typed text replaces "alpha" instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "beta");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Comparing the whole vector also checks that the event came exactly once.
    EXPECT_EQ(edits, std::vector<std::string>{"beta"});
    EXPECT_EQ(f.lvw.ListItems(1).Text(), "beta");
    EXPECT_EQ(f.lvw.editing(), nullptr);
}

TEST_F(Windows, ClickOnTheSelectedLabelOpensItsEditor) {
    f.lvw.setLabelEdit(ListView::Automatic);
    auto* tree = static_cast<QTreeWidget*>(widget(f.lvw));
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // tree itself.
    const QPoint label = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    QApplication::processEvents();
    EXPECT_EQ(f.lvw.SelectedItem(), &f.lvw.ListItems(1));
    EXPECT_EQ(f.lvw.editing(), nullptr) << "the first click selects";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
    QApplication::processEvents();
    EXPECT_EQ(f.lvw.editing(), &f.lvw.ListItems(1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "gamma");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.lvw.ListItems(1).Text(), "gamma");
}

TEST_F(Windows, ListItemsShowTheirPictures) {
    PictureList pictures;
    // Sixteen opaque ARGB pixels, 4 by 4: picture 1 is red and picture 2, below, is blue.
    pictures.Add({4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u)});
    pictures.Add({4, 4, std::vector<std::uint32_t>(16, 0xFF0000FFu)});
    f.lvw.Add("b", "beta").setIcon(2);
    f.lvw.Add("c", "gamma").setIcon(9); // no such picture
    // The pictures come after the items have their icon numbers, so the numbers must be kept and
    // looked up now. They count from 1: icon 2 is the blue picture.
    f.lvw.setIcons(&pictures);
    QApplication::processEvents();
    auto* tree = static_cast<QTreeWidget*>(widget(f.lvw));
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_TRUE(tree->topLevelItem(0)->icon(0).isNull()) << "icon 0 is none";
    const QImage blue = tree->topLevelItem(1)->icon(0).pixmap(4, 4).toImage();
    ASSERT_FALSE(blue.isNull());
    EXPECT_EQ(blue.pixel(1, 1), 0xFF0000FFu);
    EXPECT_TRUE(tree->topLevelItem(2)->icon(0).isNull());
    f.lvw.setIcons(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(tree->topLevelItem(1)->icon(0).isNull()) << "a view without pictures shows none";
    // The icon view too.
    f.lvw.setView(ListView::Icon);
    f.lvw.setIcons(&pictures);
    QApplication::processEvents();
    // Another view means another widget class, so the widget is fetched again; `tree` must not be
    // used from here on.
    auto* list = qobject_cast<QListWidget*>(widget(f.lvw));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->item(1)->icon().isNull());
    EXPECT_EQ(list->iconSize(), QSize(4, 4));
}

TEST_F(Windows, UserResizeReachesTheModelInTwips) {
    // Showing the form may already have raised Resize, so the count is compared with its value
    // here and not with 0.
    const int before = f.resizes;
    w_->resize(w_->width() + 30, w_->height() + 15);
    QApplication::processEvents();
    // 30 pixels at 15 twips each add 450, giving 5850; the height gains 225, giving 4425. The
    // figures hold at 96 dpi.
    EXPECT_EQ(f.Width(), 5400 + 30 * 15);
    EXPECT_EQ(f.Height(), 4200 + 15 * 15);
    EXPECT_GT(f.resizes, before);
}

TEST_F(Windows, UnloadShowsTheDesignStateAgain) {
    f.txtFirst.setText("typed");
    f.txtFirst.setEnabled(false);
    // Unloading can be refused, and the rest means nothing unless it went through.
    ASSERT_TRUE(Unload(f));
    EXPECT_FALSE(w_->isVisible());
    // The same window is used again, so w_ stays valid, but its controls must have lost the typed
    // text and the disabled state.
    f.Show();
    EXPECT_TRUE(w_->isVisible());
    EXPECT_EQ(static_cast<QLineEdit*>(widget(f.txtFirst))->text(), "");
    EXPECT_TRUE(widget(f.txtFirst)->isEnabled());
}

TEST_F(Windows, StylesAndDocumentWindows) {
    struct Notice : Form {
        Label& lbl = add<Label>("lbl", {60, 60, 1800, 255});
        Notice() { Move(0, 0, 2000, 400); }
    } notice;
    // In order: frameless, always on top, not activated. The three window flags below check them
    // one by one.
    notice.setWindowStyle({true, true, true});
    notice.Show();
    QWidget* nw = forms::qt::windowFor(notice);
    EXPECT_TRUE(nw->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(nw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(nw->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(nw->isVisible());
    notice.BringToFront();

    struct Document : Form {
        TextBox& txt = add<TextBox>("txt", {60, 60, 1800, 315});
        Document() { Move(300, 150, 2400, 900); }
    } doc;
    // Set before Show, because the window is moved into its parent's client area at the moment it
    // becomes visible.
    doc.setMdiParent(&f);
    doc.Show();
    QWidget* dw = forms::qt::windowFor(doc);
    EXPECT_EQ(dw->window(), w_);
    // 300 and 150 twips are 20 and 10 pixels at 96 dpi, counted from the corner of the parent's
    // client area, not of the screen.
    EXPECT_EQ(dw->pos(), QPoint(20, 10));
    doc.txt.SetFocus();
    // The document sits inside f's window but has a model of its own, and the key must reach that
    // one.
    QTest::keyClicks(widget(doc.txt), "7");
    EXPECT_EQ(doc.txt.Text(), "7");
}

} // namespace
} // namespace forms_qt_tests
