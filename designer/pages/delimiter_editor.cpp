/*
 * Keeps a code box, an up-down and a character box in step with one stored byte. Handlers note in
 * activeName_ which control the user works in; a change handler stores only when its own control
 * is named there, then sets the other two, whose handlers see another name and do not store in
 * turn. The byte is fetched through delimiter_() at each use, so it follows the table shown. A 13
 * is refused at once in the up-down and the character box, but in the code box only when the focus
 * leaves.
 */
#include "designer/pages/delimiter_editor.h"

#include <algorithm>

#include "designer/pages/kit.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

// The leading number of a text, as a whole number (half to even); empty or none reads 0.
int Number(const std::string& text) { return forms::CLng(forms::Val(text)); }

// The delimiter as the character box shows it; code 0 shows nothing.
std::string CharOf(int code) { return code == 0 ? std::string() : cp::toUtf8(std::string(1, char(code))); }

void Refuse13() { forms::MsgBox("Invalid Value!", forms::mb::OKOnly); }

} // namespace

// The handlers capture `this`, so the object must stay in place for as long as the controls can
// raise events.
DelimiterEditor::DelimiterEditor(forms::TextBox& value, forms::UpDown& upDown, forms::TextBox& character,
                                 std::string& activeName, std::function<std::uint8_t&()> delimiter, Options options)
    : value_(value), upDown_(upDown), char_(character), activeName_(activeName), delimiter_(std::move(delimiter)),
      options_(options) {
    upDown_.setMin(0);
    upDown_.setMax(255);
    char_.setMaxLength(1);

    value_.KeyPress = [this](int& k) {
        activeName_ = value_.Name(); // typing after a step of the up-down is an edit again
        DigitsOnlyKeyPress(k);
    };
    value_.GotFocus = [this] {
        activeName_ = value_.Name();
        SelectAll(value_);
    };
    value_.Change = [this] { ValueChange(); };
    value_.LostFocus = [this] {
        // A refusal has just put the focus back on the code box; going on would let a held Tab
        // move it away again.
        if (RefuseCarriageReturn()) return;
        if (forms::GetKeyState(forms::key::Tab) < 0) char_.SetFocus();
    };
    upDown_.MouseDown = [this](int, int, float, float) { activeName_ = upDown_.Name(); };
    upDown_.Change = [this] { UpDownChange(); };
    char_.KeyPress = [this](int&) { activeName_ = char_.Name(); };
    char_.GotFocus = [this] {
        activeName_ = char_.Name();
        SelectAll(char_);
    };
    char_.Change = [this] { CharChange(); };
}

template <class F>
void DelimiterEditor::Quietly(F&& f) {
    // With the name cleared no control is active, so the Change events raised inside f() store
    // nothing.
    const std::string active = activeName_;
    activeName_.clear();
    f();
    activeName_ = active;
}

void DelimiterEditor::Show(int code) {
    upDown_.setValue(code);
    value_.setText(std::to_string(code));
    char_.setText(CharOf(code));
}

int DelimiterEditor::ShownCode() const { return std::clamp(Number(value_.Text()), 0, 255); }

bool DelimiterEditor::RefuseCarriageReturn() {
    std::uint8_t& d = delimiter_();
    if (d != kCarriageReturn) return false;
    Refuse13();
    d = kComma;
    Quietly([&] { Show(kComma); });
    // The byte was assigned directly and not through StoreByte, so the project is marked modified
    // by hand.
    State().PjtModified = 1;
    value_.SetFocus();
    SelectAll(value_);
    return true;
}

void DelimiterEditor::ValueChange() {
    const int v = Number(value_.Text());
    if (v < 0 || v > 255) {
        // The corrected text raises Change again, and that second pass stores it: "300" becomes
        // "255", then 255 is stored.
        value_.setText(v < 0 ? "0" : "255");
        if (options_.selectOnClamp) SelectAll(value_);
        return;
    }
    // 13 is let through here because it may be the start of 130 to 139; LostFocus checks it.
    if (Active(value_) && StoreByte(delimiter_(), v)) {
        upDown_.setValue(v);
        char_.setText(CharOf(v));
    }
}

void DelimiterEditor::UpDownChange() {
    if (!Active(upDown_)) return;
    const int v = upDown_.Value();
    // The code box still holds the code before the step: from 14 down to 13 it reads 14, so the
    // value goes on to 12; from 12 up, to 14. That raises Change again, which stores.
    if (v == kCarriageReturn) {
        // Never stops on 13: on in the direction of the step.
        upDown_.setValue(Number(value_.Text()) > kCarriageReturn ? 12 : 14);
        return;
    }
    if (StoreByte(delimiter_(), v)) {
        value_.setText(std::to_string(v));
        char_.setText(CharOf(v));
    }
}

void DelimiterEditor::CharChange() {
    if (Active(char_)) {
        std::uint8_t& d = delimiter_();
        const std::string text = char_.Text();
        if (text.empty()) {
            value_.setText("0");
            upDown_.setValue(0);
            StoreByte(d, 0);
        } else {
            const std::string ansi = cp::fromUtf8(text, '\0');
            // Converting back must give the same text, which rejects a character the code page
            // only approximates.
            const bool oneByte = ansi.size() == 1 && ansi[0] != '\0' && cp::toUtf8(ansi) == text;
            // The cast keeps codes above 127 positive, apart from the -1 that means refused.
            const int code = oneByte ? static_cast<unsigned char>(ansi[0]) : -1;
            if (code < 0 || code == kCarriageReturn) {
                // Not a character of one byte, or a carriage return: the box shows the delimiter again.
                if (code == kCarriageReturn) Refuse13();
                Quietly([&] { char_.setText(CharOf(d)); });
            } else {
                value_.setText(std::to_string(code));
                upDown_.setValue(code);
                StoreByte(d, code);
            }
        }
    }
    // The box holds one character, so it stays selected for the next key to replace it.
    SelectAll(char_);
}

} // namespace designer
