#pragma once
// The "System" page of both editions: power, backlight, key click, download port and speed, the
// menu password with the menus it guards, and the texts of the terminal's own menus, section by
// section beside their default texts.
#include <array>
#include <cstdint>
#include <string>

#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/kit.h"

namespace emucfg::ui {

// Pads a text with `fill` up to length - 1 characters (a shorter text only); the zero byte ends it.
std::string PadText(int length, std::string text, char fill);

// The sections as the page edits them: lines used and characters allowed, the same for every model.
struct MenuSection {
    int lines;
    int width;
};
const MenuSection& MenuSectionAt(int section);

class SystemPage : public EmuPage {
public:
    SystemPage();
    std::string caption() const override { return "System"; }
    void showFields() override;
    void apply() override;
    int section() const { return section_; }

private:
    forms::Frame& framePower = add<forms::Frame>("frame1", {240, 120, 3840, 600});
    forms::OptionButton& radio601 = add<forms::OptionButton>("radio601", {120, 270, 1680, 255}, framePower);
    forms::OptionButton& radio602 = add<forms::OptionButton>("radio602", {1920, 270, 1800, 255}, framePower);
    forms::Label& label201 = add<forms::Label>("label201", {240, 870, 1440, 255});
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {1680, 810, 900, 315});
    forms::Label& label201b = add<forms::Label>("label211b", {2640, 870, 900, 255});
    forms::Label& label202 = add<forms::Label>("label202", {240, 1290, 2280, 255});
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {2520, 1230, 1320, 315});
    forms::Frame& frameSecurity = add<forms::Frame>("frame2", {240, 1680, 3840, 1380});
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {120, 270, 1800, 255}, frameSecurity);
    forms::CheckBox& check302 = add<forms::CheckBox>("check302", {1920, 270, 1860, 255}, frameSecurity);
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {120, 600, 1800, 255}, frameSecurity);
    forms::CheckBox& check304 = add<forms::CheckBox>("check304", {1920, 600, 1860, 255}, frameSecurity);
    forms::CheckBox& check305 = add<forms::CheckBox>("check305", {120, 930, 1800, 255}, frameSecurity);
    forms::CheckBox& check300 = add<forms::CheckBox>("check300", {240, 3150, 1500, 255});
    forms::Frame& frameBacklight = add<forms::Frame>("frame3", {240, 3480, 3840, 1020});
    forms::OptionButton& radio603 = add<forms::OptionButton>("radio603", {120, 270, 1200, 255}, frameBacklight);
    forms::OptionButton& radio604 = add<forms::OptionButton>("radio604", {1320, 270, 2460, 255}, frameBacklight);
    forms::Label& label203 = add<forms::Label>("label203", {120, 630, 1500, 255}, frameBacklight);
    forms::TextBox& edit203 = add<forms::TextBox>("edit203", {1620, 570, 360, 315}, frameBacklight);
    forms::Label& label203b = add<forms::Label>("label213b", {2040, 630, 1440, 255}, frameBacklight);
    forms::Label& label402 = add<forms::Label>("label402", {240, 4650, 1440, 255});
    forms::ComboBox& combo402 = add<forms::ComboBox>("combo402", {1680, 4590, 1500, 315});
    forms::Label& label403 = add<forms::Label>("label403", {240, 5070, 1440, 255});
    forms::ComboBox& combo403 = add<forms::ComboBox>("combo403", {1680, 5010, 1500, 315});
    forms::Label& label401 = add<forms::Label>("label401", {4200, 180, 2760, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {7020, 120, 3000, 315});
    std::array<forms::Label*, 8> labels_{};
    std::array<forms::TextBox*, 8> edits_{};
    forms::CommandButton& button500 = add<forms::CommandButton>("button500", {4200, 4590, 1200, 375});

    // The page's copy of the 12 sections: 8 texts of 41 bytes each.
    std::array<std::array<std::array<std::uint8_t, kMenuTextBytes>, 8>, kMenuTextGroups> copy_{};
    int section_ = 0;
    void copyIn();
    void copyOut();
    void showSection(int s);
    void lineChanged(int i);
};

} // namespace emucfg::ui
