/*
 * Builds the emulation page of the settings sheet in a VT and a TN5250 form, with the function key
 * panel both share and the dialog that edits one key. The pages store each change in the shared
 * State() record at once, and showFields copies the record back into the controls under a Filling
 * guard, which keeps the handlers from storing what is only being displayed. Key assignments are
 * part of that record, so a page redraws its panel after a key combo, the key dialog or Reset. The
 * key dialog alone holds its edits back until OK.
 */
#include "emucfg/ui/pages/emulation.h"

#include <algorithm>

#include "emucfg/core/accessors.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/defaults.h"

namespace emucfg::ui {
namespace {

// Each pair is the horizontal step followed by the vertical one.
constexpr int kLargeSteps[] = {14, 3};
constexpr int kSmallSteps[] = {19, 7};

// Changes the record only, and overwrites steps the user typed. The caller has to refresh the two
// step edits afterwards.
void storeSteps(bool large) {
    State().byte(Field::FontSize) = large ? 1 : 0;
    State().byte(Field::HorizontalSteps) = std::uint8_t(large ? kLargeSteps[0] : kSmallSteps[0]);
    State().byte(Field::VerticalSteps) = std::uint8_t(large ? kLargeSteps[1] : kSmallSteps[1]);
}

// Steps run from 1 to 255, so the setters can cast them to a byte without loss, and a step of 0
// cannot be stored.
const NumberRule kStepRule{1, 255, 1, 1, true};

} // namespace

// Slots 0 to 9 are digits and 10 to 35 letters, so slot 12 gives FN+C. From 36 on the name comes
// from the table: slot 38 is entry 2, the left arrow. The table has 14 entries, up to slot 49, so
// raising kKeySlots past 50 needs more of them. A slot out of range takes the label of the nearest
// valid one.
std::string KeySlotLabel(int slot) {
    slot = std::clamp(slot, 0, kKeySlots - 1);
    if (slot < 10) return "FN+" + std::to_string(slot);
    if (slot < 36) return std::string("FN+") + char('A' + slot - 10);
    static const char* const rest[] = {"Up   ", "Down ", "Left ", "Right", "Home ", "End  ", "PgUp ",
                                       "PgDn ", "Ins  ", "Del  ", "Tab  ", "F11  ", "F12  ", "     "};
    return rest[slot - 36];
}

// A special function wins over the host key and shows the edition's name for it, or its bare
// number if the edition has none. Function 0 shows the host key alone, and other values put the
// modifier in front.
std::string KeyRowText(const ConfiguratorState& s, int slot) {
    const int function = SlotFunction(s, slot);
    if (function >= kFirstSpecialFunction) {
        const SpecialFunction* special = s.edition.special(std::uint8_t(function));
        return special ? std::string(special->name) : std::to_string(function);
    }
    // The lookup is unchecked, so the slot's host key must lie within the edition's name list.
    const std::string host(s.edition.hostKeyNames[std::size_t(SlotHostKey(s, slot))]);
    if (function == 0) return host;
    return std::string(ModifierName(SlotModifier(s, slot))) + " + " + host;
}

// ---- function-key dialog --------------------------------------------------------------------

FUNCTIONKEYDLG::FUNCTIONKEYDLG() {
    setName("FUNCTIONKEYDLG");
    setCaption("Function Key Mapping");
    Move(0, 0, 4560, 2880);
    labelModifier.setCaption("Modifier");
    labelKey.setCaption("Host Key");
    labelCode.setCaption("Key Code");
    combo401.setStyle(forms::ComboBox::DropDownList);
    // Items are added in number order because OK stores the list index itself as the modifier. The
    // host key list below depends on its order in the same way.
    for (int m = 0; m < kModifiers; ++m) combo401.AddItem(std::string(ModifierName(m)));
    combo402.setStyle(forms::ComboBox::DropDownList);
    // The names come from the current edition, so State() must be set up before the dialog is
    // constructed.
    for (std::string_view name : State().edition.hostKeyNames) combo402.AddItem(std::string(name));
    ok.setCaption("OK");
    ok.setDefault(true);
    cancel.setCaption("Cancel");
    cancel.setCancel(true);
    // The grid edits the dialog's copy of the code; nothing is stored before OK.
    edit201.setTarget({[this] { return std::span<std::uint8_t>(code_); }, kGridChars7Bit, int(kHostKeyCodeSize)});
    combo401.Click = [this] { showEntry(); };
    combo402.Click = [this] { showEntry(); };
    ok.Click = [this] {
        ConfiguratorState& s = State();
        // ListIndex is negative when nothing is selected; the max turns that into entry 0, so no
        // negative number reaches the offsets or the table.
        const int modifier = std::max(0, combo401.ListIndex());
        const int key = std::max(0, combo402.ListIndex());
        // Each slot has three bytes in KeyAssignments, the modifier first and the host key second:
        // slot 4 uses bytes 12 and 13. The third byte is left as it is.
        s.byte(Field::KeyAssignments, std::size_t(slot_) * 3) = std::uint8_t(modifier);
        s.byte(Field::KeyAssignments, std::size_t(slot_) * 3 + 1) = std::uint8_t(key);
        // The code is stored twice: in the table entry for this modifier and host key, and in the
        // slot's own host code below. Another slot with the same pair keeps its own code, since
        // only this slot's copy is written.
        HostKeyEntry(s, modifier, key) = code_;
        auto host = s.field(Field::KeyHostCodes).subspan(std::size_t(slot_) * kHostKeyCodeSize, kHostKeyCodeSize);
        std::copy(code_.begin(), code_.end(), host.begin());
        // Ret is set before Hide, because hiding ends the modal Show and the caller reads Ret
        // next.
        Ret = 1;
        Hide();
    };
    cancel.Click = [this] {
        Ret = 0;
        Hide();
    };
}

// Call this after loading the dialog and before showing it. It picks the slot that OK will write
// to and fills the controls from the record.
void FUNCTIONKEYDLG::setSlot(int slot) {
    slot_ = std::clamp(slot, 0, kKeySlots - 1);
    const ConfiguratorState& s = State();
    label101.setCaption(KeySlotLabel(slot_));
    // Selecting an entry in either list runs showEntry, which replaces code_ with the table entry.
    // The slot's own code may differ from that entry, so it is assigned to code_ only after both
    // lists are set.
    const HostKeyCode code = SlotHostCode(s, slot_);
    combo401.setListIndex(SlotModifier(s, slot_));   // shows the table entries while choosing ...
    combo402.setListIndex(SlotHostKey(s, slot_));
    code_ = code;                                     // ... but opens on the slot's own code
    edit201.showCodes();
    edit201.setEnabled(SlotHostKey(s, slot_) >= 1);
}

// Runs on each choice in either list. It loads the table's code for the new pair into the grid, so
// code edits not yet confirmed with OK are dropped.
void FUNCTIONKEYDLG::showEntry() {
    const int modifier = std::max(0, combo401.ListIndex());
    const int key = std::max(0, combo402.ListIndex());
    code_ = HostKeyEntry(State(), modifier, key);
    edit201.showCodes();
    // Host key 0 has no code to edit, so the grid opens up from entry 1 on.
    edit201.setEnabled(key >= 1);
}

// Takes a slot, not a row of the panel. The result is 1 after OK and 0 after Cancel, and it is
// copied out before the dialog is unloaded.
int ShowFunctionKeyDialog(int slot) {
    FUNCTIONKEYDLG dlg;
    forms::Load(dlg);
    dlg.setSlot(slot);
    dlg.Show(forms::Modal);
    const int ret = dlg.Ret;
    forms::Unload(dlg);
    return ret;
}

// ---- key panel ------------------------------------------------------------------------------

KeyPanel::KeyPanel(forms::UserControl& owner, forms::Container& frame, bool arrows) {
    const int rowsPerColumn = 13;
    const int columnWidth = arrows ? 2100 : 1780;
    for (int r = 0; r < kKeyRows; ++r) {
        // Rows fill a column of 13 from top to bottom before the next column starts. Without
        // arrows, row 14 is the second row of the second column: x = 120 + 1780 = 1900 and y = 240
        // + 390 = 630.
        const int x = 120 + (r / rowsPerColumn) * columnWidth, y = 240 + (r % rowsPerColumn) * 390;
        // Control names follow the row number, so row 4 is button505 and label105. The owner
        // creates the controls and the panel keeps only their addresses, so they must outlive it.
        auto& button = owner.add<forms::CommandButton>("button" + std::to_string(501 + r), {x, y, 660, 345}, &frame);
        // The row is only a position on the panel. KeyIndexToCode turns it into the slot, which is
        // what the labels, the record and the dialog work with.
        button.setCaption(KeySlotLabel(KeyIndexToCode(r)));
        buttons_[std::size_t(r)] = &button;
        if (arrows) {
            auto& arrow = owner.add<forms::Label>("label" + std::to_string(701 + r), {x + 690, y + 45, 240, 255}, &frame);
            arrow.setCaption("->");
            arrows_[std::size_t(r)] = &arrow;
        }
        auto& text = owner.add<forms::Label>("label" + std::to_string(101 + r),
                                             {x + (arrows ? 960 : 720), y + 45, arrows ? 1080 : 1020, 255}, &frame);
        texts_[std::size_t(r)] = &text;
        // The handler keeps this panel's address, so the panel must not be moved or copied once
        // built. changed runs after Cancel too, as the dialog's result is not looked at, and it
        // may be left empty.
        button.Click = [this, r] {
            ShowFunctionKeyDialog(KeyIndexToCode(r));
            if (changed) changed();
        };
    }
}

// Redraws every row from the record. A key can be edited only if it is available and holds no
// special function, since the key dialog would write an ordinary assignment over the slot. With vt
// set, the text and arrow of an unavailable key are greyed as well.
void KeyPanel::show(const ConfiguratorState& s, bool vt) {
    for (int r = 0; r < kKeyRows; ++r) {
        const int slot = KeyIndexToCode(r);
        const bool available = s.KeyAvailability[std::size_t(slot)];
        const bool special = SlotFunction(s, slot) >= kFirstSpecialFunction;
        texts_[std::size_t(r)]->setCaption(KeyRowText(s, slot));
        buttons_[std::size_t(r)]->setEnabled(available && !special);
        if (vt) {
            texts_[std::size_t(r)]->setEnabled(available);
            // Only a panel built with arrows has arrow labels to enable.
            if (arrows_[std::size_t(r)]) arrows_[std::size_t(r)]->setEnabled(available);
        }
    }
}

// ---- TN5250 page ----------------------------------------------------------------------------

EmulationPageTn::EmulationPageTn() {
    label401.setCaption("Language:");
    // The list index is stored as the emulation type, so the order of these names must not change.
    fillCombo(combo401, {"Single Byte Character", "Tranditional Chinese ", "Simplified Chinese   ", "Korean               ",
                         "Japanese             ", "Greek                ", "French               "});
    frameFont.setCaption("Font");
    radio601.setCaption("Small (6x8)");
    radio602.setCaption("Large (8x16)");
    label402.setCaption("Halverdun :");
    fillCombo(combo402, {"None", "Icon", "20*15", "32*24"});
    label403.setCaption("Halverdun Key :");
    fillKeyCombo(combo403);
    label202.setCaption("Horizontal Steps");
    label203.setCaption("Vertical Steps");
    label206.setCaption("View Org X");
    label207.setCaption("View Org Y");
    check301.setCaption("Cursor Tracking");
    check302.setCaption("Trim Spaces");
    check303.setCaption("Disable Local Echo");
    // The box is hidden but still bound and filled below, so it goes on reflecting the stored
    // value.
    check303.setVisible(false);
    check304.setCaption("Remove Empty Line");
    check305.setCaption("Lock Screen");
    frameExceed.setCaption("Field Length If Exceed");
    radio612.setCaption("Reject");
    radio613.setCaption("Truncate");
    radio614.setCaption("Split To Next Field");
    frameMessage.setCaption("Message");
    label404.setCaption("Line Number");
    combo404.setStyle(forms::ComboBox::DropDownList);
    for (int l = 1; l <= 25; ++l) combo404.AddItem(std::to_string(l));
    label405.setCaption("Function Key");
    fillKeyCombo(combo405);
    label204.setCaption("Time Out (Second)");
    label205.setCaption("Exclude String");
    button500.setCaption("Reset");

    combo401.Click = [this] {
        // Skips the selection made by showFields, which would otherwise reset the font and steps
        // each time the page is filled, and a list with nothing selected.
        if (filling() || combo401.ListIndex() < 0) return;
        const int language = combo401.ListIndex();
        st().byte(Field::EmulationType) = std::uint8_t(language);
        // Entries 1 to 4 take the large font and the others the small one. Korean, entry 3, sets
        // the steps to 14 and 3; Greek, entry 5, sets them to 19 and 7. Steps typed earlier are
        // lost on any choice of language.
        setSteps(language >= 1 && language <= 4);
    };
    radio601.Click = [this] {
        // Compares with the stored size, so a click on the size already in force does not wipe
        // steps the user typed.
        if (!filling() && FontSize(st()) != 0) setSteps(false);
    };
    radio602.Click = [this] {
        if (!filling() && FontSize(st()) != 1) setSteps(true);
    };
    bindCombo(combo402, Field::ViewScrollMode);
    // Moving the key changes which slot holds the function, so the panel is redrawn to update the
    // text and the enabled state of the rows involved.
    bindKeyCombo(combo403, kViewScrollKeyFunction, Field::ViewScrollKey, [this] { keys_.show(st(), false); });
    bindNumber(edit202, kStepRule, [](int v) { State().byte(Field::HorizontalSteps) = std::uint8_t(v); });
    bindNumber(edit203, kStepRule, [](int v) { State().byte(Field::VerticalSteps) = std::uint8_t(v); });
    bindNumber(edit206, {0, 79, 0, 0, false}, [](int v) { State().byte(Field::ViewOrgX) = std::uint8_t(v); });
    bindNumber(edit207, {0, 24, 0, 0, false}, [](int v) { State().byte(Field::ViewOrgY) = std::uint8_t(v); });
    // Tenths of a second, held to a byte like the other numbers (an empty edit stores 0).
    bindNumber(edit204, {0, 255, 0, 0, false}, [](int v) { State().byte(Field::MessageTimeOut) = std::uint8_t(v); });
    bindText(edit205, Field::ExcludeString, 19);
    // Cursor Tracking and Lock Screen exclude each other; one of them is always ticked.
    bindCheck(check301, Field::CursorTracking, [this] {
        Filling f(*this);
        check305.setValue(check301.Value() == 1 ? 0 : 1);
        st().byte(Field::EmulationOption3) = check305.Value() == 1 ? 1 : 0;
    });
    bindCheck(check305, Field::EmulationOption3, [this] {
        Filling f(*this);
        check301.setValue(check305.Value() == 1 ? 0 : 1);
        st().byte(Field::CursorTracking) = check301.Value() == 1 ? 1 : 0;
    });
    bindCheck(check302, Field::TrimSpaces);
    bindCheck(check303, Field::LocalEchoOff);
    bindCheck(check304, Field::EmulationOption1);
    // The three buttons store 0, 1 and 2. The filling test is needed because showFields sets one
    // of them each time it runs.
    radio612.Click = [this] { if (!filling()) st().byte(Field::FieldLengthIfExceed) = 0; };
    radio613.Click = [this] { if (!filling()) st().byte(Field::FieldLengthIfExceed) = 1; };
    radio614.Click = [this] { if (!filling()) st().byte(Field::FieldLengthIfExceed) = 2; };
    bindCombo(combo404, Field::MessageLineNumber);
    bindKeyCombo(combo405, st().edition.messageKeyFunction, Field::MessageFunctionKey, [this] { keys_.show(st(), false); });
    // Reset takes in the key map as well as this page's settings. It changes only the record, so
    // showFields must follow to bring the controls and the key panel into line.
    button500.Click = [this] {
        ResetEmulationDefaults(st());
        ResetKeyMapDefaults(st());
        showFields();
    };
    keys_.changed = [this] { keys_.show(st(), false); };
}

// The record is written first, because the step edits are then filled from it. The guard covers
// the controls only, so that their handlers do not store the same values again.
void EmulationPageTn::setSteps(bool large) {
    storeSteps(large);
    Filling f(*this);
    (large ? radio602 : radio601).setValue(true);
    edit202.setText(std::to_string(st().byte(Field::HorizontalSteps)));
    edit203.setText(std::to_string(st().byte(Field::VerticalSteps)));
}

// The guard must be in place before the first control is set. Otherwise the language list alone
// would reset the font and steps before they had been shown.
void EmulationPageTn::showFields() {
    Filling f(*this);
    const ConfiguratorState& s = st();
    showCombo(combo401, Field::EmulationType, EmulationType(s));
    (FontSize(s) ? radio602 : radio601).setValue(true);
    showCombo(combo402, Field::ViewScrollMode, ViewScrollMode(s));
    showCombo(combo403, Field::ViewScrollKey, KeyCode(s, Field::ViewScrollKey));
    edit202.setText(std::to_string(s.byte(Field::HorizontalSteps)));
    edit203.setText(std::to_string(s.byte(Field::VerticalSteps)));
    edit206.setText(std::to_string(s.byte(Field::ViewOrgX)));
    edit207.setText(std::to_string(s.byte(Field::ViewOrgY)));
    showCheck(check301, Field::CursorTracking);
    showCheck(check302, Field::TrimSpaces);
    showCheck(check303, Field::LocalEchoOff);
    showCheck(check304, Field::EmulationOption1);
    showCheck(check305, Field::EmulationOption3);
    (FieldLengthIfExceed(s) == 2 ? radio614 : FieldLengthIfExceed(s) == 1 ? radio613 : radio612).setValue(true);
    showCombo(combo404, Field::MessageLineNumber, s.byte(Field::MessageLineNumber));
    showCombo(combo405, Field::MessageFunctionKey, KeyCode(s, Field::MessageFunctionKey));
    edit204.setText(std::to_string(s.byte(Field::MessageTimeOut)));
    showText(edit205, Field::ExcludeString);
    keys_.show(s, false);
}

// ---- VT page --------------------------------------------------------------------------------

EmulationPageVt::EmulationPageVt() {
    label401.setCaption("Emulation Type :");
    fillCombo(combo401, {"ANSI / VT"});
    label402.setCaption("Font Size :");
    fillCombo(combo402, {"Small (6x8)", "Large (8x16)"});
    label403.setCaption("Case Conversion :");
    fillCombo(combo403, {"No conversion", "to lower case", "to upper case"});
    label404.setCaption("Halverdun :");
    fillCombo(combo404, {"None", "Icon", "20*15", "32*24"});
    label405.setCaption("Halverdun Key :");
    fillKeyCombo(combo405);
    label202.setCaption("Horizontal Steps");
    label203.setCaption("Vertical Steps");
    check301.setCaption("Cursor Tracking");
    check302.setCaption("Trim Spaces");
    check303.setCaption("Disable Local Echo");
    button500.setCaption("Reset");

    bindCombo(combo401, Field::EmulationType);
    combo402.Click = [this] {
        // Leaves when the chosen size is the stored one, which keeps steps the user has typed.
        if (filling() || combo402.ListIndex() < 0 || combo402.ListIndex() == FontSize(st())) return;
        storeSteps(combo402.ListIndex() == 1);
        Filling f(*this);
        edit202.setText(std::to_string(st().byte(Field::HorizontalSteps)));
        edit203.setText(std::to_string(st().byte(Field::VerticalSteps)));
    };
    bindCombo(combo403, Field::CaseConversion);
    bindCombo(combo404, Field::ViewScrollMode);
    // The panel is drawn in its VT form here, which greys the texts of unavailable keys too.
    bindKeyCombo(combo405, kViewScrollKeyFunction, Field::ViewScrollKey, [this] { keys_.show(st(), true); });
    bindNumber(edit202, kStepRule, [](int v) { State().byte(Field::HorizontalSteps) = std::uint8_t(v); });
    bindNumber(edit203, kStepRule, [](int v) { State().byte(Field::VerticalSteps) = std::uint8_t(v); });
    bindCheck(check301, Field::CursorTracking);
    bindCheck(check302, Field::TrimSpaces);
    bindCheck(check303, Field::LocalEchoOff);
    button500.Click = [this] {
        ResetEmulationDefaults(st());
        ResetKeyMapDefaults(st());
        showFields();
    };
    keys_.changed = [this] { keys_.show(st(), true); };
}

// Has to run whenever the record changes behind the controls, as it does after Reset. The guard
// lasts until the function returns, so the key panel is redrawn under it as well.
void EmulationPageVt::showFields() {
    Filling f(*this);
    const ConfiguratorState& s = st();
    showCombo(combo401, Field::EmulationType, EmulationType(s));
    showCombo(combo402, Field::FontSize, FontSize(s));
    showCombo(combo403, Field::CaseConversion, CaseConversion(s));
    showCombo(combo404, Field::ViewScrollMode, ViewScrollMode(s));
    showCombo(combo405, Field::ViewScrollKey, KeyCode(s, Field::ViewScrollKey));
    edit202.setText(std::to_string(s.byte(Field::HorizontalSteps)));
    edit203.setText(std::to_string(s.byte(Field::VerticalSteps)));
    showCheck(check301, Field::CursorTracking);
    showCheck(check302, Field::TrimSpaces);
    showCheck(check303, Field::LocalEchoOff);
    keys_.show(s, true);
}

// The edition is read at the time of the call, so State() must already hold the right one. Every
// kind other than VT gets the TN5250 page.
std::unique_ptr<SheetPage> MakeEmulationPage() {
    if (State().edition.kind == EditionKind::VT) return std::make_unique<EmulationPageVt>();
    return std::make_unique<EmulationPageTn>();
}

namespace {
// Registration happens during static initialisation, through this object's constructor. The object
// is not used by name anywhere in the file, but removing it would leave the page unregistered.
const detail::SheetPageRegistrar registerEmulation(SheetPageId::Emulation, MakeEmulationPage);
} // namespace

} // namespace emucfg::ui
