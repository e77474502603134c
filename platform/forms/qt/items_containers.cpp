// Containers, tabs and bars: frames, user controls, picture boxes, tab strips and tab controls,
// progress, status and tool bars, menus, timers.
#include "platform/forms/qt/items.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

namespace forms::qt {

namespace {

// ---- Frame, plain containers, PictureBox ------------------------------------------------------

// Holds other controls on its own widget and takes the clicks that land on it.
class ContainerItem : public KeepsClicks<Item> {
public:
    using KeepsClicks::KeepsClicks;
    QWidget* container() const override { return widget_; }
};

class FrameItem : public ContainerItem {
public:
    using ContainerItem::ContainerItem;
protected:
    Frame& frame() const { return static_cast<Frame&>(*control_); }
    QWidget* create(QWidget* parent) override { return new QGroupBox(parent); }
    void push(Prop p) override {
        auto* g = static_cast<QGroupBox*>(widget_);
        switch (p) {
        case Prop::Caption: g->setTitle(qs(frame().Caption())); return;
        case Prop::Style: g->setFlat(!frame().BorderStyle()); return;
        default: Item::push(p);
        }
    }
};

// A user control (a page): its controls sit on a plain widget.
class PanelItem : public ContainerItem {
public:
    using ContainerItem::ContainerItem;
protected:
    QWidget* create(QWidget* parent) override { return new QWidget(parent); }
};

class PictureWidget : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> paint;
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (paint) paint(p);
    }
};

class PictureItem : public ContainerItem {
public:
    using ContainerItem::ContainerItem;
    // Its KeyPress takes the characters (a terminal view), input-method text included.
    Chars chars() const override { return Chars::Model; }
protected:
    PictureBox& pic() const { return static_cast<PictureBox&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* w = new PictureWidget(parent);
        w->setAttribute(Qt::WA_InputMethodEnabled);
        w->paint = [this, w](QPainter& p) { draw(w, p); };
        return w;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Picture:
        case Prop::BackColor:
            // The drawing that the Paint handler makes while painting needs no second paint.
            if (!painting_) widget_->update();
            return;
        default: Item::push(p);
        }
    }
private:
    void draw(QWidget* w, QPainter& p) {
        if (!control_) return;
        p.fillRect(w->rect(), toQColor(pic().BackColor()));
        painting_ = true;
        pic().userPaint();
        painting_ = false;
        if (!control_) return;
        auto px = [](int t) { return twipsToPixels(t); };
        for (const auto& op : pic().drawing()) {
            const QColor c = toQColor(op.color);
            const QRect box = QRect(QPoint(px(op.x1), px(op.y1)), QPoint(px(op.x2), px(op.y2))).normalized();
            switch (op.type) {
            case PictureBox::DrawOp::Line:
                p.setPen(c);
                p.drawLine(px(op.x1), px(op.y1), px(op.x2), px(op.y2));
                break;
            case PictureBox::DrawOp::Box:
                p.setPen(c);
                p.setBrush(Qt::NoBrush);
                p.drawRect(box);
                break;
            case PictureBox::DrawOp::FilledBox: p.fillRect(box, c); break;
            case PictureBox::DrawOp::Text:
                p.setPen(c);
                if (op.cellWidth > 0) {
                    drawCells(p, op);
                    break;
                }
                p.drawText(QRect(px(op.x1), px(op.y1), 1 << 16, 1 << 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                           qs(op.text));
                break;
            }
        }
    }
    // The fixed-pitch font of a cell h pixels high: the largest whose full height (ascent and
    // descent, whole pixels each) fits the cell, so that underscores and descenders stay in their
    // own row. A font's pixel size is its em, which leaves the descent out.
    static QFont cellFont(int h) {
        QFont font(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setWeight(QFont::Normal);
        static std::map<int, int> fitted;   // cell height -> pixel size
        auto it = fitted.find(h);
        if (it == fitted.end()) {
            int size = h;
            for (; size > 1; --size) {
                font.setPixelSize(size);
                const QFontMetricsF m(font);
                if (std::ceil(m.ascent()) + std::ceil(m.descent()) <= h) break;
            }
            it = fitted.emplace(h, size).first;
        }
        font.setPixelSize(it->second);
        return font;
    }
    // One character per cell, on a baseline that leaves the font's descent inside the cell; a
    // character wider than its cell is squeezed into it, so the grid never drifts. Nothing is
    // drawn outside the cells.
    static void drawCells(QPainter& p, const PictureBox::DrawOp& op) {
        const int w = std::max(1, twipsToPixels(op.cellWidth)), h = std::max(1, twipsToPixels(op.cellHeight));
        const QFont font = cellFont(h);
        p.save();
        p.setFont(font);
        const QFontMetrics metrics(font);
        int x = twipsToPixels(op.x1);
        const int y = twipsToPixels(op.y1);
        const QString text = qs(op.text);
        p.setClipRect(QRect(x, y, w * static_cast<int>(text.size()), h), Qt::IntersectClip);
        const int baseline = static_cast<int>(std::ceil(QFontMetricsF(font).ascent()));
        for (const QChar ch : text) {
            const QString one(ch);
            const int advance = metrics.horizontalAdvance(one);
            if (advance > w) {
                p.save();
                p.translate(x, y + baseline);
                p.scale(double(w) / advance, 1.0);
                p.drawText(0, 0, one);
                p.restore();
            } else {
                p.drawText(x, y + baseline, one);
            }
            x += w;
        }
        p.restore();
    }
    bool painting_ = false;
};

// ---- ProgressBar ----------------------------------------------------------------------------

class ProgressItem : public KeepsClicks<Item> {
public:
    using KeepsClicks::KeepsClicks;
protected:
    ProgressBar& bar() const { return static_cast<ProgressBar&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* b = new QProgressBar(parent);
        b->setTextVisible(false);
        return b;
    }
    void push(Prop p) override {
        auto* b = static_cast<QProgressBar*>(widget_);
        switch (p) {
        case Prop::Range:
            // An empty range shows an empty bar (Qt would show a busy one).
            b->setRange(std::min(bar().Min(), bar().Max()), std::max({bar().Min(), bar().Max(), std::min(bar().Min(), bar().Max()) + 1}));
            b->setInvertedAppearance(bar().Min() > bar().Max());
            b->setValue(bar().Value());
            return;
        case Prop::Value:
            if (b->value() != bar().Value()) b->setValue(bar().Value());
            return;
        default: Item::push(p);
        }
    }
};

// ---- StatusBar, Toolbar: stretched over their parent ---------------------------------------

// As wide as the parent, as high as the model says (or the widget's own height); `top` places it.
class StretchedItem : public Item {
public:
    using Item::Item;
    bool aligned() const override { return true; }
    void place() override {
        if (!widget_ || !control_ || !parent_) return;
        const int h = wantedHeight();
        const QRect want(0, top(h), parent_->width(), h);
        if (widget_->geometry() != want) widget_->setGeometry(want);
    }
protected:
    virtual int top(int height) const = 0;
    int wantedHeight() const { return control_->Height() > 0 ? twipsToPixels(control_->Height()) : widget_->sizeHint().height(); }
};

// A status bar panel: one line. A text wider than the panel is cut after its last whole word that
// fits, with "…" (within a word only when the first word alone is too wide), and the whole text
// is then the panel's tooltip in place of its own.
class PanelLabel : public QLabel {
public:
    explicit PanelLabel(QWidget* parent) : QLabel(parent) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setTextFormat(Qt::PlainText);
    }
    // Its width is the panel's, never the text's: a long text must not widen the bar.
    QSize sizeHint() const override { return {minimumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }
    void setWhole(const QString& text, const QString& ownTip) {
        if (text == whole_ && ownTip == ownTip_) return;
        whole_ = text;
        ownTip_ = ownTip;
        fit();
    }
    // A label of a fixed width takes the height the bar gave it as fixed too, so that a new text
    // repaints the label alone: a label whose size may change makes the bar lay out and repaint
    // all of itself on every setText. Let go before the bar changes its height.
    void holdHeight(bool hold) {
        if (hold) {
            if (minimumWidth() == maximumWidth() && (minimumHeight() != height() || maximumHeight() != height())) setFixedHeight(height());
        } else if (minimumHeight() != 0 || maximumHeight() != QWIDGETSIZE_MAX) {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
    }
protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        holdHeight(true);
        fit();
    }
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange) {
            holdHeight(false);
            fit();
        }
    }
private:
    void fit() {
        static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
        const QString line = QString(whole_).replace(breaks, QStringLiteral(" "));
        const QFontMetrics fm = fontMetrics();
        const int room = contentsRect().width() - 2 * margin() - std::max(0, indent());
        QString shown = line;
        if (fm.horizontalAdvance(line) > room) {
            const QString dots = QStringLiteral("\u2026");
            shown = fm.elidedText(line, Qt::ElideRight, room);
            QString kept = shown.endsWith(dots) ? shown.chopped(dots.size()) : shown;
            // Back to the end of a word unless the cut already falls between two.
            if (kept.size() < line.size() && line.at(kept.size()) != QLatin1Char(' ')) {
                const qsizetype blank = kept.lastIndexOf(QLatin1Char(' '));
                if (blank > 0) kept.truncate(blank);
            }
            while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
            shown = kept + dots;
        }
        if (text() != shown) setText(shown);
        QString tip = shown == line ? ownTip_ : QString(whole_).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (Qt::mightBeRichText(tip)) tip = Qt::convertFromPlainText(tip); // shown as written
        if (toolTip() != tip) setToolTip(tip);
    }
    QString whole_, ownTip_;
};

class StatusItem : public KeepsClicks<StretchedItem> {
public:
    using KeepsClicks::KeepsClicks;
protected:
    int top(int height) const override { return parent_->height() - height; }
    StatusBar& bar() const { return static_cast<StatusBar&>(*control_); }
    QWidget* create(QWidget* parent) override { return new QStatusBar(parent); }
    void place() override {
        if (widget_ && control_ && parent_ && wantedHeight() != widget_->height())
            for (PanelLabel* l : labels_) l->holdHeight(false);
        StretchedItem::place();
    }
    void push(Prop p) override {
        auto* s = static_cast<QStatusBar*>(widget_);
        switch (p) {
        case Prop::Items: {
            const auto& panels = bar().panels();
            if (labels_.size() != panels.size()) {
                for (QLabel* l : labels_) {
                    s->removeWidget(l);
                    delete l;
                }
                labels_.clear();
                for (std::size_t i = 0; i < panels.size(); ++i) {
                    auto* l = new PanelLabel(s);
                    s->addWidget(l, i + 1 == panels.size() ? 1 : 0);
                    labels_.push_back(l);
                }
                win_.watch(s, this);
            }
            for (std::size_t i = 0; i < panels.size(); ++i) {
                labels_[i]->setWhole(qs(panels[i].text), qs(panels[i].toolTip));
                if (i + 1 < panels.size()) labels_[i]->setFixedWidth(twipsToPixels(panels[i].width));
                else labels_[i]->setMinimumWidth(twipsToPixels(panels[i].width));
            }
            return;
        }
        case Prop::Style:
        case Prop::Text:
            if (bar().Simple()) s->showMessage(qs(bar().SimpleText()));
            else s->clearMessage();
            return;
        default: Item::push(p);
        }
    }
private:
    std::vector<PanelLabel*> labels_;
};

class ToolbarItem : public StretchedItem {
public:
    using StretchedItem::StretchedItem;
    bool mouse(QObject*, QMouseEvent*) override { return false; } // its buttons report their clicks
    QWidget* container() const override { return widget_; }
    // Buttons show their captions here, so they may reach further than the images they stand for:
    // a placed control moves right of the last button rather than cover it.
    int childLeft(int x) const override { return std::max(x, buttonsEnd() + 4); }
    void place() override {
        StretchedItem::place();
        fitGap();
        placeChildren();
    }
protected:
    int top(int) const override { return twipsToPixels(control_->Top()); }
    Toolbar& bar() const { return static_cast<Toolbar&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* t = new QToolBar(parent);
        t->setToolButtonStyle(Qt::ToolButtonTextOnly);
        t->setMovable(false);
        t->setFloatable(false);
        return t;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Items: remake(); return;
        case Prop::ButtonState: pushButton(bar().changedButton()); return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        if (!remakeDue_) {
            place(); // buttons shown, hidden or renamed in place
            return;
        }
        remakeDue_ = false;
        auto* t = static_cast<QToolBar*>(widget_);
        // clear() only takes the actions off the bar: the actions, their drop-down menus and the
        // spacer's widget stay children of the bar. Without this every rebuild would leave a bar's
        // worth of them behind.
        const QList<QAction*> old = t->actions();
        t->clear();
        for (QAction* a : old)
            if (a->parent() == t) a->deleteLater();
        for (const Shown& s : shown_)
            if (s.menu) s.menu->deleteLater();
        shown_.clear();
        const auto& buttons = bar().buttons();
        for (int i = 0; i < int(buttons.size()); ++i) {
            const auto& b = buttons[i];
            Shown shown;
            QAction* a = b.style == Toolbar::Separator || b.menus.empty() ? nullptr : new QAction(qs(b.caption), t);
            if (a) {
                // Drop-down entries: the arrow opens them, the button's face is the button.
                auto* menu = new QMenu(t);
                menu->setFont(windowFont()); // a popup takes the application's font, not its bar's
                shown.menu = menu;
                for (int m = 0; m < int(b.menus.size()); ++m) {
                    QAction* entry = menu->addAction(qs(b.menus[m].text));
                    const int index = i + 1, menuIndex = m + 1;
                    QObject::connect(entry, &QAction::triggered, entry, [this, index, menuIndex] {
                        if (pushing() || !control_) return;
                        bar().userClickButtonMenu(index, menuIndex);
                    });
                }
                a->setMenu(menu);
                t->addAction(a);
                if (auto* tb = qobject_cast<QToolButton*>(t->widgetForAction(a))) tb->setPopupMode(QToolButton::MenuButtonPopup);
            } else {
                a = b.style == Toolbar::Separator ? t->addSeparator() : t->addAction(qs(b.caption));
            }
            a->setCheckable(b.style == Toolbar::Check || b.style == Toolbar::ButtonGroup);
            shown.action = a;
            showState(shown, b);
            const int index = i + 1;
            QObject::connect(a, &QAction::triggered, a, [this, index] {
                if (pushing() || !control_) return;
                bar().userClickButton(index);
                if (!control_) return;
                FormWindow::Pushing g(win_);
                pushButton(index); // the model decides whether the button stays down
            });
            shown_.push_back(shown);
        }
        // Room for the placed controls after the buttons, so that the bar's extension menu does not
        // take them.
        int room = 0;
        for (Control* c : bar().children()) room = std::max(room, twipsToPixels(c->Left() + c->Width()));
        if (room > 0) {
            auto* gap = new QWidget(t);
            gap->setFixedSize(room, 1);
            spacer_ = t->addWidget(gap);
        } else {
            spacer_ = nullptr;
        }
        win_.watch(t, this);
        place();
    }
private:
    // Right of the last button, as the bar lays its buttons out: from their sizes, so that it holds
    // before the bar was ever shown (a hidden bar's buttons have no places yet).
    int buttonsEnd() const {
        auto* t = static_cast<QToolBar*>(widget_);
        if (!t || !t->layout()) return -1;
        QStyle* st = t->style();
        const int spacing = st->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, t);
        const int margin = st->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, t) + st->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, t);
        t->layout()->invalidate(); // a gap resized just now counts with its new width
        int end = t->layout()->sizeHint().width() - margin;
        if (QWidget* gap = spacer_ ? t->widgetForAction(spacer_) : nullptr) end -= gap->minimumWidth() + spacing;
        return end - 1;
    }
    // The gap after the buttons holds the placed controls and no more: wider, and the bar would show
    // its overflow button for room nothing uses (on a narrow screen, or scaled).
    void fitGap() {
        auto* t = static_cast<QToolBar*>(widget_);
        QWidget* gap = t && spacer_ ? t->widgetForAction(spacer_) : nullptr;
        if (!gap || !control_) return;
        const int end = buttonsEnd();
        int need = 1;
        for (Control* c : bar().children())
            need = std::max(need, childLeft(twipsToPixels(c->Left())) + twipsToPixels(c->Width()) - end);
        if (gap->minimumWidth() != need || gap->maximumWidth() != need) gap->setFixedWidth(need);
    }
    void placeChildren() {
        if (!control_) return;
        for (Control* c : bar().children())
            if (Item* it = win_.itemFor(c)) it->place();
    }
    // What the last rebuild made for a button: its action and, for drop-down entries, their menu.
    struct Shown {
        QPointer<QAction> action;
        QPointer<QMenu> menu;
    };
    // A button's own state on the action and entries made for it. Answers whether the button's
    // width may have changed (the placed controls after the buttons then move).
    static bool showState(const Shown& s, const Toolbar::Button& b) {
        QAction* a = s.action;
        const QString caption = qs(b.caption);
        const bool resized = a->isVisible() != b.visible || (!a->isSeparator() && a->text() != caption);
        if (!a->isSeparator()) a->setText(caption);
        a->setToolTip(qs(b.toolTip));
        a->setChecked(b.value);
        a->setEnabled(b.enabled);
        a->setVisible(b.visible);
        if (s.menu) {
            const QList<QAction*> entries = s.menu->actions();
            for (int m = 0; m < int(b.menus.size()) && m < int(entries.size()); ++m) {
                entries[m]->setText(qs(b.menus[m].text));
                entries[m]->setEnabled(b.menus[m].enabled);
                entries[m]->setVisible(b.menus[m].visible);
            }
        }
        return resized;
    }
    // The bar is made again when the window flushes.
    void remake() {
        remakeDue_ = true;
        markDirty();
    }
    // One button changed: its action follows in place. The bar is made again only when what it
    // shows no longer matches the model's buttons (a remake that is due shows the change anyway).
    void pushButton(int index) {
        if (remakeDue_ || !control_ || !widget_) return;
        const auto& buttons = bar().buttons();
        if (buttons.size() != shown_.size() || index < 1 || index > int(buttons.size())) {
            remake();
            return;
        }
        const Shown& s = shown_[index - 1];
        const Toolbar::Button& b = buttons[index - 1];
        const bool dropDown = b.style != Toolbar::Separator && !b.menus.empty();
        if (!s.action || dropDown != bool(s.menu) || (s.menu && s.menu->actions().size() != qsizetype(b.menus.size()))) {
            remake();
            return;
        }
        // The placed controls move once the window flushes, however many buttons changed.
        if (showState(s, b)) markDirty();
    }
    QAction* spacer_ = nullptr;
    std::vector<Shown> shown_;   // one a button, as the last remake made them
    bool remakeDue_ = false;
};

// ---- TabStrip, TabControl ---------------------------------------------------------------------

// Tabs over a raised panel, as both tab controls draw them.
class TabsWidget : public QWidget {
public:
    explicit TabsWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)), pane(new QFrame(this)) {
        bar->setExpanding(false);
        bar->setDrawBase(false);
        pane->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        pane->setAutoFillBackground(false);
    }
    QTabBar* bar;
    QFrame* pane;
protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        const int h = bar->sizeHint().height();
        bar->setGeometry(0, 0, width(), h);
        pane->setGeometry(0, h - 1, width(), height() - h + 1);
        pane->lower();
    }
};

// Both tab controls: a click on a tab is the model's choice (it may refuse it); a tab the keyboard
// moves to is set in the model, then the bar shows what the model kept.
class TabsItem : public TakesPresses<KeepsClicks<Item>> {
public:
    using TakesPresses::TakesPresses;
protected:
    // `i` is the bar's own (0-based) index.
    virtual void clickTab(int i) = 0;
    virtual void keyTab(int i) = 0;
    TabsWidget* tabs() const { return static_cast<TabsWidget*>(widget_); }
    QWidget* focusTarget() const override { return widget_ ? tabs()->bar : nullptr; }
    std::function<void()> takePress(QObject* t, QMouseEvent* e) override {
        QTabBar* bar = tabs()->bar;
        if (t != bar || e->type() != QEvent::MouseButtonPress) return {};
        const int i = bar->tabAt(localPos(bar, e));
        if (i < 0) return {};
        return [this, i] { clickTab(i); };
    }
    QWidget* create(QWidget* parent) override {
        auto* w = new TabsWidget(parent);
        QObject::connect(w->bar, &QTabBar::currentChanged, w, [this](int i) {
            if (pushing() || !control_ || i < 0) return;
            guarded([&] { keyTab(i); });
            if (!control_) return;
            FormWindow::Pushing g(win_);
            push(Prop::ListIndex);
        });
        return w;
    }
};

// TabStrip counts its tabs from 1.
class TabItem : public TabsItem {
public:
    using TabsItem::TabsItem;
protected:
    TabStrip& strip() const { return static_cast<TabStrip&>(*control_); }
    void clickTab(int i) override { strip().userChooseTab(i + 1); }
    void keyTab(int i) override { strip().setSelectedIndex(i + 1); }
    void push(Prop p) override {
        QTabBar* b = tabs()->bar;
        switch (p) {
        case Prop::Items: {
            const auto& tabs = strip().tabs();
            bool same = b->count() == int(tabs.size());
            for (int i = 0; same && i < b->count(); ++i) same = b->tabText(i) == qs(tabs[i].caption);
            if (!same) {
                while (b->count() > 0) b->removeTab(b->count() - 1);
                for (const auto& t : tabs) b->addTab(qs(t.caption));
                win_.watch(widget_, this);
            }
            push(Prop::ListIndex);
            return;
        }
        case Prop::ListIndex:
            if (b->currentIndex() != strip().SelectedIndex() - 1) b->setCurrentIndex(strip().SelectedIndex() - 1);
            return;
        default: Item::push(p);
        }
    }
};

// TabControl: tabs over a panel, the current page's controls on it.
class TabControlItem : public TabsItem {
public:
    using TabsItem::TabsItem;
    QWidget* container() const override { return widget_; }
protected:
    TabControl& ctl() const { return static_cast<TabControl&>(*control_); }
    void clickTab(int i) override { ctl().userChooseTab(i); }
    void keyTab(int i) override {
        if (ctl().TabEnabled(i)) ctl().setTab(i); // the keyboard chose a page
    }
    void push(Prop p) override {
        QTabBar* bar = tabs()->bar;
        switch (p) {
        case Prop::Items: {
            while (bar->count() > ctl().Tabs()) bar->removeTab(bar->count() - 1);
            while (bar->count() < ctl().Tabs()) bar->addTab(QString());
            for (int i = 0; i < ctl().Tabs(); ++i) {
                const QString caption = qs(ctl().TabCaption(i));
                if (bar->tabText(i) != caption) bar->setTabText(i, caption);
                bar->setTabEnabled(i, ctl().TabEnabled(i));
            }
            win_.watch(widget_, this);
            push(Prop::ListIndex);
            return;
        }
        case Prop::ListIndex:
            if (bar->currentIndex() != ctl().Tab()) bar->setCurrentIndex(ctl().Tab());
            // Only the current page's controls show.
            for (Control* c : ctl().children())
                if (Item* it = win_.itemFor(c)) it->changed(*c, Prop::Visible);
            return;
        default: Item::push(p);
        }
    }
};

// ---- Timer ----------------------------------------------------------------------------------

class TimerItem : public Item {
public:
    using Item::Item;
    void detach() override {
        Item::detach();
        if (timer_) timer_->stop();
    }
protected:
    Timer& timer() const { return static_cast<Timer&>(*control_); }
    QWidget* create(QWidget*) override {
        timer_ = new QTimer(win_.client());
        QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
            if (control_) timer().userTick();
            if (control_) update();
        });
        return nullptr;
    }
    void push(Prop p) override {
        if (p == Prop::Enabled || p == Prop::Interval || p == Prop::Visible) update();
    }
private:
    void update() {
        if (!timer_) return;
        const Form* f = control_->form();
        const bool run = control_->Enabled() && timer().Interval() > 0 && f && f->Loaded();
        if (!run) {
            timer_->stop();
        } else if (!timer_->isActive() || timer_->interval() != timer().Interval()) {
            timer_->start(timer().Interval());
        }
    }
    QPointer<QTimer> timer_;
};

// ---- menus ----------------------------------------------------------------------------------

class MenuItemItem : public Item {
public:
    using Item::Item;
    void bind(QAction* a, QMenu* submenu) {
        action_ = a;
        if (submenu) {
            // Opening a menu is a click on its title: pages set up the items there.
            QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this] {
                if (!pushing() && control_) item().userChoose();
            });
        } else {
            QObject::connect(a, &QAction::hovered, a, [this] {
                if (!pushing() && control_) item().userHighlight();
            });
            QObject::connect(a, &QAction::triggered, a, [this] {
                if (pushing() || !control_) return;
                item().userChoose();
                if (!control_) return;
                FormWindow::Pushing g(win_);
                pushAction(); // the model decides whether it stays checked
            });
        }
        FormWindow::Pushing g(win_);
        pushAction();
    }
protected:
    MenuItem& item() const { return static_cast<MenuItem&>(*control_); }
    QWidget* create(QWidget*) override { return nullptr; }
    void push(Prop p) override {
        switch (p) {
        case Prop::Children:
            if (action_) win_.markMenusDirty(); // an item added under a menu that is shown
            return;
        case Prop::Caption:
            if (item().isSeparator() != (action_ && action_->isSeparator())) win_.markMenusDirty();
            pushAction();
            return;
        case Prop::Enabled:
        case Prop::Visible:
        case Prop::Checked:
        case Prop::Shortcut: pushAction(); return;
        default: return;
        }
    }
private:
    void pushAction() {
        if (!action_ || !control_) return;
        MenuItem& m = item();
        // A "-" item is a bare line: Qt's style would draw a separator's text as a heading.
        action_->setSeparator(m.isSeparator());
        if (m.isSeparator()) {
            if (!action_->text().isEmpty()) action_->setText(QString());
        } else {
            QString text = qs(m.Caption());
            const std::string keys = m.shortcut().text();
            // The shortcut is shown only: the model's form runs it, so it cannot run twice.
            if (!keys.empty()) text += "\t" + qs(keys);
            if (action_->text() != text) action_->setText(text);
        }
        action_->setEnabled(m.Enabled());
        action_->setVisible(m.Visible());
        action_->setCheckable(m.Checked());
        action_->setChecked(m.Checked());
    }
    QPointer<QAction> action_;
};

} // namespace

void FormWindow::addMenuItems(Container& parent, QWidget* menu) {
    auto* bar = qobject_cast<QMenuBar*>(menu);
    auto* popup = qobject_cast<QMenu*>(menu);
    for (Control* c : parent.children()) {
        if (c->kind() != Kind::Menu) continue;
        auto* m = static_cast<MenuItem*>(c);
        Item* it = itemFor(m);
        if (!it) it = createItem(*m, nullptr);
        if (!it) continue;
        auto* mi = static_cast<MenuItemItem*>(it);
        const QString caption = m->isSeparator() ? QString() : qs(m->Caption());
        if (!m->items().empty()) {
            QMenu* sub = bar ? bar->addMenu(caption) : popup->addMenu(caption);
            sub->setFont(windowFont()); // a popup takes the application's font, not the window's
            mi->bind(sub->menuAction(), sub);
            addMenuItems(*m, sub);
        } else {
            QAction* a = bar ? bar->addAction(caption) : popup->addAction(caption);
            mi->bind(a, nullptr);
        }
    }
}

std::unique_ptr<Item> makeContainerOrBarItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::Frame: return std::make_unique<FrameItem>(w, c);
    case Kind::UserControl: return std::make_unique<PanelItem>(w, c);
    case Kind::PictureBox: return std::make_unique<PictureItem>(w, c);
    case Kind::TabStrip: return std::make_unique<TabItem>(w, c);
    case Kind::Form:
    case Kind::TabControl: return std::make_unique<TabControlItem>(w, c);
    case Kind::ProgressBar: return std::make_unique<ProgressItem>(w, c);
    case Kind::StatusBar: return std::make_unique<StatusItem>(w, c);
    case Kind::Toolbar: return std::make_unique<ToolbarItem>(w, c);
    case Kind::Menu: return std::make_unique<MenuItemItem>(w, c);
    case Kind::Timer: return std::make_unique<TimerItem>(w, c);
    default: return nullptr;
    }
}

} // namespace forms::qt
