#pragma once
// ucInitSettings and ucXInitSettings: the "System initial settings" pages of the two batch types.
// They edit the terminal's own settings in the SXStartupBlock: upload and download method with
// their phone numbers, the two transmit speeds, backlight and idle time, data deletion, record
// prompts with their stay time, and the three beeps. One base serves both; the S page adds
// Bluetooth SPP (and keeps item 3 of the terminal's two method menus in the prompts in step with
// it), the X page Direct-RS232, Keyboard Wedge and the button of the wedge dialog.
//
// Edit rule: a stored edit sets SettingsUsed(0), the field, PjtModified, then raises
// UsedChange(True). Option groups store only a choice that differs from the record; the phone
// boxes, the stay-time box, the speed lists and the stay choice's last step act only while the
// control that last took the focus is their own; BindValue forgets that name first.
#include <cstdint>
#include <string>
#include <vector>

#include "designer/pages/page.h"
#include "designer/project/fixstr.h"
#include "platform/forms/form.h"

namespace designer {

class InitSettingsPage : public Page {
public:
    void BindLanguage() override;
    void BindValue() override; // ends with UsedChange(False)

    const bool isX;
    forms::Frame& fraInitial = add<forms::Frame>("fraInitial", {0, 0, 8640, 5760});
    // Left column.
    forms::Frame& fraUpPort = add<forms::Frame>("fraUpPort", {120, 240, 4200, isX ? 1740 : 1440}, fraInitial);
    forms::ControlArray<forms::OptionButton> optUpPort{*this, "optUpPort", OptionRects(isX ? 5 : 4, 2, 1980), fraUpPort};
    forms::CommandButton* cmdWedge = isX ? &add<forms::CommandButton>("cmdWedge", {2100, 825, 1920, 345}, fraUpPort) : nullptr;
    forms::Label* lblUBTModel = isX ? nullptr : &add<forms::Label>("lblUBTModel", {2340, 840, 1800, 255}, fraUpPort);
    forms::Label& lblUpPhone = add<forms::Label>("lblUpPhone", {120, isX ? 1335 : 1095, 1100, 255}, fraUpPort);
    forms::TextBox& txtUpPhone = add<forms::TextBox>("txtUpPhone", {1260, isX ? 1290 : 1050, 2760, 315}, fraUpPort);
    forms::Frame& fraDwPort = add<forms::Frame>("fraDwPort", {120, isX ? 2040 : 1740, 4200, 1440}, fraInitial);
    forms::ControlArray<forms::OptionButton> optDwPort{*this, "optDwPort", OptionRects(4, 2, 1980), fraDwPort};
    forms::Label* lblDBTModel = isX ? nullptr : &add<forms::Label>("lblDBTModel", {2340, 840, 1800, 255}, fraDwPort);
    forms::Label& lblDwPhone = add<forms::Label>("lblDwPhone", {120, 1095, 1100, 255}, fraDwPort);
    forms::TextBox& txtDwPhone = add<forms::TextBox>("txtDwPhone", {1260, 1050, 2760, 315}, fraDwPort);
    forms::Frame& fraModem = add<forms::Frame>("fraModem", {120, isX ? 3540 : 3240, 4200, 1020}, fraInitial);
    forms::ControlArray<forms::Label> lblModem{*this, "lblModem", {{120, 300, 1100, 255}, {120, 660, 1100, 255}}, fraModem};
    forms::ControlArray<forms::ComboBox> cmbModem{
        *this, "cmbModem", {{1260, 255, 2000, 315}, {1260, 615, 2000, 315}}, fraModem};
    forms::Frame& fraBacklight = add<forms::Frame>("fraBacklight", {120, isX ? 4620 : 4320, 4200, 960}, fraInitial);
    forms::ControlArray<forms::OptionButton> optBacklight{*this, "optBacklight", OptionRects(2, 2, 1980), fraBacklight};
    forms::ControlArray<forms::Label> lblBacklight{
        *this, "lblBacklight", {{120, 615, 2340, 255}, {2940, 615, 1200, 255}}, fraBacklight};
    forms::TextBox& txtBacklight = add<forms::TextBox>("txtBacklight", {2490, 570, 375, 315}, fraBacklight);
    // Right column.
    forms::Frame& fraDataDel = add<forms::Frame>("fraDataDel", {4440, 240, 4080, 600}, fraInitial);
    forms::ControlArray<forms::OptionButton> optDataDel{*this, "optDataDel", OptionRects(2, 2, 1920), fraDataDel};
    forms::Frame& fraEntOpt = add<forms::Frame>("fraEntOpt", {4440, 900, 4080, 1800}, fraInitial);
    forms::ControlArray<forms::OptionButton> optEntOpt{*this, "optEntOpt", OptionRects(3, 2, 1920), fraEntOpt};
    forms::Frame& Frame3 = add<forms::Frame>("Frame3", {120, 870, 3840, 840}, fraEntOpt);
    forms::ControlArray<forms::OptionButton> optEntOpt1{
        *this, "optEntOpt1", {{120, 120, 1680, 255}, {120, 480, 3000, 255}}, Frame3};
    forms::TextBox& txtEntOpt = add<forms::TextBox>("txtEntOpt", {1860, 75, 435, 315}, Frame3);
    forms::Label& lblEntOpt1 = add<forms::Label>("lblEntOpt1", {2370, 120, 1440, 255}, Frame3);
    forms::Frame& fraKey = add<forms::Frame>("fraKey", {4440, 2760, 4080, 900}, fraInitial);
    forms::ControlArray<forms::OptionButton> optKey{*this, "optKey", OptionRects(6, 3, 1290), fraKey};
    forms::Frame& fraBarcode = add<forms::Frame>("fraBarcode", {4440, 3720, 4080, 900}, fraInitial);
    forms::ControlArray<forms::OptionButton> optBarcode{*this, "optBarcode", OptionRects(4, 2, 1920), fraBarcode};
    forms::Frame& fraWarning = add<forms::Frame>("fraWarning", {4440, 4680, 4080, 900}, fraInitial);
    forms::ControlArray<forms::OptionButton> optWarning{*this, "optWarning", OptionRects(4, 2, 1920), fraWarning};

    // Page state, readable for tests.
    const std::string& focusName() const { return FocusName; }
    bool uploadIsModem() const { return UpModem; }
    bool downloadIsModem() const { return DwModem; }

protected:
    explicit InitSettingsPage(bool x);

private:
    static std::vector<forms::Rect> OptionRects(int count, int perRow, int step);

    std::string FocusName;
    bool UpModem = false;
    bool DwModem = false;

    // Codes of the type: the Modem option of each side, the last option of each side.
    int UpModemCode() const { return isX ? 4 : 2; }
    int DwModemCode() const { return isX ? 3 : 2; }

    void Store(std::uint8_t& field, int value);
    void BindControls(); // BindValue without its guard and its UsedChange
    void Select(forms::ControlArray<forms::OptionButton>& group, int index, void (InitSettingsPage::*chosen)(int));
    void WriteMenuLine(bool upload);
    void CallSetTransPrompt();

    void optUpPort_Click(int Index);
    void optDwPort_Click(int Index);
    void Dependents(bool upload);
    void cmbModem_Click();
    void Phone_Change(forms::TextBox& box, FixStr<21>& field);
    void txtBacklight_Change();
    void optEntOpt_Click(int Index);
    void optEntOpt1_Click(int Index);
    void txtEntOpt_Change();
    void cmdWedge_Click();
};

// The page of "Corvane S".
class ucInitSettings : public InitSettingsPage {
public:
    ucInitSettings() : InitSettingsPage(false) {}
};

// The page of "Corvane R".
class ucXInitSettings : public InitSettingsPage {
public:
    ucXInitSettings() : InitSettingsPage(true) {}
};

} // namespace designer
