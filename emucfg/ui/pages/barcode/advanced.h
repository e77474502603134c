#pragma once
// ADVANCEDDLG "Advanced Barcode Settings": what the terminal does with every scanned code
// (leading-code check, partial read, prefix and suffix codes), how the scanner is enabled, and
// the alarm and data signals. The dialog edits its own copies and stores them all on OK.
#include <array>
#include <span>
#include <cstdint>
#include <string>

#include "emucfg/ui/pages/grid.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

class AdvancedDlg : public forms::Form {
public:
    AdvancedDlg();
    int Ret = 0;

private:
    forms::CheckBox& check301 = add<forms::CheckBox>("check301", {240, 240, 2160, 255});
    forms::TextBox& edit201 = add<forms::TextBox>("edit201", {2520, 210, 2160, 315});
    forms::CheckBox& check303 = add<forms::CheckBox>("check303", {240, 660, 2160, 255});
    forms::Label& label104 = add<forms::Label>("label104", {480, 1020, 1800, 255});
    forms::TextBox& edit204 = add<forms::TextBox>("edit204", {2520, 990, 720, 315});
    forms::UpDown& updown904 = add<forms::UpDown>("updown904", {3240, 990, 240, 315});
    forms::Label& label105 = add<forms::Label>("label105", {480, 1410, 1800, 255});
    forms::TextBox& edit205 = add<forms::TextBox>("edit205", {2520, 1380, 720, 315});
    forms::UpDown& updown905 = add<forms::UpDown>("updown905", {3240, 1380, 240, 315});
    forms::CheckBox& check311 = add<forms::CheckBox>("check311", {240, 1830, 2160, 255});
    GridTextBox& edit211 = add<GridTextBox>("edit211", {2520, 1800, 2160, 315});
    forms::CheckBox& check312 = add<forms::CheckBox>("check312", {240, 2220, 2160, 255});
    GridTextBox& edit212 = add<GridTextBox>("edit212", {2520, 2190, 2160, 315});
    forms::Frame& frame1 = add<forms::Frame>("frame1", {240, 2640, 4440, 900});
    forms::OptionButton& radio601 = add<forms::OptionButton>("radio601", {120, 270, 4080, 255}, &frame1);
    forms::OptionButton& radio602 = add<forms::OptionButton>("radio602", {120, 570, 4080, 255}, &frame1);
    forms::CommandButton& button1 = add<forms::CommandButton>("button1", {2040, 5040, 1200, 375});
    forms::CommandButton& button2 = add<forms::CommandButton>("button2", {3480, 5040, 1200, 375});

    // TN5250: the alarm and data groups.
    GridTextBox* alarmBeep_ = nullptr;   // 215
    forms::TextBox* alarmVib_ = nullptr; // 216
    GridTextBox* dataBeep_ = nullptr;    // 213
    forms::TextBox* dataVib_ = nullptr;  // 214
    // VT: code length, auto enter, character replacement, scanner commands, buzzer and the good
    // and bad command groups.
    forms::CheckBox* check302 = nullptr;
    forms::TextBox* edit202 = nullptr;
    forms::UpDown* updown902 = nullptr;
    forms::CheckBox* check313 = nullptr;
    forms::CheckBox* check314 = nullptr;
    std::array<GridTextBox*, 3> scanCmd_{};    // 213 enable, 214 disable, 215 auto enter
    std::array<GridTextBox*, 4> replace_{};    // 216 -> 217, 218 -> 219
    std::array<GridTextBox*, 5> advGrid_{};    // 220, 221 commands; 222, 223, 224 beep sequences
    std::array<forms::TextBox*, 3> vtVib_{};   // 225 good, 226 bad, 227 scan

    std::array<std::uint8_t, 10> prefix_{}, suffix_{}, alarm_{}, data_{};
    std::array<std::uint8_t, 46> adv_{};
    std::array<std::array<std::uint8_t, 6>, 3> scan_{};
    std::array<std::uint8_t, 4> replaceCodes_{};
    bool vt_ = false;
    void buildTn();
    void buildVt();
    void enableVt();
    void vibratorRule(forms::TextBox& edit, int max);
    int start_ = 1, length_ = 50;
    bool filling_ = false;
    void load();
    void store();
    void enableEdits();
};

int ShowAdvancedDialog();

} // namespace emucfg::ui
