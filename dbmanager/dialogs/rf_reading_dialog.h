/*
 * Lays out a settings window in two parts: file and character options on the left, time stamp
 * options to the right of the collapsed width. The controls are created by add in member
 * initializers, so the layout exists before the constructor body runs, and a frame has to be
 * declared ahead of the controls that name it as their parent. The two preview functions stay
 * outside the class and take plain values, so a preview can be worked out without a form object.
 */
#pragma once
// frmRFReading: where and how RF Reading records are written. It edits the RF Reading settings in
// memory and, on OK, stores them and writes Rfreading.ini.
#include "platform/forms/forms.h"

#include <string>

namespace dbm {

class frmRFReading : public forms::Form {
public:
    // Both widths depend on the control positions below. At 6530 the window ends before the time
    // stamp controls, whose leftmost edge is 6600; at 11450 it clears the right edge of
    // cboTimeStampStyle, 8400 + 2895 = 11295. Moving a control across either limit means changing
    // these numbers too.
    static constexpr int kCollapsedWidth = 6530, kExpandedWidth = 11450;
    frmRFReading();
    // During the first set-up after a template is opened there is no Cancel and the close box does
    // nothing: only a successful OK leaves.
    bool firstSetUp = false;

    void Form_Load();
    void UpdateDateFormat();
    void UpdateTimeFormat();
    void cmdDirectory_Click();
    void cmdTimeStamp_Click();
    void cmdOK_Click();

    // The four numbers are left, top, width and height. This label ends at 120 + 1335 = 1455,
    // short of txtDirectory at 1560.
    forms::Label& lblDirectory = add<forms::Label>("lblDirectory", {120, 180, 1335, 255});
    forms::TextBox& txtDirectory = add<forms::TextBox>("txtDirectory", {1560, 120, 3495, 315});
    forms::CommandButton& cmdDirectory = add<forms::CommandButton>("cmdDirectory", {5160, 120, 1215, 315});
    forms::Label& lblFileName = add<forms::Label>("lblFileName", {120, 600, 1335, 255});
    forms::TextBox& txtFileName = add<forms::TextBox>("txtFileName", {1560, 540, 3495, 315});
    forms::Label& lblFileMode = add<forms::Label>("lblFileMode", {120, 1020, 1335, 255});
    forms::ComboBox& cboFileMode = add<forms::ComboBox>("cboFileMode", {1560, 960, 3495, 315});
    forms::CheckBox& chkAddReturn = add<forms::CheckBox>("chkAddReturn", {120, 1440, 3000, 255});
    forms::CheckBox& chkAddLineFeed = add<forms::CheckBox>("chkAddLineFeed", {120, 1800, 3000, 255});
    forms::CheckBox& chkAddReplace = add<forms::CheckBox>("chkAddReplace", {120, 2160, 2535, 255});
    forms::TextBox& txtReplace1 = add<forms::TextBox>("txtReplace1", {2760, 2100, 735, 315});
    forms::Label& lblReplace = add<forms::Label>("lblReplace", {3600, 2160, 495, 255});
    forms::TextBox& txtReplace2 = add<forms::TextBox>("txtReplace2", {4200, 2100, 735, 315});
    forms::CheckBox& chkAddTimeStamp = add<forms::CheckBox>("chkAddTimeStamp", {120, 2580, 3000, 255});
    forms::CommandButton& cmdTimeStamp = add<forms::CommandButton>("cmdTimeStamp", {5160, 2520, 1215, 315});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {3840, 3120, 1215, 375});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {5160, 3120, 1215, 375});

    forms::Label& lblTimeStampStyle = add<forms::Label>("lblTimeStampStyle", {6600, 180, 1695, 255});
    forms::ComboBox& cboTimeStampStyle = add<forms::ComboBox>("cboTimeStampStyle", {8400, 120, 2895, 315});
    forms::CheckBox& chkAddSeparate = add<forms::CheckBox>("chkAddSeparate", {6600, 540, 4695, 255});
    forms::Frame& frmDate = add<forms::Frame>("frmDate", {6600, 900, 2295, 2595});
    forms::Label& lblfrmDate = add<forms::Label>("lblfrmDate", {6600, 900, 4695, 255});
    // Controls with a parent argument are placed relative to that frame: 120, 360 inside frmDate
    // lands at 6720, 1260 on the form. Moving the frame therefore moves its contents without
    // touching their numbers.
    forms::CheckBox& chkAddYear = add<forms::CheckBox>("chkAddYear", {120, 360, 975, 255}, frmDate);
    forms::ComboBox& cboYearStyle = add<forms::ComboBox>("cboYearStyle", {1140, 300, 1035, 315}, frmDate);
    forms::CheckBox& chkAddMonth = add<forms::CheckBox>("chkAddMonth", {120, 720, 1935, 255}, frmDate);
    forms::CheckBox& chkAddDay = add<forms::CheckBox>("chkAddDay", {120, 1080, 1935, 255}, frmDate);
    forms::CheckBox& chkAddDateSeparator = add<forms::CheckBox>("chkAddDateSeparator", {120, 1440, 1455, 255}, frmDate);
    forms::TextBox& txtDateSeparator = add<forms::TextBox>("txtDateSeparator", {1620, 1380, 495, 315}, frmDate);
    forms::Label& lblDateStyle = add<forms::Label>("lblDateStyle", {120, 1860, 1935, 255}, frmDate);
    forms::ComboBox& cboDateStyle = add<forms::ComboBox>("cboDateStyle", {120, 2160, 2055, 315}, frmDate);
    // The frame ends at 1260 + 1875 = 3135, which leaves lblfrmTime, a control of the form itself,
    // its own row at 3180.
    forms::Frame& frmTime = add<forms::Frame>("frmTime", {9000, 1260, 2295, 1875});
    forms::Label& lblfrmTime = add<forms::Label>("lblfrmTime", {9000, 3180, 2295, 255});
    forms::CheckBox& chkAddHour = add<forms::CheckBox>("chkAddHour", {120, 360, 1935, 255}, frmTime);
    forms::CheckBox& chkAddMinute = add<forms::CheckBox>("chkAddMinute", {120, 720, 1935, 255}, frmTime);
    forms::CheckBox& chkAddSecond = add<forms::CheckBox>("chkAddSecond", {120, 1080, 1935, 255}, frmTime);
    forms::CheckBox& chkAddTimeSeparator = add<forms::CheckBox>("chkAddTimeSeparator", {120, 1440, 1455, 255}, frmTime);
    forms::TextBox& txtTimeSeparator = add<forms::TextBox>("txtTimeSeparator", {1620, 1380, 495, 315}, frmTime);

private:
    void InitialProperty();
    void InitializeCaption();
    void center();
    bool message(const std::string& text, forms::Control& focus);
};

// The date and time previews: the pattern texts in the chosen order, the separator as typed
// between two parts.
std::string DatePreview(bool year, int yearStyle, bool month, bool day, bool separatorOn, const std::string& separator,
                        int dateStyle);
// Unlike DatePreview there is no style argument, so a caller can choose which parts appear but not
// their order.
std::string TimePreview(bool hour, bool minute, bool second, bool separatorOn, const std::string& separator);

} // namespace dbm
