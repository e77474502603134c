#pragma once
// What every configurator page is made of: a page of the settings sheet that edits the record in
// place, with helpers for its usual controls. Showing a field runs the control's handler (the forms
// model does that), so a page shows fields inside `Filling` and handlers skip their store then.
//
//   class SYSTEM_DLG : public EmuPage {
//       forms::CheckBox& check301 = add<forms::CheckBox>("check301", {...});
//       SYSTEM_DLG() { bindCheck(check301, Field::KeyClick); }
//       void showFields() override { Filling f(*this); showCheck(check301, Field::KeyClick); }
//   };
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "emucfg/core/state.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

// The number boxes' rule (an emptied box waits for the next digit while the user types).
using forms::ApplyNumberRule;
using forms::NumberResult;
using forms::NumberRule;

// A UTF-8 text cut to `n` characters.
std::string CutChars(const std::string& text, int n);

// The one refusal of a key that a special function holds already: the message, and the combo
// set back to the key the field names. Every page and dialog with a key combo calls it through
// AssignKeyFromCombo.
void ShowKeyDefinedAlready();
// Moves special function `function` (its key held in `field`) to the combo's key; a refusal shows
// the message and sets the combo back. True when the key was taken.
bool AssignKeyFromCombo(forms::ComboBox& combo, std::uint8_t function, Field field);

class EmuPage : public SheetPage {
public:
    // Shows every field (after the page opens, after Reset).
    virtual void showFields() = 0;
    void open() override;
    void apply() override {
        settleNumbers();
        applied_ = true;
    }
    bool applied() const { return applied_; }

protected:
    struct Filling {
        explicit Filling(EmuPage& p) : p_(p), was_(p.filling_) { p_.filling_ = true; }
        ~Filling() { p_.filling_ = was_; }
        EmuPage& p_;
        bool was_;
    };
    bool filling() const { return filling_; }
    static ConfiguratorState& st() { return State(); }

    // Stores a box's state (0/1) in a byte field on every click.
    void bindCheck(forms::CheckBox& box, Field f, std::function<void()> after = {});
    void showCheck(forms::CheckBox& box, Field f) { box.setValue(st().byte(f) ? 1 : 0); }
    // A list: its index goes into a byte field.
    void bindCombo(forms::ComboBox& combo, Field f, std::function<void()> after = {});
    static void fillCombo(forms::ComboBox& combo, std::initializer_list<const char*> items);
    void showCombo(forms::ComboBox& combo, Field f, int index);
    // A key combo (Disable, FN+1 .. FN+9, FN+0) for special function `function`.
    void bindKeyCombo(forms::ComboBox& combo, std::uint8_t function, Field f, std::function<void()> after = {});
    static void fillKeyCombo(forms::ComboBox& combo);
    // A number box with its rule, stored through `store`. The user types and pastes digits only;
    // the rule reads what is left and what code shows. Apply settles the box that has the focus.
    void bindNumber(forms::TextBox& edit, NumberRule rule, std::function<void(int)> store);
    void settleNumbers();
    // A text edit into a text field of the record: the user's text may take `maxBytes` bytes of
    // the code page (at most the field less its terminator), as the terminal counts it.
    void bindText(forms::TextBox& edit, Field f, int maxBytes);
    void showText(forms::TextBox& edit, Field f);

private:
    bool filling_ = false;
    bool applied_ = false;
    std::vector<std::pair<forms::TextBox*, NumberRule>> numbers_;
};

} // namespace emucfg::ui
