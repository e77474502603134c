#include "layout_check.h"

#include "platform/forms/common_controls.h"
#include "platform/forms/controls.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/window.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QLayout>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <map>
#include <sstream>

namespace layoutcheck {
namespace {

// Places where a window of the suite is cut or overlaps on purpose.
const std::vector<Allowed> kAllowed = {
    // DataLoomcraft's template view: the titles of its two pages are labels of no size over the
    // tabs, whose own captions show the same texts.
    {"frmAtfFileProperties", "lblFormTitle", "text", "zero-size title labels under the tab captions"},
    {"frmAtfFileProperties", "lblLookupTitle", "text", "zero-size title labels under the tab captions"},
};

std::string plain(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption[i];
    }
    return out;
}

bool matches(const Allowed& a, const Problem& p) {
    auto eq = [](const char* pattern, const std::string& s) { return std::string(pattern) == "*" || s == pattern; };
    return eq(a.form, p.form) && eq(a.what, p.what) && eq(a.page, p.page) &&
           (eq(a.control, p.control) || (std::string(a.control) != "*" && p.control.rfind(std::string(a.control) + "(", 0) == 0));
}

// The widgets of a page that the window does not show now, shown for the measure and hidden again:
// the view changes, the model does not (no handler runs, no focus moves).
class ShownForMeasure {
public:
    void show(QWidget* w) {
        if (!w || !w->isHidden()) return;
        w->setVisible(true);
        shown_.push_back(w);
    }
    void hide(QWidget* w) {
        if (!w || w->isHidden()) return;
        w->setVisible(false);
        hidden_.push_back(w);
    }
    ~ShownForMeasure() {
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
            if (*it) (*it)->setVisible(false);
        for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it)
            if (*it) (*it)->setVisible(true);
    }
private:
    std::vector<QPointer<QWidget>> shown_, hidden_;
};

class Checker {
public:
    Checker(forms::Form& form, QWidget* window) : form_(form), window_(window) {}
    std::vector<Problem> problems;

    // What shows now, then every other page of each tab control and each stack of pages.
    void all() {
        scope(form_, "");
        menus();
        std::vector<std::pair<const forms::TabControl*, std::string>> tabs;
        std::vector<std::pair<const forms::Container*, std::string>> stacks;
        collect(form_, "", tabs, stacks);
        for (const auto& [tc, name] : tabs) walkTabs(*tc, name);
        for (const auto& [box, name] : stacks) walkStack(*box, name);
    }

private:
    forms::Form& form_;
    QWidget* window_;
    std::string page_;                // the page walked now, "" for what the window shows
    const QWidget* within_ = nullptr; // while walking: only what lies inside this widget is reported

    static std::string nameOf(const forms::Control& c, const std::string& prefix) {
        return prefix + c.Name() + (c.Index() >= 0 ? "(" + std::to_string(c.Index()) + ")" : "");
    }

    void scope(const forms::UserControl& uc, const std::string& prefix) {
        for (forms::Control* c : uc.controls()) {
            const std::string name = nameOf(*c, prefix);
            QWidget* w = forms::qt::widgetFor(*c);
            if (w && w->isVisibleTo(window_) && (!within_ || within_->isAncestorOf(w))) control(*c, *w, name);
            if (c->kind() == forms::Kind::UserControl && (!w || w->isVisibleTo(window_)))
                scope(static_cast<forms::UserControl&>(*c), name + ".");
        }
    }

    // Tab controls and stacks of pages that show now: a stack is the children of one container,
    // pages or views, that stand at one corner with only one of them shown (the others wait there
    // to be brought to the front).
    void collect(const forms::UserControl& uc, const std::string& prefix,
                 std::vector<std::pair<const forms::TabControl*, std::string>>& tabs,
                 std::vector<std::pair<const forms::Container*, std::string>>& stacks) {
        auto shows = [this](const forms::Control& c) {
            QWidget* w = forms::qt::widgetFor(c);
            return w && w->isVisibleTo(window_);
        };
        for (forms::Control* c : uc.controls()) {
            if (!shows(*c)) continue;
            const std::string name = nameOf(*c, prefix);
            if (c->kind() == forms::Kind::TabControl) tabs.emplace_back(static_cast<forms::TabControl*>(c), name);
            if (c->kind() == forms::Kind::UserControl) collect(static_cast<forms::UserControl&>(*c), name + ".", tabs, stacks);
            if (auto* box = dynamic_cast<forms::Container*>(c); box && stackOf(*box).front) stacks.emplace_back(box, name);
        }
        if (&uc == &form_ && stackOf(form_).front) stacks.emplace_back(&form_, form_.Name());
    }

    static bool pageLike(const forms::Control& c) {
        switch (c.kind()) {
        case forms::Kind::UserControl:
        case forms::Kind::Frame:
        case forms::Kind::PictureBox:
        case forms::Kind::ListView: return true;
        default: return false;
        }
    }

    // A stack in a container: the page in front and those that wait behind it.
    struct Stack {
        forms::Control* front = nullptr;
        std::vector<forms::Control*> behind;
    };
    static Stack stackOf(const forms::Container& box) {
        std::map<std::pair<int, int>, std::vector<forms::Control*>> corners;
        for (forms::Control* c : box.children())
            if (pageLike(*c)) corners[{c->Left(), c->Top()}].push_back(c);
        for (const auto& [corner, members] : corners) {
            Stack s;
            bool pages = false;
            int shown = 0;
            for (forms::Control* c : members) {
                pages = pages || c->kind() == forms::Kind::UserControl;
                if (c->Visible()) ++shown, s.front = c;
                else s.behind.push_back(c);
            }
            if (pages && shown == 1 && !s.behind.empty()) return s;
        }
        return {};
    }

    std::string prefixOf(const forms::Control& c) const {
        // The names the scope walk gives: user controls below the form, joined by dots.
        std::vector<const forms::Control*> chain;
        for (const forms::Control* p = c.Parent(); p && p != &form_; p = p->Parent())
            if (p->kind() == forms::Kind::UserControl) chain.push_back(p);
        std::string out;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += nameOf(**it, "") + ".";
        return out;
    }

    void walkTabs(const forms::TabControl& tc, const std::string& name) {
        QWidget* tw = forms::qt::widgetFor(tc);
        auto* bar = tw ? tw->findChild<QTabBar*>() : nullptr;
        if (!bar) return;
        const int current = tc.Tab();
        for (int p = 0; p < tc.Tabs(); ++p) {
            if (p == current || !tc.TabEnabled(p)) continue;
            {
                ShownForMeasure view;
                const QSignalBlocker quiet(bar);
                bar->setCurrentIndex(p);
                for (forms::Control* c : tc.children()) {
                    QWidget* w = forms::qt::widgetFor(*c);
                    if (!w) continue;
                    if (c->Visible() && tc.pageOf(*c) == p) view.show(w);
                    else view.hide(w);
                }
                page_ = name + " page " + std::to_string(p) + " \"" + plain(tc.TabCaption(p)) + "\"";
                within_ = tw;
                scope(form_, "");
                bar->setCurrentIndex(current);
            }
            page_.clear();
            within_ = nullptr;
        }
    }

    void walkStack(const forms::Container& box, const std::string& name) {
        const Stack stack = stackOf(box);
        for (forms::Control* c : stack.behind) {
            QWidget* w = forms::qt::widgetFor(*c);
            if (!w) continue;
            {
                ShownForMeasure view;
                view.hide(forms::qt::widgetFor(*stack.front));
                view.show(w);
                page_ = name + " page " + c->Name();
                within_ = w;
                // The page itself, then what it holds.
                control(*c, *w, prefixOf(*c) + nameOf(*c, ""));
                scope(form_, "");
            }
            page_.clear();
            within_ = nullptr;
        }
    }

    void report(const std::string& control, const std::string& text, const char* what, QSize need, QSize have) {
        problems.push_back({form_.Name().empty() ? form_.Caption() : form_.Name(), control, text, what, need.width(), need.height(),
                            have.width(), have.height(), page_});
    }

    void control(forms::Control& c, QWidget& w, const std::string& name) {
        inside(c, w, name);
        const std::string text = plain(c.Caption());
        switch (c.kind()) {
        case forms::Kind::Label: label(w, name, text); break;
        case forms::Kind::CommandButton: button(w, name, text); break;
        case forms::Kind::CheckBox:
        case forms::Kind::OptionButton: {
            if (text.empty()) break;
            const QSize hint = w.sizeHint();
            // The height a caption needs: its line and the indicator (the style's hint adds a focus
            // frame's padding that the forms' one-line boxes never had room for).
            const int indicator = w.style()->pixelMetric(c.kind() == forms::Kind::CheckBox ? QStyle::PM_IndicatorHeight
                                                                                          : QStyle::PM_ExclusiveIndicatorHeight, nullptr, &w);
            const QSize need(hint.width(), std::max(indicator, w.fontMetrics().height()));
            if (need.width() > w.width() || need.height() > w.height()) report(name, text, "text", need, w.size());
            break;
        }
        case forms::Kind::Frame: frame(w, name, text); break;
        case forms::Kind::ComboBox: combo(w, name); break;
        case forms::Kind::TreeView:
        case forms::Kind::ListView:
        case forms::Kind::ListBox: items(w, name); break;
        case forms::Kind::StatusBar: panels(static_cast<forms::StatusBar&>(c), w, name); break;
        case forms::Kind::TabStrip:
        case forms::Kind::TabControl: tabs(w, name); break;
        case forms::Kind::FlexGrid: grid(static_cast<forms::FlexGrid&>(c), w, name); break;
        case forms::Kind::Toolbar: toolbar(w, name); break;
        default: break;
        }
    }

    void inside(forms::Control&, QWidget& w, const std::string& name) {
        QWidget* parent = w.parentWidget();
        if (!parent) return;
        const QRect g = w.geometry();
        if (g.width() <= 0 || g.height() <= 0) return;
        if (!parent->rect().contains(g)) {
            report(name, "", "outside", {g.right() + 1, g.bottom() + 1}, parent->size());
            return;
        }
        const QRect inWindow(w.mapTo(window_, QPoint(0, 0)), g.size());
        if (!window_->rect().contains(inWindow))
            report(name, "", "outside", {inWindow.right() + 1, inWindow.bottom() + 1}, window_->size());
    }

    void label(QWidget& w, const std::string& name, const std::string& text) {
        auto* l = qobject_cast<QLabel*>(&w);
        if (!l || text.empty()) return;
        const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
        // Qt's own measure of the text at the label's width: a word wider than that still shows
        // as a width beyond it.
        const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, QString::fromStdString(text));
        if (need.width() > room.width() || need.height() > room.height()) report(name, text, "text", need.size(), room.size());
    }

    void button(QWidget& w, const std::string& name, const std::string& text) {
        auto* b = qobject_cast<QPushButton*>(&w);
        if (!b || text.empty()) return;
        // The style's hint without its least width for buttons with a text (80 pixels), which is a
        // taste, not room the caption needs.
        const int margin = w.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &w);
        const int frame = w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
        const QFontMetrics fm = w.fontMetrics();
        QSize need(0, 0);
        for (const QString& line : QString::fromStdString(text).split('\n')) need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
        need.rwidth() += 2 * margin + 2 * frame;
        need.setHeight(fm.height() * int(QString::fromStdString(text).count('\n') + 1) + 2 * frame);
        if (need.width() > w.width() || need.height() > w.height()) report(name, text, "text", need, w.size());
    }

    // A frame's title: its width, and its height inside the frame and above what the frame holds.
    void frame(QWidget& w, const std::string& name, const std::string& text) {
        auto* g = qobject_cast<QGroupBox*>(&w);
        if (!g || g->title().isEmpty()) return;
        const QSize hint = g->minimumSizeHint();
        if (hint.width() > w.width()) report(name, text, "text", {hint.width(), w.height()}, w.size());
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        const QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        int room = w.height();
        for (QWidget* child : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(window_) && child->geometry().intersects(title)) room = std::min(room, child->y());
        if (title.bottom() + 1 > room) report(name, text, "text", {title.width(), title.bottom() + 1}, {w.width(), room});
    }

    // The text a combo box shows in its edit field (typed text is the user's: only a disabled box,
    // whose text the program set, or a list-style box, which shows one of its entries).
    void combo(QWidget& w, const std::string& name) {
        auto* cb = qobject_cast<QComboBox*>(&w);
        if (!cb) return;
        const QString text = cb->currentText();
        if (text.isEmpty() || (cb->isEditable() && cb->isEnabled())) return;
        QStyleOptionComboBox opt;
        opt.initFrom(cb);
        opt.editable = cb->isEditable();
        opt.currentText = text;
        opt.frame = cb->hasFrame();
        QRect room = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, cb);
        int need = cb->fontMetrics().horizontalAdvance(text);
        if (QLineEdit* edit = cb->lineEdit()) {
            // A line edit keeps two pixels each side and one for the caret; a text wider than that
            // scrolls, its start out of sight.
            const QMargins m = edit->textMargins();
            room = edit->contentsRect().marginsRemoved(m);
            need += 2 * 2 + 1;
        }
        if (need > room.width()) report(name, text.toStdString(), "text", {need, room.height()}, room.size());
    }

    // Item texts of trees and lists: each must be readable whole, in its column or by the view's
    // horizontal scroll bar.
    void items(QWidget& w, const std::string& name) {
        auto* view = qobject_cast<QAbstractItemView*>(&w);
        if (!view || !view->model()) return;
        view->doItemsLayout();
        auto* tree = qobject_cast<QTreeView*>(view);
        // The columns as the next layout pass sizes them (to their contents, or stretched).
        if (tree && tree->header()) QMetaObject::invokeMethod(tree->header(), "resizeSections", Qt::DirectConnection);
        QScrollBar* across = view->horizontalScrollBar();
        const bool scrolls = view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        const int reach = view->viewport()->width() + (scrolls ? std::max(0, across->maximum() - across->value()) : 0);
        std::vector<QModelIndex> todo;
        for (int r = 0; r < view->model()->rowCount(); ++r) todo.push_back(view->model()->index(r, 0));
        while (!todo.empty()) {
            const QModelIndex idx = todo.back();
            todo.pop_back();
            for (int r = 0; r < view->model()->rowCount(idx); ++r) todo.push_back(view->model()->index(r, 0, idx));
            if (tree && idx.parent().isValid() && !tree->isExpanded(idx.parent())) continue; // shows when opened
            const QString text = idx.data(Qt::DisplayRole).toString();
            const QRect cell = view->visualRect(idx);
            if (text.isEmpty() || !cell.isValid()) continue;
            const QSize need = view->sizeHintForIndex(idx);
            const std::string where = name + ".item(" + text.toStdString() + ")";
            if (need.width() > cell.width()) report(where, text.toStdString(), "text", need, cell.size());
            else if (cell.left() + need.width() > reach)
                report(where, text.toStdString(), "text", {cell.left() + need.width(), need.height()}, {reach, cell.height()});
        }
    }

    // Status-bar panels are labels. The bridge cuts a text too long for its panel (a run-time
    // notice), so the whole text the program set is what is measured: a state the check sees must
    // show whole.
    void panels(forms::StatusBar& c, QWidget& w, const std::string& name) {
        auto* bar = qobject_cast<QStatusBar*>(&w);
        if (!bar) return;
        const auto labels = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        const auto& texts = c.panels();
        for (qsizetype i = 0; i < labels.size() && std::size_t(i) < texts.size(); ++i) {
            if (!labels[i]->isVisibleTo(window_)) continue;
            std::string text = plain(texts[std::size_t(i)].text);
            for (char& ch : text)
                if (ch == '\r' || ch == '\n') ch = ' ';   // one line, as the panel shows it
            label(*labels[i], name + ".panel(" + std::to_string(i + 1) + ")", text);
        }
    }

    // Menus, the menu bar's and the toolbars' drop-downs: drawn in the windows' font.
    void menus() {
        const QFontInfo want(forms::qt::windowFont());
        for (QMenu* m : window_->findChildren<QMenu*>()) {
            QString title = m->title();
            if (title.isEmpty())
                for (QToolBar* t : window_->findChildren<QToolBar*>())
                    for (QAction* a : t->actions())
                        if (a->menu() == m) title = a->text();
            if (title.isEmpty() || m->actions().isEmpty()) continue;
            const QFontInfo have(m->font());
            if (have.family() != want.family() || have.pixelSize() != want.pixelSize()) {
                problems.push_back({form_.Name().empty() ? form_.Caption() : form_.Name(), "menu(" + plain(title.toStdString()) + ")",
                                    have.family().toStdString() + " " + std::to_string(have.pixelSize()) + "px", "font",
                                    want.pixelSize(), 0, have.pixelSize(), 0, page_});
            }
        }
    }

    // A toolbar's overflow button shows only when buttons are hidden behind it: one that shows while
    // every button has its place leads nowhere.
    void toolbar(QWidget& w, const std::string& name) {
        auto* bar = qobject_cast<QToolBar*>(&w);
        if (!bar) return;
        if (bar->layout()) bar->layout()->activate();
        for (QToolButton* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
            if (b->isVisible()) report(name, "", "overflow", bar->sizeHint(), bar->size());
    }

    void tabs(QWidget& w, const std::string& name) {
        auto* bar = w.findChild<QTabBar*>();
        if (!bar) return;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect r = bar->tabRect(i);
            if (r.right() >= bar->width() || r.height() > w.height())
                report(name + ".tab(" + std::to_string(i) + ")", bar->tabText(i).toStdString(), "text",
                       {r.right() + 1, r.height()}, {bar->width(), w.height()});
        }
    }

    void grid(forms::FlexGrid& g, QWidget& w, const std::string& name) {
        auto* view = qobject_cast<QTableView*>(&w);
        if (!view || !view->model()) return;
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.font = view->font();
        opt.features = QStyleOptionViewItem::HasDisplay;
        for (int r = 0; r < g.FixedRows() && r < view->model()->rowCount(); ++r) {
            for (int c = 0; c < view->model()->columnCount(); ++c) {
                if (view->isColumnHidden(c) || view->columnWidth(c) <= 0) continue;
                const QModelIndex idx = view->model()->index(r, c);
                const QString text = idx.data(Qt::DisplayRole).toString();
                if (text.isEmpty()) continue;
                const QSize need = view->itemDelegate()->sizeHint(opt, idx);
                const QSize have(view->columnWidth(c), view->rowHeight(r));
                if (need.width() > have.width())
                    report(name + ".cell(" + std::to_string(r) + "," + std::to_string(c) + ")", text.toStdString(), "text",
                           need, have);
            }
        }
    }
};

// A window the test never showed is shown for the measure, off the screen: Qt lays out a widget
// (a view's viewport, say) only once it shows.
class Laid {
public:
    explicit Laid(QWidget* w) : w_(w), was_(w->isVisible()) {
        if (was_) return;
        w_->setAttribute(Qt::WA_DontShowOnScreen, true);
        w_->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w_->show();
    }
    ~Laid() {
        if (was_ || !w_) return;
        w_->hide();
        w_->setAttribute(Qt::WA_DontShowOnScreen, false);
        w_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
private:
    QPointer<QWidget> w_;
    bool was_;
};

} // namespace

std::vector<Problem> check(forms::Form& form, const std::vector<Allowed>& allowed) {
    QWidget* window = forms::qt::windowFor(form);
    if (!window) return {};
    // What the next turn of the event loop would show: the model's pending changes.
    if (auto* w = dynamic_cast<forms::qt::FormWindow*>(window)) w->flushDirty();
    Laid laid(window);
    Checker checker(form, window);
    checker.all();
    std::vector<Problem> out;
    for (Problem& p : checker.problems) {
        bool ok = false;
        for (const Allowed& a : kAllowed) ok = ok || matches(a, p);
        for (const Allowed& a : allowed) ok = ok || matches(a, p);
        if (!ok) out.push_back(std::move(p));
    }
    return out;
}

std::string describe(const std::vector<Problem>& problems) {
    std::ostringstream s;
    for (const Problem& p : problems) {
        s << p.form << "." << p.control;
        if (!p.page.empty()) s << " (on " << p.page << ")";
        if (p.what == "font") {
            s << " draws in " << p.text << ", not the windows' " << p.neededW << "px font\n";
            continue;
        }
        if (p.what == "overflow") {
            s << " shows its overflow button: it asks " << p.neededW << "x" << p.neededH << ", has " << p.availableW << "x"
              << p.availableH << "\n";
            continue;
        }
        if (p.what == "text") s << " \"" << p.text << "\" needs " << p.neededW << "x" << p.neededH << ", has ";
        else s << " reaches " << p.neededW << "x" << p.neededH << " outside its parent of ";
        s << p.availableW << "x" << p.availableH << "\n";
    }
    return s.str();
}

::testing::AssertionResult measuredAsShipped() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return ::testing::AssertionFailure() << "no screen";
    if (screen->logicalDotsPerInchY() != 96 || screen->logicalDotsPerInchX() != 96)
        return ::testing::AssertionFailure() << "logical dpi is " << screen->logicalDotsPerInchX() << " x "
                                             << screen->logicalDotsPerInchY() << ", not 96";
    const QString family = QFontInfo(forms::qt::windowFont()).family();
    if (family != QString(forms::qt::kWindowFontFamily))
        return ::testing::AssertionFailure() << "the windows draw in " << family.toStdString() << ", not "
                                             << forms::qt::kWindowFontFamily << " (run scripts/setup)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult fits(forms::Form& form, const std::vector<Allowed>& allowed) {
    if (auto shipped = measuredAsShipped(); !shipped) return shipped;
    const std::vector<Problem> problems = check(form, allowed);
    if (problems.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the layout of " << (form.Name().empty() ? form.Caption() : form.Name()) << " cuts or leaves:\n" << describe(problems);
}

} // namespace layoutcheck
