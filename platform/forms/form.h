#pragma once
// Forms, user controls (pages) and control arrays.
#include "platform/forms/common_controls.h"
#include "platform/forms/controls.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace forms {

// A form or a user control: owns its controls and keeps their tab order. A user control placed on
// a form is one stop in the form's tab order and holds a tab order of its own.
class UserControl : public Container {
public:
    UserControl() : Container(Kind::UserControl) {}
    ~UserControl() override;

    // Creates a control owned by this form or user control, inside `parent` (default: here).
    template <class T> T& add(std::string name, Rect r = {}, Container* parent = nullptr) {
        auto owned = std::make_unique<T>();
        T& c = *owned;
        own(std::move(owned), std::move(name), -1, r, parent);
        return c;
    }
    template <class T> T& add(std::string name, Rect r, Container& parent) { return add<T>(std::move(name), r, &parent); }
    // Takes over a control built elsewhere (a page made by a factory) as add<T> would have made it.
    template <class T> T& place(std::unique_ptr<T> owned, std::string name, Rect r = {}, Container* parent = nullptr) {
        T& c = *owned;
        own(std::move(owned), std::move(name), -1, r, parent);
        return c;
    }

    // Looks a control up by name (and index in a control array); nullptr when there is none.
    Control* control(std::string_view name, int index = -1) const;
    // The same, typed (tests reach a page's private controls this way); throws std::out_of_range
    // when there is no such control of that kind.
    template <class T> T& get(std::string_view name, int index = -1) const {
        auto* c = dynamic_cast<T*>(control(name, index));
        if (!c) throw std::out_of_range("No control " + std::string(name));
        return *c;
    }
    // Every owned control, in creation order.
    const std::vector<Control*>& controls() const { return created_; }
    // The tab order of this scope: its own controls and the user controls placed in it.
    const std::vector<Control*>& tabOrder() const { return tabOrder_; }

    // The focus leaves this user control for a control outside it.
    std::function<void()> ExitFocus;

    // A user control takes the focus through its first control that can.
    bool takesFocus() const override;

    void saveDesign() override;
    void restoreDesign() override;

private:
    friend class Control;
    template <class T> friend class ControlArray;
    void own(std::unique_ptr<Control> c, std::string name, int index, Rect r, Container* parent);
    void enterTabOrder(Control& c);
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> created_;
    std::vector<Control*> tabOrder_;
};

enum ShowMode { Modeless = 0, Modal = 1 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };
// Why a form is being unloaded (QueryUnload's unloadMode).
enum UnloadMode { FormControlMenu = 0, FormCode = 1, AppWindows = 2, FormOwner = 5 };

class Form : public UserControl {
public:
    Form();
    ~Form() override;
    // A form's name is its class's ("dlgASCIITEXT"); scripts and views find it by it.
    void setName(std::string name) { name_ = std::move(name); }

    // Life. A form is loaded on first use (Load runs), shown, hidden, and unloaded; unloading
    // resets the controls to their design state but keeps the object and its members.
    bool Loaded() const { return loaded_; }
    // Shows the form (loading it first); the first tab stop gets the focus unless code placed it.
    // Modal: returns when the form is hidden.
    void Show(ShowMode mode = Modeless);
    void Hide();
    bool isModal() const { return modal_; }
    WindowState windowState() const { return state_; }
    void setWindowState(WindowState s); // Resize when it changes
    int ScaleWidth() const { return Width(); }
    int ScaleHeight() const { return Height(); }

    // How the desktop shows the window beyond the usual frame: a notice floats above the other
    // windows without a frame and never takes the focus; a window of one fixed size offers no
    // maximise button and stays in its normal state. The view reads it when it shows the form.
    struct WindowStyle {
        bool frameless = false, alwaysOnTop = false, noActivate = false, noMaximize = false;
        bool operator==(const WindowStyle&) const = default;
    };
    const WindowStyle& windowStyle() const { return windowStyle_; }
    void setWindowStyle(WindowStyle s); // tells the view (Prop::Style)
    // Brings the shown window in front of the others, activated unless it takes no focus
    // (tells the view: Prop::ZOrder). Counts the requests.
    void BringToFront();
    int frontRequests() const { return frontRequests_; }

    // A document window shown inside another form's client area (the view reads it when it shows
    // the form). Its focus and events stay its own.
    Form* MdiParent() const { return mdiParent_; }
    void setMdiParent(Form* parent) { mdiParent_ = parent == this ? nullptr : parent; }

    Control* ActiveControl() const { return active_; }
    CommandButton* defaultButton() const;
    CommandButton* cancelButton() const;
    std::vector<MenuItem*> menus() const; // the menu bar

    std::function<void()> Load, Resize, Activate;
    std::function<void(bool& cancel, int unloadMode)> QueryUnload;
    std::function<void(bool& cancel)> Unload;

    // User input delivered to the form (routed to the active control).
    // A key went down: KeyDown of the focused control, then the form's keys (Tab, Shift+Tab,
    // Enter for the default button, Esc for the cancel button, menu shortcuts). Answers whether the
    // form used the key; a key it did not use is the widget's own (editing, arrows). A KeyDown that
    // zeroes the code uses the key; a code of 0 (a key with no code) is not used here.
    bool userKeyDown(int keyCode, int shift = 0);
    void userKeyUp(int keyCode, int shift = 0);
    // A character key for the focused control (after userKeyDown left it): KeyPress, then its use.
    void userChar(int keyAscii);
    // Offers a character key to the focused control's KeyPress only; answers what survives.
    int userKeyPress(int keyAscii);
    // Tab or Shift+Tab pressed: the key state reports Tab (and Shift) down throughout the move.
    void pressTab(bool shift = false);
    // Alt + access key: focuses (or clicks) the control whose caption marks it.
    bool userAccessKey(char letter);
    // The user closes the window by its frame: QueryUnload (FormControlMenu), Unload, hidden.
    void userClose();
    void userResize(int width, int height);
    void userSetWindowState(WindowState s);

    // The next control after `from` in tab order that can take the focus (Tab), or before it.
    Control* nextInTabOrder(Control* from, bool backwards = false, bool onlyTabStops = true) const;

    bool inTabOrder() const override { return false; }

    // Moves the focus to `target` (see Control::requestFocus). Answers where it ended.
    Control* moveFocus(Control* target, FocusCause cause, bool validate = true);

private:
    friend class Control;
    friend void Load(Form&);
    friend bool Unload(Form&);
    void arrive(Control* target);
    void focusMayBeLost();
    void ensureLoaded();
    void focusFirst();
    bool unload(int mode);
    Control* active_ = nullptr;
    Form* mdiParent_ = nullptr;
    Control* lastFocused_ = nullptr;
    std::uint64_t focusMoves_ = 0;
    bool loaded_ = false, loading_ = false, modal_ = false, designSaved_ = false;
    WindowState state_ = WindowState::Normal;
    WindowStyle windowStyle_{};
    int frontRequests_ = 0;
};

// The classic statements: loads the form (Load runs) if it is not loaded; unloads it (QueryUnload
// and Unload may cancel: answers false). A visible form is hidden first.
void Load(Form& form);
bool Unload(Form& form);

// Controls sharing one name, told apart by index. Handlers set through on() receive the index.
template <class T> class ControlArray {
public:
    ControlArray(UserControl& owner, std::string name, int count, Container* parent = nullptr)
        : owner_(owner), name_(std::move(name)), parent_(parent) {
        for (int i = 0; i < count; ++i) Load(i, {});
    }
    ControlArray(UserControl& owner, std::string name, std::vector<Rect> rects, Container* parent = nullptr)
        : owner_(owner), name_(std::move(name)), parent_(parent) {
        for (int i = 0; i < int(rects.size()); ++i) Load(i, rects[i]);
    }
    ControlArray(UserControl& owner, std::string name, int count, Container& parent)
        : ControlArray(owner, std::move(name), count, &parent) {}
    ControlArray(UserControl& owner, std::string name, std::vector<Rect> rects, Container& parent)
        : ControlArray(owner, std::move(name), std::move(rects), &parent) {}

    // Element i; throws std::out_of_range when there is none.
    T& operator()(int i) const { return at(i); }
    T& operator[](int i) const { return at(i); }
    int Count() const { return int(elems_.size()); }
    int LBound() const { return 0; }
    int UBound() const { return Count() - 1; }
    bool exists(int i) const { return i >= 0 && i < Count() && !elems_[i]->dormant_; }

    // Adds element `index` at run time (Load), wired like the others. Elements are numbered
    // without gaps here; a loaded index throws std::invalid_argument. An element loaded at run
    // time goes with its form's Unload and can be loaded again after.
    T& Load(int index, Rect r) {
        if (index >= 0 && index < Count() && elems_[index]->dormant_) {
            T& c = *elems_[index];
            c.dormant_ = false;
            c.visible_ = true;
            c.rect_ = r;
            c.notify(Prop::All);
            return c;
        }
        if (index != Count()) throw std::invalid_argument("Control array element already exists: " + name_);
        auto owned = std::make_unique<T>();
        T& c = *owned;
        owner_.own(std::move(owned), name_, index, r, parent_);
        elems_.push_back(&c);
        for (auto& wire : wires_) wire(c, index);
        return c;
    }

    // Wires an event of every element to a handler that gets the index first:
    //   opFont.on(&forms::OptionButton::Click, [this](int i) { opFont_Click(i); });
    //   txtNum.on(&forms::TextBox::KeyPress, [this](int i, int& k) { ... });
    template <class C, class... A, class F> void on(std::function<void(A...)> C::*event, F handler) {
        static_assert(std::is_base_of_v<C, T>, "event of another control kind");
        auto wire = [event, handler](T& c, int index) {
            static_cast<C&>(c).*event = [handler, index](A... args) { handler(index, std::forward<A>(args)...); };
        };
        for (int i = 0; i < Count(); ++i) wire(*elems_[i], i);
        wires_.push_back(wire);
    }

    auto begin() const { return elems_.begin(); }
    auto end() const { return elems_.end(); }

private:
    T& at(int i) const {
        if (i < 0 || i >= Count()) throw std::out_of_range("Control array element '" + std::to_string(i) + "' doesn't exist: " + name_);
        return *elems_[i];
    }
    UserControl& owner_;
    std::string name_;
    Container* parent_;
    std::vector<T*> elems_;
    std::vector<std::function<void(T&, int)>> wires_;
};

namespace detail {
void registerInstance(std::type_index type, std::function<void()> destroy);
}

// The one default instance of a dialog or form class, created on first use and loaded (hidden)
// on every reference while unloaded, as the classic run time does.
template <class T> T& instance() {
    static T* the = nullptr;
    if (!the) {
        the = new T();
        detail::registerInstance(typeid(T), [] { delete the; the = nullptr; });
    }
    Load(*the);
    return *the;
}
// Destroys every default instance (tests start each case from fresh dialogs).
void resetInstances();

} // namespace forms
