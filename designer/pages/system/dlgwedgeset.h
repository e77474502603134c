#pragma once
// dlgWedgeSet: the modal "Keyboard wedge settings" of an X-type batch project. Loads afresh from
// the SXWedgeBlock on every showing (the option byte through the working WedgeOptions), stores
// nothing before OK, and is unloaded by OK and Cancel. Shown as forms::instance<dlgWedgeSet>().
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace designer {

class dlgWedgeSet : public forms::Form {
public:
    dlgWedgeSet();

    static constexpr int kKeyboardTypes = 32;

    // Declared in tab order: Cancel first, OK last; labels and frames take no focus.
    forms::CommandButton& btnCancel = add<forms::CommandButton>("btnCancel", {4680, 5160, 1215, 375});
    forms::Label& lblType = add<forms::Label>("lblType", {120, 180, 2535, 255});
    forms::ComboBox& cmbType = add<forms::ComboBox>("cmbType", {2760, 120, 3135, 315});
    forms::Label& lblCharDly = add<forms::Label>("lblCharDly", {120, 660, 2535, 255});
    forms::TextBox& txtCharDly = add<forms::TextBox>("txtCharDly", {2760, 600, 735, 315});
    forms::UpDown& vsCharDly = add<forms::UpDown>("vsCharDly", {3495, 600, 255, 315});
    forms::Label& lblCharDlyms = add<forms::Label>("lblCharDlyms", {3840, 660, 2055, 255});
    forms::Label& lblTransTime = add<forms::Label>("lblTransTime", {120, 1140, 2535, 255});
    forms::TextBox& txtTransTime = add<forms::TextBox>("txtTransTime", {2760, 1080, 735, 315});
    forms::UpDown& vsTransTime = add<forms::UpDown>("vsTransTime", {3495, 1080, 255, 315});
    forms::Label& lblTransTimesec = add<forms::Label>("lblTransTimesec", {3840, 1140, 2055, 255});
    forms::CheckBox& chkNumTrans = add<forms::CheckBox>("chkNumTrans", {120, 1560, 5775, 315});
    forms::CheckBox& chkAddChar = add<forms::CheckBox>("chkAddChar", {120, 1920, 5775, 315});
    forms::Frame& freLayout = add<forms::Frame>("freLayout", {120, 2400, 2775, 1335});
    forms::ControlArray<forms::OptionButton> optLayout{
        *this, "optLayout", {{120, 300, 2535, 255}, {120, 630, 2535, 255}, {120, 960, 2535, 255}}, freLayout};
    forms::Frame& freCapitalChk = add<forms::Frame>("freCapitalChk", {120, 3840, 2775, 1335});
    forms::ControlArray<forms::OptionButton> optCapitalChk{
        *this, "optCapitalChk", {{120, 300, 2535, 255}, {120, 630, 2535, 255}, {120, 960, 2535, 255}}, freCapitalChk};
    forms::Frame& freLockType = add<forms::Frame>("freLockType", {3000, 2400, 2895, 1335});
    forms::ControlArray<forms::OptionButton> optLockType{
        *this, "optLockType", {{120, 300, 2655, 255}, {120, 630, 2655, 255}, {120, 960, 2655, 255}}, freLockType};
    forms::CommandButton& btnOK = add<forms::CommandButton>("btnOK", {4680, 4680, 1215, 375});

private:
    void Form_Load();
    void Form_Activate();
    void NumberChange(forms::TextBox& box, forms::UpDown& arrows);
    void btnOK_Click();
};

} // namespace designer
