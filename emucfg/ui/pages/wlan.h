/*
 * Declares a settings page as a class whose controls are built by its member initializers. The
 * control members are references bound by add, which takes a control name, a rectangle of left,
 * top, width and height, and for some a parent frame. C++ runs these initializers in declaration
 * order, before the constructor's body, so the body can already use the controls. The overrides
 * fill the page and store it, and the private helpers keep dependent groups, keys and hosts in
 * step. Moving a member here changes the creation order as well as the layout.
 */
#pragma once
// The "Wireless LAN" page of both editions: addresses, SSID, WEP and EAP, the five hosts with the
// telnet port, the automatic login and its keys, keep-alive.
#include <array>

#include "emucfg/ui/pages/grid.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

class WlanPage : public EmuPage {
public:
    WlanPage();
    std::string caption() const override { return "Wireless LAN"; }
    void showFields() override;
    void apply() override;

private:
    // Has no initializer here, so the constructor must set it before any method reads it.
    bool vt_;
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {240, 180, 2400, 255});
    // Rows in this column are 360 twips apart. A text box starts where its label ends, 240 + 1320
    // = 1560, and sits 60 twips higher, here 480 against 540.
    forms::Label& label201 = add<forms::Label>("label201", {240, 540, 1320, 255});
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {1560, 480, 1920, 315});
    forms::Label& label202 = add<forms::Label>("label202", {240, 900, 1320, 255});
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1560, 840, 1920, 315});
    forms::Label& label203 = add<forms::Label>("label203", {240, 1260, 1320, 255});
    forms::TextBox& edit203 = add<forms::TextBox>("edit203", {1560, 1200, 1920, 315});
    forms::Label& label204 = add<forms::Label>("label204", {240, 1620, 1320, 255});
    forms::TextBox& edit204 = add<forms::TextBox>("edit204", {1560, 1560, 1920, 315});
    forms::Label& label205 = add<forms::Label>("label205", {240, 1980, 1320, 255});
    forms::TextBox& edit205 = add<forms::TextBox>("edit205", {1560, 1920, 1920, 315});
    forms::Label& label206 = add<forms::Label>("label206", {240, 2340, 1320, 255});
    forms::TextBox& edit206 = add<forms::TextBox>("edit206", {1560, 2280, 1920, 315});
    forms::CheckBox& check302 = add<forms::CheckBox>("check302", {240, 2700, 900, 255});
    forms::Label& label215 = add<forms::Label>("label215", {240, 3060, 1320, 255});
    forms::TextBox& edit215 = add<forms::TextBox>("edit215", {1560, 3000, 1920, 315});
    forms::Label& label216 = add<forms::Label>("label216", {240, 3420, 1320, 255});
    forms::TextBox& edit216 = add<forms::TextBox>("edit216", {1560, 3360, 1920, 315});
    forms::Frame& frameAuth = add<forms::Frame>("frame1", {240, 3780, 3240, 600});
    // frameAuth is passed as the parent, so it has to stay declared above both radio buttons, or
    // they would use an unbound reference. Their positions count from the frame: 240 + 120 puts
    // this one at 360 on the page.
    forms::OptionButton& radio601 = add<forms::OptionButton>("radio601", {120, 270, 1320, 255}, frameAuth);
    forms::OptionButton& radio602 = add<forms::OptionButton>("radio602", {1560, 270, 1560, 255}, frameAuth);
    // The keys' frame holds its four rows inside the page's 5640 twips.
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {4680, 3930, 900, 255});
    forms::Label& label401 = add<forms::Label>("label401", {5640, 3930, 1080, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {6720, 3870, 1920, 315});
    // Ends at 4200 + 1410 = 5610, which leaves 30 twips of the 5640; a taller row needs room from
    // elsewhere.
    forms::Frame& frameKeys = add<forms::Frame>("frame2", {4680, 4200, 5400, 1410});
    // Both arrays start as four null pointers, unlike the references around them, so they must be
    // filled before anything indexes them.
    std::array<GridTextBox*, 4> keys_{};
    std::array<forms::OptionButton*, 4> active_{};
    forms::Label& label211 = add<forms::Label>("label211", {4680, 240, 1560, 255});
    forms::ComboBox& combo211 = add<forms::ComboBox>("combo211", {6240, 180, 3000, 315});
    forms::Label& label212 = add<forms::Label>("label212", {4680, 660, 1560, 255});
    forms::TextBox& edit212 = add<forms::TextBox>("edit212", {6240, 600, 900, 315});
    forms::Label& label213 = add<forms::Label>("label213", {4680, 1080, 1560, 255});
    forms::TextBox& edit213 = add<forms::TextBox>("edit213", {6240, 1020, 1800, 315});
    // On three rows a short label and a combo box follow the text box at its height: the box ends
    // at 6240 + 1800 = 8040, the label starts at 8160 and the combo box at 8160 + 480 = 8640.
    forms::Label& label402 = add<forms::Label>("label402", {8160, 1080, 480, 255});
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {8640, 1020, 1080, 315});
    forms::Label& label214 = add<forms::Label>("label214", {4680, 1500, 1560, 255});
    forms::TextBox& edit214 = add<forms::TextBox>("edit214", {6240, 1440, 1800, 315});
    forms::Label& label403 = add<forms::Label>("label403", {8160, 1500, 480, 255});
    forms::ComboBox& combo403 = add<forms::ComboBox>("combo403", {8640, 1440, 1080, 315});
    forms::Label& label217 = add<forms::Label>("label217", {4680, 1920, 1560, 255});
    forms::TextBox& edit217 = add<forms::TextBox>("edit217", {6240, 1860, 1800, 315});
    forms::Label& label404 = add<forms::Label>("label404", {8160, 1920, 480, 255});
    forms::ComboBox& combo404 = add<forms::ComboBox>("combo404", {8640, 1860, 1080, 315});
    forms::Label& label219 = add<forms::Label>("label219", {4680, 2340, 1560, 255});
    forms::TextBox& edit219 = add<forms::TextBox>("edit219", {6240, 2280, 1800, 315});
    forms::Label& label220 = add<forms::Label>("label220", {4680, 2760, 1560, 255});
    forms::TextBox& edit220 = add<forms::TextBox>("edit220", {6240, 2700, 1800, 315});
    forms::CheckBox& check304 = add<forms::CheckBox>("check304", {4680, 3180, 1800, 255});
    forms::Label& label218 = add<forms::Label>("label218", {4680, 3600, 1200, 255});
    forms::TextBox& edit218 = add<forms::TextBox>("edit218", {5880, 3540, 600, 315});
    forms::Label& label218b = add<forms::Label>("label228b", {6540, 3600, 1080, 255});
    forms::CommandButton& button500 = add<forms::CommandButton>("button500", {240, 5160, 1200, 375});

    void enableGroups();
    void showKeys();
    void keyEdited(int i);
    void showHosts();
};

} // namespace emucfg::ui
