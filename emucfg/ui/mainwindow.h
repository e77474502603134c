#pragma once
// The configurator's main window, both editions: menu, toolbar with the model combo, status bar,
// the settings summary tree and the place of the host session view ("Client"), which the host
// session fills. Every command works on the one settings record of State().
//
// Controls are named by kind and id: menu items "menu1010" ..., the toolbar "toolbar1" (buttons
// keyed by command id), the combo "combo1810", the tree "tree1", the status bar "status101" and
// the view's place "Client".
#include <filesystem>
#include <functional>
#include <string>

#include "emucfg/core/screens.h"
#include "emucfg/core/summary.h"
#include "platform/forms/forms.h"

namespace emucfg::ui {

// Command ids (also the string ids of their status-bar texts).
enum Command : int {
    kCmdNew = 1010,
    kCmdOpen = 1020,
    kCmdSave = 1030,
    kCmdSaveAs = 1040,
    kCmdExit = 1090,
    kCmdConfigure = 1110,
    kCmdDownloadSettings = 1210,
    kCmdDownloadProgram = 1220,
    kCmdCapture = 1310,
    kCmdStartCapture = 1320,
    kCmdStopCapture = 1330,
    kCmdConnect = 1340,
    kCmdDisconnect = 1350,
    kCmdModel = 1810,
    kCmdAbout = 1910,
};

// The download driver of the two transfer commands (1210, 1220). Programs install the real one;
// tests install a double. Without one the commands do nothing.
using DownloadDriver = std::function<int(int command)>;
DownloadDriver SetDownloadDriver(DownloadDriver driver);
int DownloadToTerminal(int command);

// The host session as the window uses it; the host session windows fill these in.
struct HostSessionHooks {
    // Connects (asking for the host as the session does); true when a session runs.
    std::function<bool()> connect;
    // Ends the session.
    std::function<void()> disconnect;
    // The screen the session shows now (nullptr when there is none).
    std::function<const ScreenSnapshotSource*()> screen;
};

// The About box, modal over the main window.
class AboutBox : public forms::Form {
public:
    AboutBox();
    int Result = 0;

private:
    forms::Label& label101_ = add<forms::Label>("label101", {840, 240, 4800, 285});
    forms::Label& label102_ = add<forms::Label>("label102", {840, 600, 4800, 285});
    forms::CommandButton& ok_ = add<forms::CommandButton>("button1", {2040, 1080, 1200, 375});
    forms::CommandButton& cancel_ = add<forms::CommandButton>("button2", {3360, 1080, 1200, 375});
};
// "%s(%s)" of the edition's product text and the version.
std::string AboutProductLine();
int ShowAboutBox();

class MainWindow : public forms::Form {
public:
    MainWindow();

    // The session-log folder (TN5250 only; empty in the VT edition), made at start-up.
    const std::filesystem::path& sessionLogFolder() const { return logFolder_; }

    // Start-up after the window is shown: the About box over it.
    void startUp();

    // A command as the menu, the toolbar or an accelerator runs it.
    void runCommand(int id);

    void SetConnectionCommandState(bool disconnected);
    void SetCaptureCommandState(bool idle);
    // Rebuilds the summary tree from the record.
    void rebuildSummary();

    HostSessionHooks session;
    int CaptureCount = 0;

    forms::MenuItem& menuItem(int id) const;
    int toolbarIndex(int id) const; // 1-based button index of a command; 0 when it has none
    forms::Toolbar& toolbar() const { return toolbar_; }
    forms::ComboBox& modelCombo() const { return combo_; }
    forms::TreeView& tree() const { return tree_; }
    forms::StatusBar& statusBar() const { return status_; }
    forms::PictureBox& client() const { return client_; }

private:
    forms::MenuItem& menuFile_ = add<forms::MenuItem>("menuFile");
    forms::MenuItem& menuUtilities_ = add<forms::MenuItem>("menuUtilities");
    forms::MenuItem& menuTelnet_ = add<forms::MenuItem>("menuTelnet");
    forms::MenuItem& menuHelp_ = add<forms::MenuItem>("menuHelp");
    forms::Toolbar& toolbar_ = add<forms::Toolbar>("toolbar1", {0, 0, 0, 420});
    forms::ComboBox& combo_ = add<forms::ComboBox>("combo1810", {4050, 15, 1950, 3000}, toolbar_);
    forms::TreeView& tree_ = add<forms::TreeView>("tree1");
    forms::PictureBox& client_ = add<forms::PictureBox>("Client");
    forms::StatusBar& status_ = add<forms::StatusBar>("status101", {0, 0, 0, 330});
    std::filesystem::path logFolder_;

    void addItem(forms::MenuItem& menu, int id, const std::string& caption, forms::Shortcut shortcut = {});
    void addSeparator(forms::MenuItem& menu);
    void setCommandEnabled(int id, bool enabled);
    void layout();
    void showStatus(const std::string& text);
    bool refuseWithoutModel();
    // "Save the program ?" when the document changed: false when the command must stop.
    bool askToSave();
    void selectModelInCombo();
    void onModelChosen();

    void cmdNew();
    void cmdOpen();
    void cmdSave(bool as);
    void cmdConfigure();
    void cmdStartCapture();
    void cmdCapture();
    void cmdStopCapture();
    void cmdConnect();
    void cmdDisconnect();
};

// The tree's lines under `tree` (the tree is cleared first).
void ShowSummary(forms::TreeView& tree, const std::vector<SummaryNode>& nodes);

} // namespace emucfg::ui
