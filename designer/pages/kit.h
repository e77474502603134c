#pragma once
// The small pieces every designer page (and the main window) shares: language texts, composed
// captions, list filling, stores that mark the project modified, byte-width cuts, the digits-only
// key filter, the cell colours of the grids and the keyboard path out of a page.
//
// Texts come in two encodings: the project record and the language file hold bytes of the ANSI
// code page (platform/core/codepage.h), the controls show UTF-8. Each function says which it takes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "designer/project/fixstr.h"
#include "designer/project/state.h"
#include "platform/forms/controls.h"

namespace designer {

// ---- texts ----------------------------------------------------------------------------------

// A text of the current language file (State().LangFile), converted from its code page to the
// UTF-8 the controls show. A missing file, section or key gives `def` (UTF-8, normally ASCII).
std::string LangText(std::string_view section, std::string_view key, std::string_view def);

// "<text> <n>" with the number written as the classic Str does, a blank for its sign before the
// digits: Numbered("Form", 1) is "Form  1".
std::string Numbered(std::string_view text, int n);

// The entries of a batch page's goto list (the form page's Esc and Next, the menu page's Esc and
// Goto): entry 0 the text of [`section`] `key` (built-in "Main"); entries 1-10 "Form  1" to
// "Form  10" ([Form] "Default Form Name"); entries 11-20 "Menu  1" to "Menu  10" ([Menu]
// "Default Menu Name"). The list index is the stored target.
std::vector<std::string> GotoList(std::string_view section, std::string_view key);

// A whole number as a box shows it: decimal, no blanks.
inline std::string Digits(int v) { return std::to_string(v); }

// The leading number of a box's text as a whole number (half to even); empty or none reads 0.
int Number(std::string_view text);

// Selects the whole text of a box.
void SelectAll(forms::TextBox& box);

// ---- lists ----------------------------------------------------------------------------------

// Empties `list` (its selection goes, without a Click) and adds `entries` in order.
void SetEntries(forms::ListControl& list, const std::vector<std::string>& entries);

// Shows entry `index`, or no entry when the list has no such entry. A stored byte beyond the
// list is shown as "nothing chosen" and left as it is in the record.
void ShowEntry(forms::ListControl& list, int index);

// ---- stores ---------------------------------------------------------------------------------

// Stores `value` into the byte `field` and marks the project modified, only when it differs from
// what is stored. Answers whether it stored.
bool StoreByte(std::uint8_t& field, int value);

// Stores the ANSI text `ansi` into `field` (the text, then NULs to the field's end) and marks the
// project modified, only when a byte of the field changes. Answers whether it did.
template <std::size_t N>
bool StoreText(FixStr<N>& field, std::string_view ansi) {
    const FixStr<N> before = field;
    field.set(ansi);
    if (std::equal(std::begin(before.bytes), std::end(before.bytes), std::begin(field.bytes))) return false;
    State().PjtModified = 1;
    return true;
}

// ---- byte widths ----------------------------------------------------------------------------

// The longest front of the ANSI `text` that takes at most `limit` bytes without splitting a
// double-byte character. A negative limit counts as 0.
std::string FrontBytes(std::string_view text, int limit);

// The UTF-8 `text` without its last character: what a page assigns back to a box, one character
// at a time, while the box's text is too wide for its field.
std::string DropLastChar(std::string text);

// ---- keys and focus -------------------------------------------------------------------------

// KeyPress filter of the number boxes (digits, Backspace, Ctrl+C/V/X, Esc where allowed).
using forms::DigitsOnlyKeyPress;

// The keyboard path out of a page: called from the LostFocus of the page's last control, it gives
// the project tree the focus while the Tab key is held (with or without Shift).
void TabToProjectTree();

// ---- grid cells -----------------------------------------------------------------------------

// Text colours of the grid cells: black where the cell can be edited, grey where it cannot.
inline constexpr forms::Color kEditableCell = forms::RGB(0, 0, 0);
inline constexpr forms::Color kNotEditableCell = forms::RGB(128, 128, 128);
inline constexpr forms::Color CellColour(bool editable) { return editable ? kEditableCell : kNotEditableCell; }

// The built-in texts of the start-up pages' language options (keys "Language Option0" to "17" of
// section "Startup"), batch and wireless alike.
inline constexpr const char* kLanguageOptionDefaults[18] = {
    "Default (By the setting in system menu)",
    "English (DOS code page 437)",
    "French (DOS code page 863)",
    "Hebrew (DOS code page 862)",
    "Latin (DOS code page 850)",
    "Nordic (DOS code page 865)",
    "Portugal (DOS code page 860)",
    "Cyrillic (code page 1251)",
    "Latin II (Slavic, DOS code page 852)",
    "Central European, Latin II (code page 1250)",
    "Turkish (DOS code page 857)",
    "Latin II (Slovak)",
    "Windows 1250",
    "ISO-28592 (Latin 2)/ISO 8859-2",
    "IBM-LATIN II",
    "Greek (DOS code page 737)",
    "Latin I (code page 1252)",
    "Greek (code page 1253)",
};

} // namespace designer
