/*
 * Resolves both folders from environment variables first and from the system after that, afresh on
 * each call with nothing cached.
 */
#include "platform/core/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform::folders {
namespace fs = std::filesystem;

namespace {

// Unset and empty variables both give "", so callers test only for empty.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeDir() {
    if (std::string h = env("HOME"); !h.empty()) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::temp_directory_path();
}

} // namespace

fs::path programDir() {
    if (std::string dir = env("CORVANE_PROGRAM_DIR"); !dir.empty()) return dir;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    fs::path dir = exe.parent_path();
    // Installed as <prefix>/bin/<program>: the resources live in <prefix>/share/corvane.
    if (dir.filename() == "bin") {
        fs::path shared = dir.parent_path() / "share" / "corvane";
        // /opt/x/bin/app gives /opt/x/share/corvane; when that is not a folder or cannot be
        // examined, the bin folder itself is returned.
        if (fs::is_directory(shared, ec)) return shared;
    }
    return dir;
}

fs::path userDir(std::string_view program) {
    fs::path dir;
    if (std::string over = env("CORVANE_USER_DIR"); !over.empty()) {
        dir = over;
    } else {
        fs::path base = env("XDG_CONFIG_HOME");
        // A relative value, such as conf, is passed over like an unset one, since it would shift
        // with the working directory.
        if (base.empty() || !base.is_absolute()) base = homeDir() / ".config";
        dir = base / "corvane" / fs::path(std::string(program));
    }
    std::error_code ec;
    // A failure here is not reported: the path comes back whether or not the folder exists.
    fs::create_directories(dir, ec);
    return dir;
}

} // namespace platform::folders
