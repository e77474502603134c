// Toolbar drop-down entries, the status bar's panels and the data grid as widgets: the model's state
// shown, the user's picks sent to the model.
#include "fixture.h"
#include "tests/support/HeldBytes.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>


namespace forms_qt_tests {
namespace {

using corvane::test::heldBytes;

using namespace forms;

struct Rows : RowSource {
    int rows = 50, cols = 10;
    std::string firstName; // column 0's name when set
    int rowCount() const override { return rows; }
    int columnCount() const override { return cols; }
    std::string columnName(int c) const override {
        return c == 0 && !firstName.empty() ? firstName : "Col" + std::to_string(c);
    }
    std::string cellText(int r, int c) const override { return std::to_string(r) + "," + std::to_string(c); }
};

struct BarsForm : Form {
    Toolbar& tbr = add<Toolbar>("tbr");
    DataGrid& grd = add<DataGrid>("grd", {120, 1200, 6000, 3000});
    Trace t;
    BarsForm() {
        Move(0, 0, 7000, 5000);
        tbr.Add("Open", "Open", Toolbar::DropDown);
        tbr.AddButtonMenu(1, "ATF", "Template");
        tbr.AddButtonMenu(1, "Db", "Database");
        tbr.ButtonClick = [this](int, const std::string& key) { t.push_back(key); };
        tbr.ButtonMenuClick = [this](int, const std::string&, int, const std::string& m) { t.push_back("menu " + m); };
        grd.RowColChange = [this] { t.push_back("row " + std::to_string(grd.Row())); };
    }
};

class BarsAndGrid : public Shown {
protected:
    BarsForm f;
    Rows rows;
    QMenu* openMenu() {
        auto* bar = qobject_cast<QToolBar*>(widget(f.tbr));
        if (!bar) return nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == "Open") return a->menu();
        return nullptr;
    }
};

TEST_F(BarsAndGrid, DropDownEntriesFollowTheModel) {
    show(f);
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Database");
    menu->actions()[1]->trigger();
    f.tbr.setButtonMenuEnabled(1, 1, false);
    f.tbr.setButtonMenuText(1, 2, "Last database");
    QApplication::processEvents();
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_EQ(menu->actions()[1]->text(), "Last database");
    EXPECT_EQ(f.t, Trace{"menu Db"});
}

TEST_F(BarsAndGrid, RebuildingTheBarLeavesNothingBehind) {
    // A bar of terminal buttons whose tooltips follow connections: thousands of rebuilds a day.
    for (int i = 2; i <= 40; ++i) f.tbr.Add("T" + std::to_string(i), "T" + std::to_string(i), Toolbar::Default);
    show(f);
    auto* bar = qobject_cast<QToolBar*>(widget(f.tbr));
    ASSERT_NE(bar, nullptr);
    auto settle = [] {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto rebuilds = [&](int n) {
        for (int round = 0; round < n; ++round) {
            f.tbr.setButtonToolTip(2 + round % 39, round % 2 ? "127.0.0.2" : "");
            settle();
        }
    };
    rebuilds(50);
    const auto children = bar->findChildren<QObject*>().size();
    const long long held = heldBytes();
    rebuilds(200);
    EXPECT_EQ(bar->findChildren<QObject*>().size(), children);
    // Nor does the window keep anything per rebuilt button.
    EXPECT_LT(heldBytes() - held, 16 * 1024);
    ASSERT_NE(openMenu(), nullptr);
}

TEST_F(BarsAndGrid, GridReadsTheSourceAndReportsTheRow) {
    f.grd.setSource(&rows);
    f.grd.setColWidth(3, 3000);
    show(f);
    auto* view = qobject_cast<QTableView*>(widget(f.grd));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 50);
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Col2");
    EXPECT_EQ(view->model()->index(49, 9).data().toString(), "49,9");
    EXPECT_EQ(view->columnWidth(3), forms::qt::twipsToPixels(3000));
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);

    view->selectionModel()->setCurrentIndex(view->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(f.grd.Row(), 4);
    f.grd.setRow(7);
    QApplication::processEvents();
    EXPECT_EQ(view->currentIndex().row(), 7);
    view->horizontalHeader()->resizeSection(1, 200);
    EXPECT_EQ(f.grd.ColWidth(1), forms::qt::pixelsToTwips(200));

    rows.rows = 3;
    f.grd.Refresh();
    QApplication::processEvents();
    EXPECT_EQ(view->model()->rowCount(), 3);
    EXPECT_EQ(view->columnWidth(3), forms::qt::twipsToPixels(3000));
    EXPECT_EQ(f.t, (Trace{"row 4", "row 7", "row 2"}));
}

// The texts a header paints, as its style draws them (after any eliding of its own).
class PaintedTexts : public QProxyStyle {
public:
    struct Label {
        QString text;
        QRect rect;
    };
    mutable std::vector<Label> drawn;
    void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& text,
                      QPalette::ColorRole role = QPalette::NoRole) const override {
        drawn.push_back({text, r});
        QProxyStyle::drawItemText(p, r, flags, pal, enabled, text, role);
    }
};

// A heading too long for its column shows its start: the end is what is cut, so that columns whose
// names begin alike can still be told apart.
TEST_F(BarsAndGrid, ALongHeadingIsCutAtItsEnd) {
    rows.firstName = ":b(c)_d!e@f#g$h%i\u00B7j&k*l+m=n~o^p;q'r\"s<t>u,v.w/x?y|z \u20AC end";
    f.grd.setSource(&rows);
    f.grd.setColWidth(0, 1200);
    show(f);
    auto* view = qobject_cast<QTableView*>(widget(f.grd));
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->horizontalHeader();
    auto* style = new PaintedTexts;
    style->setParent(header);
    header->setStyle(style);
    header->grab(); // paints every section through the style
    const QString name = QString::fromStdString(rows.firstName);
    const QFontMetrics fm(header->font());
    bool seen = false;
    for (const auto& l : style->drawn) {
        if (!l.text.startsWith(":b(")) continue;
        seen = true;
        SCOPED_TRACE(l.text.toStdString());
        EXPECT_LT(l.text.size(), name.size()) << "the whole name was handed over to be clipped";
        EXPECT_TRUE(name.startsWith(l.text.chopped(1))) << "the start of the name is not what shows";
        EXPECT_LE(fm.horizontalAdvance(l.text), l.rect.width()) << "the shown text is wider than its section";
    }
    EXPECT_TRUE(seen) << "column 0's heading was not painted with the start of its name";
}

// Counts the layout requests a widget is sent.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

// A panel of a fixed width shows a new text without the bar laying itself out again (which, many
// times a second, costs the window more than the text): the label repaints alone, where it was.
// When the bar's own height changes, the fixed panels still follow it.
TEST_F(BarsAndGrid, APanelsNewTextLeavesTheBarsLayoutAlone) {
    Form form;
    auto& sbr = form.add<StatusBar>("sbr");
    form.Move(0, 0, 9000, 4000);
    sbr.Add("Receive", "", 1800);
    sbr.Add("Send", "", 1800);
    sbr.Add("Notice", "", 1200);
    show(form);
    auto* bar = qobject_cast<QStatusBar*>(widget(sbr));
    ASSERT_NE(bar, nullptr);
    const auto labels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(labels.size(), 3);
    std::vector<QRect> before;
    for (QLabel* l : labels) before.push_back(l->geometry());
    LayoutRequests requests;
    bar->installEventFilter(&requests);
    for (const char* text : {"Q11A1", "Q11B22", "Q1"}) {
        sbr.setPanelText(1, text);
        sbr.setPanelText(2, std::string("D") + text);
        QApplication::processEvents();
        EXPECT_EQ(labels[0]->text().toStdString(), text);
        EXPECT_EQ(labels[1]->text().toStdString(), std::string("D") + text);
    }
    EXPECT_EQ(requests.count, 0);
    for (qsizetype i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i]->geometry(), before[std::size_t(i)]) << "panel " << i + 1;
    bar->removeEventFilter(&requests);

    sbr.setHeight(sbr.Height() > 0 ? sbr.Height() * 2 : 900);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(labels[0]->height(), before[0].height());
    EXPECT_EQ(labels[0]->height(), labels[2]->height());   // the last panel is sized by the bar alone
    EXPECT_EQ(labels[1]->height(), labels[2]->height());
}

} // namespace
} // namespace forms_qt_tests
