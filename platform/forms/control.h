#pragma once
// The retained control model: every window of the suite is a tree of these objects. The model owns
// the semantics (event order, focus, tab order); a view (the Qt bridge, or nothing in tests) only
// shows it and reports what the user did through the user* entry points.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class Container;
class UserControl;
class Form;
class Control;

// Colours as the classic run time stores them: 0x00BBGGRR, or a system colour (0x800000nn).
using Color = std::uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return Color(r & 0xFF) | Color(g & 0xFF) << 8 | Color(b & 0xFF) << 16;
}
namespace color {
inline constexpr Color Black = 0x000000;
inline constexpr Color White = 0xFFFFFF;
inline constexpr Color Grey = 0x808080;
inline constexpr Color Red = 0x0000FF;
inline constexpr Color Blue = 0xFF0000;
// System colours; the view maps them to the desktop palette.
inline constexpr Color WindowBackground = 0x80000005;
inline constexpr Color WindowText = 0x80000008;
inline constexpr Color ButtonFace = 0x8000000F;
inline constexpr Color ButtonText = 0x80000012;
inline constexpr Color Highlight = 0x8000000D;
inline constexpr Color HighlightText = 0x8000000E;
inline constexpr Color GrayText = 0x80000011;
constexpr bool isSystem(Color c) { return (c & 0xFF000000u) == 0x80000000u; }
constexpr int systemIndex(Color c) { return int(c & 0xFF); }
} // namespace color

// Geometry in twips (15 twips a pixel at 96 dpi).
struct Rect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const Rect&) const = default;
};

// Key codes (KeyDown/KeyUp, GetKeyState) and shift masks.
namespace key {
inline constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                     Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                     Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112, F13 = 124, F24 = 135;
// The numeric pad: digits NumPad0 + 0..9, and its operators and point.
inline constexpr int NumPad0 = 96, Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111;
inline constexpr int A = 65; // letters are 'A'..'Z', digits '0'..'9'
} // namespace key
inline constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
// Mouse buttons.
inline constexpr int LeftButton = 1, RightButton = 2, MiddleButton = 4;

// Whether `keyCode` (Tab, Shift, Up, Down, ...) is down for the key press being handled now:
// negative while down, 0 otherwise. The state lasts through every handler nested in that press.
short GetKeyState(int keyCode);

// Sets the key state for the lifetime of the object (the bridge and the test driver use it
// around each key press they deliver). Scopes nest; the outer state comes back on destruction.
class KeyPressScope {
public:
    KeyPressScope(int keyCode, int shift);
    ~KeyPressScope();
    KeyPressScope(const KeyPressScope&) = delete;
    KeyPressScope& operator=(const KeyPressScope&) = delete;
private:
    std::vector<int> saved_;
};

enum class Kind {
    Form, UserControl, TextBox, Label, CommandButton, CheckBox, OptionButton, Frame, ComboBox, ListBox,
    UpDown, TreeView, ListView, FlexGrid, TabStrip, ProgressBar, StatusBar, Toolbar, Menu, Timer,
    PictureBox, CommonDialog, TabControl, DataGrid
};
const char* kindName(Kind k);

// What changed, as told to the view.
enum class Prop {
    Geometry, Enabled, Visible, TabIndex, TabStop, Caption, Text,
    TextAppended,            // TextBox: text added at its end (TextBox::appendedFrom())
    Value, ForeColor, BackColor, Font,
    ToolTip, Selection,      // TextBox SelStart/SelLength
    MaxLength, Locked, PasswordChar, Alignment, Style,
    Items,                   // list entries, nodes, list items, tabs, panels, buttons, columns
    ButtonState,             // one toolbar button's own state or its drop-down entries' (Toolbar::changedButton())
    ListIndex,               // selected entry, node, item or tab
    Range,                   // Min/Max/Increment
    Cells,                   // FlexGrid texts, colours, alignment, sizes, Rows/Cols
    CurrentCell,             // FlexGrid Row/Col
    Checked, Shortcut, Interval, Picture, WindowState, ZOrder,
    Focus,                   // told to a form: its ActiveControl changed
    Children,                // a control was added to this container
    Edit,                    // ListView label editing began or ended
    All                      // reload everything (after Unload resets the controls)
};

// The bridge sets one view per control and updates the widget only where the value differs.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void changed(Control& control, Prop what) = 0;
};

// Counts handlers running inside each other. Handlers that keep setting each other off (a Change
// that always changes its own text) end with std::runtime_error("Out of stack space") at a depth
// no window needs, instead of overflowing the stack.
class NestGuard {
public:
    static constexpr int Limit = 200;
    NestGuard();
    ~NestGuard();
    NestGuard(const NestGuard&) = delete;
    NestGuard& operator=(const NestGuard&) = delete;
};

enum class FocusCause { Code, Mouse, Key };
enum class Align { Left = 0, Right = 1, Center = 2 };

// Caption helpers: "&" marks the access key, "&&" shows one "&".
std::string captionText(std::string_view caption);
char accessKey(std::string_view caption); // upper-case letter or digit, 0 when none

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; } // -1 outside a control array
    Container* Parent() const { return parent_; }
    UserControl* scope() const;          // the form or user control whose tab order holds this control
    Form* form() const;                  // the top-level form, or nullptr while not on one

    // Geometry in twips.
    int Left() const { return rect_.Left; }
    int Top() const { return rect_.Top; }
    int Width() const { return rect_.Width; }
    int Height() const { return rect_.Height; }
    Rect geometry() const { return rect_; }
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setGeometry(Rect r);
    void Move(int left, int top);
    void Move(int left, int top, int width, int height);

    bool Enabled() const { return enabled_; }
    void setEnabled(bool v);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    // Enabled and visible here and in every container up to the form.
    bool effectivelyEnabled() const;
    bool effectivelyVisible() const;

    int TabIndex() const;
    void setTabIndex(int position); // moves the control to `position`, shifting the others
    bool TabStop() const { return tabStop_; }
    void setTabStop(bool v);

    const std::string& Caption() const { return caption_; }
    void setCaption(std::string v);
    const std::string& ToolTipText() const { return toolTip_; }
    void setToolTipText(std::string v);
    Color ForeColor() const { return foreColor_; }
    void setForeColor(Color c);
    Color BackColor() const { return backColor_; }
    void setBackColor(Color c);
    bool FontBold() const { return fontBold_; }
    void setFontBold(bool v);
    const std::string& FontName() const { return fontName_; } // "" is the application's font
    void setFontName(std::string v);
    // The font's character set (0 the default, 128 Shift-JIS, ...): kept for the code that reads it;
    // the views draw Unicode text, which needs no character set.
    int FontCharset() const { return fontCharset_; }
    void setFontCharset(int v);
    std::string Tag;

    // Brings the control in front of its siblings (0) or sends it behind them (1).
    void ZOrder(int position = 0);

    // Code's focus request: a no-op on a control that cannot take the focus now.
    void SetFocus();
    bool hasFocus() const;
    // Whether the control could take the focus now (kind, enabled, visible, loaded).
    bool canTakeFocus() const;

    // Events.
    std::function<void()> Click, DblClick, GotFocus, LostFocus;
    std::function<void(bool& cancel)> Validate;
    std::function<void(int& keyCode, int shift)> KeyDown, KeyUp;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int button, int shift, float x, float y)> MouseDown, MouseUp;

    // View hook.
    void setView(ControlView* v) { view_ = v; }
    ControlView* view() const { return view_; }
    // Runs once when the control is destroyed, so that a view holding it can let go.
    void setDestroyedHook(std::function<void()> hook) { destroyedHook_ = std::move(hook); }

    // User input, as the bridge or the test driver reports it. The model decides what happens.
    // A focus request by mouse or key; answers whether this control holds the focus afterwards.
    bool requestFocus(FocusCause cause);
    // Mouse press: MouseDown, then a focus request by mouse for a control that takes the focus.
    void userMouseDown(int button = LeftButton, int shift = 0, float x = 0, float y = 0);
    // Mouse release: MouseUp and the click's action, in the order this kind of control has them
    // (a button's Click comes before its MouseUp). Nothing happens when the press could not
    // take the focus (a Validate cancelled the move).
    void userMouseUp(int button = LeftButton, int shift = 0, float x = 0, float y = 0);
    // A full click (press and release) at (x, y) twips inside the control.
    void userClick(float x = 0, float y = 0);
    void userDblClick();
    // The control's own action of a click or the Space key (Click, toggle, select, press).
    void userActivate();
    // A character key while this control has the focus: KeyPress, then the control's own use of
    // the key (a text box edits).
    virtual void userChar(int keyAscii);
    // Offers a character key to KeyPress only; answers what survives (0: dropped).
    int userKeyPress(int keyAscii);

    // For the framework: whether this kind of control ever takes the focus / sits in the tab order.
    virtual bool takesFocus() const { return false; }
    virtual bool inTabOrder() const { return true; }
    // Restores the state the control had when its form was first loaded (Unload, then Load).
    virtual void restoreDesign();
    virtual void saveDesign();

protected:
    explicit Control(Kind k) : kind_(k) {}
    void notify(Prop what);
    // Runs a handler; empty handlers are skipped.
    template <class F, class... A> static void fire(const F& handler, A&&... args) {
        if (handler) {
            NestGuard depth;
            F copy = handler; // the handler may replace itself while it runs
            copy(std::forward<A>(args)...);
        }
    }
    virtual void activate() { fire(Click); }
    virtual bool activatesBeforeMouseUp() const { return false; }
    // The character after KeyPress let it through.
    virtual void useChar(int /*keyAscii*/) {}
    // Called after a change that may leave the focused control unable to keep the focus.
    void focusMayBeLost();

private:
    friend class Container;
    friend class TabControl;
    friend class UserControl;
    friend class Form;
    template <class T> friend class ControlArray;

    Kind kind_;
    std::string name_;
    int index_ = -1;
    Container* parent_ = nullptr;
    ControlView* view_ = nullptr;
    std::function<void()> destroyedHook_;
    Rect rect_;
    bool enabled_ = true, visible_ = true, tabStop_ = true, fontBold_ = false;
    int fontCharset_ = 0;
    std::string caption_, toolTip_, fontName_;
    Color foreColor_ = color::ButtonText, backColor_ = color::ButtonFace;

    struct Design {
        Rect rect;
        bool enabled, visible, tabStop, fontBold;
        std::string caption, toolTip, tag, fontName;
        Color fore, back;
        int fontCharset;
    };
    Design design_{};
    bool pressed_ = false;
    bool hasDesign_ = false; // created before its form was first loaded
    bool dormant_ = false;   // an element loaded at run time whose form was unloaded since
};

// A control that holds others: Frame, PictureBox, UserControl, Form, and menus (their items).
class Container : public Control {
public:
    const std::vector<Control*>& children() const { return children_; } // back to front
    // Whether this container shows `child` now (a tab control shows its current page only).
    virtual bool showsChild(const Control& /*child*/) const { return true; }
protected:
    using Control::Control;
    void adopt(Control& child);
    void bringToFront(Control& child, bool front);
private:
    friend class Control;
    friend class UserControl;
    std::vector<Control*> children_;
};

} // namespace forms
