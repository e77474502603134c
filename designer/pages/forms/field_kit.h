#pragma once
// Pieces the property dialogs of an input line share: the code list fields (prefix and suffix
// codes, picked by name through dlgASCIITEXT), check boxes over record bytes, and text boxes whose
// limit is counted in bytes of the ANSI code page.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "designer/pages/kit.h"
#include "platform/forms/forms.h"

namespace designer {

// A read-only box that shows a list of ten codes by name and changes only through the picker:
// a click, or any key (the key itself is dropped), opens dlgASCIITEXT for up to ten codes; a
// confirmed run replaces the whole list and sets `Picked`, Cancel changes nothing.
class CodeListField {
public:
    // `activeName` is the host's record of the control that last got the focus.
    CodeListField(forms::TextBox& box, std::string& activeName);

    std::array<std::uint8_t, 10> Codes{}; // the list of the last confirmed run; 0 = empty place
    bool Picked = false;

    // Shows the stored list: each code up to the first 0 as " " + its name, then, where
    // `blankEmptyPlaces`, one blank for each empty place. Codes := the stored list; Picked := False.
    void Load(const std::uint8_t (&stored)[10], bool blankEmptyPlaces);
    // Opens the picker and takes its result.
    void RunPicker();
    // The host's OK, when a list was picked or the box differs from `w`: `w` follows `checked`
    // (a byte other than 0 or 1 counts as checked and is kept while the box is checked); a picked
    // list is stored while checked, an unchecked box clears the ten codes. Only bytes that change
    // are written (and mark the project modified).
    void Store(std::uint8_t& w, std::uint8_t (&stored)[10], int checked) const;

private:
    forms::TextBox& box_;
};

// A check box showing a 0/1 byte: a byte other than 0 shows checked.
inline void LoadCheck(forms::CheckBox& chk, std::uint8_t stored) { chk.setValue(stored != 0 ? 1 : 0); }
// Stores the box only when it means something else than the byte: a byte other than 0 or 1
// stays while the box is checked.
inline bool StoreCheck(std::uint8_t& field, const forms::CheckBox& chk) {
    if (chk.Value() == (field != 0 ? 1 : 0)) return false;
    return StoreByte(field, chk.Value());
}
// Stores a list's index, or nothing while the list shows no entry.
inline bool StoreListIndex(std::uint8_t& field, const forms::ListControl& list, int offset = 0) {
    return list.ListIndex() >= 0 && StoreByte(field, list.ListIndex() + offset);
}

// The ANSI bytes of a box's text, cut by whole characters to `limit` bytes.
std::string AnsiWithin(std::string_view utf8, int limit);

// A text field of N bytes from a box: at most N - 1 bytes of whole characters, then NULs.
// Stores only when a byte changes.
template <std::size_t N>
bool StoreBoxText(FixStr<N>& field, std::string_view utf8) {
    return StoreText(field, AnsiWithin(utf8, static_cast<int>(N) - 1));
}

// The one-byte code of the first character of `utf8`, or -1 when it has none in the ANSI code
// page (a double-byte character or one the code page lacks).
int SingleByteCode(std::string_view utf8);
// The box text that shows a one-byte code: empty for 0 and for a byte that is no character by
// itself (a lead byte of a double-byte code page).
std::string CodeAsText(std::uint8_t code);

// The number a box's text begins with (0 when none), rounded to a whole number as the stores
// round it, and kept within 16 bits.
int BoxValue(const forms::TextBox& box);

} // namespace designer
