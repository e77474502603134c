// One item per control kind: the widget that shows it, what is pushed to it, what the user's
// input becomes in the model.
#include "platform/forms/qt/window.h"

#include "platform/forms/utf8.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>

namespace forms::qt {

namespace {

QPoint localPos(QWidget* w, const QMouseEvent* e) { return w->mapFromGlobal(e->globalPosition().toPoint()); }

// A press the model took swallows its release as well; `taken` is cleared by that release.
bool releaseOfTakenPress(const QMouseEvent* e, bool& taken) {
    if (e->type() != QEvent::MouseButtonRelease || !taken) return false;
    taken = false;
    return true;
}

// Character positions: the model counts characters of its own text (lines end in CR LF); Qt counts
// UTF-16 units of the widget's text (lines end in LF).
int modelPos(const QString& widgetText, int pos, bool crlf) {
    const QString left = widgetText.left(pos);
    int n = int(left.toUcs4().size());
    if (crlf) n += int(left.count('\n'));
    return n;
}
int widgetPos(const std::string& modelText, int pos, bool crlf) {
    QString prefix = qs(utf8::substr(modelText, 0, pos));
    if (crlf) prefix.replace("\r\n", "\n");
    return int(prefix.size());
}

Qt::Alignment textAlign(Align a) {
    switch (a) {
    case Align::Right: return Qt::AlignRight;
    case Align::Center: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// ---- TextBox ----------------------------------------------------------------------------------

class PasswordStyle : public QProxyStyle {
public:
    explicit PasswordStyle(int ch) : ch_(ch) {}
    int styleHint(StyleHint h, const QStyleOption* o, const QWidget* w, QStyleHintReturn* r) const override {
        if (h == SH_LineEdit_PasswordCharacter) return ch_;
        return QProxyStyle::styleHint(h, o, w, r);
    }
private:
    int ch_;
};

class TextBoxItem : public Item {
public:
    using Item::Item;
    Chars chars() const override { return Chars::Edit; }
    bool takeChar(int k) override {
        if (k != 22) return false;
        // Ctrl+V: the model pastes (cut at MaxLength; pasted text never goes through KeyPress).
        box().userPaste(services().clipboardText());
        return true;
    }

protected:
    TextBox& box() const { return static_cast<TextBox&>(*control_); }
    Roles roles() const override { return Roles::Edit; }

    QWidget* create(QWidget* parent) override {
        line_ = nullptr;
        multi_ = nullptr;
        if (box().MultiLine()) {
            auto* m = new QPlainTextEdit(parent);
            multi_ = m;
            m->setTabChangesFocus(true);
            QObject::connect(m, &QPlainTextEdit::textChanged, m, [this, m] { edited(m->toPlainText(), m->textCursor().position()); });
            QObject::connect(m, &QPlainTextEdit::cursorPositionChanged, m, [this] { selectionFromWidget(); });
            QObject::connect(m, &QPlainTextEdit::selectionChanged, m, [this] { selectionFromWidget(); });
            return m;
        }
        auto* l = new QLineEdit(parent);
        line_ = l;
        QObject::connect(l, &QLineEdit::textEdited, l, [this, l](const QString& t) { edited(t, l->cursorPosition()); });
        QObject::connect(l, &QLineEdit::cursorPositionChanged, l, [this] { selectionFromWidget(); });
        QObject::connect(l, &QLineEdit::selectionChanged, l, [this] { selectionFromWidget(); });
        return l;
    }

    void push(Prop p) override {
        if (!control_) return;
        switch (p) {
        case Prop::Style:
            if (box().MultiLine() != (multi_ != nullptr)) recreate();
            return;
        case Prop::Text: pushText(); return;
        case Prop::Selection: pushSelection(); return;
        case Prop::Locked:
            if (line_) line_->setReadOnly(box().Locked());
            if (multi_) multi_->setReadOnly(box().Locked());
            return;
        case Prop::PasswordChar:
            if (line_) {
                const auto cps = utf8::decode(box().PasswordChar());
                if (cps.empty()) {
                    line_->setEchoMode(QLineEdit::Normal);
                } else {
                    auto* style = new PasswordStyle(cps[0]);
                    style->setParent(line_);
                    line_->setStyle(style);
                    line_->setEchoMode(QLineEdit::Password);
                }
            }
            return;
        case Prop::Alignment:
            if (line_) line_->setAlignment(textAlign(box().Alignment()) | Qt::AlignVCenter);
            return;
        case Prop::MaxLength: return; // kept by the user's edits: the widget's own limit would cut code's text
        default: Item::push(p);
        }
    }

private:
    void pushText() {
        QString want = qs(box().Text());
        if (line_ && line_->text() != want) line_->setText(want);
        if (multi_) {
            want.replace("\r\n", "\n");
            if (multi_->toPlainText() != want) multi_->setPlainText(want);
        }
    }

    void pushSelection() {
        const std::string& t = box().Text();
        const bool crlf = multi_ != nullptr;
        const int a = widgetPos(t, box().SelStart(), crlf), b = widgetPos(t, box().SelStart() + box().SelLength(), crlf);
        if (line_) {
            const int s = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            const int n = line_->hasSelectedText() ? line_->selectionLength() : 0;
            if (s == a && n == b - a) return;
            if (b > a) line_->setSelection(a, b - a);
            else line_->setCursorPosition(a);
        } else if (multi_) {
            QTextCursor c = multi_->textCursor();
            if (c.selectionStart() == a && c.selectionEnd() == b) return;
            c.setPosition(a);
            c.setPosition(b, QTextCursor::KeepAnchor);
            multi_->setTextCursor(c);
        }
    }

    QString widgetText() const { return line_ ? line_->text() : multi_ ? multi_->toPlainText() : QString(); }

    void selectionFromWidget() {
        if (pushing() || !control_) return;
        const bool crlf = multi_ != nullptr;
        QString text = widgetText();
        QString model = qs(box().Text());
        if (crlf) model.replace("\r\n", "\n");
        if (text != model) return; // an edit is under way: it reports the caret itself
        int a = 0, b = 0;
        if (line_) {
            a = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            b = a + (line_->hasSelectedText() ? int(line_->selectionLength()) : 0);
        } else if (multi_) {
            const QTextCursor c = multi_->textCursor();
            a = c.selectionStart();
            b = c.selectionEnd();
        }
        const int s = modelPos(text, a, crlf);
        box().userSetSelection(s, modelPos(text, b, crlf) - s);
    }

    // The user edited the text in the widget (typing, deleting, pasting, undo).
    void edited(const QString& now, int caretPos) {
        if (pushing() || !control_) return;
        const bool crlf = multi_ != nullptr;
        QString asModel = now;
        if (crlf) asModel.replace("\n", "\r\n");
        std::u32string n = asModel.toStdU32String();
        const std::u32string o = qs(box().Text()).toStdU32String();
        int caret = modelPos(now, caretPos, crlf);
        const int max = box().MaxLength();
        if (max > 0 && int(n.size()) > max && n.size() > o.size()) {
            // MaxLength limits what the user adds: the inserted part is cut to the room left.
            std::size_t p = 0;
            while (p < o.size() && p < n.size() && o[p] == n[p]) ++p;
            std::size_t s = 0;
            while (s < o.size() - p && s < n.size() - p && o[o.size() - 1 - s] == n[n.size() - 1 - s]) ++s;
            const std::size_t removed = o.size() - p - s, inserted = n.size() - p - s;
            const long room = long(max) - long(o.size() - removed);
            if (long(inserted) > room) {
                const std::size_t keep = room > 0 ? std::size_t(room) : 0;
                n = o.substr(0, p) + n.substr(p, keep) + o.substr(o.size() - s);
                caret = int(p + keep);
            }
        }
        box().userSetText(QString::fromStdU32String(n).toStdString(), caret);
        if (!control_) return;
        // The widget shows what the model made of it (a Change handler may have rewritten it).
        FormWindow::Pushing guard(win_);
        pushText();
        pushSelection();
    }

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
};

// ---- Label, Frame, plain containers ------------------------------------------------------------

class LabelItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        Item::mouse(t, e);
        return true;
    }
protected:
    Label& label() const { return static_cast<Label&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    }
    void push(Prop p) override {
        auto* l = static_cast<QLabel*>(widget_);
        switch (p) {
        case Prop::Caption: {
            const QString html = accessKeyHtml(label().Caption());
            if (l->text() != html) l->setText(html);
            return;
        }
        case Prop::Alignment: l->setAlignment(textAlign(label().Alignment()) | Qt::AlignTop); return;
        case Prop::Style: l->setFrameStyle(label().BorderStyle() ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame); return;
        default: Item::push(p);
        }
    }
};

// Holds other controls on its own widget and takes the clicks that land on it.
class ContainerItem : public Item {
public:
    using Item::Item;
    QWidget* container() const override { return widget_; }
    bool mouse(QObject* t, QMouseEvent* e) override {
        Item::mouse(t, e);
        return true;
    }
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

// ---- buttons, check boxes, options -------------------------------------------------------------

class ButtonItem : public Item {
public:
    using Item::Item;
    Chars chars() const override { return Chars::Model; }

    // The model runs the whole press (MouseDown, focus, Click and MouseUp in the kind's order);
    // the widget only looks pressed.
    bool mouse(QObject* t, QMouseEvent* e) override {
        Control* c = control_;
        auto* b = static_cast<QAbstractButton*>(widget_);
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            if (!c->effectivelyEnabled()) return true;
            Item::mouse(t, &*pressOf(e));
            if (control_ && (c->hasFocus() || !c->takesFocus())) {
                down_ = true;
                b->setDown(true);
            }
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            if (!down_) return true;
            down_ = false;
            b->setDown(false);
            if (b->rect().contains(localPos(b, e))) Item::mouse(t, e);
            return true;
        }
        return true;
    }

protected:
    Roles roles() const override { return control_->kind() == Kind::CommandButton ? Roles::Button : Roles::Plain; }
    QWidget* create(QWidget* parent) override {
        switch (control_->kind()) {
        case Kind::CheckBox: return new QCheckBox(parent);
        case Kind::OptionButton: {
            // The model keeps each container's options exclusive (and allows none selected).
            auto* r = new QRadioButton(parent);
            r->setAutoExclusive(false);
            return r;
        }
        default: {
            auto* b = new QPushButton(parent);
            b->setAutoDefault(false);
            return b;
        }
        }
    }
    void push(Prop p) override {
        auto* b = static_cast<QAbstractButton*>(widget_);
        switch (p) {
        case Prop::Caption: {
            const QString t = qs(control_->Caption());
            if (b->text() != t) b->setText(t);
            return;
        }
        case Prop::Value:
            if (control_->kind() == Kind::CheckBox) {
                auto* cb = static_cast<QCheckBox*>(b);
                const int v = static_cast<CheckBox&>(*control_).Value();
                const Qt::CheckState s = v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
                if (s == Qt::PartiallyChecked) cb->setTristate(true);
                if (cb->checkState() != s) cb->setCheckState(s);
            } else if (control_->kind() == Kind::OptionButton) {
                const bool v = static_cast<OptionButton&>(*control_).Value();
                if (b->isChecked() != v) b->setChecked(v);
            }
            return;
        case Prop::Style:
            if (control_->kind() == Kind::CommandButton)
                static_cast<QPushButton*>(b)->setDefault(static_cast<CommandButton&>(*control_).Default());
            return;
        default: Item::push(p);
        }
    }

private:
    // A double click on a button is a second press.
    static std::unique_ptr<QMouseEvent> pressOf(QMouseEvent* e) {
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, e->position(), e->scenePosition(), e->globalPosition(),
                                             e->button(), e->buttons(), e->modifiers());
    }
    bool down_ = false;
};

// ---- ComboBox, ListBox -----------------------------------------------------------------------

class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

class ComboItem : public Item {
public:
    using Item::Item;
    Chars chars() const override { return combo().style() == ComboBox::DropDownList ? Chars::Widget : Chars::Edit; }

protected:
    ComboBox& combo() const { return static_cast<ComboBox&>(*control_); }
    ComboWidget* widget() const { return static_cast<ComboWidget*>(widget_); }
    Roles roles() const override { return Roles::Edit; }

    QWidget* create(QWidget* parent) override {
        auto* c = new ComboWidget(parent);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->beforePopup = [this] {
            if (!pushing() && control_) combo().userDropDown();
        };
        QObject::connect(c, &QComboBox::activated, c, [this](int i) {
            if (pushing() || !control_) return;
            combo().userChoose(i);
            resync();
        });
        return c;
    }

    void push(Prop p) override {
        auto* c = widget();
        switch (p) {
        case Prop::Style: {
            const bool editable = combo().style() != ComboBox::DropDownList;
            if (c->isEditable() == editable) return;
            c->setEditable(editable);
            if (QLineEdit* le = c->lineEdit()) {
                QObject::connect(le, &QLineEdit::textEdited, le, [this](const QString& t) {
                    if (pushing() || !control_) return;
                    combo().userSetText(str(t));
                    resync();
                });
                win_.watch(c, this);
            }
            return;
        }
        case Prop::Items: markDirty(); return;
        case Prop::ListIndex:
        case Prop::Text:
            flush();
            pushSelection();
            return;
        case Prop::Locked:
            if (QLineEdit* le = c->lineEdit()) le->setReadOnly(combo().Locked());
            return;
        default: Item::push(p);
        }
    }

    void rebuild() override {
        auto* c = widget();
        const auto& items = combo().items();
        bool same = c->count() == int(items.size());
        for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == qs(items[i]);
        if (!same) {
            QStringList l;
            for (const auto& s : items) l << qs(s);
            c->clear();
            c->addItems(l);
        }
        pushSelection();
    }

private:
    void pushSelection() {
        if (dirty_) return; // the rebuild shows it
        auto* c = widget();
        const int li = combo().ListIndex();
        if (c->currentIndex() != li) c->setCurrentIndex(li);
        if (c->isEditable()) {
            const QString t = qs(combo().Text());
            if (c->currentText() != t) c->setEditText(t);
        }
    }
    void resync() {
        if (!control_) return;
        FormWindow::Pushing g(win_);
        flush();
        pushSelection();
    }
};

class ListBoxItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) chose_ = false;
        const bool eat = Item::mouse(t, e);
        if (e->type() == QEvent::MouseButtonRelease && control_ && !chose_) {
            // A click on the entry already selected is a choice too.
            auto* l = list();
            if (QListWidgetItem* it = l->itemAt(localPos(l->viewport(), e)))
                if (l->row(it) == box().ListIndex()) box().userChoose(l->row(it));
        }
        return eat;
    }

protected:
    ListBox& box() const { return static_cast<ListBox&>(*control_); }
    QListWidget* list() const { return static_cast<QListWidget*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    QWidget* create(QWidget* parent) override {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::currentRowChanged, l, [this](int row) {
            if (pushing() || !control_ || row < 0) return;
            chose_ = true;
            box().userChoose(row);
            if (!control_) return;
            FormWindow::Pushing g(win_);
            pushSelection();
        });
        return l;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Items: markDirty(); return;
        case Prop::ListIndex:
            flush();
            pushSelection();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        auto* l = list();
        const auto& items = box().items();
        bool same = l->count() == int(items.size());
        for (int i = 0; same && i < l->count(); ++i) same = l->item(i)->text() == qs(items[i]);
        if (!same) {
            QStringList s;
            for (const auto& x : items) s << qs(x);
            l->clear();
            l->addItems(s);
        }
        pushSelection();
    }

private:
    void pushSelection() {
        if (dirty_) return;
        auto* l = list();
        const int li = box().ListIndex();
        if (l->currentRow() != li) l->setCurrentRow(li);
        if (li < 0) l->clearSelection();
        if (QListWidgetItem* top = l->item(box().TopIndex()); top && box().TopIndex() > 0)
            l->scrollToItem(top, QAbstractItemView::PositionAtTop);
    }
    bool chose_ = false;
};

// ---- UpDown, ProgressBar ---------------------------------------------------------------------

class UpDownWidget : public QWidget {
public:
    explicit UpDownWidget(QWidget* parent) : QWidget(parent), up(new QToolButton(this)), down(new QToolButton(this)) {
        for (QToolButton* b : {up, down}) {
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
        }
    }
    QToolButton* up;
    QToolButton* down;
protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        const int w = width(), h = height();
        if (w > h) { // side by side: down on the left
            down->setArrowType(Qt::LeftArrow);
            up->setArrowType(Qt::RightArrow);
            down->setGeometry(0, 0, w / 2, h);
            up->setGeometry(w / 2, 0, w - w / 2, h);
        } else {
            up->setArrowType(Qt::UpArrow);
            down->setArrowType(Qt::DownArrow);
            up->setGeometry(0, 0, w, h / 2);
            down->setGeometry(0, h / 2, w, h - h / 2);
        }
    }
};

class UpDownItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject*, QMouseEvent*) override { return false; } // the arrows report their steps
protected:
    UpDown& ud() const { return static_cast<UpDown&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* w = new UpDownWidget(parent);
        QObject::connect(w->up, &QToolButton::clicked, w, [this] {
            if (!pushing() && control_) ud().userUp();
        });
        QObject::connect(w->down, &QToolButton::clicked, w, [this] {
            if (!pushing() && control_) ud().userDown();
        });
        return w;
    }
};

class ProgressItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        Item::mouse(t, e);
        return true;
    }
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
        const int h = control_->Height() > 0 ? twipsToPixels(control_->Height()) : widget_->sizeHint().height();
        const QRect want(0, top(h), parent_->width(), h);
        if (widget_->geometry() != want) widget_->setGeometry(want);
    }
protected:
    virtual int top(int height) const = 0;
};

class StatusItem : public StretchedItem {
public:
    using StretchedItem::StretchedItem;
    bool mouse(QObject* t, QMouseEvent* e) override {
        Item::mouse(t, e);
        return true;
    }
protected:
    int top(int height) const override { return parent_->height() - height; }
    StatusBar& bar() const { return static_cast<StatusBar&>(*control_); }
    QWidget* create(QWidget* parent) override { return new QStatusBar(parent); }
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
                    auto* l = new QLabel(s);
                    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                    l->setTextFormat(Qt::PlainText);
                    s->addWidget(l, i + 1 == panels.size() ? 1 : 0);
                    labels_.push_back(l);
                }
                win_.watch(s, this);
            }
            for (std::size_t i = 0; i < panels.size(); ++i) {
                labels_[i]->setText(qs(panels[i].text));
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
    std::vector<QLabel*> labels_;
};

class ToolbarItem : public StretchedItem {
public:
    using StretchedItem::StretchedItem;
    bool mouse(QObject*, QMouseEvent*) override { return false; } // its buttons report their clicks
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
        if (p == Prop::Items) markDirty();
        else Item::push(p);
    }
    void rebuild() override {
        auto* t = static_cast<QToolBar*>(widget_);
        t->clear();
        const auto& buttons = bar().buttons();
        for (int i = 0; i < int(buttons.size()); ++i) {
            const auto& b = buttons[i];
            QAction* a = b.style == Toolbar::Separator ? t->addSeparator() : t->addAction(qs(b.caption));
            a->setToolTip(qs(b.toolTip));
            a->setCheckable(b.style == Toolbar::Check || b.style == Toolbar::ButtonGroup);
            a->setChecked(b.value);
            a->setEnabled(b.enabled);
            a->setVisible(b.visible);
            const int index = i + 1;
            QObject::connect(a, &QAction::triggered, a, [this, index] {
                if (pushing() || !control_) return;
                bar().userClickButton(index);
                if (control_) markDirty(); // the model decides whether a button stays down
            });
        }
        win_.watch(t, this);
        place();
    }
};

// ---- TabStrip -------------------------------------------------------------------------------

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
class TabsItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        QTabBar* bar = tabs()->bar;
        if (t == bar && e->type() == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            const int i = bar->tabAt(localPos(bar, e));
            if (i >= 0) {
                eaten_ = true;
                clickTab(i);
                return true;
            }
        }
        if (releaseOfTakenPress(e, eaten_)) return true;
        Item::mouse(t, e);
        return true;
    }
protected:
    // `i` is the bar's own (0-based) index.
    virtual void clickTab(int i) = 0;
    virtual void keyTab(int i) = 0;
    TabsWidget* tabs() const { return static_cast<TabsWidget*>(widget_); }
    QWidget* focusTarget() const override { return widget_ ? tabs()->bar : nullptr; }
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
private:
    bool eaten_ = false;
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

// ---- TreeView, ListView -------------------------------------------------------------------

class TreeItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        auto* tree = widget();
        if (t == tree->viewport() && e->button() == Qt::LeftButton &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            const QPoint at = localPos(tree->viewport(), e);
            QTreeWidgetItem* it = tree->itemAt(at);
            Node* n = it ? nodeOf_.value(it, nullptr) : nullptr;
            // A press on a node's label is the model's node click; the +/- box stays Qt's.
            if (n && at.x() >= tree->visualItemRect(it).left()) {
                if (e->type() == QEvent::MouseButtonDblClick) {
                    view().userDblClick();
                    return false; // Qt opens or closes the node, reported as the user's expand
                }
                eaten_ = true;
                view().userClickNode(*n);
                return true;
            }
        }
        if (releaseOfTakenPress(e, eaten_)) return true;
        return Item::mouse(t, e);
    }
    void detach() override {
        Item::detach();
        nodeOf_.clear();
        itemOf_.clear();
    }

protected:
    TreeView& view() const { return static_cast<TreeView&>(*control_); }
    QTreeWidget* widget() const { return static_cast<QTreeWidget*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    QWidget* create(QWidget* parent) override {
        auto* t = new QTreeWidget(parent);
        t->setHeaderHidden(true);
        t->setColumnCount(1);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
            if (pushing() || !control_ || !cur) return;
            if (Node* n = nodeOf_.value(cur, nullptr)) view().userSelectNode(*n); // keyboard moves
            if (control_) resync();
        });
        QObject::connect(t, &QTreeWidget::itemExpanded, t, [this](QTreeWidgetItem* it) { expanded(it, true); });
        QObject::connect(t, &QTreeWidget::itemCollapsed, t, [this](QTreeWidgetItem* it) { expanded(it, false); });
        return t;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Items: markDirty(); return;
        case Prop::ListIndex:
            flush();
            pushSelection();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        auto* t = widget();
        t->clear();
        nodeOf_.clear();
        itemOf_.clear();
        add(view().roots(), nullptr);
        pushSelection();
    }

private:
    void add(const std::vector<Node*>& nodes, QTreeWidgetItem* parent) {
        for (Node* n : nodes) {
            auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(widget());
            it->setText(0, qs(n->Text()));
            if (n->Bold()) {
                QFont f = widget()->font();
                f.setBold(true);
                it->setFont(0, f);
            }
            it->setForeground(0, toQColor(n->ForeColor()));
            nodeOf_.insert(it, n);
            itemOf_[n] = it;
            add(n->children(), it);
            it->setExpanded(n->Expanded());
        }
    }
    void pushSelection() {
        if (dirty_) return;
        auto* t = widget();
        Node* sel = view().SelectedItem();
        QTreeWidgetItem* it = nullptr;
        if (sel) {
            auto found = itemOf_.find(sel);
            if (found != itemOf_.end()) it = found->second;
        }
        if (t->currentItem() == it) return;
        if (it) {
            t->setCurrentItem(it);
            t->scrollToItem(it);
        } else {
            t->setCurrentItem(nullptr);
            t->clearSelection();
        }
    }
    void expanded(QTreeWidgetItem* it, bool open) {
        if (pushing() || !control_) return;
        if (Node* n = nodeOf_.value(it, nullptr)) view().userExpand(*n, open);
    }
    void resync() {
        FormWindow::Pushing g(win_);
        flush();
        pushSelection();
    }
    QHash<QTreeWidgetItem*, Node*> nodeOf_;
    std::unordered_map<const Node*, QTreeWidgetItem*> itemOf_;
    bool eaten_ = false;
};

// Report view: a QTreeWidget with columns; icon and list views: a QListWidget that flows.
class ListViewItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        QAbstractItemView* v = itemView();
        if (t == v->viewport() && e->button() == Qt::LeftButton &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            const QModelIndex idx = v->indexAt(localPos(v->viewport(), e));
            if (ListItem* li = idx.isValid() ? at(idx.row()) : nullptr) {
                eaten_ = true;
                if (e->type() == QEvent::MouseButtonDblClick) view().userDblClickItem(*li);
                else view().userClickItem(*li);
                return true;
            }
        }
        if (releaseOfTakenPress(e, eaten_)) return true;
        return Item::mouse(t, e);
    }
    void detach() override {
        Item::detach();
        rows_.clear();
    }

protected:
    ListView& view() const { return static_cast<ListView&>(*control_); }
    QAbstractItemView* itemView() const { return static_cast<QAbstractItemView*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    ListItem* at(int row) const { return row >= 0 && row < int(rows_.size()) ? rows_[row] : nullptr; }

    QWidget* create(QWidget* parent) override {
        rows_.clear();
        tree_ = nullptr;
        list_ = nullptr;
        QAbstractItemView* v = nullptr;
        if (view().view() == ListView::Report) {
            tree_ = new QTreeWidget(parent);
            tree_->setRootIsDecorated(false);
            tree_->setUniformRowHeights(true);
            QObject::connect(tree_, &QTreeWidget::currentItemChanged, tree_, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
                if (cur) keyboardMove(tree_->indexOfTopLevelItem(cur));
            });
            QObject::connect(tree_->header(), &QHeaderView::sectionClicked, tree_, [this](int i) {
                if (!pushing() && control_) view().userClickColumn(i + 1);
            });
            QObject::connect(tree_, &QTreeWidget::itemChanged, tree_, [this](QTreeWidgetItem* it, int) { edited(it->text(0)); });
            v = tree_;
        } else {
            list_ = new QListWidget(parent);
            const bool icons = view().view() == ListView::Icon;
            list_->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
            list_->setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
            list_->setWrapping(true);
            list_->setMovement(QListView::Static);
            list_->setResizeMode(QListView::Adjust);
            QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) { keyboardMove(row); });
            QObject::connect(list_, &QListWidget::itemChanged, list_, [this](QListWidgetItem* it) { edited(it->text()); });
            v = list_;
        }
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QObject::connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, v, [this](QWidget*, QAbstractItemDelegate::EndEditHint) {
            if (!pushing() && control_ && view().editing()) view().userCancelEdit();
        });
        return v;
    }

    void push(Prop p) override {
        switch (p) {
        case Prop::Style:
            if ((view().view() == ListView::Report) != (tree_ != nullptr)) recreate();
            else markDirty();
            return;
        case Prop::Items: markDirty(); return;
        case Prop::ListIndex:
            flush();
            pushSelection();
            return;
        case Prop::Edit:
            flush();
            if (ListItem* li = view().editing()) {
                const int row = view().indexOf(*li) - 1;
                if (tree_) {
                    if (QTreeWidgetItem* it = tree_->topLevelItem(row)) {
                        it->setFlags(it->flags() | Qt::ItemIsEditable);
                        tree_->editItem(it, 0);
                    }
                } else if (QListWidgetItem* it = list_->item(row)) {
                    it->setFlags(it->flags() | Qt::ItemIsEditable);
                    list_->editItem(it);
                }
            }
            return;
        default: Item::push(p);
        }
    }

    void rebuild() override {
        rows_.clear();
        for (int i = 1; i <= view().Count(); ++i) rows_.push_back(&view().ListItems(i));
        QFont bold = widget_->font();
        bold.setBold(true);
        if (list_) {
            list_->clear();
            for (ListItem* li : rows_) {
                auto* it = new QListWidgetItem(qs(li->Text()), list_);
                it->setForeground(toQColor(li->ForeColor()));
                if (li->Bold()) it->setFont(bold);
            }
            pushSelection();
            return;
        }
        tree_->clear();
        const auto& cols = view().columns();
        const int ncols = std::max(1, int(cols.size()));
        tree_->setColumnCount(ncols);
        tree_->setHeaderHidden(cols.empty());
        if (!cols.empty()) {
            QStringList labels;
            for (const auto& c : cols) labels << qs(c.text);
            tree_->setHeaderLabels(labels);
            for (int i = 0; i < int(cols.size()); ++i) {
                tree_->setColumnWidth(i, twipsToPixels(cols[i].width));
                tree_->headerItem()->setTextAlignment(i, textAlign(cols[i].align) | Qt::AlignVCenter);
            }
        }
        for (ListItem* li : rows_) {
            auto* it = new QTreeWidgetItem(tree_);
            it->setText(0, qs(li->Text()));
            for (int c = 1; c < ncols; ++c) {
                it->setText(c, qs(li->SubItems(c)));
                it->setTextAlignment(c, textAlign(cols[c].align) | Qt::AlignVCenter);
            }
            for (int c = 0; c < ncols; ++c) {
                it->setForeground(c, toQColor(li->ForeColor()));
                if (li->Bold()) it->setFont(c, bold);
            }
        }
        pushSelection();
    }

private:
    void pushSelection() {
        if (dirty_) return;
        const ListItem* sel = view().SelectedItem();
        const int row = sel ? view().indexOf(*sel) - 1 : -1;
        QAbstractItemView* v = itemView();
        const QModelIndex idx = row >= 0 ? v->model()->index(row, 0) : QModelIndex();
        if (v->currentIndex() == idx) return;
        if (idx.isValid()) {
            v->setCurrentIndex(idx);
            v->scrollTo(idx);
        } else {
            v->setCurrentIndex(QModelIndex());
            v->clearSelection();
        }
    }
    // The keyboard moved to an item: selected, then ItemClick as a click would.
    void keyboardMove(int row) {
        if (pushing() || !control_) return;
        ListItem* li = at(row);
        if (!li) return;
        guarded([&] {
            view().setSelectedItem(li);
            auto handler = view().ItemClick;
            if (handler) handler(*li);
        });
    }
    void edited(const QString& text) {
        if (pushing() || !control_ || !view().editing()) return;
        view().userEndEdit(str(text));
        if (control_) markDirty(); // AfterLabelEdit may have refused the new text
    }
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    std::vector<ListItem*> rows_;
    bool eaten_ = false;
};

// ---- FlexGrid -------------------------------------------------------------------------------

Qt::Alignment cellAlign(int a, const QString& text) {
    switch (a) {
    case FlexGrid::AlignLeftTop: return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::AlignLeftCenter: return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::AlignLeftBottom: return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::AlignCenterTop: return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::AlignCenterCenter: return Qt::AlignCenter;
    case FlexGrid::AlignCenterBottom: return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::AlignRightTop: return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::AlignRightCenter: return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::AlignRightBottom: return Qt::AlignRight | Qt::AlignBottom;
    default: {
        // General: numbers to the right, text to the left.
        bool number = false;
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

// The grid's cells as a Qt item model: read from the model when painted, so a grid costs no
// memory per cell on screen and a change repaints instead of rebuilding.
class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}
    FlexGrid* grid = nullptr;
    int rowCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? rows_ : 0; }
    int columnCount(const QModelIndex& parent = {}) const override { return grid && !parent.isValid() ? cols_ : 0; }
    QVariant data(const QModelIndex& idx, int role) const override {
        if (!grid || !idx.isValid() || idx.row() >= grid->Rows() || idx.column() >= grid->Cols()) return {};
        const int r = idx.row(), c = idx.column();
        switch (role) {
        case Qt::DisplayRole: return qs(grid->TextMatrix(r, c));
        case Qt::ForegroundRole: return QBrush(toQColor(grid->cellForeColor(r, c)));
        case Qt::BackgroundRole: return QBrush(toQColor(grid->cellBackColor(r, c)));
        case Qt::TextAlignmentRole: return QVariant::fromValue(cellAlign(grid->cellAlignment(r, c), qs(grid->TextMatrix(r, c))));
        case Qt::FontRole: {
            const bool bold = grid->cellFontBold(r, c);
            const float size = grid->cellFontSize(r, c);
            if (!bold && size <= 0) return {};
            QFont f;
            if (!grid->FontName().empty()) f.setFamily(qs(grid->FontName()));
            f.setBold(bold);
            if (size > 0) f.setPointSizeF(size);
            return f;
        }
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& idx) const override {
        if (!grid || !idx.isValid() || idx.row() >= grid->Rows() || idx.column() >= grid->Cols()) return Qt::NoItemFlags;
        return grid->isFixed(idx.row(), idx.column()) ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    // The grid changed: a new shape resets the view, new contents repaint it.
    void refresh() {
        const int rows = grid ? grid->Rows() : 0, cols = grid ? grid->Cols() : 0;
        if (rows != rows_ || cols != cols_) {
            beginResetModel();
            rows_ = rows;
            cols_ = cols;
            endResetModel();
        } else if (rows > 0 && cols > 0) {
            emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
        }
    }
private:
    int rows_ = 0, cols_ = 0;
};

// Fixed rows and columns stay in place: the grid scrolls by hiding the rows above TopRow and the
// columns left of LeftCol, so CellLeft and CellTop in the model match what is on screen.
class GridItem : public Item {
public:
    using Item::Item;
    bool mouse(QObject* t, QMouseEvent* e) override {
        auto* table = widget();
        if (t == table->viewport() && e->button() == Qt::LeftButton &&
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
            const QModelIndex idx = table->indexAt(localPos(table->viewport(), e));
            if (idx.isValid()) {
                eaten_ = true;
                if (e->type() == QEvent::MouseButtonDblClick) grid().userDblClickCell(idx.row(), idx.column());
                else grid().userClickCell(idx.row(), idx.column());
                return true;
            }
        }
        if (releaseOfTakenPress(e, eaten_)) return true;
        Item::mouse(t, e);
        return true;
    }
    bool wheel(QWheelEvent* e) override {
        const int d = e->angleDelta().y();
        if (d == 0) return true;
        const int steps = d / 120 != 0 ? d / 120 : (d > 0 ? 1 : -1);
        grid().setTopRow(grid().TopRow() - 3 * steps);
        return true;
    }
    void detach() override {
        Item::detach();
        if (model_) model_->grid = nullptr;
    }

protected:
    FlexGrid& grid() const { return static_cast<FlexGrid&>(*control_); }
    QTableView* widget() const { return static_cast<QTableView*>(widget_); }
    Roles roles() const override { return Roles::Edit; }
    QWidget* create(QWidget* parent) override {
        auto* t = new QTableView(parent);
        model_ = new GridModel(t);
        model_->grid = &grid();
        t->setModel(model_);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->horizontalHeader()->setMinimumSectionSize(0);
        t->verticalHeader()->setMinimumSectionSize(0);
        t->setSelectionMode(QAbstractItemView::NoSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setAutoScroll(false);
        t->setWordWrap(false);
        t->setTabKeyNavigation(false);
        QObject::connect(t->selectionModel(), &QItemSelectionModel::currentChanged, t,
                         [this](const QModelIndex& cur, const QModelIndex& prev) { keyboardMove(cur, prev); });
        return t;
    }
    void push(Prop p) override {
        switch (p) {
        case Prop::Cells:
        case Prop::Font:
        case Prop::ForeColor:
        case Prop::BackColor:
            if (p != Prop::Cells) Item::push(p);
            markDirty();
            return;
        case Prop::CurrentCell:
            flush();
            pushCurrent();
            return;
        default: Item::push(p);
        }
    }
    void rebuild() override {
        auto* t = widget();
        FlexGrid& g = grid();
        const bool reshaped = model_->rowCount() != g.Rows() || model_->columnCount() != g.Cols();
        model_->refresh();
        if (reshaped) hiddenTop_ = hiddenLeft_ = 0; // a reset view shows every row again
        // Sizes: the usual one as the default, the others one by one.
        const int rowPx = twipsToPixels(FlexGrid::DefaultRowHeight), colPx = twipsToPixels(FlexGrid::DefaultColWidth);
        if (t->verticalHeader()->defaultSectionSize() != rowPx) t->verticalHeader()->setDefaultSectionSize(rowPx);
        if (t->horizontalHeader()->defaultSectionSize() != colPx) t->horizontalHeader()->setDefaultSectionSize(colPx);
        for (int c = 0; c < g.Cols(); ++c)
            if (t->columnWidth(c) != twipsToPixels(g.ColWidth(c)) && !t->isColumnHidden(c)) t->setColumnWidth(c, twipsToPixels(g.ColWidth(c)));
        for (int r = 0; r < g.Rows(); ++r)
            if (t->rowHeight(r) != twipsToPixels(g.RowHeight(r)) && !t->isRowHidden(r)) t->setRowHeight(r, twipsToPixels(g.RowHeight(r)));
        pushCurrent();
    }

private:
    void pushCurrent() {
        if (dirty_) return;
        auto* t = widget();
        FlexGrid& g = grid();
        // Rows [FixedRows, TopRow) and columns [FixedCols, LeftCol) are scrolled away.
        const int top = std::clamp(g.TopRow(), g.FixedRows(), std::max(g.FixedRows(), g.Rows()));
        const int left = std::clamp(g.LeftCol(), g.FixedCols(), std::max(g.FixedCols(), g.Cols()));
        const int hiddenTop = std::max(hiddenTop_, g.FixedRows()), hiddenLeft = std::max(hiddenLeft_, g.FixedCols());
        for (int r = std::min(hiddenTop, top); r < std::max(hiddenTop, top) && r < g.Rows(); ++r) {
            t->setRowHidden(r, r < top);
            if (r >= top) t->setRowHeight(r, twipsToPixels(g.RowHeight(r)));
        }
        for (int c = std::min(hiddenLeft, left); c < std::max(hiddenLeft, left) && c < g.Cols(); ++c) {
            t->setColumnHidden(c, c < left);
            if (c >= left) t->setColumnWidth(c, twipsToPixels(g.ColWidth(c)));
        }
        hiddenTop_ = top;
        hiddenLeft_ = left;
        const QModelIndex want = model_->index(g.Row(), g.Col());
        if (t->currentIndex() != want) t->selectionModel()->setCurrentIndex(want, QItemSelectionModel::NoUpdate);
        t->verticalScrollBar()->setValue(0);
        t->horizontalScrollBar()->setValue(0);
    }

    void keyboardMove(const QModelIndex& cur, const QModelIndex& prev) {
        if (pushing() || !control_ || !cur.isValid()) return;
        // The keyboard moved the cell. Qt skips the rows scrolled away and would land on a
        // fixed one: that move means one row (column) back, scrolling.
        FlexGrid& g = grid();
        int r = cur.row(), c = cur.column();
        const int pr = prev.isValid() ? prev.row() : -1, pc = prev.isValid() ? prev.column() : -1;
        if (r < g.FixedRows() && pr >= g.FixedRows()) r = std::max(g.FixedRows(), pr - 1);
        if (c < g.FixedCols() && pc >= g.FixedCols()) c = std::max(g.FixedCols(), pc - 1);
        g.userMoveTo(r, c);
        if (!control_) return;
        guarded([&] { keepVisible(); });
        if (!control_) return;
        FormWindow::Pushing guard(win_);
        pushCurrent();
    }

    // After a keyboard move the current cell is brought into view, as the grid does.
    void keepVisible() {
        FlexGrid& g = grid();
        auto* t = widget();
        auto span = [](int from, int to, auto size) {
            int s = 0;
            for (int i = from; i < to; ++i) s += size(i);
            return s;
        };
        auto rowPx = [&](int r) { return twipsToPixels(g.RowHeight(r)); };
        auto colPx = [&](int c) { return twipsToPixels(g.ColWidth(c)); };
        if (g.Row() >= g.FixedRows()) {
            const int room = t->viewport()->height() - span(0, g.FixedRows(), rowPx);
            int top = std::min(g.TopRow(), g.Row());
            for (int sum = span(top, g.Row() + 1, rowPx); top < g.Row() && sum > room; ++top) sum -= rowPx(top);
            if (top != g.TopRow()) g.setTopRow(top);
        }
        if (control_ && g.Col() >= g.FixedCols()) {
            const int room = t->viewport()->width() - span(0, g.FixedCols(), colPx);
            int left = std::min(g.LeftCol(), g.Col());
            for (int sum = span(left, g.Col() + 1, colPx); left < g.Col() && sum > room; ++left) sum -= colPx(left);
            if (left != g.LeftCol()) g.setLeftCol(left);
        }
    }
    QPointer<GridModel> model_;
    int hiddenTop_ = 0, hiddenLeft_ = 0;
    bool eaten_ = false;
};

// ---- PictureBox, Timer ----------------------------------------------------------------------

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
protected:
    PictureBox& pic() const { return static_cast<PictureBox&>(*control_); }
    QWidget* create(QWidget* parent) override {
        auto* w = new PictureWidget(parent);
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
                p.drawText(QRect(px(op.x1), px(op.y1), 1 << 16, 1 << 16), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                           qs(op.text));
                break;
            }
        }
    }
    bool painting_ = false;
};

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

// ---- TabControl: tabs over a panel, the current page's controls on it --------------------------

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
        if (m.isSeparator()) {
            action_->setSeparator(true);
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
        const QString caption = qs(m->Caption());
        if (!m->items().empty()) {
            QMenu* sub = bar ? bar->addMenu(caption) : popup->addMenu(caption);
            mi->bind(sub->menuAction(), sub);
            addMenuItems(*m, sub);
        } else {
            QAction* a = bar ? bar->addAction(caption) : popup->addAction(caption);
            mi->bind(a, nullptr);
        }
    }
}

std::unique_ptr<Item> makeItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::TextBox: return std::make_unique<TextBoxItem>(w, c);
    case Kind::Label: return std::make_unique<LabelItem>(w, c);
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton: return std::make_unique<ButtonItem>(w, c);
    case Kind::Frame: return std::make_unique<FrameItem>(w, c);
    case Kind::UserControl: return std::make_unique<PanelItem>(w, c);
    case Kind::ComboBox: return std::make_unique<ComboItem>(w, c);
    case Kind::ListBox: return std::make_unique<ListBoxItem>(w, c);
    case Kind::UpDown: return std::make_unique<UpDownItem>(w, c);
    case Kind::TreeView: return std::make_unique<TreeItem>(w, c);
    case Kind::ListView: return std::make_unique<ListViewItem>(w, c);
    case Kind::FlexGrid: return std::make_unique<GridItem>(w, c);
    case Kind::TabStrip: return std::make_unique<TabItem>(w, c);
    case Kind::ProgressBar: return std::make_unique<ProgressItem>(w, c);
    case Kind::StatusBar: return std::make_unique<StatusItem>(w, c);
    case Kind::Toolbar: return std::make_unique<ToolbarItem>(w, c);
    case Kind::Menu: return std::make_unique<MenuItemItem>(w, c);
    case Kind::Timer: return std::make_unique<TimerItem>(w, c);
    case Kind::PictureBox: return std::make_unique<PictureItem>(w, c);
    case Kind::Form:
    case Kind::TabControl: return std::make_unique<TabControlItem>(w, c);
    case Kind::CommonDialog: return nullptr;
    }
    return nullptr;
}

} // namespace forms::qt
