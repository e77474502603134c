#include "layout_check.h"

#include "platform/forms/common_controls.h"
#include "platform/forms/controls.h"
#include "platform/forms/qt/bridge.h"

#include <QAbstractItemModel>
#include <QAbstractItemDelegate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>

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
    return eq(a.form, p.form) && eq(a.what, p.what) &&
           (eq(a.control, p.control) || (std::string(a.control) != "*" && p.control.rfind(std::string(a.control) + "(", 0) == 0));
}

class Checker {
public:
    Checker(forms::Form& form, QWidget* window) : form_(form), window_(window) {}
    std::vector<Problem> problems;

    void scope(const forms::UserControl& uc, const std::string& prefix) {
        for (forms::Control* c : uc.controls()) {
            const std::string name = prefix + c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
            QWidget* w = forms::qt::widgetFor(*c);
            if (w && w->isVisibleTo(window_)) control(*c, *w, name);
            if (c->kind() == forms::Kind::UserControl && (!w || w->isVisibleTo(window_)))
                scope(static_cast<forms::UserControl&>(*c), name + ".");
        }
    }

private:
    forms::Form& form_;
    QWidget* window_;

    void report(const std::string& control, const std::string& text, const char* what, QSize need, QSize have) {
        problems.push_back({form_.Name().empty() ? form_.Caption() : form_.Name(), control, text, what, need.width(), need.height(), have.width(), have.height()});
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
        case forms::Kind::Frame: {
            auto* g = qobject_cast<QGroupBox*>(&w);
            if (!g || g->title().isEmpty()) break;
            const QSize need = g->minimumSizeHint();
            if (need.width() > w.width()) report(name, text, "text", {need.width(), w.height()}, w.size());
            break;
        }
        case forms::Kind::TabStrip:
        case forms::Kind::TabControl: tabs(w, name); break;
        case forms::Kind::FlexGrid: grid(static_cast<forms::FlexGrid&>(c), w, name); break;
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

} // namespace

std::vector<Problem> check(forms::Form& form, const std::vector<Allowed>& allowed) {
    QWidget* window = forms::qt::windowFor(form);
    if (!window) return {};
    Checker checker(form, window);
    checker.scope(form, "");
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
