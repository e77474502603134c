/*
 * Builds the windows a download shows and ties them to the driver through callbacks.
 * RunDownloadCommand gives the driver a WindowDownloadUi; attemptStarting creates that attempt's
 * DownloadWindows and keeps the Events made from it. The erase, transfer and progress calls are
 * forwarded to those callbacks and do nothing outside an attempt. The callbacks hold a pointer to
 * the DownloadWindows, so the two are replaced and dropped together.
 */
#include "emucfg/ui/downloaddialogs.h"

#include <algorithm>

#include "emucfg/core/accessors.h"
#include "emucfg/core/state.h"
#include "platform/forms/services.h"

namespace emucfg::ui {

DownloadDlg::DownloadDlg() {
    setName("DownloadDlg");
    setCaption("Download Properties");
    Move(0, 0, 5640, 1920);
    label1_.setCaption("&Download via :");
    label2_.setCaption("&COM port :");
    label3_.setCaption("&Baur rate :");
    for (auto* c : {&combo1_, &combo2_, &combo3_}) c->setStyle(forms::ComboBox::DropDownList);
    // The dialog's result is made of list indexes, so the order of these items is part of the
    // interface: "57600 bps" is index 1, the same place as in kBaudRates. The link items follow
    // LinkChoice in the same way.
    for (const char* s : {"Cradle-IR", "RS-232", "IrDA", "RF"}) combo1_.AddItem(s);
    for (int i = 1; i <= 9; ++i) combo2_.AddItem("COM" + std::to_string(i));
    for (const char* s : {"115200 bps", "57600 bps", "38400 bps", "9600 bps"}) combo3_.AddItem(s);
    ok_.setCaption("OK");
    ok_.setDefault(true);
    cancel_.setCaption("Cancel");
    cancel_.setCancel(true);
    ok_.Click = [this] {
        choice = {combo1_.ListIndex(), combo2_.ListIndex(), combo3_.ListIndex()};
        Ret = true;
        // Hide ends the modal Show but keeps the form alive, so ShowDownloadDlg can still read Ret
        // and choice before it unloads the form.
        Hide();
    };
    cancel_.Click = [this] {
        Ret = false;
        Hide();
    };
}

void DownloadDlg::preset(const DownloadChoice& c) {
    choice = c;
    // Starts as not accepted, so a dialog that ends without OK counts as cancelled.
    Ret = false;
    // A code outside the list picks the nearest entry: 7 selects item 3. Only the combo is
    // limited; `choice` holds the raw code until OK replaces it with the indexes.
    combo1_.setListIndex(std::clamp(c.link, 0, 3));
    combo2_.setListIndex(std::clamp(c.comPort, 0, 8));
    combo3_.setListIndex(std::clamp(c.baud, 0, 3));
}

bool ShowDownloadDlg(DownloadChoice& choice) {
    DownloadDlg dlg;
    forms::Load(dlg);
    const ConfiguratorState& s = State();
    dlg.preset({DownloadPortCode(s), 0, DownloadBaudCode(s)});
    dlg.Show(forms::Modal);
    const bool ok = dlg.Ret;
    // The caller's value changes only on OK; on Cancel it stays as it was passed in.
    if (ok) choice = dlg.choice;
    forms::Unload(dlg);
    return ok;
}

ProgressDlg::ProgressDlg() {
    setName("ProgressDlg");
    setCaption("Progress");
    Move(0, 0, 4620, 1500);
    label1_.setCaption("Downloading...");
    // The bar as the driver lays it out: x 14, half the client height, width - 28, 20 high (pixels).
    bar_.Move(14 * 15, Height() / 2, Width() - 28 * 15, 20 * 15);
    // Placed from the bar's computed position, because the bar has just been moved away from the
    // place given in its declaration.
    label2_.setTop(bar_.Top() + bar_.Height() + 60);
}

void ProgressDlg::start(int range, const std::string& peer) {
    bar_.setMin(0);
    bar_.setValue(0);
    // The maximum is at least 1, so a range of 0 or less still leaves the bar a span above its
    // minimum.
    bar_.setMax(std::max(range, 1));
    label2_.setCaption(peer.empty() ? std::string() : "Terminal: " + peer);
    label2_.setVisible(!peer.empty());
}

// With a range of 598, a report of 600 leaves the bar at 598.
void ProgressDlg::setProgress(int value) { bar_.setValue(std::clamp(value, bar_.Min(), bar_.Max())); }

EraseDlg::EraseDlg() {
    setName("EraseDlg");
    setCaption("Download");
    Move(0, 0, 4080, 1080);
    label1_.setCaption("Erasing flash memory...");
}

namespace {
// Lets a shown or changed window paint; never user input (no second command during a download).
void repaint() {
    // The pump is optional; with none installed this does nothing.
    if (const auto& p = forms::WaitPump()) p();
}
} // namespace

// The range and the peer are only stored here. The progress window takes them when
// transferStarting fires, which can come after an erase.
DownloadWindows::DownloadWindows(int range, std::string peer) : range_(range), peer_(std::move(peer)) {}

DownloadWindows::~DownloadWindows() {
    forms::Unload(progress_);
    forms::Unload(erase_);
}

::download::Events DownloadWindows::events() {
    ::download::Events e;
    e.eraseStarted = [this] {
        erase_.Show();
        repaint();
    };
    e.eraseEnded = [this] { erase_.Hide(); };
    e.transferStarting = [this] {
        progress_.start(range_, peer_);
        progress_.Show();
        repaint();
    };
    e.progress = [this](int value) {
        progress_.setProgress(value);
        repaint();
    };
    // A failure can come during the erase or the transfer, so both windows are hidden before the
    // modal box opens.
    e.failed = [this](const ::download::Message& m) {
        progress_.Hide();
        erase_.Hide();
        ShowDownloadMessage(m);
    };
    return e;
}

void ShowDownloadMessage(const ::download::Message& m) {
    forms::MsgBox(m.text, forms::mb::OKOnly | forms::mb::Exclamation, m.caption);
}

void ShowDownloadComplete() { ShowDownloadMessage({"Downloaded completely!", "Download"}); }

bool AskDownloadRetry(EditionKind edition, bool tcp) {
    const ::download::Message q = ::emucfg::download::retryQuestion(edition, tcp);
    return forms::MsgBox(q.text, forms::mb::YesNo | forms::mb::Question, q.caption) == forms::mb::Yes;
}

std::optional<std::string> ChooseProgramFile() {
    forms::CommonDialog dialog;
    dialog.Filter = "Absolute object programs {*.TMX}|*.TMX";
    dialog.DefaultExt = "TMX";
    dialog.Flags = forms::CommonDialog::FileMustExist | forms::CommonDialog::HideReadOnly;
    if (!dialog.ShowOpen()) return std::nullopt;
    return dialog.FileName;
}

WindowDownloadUi::~WindowDownloadUi() = default;

std::optional<std::string> WindowDownloadUi::chooseProgramFile() { return ChooseProgramFile(); }

std::optional<::emucfg::download::LinkSelection> WindowDownloadUi::chooseLink() {
    DownloadChoice c;
    if (!ShowDownloadDlg(c)) return std::nullopt;
    return ::emucfg::download::LinkSelection{c.link, c.comPort, c.baud};
}

void WindowDownloadUi::showMessage(const ::download::Message& message) {
    // Between attempts there are no windows to take down, and the message is shown directly.
    if (windows_ && events_.failed) {
        events_.failed(message);   // takes the attempt's windows down first
        return;
    }
    ShowDownloadMessage(message);
}

bool WindowDownloadUi::askRetry(const ::download::Message& q) {
    return forms::MsgBox(q.text, forms::mb::YesNo | forms::mb::Question, q.caption) == forms::mb::Yes;
}

void WindowDownloadUi::attemptStarting(int range, const std::string& peer) {
    windows_ = std::make_unique<DownloadWindows>(range, peer);
    // Must follow the line above at once: the old callbacks point into the DownloadWindows that
    // the assignment has just destroyed.
    events_ = windows_->events();
}

void WindowDownloadUi::transferStarting() {
    if (windows_) events_.transferStarting();
}

void WindowDownloadUi::progress(int value) {
    if (windows_) events_.progress(value);
}

void WindowDownloadUi::eraseStarted() {
    if (windows_) events_.eraseStarted();
}

void WindowDownloadUi::eraseEnded() {
    if (windows_) events_.eraseEnded();
}

void WindowDownloadUi::attemptEnded() {
    // Callbacks go first, so none is left pointing at windows that no longer exist.
    events_ = {};
    windows_.reset();
}

void WindowDownloadUi::pump() {
    if (const auto& p = forms::WaitPump()) p();
}

int RunDownloadCommand(int command, const ::emucfg::download::DriverSetup& setup) {
    // Lives on the stack for the whole command, so windows still held when the driver returns are
    // unloaded with it.
    WindowDownloadUi ui;
    return ::emucfg::download::DownloadToTerminal(command, ui, setup);
}

} // namespace emucfg::ui
