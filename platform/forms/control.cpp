/*
 * Holds the behaviour common to controls: property changes, focus queries, simulated user input,
 * tab order and stacking. A typical setter returns early when nothing changes, stores the value,
 * then tells the attached view through notify, so the view reads the new state. Mouse and key
 * entry points run inside guarded() and fire events around the control's own activation. Form-wide
 * questions climb the parent_ chain, which adopt sets up, so a control outside a form gets null or
 * false. The held-key list and the nesting depth are shared by the whole program and changed
 * through scope objects.
 */
#include "platform/forms/control.h"

#include "platform/forms/form.h"
#include "platform/forms/services.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace forms {

// ---- key state ------------------------------------------------------------------------------

namespace {
std::vector<int>& keysDown() {
    static std::vector<int> keys;
    return keys;
}
} // namespace

short GetKeyState(int keyCode) {
    auto& k = keysDown();
    // A held key gives -128, which is negative with the lowest bit clear, so tests for a value
    // below zero work.
    return std::find(k.begin(), k.end(), keyCode) != k.end() ? short(-128) : short(0);
}

// The initializer copies the current list before the body clears it, which lets scopes nest. Key
// 65 with ShiftMask and CtrlMask leaves 65, key::Shift and key::Control held until the destructor
// puts the earlier list back.
KeyPressScope::KeyPressScope(int keyCode, int shift) : saved_(keysDown()) {
    auto& k = keysDown();
    k.clear();
    k.push_back(keyCode);
    if (shift & ShiftMask) k.push_back(key::Shift);
    if (shift & CtrlMask) k.push_back(key::Control);
    if (shift & AltMask) k.push_back(key::Menu);
}

KeyPressScope::~KeyPressScope() { keysDown() = std::move(saved_); }

// ---- nesting ------------------------------------------------------------------------------

namespace {
int& nesting() {
    static int depth = 0;
    return depth;
}
} // namespace

NestGuard::NestGuard() {
    // The check comes before the increment because a throwing constructor gets no destructor call;
    // counting first would leave the depth one too high for good.
    if (nesting() >= Limit) throw std::runtime_error("Out of stack space");
    ++nesting();
}
NestGuard::~NestGuard() { --nesting(); }

// ---- captions -------------------------------------------------------------------------------

std::string captionText(std::string_view caption) {
    // A doubled ampersand becomes one and a single one is dropped, even at the end: "&Save &&
    // E&xit" gives "Save & Exit".
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

char accessKey(std::string_view caption) {
    // The first single ampersand decides the result, and doubled ones are skipped as pairs: "A &&
    // &b" gives 'B'. If a character that is not alphanumeric follows it, the answer is 0 and later
    // ampersands are not tried.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // The unsigned type matters: passing a negative char to isalnum or toupper is undefined.
        unsigned char c = caption[i + 1];
        if (std::isalnum(c)) return char(std::toupper(c));
        return 0;
    }
    return 0;
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Form: return "Form";
    case Kind::UserControl: return "UserControl";
    case Kind::TextBox: return "TextBox";
    case Kind::Label: return "Label";
    case Kind::CommandButton: return "CommandButton";
    case Kind::CheckBox: return "CheckBox";
    case Kind::OptionButton: return "OptionButton";
    case Kind::Frame: return "Frame";
    case Kind::ComboBox: return "ComboBox";
    case Kind::ListBox: return "ListBox";
    case Kind::UpDown: return "UpDown";
    case Kind::TreeView: return "TreeView";
    case Kind::ListView: return "ListView";
    case Kind::FlexGrid: return "FlexGrid";
    case Kind::TabStrip: return "TabStrip";
    case Kind::ProgressBar: return "ProgressBar";
    case Kind::StatusBar: return "StatusBar";
    case Kind::Toolbar: return "Toolbar";
    case Kind::Menu: return "Menu";
    case Kind::Timer: return "Timer";
    case Kind::PictureBox: return "PictureBox";
    case Kind::CommonDialog: return "CommonDialog";
    case Kind::TabControl: return "TabControl";
    case Kind::DataGrid: return "DataGrid";
    }
    return "?";
}

// ---- Control --------------------------------------------------------------------------------

Control::~Control() {
    // Derived parts are already destroyed here, so the hook may rely only on what Control itself
    // holds.
    if (destroyedHook_) destroyedHook_();
}

void Control::notify(Prop what) {
    if (view_) view_->changed(*this, what);
}

static bool isScope(const Control* c) { return c->kind() == Kind::Form || c->kind() == Kind::UserControl; }

UserControl* Control::scope() const {
    // The search starts at the parent, so a user control belongs to the scope around it, not to
    // itself.
    for (Control* p = parent_; p; p = p->parent_)
        if (isScope(p)) return static_cast<UserControl*>(p);
    return nullptr;
}

Form* Control::form() const {
    for (const Control* p = this; p; p = p->parent_)
        if (p->kind_ == Kind::Form) return static_cast<Form*>(const_cast<Control*>(p));
    return nullptr;
}

void Control::setGeometry(Rect r) {
    if (r == rect_) return;
    // Stored before the view and Resize handlers run, so they read the new rectangle, and a
    // handler setting the same one again stops at the comparison above.
    rect_ = r;
    notify(Prop::Geometry);
    if (kind_ == Kind::Form) {
        auto* f = static_cast<Form*>(this);
        if (f->Loaded()) fire(f->Resize);
    }
}
void Control::setLeft(int v) { setGeometry({v, rect_.Top, rect_.Width, rect_.Height}); }
void Control::setTop(int v) { setGeometry({rect_.Left, v, rect_.Width, rect_.Height}); }
// Sizes are clamped, so a width of -5 becomes 0, while Left and Top may be negative.
void Control::setWidth(int v) { setGeometry({rect_.Left, rect_.Top, std::max(0, v), rect_.Height}); }
void Control::setHeight(int v) { setGeometry({rect_.Left, rect_.Top, rect_.Width, std::max(0, v)}); }
void Control::Move(int left, int top) { setGeometry({left, top, rect_.Width, rect_.Height}); }
void Control::Move(int left, int top, int width, int height) {
    setGeometry({left, top, std::max(0, width), std::max(0, height)});
}

void Control::setEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    notify(Prop::Enabled);
    // Comes after the flag is stored, so the form sees the control as already disabled when it
    // reconsiders the focus.
    if (!v) focusMayBeLost();
}

void Control::setVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    notify(Prop::Visible);
    if (!v) focusMayBeLost();
}

bool Control::effectivelyEnabled() const {
    for (const Control* p = this; p; p = p->parent_) {
        if (!p->enabled_) return false;
        // The form's own flag has been tested by this point, so a disabled form disables
        // everything on it.
        if (p->kind_ == Kind::Form) break;
    }
    return true;
}

bool Control::effectivelyVisible() const {
    for (const Control* p = this; p; p = p->parent_) {
        if (p->kind_ == Kind::Form) break; // a hidden form keeps its focus model working
        if (!p->visible_) return false;
        // A parent can hide a child whose own visible flag is still true.
        if (p->parent_ && !p->parent_->showsChild(*p)) return false;
    }
    return true;
}

int Control::TabIndex() const {
    UserControl* s = scope();
    if (!s) return 0;
    auto& order = s->tabOrder_;
    auto it = std::find(order.begin(), order.end(), this);
    return it == order.end() ? 0 : int(it - order.begin());
}

void Control::setTabIndex(int position) {
    UserControl* s = scope();
    if (!s) return;
    auto& order = s->tabOrder_;
    auto it = std::find(order.begin(), order.end(), this);
    if (it == order.end()) return;
    order.erase(it);
    // The upper limit is the size after removal. Moving A to 2 in A, B, C leaves B, C, clamps to 2
    // and yields B, C, A; asking for 9 gives the same.
    position = std::clamp(position, 0, int(order.size()));
    order.insert(order.begin() + position, this);
    // Moving one control can shift the others, so the whole scope is notified.
    for (Control* c : order) c->notify(Prop::TabIndex);
}

void Control::setTabStop(bool v) {
    if (v == tabStop_) return;
    tabStop_ = v;
    notify(Prop::TabStop);
}

void Control::setCaption(std::string v) {
    if (v == caption_) return;
    caption_ = std::move(v);
    notify(Prop::Caption);
}
void Control::setToolTipText(std::string v) {
    if (v == toolTip_) return;
    toolTip_ = std::move(v);
    notify(Prop::ToolTip);
}
void Control::setForeColor(Color c) {
    if (c == foreColor_) return;
    foreColor_ = c;
    notify(Prop::ForeColor);
}
void Control::setBackColor(Color c) {
    if (c == backColor_) return;
    backColor_ = c;
    notify(Prop::BackColor);
}
void Control::setFontBold(bool v) {
    if (v == fontBold_) return;
    fontBold_ = v;
    notify(Prop::Font);
}

void Control::setFontName(std::string v) {
    if (v == fontName_) return;
    fontName_ = std::move(v);
    notify(Prop::Font);
}

void Control::setFontCharset(int v) {
    if (v == fontCharset_) return;
    fontCharset_ = v;
    notify(Prop::Font);
}

void Control::ZOrder(int position) {
    if (parent_) parent_->bringToFront(*this, position == 0);
}

bool Control::canTakeFocus() const {
    Form* f = form();
    return f && f != this && takesFocus() && effectivelyEnabled() && effectivelyVisible();
}

bool Control::hasFocus() const {
    Form* f = form();
    if (!f) return false;
    // Climbing from the active control means a container also counts as focused while a descendant
    // has the focus.
    for (const Control* c = f->ActiveControl(); c; c = c->parent_)
        if (c == this) return true;
    return false;
}

void Control::SetFocus() {
    if (Form* f = form()) f->moveFocus(this, FocusCause::Code);
}

bool Control::requestFocus(FocusCause cause) {
    Form* f = form();
    if (!f) return false;
    guarded([&] { f->moveFocus(this, cause); });
    // The move can be refused, so the answer comes from where the focus ended up.
    return hasFocus();
}

void Control::focusMayBeLost() {
    if (Form* f = form()) f->focusMayBeLost();
}

void Control::userMouseDown(int button, int shift, float x, float y) {
    guarded([&] {
        // Cleared first, so any early exit below makes the matching mouse-up do nothing.
        pressed_ = false;
        if (!effectivelyEnabled()) return;
        fire(MouseDown, button, shift, x, y);
        if (takesFocus()) {
            Form* f = form();
            if (!f) return;
            f->moveFocus(this, FocusCause::Mouse);
            if (!hasFocus()) return; // a Validate kept the focus elsewhere
        }
        pressed_ = true;
    });
}

void Control::userMouseUp(int button, int shift, float x, float y) {
    guarded([&] {
        if (!pressed_) return;
        // Reset before any handler runs, so a nested or repeated mouse-up cannot activate the
        // control twice.
        pressed_ = false;
        if (button != LeftButton) {
            fire(MouseUp, button, shift, x, y);
            return;
        }
        if (activatesBeforeMouseUp()) {
            activate();
            fire(MouseUp, button, shift, x, y);
        } else {
            fire(MouseUp, button, shift, x, y);
            activate();
        }
    });
}

void Control::userClick(float x, float y) {
    userMouseDown(LeftButton, 0, x, y);
    userMouseUp(LeftButton, 0, x, y);
}

void Control::userDblClick() {
    guarded([&] {
        if (effectivelyEnabled()) fire(DblClick);
    });
}

void Control::userActivate() {
    guarded([&] {
        if (effectivelyEnabled()) activate();
    });
}

int Control::userKeyPress(int keyAscii) {
    // The code is captured by reference, so a handler that can change its argument alters the
    // returned value; userChar discards a 0.
    guarded([&] { fire(KeyPress, keyAscii); });
    return keyAscii;
}

void Control::userChar(int keyAscii) {
    int k = userKeyPress(keyAscii);
    if (k != 0) guarded([&] { useChar(k); });
}

void Control::saveDesign() {
    hasDesign_ = true;
    // These values are positional and must follow the field order of design_.
    design_ = {rect_, enabled_, visible_, tabStop_, fontBold_, caption_, toolTip_, Tag, fontName_, foreColor_, backColor_, fontCharset_};
}

void Control::restoreDesign() {
    // Fields are written directly, so no view notification, Resize event or focus check happens
    // here.
    rect_ = design_.rect;
    enabled_ = design_.enabled;
    visible_ = design_.visible;
    tabStop_ = design_.tabStop;
    fontBold_ = design_.fontBold;
    caption_ = design_.caption;
    toolTip_ = design_.toolTip;
    Tag = design_.tag;
    fontName_ = design_.fontName;
    fontCharset_ = design_.fontCharset;
    foreColor_ = design_.fore;
    backColor_ = design_.back;
}

// ---- Container ------------------------------------------------------------------------------

void Container::adopt(Control& child) {
    child.parent_ = this;
    // The end of the list is the front of the stack, as in bringToFront, so a new child starts on
    // top. Only a pointer is kept.
    children_.push_back(&child);
    notify(Prop::Children);
}

void Container::bringToFront(Control& child, bool front) {
    auto it = std::find(children_.begin(), children_.end(), &child);
    if (it == children_.end()) return;
    children_.erase(it);
    if (front) children_.push_back(&child);
    else children_.insert(children_.begin(), &child);
    child.notify(Prop::ZOrder);
}

} // namespace forms
