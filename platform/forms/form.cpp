/*
 * Runs a form's behaviour: ownership of its controls, focus, keys, and the cycle of loading,
 * showing and unloading. A key goes to the focused control's KeyDown first, and what that leaves
 * is tried as Tab, button key, menu shortcut and access key. Focus moves and unloading raise a
 * shared counter, focusMoves_; code that fires an event in mid-move compares it afterwards and
 * gives up if a handler moved the focus meanwhile. The design is saved once before the first Load
 * and put back by unload, so one form object can be loaded repeatedly.
 */
#include "platform/forms/form.h"

#include "platform/forms/services.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace forms {

// ---- UserControl ----------------------------------------------------------------------------

UserControl::~UserControl() = default;

// Takes ownership of the control. created_ and the tab order keep plain pointers, which stay valid
// when owned_ grows because the control itself does not move. The tab order joined is that of the
// scope the control reports after adoption, which need not be this object.
void UserControl::own(std::unique_ptr<Control> c, std::string name, int index, Rect r, Container* parent) {
    Control& ref = *c;
    ref.name_ = std::move(name);
    ref.index_ = index;
    ref.rect_ = r;
    owned_.push_back(std::move(c));
    created_.push_back(&ref);
    (parent ? parent : this)->adopt(ref);
    if (ref.inTabOrder())
        if (UserControl* s = ref.scope()) s->tabOrder_.push_back(&ref);
}

// Name and index must both match; the first control created wins, and null means there is none.
Control* UserControl::control(std::string_view name, int index) const {
    for (Control* c : created_)
        if (c->Name() == name && c->Index() == index) return c;
    return nullptr;
}

bool UserControl::takesFocus() const {
    for (Control* c : tabOrder_)
        if (c->takesFocus()) return true;
    return false;
}

void UserControl::saveDesign() {
    Control::saveDesign();
    for (Control* c : created_) c->saveDesign();
}

void UserControl::restoreDesign() {
    Control::restoreDesign();
    for (Control* c : created_) {
        if (c->hasDesign_) {
            c->restoreDesign();
        } else {
            // Loaded at run time: gone with the form, until its array loads it again.
            c->visible_ = false;
            c->dormant_ = true;
        }
    }
}

// ---- Form -----------------------------------------------------------------------------------

Form::Form() {
    kind_ = Kind::Form;
    visible_ = false;
}

Form::~Form() = default;

// Lists the tab order depth first, putting a user control's contents in its place: A, U(B, C), D
// gives A, B, C, D.
static void flatten(const UserControl& scope, std::vector<Control*>& out) {
    for (Control* c : scope.tabOrder()) {
        if (c->kind() == Kind::UserControl) flatten(static_cast<const UserControl&>(*c), out);
        else out.push_back(c);
    }
}

static bool optionSkipped(Control* c) {
    // Tab enters an option group at its selected button.
    if (c->kind() != Kind::OptionButton) return false;
    auto* o = static_cast<OptionButton*>(c);
    if (o->Value()) return false;
    // The others are skipped only if the selected button can take the focus; otherwise Tab could
    // not reach the group at all.
    for (OptionButton* other : o->group())
        if (other->Value() && other->canTakeFocus()) return true;
    return false;
}

// Searches from the control after (or before) `from` and wraps round at the ends. `from` itself is
// never the answer; null means no other control qualifies.
Control* Form::nextInTabOrder(Control* from, bool backwards, bool onlyTabStops) const {
    std::vector<Control*> order;
    flatten(*this, order);
    int n = int(order.size());
    if (n == 0) return nullptr;
    int start = -1;
    if (from) {
        auto it = std::find(order.begin(), order.end(), from);
        if (it != order.end()) start = int(it - order.begin());
    }
    // Without a starting point, begin one step outside the order: forwards from n - 1 the first
    // candidate is 0, backwards from 0 it is n - 1.
    if (start < 0) start = backwards ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The second remainder keeps the index from going negative: with n = 3, one step back from
        // 0 gives -1, then 2.
        int i = ((start + (backwards ? -step : step)) % n + n) % n;
        Control* c = order[i];
        if (c == from) continue;
        if (!c->canTakeFocus()) continue;
        if (onlyTabStops && (!c->TabStop() || optionSkipped(c))) continue;
        return c;
    }
    return nullptr;
}

// A container counts as inside itself.
static bool inside(const Control* c, const Control* container) {
    for (; c; c = c->Parent())
        if (c == container) return true;
    return false;
}

// Returns the control that has the focus afterwards, which need not be the target: Validate may
// cancel, or a handler may move the focus elsewhere. The events run in the order Validate,
// LostFocus, ExitFocus, GotFocus.
Control* Form::moveFocus(Control* target, FocusCause, bool validate) {
    if (!target) return active_;
    if (target->kind() == Kind::UserControl) {
        // The focus goes to the user control's first control that can take it.
        std::vector<Control*> order;
        flatten(static_cast<UserControl&>(*target), order);
        Control* first = nullptr;
        for (Control* c : order)
            if (c->canTakeFocus() && c->TabStop()) { first = c; break; }
        // With no tab stop inside, any control that can take the focus will do; with none of those
        // either, the focus stays where it is.
        if (!first)
            for (Control* c : order)
                if (c->canTakeFocus()) { first = c; break; }
        target = first;
        if (!target) return active_;
    }
    if (target->form() != this || !target->canTakeFocus() || target == active_) return active_;

    Control* old = active_;
    // Each move takes its own number. After every event a different number shows that a nested
    // move or an unload has happened, and this older move must not overwrite its result.
    const std::uint64_t move = ++focusMoves_;
    if (old) {
        if (validate) {
            bool cancel = false;
            fire(old->Validate, cancel);
            if (cancel || focusMoves_ != move || active_ != old) return active_;
        }
        active_ = nullptr; // between LostFocus and GotFocus the focus is nowhere
        notify(Prop::Focus);
        fire(old->LostFocus);
        if (focusMoves_ != move) return active_; // LostFocus moved the focus itself
    }
    if (!target->canTakeFocus()) {
        // LostFocus hid or disabled the target: go on to the next control that can take it.
        target = nextInTabOrder(target, false, false);
        if (!target) return active_;
    }
    arrive(target);
    return active_;
}

// Finishes a move once the old control has been left. It starts from lastFocused_ because active_
// is already null by then.
void Form::arrive(Control* target) {
    const std::uint64_t move = focusMoves_;
    if (Control* prev = lastFocused_) {
        // ExitFocus runs from the innermost user control outwards and stops at the first that also
        // holds the target. Moving from U1, nested in U2, to another control of U2 fires it for U1
        // only.
        for (UserControl* uc = prev->scope(); uc && uc != this; uc = uc->scope()) {
            if (inside(target, uc)) break;
            fire(uc->ExitFocus);
            if (focusMoves_ != move) return;
        }
    }
    // Set before GotFocus so that its handler sees the new focus and can move it again.
    active_ = target;
    lastFocused_ = target;
    notify(Prop::Focus);
    fire(target->GotFocus);
}

// Moves the focus on when the focused control can no longer take it. Validate is not asked, since
// the control cannot keep the focus anyway.
void Form::focusMayBeLost() {
    Control* old = active_;
    if (!old || old->canTakeFocus()) return;
    // The successor is chosen before LostFocus runs, tab stops first, and checked again afterwards
    // because the handler may disable it. If it fails that check, the focus stays nowhere.
    Control* next = nextInTabOrder(old, false, true);
    if (!next) next = nextInTabOrder(old, false, false);
    const std::uint64_t move = ++focusMoves_;
    active_ = nullptr;
    notify(Prop::Focus);
    fire(old->LostFocus);
    if (focusMoves_ != move) return;
    if (next && next->canTakeFocus()) arrive(next);
}

CommandButton* Form::defaultButton() const {
    for (Control* c : controls())
        if (c->kind() == Kind::CommandButton && static_cast<CommandButton*>(c)->Default() && c->form() == this)
            return static_cast<CommandButton*>(c);
    return nullptr;
}

CommandButton* Form::cancelButton() const {
    for (Control* c : controls())
        if (c->kind() == Kind::CommandButton && static_cast<CommandButton*>(c)->Cancel())
            return static_cast<CommandButton*>(c);
    return nullptr;
}

std::vector<MenuItem*> Form::menus() const {
    std::vector<MenuItem*> out;
    for (Control* c : children())
        if (c->kind() == Kind::Menu) out.push_back(static_cast<MenuItem*>(c));
    return out;
}

static bool menuUsable(const MenuItem& m) { return m.effectivelyEnabled() && m.effectivelyVisible(); }

// Tests an item before its submenu and goes depth first, so the first usable match in menu order
// wins.
static MenuItem* findShortcut(const std::vector<MenuItem*>& items, Shortcut s) {
    for (MenuItem* m : items) {
        if (!m->shortcut().shownOnly && m->shortcut() == s && menuUsable(*m)) return m;
        if (MenuItem* sub = findShortcut(m->items(), s)) return sub;
    }
    return nullptr;
}

static bool usableButton(CommandButton* b) { return b && b->effectivelyEnabled() && b->effectivelyVisible(); }

// Tells whether the form used up the key. Each stage returns once it has acted, so a key has one
// effect at most after KeyDown.
bool Form::userKeyDown(int keyCode, int shift) {
    bool used = false;
    guarded([&] {
        KeyPressScope keys(keyCode, shift);
        int code = keyCode;
        if (active_) fire(active_->KeyDown, code, shift);
        if (code == 0) {
            // Only a handler that zeroed a real code takes the key; a key without a code of its own
            // (an accented letter, the euro sign) goes on to KeyPress.
            used = keyCode != 0;
            return;
        }
        const int mods = shift & (CtrlMask | AltMask);
        // Shift only reverses the direction. Tab counts as used even when there is nowhere to go.
        if (code == key::Tab && mods == 0) {
            Control* next = nextInTabOrder(active_, (shift & ShiftMask) != 0);
            if (next) moveFocus(next, FocusCause::Key);
            used = true;
            return;
        }
        if (mods == 0 && (code == key::Return || code == key::Escape)) {
            CommandButton* b = nullptr;
            // Enter clicks the focused button rather than the default one, and a multi-line text
            // box keeps Enter for itself.
            if (active_ && active_->kind() == Kind::CommandButton && code == key::Return)
                b = static_cast<CommandButton*>(active_);
            else if (active_ && active_->kind() == Kind::TextBox && static_cast<TextBox*>(active_)->MultiLine() &&
                     code == key::Return)
                b = nullptr;
            else
                b = code == key::Return ? defaultButton() : cancelButton();
            if (usableButton(b)) {
                b->press();
                used = true;
                return;
            }
        }
        // Only keys with Ctrl or Alt, F1 to F12, Delete and Insert are looked up, so plain typing
        // cannot choose a menu item.
        if (mods != 0 || (code >= key::F1 && code < key::F1 + 12) || code == key::Delete || code == key::Insert) {
            if (MenuItem* m = findShortcut(menus(), {code, shift})) {
                m->userChoose();
                used = true;
                return;
            }
        }
        // The range test comes first because isalnum is undefined for values that do not fit an
        // unsigned char.
        if (mods == AltMask && code > 0 && code < 128 && std::isalnum(code)) used = userAccessKey(char(code));
    });
    return used;
}

void Form::userKeyUp(int keyCode, int shift) {
    guarded([&] {
        int code = keyCode;
        if (active_) fire(active_->KeyUp, code, shift);
    });
}

void Form::userChar(int keyAscii) {
    if (active_) active_->userChar(keyAscii);
}

// With no focused control the key comes back unchanged.
int Form::userKeyPress(int keyAscii) { return active_ ? active_->userKeyPress(keyAscii) : keyAscii; }

void Form::pressTab(bool shift) { userKeyDown(key::Tab, shift ? ShiftMask : 0); }

bool Form::userAccessKey(char letter) {
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    std::vector<Control*> order;
    flatten(*this, order);
    for (Control* c : order) {
        if (!c->effectivelyEnabled() || !c->effectivelyVisible() || accessKey(c->Caption()) != letter) continue;
        if (c->kind() == Kind::Label || c->kind() == Kind::Frame) {
            // A label hands its key to the next control in tab order.
            if (Control* next = nextInTabOrder(c, false, false)) moveFocus(next, FocusCause::Key);
            return true;
        }
        // A holder of the letter that cannot take the focus is passed over, so a later control
        // with the same letter can still answer.
        if (!c->canTakeFocus()) continue;
        moveFocus(c, FocusCause::Key);
        // If Validate or another handler kept the focus away, the control must not be activated,
        // but the key still counts as used.
        if (!c->hasFocus()) return true;
        if (c->kind() == Kind::CommandButton || c->kind() == Kind::CheckBox || c->kind() == Kind::OptionButton)
            c->userActivate();
        return true;
    }
    return false;
}

void Form::userClose() {
    guarded([&] { unload(FormControlMenu); });
}

void Form::userResize(int width, int height) {
    guarded([&] { setGeometry({Left(), Top(), std::max(0, width), std::max(0, height)}); });
}

void Form::setWindowState(WindowState s) {
    if (s == state_) return;
    state_ = s;
    notify(Prop::WindowState);
    if (loaded_) fire(Resize);
}

void Form::userSetWindowState(WindowState s) {
    guarded([&] { setWindowState(s); });
}

// ---- life -----------------------------------------------------------------------------------

void Form::ensureLoaded() {
    // loaded_ is set before Load fires, so a Load handler that shows or loads this form does not
    // start a second load.
    if (loaded_ || loading_) return;
    if (!designSaved_) {
        saveDesign();
        designSaved_ = true;
    }
    loading_ = true;
    loaded_ = true;
    // Clears loading_ even when Load leaves by an exception.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{loading_};
    fire(Load);
}

void Load(Form& form) { form.ensureLoaded(); }

bool Unload(Form& form) { return form.unload(FormCode); }

// Returns false when QueryUnload or Unload cancels, with the form still loaded and as the handlers
// left it. A form that is not loaded counts as unloaded.
bool Form::unload(int mode) {
    if (!loaded_) return true;
    bool cancel = false;
    fire(QueryUnload, cancel, mode);
    if (cancel) return false;
    fire(Unload, cancel);
    if (cancel) return false;
    if (visible_) {
        visible_ = false;
        notify(Prop::Visible);
    }
    // The focus is dropped without LostFocus; raising the counter stops any focus move still
    // waiting on a handler.
    active_ = nullptr;
    lastFocused_ = nullptr;
    ++focusMoves_;
    restoreDesign();
    // Cleared again so that the form ends up hidden whatever the restored design holds.
    visible_ = false;
    loaded_ = false;
    notify(Prop::All);
    for (Control* c : controls()) c->notify(Prop::All);
    return true;
}

void Form::Show(ShowMode mode) {
    ensureLoaded();
    if (mode == Modal) {
        // Checked after loading, so a form that its own Load handler has shown is refused here as
        // well.
        if (visible_) throw std::logic_error("Form already displayed; can't show modally");
        modal_ = true;
        visible_ = true;
        notify(Prop::Visible);
        fire(Activate);
        focusFirst();
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{modal_};
        services().runModal(*this);
        // A runner that returns with the form still up has closed it by its frame.
        if (visible_) unload(FormControlMenu);
        // The handlers may have cancelled that unload. The form then stays loaded but is hidden,
        // because its modal run is over.
        if (visible_) {
            visible_ = false;
            notify(Prop::Visible);
        }
        return;
    }
    if (!visible_) {
        visible_ = true;
        notify(Prop::Visible);
        if (!view()) services().showForm(*this);
        fire(Activate);
        focusFirst();
    }
}

void Form::focusFirst() {
    // A window that comes up gives the focus to its first tab stop, unless code already placed it.
    if (active_ || !visible_) return;
    if (Control* first = nextInTabOrder(nullptr)) moveFocus(first, FocusCause::Code);
}

// Hiding keeps the form loaded, with its control values and its focus; only unload resets them.
void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    notify(Prop::Visible);
}

// ---- default instances ----------------------------------------------------------------------

namespace {
// A local static exists from its first use, so instances can register during static initialisation
// in any order.
std::vector<std::pair<std::type_index, std::function<void()>>>& registry() {
    static std::vector<std::pair<std::type_index, std::function<void()>>> r;
    return r;
}
} // namespace

void detail::registerInstance(std::type_index type, std::function<void()> destroy) {
    registry().emplace_back(type, std::move(destroy));
}

void resetInstances() {
    // The list is emptied before the destroyers run, so one that registers a new instance does not
    // disturb the loop. Later instances go first.
    auto all = std::move(registry());
    registry().clear();
    for (auto it = all.rbegin(); it != all.rend(); ++it) it->second();
}

} // namespace forms
