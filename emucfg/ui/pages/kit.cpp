/*
 * Connects page controls to fields of the shared record and keeps the two in step. Each bind
 * method installs a handler that stores the user's change, while showing a value runs the same
 * handler, which then returns early because filling_ is set. Key combos go through
 * AssignKeyFromCombo, which can refuse a key and put the old one back.
 */
#include "emucfg/ui/pages/kit.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/accessors.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/keymap.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"

namespace emucfg::ui {

std::string CutChars(const std::string& text, int n) {
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Counts the bytes that start a character and skips UTF-8 continuation bytes, so a
        // character is never split. "aéb" cut to 2 stops at byte 3 and gives "aé".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == n) return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

void ShowKeyDefinedAlready() {
    forms::MsgBox("The function key is defined already !! ", forms::mb::OKOnly | forms::mb::Exclamation,
                  "Function Key Mapping");
}

bool AssignKeyFromCombo(forms::ComboBox& combo, std::uint8_t function, Field field) {
    ConfiguratorState& s = State();
    // No selection (-1) counts as entry 0.
    const int chosen = std::max(0, combo.ListIndex());
    // An unchanged key also returns true. This check ends the nested call that a refusal causes
    // when it sets the combo back.
    if (chosen == KeyCode(s, field)) return true;
    if (AssignSpecialKey(s, function, chosen) == SpecialKeyResult::Refused) {
        ShowKeyDefinedAlready();
        combo.setListIndex(KeyCode(s, field)); // runs this again with the key it holds: nothing
        return false;
    }
    return true;
}

void EmuPage::open() {
    // Marked first, so that showFields already works with the current availability.
    MarkKeyAvailability(st());
    showFields();
}

void EmuPage::bindCheck(forms::CheckBox& box, Field f, std::function<void()> after) {
    box.Click = [this, &box, f, after] {
        if (filling_) return;
        st().byte(f) = box.Value() == 1 ? 1 : 0;
        if (after) after();
    };
}

void EmuPage::fillCombo(forms::ComboBox& combo, std::initializer_list<const char*> items) {
    combo.setStyle(forms::ComboBox::DropDownList);
    combo.Clear();
    for (const char* i : items) combo.AddItem(i);
}

void EmuPage::bindCombo(forms::ComboBox& combo, Field f, std::function<void()> after) {
    combo.Click = [this, &combo, f, after] {
        // Without the check for a negative index, an empty selection would be stored as 255.
        if (filling_ || combo.ListIndex() < 0) return;
        st().byte(f) = std::uint8_t(combo.ListIndex());
        if (after) after();
    };
}

void EmuPage::showCombo(forms::ComboBox& combo, Field, int index) {
    // An index outside the list clears the selection.
    combo.setListIndex(index >= 0 && index < combo.ListCount() ? index : -1);
}

void EmuPage::fillKeyCombo(forms::ComboBox& combo) {
    combo.setStyle(forms::ComboBox::DropDownList);
    combo.Clear();
    // Entries are added in key code order from 0, so a list index is itself the key code that
    // AssignKeyFromCombo compares.
    for (int k = 0; k <= kMaxKeyCode; ++k) combo.AddItem(std::string(TerminalKeyName(k)));
}

void EmuPage::bindKeyCombo(forms::ComboBox& combo, std::uint8_t function, Field f, std::function<void()> after) {
    combo.Click = [this, &combo, function, f, after] {
        if (filling_) return;
        // after is skipped when the key was refused.
        if (AssignKeyFromCombo(combo, function, f) && after) after();
    };
}

void EmuPage::bindNumber(forms::TextBox& edit, NumberRule rule, std::function<void(int)> store) {
    forms::BindNumberBox(edit, rule, std::move(store), [this] { return filling_; });
    // Keeps the box's address for settleNumbers, so the box must live as long as the page.
    numbers_.emplace_back(&edit, rule);
}

void EmuPage::settleNumbers() {
    // A box the focus left is settled already; Enter (OK) leaves the focus where it is.
    for (auto& [edit, rule] : numbers_)
        if (edit->hasFocus()) forms::SettleNumberBox(*edit, rule);
}

void EmuPage::bindText(forms::TextBox& edit, Field f, int maxBytes) {
    // Never more than the field holds before its terminator.
    maxBytes = std::min(maxBytes, int(st().field(f).size()) - 1);
    edit.setMaxBytes(maxBytes);
    edit.Change = [this, &edit, f, maxBytes] {
        if (filling_) return;
        // A text that code put in over the limit is cut whole characters first; the nested Change
        // stores it, so the record holds what the box shows.
        if (forms::cells::keepWithin(edit, maxBytes)) return;
        st().setText(f, platform::codepage::fromUtf8(edit.Text()));
    };
}

// Setting the text runs the Change handler, so call this inside a Filling.
void EmuPage::showText(forms::TextBox& edit, Field f) { edit.setText(platform::codepage::toUtf8(st().text(f))); }

} // namespace emucfg::ui
