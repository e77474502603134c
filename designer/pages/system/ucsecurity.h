#pragma once
// ucSecurity: the terminal's password and the 15 menu functions it protects, on a batch project.
// Every edit goes straight into the SXStartupBlock of the project record.
//
// Edit rule: the password box and the check boxes record their name when they take the focus (all
// 15 boxes share "chkSec"); a Change or Click stores only while that name is its own, so what
// BindValue and the item-1 cascade set during binding is never stored.
#include <cstdint>
#include <string>

#include "designer/pages/page.h"
#include "platform/forms/controls.h"

namespace designer {

class ucSecurity : public Page {
public:
    ucSecurity();

    void BindLanguage() override;
    void BindValue() override; // ends with UsedChange(False)

    static constexpr int kItems = 15;
    static constexpr int kPasswordLength = 10;

    forms::Frame& fraSec = add<forms::Frame>("fraSec", {0, 0, 8640, 4500});
    forms::Label& lblpwd = add<forms::Label>("lblpwd", {240, 420, 2280, 255}, fraSec);
    forms::TextBox& txtpwd = add<forms::TextBox>("txtpwd", {2640, 360, 1935, 315}, fraSec);
    forms::ControlArray<forms::CheckBox> chkSec{*this, "chkSec", Layout(), fraSec};

    const std::string& activeControlName() const { return ActiveControlName; }
    // The stored protection flag of item `index` + 1 (0-14).
    static std::uint8_t& Flag(int index);

private:
    static std::vector<forms::Rect> Layout();
    std::string ActiveControlName;

    void UserControl_Initialize();
    void txtpwd_Change();
    void txtpwd_GotFocus();
    void chkSec_Click(int Index);
    void chkSec_GotFocus(int Index);
    void chkSec_LostFocus(int Index);
};

} // namespace designer
