#pragma once
// RFID_PARAM_DLG: how the RFID reader reads a tag, and the function key that switches between
// barcode and RFID reading. Everything but the switch key is stored on OK; the switch key is
// moved at once, and Cancel leaves it where it was moved.
#include <array>
#include <cstdint>
#include <string>

#include "emucfg/ui/pages/grid.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

// An RFID number edit's entry: 1 to 65279 stands, any other entry (empty too) becomes 1.
inline constexpr forms::NumberRule kRfidNumberRule{1, 65279, 1, 1, true, true};

class RfidDlg : public forms::Form {
public:
    RfidDlg();
    int Ret = 0;

private:
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {240, 240, 2400, 255});
    forms::CheckBox& check302 = add<forms::CheckBox>("check302", {240, 600, 2400, 255});
    forms::Label& label101 = add<forms::Label>("label101", {480, 960, 1200, 255});
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {1800, 930, 1200, 315});
    forms::Label& label102 = add<forms::Label>("label102", {480, 1350, 1200, 255});
    forms::TextBox& edit202 = add<forms::TextBox>("edit202", {1800, 1320, 1200, 315});
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {240, 1740, 2400, 255});
    GridTextBox& edit203 = add<GridTextBox>("edit203", {1800, 1710, 1200, 315});
    forms::Label& label104 = add<forms::Label>("label104", {240, 2160, 2400, 255});
    forms::TextBox& edit204 = add<forms::TextBox>("edit204", {2760, 2130, 1200, 315});
    forms::Frame& frame1 = add<forms::Frame>("frame1", {240, 2640, 1800, 900});
    forms::OptionButton& radio601 = add<forms::OptionButton>("radio601", {120, 270, 1560, 255}, &frame1);
    forms::OptionButton& radio602 = add<forms::OptionButton>("radio602", {120, 570, 1560, 255}, &frame1);
    forms::Frame& frame2 = add<forms::Frame>("frame2", {2160, 2640, 1800, 900});
    forms::OptionButton& radio605 = add<forms::OptionButton>("radio605", {120, 270, 1560, 255}, &frame2);
    forms::OptionButton& radio606 = add<forms::OptionButton>("radio606", {120, 570, 1560, 255}, &frame2);
    forms::Frame& frame3 = add<forms::Frame>("frame3", {240, 3660, 3720, 900});
    forms::OptionButton& radio603 = add<forms::OptionButton>("radio603", {120, 270, 3480, 255}, &frame3);
    forms::OptionButton& radio604 = add<forms::OptionButton>("radio604", {120, 570, 3480, 255}, &frame3);
    forms::Label& label105 = add<forms::Label>("label105", {240, 4740, 1500, 255});
    forms::ComboBox& combo401 = add<forms::ComboBox>("combo401", {1800, 4680, 2160, 315});
    forms::CommandButton& button1 = add<forms::CommandButton>("button1", {1320, 5220, 1200, 375});
    forms::CommandButton& button2 = add<forms::CommandButton>("button2", {2760, 5220, 1200, 375});
    std::array<std::uint8_t, 1> delimiter_{};
    bool filling_ = false;
    void load();
    void store();
    void enableEdits();
};

int ShowRfidDialog();

} // namespace emucfg::ui
