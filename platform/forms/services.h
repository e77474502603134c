#pragma once
// What forms ask of the desktop: message boxes, file dialogs, running a modal form, the clipboard.
// The Qt bridge installs the real ones; tests install forms::test::ScriptedServices.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class Form;

// Message box buttons, icons, default button and answers, with the classic values so that
// they combine as `YesNoCancel | Question | DefaultButton2`.
namespace mb {
inline constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512;
// The box stays above every other window (it is modal to the whole desktop in the classic sense).
inline constexpr int SystemModal = 4096;
inline constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace mb

struct MessageBoxRequest {
    std::string prompt, title;
    int buttons = mb::OKOnly;      // OKOnly .. RetryCancel
    int icon = 0;                  // 0, Critical, Question, Exclamation, Information
    int defaultButton = 0;         // 0-based position of the default button
    bool alwaysOnTop = false;      // stays above every other window (mb::SystemModal)
    // The answers the buttons give, in order (OKCancel: OK, Cancel).
    static std::vector<int> answers(int buttons);
    // The answer of a box closed by its frame or Esc: Cancel where there is one, otherwise the
    // default button's answer (boxes without Cancel cannot really be closed that way).
    int closedAnswer() const;
    // The answer of the default button.
    int defaultAnswer() const;
};

struct FileDialogRequest {
    bool save = false;
    std::string title, filter, fileName, initDir, defaultExt;
    int filterIndex = 1;
    long flags = 0;                // CommonDialog::Flag values
};

// What the user chose in a file dialog: the path and the 1-based filter that was selected.
struct FileChoice {
    std::string path;
    int filterIndex = 1;
};

class Services {
public:
    virtual ~Services() = default;
    // Shows the box and answers the button pressed (a box closed by its frame answers closedAnswer()).
    virtual int messageBox(const MessageBoxRequest& request) = 0;
    // The chosen path, or nothing on Cancel.
    virtual std::optional<std::string> fileDialog(const FileDialogRequest& request) = 0;
    // The chosen path with the filter selected when it was chosen, or nothing on Cancel. Desktops
    // that know the selected filter override this; the default keeps the request's filter.
    virtual std::optional<FileChoice> chooseFile(const FileDialogRequest& request);
    // Runs `form`, already shown modally, until it is hidden.
    virtual void runModal(Form& form) = 0;
    // A form that has no view yet was shown modelessly: the desktop gives it a window.
    virtual void showForm(Form& /*form*/) {}
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string text) = 0;
    // Lets pending window events run (a waiting loop of the program calls it).
    virtual void doEvents() {}
    // The busy (hourglass) pointer on or off.
    virtual void setBusy(bool /*busy*/) {}
    // The desktop's short warning sound (a refused key).
    virtual void beep() {}
    // An exception escaped a handler that ran for user input; it goes no further.
    virtual void unhandledError(const std::string& what) = 0;
};

// The services in use (never null: without an installed one, a headless default that answers
// every box with its default button, cancels file dialogs, closes modal forms by their frame and
// keeps the clipboard in memory).
Services& services();
// Installs `s` (nullptr: back to the headless default); answers the one it replaces.
Services* installServices(Services* s);

// The application's title: the default title of message boxes.
const std::string& AppTitle();
void setAppTitle(std::string title);

// The classic message box: flags = buttons | icon | default button [| SystemModal]. An empty title is AppTitle().
int MsgBox(std::string_view prompt, int flags = mb::OKOnly, std::string_view title = {});

// Lets pending window events run; tests run nothing here.
void DoEvents();

// The desktop's warning sound.
void Beep();

// Called often (about every 20 ms) while the program waits for something outside its windows: a
// program it started, a worker thread. The program's main installs one that repaints the windows
// without taking user input; none installed: nothing is pumped.
void SetWaitPump(std::function<void()> pump);
const std::function<void()>& WaitPump();
// Shows the busy pointer for its lifetime.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

namespace Clipboard {
std::string GetText();
void SetText(std::string text);
void Clear();
} // namespace Clipboard

// Runs `f` for user input: an exception it throws is reported through unhandledError.
template <class F> void guarded(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        services().unhandledError(e.what());
    } catch (...) {
        services().unhandledError("unknown error");
    }
}

} // namespace forms
