#pragma once
// Quenby's main loop: the dialog again and again; each OK opens the files and the link and runs
// transfer attempts with the progress dialog until one succeeds or the user stops retrying.
#include "tools/download/app/settings.h"
#include "tools/download/app/windows.h"
#include "tools/download/core/quenby_link.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quenby {

// The companion settings file of a ".TBO": in the program's folder, the file name cut at its first
// "." followed by ".ini" (a name without "." gets ".ini" appended).
std::filesystem::path companionPath(const std::filesystem::path& program);

struct AppOptions {
    std::filesystem::path settingsFile = settingsPath();
    // Opens COM port n (tests put a recording port in place of the device).
    download::QuenbyLink::PortOpener openPort = platform::serial::openComPort;
};

class App {
public:
    explicit App(AppOptions options = {});
    // Runs until the user presses Exit; answers the exit code.
    int run();

    Settings settings;
    unsigned rememberedIrRate = 0;
    MainFormDlg dialog;
    ProgressDlg progress;
    EraseDlg erase;

private:
    // One transfer attempt on the open link: 1, -106, -108, -109 or -111.
    int attempt(const std::string& program, const std::string& companion);
    AppOptions options_;
    download::QuenbyLink link_;
};


} // namespace quenby
