/*
 * Implements the behaviour of the suite's standard controls: text boxes, buttons, lists, up-down
 * arrows, timers, drawing surfaces and file dialogs. A typical setter drops a value equal to the
 * current one, stores the new one, tells the view through notify and only then fires the control's
 * event, so a handler that reads the control back sees finished state. User input comes in through
 * the user* methods and useChar, which add checks that code's own assignments skip, such as
 * locking, digit filtering and size limits, and then mostly join the same path. saveDesign and
 * restoreDesign copy fields directly, so going back to the design state raises no Change or Click.
 * Timers also share one process-wide registry, through which the test clock drives them.
 */
#include "platform/forms/controls.h"

#include "platform/forms/cells.h"
#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/forms/utf8.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace forms {

// ---- TextBox --------------------------------------------------------------------------------

void DigitsOnlyKeyPress(int& keyAscii, bool escAllowed) {
    // 8, 3, 22 and 24 are the codes TextBox::useChar takes as Backspace, copy, paste and cut;
    // without them a digits-only box would lose those keys. Enter (13) is not on the list, so it
    // is dropped.
    const bool keep = IsDigitChar(keyAscii) || keyAscii == 8 || keyAscii == 3 || keyAscii == 22 || keyAscii == 24 ||
                      (escAllowed && keyAscii == 27);
    if (!keep) keyAscii = 0;
}

// One bad character rejects the whole insertion with a single beep: "12a4" adds nothing rather
// than "124". An empty insertion passes, so deletions work in a digits-only box too.
bool TextBox::refused(const std::vector<int>& inserted) const {
    if (!numbersOnly_) return false;
    for (int cp : inserted)
        if (!IsDigitChar(cp)) {
            Beep();
            return true;
        }
    return false;
}

void TextBox::setText(std::string v) {
    // This test also ends the recursion when a Change handler assigns the same text again.
    if (v == text_) return;
    text_ = std::move(v);
    selStart_ = std::min(selStart_, utf8::length(text_));
    selLength_ = 0;
    notify(Prop::Text);
    notify(Prop::Selection);
    fire(Change);
}

void TextBox::appendText(std::string_view v) {
    // A byte offset into the text, taken before it grows, while the caret below counts characters.
    // An empty append still moves the caret to the end, but raises no Change.
    appendedFrom_ = text_.size();
    text_.append(v);
    selStart_ = utf8::length(text_);
    selLength_ = 0;
    if (!v.empty()) notify(Prop::TextAppended);
    notify(Prop::Selection);
    if (!v.empty()) fire(Change);
}

void TextBox::setMaxLength(int v) {
    // The limit applies to what the user enters later; text already in the box is not shortened,
    // and setText does not check it.
    v = std::max(0, v);
    if (v == maxLength_) return;
    maxLength_ = v;
    notify(Prop::MaxLength);
}
void TextBox::setLocked(bool v) {
    if (v == locked_) return;
    locked_ = v;
    notify(Prop::Locked);
}
void TextBox::setPasswordChar(std::string v) {
    if (utf8::length(v) > 1) v = utf8::substr(v, 0, 1);
    if (v == passwordChar_) return;
    passwordChar_ = std::move(v);
    notify(Prop::PasswordChar);
}
void TextBox::setMultiLine(bool v) {
    if (v == multiLine_) return;
    multiLine_ = v;
    notify(Prop::Style);
}
void TextBox::setAlignment(Align a) {
    if (a == alignment_) return;
    alignment_ = a;
    notify(Prop::Alignment);
}

void TextBox::setSelStart(int v) {
    // Moving the start drops the selection, so code that selects a range must set the start first
    // and the length second.
    selStart_ = std::clamp(v, 0, utf8::length(text_));
    selLength_ = 0;
    notify(Prop::Selection);
}
void TextBox::setSelLength(int v) {
    // The length is cut at the end of the text: with "hello" and a start of 3, a length of 10
    // becomes 2.
    selLength_ = std::clamp(v, 0, utf8::length(text_) - selStart_);
    notify(Prop::Selection);
}
std::string TextBox::SelText() const { return utf8::substr(text_, selStart_, selLength_); }

void TextBox::setSelText(std::string v) {
    // The count 1 << 30 means "the rest of the text". With "abcd", start 1 and length 2, inserting
    // "X" gives "aXd" and the caret lands at 2. Being code's own edit, it ignores Locked, the
    // digit filter and the size limits.
    std::string t = utf8::substr(text_, 0, selStart_) + v + utf8::substr(text_, selStart_ + selLength_, 1 << 30);
    applyEdit(std::move(t), selStart_ + utf8::length(v));
}

// The common last step of the edits. The caret moves and the selection collapses even when the
// text stays the same, as when a selection is replaced by an equal string, but Change fires only
// for a real difference.
void TextBox::applyEdit(std::string v, int caret) {
    const bool changed = v != text_;
    text_ = std::move(v);
    selStart_ = std::clamp(caret, 0, utf8::length(text_));
    selLength_ = 0;
    if (changed) notify(Prop::Text);
    notify(Prop::Selection);
    if (changed) fire(Change);
}

// The checks run in a fixed order: lock, first line, digits, room. An empty string is valid input
// and deletes the selection, which is how Backspace, Delete and cut remove selected text.
void TextBox::userInsert(std::string_view s) {
    if (locked_) return;
    std::string ins(s);
    if (!multiLine_) {
        // A single-line box keeps the first line of what is pasted.
        auto eol = ins.find_first_of("\r\n");
        if (eol != std::string::npos) ins.erase(eol);
    }
    // Only what is left after the line cut is tested, so pasting "12", a line break and "abc" into
    // a single-line digits-only box inserts "12".
    if (refused(utf8::decode(ins))) return;
    const std::string before = utf8::substr(text_, 0, selStart_), after = utf8::substr(text_, selStart_ + selLength_, 1 << 30);
    // The selected text is in neither part, so the room it takes up counts as free for the text
    // replacing it. A partial fit beeps and still inserts what fits.
    const std::optional<std::string> fits = cells::fitInsert(before, ins, after, maxLength_, maxBytes_);
    if (!fits || *fits != ins) Beep();
    if (!fits) return; // the box is full: the key never pushes its end out
    // Nothing to insert and nothing to replace. With a selection the edit must go on, since it
    // removes the selected text.
    if (fits->empty() && selLength_ == 0) return;
    applyEdit(before + *fits + after, selStart_ + utf8::length(*fits));
}

void TextBox::userBackspace() {
    if (locked_) return;
    if (selLength_ > 0) {
        userInsert("");
        return;
    }
    if (selStart_ == 0) return;
    // Positions count characters, not bytes, so a multi-byte character goes in one step. "abc"
    // with the caret at 2 becomes "ac" with the caret at 1.
    std::string t = utf8::substr(text_, 0, selStart_ - 1) + utf8::substr(text_, selStart_, 1 << 30);
    applyEdit(std::move(t), selStart_ - 1);
}

void TextBox::userDelete() {
    guarded([&] {
        if (locked_) return;
        if (selLength_ > 0) {
            userInsert("");
            return;
        }
        if (selStart_ >= utf8::length(text_)) return;
        // Removes the character after the caret, which stays put: "abc" with the caret at 1
        // becomes "ac", caret still 1.
        std::string t = utf8::substr(text_, 0, selStart_) + utf8::substr(text_, selStart_ + 1, 1 << 30);
        applyEdit(std::move(t), selStart_);
    });
}

void TextBox::useChar(int k) {
    switch (k) {
    case 3: // Ctrl+C
        // A box with a password character gives nothing to the clipboard, neither here nor by
        // cutting. A locked box may still be copied from.
        if (passwordChar_.empty() && selLength_ > 0) services().setClipboardText(SelText());
        return;
    case 22: // Ctrl+V: pasted text is not filtered by KeyPress
        // The checks in userInsert still apply, so a digits-only box refuses letters from the
        // clipboard.
        userInsert(services().clipboardText());
        return;
    case 24: // Ctrl+X
        if (passwordChar_.empty() && selLength_ > 0 && !locked_) {
            services().setClipboardText(SelText());
            userInsert("");
        }
        return;
    case 8:
        userBackspace();
        return;
    case 13:
        // A single-line box ignores Enter; a multi-line one stores the line break as two
        // characters.
        if (multiLine_) userInsert("\r\n");
        return;
    default:
        if (k < 32) return;
        userInsert(utf8::encode(k));
    }
}

void TextBox::userType(std::string_view text) {
    // Goes key by key through userChar, so KeyPress sees every character, unlike userPaste, which
    // hands the text over whole.
    for (int cp : utf8::decode(text)) userChar(cp);
}

void TextBox::userPaste(std::string_view text) {
    guarded([&] { userInsert(text); });
}

// The view reports the full text after an edit, and the model works out what was inserted so that
// only that part is checked. Going from "123" to "12a3" leaves "a" between "12" and "3", which a
// digits-only box refuses.
void TextBox::userSetText(std::string v, int selStart) {
    guarded([&] {
        if (locked_) {
            notify(Prop::Text); // the view shows the model's text again
            return;
        }
        // A negative selStart means the view gave no caret; the end of the new text is used.
        int caret = selStart < 0 ? utf8::length(v) : selStart;
        const cells::Edit e = cells::editOf(text_, v, caret);
        const auto refuse = [&] {
            notify(Prop::Text); // the view shows the model's text again
            notify(Prop::Selection);
        };
        if (refused(utf8::decode(e.inserted))) return refuse();
        const std::optional<std::string> fits = cells::fitInsert(e.before, e.inserted, e.after, maxLength_, maxBytes_);
        if (!fits || *fits != e.inserted) Beep();
        if (!fits) return refuse(); // the box is full: the edit never pushes its end out
        // Only part of the insertion fitted, so the view's text is rebuilt from the pieces and the
        // caret is put right after the part that was kept.
        if (*fits != e.inserted) {
            v = e.before + *fits + e.after;
            caret = utf8::length(e.before) + utf8::length(*fits);
        }
        applyEdit(std::move(v), caret);
    });
}

// The selection comes from the view, so it is not notified back; only SelChange fires. The setters
// for code do the opposite: they notify and do not fire SelChange.
void TextBox::userSetSelection(int start, int length) {
    const int s = std::clamp(start, 0, utf8::length(text_));
    const int n = std::clamp(length, 0, utf8::length(text_) - s);
    if (s == selStart_ && n == selLength_) return;
    selStart_ = s;
    selLength_ = n;
    fire(SelChange);
}

void TextBox::saveDesign() {
    Control::saveDesign();
    // The values are matched by position, so their order must follow the member order of d_.
    d_ = {text_, maxLength_, maxBytes_, locked_, passwordChar_, numbersOnly_};
}
void TextBox::restoreDesign() {
    Control::restoreDesign();
    text_ = d_.text;
    maxLength_ = d_.maxLength;
    maxBytes_ = d_.maxBytes;
    locked_ = d_.locked;
    passwordChar_ = d_.pw;
    numbersOnly_ = d_.numbersOnly;
    // Old positions could lie beyond the end of the restored text.
    selStart_ = selLength_ = 0;
}

// ---- Label, Frame ---------------------------------------------------------------------------

void Label::setAlignment(Align a) {
    if (a == alignment_) return;
    alignment_ = a;
    notify(Prop::Alignment);
}
void Label::setBorderStyle(bool v) {
    if (v == border_) return;
    border_ = v;
    notify(Prop::Style);
}
void Frame::setBorderStyle(bool v) {
    if (v == border_) return;
    border_ = v;
    notify(Prop::Style);
}

// ---- CommandButton --------------------------------------------------------------------------

void CommandButton::setDefault(bool v) {
    if (v == default_) return;
    // Clears the flag on the form's other buttons first, so that two are not default at once. The
    // nested calls pass false, skip this block and so go no deeper. A button not yet on a form
    // clears nothing.
    if (v)
        if (Form* f = form())
            for (Control* c : f->controls())
                if (c != this && c->kind() == Kind::CommandButton) static_cast<CommandButton*>(c)->setDefault(false);
    default_ = v;
    notify(Prop::Style);
}
// Follows the same one-per-form rule as setDefault, but with its own flag, so one button may be
// both default and cancel.
void CommandButton::setCancel(bool v) {
    if (v == cancel_) return;
    if (v)
        if (Form* f = form())
            for (Control* c : f->controls())
                if (c != this && c->kind() == Kind::CommandButton) static_cast<CommandButton*>(c)->setCancel(false);
    cancel_ = v;
    notify(Prop::Style);
}
void CommandButton::press() { fire(Click); }
void CommandButton::useChar(int k) {
    if (k == ' ') activate();
}

// ---- CheckBox, OptionButton -----------------------------------------------------------------

void CheckBox::setValue(int v) {
    // Three states are allowed, 0 to 2. An assignment by code fires Click just as a user's click
    // would, but only when the value changes.
    if (v < 0 || v > 2) throw std::out_of_range("Invalid property value");
    if (v == value_) return;
    value_ = v;
    notify(Prop::Value);
    fire(Click);
}
void CheckBox::useChar(int k) {
    if (k == ' ') activate();
}
void CheckBox::saveDesign() {
    Control::saveDesign();
    design_ = value_;
}
void CheckBox::restoreDesign() {
    Control::restoreDesign();
    value_ = design_;
}

// The group is the option buttons directly inside the same parent, this one included, so putting
// buttons in separate frames makes separate groups. Without a parent the group is empty.
std::vector<OptionButton*> OptionButton::group() const {
    std::vector<OptionButton*> out;
    if (!Parent()) return out;
    for (Control* c : Parent()->children())
        if (c->kind() == Kind::OptionButton) out.push_back(static_cast<OptionButton*>(c));
    return out;
}

void OptionButton::setValue(bool v) {
    if (v == value_) return;
    // Switching a button off selects no other and fires no Click, so code can leave a group with
    // nothing chosen.
    if (!v) {
        value_ = false;
        notify(Prop::Value);
        return;
    }
    // The others are switched off before this one goes on, so the Click handler finds a single
    // button set. They are changed directly and get no Click of their own.
    for (OptionButton* o : group())
        if (o != this && o->value_) {
            o->value_ = false;
            o->notify(Prop::Value);
        }
    value_ = true;
    notify(Prop::Value);
    fire(Click);
}
void OptionButton::useChar(int k) {
    if (k == ' ') activate();
}
void OptionButton::saveDesign() {
    Control::saveDesign();
    design_ = value_;
}
void OptionButton::restoreDesign() {
    Control::restoreDesign();
    value_ = design_;
}

// ---- ListControl, ComboBox, ListBox ---------------------------------------------------------

void ListControl::AddItem(std::string item, int index) {
    // -1 appends, and an index equal to ListCount does the same; anything beyond is an error.
    if (index < -1 || index > ListCount()) throw std::out_of_range("Invalid argument");
    if (index == -1) index = ListCount();
    items_.insert(items_.begin() + index, std::move(item));
    // data_ runs parallel to items_, so each insertion or removal must touch both at the same
    // index.
    data_.insert(data_.begin() + index, 0);
    newIndex_ = index;
    // Keeps the same entry selected when one is put at or before it: with entry 2 selected,
    // inserting at 1 makes the index 3. An empty selection (-1) is never shifted, as index is at
    // least 0 here.
    if (listIndex_ >= index) ++listIndex_;
    notify(Prop::Items);
}

void ListControl::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("Invalid argument");
    items_.erase(items_.begin() + index);
    data_.erase(data_.begin() + index);
    // Noted before listIndex_ changes. With entry 3 selected, removing 1 moves the index to 2
    // silently, while removing 3 sets -1 and reports a lost selection, though without a Click.
    bool selectionLost = index == listIndex_;
    if (index < listIndex_) --listIndex_;
    else if (selectionLost) listIndex_ = -1;
    notify(Prop::Items);
    if (selectionLost) {
        notify(Prop::ListIndex);
        selectionChanged(false);
    }
}

void ListControl::Clear() {
    items_.clear();
    data_.clear();
    newIndex_ = -1;
    topIndex_ = 0;
    const bool had = listIndex_ != -1;
    listIndex_ = -1;
    notify(Prop::Items);
    if (had) notify(Prop::ListIndex);
    // Runs even if nothing was selected, so a drop-down list's text is emptied along with its
    // entries.
    selectionChanged(false);
}

std::string ListControl::List(int index) const {
    // Reading outside the list gives an empty string instead of throwing;
    // ComboBox::selectionChanged relies on this when the index is -1.
    if (index < 0 || index >= ListCount()) return {};
    return items_[index];
}

void ListControl::setList(int index, std::string text) {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("Invalid argument");
    items_[index] = std::move(text);
    notify(Prop::Items);
}

long ListControl::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("Invalid argument");
    return data_[index];
}
void ListControl::setItemData(int index, long value) {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("Invalid argument");
    data_[index] = value;
}

// Selecting by code fires Click, also when -1 clears the selection, but choosing the current entry
// again does nothing.
void ListControl::setListIndex(int index) {
    if (index < -1 || index >= ListCount()) throw std::out_of_range("Invalid property value");
    if (index == listIndex_) return;
    listIndex_ = index;
    notify(Prop::ListIndex);
    selectionChanged(false);
    fire(Click);
}

void ListControl::setTopIndex(int index) {
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp must not get an upper
    // bound below its lower one.
    topIndex_ = std::clamp(index, 0, std::max(0, ListCount() - 1));
    notify(Prop::ListIndex);
}

void ListControl::userChoose(int index) {
    guarded([&] {
        // An index outside the list is ignored here, where the setter for code throws.
        if (index < 0 || index >= ListCount() || !effectivelyEnabled()) return;
        if (index != listIndex_) {
            listIndex_ = index;
            notify(Prop::ListIndex);
            selectionChanged(true);
        }
        // Fires even when the entry was already selected, unlike setListIndex.
        fire(Click);
    });
}

void ListControl::saveDesign() {
    Control::saveDesign();
    d_ = {items_, data_, listIndex_};
}
void ListControl::restoreDesign() {
    Control::restoreDesign();
    items_ = d_.items;
    data_ = d_.data;
    listIndex_ = d_.listIndex;
    newIndex_ = -1;
    topIndex_ = 0;
}

void ComboBox::setStyle(Style s) {
    if (s == style_) return;
    style_ = s;
    notify(Prop::Style);
}

// Copies the selected entry into the text. At index -1 a drop-down list's text becomes empty,
// since it can only show an entry, while the other styles keep what was typed. Change is not
// fired.
void ComboBox::selectionChanged(bool) {
    std::string t = List(listIndex_);
    if (listIndex_ < 0 && style_ != DropDownList) return; // the edit text stays
    if (t == text_) return;
    text_ = std::move(t);
    notify(Prop::Text);
}

void ComboBox::setText(std::string v) {
    // A drop-down list accepts only the text of an existing entry, and the assignment becomes a
    // selection: it fires Click, not Change. Among equal entries the first one wins.
    if (style_ == DropDownList) {
        if (v == text_) return;
        auto it = std::find(items_.begin(), items_.end(), v);
        if (it == items_.end()) throw std::invalid_argument("'Text' property is read-only");
        setListIndex(int(it - items_.begin()));
        return;
    }
    if (v == text_) return;
    text_ = std::move(v);
    // In an editable combo the selection follows the text: an exact match selects that entry,
    // anything else sets -1. Only Change fires, not Click.
    auto it = std::find(items_.begin(), items_.end(), text_);
    int match = it == items_.end() ? -1 : int(it - items_.begin());
    if (match != listIndex_) {
        listIndex_ = match;
        notify(Prop::ListIndex);
    }
    notify(Prop::Text);
    fire(Change);
}

void ComboBox::setLocked(bool v) {
    if (v == locked_) return;
    locked_ = v;
    notify(Prop::Locked);
}

void ComboBox::useChar(int k) {
    if (locked_) return;
    if (style_ == DropDownList) {
        // A letter picks the next entry that starts with it.
        if (k < 32 || ListCount() == 0) return;
        // std::tolower is defined only for unsigned char values and EOF, so code points from 128
        // up are compared as they are.
        auto lower = [](int c) { return c < 128 ? std::tolower(c) : c; };
        // The search starts after the current entry, wraps round and tries the current one last:
        // with three entries and 1 selected it looks at 2, 0, 1. With nothing selected it starts
        // at 0. Repeating a letter thus walks through its entries.
        for (int step = 1; step <= ListCount(); ++step) {
            int i = (listIndex_ + step) % ListCount();
            auto cps = utf8::decode(items_[i]);
            if (!cps.empty() && lower(cps[0]) == lower(k)) {
                userChoose(i);
                return;
            }
        }
        return;
    }
    if (k == 8) {
        // This class handles keys without a caret: Backspace takes the last character and typed
        // ones go to the end.
        if (!text_.empty()) userSetText(utf8::substr(text_, 0, utf8::length(text_) - 1));
        return;
    }
    if (k < 32) return;
    userSetText(text_ + utf8::encode(k));
}

void ComboBox::userType(std::string_view text) {
    for (int cp : utf8::decode(text)) userChar(cp);
}

void ComboBox::userSetText(std::string v) {
    guarded([&] {
        if (style_ == DropDownList || locked_) {
            notify(Prop::Text);
            return;
        }
        const cells::Edit e = cells::editOf(text_, v, -1);
        const std::optional<std::string> fits = cells::fitInsert(e.before, e.inserted, e.after, 0, maxBytes_);
        if (!fits || *fits != e.inserted) Beep();
        if (!fits) {
            notify(Prop::Text); // the entry is full: the view shows the model's text again
            return;
        }
        setText(e.before + *fits + e.after);
    });
}

void ComboBox::userDropDown() {
    guarded([&] { fire(DropDown); });
}

void ComboBox::saveDesign() {
    ListControl::saveDesign();
    // Saved apart from the list, since the text of an editable combo need not match any entry.
    designText_ = text_;
}
void ComboBox::restoreDesign() {
    ListControl::restoreDesign();
    text_ = designText_;
}

void ListBox::selectionChanged(bool) {}

void ListBox::setSelected(int index, bool selected) {
    if (index < 0 || index >= ListCount()) throw std::out_of_range("Invalid argument");
    if (selected) {
        setListIndex(index);
    } else if (index == listIndex_) {
        listIndex_ = -1;
        notify(Prop::ListIndex);
    }
}

// ---- UpDown ---------------------------------------------------------------------------------

void UpDown::setMin(int v) {
    if (v == min_) return;
    // The value is not moved into the new range here; the next setValue or step does that.
    min_ = v;
    notify(Prop::Range);
}
void UpDown::setMax(int v) {
    if (v == max_) return;
    max_ = v;
    notify(Prop::Range);
}
void UpDown::setIncrement(int v) {
    // An increment of 0 would stop the arrows and a negative one would reverse them.
    v = std::max(1, v);
    if (v == increment_) return;
    increment_ = v;
    notify(Prop::Range);
}
void UpDown::setWrap(bool v) { wrap_ = v; }

void UpDown::setValue(int v) {
    // Min may be greater than Max, so the bounds are sorted before clamping.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    notify(Prop::Value);
    fire(Change);
}

void UpDown::step(int direction) {
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (max_ < min_) direction = -direction; // the up arrow always heads for Max
    // Added in 64 bits, since a value near the int limit plus a large increment would overflow.
    long long v = (long long)value_ + (long long)direction * increment_;
    // Wrapping jumps to the other end and drops the excess: with 0 to 10, value 9 and increment 3,
    // the 12 becomes 0, or 10 without wrapping.
    if (v > hi) v = wrap_ ? lo : hi;
    if (v < lo) v = wrap_ ? hi : lo;
    setValue(int(v));
}

void UpDown::userUp() {
    guarded([&] {
        if (!effectivelyEnabled()) return;
        // The step runs between the two mouse events, so handlers see MouseDown, Change, MouseUp.
        // At the end of an unwrapped range Change is missing, but both mouse events still come.
        fire(MouseDown, LeftButton, 0, 0.f, 0.f);
        step(+1);
        fire(MouseUp, LeftButton, 0, 0.f, 0.f);
    });
}
void UpDown::userDown() {
    guarded([&] {
        if (!effectivelyEnabled()) return;
        fire(MouseDown, LeftButton, 0, 0.f, 0.f);
        step(-1);
        fire(MouseUp, LeftButton, 0, 0.f, 0.f);
    });
}
void UpDown::saveDesign() {
    Control::saveDesign();
    designValue_ = value_;
}
void UpDown::restoreDesign() {
    Control::restoreDesign();
    value_ = designValue_;
}

// ---- ProgressBar ----------------------------------------------------------------------------

void ProgressBar::setMin(int v) {
    min_ = v;
    notify(Prop::Range);
}
void ProgressBar::setMax(int v) {
    max_ = v;
    notify(Prop::Range);
}
void ProgressBar::setValue(int v) {
    // Throws where UpDown would clamp, so the range must be set before a value that needs it.
    if (v < std::min(min_, max_) || v > std::max(min_, max_)) throw std::out_of_range("Invalid property value");
    if (v == value_) return;
    value_ = v;
    notify(Prop::Value);
}

// ---- Timer ----------------------------------------------------------------------------------

namespace {
std::vector<Timer*>& timers() {
    // Built on first use, so a timer created during static initialisation finds it ready. It does
    // not own the timers: the constructor adds each one and the destructor takes it out.
    static std::vector<Timer*> t;
    return t;
}
} // namespace

Timer::Timer() : Control(Kind::Timer) { timers().push_back(this); }
Timer::~Timer() { std::erase(timers(), this); }

void Timer::setInterval(int ms) {
    ms = std::max(0, ms);
    if (ms == interval_) return;
    interval_ = ms;
    // A new interval starts counting from zero, while assigning the same one leaves the time
    // already counted.
    elapsed_ = 0;
    notify(Prop::Interval);
}

bool Timer::running() const {
    const Form* f = form();
    return Enabled() && interval_ > 0 && f && f->Loaded();
}

void Timer::userTick() {
    guarded([&] {
        if (running()) fire(Tick);
    });
}

void Timer::advance(int ms) {
    // A stopped timer loses its partial interval and starts afresh once it runs again.
    if (!running()) {
        elapsed_ = 0;
        return;
    }
    elapsed_ += std::max(0, ms);
    // A long advance gives several ticks and keeps the rest: 250 ms at an interval of 100 ticks
    // twice and leaves 50. running() is asked before each tick because a handler may disable the
    // timer or set its interval to 0, which would otherwise loop forever.
    while (elapsed_ >= interval_ && running()) {
        // Subtracted before the tick, so that a handler setting a new interval has its reset to
        // zero left intact.
        elapsed_ -= interval_;
        userTick();
    }
}

namespace test {
void advanceClock(int ms) {
    // Tick handlers may create or destroy timers, which would upset a loop over the live list. The
    // copy is walked instead, and each entry is looked up again before use.
    auto snapshot = timers();
    for (Timer* t : snapshot)
        if (std::find(timers().begin(), timers().end(), t) != timers().end()) t->advance(ms);
}
} // namespace test

// ---- PictureBox -----------------------------------------------------------------------------

void PictureBox::Cls() {
    // ops_ is the retained picture: drawing calls append to it and the view is told to show it
    // again, so it grows until it is cleared here or by a repaint.
    ops_.clear();
    notify(Prop::Picture);
}
void PictureBox::Line(int x1, int y1, int x2, int y2, Color c) {
    ops_.push_back({DrawOp::Line, x1, y1, x2, y2, c, {}});
    notify(Prop::Picture);
}
void PictureBox::Box(int x1, int y1, int x2, int y2, Color c, bool filled) {
    ops_.push_back({filled ? DrawOp::FilledBox : DrawOp::Box, x1, y1, x2, y2, c, {}});
    notify(Prop::Picture);
}
void PictureBox::Print(int x, int y, std::string text, Color c) {
    // Plain text has no known extent, so both corners are the same point.
    ops_.push_back({DrawOp::Text, x, y, x, y, c, std::move(text)});
    notify(Prop::Picture);
}
void PictureBox::PrintCells(int x, int y, std::string text, int cellWidth, int cellHeight, Color c) {
    // The second corner spans the cells: three characters 120 wide from x = 100 end at 460. The
    // length is read before the text is moved from, because a braced list is evaluated left to
    // right; a plain function call would not promise that.
    ops_.push_back({DrawOp::Text, x, y, x + cellWidth * utf8::length(text), y + cellHeight, c,
                    std::move(text), std::max(1, cellWidth), std::max(1, cellHeight)});
    notify(Prop::Picture);
}
void PictureBox::Refresh() { userPaint(); }
void PictureBox::userPaint() {
    guarded([&] {
        // Without a Paint handler nothing could redraw the picture, so what was drawn directly is
        // kept.
        if (!Paint) return;
        // The handler draws the whole picture anew; without this each repaint would pile up on the
        // last one.
        ops_.clear();
        fire(Paint);
        notify(Prop::Picture);
    });
}

// ---- CommonDialog ---------------------------------------------------------------------------

bool CommonDialog::show(bool save) {
    FileDialogRequest r;
    r.save = save;
    r.title = DialogTitle;
    r.filter = Filter;
    r.fileName = FileName;
    r.initDir = InitDir;
    r.defaultExt = DefaultExt;
    r.filterIndex = FilterIndex;
    r.flags = Flags;
    auto chosen = services().chooseFile(r);
    // Cancelling leaves FileName and FilterIndex as they were. The caller gets false, or an
    // exception if the CancelError flag is set.
    if (!chosen) {
        // The forms:: prefix is needed because the member flag hides the exception type of the
        // same name.
        if (CancelError) throw forms::CancelError();
        return false;
    }
    FileName = std::move(chosen->path);
    FilterIndex = chosen->filterIndex;
    return true;
}
bool CommonDialog::ShowOpen() { return show(false); }
bool CommonDialog::ShowSave() { return show(true); }

} // namespace forms
