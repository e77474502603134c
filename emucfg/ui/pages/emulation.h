/*
 * Declares two page classes, one for each edition, and a dialog, with their controls as reference
 * members that an add call creates in the member initializer. Declaration order is therefore
 * construction order, and a control placed in a frame must come after that frame. EmuPage::open
 * runs showFields to fill a page from the record, while activate refills the key rows through a
 * KeyPanel, which both pages hold as their last member. The panel gets its owner, its frame and an
 * arrows flag from the page, so one class serves both layouts.
 */
#pragma once
// The "Emulation" page of both editions and the function-key dialog: how the emulation client shows
// the host screen, and which host key each terminal key sends.
#include <array>
#include <memory>

#include "emucfg/core/keymap.h"
#include "emucfg/ui/pages/grid.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

// A slot's name as the dialog's label shows it: "FN+0" ... "FN+Z", "Up   " ... "F12  ".
std::string KeySlotLabel(int slot);
// What a key row shows: the host key, the special function, or "Shift + PF3".
std::string KeyRowText(const ConfiguratorState& s, int slot);

// FUNCTIONKEYDLG: the modifier and host key of one slot, and the code sent for it.
class FUNCTIONKEYDLG : public forms::Form {
public:
    // The member initializers have already created the controls when the constructor body starts,
    // so the body can use them at once.
    FUNCTIONKEYDLG();
    void setSlot(int slot);
    // Starts at 0, so a dialog that closes before anything sets it reports 0.
    int Ret = 0;

private:
    // The four numbers are left, top, width and height. This label ends at 240 + 1200 = 1440,
    // which leaves a gap of 120 before the boxes at 1560.
    forms::Label& label101 = add<forms::Label>("label101", {240, 240, 1200, 255});
    // The string is the control's name and need not match the member: labelModifier is "label102"
    // and labelKey is "label103".
    forms::Label& labelModifier = add<forms::Label>("label102", {240, 660, 1200, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {1560, 600, 1800, 315});
    forms::Label& labelKey = add<forms::Label>("label103", {240, 1080, 1200, 255});
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {1560, 1020, 1800, 315});
    forms::Label& labelCode = add<forms::Label>("label104", {240, 1500, 1200, 255});
    // Takes no typing. A left click opens the code editor modally on top of this dialog, but only
    // once a target with a field has been set, because openGrid returns at once without one.
    GridTextBox& edit201 = add<GridTextBox>("edit201", {1560, 1440, 2640, 315});
    forms::CommandButton& ok = add<forms::CommandButton>("button1", {1560, 2040, 1200, 375});
    forms::CommandButton& cancel = add<forms::CommandButton>("button2", {3000, 2040, 1200, 375});
    int slot_ = 0;
    // The braces value-initialize the code, so it is defined even before a slot has been set.
    HostKeyCode code_{};
    void showEntry();
};
int ShowFunctionKeyDialog(int slot);

// The key panel both editions share: 39 rows of a button (501 + r) and a text (101 + r); the VT
// edition adds an arrow (701 + r) between them.
class KeyPanel {
public:
    // The panel keeps plain pointers to the controls of its rows and does not own them, so the
    // owner must live at least as long as the panel. Being a member of the page ensures that.
    KeyPanel(forms::UserControl& owner, forms::Container& frame, bool arrows);
    // Each page passes the same truth value here as it gave for arrows in the constructor: false
    // for Tn, true for Vt.
    void show(const ConfiguratorState& s, bool vt);
    // May be empty. Test it before calling, because calling an empty std::function throws.
    std::function<void()> changed;   // after the dialog closed

private:
    // The index is the row r, and the pointers start as null. The last row, r = 38, has button 539
    // and text 139.
    std::array<forms::CommandButton*, kKeyRows> buttons_{};
    std::array<forms::Label*, kKeyRows> texts_{};
    // These start as null too, and a panel built without arrows has no labels to put here, so
    // check a pointer before using it.
    std::array<forms::Label*, kKeyRows> arrows_{};
};

// Its plain fields fill the left side, and the key panel has a frame of its own on the right.
class EmulationPageTn : public EmuPage {
public:
    EmulationPageTn();
    std::string caption() const override { return "Emulation"; }
    // Reads the key rows from the record on every activation. A row can show a special function,
    // and key combos bound through bindKeyCombo can move such a function to another key between
    // two visits.
    void activate() override { keys_.show(st(), false); }
    // Called by EmuPage::open after the key availability has been marked. Setting a control runs
    // its handler, so the work belongs inside a Filling, or the handlers would store values while
    // they are only being shown.
    void showFields() override;

private:
    forms::Label& label401 = add<forms::Label>("label401", {240, 240, 1080, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {1320, 180, 2400, 315});
    forms::Frame& frameFont = add<forms::Frame>("frame1", {240, 600, 3480, 555});
    // Positions inside a frame count from the frame's corner: 120 here is 240 + 120 = 360 on the
    // page.
    forms::OptionButton& radio601 = add<forms::OptionButton>("radio601", {120, 240, 1500, 255}, frameFont);
    forms::OptionButton& radio602 = add<forms::OptionButton>("radio602", {1740, 240, 1620, 255}, frameFont);
    forms::Label& label402 = add<forms::Label>("label402", {240, 1260, 1080, 255});
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {1320, 1200, 1200, 315});
    forms::Label& label403 = add<forms::Label>("label403", {2640, 1260, 1320, 255});
    forms::ComboBox& combo403 = add<forms::ComboBox>("combo403", {3960, 1200, 1080, 315});
    forms::Label& label202 = add<forms::Label>("label202", {240, 1680, 1500, 255});
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1740, 1620, 600, 315});
    forms::Label& label203 = add<forms::Label>("label203", {2640, 1680, 1320, 255});
    forms::TextBox& edit203 = add<forms::TextBox>("edit203", {3960, 1620, 600, 315});
    forms::Label& label206 = add<forms::Label>("label206", {240, 2100, 1500, 255});
    forms::TextBox& edit206 = add<forms::TextBox>("edit206", {1740, 2040, 600, 315});
    forms::Label& label207 = add<forms::Label>("label207", {2640, 2100, 1320, 255});
    forms::TextBox& edit207 = add<forms::TextBox>("edit207", {3960, 2040, 600, 315});
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {240, 2520, 1680, 255});
    forms::CheckBox& check302 = add<forms::CheckBox>("check302", {2520, 2520, 1500, 255});
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {240, 2820, 1800, 255});
    // Shares the position 240, 2820 with check303, so the two cannot both be seen in full at the
    // same time.
    forms::CheckBox& check304 = add<forms::CheckBox>("check304", {240, 2820, 2160, 255});
    forms::CheckBox& check305 = add<forms::CheckBox>("check305", {2520, 2820, 1500, 255});
    forms::Frame& frameExceed = add<forms::Frame>("frame2", {240, 3180, 4800, 555});
    forms::OptionButton& radio612 = add<forms::OptionButton>("radio612", {120, 240, 1080, 255}, frameExceed);
    forms::OptionButton& radio613 = add<forms::OptionButton>("radio613", {1320, 240, 1200, 255}, frameExceed);
    forms::OptionButton& radio614 = add<forms::OptionButton>("radio614", {2640, 240, 2040, 255}, frameExceed);
    // The two rows inside start at 240 and 630. The lower boxes end at 630 + 315 = 945, within the
    // frame's height of 1080.
    forms::Frame& frameMessage = add<forms::Frame>("frame3", {240, 3840, 4800, 1080});
    forms::Label& label404 = add<forms::Label>("label404", {120, 300, 1080, 255}, frameMessage);
    forms::ComboBox& combo404 = add<forms::ComboBox>("combo404", {1200, 240, 840, 315}, frameMessage);
    forms::Label& label405 = add<forms::Label>("label405", {2280, 300, 1200, 255}, frameMessage);
    forms::ComboBox& combo405 = add<forms::ComboBox>("combo405", {3600, 240, 1080, 315}, frameMessage);
    forms::Label& label204 = add<forms::Label>("label204", {120, 690, 1680, 255}, frameMessage);
    forms::TextBox& edit204 = add<forms::TextBox>("edit204", {1800, 630, 480, 315}, frameMessage);
    forms::Label& label205 = add<forms::Label>("label205", {2400, 690, 1200, 255}, frameMessage);
    forms::TextBox& edit205 = add<forms::TextBox>("edit205", {3600, 630, 1080, 315}, frameMessage);
    forms::CommandButton& button500 = add<forms::CommandButton>("button500", {240, 5040, 1200, 375});
    forms::Frame& frameKeys = add<forms::Frame>("frame4", {5280, 120, 5400, 5400});
    // Must stay below frameKeys, which it receives as an argument. The page is still being
    // constructed at this point, but its EmuPage base is complete, so controls can already be
    // added to it.
    KeyPanel keys_{*this, frameKeys, false};
    void setSteps(bool large);
};

// Differs from the Tn page in having one column of fields and a wider key frame, and it has no
// option buttons.
class EmulationPageVt : public EmuPage {
public:
    EmulationPageVt();
    std::string caption() const override { return "Emulation"; }
    // Passes true to match the arrows flag given to keys_ below.
    void activate() override { keys_.show(st(), true); }
    void showFields() override;

private:
    forms::Label& label401 = add<forms::Label>("label401", {240, 240, 1440, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {1800, 180, 1800, 315});
    forms::Label& label402 = add<forms::Label>("label402", {240, 660, 1440, 255});
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {1800, 600, 1800, 315});
    forms::Label& label403 = add<forms::Label>("label403", {240, 1080, 1440, 255});
    forms::ComboBox& combo403 = add<forms::ComboBox>("combo403", {1800, 1020, 1800, 315});
    forms::Label& label404 = add<forms::Label>("label404", {240, 1500, 1440, 255});
    forms::ComboBox& combo404 = add<forms::ComboBox>("combo404", {1800, 1440, 1800, 315});
    forms::Label& label405 = add<forms::Label>("label405", {240, 1920, 1440, 255});
    forms::ComboBox& combo405 = add<forms::ComboBox>("combo405", {1800, 1860, 1800, 315});
    forms::Label& label202 = add<forms::Label>("label202", {240, 2340, 1500, 255});
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1800, 2280, 600, 315});
    forms::Label& label203 = add<forms::Label>("label203", {240, 2760, 1500, 255});
    forms::TextBox& edit203 = add<forms::TextBox>("edit203", {1800, 2700, 600, 315});
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {240, 3180, 1800, 255});
    forms::CheckBox& check302 = add<forms::CheckBox>("check302", {240, 3480, 1800, 255});
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {240, 3780, 2040, 255});
    forms::CommandButton& button500 = add<forms::CommandButton>("button500", {240, 5040, 1200, 375});
    // Ends at 4200 + 6480 = 10680, the same right edge as the Tn frame at 5280 + 5400. The extra
    // width of 1080 leaves room for the arrow column.
    forms::Frame& frameKeys = add<forms::Frame>("frame4", {4200, 120, 6480, 5400});
    // Declared after frameKeys for the same reason as in the Tn page: members are initialized in
    // declaration order.
    KeyPanel keys_{*this, frameKeys, true};
};

// The page of the running edition.
std::unique_ptr<SheetPage> MakeEmulationPage();

} // namespace emucfg::ui
