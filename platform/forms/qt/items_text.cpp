// Text and buttons: text boxes, labels, command buttons, check boxes, options, up-down arrows.
#include "platform/forms/qt/items.h"

#include "platform/forms/utf8.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

namespace forms::qt {

namespace {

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

// A text box shows its selection only while it has the focus, as the platform's edit boxes do; the
// model's selection comes back with the focus.
class HidesSelection : public QLineEdit {
public:
    HidesSelection(QWidget* parent, std::function<void()> focused) : QLineEdit(parent), focused_(std::move(focused)) {}
protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (focused_) focused_();
    }
private:
    std::function<void()> focused_;
};

class TextBoxItem : public Item {
public:
    using Item::Item;
    Chars chars() const override { return Chars::Edit; }
    bool takeChar(int k) override {
        if (k != 22) return false;
        // Ctrl+V: the model pastes (cut at MaxLength and MaxBytes; pasted text never goes through KeyPress).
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
            // A push's own change is no edit; the whole text is not even read for it.
            QObject::connect(m, &QPlainTextEdit::textChanged, m, [this, m] {
                if (!pushing()) edited(m->toPlainText(), m->textCursor().position());
            });
            QObject::connect(m, &QPlainTextEdit::cursorPositionChanged, m, [this] { selectionFromWidget(); });
            QObject::connect(m, &QPlainTextEdit::selectionChanged, m, [this] { selectionFromWidget(); });
            return m;
        }
        auto* l = new HidesSelection(parent, [this] {
            if (!control_) return;
            FormWindow::Pushing guard(win_);
            pushSelection();
        });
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
        case Prop::TextAppended: pushAppended(); return;
        case Prop::Selection: pushSelection(); return;
        case Prop::Locked:
            if (line_) line_->setReadOnly(box().Locked());
            if (multi_) {
                multi_->setReadOnly(box().Locked());
                // Nothing of a locked box is the user's to undo: code's appends keep no history.
                multi_->setUndoRedoEnabled(!box().Locked());
                // A locked box still has a caret that the arrow keys move.
                if (box().Locked())
                    multi_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            }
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
            // A long text is read out of the widget only when its length says nothing.
            if (multi_->document()->characterCount() - 1 != want.size() || multi_->toPlainText() != want)
                multi_->setPlainText(want);
        }
        shown_ = box().Text().size();
    }

    // Only what was added goes into the widget, at its end, and the caret follows it into view.
    // A widget that does not show the text before it (or a CR LF split by the append) gets the
    // whole text.
    void pushAppended() {
        const std::string& text = box().Text();
        const std::size_t from = box().appendedFrom();
        if (!multi_ || shown_ != from || from > text.size() ||
            (from > 0 && text[from - 1] == '\r' && from < text.size() && text[from] == '\n')) {
            pushText();
            return;
        }
        QString add = QString::fromUtf8(text.data() + from, static_cast<qsizetype>(text.size() - from));
        add.replace("\r\n", "\n");
        QTextCursor c(multi_->document());
        c.movePosition(QTextCursor::End);
        c.insertText(add);
        multi_->setTextCursor(c);
        // The caret's line in view is not yet the end: the last line may stand half under the
        // bottom edge until the bar is at its end.
        multi_->ensureCursorVisible();
        multi_->verticalScrollBar()->setValue(multi_->verticalScrollBar()->maximum());
        shown_ = text.size();
    }

    void pushSelection() {
        const std::string& t = box().Text();
        const bool crlf = multi_ != nullptr;
        // The caret at the end of a long log (after each append) is found without measuring the text.
        if (multi_ && box().SelLength() == 0 && shown_ == t.size() && box().SelStart() >= utf8::length(t)) {
            QTextCursor c = multi_->textCursor();
            if (!c.hasSelection() && c.atEnd()) return;
            c.movePosition(QTextCursor::End);
            multi_->setTextCursor(c);
            return;
        }
        const int a = widgetPos(t, box().SelStart(), crlf), b = widgetPos(t, box().SelStart() + box().SelLength(), crlf);
        if (line_) {
            const int s = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            const int n = line_->hasSelectedText() ? line_->selectionLength() : 0;
            // A box without the focus shows no selection; the model keeps it for the focus to bring back.
            // (The window's focus widget, whether or not the window is the active one.)
            const bool shows = line_->window()->focusWidget() == line_;
            if (s == a && n == (shows ? b - a : 0)) return;
            if (b > a && shows) line_->setSelection(a, b - a);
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
        // The model holds the box to MaxLength and MaxBytes, and refuses what does not fit.
        box().userSetText(asModel.toStdString(), modelPos(now, caretPos, crlf));
        if (!control_) return;
        // The widget shows what the model made of it (a Change handler may have rewritten it).
        FormWindow::Pushing guard(win_);
        pushText();
        pushSelection();
    }

    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    std::size_t shown_ = std::string::npos;   // the bytes of the model's text the widget shows
};

// ---- Label ----------------------------------------------------------------------------------

class LabelItem : public KeepsClicks<Item> {
public:
    using KeepsClicks::KeepsClicks;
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

// ---- UpDown ---------------------------------------------------------------------------------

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

} // namespace

std::unique_ptr<Item> makeTextOrButtonItem(FormWindow& w, Control& c) {
    switch (c.kind()) {
    case Kind::TextBox: return std::make_unique<TextBoxItem>(w, c);
    case Kind::Label: return std::make_unique<LabelItem>(w, c);
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton: return std::make_unique<ButtonItem>(w, c);
    case Kind::UpDown: return std::make_unique<UpDownItem>(w, c);
    default: return nullptr;
    }
}

} // namespace forms::qt
