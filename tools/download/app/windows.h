#pragma once
// Quenby's windows on the forms model: the main dialog, the progress dialog and the erase notice.
#include "tools/download/app/settings.h"

#include "platform/forms/desktop.h"
#include "platform/forms/forms.h"

#include <functional>
#include <string>

namespace quenby {

inline forms::Rect px(int x, int y, int w, int h) {
    constexpr int t = forms::TwipsPerPixel;
    return {x * t, y * t, w * t, h * t};
}

// The IP check of OK: at least 7 characters, every dot-separated part 1 to 3 digits of 0 to 255,
// and at least four parts (the address reader takes four numbers).
bool validTargetIp(std::string_view ip);

// Shows the message of a result code over the other windows, captioned kCaption; answers the
// button pressed (Yes or No for -153).
int showResult(int code);
// The text of a result code ("" for an unknown one).
std::string resultText(int code);

class MainFormDlg : public forms::Form {
public:
    MainFormDlg();

    // Shown when the dialog opens; after OK, what the user chose.
    Settings settings;
    // Where OK writes the settings file.
    std::filesystem::path settingsFile;
    // The IR cradle's remembered rate: forgotten when the user changes the COM port or comm type.
    unsigned* rememberedIrRate = nullptr;
    // True after OK, false after Exit or closing.
    bool ok = false;

    forms::Frame& fraComm = add<forms::Frame>("fraComm", px(10, 6, 330, 112));
    forms::Label& lblCommType = add<forms::Label>("lblCommType", px(12, 24, 96, 16), fraComm);
    forms::ComboBox& cmbCommType = add<forms::ComboBox>("cmbCommType", px(112, 20, 200, 22), fraComm);
    forms::Label& lblComPort = add<forms::Label>("lblComPort", px(12, 54, 96, 16), fraComm);
    forms::TextBox& txtComPort = add<forms::TextBox>("txtComPort", px(112, 50, 56, 21), fraComm);
    forms::UpDown& udComPort = add<forms::UpDown>("udComPort", px(168, 50, 17, 21), fraComm);
    forms::Label& lblComRange = add<forms::Label>("lblComRange", px(192, 54, 80, 16), fraComm);
    forms::Label& lblBaudRate = add<forms::Label>("lblBaudRate", px(12, 84, 96, 16), fraComm);
    forms::ComboBox& cmbBaudRate = add<forms::ComboBox>("cmbBaudRate", px(112, 80, 200, 22), fraComm);
    forms::Label& lblTargetIp = add<forms::Label>("lblTargetIp", px(12, 54, 96, 16), fraComm);
    forms::TextBox& txtTargetIp = add<forms::TextBox>("txtTargetIp", px(112, 50, 200, 21), fraComm);
    forms::Label& lblPortNumber = add<forms::Label>("lblPortNumber", px(12, 84, 96, 16), fraComm);
    forms::TextBox& txtPortNumber = add<forms::TextBox>("txtPortNumber", px(112, 80, 80, 21), fraComm);

    forms::Frame& fraFile = add<forms::Frame>("fraFile", px(10, 124, 330, 100));
    forms::Label& lblFileType = add<forms::Label>("lblFileType", px(12, 24, 96, 16), fraFile);
    forms::ComboBox& cmbFileType = add<forms::ComboBox>("cmbFileType", px(112, 20, 120, 22), fraFile);
    forms::CommandButton& cmdBrowse = add<forms::CommandButton>("cmdBrowse", px(240, 19, 72, 24), fraFile);
    forms::Label& lblFileName = add<forms::Label>("lblFileName", px(12, 52, 96, 16), fraFile);
    forms::TextBox& txtFileName = add<forms::TextBox>("txtFileName", px(12, 70, 300, 21), fraFile);

    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", px(80, 234, 90, 27));
    forms::CommandButton& cmdExit = add<forms::CommandButton>("cmdExit", px(180, 234, 90, 27));
    forms::CommonDialog& dlgFile = add<forms::CommonDialog>("dlgFile", px(0, 0, 0, 0));

private:
    bool filling_ = false;
    void fill();
    void showPair();
    void updateOk();
    void forgetIrRate();
    void browse();
    void accept();
};

class ProgressDlg : public forms::Form {
public:
    ProgressDlg();
    forms::Label& lblText = add<forms::Label>("lblText", px(14, 12, 262, 16));
    forms::ProgressBar& pbProgress = add<forms::ProgressBar>("pbProgress", px(14, 36, 262, 20));
    // Moves the bar, kept within its range.
    void setPercent(int percent);
};

class EraseDlg : public forms::Form {
public:
    EraseDlg();
    forms::Label& lblText = add<forms::Label>("lblText", px(14, 18, 262, 16));
};

} // namespace quenby
