#pragma once
// The windows of the two download commands: the link dialog "Download Properties", the progress
// dialog (with the address of the terminal that connected over TCP), the erase notice, the retry
// question and the messages, each in the edition's words. The download driver runs the transfer
// and talks to these through ::download::Events.
#include <memory>
#include <optional>
#include <string>

#include "emucfg/core/edition.h"
#include "emucfg/download/driver.h"
#include "platform/forms/forms.h"
#include "tools/download/core/policy.h"

namespace emucfg::ui {

// LinkChoice, ComPortIndex and BaudChoice.
enum LinkChoice : int { kLinkCradleIr = 0, kLinkRs232 = 1, kLinkIrda = 2, kLinkRf = 3 };
struct DownloadChoice {
    int link = kLinkCradleIr;
    int comPort = 0;   // COM1..COM9
    int baud = 0;      // 115200, 57600, 38400, 9600
    bool operator==(const DownloadChoice&) const = default;
};
inline constexpr int kBaudRates[] = {115200, 57600, 38400, 9600};

class DownloadDlg : public forms::Form {
public:
    DownloadDlg();
    // Presets the combos; OK leaves the user's choice in `choice` and sets Ret.
    void preset(const DownloadChoice& c);
    DownloadChoice choice;
    bool Ret = false;

private:
    forms::Label& label1_ = add<forms::Label>("label1", {240, 300, 1500, 255});
    forms::ComboBox& combo1_ = add<forms::ComboBox>("combo1", {1800, 240, 2160, 315});
    forms::Label& label2_ = add<forms::Label>("label2", {240, 780, 1500, 255});
    forms::ComboBox& combo2_ = add<forms::ComboBox>("combo2", {1800, 720, 2160, 315});
    forms::Label& label3_ = add<forms::Label>("label3", {240, 1260, 1500, 255});
    forms::ComboBox& combo3_ = add<forms::ComboBox>("combo3", {1800, 1200, 2160, 315});
    forms::CommandButton& ok_ = add<forms::CommandButton>("button1", {4200, 240, 1200, 375});
    forms::CommandButton& cancel_ = add<forms::CommandButton>("button2", {4200, 720, 1200, 375});
};

// The link dialog with its presets: the link and the rate from the record's download port and baud
// codes, COM1. false on Cancel.
bool ShowDownloadDlg(DownloadChoice& choice);

// "Progress": "Downloading...", the bar at x 14, half the client height, client width - 28, 20 high,
// and, over TCP, the terminal's address.
class ProgressDlg : public forms::Form {
public:
    ProgressDlg();
    void start(int range, const std::string& peer);
    void setProgress(int value);
    forms::ProgressBar& bar() const { return bar_; }

private:
    forms::Label& label1_ = add<forms::Label>("label1", {210, 150, 4200, 255});
    forms::ProgressBar& bar_ = add<forms::ProgressBar>("progress1", {210, 600, 4200, 300});
    forms::Label& label2_ = add<forms::Label>("label2", {210, 1020, 4200, 255});
};

class EraseDlg : public forms::Form {
public:
    EraseDlg();

private:
    forms::Label& label1_ = add<forms::Label>("label1", {240, 300, 3600, 255});
};

// The driver's windows for one command: the progress while blocks go out (range 598 / 597 for the
// settings of the TN5250 / VT edition, 100 for a program), the erase notice, the messages.
class DownloadWindows {
public:
    DownloadWindows(int range, std::string peer = {});
    ~DownloadWindows();
    ::download::Events events();
    ProgressDlg& progress() { return progress_; }
    EraseDlg& erase() { return erase_; }

private:
    int range_;
    std::string peer_;
    ProgressDlg progress_;
    EraseDlg erase_;
};

// The messages of the driver: exclamation icon, the caption the text comes with.
void ShowDownloadMessage(const ::download::Message& m);
// "Downloaded completely!" (caption "Download").
void ShowDownloadComplete();
// "Failed to download, would you like to retry?": caption "Download" on a serial link; on TCP
// "Error" in the TN5250 edition, "Download" in the VT one. true for Yes.
bool AskDownloadRetry(EditionKind edition, bool tcp);
// The program file of command 1220 (".TMX"); nothing on Cancel.
std::optional<std::string> ChooseProgramFile();

// The driver's user interface on these windows: the dialogs and boxes above, one DownloadWindows
// per attempt, and the forms layer's wait pump while a worker runs.
class WindowDownloadUi final : public ::emucfg::download::DownloadUi {
public:
    ~WindowDownloadUi() override;
    std::optional<std::string> chooseProgramFile() override;
    std::optional<::emucfg::download::LinkSelection> chooseLink() override;
    void showMessage(const ::download::Message& message) override;
    bool askRetry(const ::download::Message& question) override;
    void attemptStarting(int range, const std::string& peer) override;
    void transferStarting() override;
    void progress(int value) override;
    void eraseStarted() override;
    void eraseEnded() override;
    void attemptEnded() override;
    void pump() override;

private:
    std::unique_ptr<DownloadWindows> windows_;
    ::download::Events events_;
};

// Runs command 1210 or 1220 through the driver on the windows above: what the programs install
// with SetDownloadDriver. `setup` tells the driver its links (tests).
int RunDownloadCommand(int command, const ::emucfg::download::DriverSetup& setup = {});

} // namespace emucfg::ui
