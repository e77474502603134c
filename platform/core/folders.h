#pragma once
// Where a program finds what ships with it and where it writes.
#include <filesystem>
#include <string_view>

namespace platform::folders {

// Read-only resources shipped with the program (Language/, Communication/, texts).
// CORVANE_PROGRAM_DIR overrides; otherwise the executable's folder in a build tree, or
// <prefix>/share/corvane when the executable lies in <prefix>/bin of an installation.
std::filesystem::path programDir();

// Where `program` ("loomcraft", "ostrel", ...) writes settings files, logs, temporary copies and
// databases. CORVANE_USER_DIR overrides (used as is, for every program); otherwise
// $XDG_CONFIG_HOME/corvane/<program> (~/.config/corvane/<program>). Created when missing.
std::filesystem::path userDir(std::string_view program);

} // namespace platform::folders
