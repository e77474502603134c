#pragma once
// dlgTimeStamp ("Date&Time Stamp Setting"): the format of the date and time stamp of a form's
// records (SXFormRecord::TimeStamp): the parts shown, the year width, the order of the date
// parts, the separators, and whether date and time are two fields. The frame captions preview
// the patterns. The form page rebinds the one instance, hidden, whenever it binds a form or its
// texts; Stamp_Position belongs to the page and is never read or written here.
#include <cstdint>
#include <string>

#include "designer/project/sx_record.h"
#include "platform/forms/forms.h"

namespace designer {

class dlgTimeStamp : public forms::Form {
public:
    dlgTimeStamp();
    std::int16_t Form_Index = 0; // form 0-9

    void BindLanguage();
    void BindValue();

    // Controls, in tab order.
    forms::Frame& fraDateFormat = add<forms::Frame>("fraDateFormat", {120, 120, 3255, 2400});
    forms::CheckBox& chkYear = add<forms::CheckBox>("chkYear", {120, 300, 1335, 255}, fraDateFormat);
    forms::ComboBox& cmbYear = add<forms::ComboBox>("cmbYear", {1500, 255, 1635, 315}, fraDateFormat);
    forms::CheckBox& chkMonth = add<forms::CheckBox>("chkMonth", {120, 720, 1335, 255}, fraDateFormat);
    forms::CheckBox& chkDay = add<forms::CheckBox>("chkDay", {120, 1080, 1335, 255}, fraDateFormat);
    forms::CheckBox& chkDateSep = add<forms::CheckBox>("chkDateSep", {120, 1440, 1335, 255}, fraDateFormat);
    forms::TextBox& txtDateSep = add<forms::TextBox>("txtDateSep", {1500, 1395, 495, 315}, fraDateFormat);
    forms::Label& lblDateStyle = add<forms::Label>("lblDateStyle", {120, 1920, 1335, 255}, fraDateFormat);
    forms::ComboBox& cmbDateStyle = add<forms::ComboBox>("cmbDateStyle", {1500, 1875, 1635, 315}, fraDateFormat);
    forms::Frame& fraTimeFormat = add<forms::Frame>("fraTimeFormat", {3480, 120, 2775, 2400});
    forms::CheckBox& chkHour = add<forms::CheckBox>("chkHour", {120, 300, 1335, 255}, fraTimeFormat);
    forms::CheckBox& chkMinute = add<forms::CheckBox>("chkMinute", {120, 720, 1335, 255}, fraTimeFormat);
    forms::CheckBox& chkSecond = add<forms::CheckBox>("chkSecond", {120, 1080, 1335, 255}, fraTimeFormat);
    forms::CheckBox& chkTimeSep = add<forms::CheckBox>("chkTimeSep", {120, 1440, 1335, 255}, fraTimeFormat);
    forms::TextBox& txtTimeSep = add<forms::TextBox>("txtTimeSep", {1500, 1395, 495, 315}, fraTimeFormat);
    forms::CheckBox& chkSepDateTime = add<forms::CheckBox>("chkSepDateTime", {120, 2640, 6135, 255});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {3600, 3060, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {5040, 3060, 1215, 375});

private:
    std::string dateLabel_ = "Date Format :", timeLabel_ = "Time Format :";
    // The separator texts the last BindValue showed: a box left as shown keeps its stored byte.
    std::string dateSepShown_, timeSepShown_;

    SXTimeStampBlock& Block();
    void Form_Load();
    void ShowDateFormat();
    void ShowTimeFormat();
    void cmdOK_Click();
};

} // namespace designer
