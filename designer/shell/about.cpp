// The About box and the main window's ShowAbout.
#include "designer/shell/about.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "designer/pages/kit.h"
#include "designer/project/state.h"
#include "designer/shell/quornwork.h"
#include "platform/forms/services.h"

namespace designer {
namespace {

// The file type is tested as well because a folder can also pass the X_OK check. With `ec`, a
// missing or unreadable path gives false instead of an exception.
bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string VersionLine() {
    return LangText("Quornwork", "Form About Label Version", "Version") + " " + std::to_string(kVersionMajor) + "." +
           std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision);
}

// The captions set here are only starting values; Form_Load replaces all but the title's with
// texts of the current language, and the version with the real number.
frmAbout::frmAbout() {
    setName("frmAbout");
    setCaption("About Loomcraft");
    setGeometry({0, 0, 5850, 3960});
    lblTitle.setCaption("- Loomcraft");
    lblVersion.setCaption("Version 1.00.0");
    cmdOK.setCaption("OK");
    cmdOK.setDefault(true);
    cmdOK.setCancel(true);
    cmdSysInfo.setCaption("&System Info...");

    Load = [this] { Form_Load(); };
    cmdOK.Click = [this] { cmdOK_Click(); };
    cmdSysInfo.Click = [this] { cmdSysInfo_Click(); };
}

void frmAbout::Form_Load() {
    setCaption(LangText("Quornwork", "Form About", "About Loomcraft"));
    lblVersion.setCaption(VersionLine());
    cmdOK.setCaption(LangText("Quornwork", "Button OK", "OK"));
    cmdSysInfo.setCaption(LangText("Quornwork", "Form About CommandButton SysInfo", "&System Info..."));
}

void frmAbout::cmdOK_Click() { forms::Unload(*this); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

std::optional<std::string> frmAbout::FindSysInfo() {
    // An empty variable counts as unset. A name given here is not looked up or checked, so a wrong
    // one shows only when StartSysInfo fails to start it.
    if (const char* named = std::getenv("CORVANE_SYSINFO"); named && *named) return std::string(named);
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    // The tools are the outer loop, so their order outranks the order of the folders: hardinfo2 in
    // the last PATH folder is chosen before hardinfo in the first.
    for (const std::string& tool : kSysInfoTools) {
        std::string_view rest(path);
        for (;;) {
            const std::size_t colon = rest.find(':');
            // Without a further colon, `colon` is npos and substr takes the whole rest, so the
            // last folder is tested before the loop ends.
            const std::string_view dir = rest.substr(0, colon);
            // Only absolute folders: an empty or relative entry would depend on the current folder.
            if (!dir.empty() && dir.front() == '/') {
                const std::filesystem::path candidate = std::filesystem::path(dir) / tool;
                if (IsExecutableFile(candidate)) return candidate.string();
            }
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return std::nullopt;
}

void frmAbout::StartSysInfo() {
    // Ended children are dropped first; those still running stay, and a further click starts
    // another tool beside them.
    std::erase_if(tools_, [](platform::process::Child& c) { return !c.running(); });
    if (const std::optional<std::string> tool = FindSysInfo()) {
        platform::process::Child child;
        // The tool is the whole argument list, so a path with blanks stays one argument and
        // CORVANE_SYSINFO cannot carry options.
        if (child.start({*tool})) {
            tools_.push_back(std::move(child));
            return;
        }
    }
    // Reached both when no tool was found and when the one found could not be started.
    forms::MsgBox("System Information Is Unavailable At This Time", forms::mb::OKOnly);
}

void frmQuornwork::menuAbout_Click() { ShowAbout(); }

void frmQuornwork::ShowAbout() { forms::instance<frmAbout>().Show(forms::Modal); }

} // namespace designer
