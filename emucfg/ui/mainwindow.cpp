/*
 * Builds the configurator's main window and carries out its commands. Menu items, toolbar buttons
 * and the model combo all end in runCommand(), which picks the handler by command id; the handlers
 * change the record of State() or show a dialog, then bring the tree, the combo and the enabled
 * commands back in line with it. The session hooks supply connecting, disconnecting and the
 * current screen, and the tree and the session view take turns in the same area. The constructor
 * only wires things up: the record is reset in Load, and startUp() comes after the window is
 * shown.
 */
#include "emucfg/ui/mainwindow.h"

#include <system_error>

#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/documentcommands.h"
#include "emucfg/ui/sheet.h"
#include "platform/core/codepage.h"
#include "platform/core/folders.h"
#include "platform/forms/desktop.h"
#include "platform/forms/services.h"

namespace emucfg::ui {
namespace {

// The driver sits in a function-local static, so it is constructed at first use whatever the order
// in which other globals are initialised. It stays empty until one is installed.
DownloadDriver& driver() {
    static DownloadDriver d;
    return d;
}

bool isVt() { return State().edition.kind == EditionKind::VT; }

// Form coordinates are in twips, so pixel distances are multiplied by this: 2 pixels are 30 twips.
constexpr int kPixel = 15; // twips

} // namespace

// Hands back the driver that was installed before, so a caller can put it back later. The
// moved-from object is assigned again at once and is not used in between.
DownloadDriver SetDownloadDriver(DownloadDriver d) {
    DownloadDriver previous = std::move(driver());
    driver() = std::move(d);
    return previous;
}

// The result is 0 when no driver is installed, so a caller can't tell that from a driver that
// returns 0.
int DownloadToTerminal(int command) { return driver() ? driver()(command) : 0; }

// ---- About box ------------------------------------------------------------------------------

std::string AboutProductLine() {
    // The 5250 text ends in a space and the VT text does not: with a version text of 1.0 the lines
    // end in "5250 (1.0)" and "VT(1.0)".
    const std::string product = isVt() ? "Emulation Loomcraft For VT" : "Emulation Loomcraft For 5250 ";
    return product + "(" + LoadResourceText(4002) + ")";
}

AboutBox::AboutBox() {
    setName("AboutBox");
    setCaption("The Emulation Loomcraft");
    Move(0, 0, 5880, 1800);
    label101_.setCaption(AboutProductLine());
    label102_.setCaption(LoadResourceText(4003));
    ok_.setCaption("OK");
    ok_.setDefault(true);
    cancel_.setCaption("Cancel");
    cancel_.setCancel(true);
    // The buttons hide the box instead of unloading it, so Result can still be read once the modal
    // Show() returns; ShowAboutBox() unloads it after that.
    ok_.Click = [this] {
        Result = 1;
        Hide();
    };
    cancel_.Click = [this] {
        Result = 0;
        Hide();
    };
}

int ShowAboutBox() {
    AboutBox box;
    box.Show(forms::Modal);
    const int result = box.Result;
    forms::Unload(box);
    return result;
}

// ---- main window ----------------------------------------------------------------------------

MainWindow::MainWindow() {
    // The edition is read once here, so captions, separators and shortcuts are fixed for the life
    // of the window.
    const bool vt = isVt();
    setName("MainWindow");
    // Boxes that name no title of their own carry the program's.
    forms::setAppTitle(LoadResourceText(1001));
    setCaption(LoadResourceText(1002));
    // The window starts 15 pixels from the left and the top. Taking 30 pixels off the width leaves
    // 15 free on the right; taking 60 off the height leaves 45 free below.
    Move(15 * kPixel, 15 * kPixel, forms::Screen::Width() - 30 * kPixel, forms::Screen::Height() - 60 * kPixel);

    menuFile_.setCaption("&File");
    addItem(menuFile_, kCmdNew, "&New", {'N', forms::CtrlMask});
    addItem(menuFile_, kCmdOpen, "&Open...", {'O', forms::CtrlMask});
    addItem(menuFile_, kCmdSave, "&Save", {'S', forms::CtrlMask});
    addItem(menuFile_, kCmdSaveAs, "Save &As...");
    addSeparator(menuFile_);
    // Alt+F4 is the window frame's own; the menu only shows it.
    addItem(menuFile_, kCmdExit, "&Exit", {forms::key::F1 + 3, forms::AltMask, true});

    menuUtilities_.setCaption("&Utilities");
    addItem(menuUtilities_, kCmdConfigure, "&Configure...", {'C', forms::CtrlMask});
    if (vt) addSeparator(menuUtilities_);
    addItem(menuUtilities_, kCmdDownloadSettings, vt ? "&Download Settings..." : "&Download settings...",
            {'D', forms::CtrlMask});
    // The TN5250 edition shows Ctrl+P but has no accelerator for it.
    addItem(menuUtilities_, kCmdDownloadProgram, "Download &Program...", {'P', forms::CtrlMask, !vt});

    menuTelnet_.setCaption("&Telnet");
    addItem(menuTelnet_, kCmdConnect, "Connect...");
    addItem(menuTelnet_, kCmdDisconnect, "Disconnect");
    addSeparator(menuTelnet_);
    addItem(menuTelnet_, kCmdStartCapture, "Start Capture...");
    addItem(menuTelnet_, kCmdCapture, "Capture");
    addItem(menuTelnet_, kCmdStopCapture, "Stop Capture");

    menuHelp_.setCaption("&Help");
    addItem(menuHelp_, kCmdAbout, vt ? "About &TolvexNet..." : "About &Emulation Loomcraft...");

    // A 0 stands for a separator. Separators take up a button index too, so New, the first
    // command, is button 2.
    const int buttons[] = {0, kCmdNew, kCmdOpen, kCmdSave, 0, kCmdConfigure, kCmdDownloadSettings, 0,
                           kCmdConnect, kCmdDisconnect, 0, kCmdStartCapture, kCmdCapture, kCmdStopCapture};
    for (int id : buttons) {
        if (id == 0) {
            toolbar_.Add("", "", forms::Toolbar::Separator);
            continue;
        }
        // The tooltip's string id is the command id plus 1000, so New (1010) uses 2010; the plain
        // id is the status text.
        const std::string tip = LoadResourceText(id + 1000);
        toolbar_.Add(std::to_string(id), tip, forms::Toolbar::Default, tip);
    }
    // The key is the command id as decimal text, as given to Add() above, which lets std::stoi
    // turn it back into the id.
    toolbar_.ButtonClick = [this](int, const std::string& key) { runCommand(std::stoi(key)); };

    combo_.setStyle(forms::ComboBox::DropDownList);
    // The prompt takes index 0, so that the list index of every later entry equals its model
    // number. selectModelInCombo() and onModelChosen() depend on this.
    combo_.AddItem("Select Product");
    const ConfiguratorState& s = State();
    for (int m = 1; m <= ModelCount(s); ++m) combo_.AddItem(platform::codepage::toUtf8(ModelName(s, m)));
    combo_.Click = [this] { runCommand(kCmdModel); };
    combo_.GotFocus = [this] {
        if (isVt()) showStatus(LoadResourceText(kCmdModel));
    };

    tree_.setFontName("Monospace");
    client_.setVisible(false);
    client_.setBackColor(forms::color::White);
    status_.setSimple(true);

    // The record is reset to model 0 before the tree and the combo are filled, as both read it.
    // Model 0 means none chosen, which leaves the combo on its prompt.
    Load = [this] {
        ConfiguratorState& st = State();
        st.DocumentName.clear();
        st.DocumentChanged = false;
        ResetSettingsToDefaults(st, 0);
        rebuildSummary();
        selectModelInCombo();
        SetConnectionCommandState(true);
        layout();
    };
    Resize = [this] { layout(); };
    // While a session is shown, coming back to the window returns the focus to the view, so that
    // typing reaches the host.
    Activate = [this] {
        if (client_.Visible()) client_.SetFocus();
    };
    QueryUnload = [this](bool& cancel, int) {
        // The VT edition asks only with a model chosen.
        if (isVt() && State().byte(Field::TerminalModel) == 0) return;
        if (!askToSave()) cancel = true;
    };
}

// The error_code overload does not throw when the folder can't be made, so start-up still goes on
// to the About box.
void MainWindow::startUp() {
    if (!isVt()) {
        // The session log of the host session goes here.
        logFolder_ = platform::folders::userDir("emucfg-tn") / "Logs";
        std::error_code ec;
        std::filesystem::create_directories(logFolder_, ec);
    }
    ShowAboutBox();
}

// The name built from the id is what menuItem() looks up later. The handlers capture the id by
// value, so each item keeps its own. A shortcut with key code 0 means none.
void MainWindow::addItem(forms::MenuItem& menu, int id, const std::string& caption, forms::Shortcut shortcut) {
    auto& item = add<forms::MenuItem>("menu" + std::to_string(id), {}, menu);
    item.setCaption(caption);
    if (shortcut.keyCode) item.setShortcut(shortcut);
    item.Click = [this, id] { runCommand(id); };
    item.Highlight = [this, id] { showStatus(LoadResourceText(id)); };
}

// The number of items already in the menu plus the menu's own name keeps separator names apart:
// after New, Open, Save and Save As it is "menuSeparator4menuFile".
void MainWindow::addSeparator(forms::MenuItem& menu) {
    auto& sep = add<forms::MenuItem>("menuSeparator" + std::to_string(menu.items().size()) + menu.Name(), {}, menu);
    sep.setCaption("-");
}

forms::MenuItem& MainWindow::menuItem(int id) const { return get<forms::MenuItem>("menu" + std::to_string(id)); }

int MainWindow::toolbarIndex(int id) const {
    const std::string key = std::to_string(id);
    for (int i = 1; i <= toolbar_.Count(); ++i)
        if (toolbar_.Buttons(i).key == key) return i;
    return 0;
}

// Keeps menu item and toolbar button in step. Index 0 means the command has no button, and then
// just the menu item changes.
void MainWindow::setCommandEnabled(int id, bool enabled) {
    menuItem(id).setEnabled(enabled);
    if (int i = toolbarIndex(id)) toolbar_.setButtonEnabled(i, enabled);
}

// When connected, this enables all three capture commands at once, so cmdConnect() calls
// SetCaptureCommandState() afterwards to leave only Start Capture available.
void MainWindow::SetConnectionCommandState(bool disconnected) {
    setCommandEnabled(kCmdConnect, disconnected);
    for (int id : {kCmdDisconnect, kCmdStartCapture, kCmdCapture, kCmdStopCapture}) setCommandEnabled(id, !disconnected);
}

void MainWindow::SetCaptureCommandState(bool idle) {
    setCommandEnabled(kCmdStartCapture, idle);
    setCommandEnabled(kCmdCapture, !idle);
    setCommandEnabled(kCmdStopCapture, !idle);
}

void MainWindow::layout() {
    const int top = toolbar_.Height() + 2 * kPixel;
    const int width = ScaleWidth();
    // A window lower than its toolbar and status bar would give a negative height, so it stops at
    // 0.
    const int height = std::max(0, ScaleHeight() - top - status_.Height());
    toolbar_.Move(0, 0, width, toolbar_.Height());
    tree_.Move(0, top, width, height);
    client_.Move(0, top, width, height);
}

void MainWindow::showStatus(const std::string& text) { status_.setSimpleText(text); }

void MainWindow::rebuildSummary() { ShowSummary(tree_, BuildSettingsSummary(State())); }

// A model number beyond the list falls back to the prompt at index 0.
void MainWindow::selectModelInCombo() {
    const int model = State().byte(Field::TerminalModel);
    combo_.setListIndex(model < combo_.ListCount() ? model : 0);
}

// True means refused: the message has been shown and the caller must stop.
bool MainWindow::refuseWithoutModel() {
    if (State().byte(Field::TerminalModel) != 0) return false;
    forms::MsgBox("Please select product !!", forms::mb::OKOnly | forms::mb::Exclamation, Caption());
    combo_.SetFocus();
    return true;
}

// Answering No returns true but leaves DocumentChanged set. If the file dialog of cmdOpen() is
// then cancelled, the edits still count as unsaved.
bool MainWindow::askToSave() {
    if (!State().DocumentChanged) return true;
    const int answer = forms::MsgBox("Save the program ?", forms::mb::YesNoCancel | forms::mb::Exclamation, Caption());
    if (answer == forms::mb::Cancel) return false;
    // A save the user asked for that fails or is cancelled stops the command: the edits are kept.
    if (answer == forms::mb::Yes) return SaveSettingsDocument() == 1;
    return true;
}

void MainWindow::runCommand(int id) {
    showStatus(LoadResourceText(id));
    switch (id) {
    case kCmdNew: cmdNew(); break;
    case kCmdOpen: cmdOpen(); break;
    case kCmdSave: cmdSave(false); break;
    case kCmdSaveAs: cmdSave(true); break;
    // Returns at once, so nothing below touches the window after it was asked to close.
    case kCmdExit: userClose(); return;
    case kCmdConfigure:
        if (!refuseWithoutModel()) cmdConfigure();
        break;
    case kCmdDownloadSettings:
        if (!refuseWithoutModel()) DownloadToTerminal(kCmdDownloadSettings);
        break;
    case kCmdDownloadProgram: DownloadToTerminal(kCmdDownloadProgram); break;
    // Both capture commands leave a message of their own in the status bar; returning here keeps
    // the VT edition from clearing it below.
    case kCmdStartCapture: cmdStartCapture(); return;
    case kCmdCapture: cmdCapture(); return;
    case kCmdStopCapture: cmdStopCapture(); break;
    case kCmdConnect: cmdConnect(); break;
    case kCmdDisconnect: cmdDisconnect(); break;
    case kCmdModel: onModelChosen(); break;
    case kCmdAbout: ShowAboutBox(); break;
    default: break;
    }
    if (isVt()) showStatus({});
}

void MainWindow::cmdNew() {
    if (refuseWithoutModel()) return;
    if (!askToSave()) return;
    ConfiguratorState& s = State();
    s.DocumentName.clear();
    s.DocumentChanged = false;
    // The current model is passed on, so New gives that model's defaults and keeps the choice of
    // product.
    ResetSettingsToDefaults(s, s.byte(Field::TerminalModel));
    cmdConfigure();
}

void MainWindow::cmdOpen() {
    if (!askToSave()) return;
    // The name and the changed flag change only once a file was read.
    if (OpenSettingsDocument() != 1) return;
    selectModelInCombo();
    rebuildSummary();
    cmdConfigure();
}

void MainWindow::cmdSave(bool as) {
    if (refuseWithoutModel()) return;
    // Only a result of 1 counts as saved; after a failed or cancelled save the document stays
    // marked as changed.
    if ((as ? SaveSettingsDocumentAs() : SaveSettingsDocument()) == 1) State().DocumentChanged = false;
}

void MainWindow::cmdConfigure() {
    const int result = ShowSettingsSheet();
    // The VT edition rebuilds the summary only after OK.
    if (!isVt() || result > 0) rebuildSummary();
}

void MainWindow::cmdStartCapture() {
    if (!CreateCaptureFile()) return;
    CaptureCount = 0;
    SetCaptureCommandState(false);
    showStatus("Ready to capture");
}

void MainWindow::cmdCapture() {
    // Only screens written whole are counted; a failed write says so.
    const ScreenSnapshotSource* screen = session.screen ? session.screen() : nullptr;
    if (!screen || !AppendCaptureScreen(*screen)) {
        forms::MsgBox("Write file failed !!", forms::mb::OKOnly | forms::mb::Exclamation, "Error");
        return;
    }
    ++CaptureCount;
    showStatus("Captured : " + std::to_string(CaptureCount) + " screens");
}

void MainWindow::cmdStopCapture() {
    CaptureCount = 0;
    CloseCaptureFile();
    SetCaptureCommandState(true);
    showStatus({});
}

// Nothing changes in the window until the hook reports a running session. The view is made visible
// before it gets the focus, since a hidden control can't take it.
void MainWindow::cmdConnect() {
    if (!session.connect || !session.connect()) return;
    client_.setVisible(true);
    tree_.setVisible(false);
    SetConnectionCommandState(false);
    SetCaptureCommandState(true);
    client_.SetFocus();
}

void MainWindow::cmdDisconnect() {
    if (session.disconnect) session.disconnect();
    tree_.setVisible(true);
    client_.setVisible(false);
    SetConnectionCommandState(true);
}

void MainWindow::onModelChosen() {
    ConfiguratorState& s = State();
    const int chosen = combo_.ListIndex();
    // Picking the model already in the record returns here and so keeps the edits. The same test
    // makes the combo harmless when selectModelInCombo() sets it to the record's model.
    if (chosen < 0 || chosen == s.byte(Field::TerminalModel)) return;
    // No question: the edits go, as the model's defaults replace them.
    s.DocumentName.clear();
    s.DocumentChanged = false;
    ResetSettingsToDefaults(s, chosen);
    rebuildSummary();
}

// Adds nodes depth first, each before its children, so the parent exists when a child is attached.
// The serial runs on across the whole tree and keeps keys unique: a root with two children
// followed by a second root gives n1, n2, n3 and n4.
void ShowSummary(forms::TreeView& tree, const std::vector<SummaryNode>& nodes) {
    tree.Clear();
    int serial = 0;
    std::function<void(forms::Node*, const SummaryNode&)> put = [&](forms::Node* parent, const SummaryNode& n) {
        auto& node = tree.Add(parent, parent ? forms::TreeView::Child : forms::TreeView::Last,
                              "n" + std::to_string(++serial), platform::codepage::toUtf8(n.text));
        node.Tag = std::to_string(n.depth);
        for (const SummaryNode& c : n.children) put(&node, c);
    };
    for (const SummaryNode& n : nodes) put(nullptr, n);
}

} // namespace emucfg::ui
