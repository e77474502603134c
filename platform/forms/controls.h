#pragma once
// The standard controls. Setting a value from code runs the control's handler at once, nested,
// before the setter returns; a setter that changes nothing runs nothing.
#include "platform/forms/control.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// The characters a number box takes.
constexpr bool IsDigitChar(int c) { return c >= '0' && c <= '9'; }
// KeyPress filter of the number boxes: keeps the digits, Backspace (8), Ctrl+C (3), Ctrl+V (22)
// and Ctrl+X (24), and Esc (27) where `escAllowed`; every other key is dropped (set to 0).
void DigitsOnlyKeyPress(int& keyAscii, bool escAllowed = false);

// Texts are UTF-8; positions and lengths count characters.
class TextBox : public Control {
public:
    TextBox() : Control(Kind::TextBox) { setBackColor(color::WindowBackground); setForeColor(color::WindowText); }

    const std::string& Text() const { return text_; }
    void setText(std::string v);      // Change when the text really changes; MaxLength does not cut it
    // Adds `v` at the end of the text and puts the caret after it, where the box scrolls to (a
    // code edit: not limited, Change). The view adds `v` to what it shows instead of showing the
    // whole text anew, so a long log costs per line, not per character it holds.
    void appendText(std::string_view v);
    // Where the text added by the last appendText begins (a byte of Text()).
    std::size_t appendedFrom() const { return appendedFrom_; }
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int v);         // 0: no limit; limits typing and pasting only
    // A box whose text fills a fixed field of code-page bytes: what the user types or pastes may
    // take at most this many bytes of the session's code page (0: no limit). A character that
    // would cross it is refused whole, with the beep; a paste keeps what fits. Code is not cut.
    int MaxBytes() const { return maxBytes_; }
    void setMaxBytes(int v) { maxBytes_ = std::max(0, v); }
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    const std::string& PasswordChar() const { return passwordChar_; }
    void setPasswordChar(std::string v); // "" or one character shown in place of each one typed
    bool MultiLine() const { return multiLine_; }
    void setMultiLine(bool v);
    Align Alignment() const { return alignment_; }
    void setAlignment(Align a);
    // A number box: what the user types or pastes may bring in digits only. Anything else is
    // refused with the desktop's beep and the text stays as it was. Code's setText is not checked
    // (the page's own rule reads a value that came from a file).
    bool NumbersOnly() const { return numbersOnly_; }
    void setNumbersOnly(bool v) { numbersOnly_ = v; }

    int SelStart() const { return selStart_; }
    void setSelStart(int v);          // clamped to the text; SelLength becomes 0
    int SelLength() const { return selLength_; }
    void setSelLength(int v);         // clamped to the text
    std::string SelText() const;
    void setSelText(std::string v);   // replaces the selection (a code edit: not limited, Change)

    std::function<void()> Change;
    // The user moved the caret or the selection in the widget (click, arrow keys, dragging).
    std::function<void()> SelChange;

    // User input. KeyPress runs first for character keys (Control::userChar); then the edit.
    // Types text key by key: each character through KeyPress, then inserted (8 deletes back).
    void userType(std::string_view text);
    // Inserts text at the selection as a paste does: no KeyPress, cut at MaxLength.
    void userPaste(std::string_view text);
    // The widget edited the text itself (undo, drag, IME): takes it as the user's change.
    void userSetText(std::string v, int selStart = -1);
    void userSetSelection(int start, int length); // SelChange when the selection moved
    void userDelete(); // the Delete key

    bool takesFocus() const override { return true; }
    void saveDesign() override;
    void restoreDesign() override;

protected:
    void useChar(int keyAscii) override;

private:
    void applyEdit(std::string v, int caret);
    void userInsert(std::string_view s);
    // A number box refuses (with a beep) a user's edit that brings in anything but digits.
    bool refused(const std::vector<int>& inserted) const;
    void userBackspace();
    std::string text_, passwordChar_;
    int maxLength_ = 0, maxBytes_ = 0, selStart_ = 0, selLength_ = 0;
    std::size_t appendedFrom_ = 0;
    bool locked_ = false, multiLine_ = false, numbersOnly_ = false;
    Align alignment_ = Align::Left;
    struct Design { std::string text; int maxLength, maxBytes; bool locked; std::string pw; bool numbersOnly; };
    Design d_{};
};

class Label : public Control {
public:
    Label() : Control(Kind::Label) {}
    Align Alignment() const { return alignment_; }
    void setAlignment(Align a);
    bool BorderStyle() const { return border_; }
    void setBorderStyle(bool fixedSingle);
    bool inTabOrder() const override { return true; }
private:
    Align alignment_ = Align::Left;
    bool border_ = false;
};

class CommandButton : public Control {
public:
    CommandButton() : Control(Kind::CommandButton) {}
    bool Default() const { return default_; }
    void setDefault(bool v);          // Enter anywhere on the form clicks it
    bool Cancel() const { return cancel_; }
    void setCancel(bool v);           // Esc anywhere on the form clicks it
    // Code's "Value = True": runs Click.
    void press();

    bool takesFocus() const override { return true; }
protected:
    void activate() override { fire(Click); }
    bool activatesBeforeMouseUp() const override { return true; }
    void useChar(int keyAscii) override;
private:
    bool default_ = false, cancel_ = false;
};

// 0 unchecked, 1 checked, 2 greyed.
class CheckBox : public Control {
public:
    CheckBox() : Control(Kind::CheckBox) {}
    int Value() const { return value_; }
    void setValue(int v);             // Click when the value changes
    bool takesFocus() const override { return true; }
    void saveDesign() override;
    void restoreDesign() override;
protected:
    void activate() override { setValue(value_ == 1 ? 0 : 1); } // toggles 0 <-> 1 (greyed becomes clear)
    void useChar(int keyAscii) override;
private:
    int value_ = 0, design_ = 0;
};

// Options of one container form a group: selecting one clears the others without an event.
class OptionButton : public Control {
public:
    OptionButton() : Control(Kind::OptionButton) {}
    bool Value() const { return value_; }
    void setValue(bool v);            // True: Click only when it becomes selected; False: no event
    bool takesFocus() const override { return true; }
    std::vector<OptionButton*> group() const;
    void saveDesign() override;
    void restoreDesign() override;
protected:
    void activate() override { setValue(true); }
    void useChar(int keyAscii) override;
private:
    bool value_ = false, design_ = false;
};

// Disabling or hiding a frame disables or hides what it holds.
class Frame : public Container {
public:
    Frame() : Container(Kind::Frame) {}
    bool BorderStyle() const { return border_; }
    void setBorderStyle(bool fixedSingle);
private:
    bool border_ = true;
};

// Entries shared by ComboBox and ListBox.
class ListControl : public Control {
public:
    void AddItem(std::string item, int index = -1); // never selects; adding before the selection keeps it on its entry
    void RemoveItem(int index);                     // removing the selected entry clears the selection
    void Clear();                                    // ListIndex becomes -1, without an event
    int ListCount() const { return int(items_.size()); }
    std::string List(int index) const;               // "" outside the list
    void setList(int index, std::string text);
    long ItemData(int index) const;
    void setItemData(int index, long value);
    int NewIndex() const { return newIndex_; }
    int ListIndex() const { return listIndex_; }
    void setListIndex(int index);                    // Click when it changes; -1 clears; out of range throws
    int TopIndex() const { return topIndex_; }
    void setTopIndex(int index);
    const std::vector<std::string>& items() const { return items_; }

    // The user picked entry `index` (Click even when it was selected already).
    void userChoose(int index);

    bool takesFocus() const override { return true; }
    void saveDesign() override;
    void restoreDesign() override;
protected:
    void activate() override {} // Click comes with the choice
    explicit ListControl(Kind k) : Control(k) { setBackColor(color::WindowBackground); setForeColor(color::WindowText); }
    virtual void selectionChanged(bool byUser) = 0;
    std::vector<std::string> items_;
    std::vector<long> data_;
    int listIndex_ = -1, newIndex_ = -1, topIndex_ = 0;
    struct Design { std::vector<std::string> items; std::vector<long> data; int listIndex; };
    Design d_{};
};

class ComboBox : public ListControl {
public:
    enum Style { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };
    ComboBox() : ListControl(Kind::ComboBox) {}
    Style style() const { return style_; }
    void setStyle(Style s);
    // The entry text (list style: the selected entry; "" when none).
    const std::string& Text() const { return text_; }
    // Combo style: sets the edit text, Change when it changes. List style: selects the entry with
    // that text (Click), or throws std::invalid_argument when there is none, as the classic one does.
    void setText(std::string v);
    bool Locked() const { return locked_; }
    void setLocked(bool v);
    // Combo style: the user's text may take at most this many code-page bytes (TextBox::MaxBytes).
    int MaxBytes() const { return maxBytes_; }
    void setMaxBytes(int v) { maxBytes_ = std::max(0, v); }
    std::function<void()> Change, DropDown;

    // Combo style: typed text (KeyPress first, then the edit) or the widget's own edit.
    void userType(std::string_view text);
    void userSetText(std::string v);
    void userDropDown();
    void saveDesign() override;
    void restoreDesign() override;
protected:
    void useChar(int keyAscii) override;
private:
    void selectionChanged(bool byUser) override;
    Style style_ = DropDownCombo;
    std::string text_, designText_;
    bool locked_ = false;
    int maxBytes_ = 0;
};

class ListBox : public ListControl {
public:
    ListBox() : ListControl(Kind::ListBox) {}
    // The selected entry's text; "" when none.
    std::string Text() const { return List(ListIndex()); }
    // Single selection: the selected entry is the one at ListIndex. Selecting runs Click as
    // setListIndex does; clearing the selected entry leaves none selected (no event).
    bool Selected(int index) const { return index >= 0 && index == ListIndex(); }
    void setSelected(int index, bool selected);
private:
    void selectionChanged(bool byUser) override;
};

// Arrow buttons that step a value. Takes no focus and does not wrap unless asked.
class UpDown : public Control {
public:
    UpDown() : Control(Kind::UpDown) {}
    int Min() const { return min_; }
    int Max() const { return max_; }
    void setMin(int v);
    void setMax(int v);
    int Increment() const { return increment_; }
    void setIncrement(int v);
    bool Wrap() const { return wrap_; }
    void setWrap(bool v);
    int Value() const { return value_; }
    void setValue(int v);             // clamped to the range; Change when it changes
    std::function<void()> Change;

    // The user pressed the up (or down) arrow: MouseDown, one step, MouseUp, Click.
    void userUp();
    void userDown();
    bool takesFocus() const override { return false; }
    bool inTabOrder() const override { return false; }
    void saveDesign() override;
    void restoreDesign() override;
private:
    void step(int direction);
    int min_ = 0, max_ = 10, increment_ = 1, value_ = 0, designValue_ = 0;
    bool wrap_ = false;
};

class ProgressBar : public Control {
public:
    ProgressBar() : Control(Kind::ProgressBar) {}
    int Min() const { return min_; }
    int Max() const { return max_; }
    void setMin(int v);
    void setMax(int v);
    int Value() const { return value_; }
    void setValue(int v);             // throws std::out_of_range outside Min..Max, as the classic one does
    bool inTabOrder() const override { return false; }
private:
    int min_ = 0, max_ = 100, value_ = 0;
};

// Ticks every Interval milliseconds while Enabled, Interval > 0 and its form is loaded. The bridge drives it from a real
// timer, tests from the test clock (forms::test::advanceClock).
class Timer : public Control {
public:
    Timer();
    ~Timer() override;
    int Interval() const { return interval_; }
    void setInterval(int ms);
    std::function<void()> Tick;

    // Whether it ticks: Enabled, Interval > 0 and its form loaded.
    bool running() const;
    // One tick as the clock delivers it.
    void userTick();
    // Test clock: adds elapsed time; ticks once per full interval.
    void advance(int ms);
    bool inTabOrder() const override { return false; }
private:
    int interval_ = 0, elapsed_ = 0;
};

// A surface the program paints in its Paint handler through drawing commands (twips).
class PictureBox : public Container {
public:
    struct DrawOp {
        enum Type { Line, Box, FilledBox, Text } type;
        int x1, y1, x2, y2;
        Color color;
        std::string text;
        // Text in character cells (PrintCells): each character in a fixed-pitch font, one cell of
        // cellWidth x cellHeight twips each, starting at (x1, y1). 0: plain text.
        int cellWidth = 0, cellHeight = 0;
    };
    PictureBox() : Container(Kind::PictureBox) { setBackColor(color::ButtonFace); }
    void Cls();                       // forgets what was drawn
    void Line(int x1, int y1, int x2, int y2, Color c);
    void Box(int x1, int y1, int x2, int y2, Color c, bool filled = false);
    void Print(int x, int y, std::string text, Color c = color::Black);
    // Text on a character grid, as a terminal shows it: a fixed-pitch font sized to the cell, each
    // character (UTF-8) in the next cell of cellWidth x cellHeight twips from (x, y).
    void PrintCells(int x, int y, std::string text, int cellWidth, int cellHeight, Color c = color::Black);
    const std::vector<DrawOp>& drawing() const { return ops_; }
    // Asks the view to repaint: runs Paint, then shows the drawing.
    void Refresh();
    std::function<void()> Paint;
    // The view repaints: runs Paint (after Cls) so the drawing is current.
    void userPaint();
    bool takesFocus() const override { return true; }
private:
    std::vector<DrawOp> ops_;
};

// Open and save dialogs. Flags take the classic values.
class CommonDialog : public Control {
public:
    enum Flag : long {
        OverwritePrompt = 0x2, HideReadOnly = 0x4, NoChangeDir = 0x8, PathMustExist = 0x800,
        FileMustExist = 0x1000, CreatePrompt = 0x2000
    };
    CommonDialog() : Control(Kind::CommonDialog) {}
    std::string DialogTitle, Filter, FileName, InitDir, DefaultExt;
    int FilterIndex = 1;
    long Flags = 0;
    bool CancelError = false;
    // Ask the file dialog service. True with FileName and FilterIndex (the filter selected when
    // the file was chosen) set when the user chose a file; false on Cancel, or forms::CancelError
    // thrown when CancelError is set.
    bool ShowOpen();
    bool ShowSave();
    bool inTabOrder() const override { return false; }
private:
    bool show(bool save);
};

// Thrown by CommonDialog on Cancel when CancelError is set.
struct CancelError : std::exception {
    const char* what() const noexcept override { return "Cancel was selected."; }
};

} // namespace forms
