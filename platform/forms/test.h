#pragma once
// Scripted services and a driver for tests: forms are used as a user would use them, with no
// display and no waiting.
#include "platform/forms/form.h"
#include "platform/forms/services.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace forms::test {

struct ShownMessage {
    MessageBoxRequest request;
    int answer;
};

// Installs itself for its lifetime. Queued answers are used in order; without one a message box
// answers its default button, a file dialog Cancel, and a modal form is closed by its frame.
class ScriptedServices : public Services {
public:
    ScriptedServices();
    ~ScriptedServices() override;

    void answerMessage(int answer) { messageAnswers.push_back(answer); }
    // A file chosen (nothing: Cancel); filterIndex 0 keeps the filter the dialog opened with.
    void answerFile(std::optional<std::string> path, int filterIndex = 0) {
        if (path) fileAnswers.push_back(FileAnswer{std::move(*path), filterIndex});
        else fileAnswers.push_back(std::nullopt);
    }
    // What the user does while form `name` is shown modally (once per showing, in order).
    void onModal(const std::string& formName, std::function<void(Form&)> script) {
        modalScripts[formName].push_back(std::move(script));
    }
    // The test clock: every running Timer advances by `ms`.
    void advance(int ms);

    std::deque<int> messageAnswers;
    struct FileAnswer {
        std::string path;
        int filterIndex = 0;
    };
    std::deque<std::optional<FileAnswer>> fileAnswers;
    std::map<std::string, std::deque<std::function<void(Form&)>>> modalScripts;

    // What was shown.
    std::vector<ShownMessage> messages;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<std::string> modalForms;
    std::vector<std::string> errors; // exceptions that escaped handlers
    std::string clipboard;

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    std::optional<FileChoice> chooseFile(const FileDialogRequest& request) override;
    void runModal(Form& form) override;
    std::string clipboardText() override { return clipboard; }
    void setClipboardText(std::string text) override { clipboard = std::move(text); }
    void unhandledError(const std::string& what) override { errors.push_back(what); }
    void setBusy(bool on) override { busy = on; }
    bool busy = false;
    void beep() override { ++beeps; }
    int beeps = 0;

private:
    Services* previous_;
};

// Advances every enabled Timer (the test clock).
void advanceClock(int ms);

// The driver. Keys go to the control that has the focus, as they would.
void focus(Control& c);                            // the focus moves there as a click moves it (no mouse events)
void click(Control& c);                            // a full click
void dblClick(Control& c);
void type(Form& f, std::string_view text);         // character keys into the focused control
void paste(Form& f, std::string_view text);        // the edit menu's Paste (no key press); Ctrl+V: pressKey
void pressKey(Form& f, int keyCode, int shift = 0); // KeyDown, the form's use or the control's, KeyUp
void tab(Form& f, bool shift = false);
void choose(ListControl& list, int index);         // pick an entry (ComboBox, ListBox)
void chooseTab(TabStrip& tabs, int index);
void clickNode(TreeView& tree, std::string_view key);
void clickCell(FlexGrid& grid, int row, int col);
void clickUp(UpDown& ud);
void clickDown(UpDown& ud);
void close(Form& f);                               // by the frame
void clickButton(Toolbar& bar, const std::string& key);                               // a toolbar button by key
void chooseButtonMenu(Toolbar& bar, const std::string& key, const std::string& menuKey); // a drop-down entry
void clickRow(DataGrid& grid, int row);

} // namespace forms::test
