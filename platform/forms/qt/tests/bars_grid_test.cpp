// Toolbar drop-down entries, the status bar's panels and the data grid as widgets: the model's state
// shown, the user's picks sent to the model.
#include "fixture.h"
#include "tests/support/HeldBytes.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>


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
    // A tooltip updates its button in place; a bar whose buttons the bridge is told nothing finer
    // of is made again.
    auto rebuilds = [&](int n) {
        for (int round = 0; round < n; ++round) {
            f.tbr.setButtonToolTip(2 + round % 39, round % 2 ? "127.0.0.2" : "");
            f.tbr.view()->changed(f.tbr, Prop::Items);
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

// A bar as the programs' are: plain buttons, a check button, a separator, a drop-down button and a
// combo placed after them.
struct ButtonsForm : Form {
    Toolbar& tbr = add<Toolbar>("tbr");
    ComboBox& cmb = add<ComboBox>("cmb", {300, 15, 1500, 3000}, tbr);
    Trace t;
    ButtonsForm() {
        Move(0, 0, 9000, 3000);
        tbr.Add("A", "Alpha");
        tbr.Add("B", "Beta", Toolbar::Check);
        tbr.Add("", "", Toolbar::Separator);
        tbr.Add("Open", "Open", Toolbar::DropDown);
        tbr.AddButtonMenu(4, "ATF", "Template");
        tbr.AddButtonMenu(4, "Db", "Database");
        tbr.Add("C", "Gamma");
        tbr.ButtonClick = [this](int i, const std::string& key) { t.push_back(key + " " + std::to_string(i)); };
        tbr.ButtonMenuClick = [this](int i, const std::string&, int m, const std::string& menuKey) {
            t.push_back("menu " + std::to_string(i) + " " + menuKey + " " + std::to_string(m));
        };
    }
};

class ToolbarButtons : public Shown {
protected:
    static QToolBar* bar(ButtonsForm& f) { return qobject_cast<QToolBar*>(widget(f.tbr)); }
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // What the bar shows: each action's state, its drop-down entries, where its button stands, and
    // where the placed combo stands.
    static std::string shown(ButtonsForm& f) {
        QToolBar* b = bar(f);
        if (!b) return "no bar";
        std::string s;
        for (QAction* a : b->actions()) {
            QWidget* w = b->widgetForAction(a);
            if (w == widget(f.cmb) || (w && !qobject_cast<QToolButton*>(w) && !a->isSeparator())) continue; // the gap
            s += (a->isSeparator() ? std::string("|") : a->text().toStdString()) + " [" + a->toolTip().toStdString() + "]";
            s += a->isEnabled() ? "" : " disabled";
            s += a->isVisible() ? "" : " hidden";
            s += a->isChecked() ? " down" : "";
            if (a->isVisible() && w) s += " @" + std::to_string(w->x());
            if (QMenu* m = a->menu()) {
                s += " {";
                for (QAction* e : m->actions())
                    s += e->text().toStdString() + (e->isEnabled() ? "" : " disabled") + (e->isVisible() ? "" : " hidden") + ";";
                s += "}";
            }
            s += "\n";
        }
        return s + "combo @" + std::to_string(widget(f.cmb)->x());
    }
    static QToolButton* button(ButtonsForm& f, int index) {
        return qobject_cast<QToolButton*>(bar(f)->widgetForAction(bar(f)->actions().value(index - 1)));
    }
};

TEST_F(ToolbarButtons, AButtonsChangeUpdatesItsActionInPlace) {
    struct Case {
        const char* what;
        std::function<void(ButtonsForm&)> change;
    } cases[] = {
        {"a button disabled", [](ButtonsForm& f) { f.tbr.setButtonEnabled(1, false); }},
        {"a button hidden", [](ButtonsForm& f) { f.tbr.setButtonVisible(1, false); }},
        {"a hidden button shown again", [](ButtonsForm& f) {
             f.tbr.setButtonVisible(1, false);
             f.tbr.setButtonVisible(5, false);
             QApplication::processEvents();
             f.tbr.setButtonVisible(1, true);
         }},
        {"the separator hidden", [](ButtonsForm& f) { f.tbr.setButtonVisible(3, false); }},
        {"a tooltip", [](ButtonsForm& f) { f.tbr.setButtonToolTip(5, "127.0.0.2"); }},
        {"a longer caption", [](ButtonsForm& f) { f.tbr.setButtonCaption(1, "Alpha and omega"); }},
        {"a check button pressed", [](ButtonsForm& f) { f.tbr.setButtonValue(2, true); }},
        {"the drop-down button disabled", [](ButtonsForm& f) { f.tbr.setButtonEnabled(4, false); }},
        {"the drop-down button's caption", [](ButtonsForm& f) { f.tbr.setButtonCaption(4, "Open file"); }},
        {"an entry's text", [](ButtonsForm& f) { f.tbr.setButtonMenuText(4, 2, "Last database"); }},
        {"an entry disabled", [](ButtonsForm& f) { f.tbr.setButtonMenuEnabled(4, 1, false); }},
        {"an entry hidden", [](ButtonsForm& f) { f.tbr.setButtonMenuVisible(4, 1, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The bar as a bar made with the change shows it.
        std::string expected;
        {
            ButtonsForm made;
            c.change(made);
            show(made);
            settle();
            expected = shown(made);
            made.Hide();
        }
        ButtonsForm f;
        show(f);
        settle();
        QToolBar* b = bar(f);
        ASSERT_NE(b, nullptr);
        const std::string before = shown(f);
        ASSERT_NE(before, expected);
        std::vector<QPointer<QObject>> kept;
        for (QAction* a : b->actions()) {
            kept.emplace_back(a);
            if (a->menu()) kept.emplace_back(a->menu());
        }
        const QList<QAction*> actions = b->actions();
        c.change(f);
        settle();
        EXPECT_EQ(shown(f), expected);
        // The same actions and menus: the bar was not made again.
        EXPECT_EQ(b->actions(), actions);
        EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const QPointer<QObject>& o) { return o.isNull(); }));
        forms::qt::closeWindows();
        QApplication::processEvents();
    }
}

TEST_F(ToolbarButtons, ClicksAfterInPlaceChangesAndANewButton) {
    ButtonsForm f;
    show(f);
    settle();
    f.tbr.setButtonVisible(1, false);
    f.tbr.setButtonCaption(2, "Beta with more");
    settle();
    // A click on a button after a hidden one, where the bar shows it now.
    QTest::mouseClick(button(f, 5), Qt::LeftButton);
    // A check button follows the model: down after its click, and the bar is not made again.
    const QList<QAction*> actions = bar(f)->actions();
    const QPointer<QAction> check = actions[1];
    QTest::mouseClick(button(f, 2), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.tbr.Buttons(2).value);
    ASSERT_FALSE(check.isNull());
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(bar(f)->actions(), actions);
    bar(f)->actions()[3]->menu()->actions()[1]->trigger();
    EXPECT_EQ(f.t, (Trace{"C 5", "B 2", "menu 4 Db 2"}));

    // A new button makes the bar again, with every change made so far.
    f.tbr.setButtonMenuEnabled(4, 1, false);
    f.tbr.Add("D", "Delta");
    settle();
    ButtonsForm made;
    made.tbr.setButtonVisible(1, false);
    made.tbr.setButtonCaption(2, "Beta with more");
    made.tbr.setButtonValue(2, true);
    made.tbr.setButtonMenuEnabled(4, 1, false);
    made.tbr.Add("D", "Delta");
    show(made);
    settle();
    EXPECT_EQ(shown(f), shown(made));
    EXPECT_GT(widget(f.cmb)->x(), button(f, 6)->geometry().right());

    made.Hide();
    f.t.clear();
    QTest::mouseClick(button(f, 6), Qt::LeftButton);
    QTest::mouseClick(button(f, 5), Qt::LeftButton);
    QTest::mouseClick(button(f, 2), Qt::LeftButton);
    bar(f)->actions()[3]->menu()->actions()[1]->trigger();
    EXPECT_EQ(f.t, (Trace{"D 6", "C 5", "B 2", "menu 4 Db 2"}));
    EXPECT_FALSE(f.tbr.Buttons(2).value);
    EXPECT_FALSE(bar(f)->actions()[1]->isChecked());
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
