#pragma once
// Shows model forms as Qt 6 Widgets. The model decides everything (event order, focus, what a key
// does); the widgets only show it and report what the user did. Page code never includes this.
#include "platform/forms/form.h"
#include "platform/forms/services.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

class QFont;
class QMessageBox;
class QWidget;

namespace forms::qt {

// Twips and pixels: 1440 twips an inch at the screen's logical dpi (15 twips a pixel at 96 dpi).
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
// The font the windows draw in: kWindowFontFamily (installed with the suite; the desktop's own
// font where it is missing) at the size whose average letter width matches what the forms' twips
// were laid out for. Text widths of the model (`Screen::TextWidth`) are measured in it too.
inline constexpr const char* kWindowFontFamily = "Liberation Sans";
QFont windowFont();
// A model colour (0x00BBGGRR or a system colour) as the desktop shows it.
QColor toQColor(Color c);

// The window that shows `form`, made on first use (it shows itself while the form is visible).
QWidget* windowFor(Form& form);
// The widget that shows `control`, or nullptr when its form has no window (or it has no widget:
// timers, menus, dialogs).
QWidget* widgetFor(const Control& control);
// Destroys every window; forms stay as they are. Call before the QApplication goes.
void closeWindows();
// Renders the form's window (made if needed) to a PNG file. False when it cannot be written.
bool grabToPng(Form& form, const QString& path);

// A classic filter ("Text (*.txt)|*.txt|All (*.*)|*.*") as Qt name filters. On Linux names are
// case-sensitive, so each pattern also matches its upper-case form, and "*.*" matches every name.
QStringList nameFilters(std::string_view filter);

// Widens a message box to show its whole title: the title's width in the application font and
// kTitleBarRoom pixels for the title bar's icon and buttons.
inline constexpr int kTitleBarRoom = 120;
void keepTitleWhole(QMessageBox& box);

// The desktop's services: message boxes, file dialogs, modal forms in a nested event loop, the
// system clipboard. Installs itself for its lifetime (needs a QApplication).
class QtServices : public Services {
public:
    QtServices();
    ~QtServices() override;
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    int messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    std::optional<FileChoice> chooseFile(const FileDialogRequest& request) override;
    void runModal(Form& form) override;
    void showForm(Form& form) override;
    void doEvents() override;
    void setBusy(bool busy) override;
    void beep() override;
    std::string clipboardText() override;
    void setClipboardText(std::string text) override;
    void unhandledError(const std::string& what) override;

private:
    Services* previous_;
};

// A program's main: makes the QApplication, installs QtServices and the real desktop (screen,
// text widths), asks `mainForm` for the main
// form, shows it and runs until that form is hidden (closed or unloaded). Answers the exit code.
int run(int& argc, char** argv, const std::function<Form&()>& mainForm);

} // namespace forms::qt
