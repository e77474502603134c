#pragma once
// frmAbout, the designer's About box: title, version and the start of a system information tool.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/process.h"
#include "platform/forms/form.h"

namespace designer {

// The program's version: major, minor and revision.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 27;
inline constexpr int kVersionRevision = 1;

// Tools tried on the PATH, in this order, when CORVANE_SYSINFO names none.
inline const std::vector<std::string> kSysInfoTools = {"kinfocenter", "hardinfo2", "hardinfo", "gnome-system-monitor"};

class frmAbout : public forms::Form {
public:
    frmAbout();

    forms::PictureBox& Image1 = add<forms::PictureBox>("Image1", {240, 240, 540, 540});
    forms::Label& lblTitle = add<forms::Label>("lblTitle", {1050, 240, 3885, 480});
    forms::Label& lblVersion = add<forms::Label>("lblVersion", {1050, 780, 3885, 225});
    forms::CommandButton& cmdOK = add<forms::CommandButton>("cmdOK", {4245, 2625, 1260, 345});
    forms::CommandButton& cmdSysInfo = add<forms::CommandButton>("cmdSysInfo", {4260, 3075, 1245, 345});

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    // Finds and starts the system information tool without waiting for it; the box stays open.
    void StartSysInfo();

    // The tool: the program CORVANE_SYSINFO names (taken as it is), else the first of
    // kSysInfoTools found as an executable file in a folder of the PATH. Nothing when neither.
    static std::optional<std::string> FindSysInfo();

private:
    // Tools started from the box; those that have ended are collected at the next start.
    std::vector<platform::process::Child> tools_;
};

// "Version 1.27.1", with the current language file's word for "Version".
std::string VersionLine();

} // namespace designer
