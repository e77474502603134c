/*
 * Holds the settings dialog, the two small transfer windows, the address check and the table of
 * result messages. Loading the dialog copies its settings into the controls; change handlers then
 * keep the visible fields, the arrows and the OK button in step. OK settles and checks the input,
 * stores it in the settings, writes the settings file and hides the dialog with ok set, which is
 * what the main loop reads after the modal call returns.
 */
#include "tools/download/app/windows.h"

#include "tools/download/core/quenby_link.h"

#include "platform/core/codepage.h"
#include "platform/core/folders.h"
#include "platform/forms/desktop.h"
#include "platform/forms/utf8.h"

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace quenby {

namespace {

constexpr const char* kFilter = "Absolute object programs {*.TMX}|*.TMX|BASIC object programs {*.TBO}|*.TBO";
constexpr forms::NumberRule kComPortRule{1, 255, 1, 1};
constexpr forms::NumberRule kPortRule{1, 65535, 1, 1};

} // namespace

bool validTargetIp(std::string_view ip) {
    if (ip.size() < 7) return false;
    int parts = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t dot = ip.find('.', pos);
        const std::string_view part = ip.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        // At most three digits a part keeps the value below 1000, so the sum cannot overflow
        // before the test against 255.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return parts >= 4;
}

// An unlisted code gives an empty string, which the main loop uses to go straight to the retry
// question.
std::string resultText(int code) {
    switch (code) {
    case 100: return "Downloaded successfully!";
    case -100: return "Can't open the COM port!";
    case -101: return "Can not configure the IR device!";
    case -102: return "Failed to set communication state";
    case -103: return "Unable to initialize the WinSock library";
    case -104: return "Can not create socket";
    case -105: return "Can not establish connection";
    case -106: return "Error on downloading!";
    case -108: return "Can not erase the flash memory!";
    case -109: return "Error on downloading!\nPlease reset the terminal and try again!";
    case -111: return "Terminal is not ready!";
    case -150: return "Invalid IP address!!";
    case -151: return "Can't open the file!";
    case -152: return "Can't open the initial setting file (*.INI)!";
    case -153: return "Failed to download, would you like to retry?";
    default: return {};
    }
}

// Returns the button pressed, which matters only for -153, the one code that asks Yes or No.
int showResult(int code) {
    int flags = forms::mb::OKOnly | forms::mb::Exclamation;
    if (code == 100) flags = forms::mb::OKOnly | forms::mb::Information;
    if (code == -153) flags = forms::mb::YesNo | forms::mb::Question;
    return forms::MsgBox(resultText(code), flags | forms::mb::SystemModal, kCaption);
}

MainFormDlg::MainFormDlg() {
    setName("MainFormDlg");
    setCaption(kCaption);
    setGeometry(px(0, 0, 350, 272));

    fraComm.setCaption("Comm settings");
    lblCommType.setCaption("Comm &type :");
    cmbCommType.setStyle(forms::ComboBox::DropDownList);
    // The position in the list is the stored value and is compared with TcpIp, so the order must
    // match CommType.
    for (const char* t : {"RS232 / IrDA", "Serial IR", "TCP / IP"}) cmbCommType.AddItem(t);
    lblComPort.setCaption("&COM port :");
    udComPort.setMin(1);
    udComPort.setMax(255);
    lblComRange.setCaption("(1~255)");
    lblBaudRate.setCaption("&Baud rate :");
    cmbBaudRate.setStyle(forms::ComboBox::DropDownList);
    // The list index is saved as rateIndex, so 0 must stay 115200 and 4 must stay 9600. A new
    // order would change the meaning of existing settings files.
    for (const char* r : {"115200 bps", "57600 bps", "38400 bps", "19200 bps", "9600 bps"}) cmbBaudRate.AddItem(r);
    lblTargetIp.setCaption("Target &IP :");
    txtTargetIp.setMaxLength(15);
    lblPortNumber.setCaption("&Port number :");
    fraFile.setCaption("File option");
    lblFileType.setCaption("&File type :");
    cmbFileType.setStyle(forms::ComboBox::DropDownList);
    for (const char* t : {".TMX file", ".TBO file"}) cmbFileType.AddItem(t);
    cmdBrowse.setCaption("Bro&wse");
    lblFileName.setCaption("File &name :");
    cmdOK.setCaption("&OK");
    cmdOK.setDefault(true);
    cmdExit.setCaption("Exit");
    cmdExit.setCancel(true);

    // The main loop unloads the dialog after each showing, so the controls are filled afresh from
    // settings every time.
    Load = [this] { fill(); };
    cmbCommType.Click = [this] {
        // fill() sets the controls from code; without this guard that would wipe the remembered IR
        // rate as if the user had picked another type.
        if (filling_) return;
        forgetIrRate();
        showPair();
        updateOk();
    };
    // The user types and pastes digits only; the rules read what is left and what code shows.
    forms::BindNumberBox(txtComPort, kComPortRule, [this](int n) {
        if (filling_) return;
        forgetIrRate();
        // The arrows follow the number shown, not an emptied box the user is still typing in.
        if (txtComPort.Text() == std::to_string(n)) udComPort.setValue(n);
    });
    udComPort.Change = [this] {
        const std::string v = std::to_string(udComPort.Value());
        // The box and the arrows update each other. Writing only when the text differs stops the
        // two handlers from calling each other endlessly.
        if (txtComPort.Text() != v) txtComPort.setText(v);
    };
    txtTargetIp.Change = [this] {
        // The limit counts characters, not bytes. Setting the cut text may run this handler again,
        // but 15 is no longer above the limit, so it ends there.
        if (forms::utf8::length(txtTargetIp.Text()) > 15) txtTargetIp.setText(forms::utf8::substr(txtTargetIp.Text(), 0, 15));
        updateOk();
    };
    forms::BindNumberBox(txtPortNumber, kPortRule, [this](int) { updateOk(); });
    txtFileName.Change = [this] { updateOk(); };
    cmdBrowse.Click = [this] { browse(); };
    cmdOK.Click = [this] { accept(); };
    cmdExit.Click = [this] {
        ok = false;
        Hide();
    };
    // Closing the window counts as Exit. The main loop copies ok before it unloads the dialog, so
    // clearing it here cannot lose an accepted answer.
    QueryUnload = [this](bool&, int) { ok = false; };
}

void MainFormDlg::fill() {
    filling_ = true;
    ok = false;
    // The clamps keep an out-of-range setting from selecting an item that does not exist: a
    // commType of 7 selects TCP / IP.
    cmbCommType.setListIndex(std::clamp(settings.commType, 0, 2));
    txtComPort.setText(std::to_string(settings.comPort));
    udComPort.setValue(settings.comPort);
    cmbBaudRate.setListIndex(std::clamp(settings.rateIndex, 0, 4));
    txtTargetIp.setText(settings.targetIp);
    txtPortNumber.setText(std::to_string(settings.port));
    cmbFileType.setListIndex(std::clamp(settings.fileType, 0, 1));
    std::string name = settings.programPath;
    if (name.empty()) {
        name = platform::folders::programDir().string();
        if (!name.empty() && name.back() != '/') name += '/';
    }
    txtFileName.setText(name);
    filling_ = false;
    // The Click handler returned early while filling_ was set, so the field groups and the button
    // are brought up to date here.
    showPair();
    updateOk();
}

// Shows either the serial fields or the network fields. Hidden fields keep their text, so
// switching back and forth loses nothing the user typed.
void MainFormDlg::showPair() {
    const bool network = cmbCommType.ListIndex() == TcpIp;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblComPort, &txtComPort, &udComPort, &lblComRange,
                                                                   &lblBaudRate, &cmbBaudRate})
        c->setVisible(!network);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&lblTargetIp, &txtTargetIp, &lblPortNumber,
                                                                   &txtPortNumber})
        c->setVisible(network);
}

// Looks only for empty fields; whether the address is well formed is left to accept(), so the user
// is not interrupted while typing.
void MainFormDlg::updateOk() {
    bool enable = !txtFileName.Text().empty();
    if (cmbCommType.ListIndex() == TcpIp) enable = enable && !txtTargetIp.Text().empty() && !txtPortNumber.Text().empty();
    cmdOK.setEnabled(enable);
}

void MainFormDlg::forgetIrRate() {
    // The pointer is null when no owner has set it, and there is then nothing to forget.
    if (rememberedIrRate) *rememberedIrRate = 0;
}

void MainFormDlg::browse() {
    const int type = std::clamp(cmbFileType.ListIndex(), 0, 1);
    const std::string ext = type == TboFile ? "TBO" : "TMX";
    dlgFile.Filter = kFilter;
    // Filter entries count from 1 and the combo box from 0, so ".TBO file" at index 1 becomes
    // filter 2.
    dlgFile.FilterIndex = type + 1;
    dlgFile.DefaultExt = ext;
    dlgFile.Flags = forms::CommonDialog::HideReadOnly | forms::CommonDialog::FileMustExist |
                    forms::CommonDialog::PathMustExist;
    const std::filesystem::path current = platform::codepage::pathFromText(txtFileName.Text());
    std::error_code ec;
    // A file that exists and is not empty opens the dialog in its folder. Otherwise the box is
    // cleared and a default name such as "Quenby.TMX" in the program folder is offered. The
    // error_code forms report a bad path without throwing.
    if (!current.empty() && std::filesystem::is_regular_file(current, ec) && std::filesystem::file_size(current, ec) > 0) {
        dlgFile.FileName.clear();
        dlgFile.InitDir = current.parent_path().string();
    } else {
        txtFileName.setText("");
        dlgFile.InitDir = platform::folders::programDir().string();
        dlgFile.FileName = (platform::folders::programDir() / ("Quenby." + ext)).string();
    }
    // Cancelling leaves the box as the step above left it: unchanged for a usable file, empty
    // otherwise.
    if (!dlgFile.ShowOpen()) return;
    txtFileName.setText(forms::utf8::substr(dlgFile.FileName, 0, 255));
    // The file type follows the filter the user chose.
    cmbFileType.setListIndex(dlgFile.FilterIndex == 2 ? TboFile : TmxFile);
}

void MainFormDlg::accept() {
    // Both number boxes are settled before any text is read, because the user can press OK with a
    // half-typed or emptied box.
    forms::SettleNumberBox(txtComPort, kComPortRule);
    forms::SettleNumberBox(txtPortNumber, kPortRule);
    const bool network = cmbCommType.ListIndex() == TcpIp;
    // Refused before anything is stored, so the dialog stays open and neither the settings nor the
    // file change. Serial types skip the check, since the address is not used for them.
    if (network && !validTargetIp(txtTargetIp.Text())) {
        showResult(-150);
        txtTargetIp.setText("");
        return;
    }
    Settings s = settings;
    s.programPath = forms::utf8::substr(txtFileName.Text(), 0, 255);
    s.commType = std::clamp(cmbCommType.ListIndex(), 0, 2);
    // atoi gives 0 for an empty text, which the clamp raises to 1.
    s.comPort = std::clamp(std::atoi(txtComPort.Text().c_str()), 1, 255);
    s.rateIndex = std::clamp(cmbBaudRate.ListIndex(), 0, 4);
    s.targetIp = txtTargetIp.Text().substr(0, 15);
    s.port = std::clamp(std::atoi(txtPortNumber.Text().c_str()), 1, 65535);
    s.fileType = std::clamp(cmbFileType.ListIndex(), 0, 1);
    // Stored before the file is written, so a failed save costs only the remembered values and the
    // transfer still runs with what the user chose.
    settings = s;
    std::string error;
    if (!settingsFile.empty() && !saveSettings(settingsFile, s, &error))
        std::fprintf(stderr, "quenby: %s\n", error.c_str());
    // Must be set before Hide(), which ends the modal showing and lets the main loop read it.
    ok = true;
    Hide();
}

ProgressDlg::ProgressDlg() {
    setName("ProgressDlg");
    setCaption("Progress");
    setGeometry(px(0, 0, 296, 96));
    lblText.setCaption("Downloading...");
    pbProgress.setMin(0);
    pbProgress.setMax(100);
    setWindowStyle({.frameless = false, .alwaysOnTop = true, .noActivate = false});
}

// The clamp keeps the value within the bar's 0 to 100, whatever the transfer reports.
void ProgressDlg::setPercent(int percent) { pbProgress.setValue(std::clamp(percent, 0, 100)); }

// Shows only a text, with no measure of progress: App::attempt() shows it when the erase starts
// and hides it when it ends.
EraseDlg::EraseDlg() {
    setName("EraseDlg");
    setCaption("Erase");
    setGeometry(px(0, 0, 296, 80));
    lblText.setCaption("Erasing flash memory...");
    setWindowStyle({.frameless = false, .alwaysOnTop = true, .noActivate = false});
}

} // namespace quenby
