#pragma once
// The properties dialog: every setting of the reading server in two halves, the right half (date
// and time stamps) cut off until ">>" widens the dialog.
#include <functional>
#include <string>

#include "platform/forms/desktop.h"
#include "platform/forms/forms.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

inline constexpr int kTwips = forms::TwipsPerPixel;
// How much of the dialog the right half takes, in pixels.
inline constexpr int kRightHalfPixels = 262;

// The number a text field reads: leading blanks, then the digits up to the first other character
// (none: 0); saturates instead of overflowing.
unsigned long readNumber(std::string_view text);

// The previews in the two group captions.
std::string datePreview(bool year, bool twoDigitYear, bool month, bool day, bool separatorOn, std::string_view separator,
                        int dateStyle);
std::string timePreview(bool hour, bool minute, bool second, bool separatorOn, std::string_view separator);

class PropertiesDlg : public forms::Form {
public:
    PropertiesDlg();

    // Shown when the dialog loads; after Start, what the user chose.
    Settings settings;
    // What Reset puts into the fields.
    Settings resetValues;
    // Start: opens the output file for `chosen`; false (after its message) keeps the dialog open.
    std::function<bool(const Settings& chosen)> onStart;
    // True once Start succeeded; false after Cancel or closing.
    bool started = false;

    bool wide() const { return wide_; }
    int narrowWidth() const;
    int wideWidth() const;

    // The fields into `s` by the field rules (the fields show the corrected values).
    void readFields(Settings& s);
    void showFields(const Settings& s);

    // Left half.
    forms::Label& lblPort = add<forms::Label>("lblPort", px(10, 13, 150, 16));
    forms::TextBox& txtPort = add<forms::TextBox>("txtPort", px(170, 10, 80, 21));
    forms::Label& lblClients = add<forms::Label>("lblClients", px(10, 38, 158, 16));
    forms::TextBox& txtClients = add<forms::TextBox>("txtClients", px(170, 35, 80, 21));
    forms::Label& lblDirectory = add<forms::Label>("lblDirectory", px(10, 66, 150, 16));
    forms::CommandButton& cmdBrowse = add<forms::CommandButton>("cmdBrowse", px(240, 60, 80, 24));
    forms::TextBox& txtDirectory = add<forms::TextBox>("txtDirectory", px(10, 86, 310, 21));
    forms::Label& lblFileName = add<forms::Label>("lblFileName", px(10, 113, 150, 16));
    forms::TextBox& txtFileName = add<forms::TextBox>("txtFileName", px(10, 131, 310, 21));
    forms::Label& lblFileMode = add<forms::Label>("lblFileMode", px(10, 163, 90, 16));
    forms::ComboBox& cmbFileMode = add<forms::ComboBox>("cmbFileMode", px(100, 159, 150, 22));
    forms::CheckBox& chkReturn = add<forms::CheckBox>("chkReturn", px(10, 190, 310, 19));
    forms::CheckBox& chkLineFeed = add<forms::CheckBox>("chkLineFeed", px(10, 210, 310, 19));
    forms::CheckBox& chkMessages = add<forms::CheckBox>("chkMessages", px(10, 230, 310, 19));
    forms::CheckBox& chkView = add<forms::CheckBox>("chkView", px(10, 250, 310, 19));
    forms::CheckBox& chkAlways = add<forms::CheckBox>("chkAlways", px(10, 270, 310, 19));
    forms::CheckBox& chkReplace = add<forms::CheckBox>("chkReplace", px(10, 293, 192, 19));
    forms::TextBox& txtReplaceFrom = add<forms::TextBox>("txtReplaceFrom", px(204, 292, 36, 21));
    forms::Label& lblReplaceArrow = add<forms::Label>("lblReplaceArrow", px(242, 295, 36, 16));
    forms::TextBox& txtReplaceTo = add<forms::TextBox>("txtReplaceTo", px(280, 292, 40, 21));
    forms::CheckBox& chkStamp = add<forms::CheckBox>("chkStamp", px(10, 320, 200, 19));
    forms::CommandButton& cmdMore = add<forms::CommandButton>("cmdMore", px(280, 317, 40, 24));
    forms::CommandButton& cmdStart = add<forms::CommandButton>("cmdStart", px(10, 356, 96, 27));
    forms::CommandButton& cmdReset = add<forms::CommandButton>("cmdReset", px(117, 356, 96, 27));
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", px(224, 356, 96, 27));

    // Right half.
    forms::Label& lblPosition = add<forms::Label>("lblPosition", px(340, 10, 242, 16));
    forms::ComboBox& cmbPosition = add<forms::ComboBox>("cmbPosition", px(340, 28, 242, 22));
    forms::Label& lblDelimiter = add<forms::Label>("lblDelimiter", px(340, 62, 122, 16));
    forms::ComboBox& cmbDelimiter = add<forms::ComboBox>("cmbDelimiter", px(462, 58, 120, 22));
    forms::CheckBox& chkSeparate = add<forms::CheckBox>("chkSeparate", px(340, 88, 242, 19));
    forms::Frame& fraDate = add<forms::Frame>("fraDate", px(340, 112, 242, 142));
    forms::CheckBox& chkYear = add<forms::CheckBox>("chkYear", px(10, 22, 70, 19), fraDate);
    forms::ComboBox& cmbYearDigits = add<forms::ComboBox>("cmbYearDigits", px(82, 20, 150, 22), fraDate);
    forms::CheckBox& chkMonth = add<forms::CheckBox>("chkMonth", px(10, 46, 70, 19), fraDate);
    forms::CheckBox& chkDay = add<forms::CheckBox>("chkDay", px(10, 68, 70, 19), fraDate);
    forms::CheckBox& chkDateSeparator = add<forms::CheckBox>("chkDateSeparator", px(10, 90, 80, 19), fraDate);
    forms::TextBox& txtDateSeparator = add<forms::TextBox>("txtDateSeparator", px(92, 89, 30, 21), fraDate);
    forms::Label& lblDateStyle = add<forms::Label>("lblDateStyle", px(10, 116, 72, 16), fraDate);
    forms::ComboBox& cmbDateStyle = add<forms::ComboBox>("cmbDateStyle", px(82, 112, 150, 22), fraDate);
    forms::Frame& fraTime = add<forms::Frame>("fraTime", px(340, 260, 242, 90));
    forms::CheckBox& chkHour = add<forms::CheckBox>("chkHour", px(10, 22, 80, 19), fraTime);
    forms::CheckBox& chkMinute = add<forms::CheckBox>("chkMinute", px(10, 44, 80, 19), fraTime);
    forms::CheckBox& chkSecond = add<forms::CheckBox>("chkSecond", px(10, 66, 80, 19), fraTime);
    forms::CheckBox& chkTimeSeparator = add<forms::CheckBox>("chkTimeSeparator", px(110, 22, 80, 19), fraTime);
    forms::TextBox& txtTimeSeparator = add<forms::TextBox>("txtTimeSeparator", px(192, 21, 30, 21), fraTime);

    forms::CommonDialog& dlgSave = add<forms::CommonDialog>("dlgSave");

private:
    static forms::Rect px(int x, int y, int w, int h) { return {x * kTwips, y * kTwips, w * kTwips, h * kTwips}; }
    void onLoad();
    void toggleWidth();
    void browse();
    void start();
    void cancel();
    void updateDatePreview();
    void updateTimePreview();
    bool wide_ = false;
};

} // namespace ostrel
