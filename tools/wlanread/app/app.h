#pragma once
// The reading server program: start-up (settings file, command line, properties dialog), the
// server dialog with its tray icon and count notice, and the end of the run.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/forms/desktop.h"
#include "tools/wlanread/app/properties_dlg.h"
#include "tools/wlanread/app/windows.h"
#include "tools/wlanread/forms_presenter.h"
#include "tools/wlanread/server.h"

namespace ostrel {

// Tray menu commands.
inline constexpr int kTrayOpen = 100;
inline constexpr int kTrayClose = 200;

struct AppConfig {
    std::filesystem::path userDir;   // Ostrel.ini and the default output folder
    std::vector<std::string> args;   // the command line, without the program
    rfline::Clock clock;             // empty: the system clock
    forms::TrayIcon* tray = nullptr; // nullptr: the desktop has none
};

// The program that shows the received data: CORVANE_VIEWER when set, else xdg-open.
std::string viewerProgram();

class App {
public:
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the start-up up to the server dialog. False when the program ends here (Cancel, an
    // output file that cannot be opened, a server that cannot listen); the run is then over.
    bool start();
    // Called once when the run is over and the program may quit.
    std::function<void()> onFinished;
    bool finished() const { return finished_; }
    // The run could not do its job: the output file did not open or the server did not listen
    // (not a Cancel of the properties dialog).
    bool failed() const { return failed_; }

    // Closing the hidden main window: stops the server, closes the file, removes the icon, ends the
    // run (asking to view the data by the settings).
    void closeMainWindow();
    // SIGTERM, SIGINT, SIGHUP and the end of the desktop session: the same end, but nothing is asked
    // or shown, since nobody may be there to answer; what a box would have said goes to stderr.
    void endWithoutAsking();
    // The tray's double-click and "&Open...": the server dialog shown in front.
    void showServerDialog();

    const Settings& settings() const { return settings_; }
    MainWnd& mainWindow() { return main_; }
    PropertiesDlg& properties() { return properties_; }
    ProgressDlg& progress() { return progress_; }
    NoticeWnd& notice() { return notice_; }
    ReadingRun* run() { return run_.get(); }
    // The viewer started at the end of the run (not started when none was).
    platform::process::Child& viewer() { return viewer_; }

private:
    bool openOutput(const Settings& s);
    bool startServerDialog();
    void endRun(bool ask = true);
    void close(bool ask);
    void recordAccepted(unsigned count);
    void showCount(unsigned count);
    void startViewer(const std::string& path);

    AppConfig config_;
    Settings settings_;
    FormsMessagePresenter presenter_;
    std::unique_ptr<ReadingRun> run_;
    MainWnd main_;
    PropertiesDlg properties_;
    ProgressDlg progress_;
    NoticeWnd notice_;
    platform::process::Child viewer_;
    bool serverDialogUp_ = false, ending_ = false, finished_ = false, failed_ = false;
    unsigned latestCount_ = 0;
    bool countDue_ = false;   // a count came while tmrRepaint ran
};

} // namespace ostrel
