#include "platform/forms/qt/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QShortcutEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cmath>

namespace forms::qt {

std::unique_ptr<Item> makeItem(FormWindow& w, Control& c); // items.cpp

// ---- conversions ----------------------------------------------------------------------------

static double dpi() {
    if (QGuiApplication::instance())
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            double d = s->logicalDotsPerInchY();
            if (d > 0) return d;
        }
    return 96.0;
}

int twipsToPixels(int twips) { return int(std::lround(twips * dpi() / 1440.0)); }
int pixelsToTwips(int pixels) { return int(std::lround(pixels * 1440.0 / dpi())); }

// The forms' twips were laid out for a dialog font whose letters average 6 pixels at 96 dpi. The
// windows draw in the suite's font (or the desktop's own where it is missing) at the largest whole
// pixel size whose letters average no wider, so that the captions fit the twips as laid out.
static constexpr double kLaidOutCharWidth = 6.0;

QFont windowFont() {
    static QFont cached;
    static double cachedDpi = 0;
    const double d = dpi();
    if (cachedDpi == d) return cached;
    QFont f(QString::fromLatin1(kWindowFontFamily));
    if (QFontInfo(f).family() != QString::fromLatin1(kWindowFontFamily)) f = QFont(QApplication::font().family());
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const double target = kLaidOutCharWidth * d / 96.0;
    int px = 6;
    for (int size = 7; size <= 72; ++size) {
        f.setPixelSize(size);
        if (QFontMetricsF(f).horizontalAdvance(letters) / letters.size() > target) break;
        px = size;
    }
    f.setPixelSize(px);
    cached = f;
    cachedDpi = d;
    return f;
}

QColor toQColor(Color c) {
    if (!color::isSystem(c)) return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    const QPalette p = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (color::systemIndex(c)) {
    case 4: return p.color(QPalette::Window);          // menu
    case 5: return p.color(QPalette::Base);            // window background
    case 6: return p.color(QPalette::Shadow);          // window frame
    case 7: return p.color(QPalette::WindowText);      // menu text
    case 8: return p.color(QPalette::Text);            // window text
    case 12: return p.color(QPalette::Dark);           // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 16: return p.color(QPalette::Mid);            // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);
    case 18: return p.color(QPalette::ButtonText);
    case 20: return p.color(QPalette::Light);          // button highlight
    case 21: return p.color(QPalette::Shadow);
    case 22: return p.color(QPalette::Midlight);
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    case 9: case 19: return p.color(QPalette::HighlightedText); // caption texts
    case 2: case 3: return p.color(QPalette::Highlight);        // captions
    default: return p.color(QPalette::Button);         // button face, scroll bars, borders
    }
}

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string str(const QString& s) { return s.toStdString(); }

QString accessKeyHtml(const std::string& caption) {
    const QString c = qs(caption);
    QString out;
    bool marked = false;
    auto put = [&out](QChar ch) {
        if (ch == '<') out += "&lt;";
        else if (ch == '>') out += "&gt;";
        else if (ch == '&') out += "&amp;";
        else if (ch == '\n') out += "<br>";
        else if (ch == '\r') return;
        else out += ch;
    };
    for (int i = 0; i < c.size(); ++i) {
        if (c[i] == '&' && i + 1 < c.size()) {
            ++i;
            if (c[i] == '&' || marked) {
                put(c[i]);
                continue;
            }
            marked = true;
            out += "<u>";
            put(c[i]);
            out += "</u>";
            continue;
        }
        if (c[i] == '&') continue; // a lone "&" at the end shows nothing
        put(c[i]);
    }
    // Blanks stay as the caption has them, and long captions still wrap.
    return "<span style=\"white-space:pre-wrap\">" + out + "</span>";
}

int keyCodeOf(int k, Qt::KeyboardModifiers m) {
    // The numeric pad has codes of its own (with Num Lock off its keys arrive as the moving keys).
    if (m & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return key::NumPad0 + (k - Qt::Key_0);
        switch (k) {
        case Qt::Key_Asterisk: return key::Multiply;
        case Qt::Key_Plus: return key::Add;
        case Qt::Key_Minus: return key::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return key::Decimal;
        case Qt::Key_Slash: return key::Divide;
        default: break;
        }
    }
    switch (k) {
    case Qt::Key_Backspace: return key::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Return;
    case Qt::Key_Shift: return key::Shift;
    case Qt::Key_Control: return key::Control;
    case Qt::Key_Alt: return key::Menu;
    case Qt::Key_Escape: return key::Escape;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    default: break;
    }
    // Qt names a character key by the character it types, and those of printable ASCII by their codes.
    if (k > 0x20 && k < 0x7F) return keyCodeOfChar(char32_t(k));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return key::F1 + (k - Qt::Key_F1);
    return 0;
}

int keyCodeOfChar(char32_t c) {
    if (c >= '0' && c <= '9') return int(c);
    if (c >= 'A' && c <= 'Z') return int(c);
    if (c >= 'a' && c <= 'z') return int(c - 'a' + 'A');
    // The physical key of the US layout that types `c`, unshifted or with Shift.
    switch (c) {
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    case ')': return '0';
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ' ': return key::Space;
    default: return 0;
    }
}

int keyCodeOf(const QKeyEvent& e) {
    if (const int code = keyCodeOf(e.key(), e.modifiers())) return code;
    // A key that Qt could not name (a remapped key, an unusual layout) by the one character it types.
    const auto cps = e.text().toUcs4();
    if (cps.size() == 1 && cps[0] < 0x7F) return keyCodeOfChar(cps[0]);
    return 0;
}

int shiftOf(Qt::KeyboardModifiers m) {
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ShiftMask;
    if (m & Qt::ControlModifier) s |= CtrlMask;
    if (m & Qt::AltModifier) s |= AltMask;
    return s;
}

int keyAsciiOf(const QKeyEvent& e) {
    const auto m = e.modifiers();
    if (m & Qt::AltModifier) return 0;
    const int k = e.key();
    if (m & Qt::ControlModifier) return (k >= Qt::Key_A && k <= Qt::Key_Z) ? k - Qt::Key_A + 1 : 0;
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return 0;
    default: break;
    }
    const auto cps = e.text().toUcs4();
    if (cps.isEmpty() || cps[0] < 32 || cps[0] == 127) return 0;
    return int(cps[0]);
}

// ---- window registry ------------------------------------------------------------------------

static QHash<const Form*, FormWindow*>& registry() {
    static QHash<const Form*, FormWindow*> r;
    return r;
}

FormWindow* existingWindow(const Form& form) { return registry().value(&form, nullptr); }

QWidget* windowFor(Form& form) {
    if (FormWindow* w = existingWindow(form)) return w;
    return new FormWindow(form);
}

QWidget* widgetFor(const Control& control) {
    const Form* f = control.form();
    if (!f) return nullptr;
    FormWindow* w = existingWindow(*f);
    if (!w) return nullptr;
    if (&control == f) return w;
    Item* it = w->itemFor(&control);
    if (!it) return nullptr;
    it->flush();
    return it->widget();
}

void closeWindows() {
    // One at a time: a document window goes with the window that holds it.
    while (!registry().isEmpty()) delete registry().begin().value();
}

bool grabToPng(Form& form, const QString& path) {
    auto* w = static_cast<FormWindow*>(windowFor(form));
    w->flushDirty();
    if (QLayout* l = w->layout()) l->activate();
    const QPixmap shot = w->grab();
    return !shot.isNull() && shot.save(path, "PNG");
}

// ---- Item -----------------------------------------------------------------------------------

bool Item::pushing() const { return win_.pushing(); }

void Item::init(QWidget* parent) {
    parent_ = parent;
    widget_ = create(parent);
    if (widget_) win_.watch(widget_, this);
    pushAll();
}

void Item::changed(Control&, Prop what) {
    if (!control_) return;
    FormWindow::Pushing p(win_);
    guarded([&] {
        if (what == Prop::All) pushAll();
        else push(what);
    });
}

std::span<const Prop> Item::pushedOnCreate() {
    static const Prop order[] = {
        Prop::Style, Prop::Geometry, Prop::Enabled, Prop::ForeColor, Prop::BackColor, Prop::Font,
        Prop::ToolTip, Prop::Caption, Prop::MaxLength, Prop::Locked, Prop::PasswordChar, Prop::Alignment,
        Prop::Items, Prop::Text, Prop::Value, Prop::Range, Prop::ListIndex, Prop::Cells, Prop::CurrentCell,
        Prop::Selection, Prop::Checked, Prop::Shortcut, Prop::Interval, Prop::Picture, Prop::Edit,
        Prop::Children, Prop::Visible};
    return order;
}

void Item::pushAll() {
    if (!control_) return;
    FormWindow::Pushing p(win_);
    for (Prop p : pushedOnCreate()) {
        if (!control_) return;
        push(p);
    }
}

void Item::push(Prop p) {
    if (!widget_ || !control_) return;
    switch (p) {
    case Prop::Geometry: place(); break;
    case Prop::Enabled:
        if (widget_->isEnabled() != control_->Enabled()) widget_->setEnabled(control_->Enabled());
        break;
    case Prop::Visible: {
        // A tab control shows the controls of its current page only.
        const Container* parent = control_->Parent();
        const bool shown = control_->Visible() && (!parent || parent->showsChild(*control_));
        if (widget_->isHidden() == shown) widget_->setVisible(shown);
        break;
    }
    case Prop::ForeColor:
    case Prop::BackColor: applyColours(); break;
    case Prop::Font: applyFont(); break;
    case Prop::ToolTip: widget_->setToolTip(qs(control_->ToolTipText())); break;
    case Prop::ZOrder: {
        auto* parent = control_->Parent();
        if (!parent) break;
        const auto& kids = parent->children();
        if (!kids.empty() && kids.back() == control_) widget_->raise();
        else widget_->lower();
        break;
    }
    case Prop::Children:
        if (QWidget* inner = container())
            if (auto* box = dynamic_cast<Container*>(control_))
                for (Control* c : box->children())
                    if (!win_.itemFor(c)) win_.createItem(*c, inner);
        break;
    default: break;
    }
}

void Item::place() {
    if (!widget_ || !control_) return;
    const Rect r = control_->geometry();
    int left = twipsToPixels(r.Left);
    if (Item* holder = control_->Parent() ? win_.itemFor(control_->Parent()) : nullptr) left = holder->childLeft(left);
    QRect want(left, twipsToPixels(r.Top), twipsToPixels(r.Width), twipsToPixels(r.Height));
    // A control that reaches a few pixels past its container's right or bottom edge had that much
    // of its border clipped by the classic container; here it ends at the edge instead, whole.
    if (parent_ && !aligned()) {
        constexpr int kClippedBorder = 4;
        const int overRight = want.right() + 1 - parent_->width(), overBottom = want.bottom() + 1 - parent_->height();
        if (overRight > 0 && overRight <= kClippedBorder && want.width() > overRight) want.setWidth(want.width() - overRight);
        if (overBottom > 0 && overBottom <= kClippedBorder && want.height() > overBottom) want.setHeight(want.height() - overBottom);
    }
    if (widget_->geometry() == want) return;
    widget_->setGeometry(want);
    // Its controls are fitted to its new size.
    if (container())
        if (auto* box = dynamic_cast<Container*>(control_))
            for (Control* c : box->children())
                if (Item* it = win_.itemFor(c)) it->place();
}

void Item::applyColours() {
    if (!widget_ || !control_) return;
    // System colours are the desktop's palette already: only the program's own colours are set,
    // so that widgets keep their style's shading.
    const Color foreC = control_->ForeColor(), backC = control_->BackColor();
    QPalette p = widget_->parentWidget() ? widget_->parentWidget()->palette() : QGuiApplication::palette();
    auto set = [&p](QPalette::ColorRole role, Color c) {
        if (color::isSystem(c)) return;
        p.setColor(QPalette::Active, role, toQColor(c));
        p.setColor(QPalette::Inactive, role, toQColor(c));
    };
    switch (roles()) {
    case Roles::Edit:
        set(QPalette::Base, backC);
        set(QPalette::Text, foreC);
        break;
    case Roles::Button:
        set(QPalette::Button, backC);
        set(QPalette::ButtonText, foreC);
        break;
    case Roles::Plain:
        set(QPalette::Window, backC);
        set(QPalette::WindowText, foreC);
        // A user control is opaque, as the classic one is, so that stacked pages hide each other.
        widget_->setAutoFillBackground(!color::isSystem(backC) || control_->kind() == Kind::UserControl);
        break;
    }
    if (color::isSystem(foreC) && color::isSystem(backC)) widget_->setPalette(QPalette()); // inherits again
    else widget_->setPalette(p);
}

void Item::applyFont() {
    if (!widget_ || !control_) return;
    QFont f = widget_->font();
    const QString family = qs(control_->FontName());
    if (f.bold() == control_->FontBold() && (family.isEmpty() || f.family() == family)) return;
    if (!family.isEmpty()) f.setFamily(family); // a name the desktop lacks falls back to a similar font
    f.setBold(control_->FontBold());
    widget_->setFont(f);
}

void Item::markDirty() {
    dirty_ = true;
    win_.markDirty(this);
}

void Item::flush() {
    if (!dirty_ || !control_) return;
    dirty_ = false;
    FormWindow::Pushing p(win_);
    guarded([&] { rebuild(); });
}

void Item::recreate() {
    QWidget* old = widget_;
    if (!old) return;
    win_.unwatch(old);
    old->hide();
    widget_ = nullptr;
    old->deleteLater();
    widget_ = create(parent_);
    if (widget_) {
        win_.watch(widget_, this);
        pushAll();
        win_.syncFocus();
    }
}

bool Item::mouse(QObject*, QMouseEvent* e) {
    Control* c = control_;
    if (!c) return false;
    const int button = e->button() == Qt::RightButton ? RightButton : e->button() == Qt::MiddleButton ? MiddleButton : LeftButton;
    const int shift = shiftOf(e->modifiers());
    const QPoint at = widget_ ? widget_->mapFromGlobal(e->globalPosition().toPoint()) : e->position().toPoint();
    const float x = float(pixelsToTwips(at.x())), y = float(pixelsToTwips(at.y()));
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (!c->effectivelyEnabled()) return true;
        c->userMouseDown(button, shift, x, y);
        // A press that could not bring the focus here (Validate cancelled) does nothing more.
        return control_ && c->takesFocus() && !c->hasFocus();
    case QEvent::MouseButtonRelease:
        c->userMouseUp(button, shift, x, y);
        return false;
    case QEvent::MouseButtonDblClick:
        c->userDblClick();
        return false;
    default: return false;
    }
}

// ---- FormWindow -----------------------------------------------------------------------------

namespace {
class ClientWidget : public QWidget {
public:
    ClientWidget(FormWindow* w) : QWidget(w), window_(w) {}
protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        window_->clientResized();
    }
private:
    FormWindow* window_;
};
} // namespace

FormWindow::FormWindow(Form& form) : form_(&form) {
    registry().insert(&form, this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(windowFont());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout_->setMenuBar(menuBar_);
    client_ = new ClientWidget(this);
    client_->setAutoFillBackground(true);
    layout_->addWidget(client_);
    installEventFilter(this);
    client_->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    client_->setFocusPolicy(Qt::NoFocus);

    form.setView(this);
    QPointer<FormWindow> self(this);
    form.setDestroyedHook([self] {
        if (self) self->formDestroyed();
    });
    {
        Pushing p(*this);
        for (Control* c : form.children())
            if (!itemFor(c)) createItem(*c, client_);
        rebuildMenus();
        flushDirty();
    }
    guarded([&] { push(Prop::All); });
}

FormWindow::~FormWindow() {
    registry().remove(form_);
    // Nothing that Qt does while the widgets go may reach the model.
    for (auto& it : items_) {
        if (Control* c = it->control()) {
            if (c->view() == it.get()) c->setView(nullptr);
            c->setDestroyedHook({});
        }
        it->detach();
    }
    if (form_) {
        if (form_->view() == this) form_->setView(nullptr);
        form_->setDestroyedHook({});
        form_ = nullptr;
    }
    removeEventFilter(this);
    delete client_;
    client_ = nullptr;
    delete menuBar_;
    notifyHidden();
    items_.clear();
}

Control* FormWindow::controlOf(QObject* w) const {
    Item* it = owner_.value(w);
    return it ? it->control() : nullptr;
}

Item* FormWindow::itemFor(const Control* c) const {
    auto it = byControl_.find(c);
    return it == byControl_.end() ? nullptr : it->second;
}

Item* FormWindow::createItem(Control& c, QWidget* parent) {
    std::unique_ptr<Item> owned = makeItem(*this, c);
    if (!owned) return nullptr;
    Item* item = owned.get();
    items_.push_back(std::move(owned));
    byControl_[&c] = item;
    c.setView(item);
    QPointer<FormWindow> self(this);
    c.setDestroyedHook([self, item] {
        if (self) self->controlDestroyed(item);
    });
    Pushing p(*this);
    item->init(c.kind() == Kind::Menu ? nullptr : parent);
    return item;
}

void FormWindow::controlDestroyed(Item* item) {
    if (Control* c = item->control()) byControl_.erase(c);
    item->detach();
    if (QWidget* w = item->widget()) {
        unwatch(w);
        w->hide();
        w->deleteLater();
        item->widget_ = nullptr;
    }
    dirty_.remove(item);
}

void FormWindow::formDestroyed() {
    for (auto& it : items_) it->detach();
    byControl_.clear();
    form_ = nullptr;
    hide();
    notifyHidden();
    registry().remove(registry().key(this));
    deleteLater();
}

void FormWindow::watch(QWidget* w, Item* item) {
    QList<QWidget*> all = w->findChildren<QWidget*>();
    all.prepend(w);
    for (QWidget* x : all) {
        if (x != w && x->window() != window()) continue; // popups keep their own focus handling
        if (owner_.value(x) == item) continue;
        if (x != w && owner_.contains(x)) continue; // a control placed inside (a toolbar's combo) is its own
        // Widgets an item rebuilds (a toolbar's buttons) come and go: their entries go with them.
        if (!owner_.contains(x)) connect(x, &QObject::destroyed, this, [this, x] { owner_.remove(x); });
        owner_.insert(x, item);
        x->installEventFilter(this);
        x->setFocusPolicy(Qt::NoFocus);
    }
}

void FormWindow::unwatch(QWidget* w) {
    QList<QWidget*> all = w->findChildren<QWidget*>();
    all.prepend(w);
    for (QWidget* x : all) {
        owner_.remove(x);
        x->removeEventFilter(this);
    }
}

void FormWindow::markDirty(Item* item) {
    dirty_.insert(item);
    if (flushQueued_) return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] { flushDirty(); });
}

void FormWindow::markMenusDirty() {
    menusDirty_ = true;
    markDirty(nullptr);
}

void FormWindow::flushDirty() {
    flushQueued_ = false;
    while (!dirty_.isEmpty()) {
        Item* item = *dirty_.begin();
        dirty_.erase(dirty_.begin());
        if (item) item->flush();
    }
    if (menusDirty_) {
        menusDirty_ = false;
        rebuildMenus();
    }
}

int FormWindow::addHiddenListener(std::function<void()> f) {
    hidden_[++nextListener_] = std::move(f);
    return nextListener_;
}

void FormWindow::removeHiddenListener(int id) { hidden_.erase(id); }

void FormWindow::notifyHidden() {
    auto listeners = hidden_;
    for (auto& [id, f] : listeners) f();
}

int FormWindow::menuBarHeight() const {
    return menuBar_ && !menuBar_->isHidden() ? menuBar_->sizeHint().height() : 0;
}

void FormWindow::syncFocus() {
    if (!form_) return;
    Control* a = form_->ActiveControl();
    Item* item = a ? itemFor(a) : nullptr;
    QWidget* target = item ? item->focusTarget() : nullptr;
    if (!target) return;
    QWidget* now = QApplication::focusWidget();
    if (now == target || (now && target->isAncestorOf(now) && owner_.value(now) == item)) return;
    target->setFocus(Qt::OtherFocusReason);
}

void FormWindow::placeAligned() {
    for (auto& it : items_)
        if (it->control() && it->aligned()) it->place();
}

void FormWindow::clientResized() {
    placeAligned();
    if (pushing() || !form_ || !isVisible()) return;
    const QSize s = client_->size();
    if (twipsToPixels(form_->Width()) == s.width() && twipsToPixels(form_->Height()) == s.height()) return;
    form_->userResize(pixelsToTwips(s.width()), pixelsToTwips(s.height()));
}

void FormWindow::changed(Control&, Prop what) {
    if (!form_) return;
    guarded([&] { push(what); });
}

void FormWindow::push(Prop p) {
    if (!form_) return;
    Pushing guard(*this);
    auto all = [p](Prop q) { return p == q || p == Prop::All; };
    if (all(Prop::Caption)) setWindowTitle(qs(form_->Caption()));
    if (all(Prop::Geometry)) {
        const int w = twipsToPixels(form_->Width()), h = twipsToPixels(form_->Height());
        if (w > 0 && h > 0 && client_->size() != QSize(w, h)) {
            if (form_->windowStyle().noMaximize) client_->setFixedSize(w, h);
            client_->resize(w, h);
            resize(w, h + menuBarHeight());
        }
        if (form_->Left() != 0 || form_->Top() != 0) move(twipsToPixels(form_->Left()), twipsToPixels(form_->Top()));
        placeAligned();
    }
    if (all(Prop::BackColor) || all(Prop::ForeColor)) {
        QPalette pal = client_->palette();
        pal.setColor(QPalette::Window, toQColor(form_->BackColor()));
        // Disabled text keeps the style's own colour: a disabled control (a tab, a label) must
        // look disabled whatever the form's text colour.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            pal.setColor(g, QPalette::WindowText, toQColor(form_->ForeColor()));
        client_->setPalette(pal);
    }
    if (all(Prop::Font)) {
        QFont f = font();
        f.setBold(form_->FontBold());
        setFont(f);
    }
    if (all(Prop::Enabled)) client_->setEnabled(form_->Enabled());
    if (p == Prop::Children) {
        for (Control* c : form_->children())
            if (!itemFor(c)) createItem(*c, client_);
        markMenusDirty();
    }
    if (all(Prop::WindowState)) {
        Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (form_->windowState() == WindowState::Minimized) s |= Qt::WindowMinimized;
        if (form_->windowState() == WindowState::Maximized) s |= Qt::WindowMaximized;
        if (s != windowState()) setWindowState(s);
    }
    if (all(Prop::Style)) applyWindowStyle();
    if (p == Prop::ZOrder && isVisible()) {
        raise();
        if (!form_->windowStyle().noActivate) activateWindow();
    }
    if (all(Prop::Visible)) {
        if (form_->Visible() && !isVisible()) {
            flushDirty();
            placeInParent();
            if (isWindow()) setWindowModality(form_->isModal() ? Qt::ApplicationModal : Qt::NonModal);
            if (isWindow() && form_->Left() == 0 && form_->Top() == 0) {
                // No position of its own: centred over the window it came from, or the screen.
                QWidget* over = QApplication::activeWindow();
                const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
                if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
            }
            show();
            raise();
            if (!form_->windowStyle().noActivate) activateWindow();
        } else if (!form_->Visible() && isVisible()) {
            hide();
            notifyHidden();
        }
    }
    if (all(Prop::Visible)) {
        // A form shown again after an unload is loaded again: its timers run again.
        for (auto& it : items_)
            if (Control* c = it->control(); c && c->kind() == Kind::Timer) it->changed(*c, Prop::Interval);
    }
    if (all(Prop::Focus) || all(Prop::Visible)) syncFocus();
}

void FormWindow::applyWindowStyle() {
    if (!form_ || !isWindow()) return;
    const Form::WindowStyle st = form_->windowStyle();
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, st.frameless);
    flags.setFlag(Qt::WindowStaysOnTopHint, st.alwaysOnTop);
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, st.noActivate);
    if (st.noMaximize) {
        // The buttons spelled out: a customised frame shows only the hints it names. A window
        // manager that ignores the hint (openbox) still neither maximises nor resizes a window
        // whose least and largest sizes are one, which the fixed client and layout give.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint;
        flags &= ~Qt::WindowMaximizeButtonHint;
        const int w = twipsToPixels(form_->Width()), h = twipsToPixels(form_->Height());
        if (w > 0 && h > 0) client_->setFixedSize(w, h);
        layout_->setSizeConstraint(QLayout::SetFixedSize);
    }
    setAttribute(Qt::WA_ShowWithoutActivating, st.noActivate);
    if (flags == windowFlags()) return;
    const bool shown = isVisible();
    setWindowFlags(flags); // hides the window
    if (shown) show();
}

void FormWindow::placeInParent() {
    // A document window lives in its parent form's client area.
    Form* mdi = form_ ? form_->MdiParent() : nullptr;
    FormWindow* host = mdi ? static_cast<FormWindow*>(windowFor(*mdi)) : nullptr;
    QWidget* want = host ? host->client() : nullptr;
    if (parentWidget() == want) return;
    if (want) {
        setParent(want, Qt::Widget);
        setAutoFillBackground(true);
        move(twipsToPixels(form_->Left()), twipsToPixels(form_->Top()));
    } else {
        setParent(nullptr, Qt::Window);
        applyWindowStyle();
    }
}

void FormWindow::rebuildMenus() {
    if (!form_) return;
    Pushing guard(*this);
    // A new bar each time: the old one may be the sender of the choice being handled.
    QMenuBar* old = menuBar_;
    menuBar_ = new QMenuBar(this);
    layout_->setMenuBar(menuBar_);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    const auto menus = form_->menus();
    addMenuItems(*form_, menuBar_);
    menuBar_->setVisible(!menus.empty());
    if (isVisible() || !menus.empty()) {
        const int w = twipsToPixels(form_->Width()), h = twipsToPixels(form_->Height());
        if (w > 0 && h > 0) resize(w, h + menuBarHeight());
    }
}

void FormWindow::forward(QObject* target, QEvent* e) {
    ++forwarding_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{forwarding_};
    QCoreApplication::sendEvent(target, e);
}

// Shift where the US keyboard needs it for `c`, as a key that types it would report.
static int shiftOfChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return ShiftMask;
    for (char32_t s : U"~!@#$%^&*()_+{}|:\"<>?")
        if (s && s == c) return ShiftMask;
    return 0;
}

// A key press and its release, told apart from other keys by the physical key where the platform
// names it.
static quint64 keyIdOf(const QKeyEvent& e) {
    if (e.nativeScanCode()) return (quint64(1) << 32) | e.nativeScanCode();
    return quint64(uint(e.key()));
}

void FormWindow::press(Item* item, QObject* target, int code, int shift, int ascii, QKeyEvent* original) {
    QPointer<FormWindow> self(this);
    // Every handler nested in this press sees its key state, the widget's own edit included.
    KeyPressScope keys(code, shift);
    if (form_->userKeyDown(code, shift) || !self || !form_) return;
    Control* active = form_->ActiveControl();
    Item* focused = active ? itemFor(active) : nullptr;
    if (!focused || focused->chars() == Item::Chars::Model) {
        if (ascii) form_->userChar(ascii);
        return;
    }
    QObject* to = (item == focused) ? target : focused->focusTarget();
    if (!to) return;
    int k = ascii;
    if (ascii) {
        k = form_->userKeyPress(ascii);
        if (!self || !form_ || k == 0 || !focused->control()) return;
        if (focused->takeChar(k)) return;
    }
    if (original && k == ascii) {
        forward(to, original);
        return;
    }
    // The widget gets the character as KeyPress left it; Backspace, Enter and Escape as those keys.
    int qtKey = Qt::Key_unknown;
    QString text;
    if (k == 8) qtKey = Qt::Key_Backspace;
    else if (k == 13) qtKey = Qt::Key_Return;
    else if (k == 27) qtKey = Qt::Key_Escape;
    else if (k >= 32) text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&k), 1);
    else return;
    QKeyEvent typed(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    forward(to, &typed);
}

void FormWindow::typeKeys(Item* item, QObject* target, const QString& text, int shift) {
    QPointer<FormWindow> self(this);
    for (char32_t c : text.toUcs4()) {
        if (!self || !form_) return;
        const int code = keyCodeOfChar(c), keyShift = shift | shiftOfChar(c);
        press(item, target, code, keyShift, int(c), nullptr);
        if (!self || !form_) return;
        form_->userKeyUp(code, keyShift);
    }
}

bool FormWindow::key(Item* item, QObject* target, QKeyEvent* e) {
    if (!form_) return false;
    const int code = keyCodeOf(*e);
    int shift = shiftOf(e->modifiers());
    if (e->key() == Qt::Key_Backtab) shift |= ShiftMask;
    const int ascii = keyAsciiOf(*e);
    if (code == 0 && ascii == 0) return false; // keys the classic forms never saw
    const QString text = e->text();
    flushDirty();
    if (ascii >= 32 && text.toUcs4().size() > 1) {
        // A key that types several characters at once (a compose sequence): each is typed as a
        // key of its own, with its KeyUp; the release of the real key owes none.
        keyUps_[keyIdOf(*e)] = kNoKeyUp;
        guarded([&] { typeKeys(item, target, text, shift & ~ShiftMask); });
    } else {
        keyUps_[keyIdOf(*e)] = code; // a KeyDown of code 0 gets its KeyUp of code 0 too
        guarded([&] { press(item, target, code, shift, ascii, e); });
    }
    // Handled here whether or not the widget took it: a key the widget ignores must not travel on
    // to the parents, whose filters would hand it to the model again.
    e->accept();
    return true;
}

bool FormWindow::eventFilter(QObject* o, QEvent* e) {
    const QEvent::Type t = e->type();
    if (forwarding_ > 0 && (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride)) return false;
    if (!form_) return false;
    Item* item = owner_.value(o, nullptr);
    switch (t) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        return key(item, o, ke);
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // A release the widget left unaccepted travels on to its parents: it was reported once.
        auto* receiver = qobject_cast<QWidget*>(o);
        if (releaseEvent_ == e && receiver && releaseTarget_ && receiver != releaseTarget_ && receiver->isAncestorOf(releaseTarget_))
            return false;
        releaseEvent_ = e;
        releaseTarget_ = receiver;
        const int shift = shiftOf(ke->modifiers());
        int code = keyCodeOf(*ke);
        if (const auto owed = keyUps_.find(keyIdOf(*ke)); owed != keyUps_.end()) {
            code = owed->second; // the code its KeyDown had
            keyUps_.erase(owed);
            if (code == kNoKeyUp) return false;
            guarded([&] { form_->userKeyUp(code, shift); });
        } else if (code) {
            guarded([&] { form_->userKeyUp(code, shift); });
        }
        return false;
    }
    case QEvent::Shortcut: {
        // Access keys that Qt made from "&" captions: the model decides what they do.
        if (!item) return false;
        auto* se = static_cast<QShortcutEvent*>(e);
        if (se->key().isEmpty()) return true;
        const QKeyCombination kc = se->key()[0];
        const int code = keyCodeOf(int(kc.key()));
        const int shift = shiftOf(kc.keyboardModifiers());
        guarded([&] {
            KeyPressScope keys(code, shift);
            form_->userKeyDown(code, shift);
        });
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!item || !item->control()) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        // A press that a child left unaccepted travels on to its parents: it was reported once.
        if (mouseEvent_ == e && mouseType_ == t && mouseStamp_ == me->timestamp()) return false;
        mouseEvent_ = e;
        mouseType_ = t;
        mouseStamp_ = me->timestamp();
        flushDirty();
        bool eat = false;
        QPointer<FormWindow> self(this);
        guarded([&] { eat = item->mouse(o, me); });
        return eat && self;
    }
    case QEvent::InputMethod: {
        // Text composed by an input method is typed text: each character is a key of its own.
        if (!item || !item->control() || form_->ActiveControl() != item->control()) return false;
        auto* ie = static_cast<QInputMethodEvent*>(e);
        if (ie->commitString().isEmpty()) return false;
        const QString commit = ie->commitString();
        flushDirty();
        if (item->chars() != Item::Chars::Model) {
            // The rest of the event (the composition it ends, a replacement) reaches the widget first.
            QInputMethodEvent rest(ie->preeditString(), ie->attributes());
            rest.setCommitString(QString(), ie->replacementStart(), ie->replacementLength());
            QPointer<FormWindow> self(this);
            forward(o, &rest);
            if (!self || !form_) return true;
        }
        guarded([&] { typeKeys(item, o, commit, 0); });
        return true;
    }
    case QEvent::Wheel: {
        if (!item || !item->control()) return false;
        bool eat = false;
        guarded([&] { eat = item->wheel(static_cast<QWheelEvent*>(e)); });
        return eat;
    }
    case QEvent::FocusIn:
        // Qt gave the focus back somewhere on its own (a window came back): the model's control keeps it.
        if (item && form_->ActiveControl() != item->control())
            QTimer::singleShot(0, this, [this] { syncFocus(); });
        return false;
    default: return false;
    }
}

void FormWindow::closeEvent(QCloseEvent* e) {
    // Closing by the frame is the model's decision (QueryUnload may cancel).
    e->ignore();
    if (form_) form_->userClose();
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || pushing() || !form_) return;
    const Qt::WindowStates s = windowState();
    if ((s & Qt::WindowMaximized) && form_->windowStyle().noMaximize) {
        // A window manager's maximise request, which a window without the button refuses.
        setWindowState(s & ~Qt::WindowMaximized);
        return;
    }
    const WindowState want = (s & Qt::WindowMinimized) ? WindowState::Minimized
                           : (s & Qt::WindowMaximized) ? WindowState::Maximized
                                                        : WindowState::Normal;
    if (want != form_->windowState()) form_->userSetWindowState(want);
}

} // namespace forms::qt
