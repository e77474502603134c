#pragma once
// The delimiter group of the lookup pages: a code box, an up-down and a character box that always
// show one byte, the table's field delimiter. Codes are those of the ANSI code page; 13 (carriage
// return) is refused, from each of the three controls.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/forms.h"

namespace designer {

class DelimiterEditor {
public:
    static constexpr int kCarriageReturn = 13;
    static constexpr int kComma = 44; // shown for a table of fixed-length fields, offered on switching

    struct Options {
        bool selectOnClamp = false; // select the code box's text when an out-of-range code is corrected
    };

    // `activeName` is the page's record of the control the user works in: only a control that is
    // active stores. `delimiter` gives the byte of the table shown.
    DelimiterEditor(forms::TextBox& value, forms::UpDown& upDown, forms::TextBox& character, std::string& activeName,
                    std::function<std::uint8_t&()> delimiter, Options options);

    // Shows `code` in the three controls, storing nothing.
    void Show(int code);
    // While the stored delimiter is 13: says so, stores 44 (the project is modified), shows it and
    // gives the code box the focus back. Answers whether it refused.
    bool RefuseCarriageReturn();
    // The code shown in the code box, within 0 to 255.
    int ShownCode() const;

private:
    bool Active(const forms::Control& c) const { return activeName_ == c.Name(); }
    void ValueChange();
    void UpDownChange();
    void CharChange();
    // Sets a control from code without it counting as the user's edit.
    template <class F> void Quietly(F&& f);

    forms::TextBox& value_;
    forms::UpDown& upDown_;
    forms::TextBox& char_;
    std::string& activeName_;
    std::function<std::uint8_t&()> delimiter_;
    Options options_;
};

} // namespace designer
