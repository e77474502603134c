// Every test process writes into a user folder of its own, never into the real one: unless a test
// run already chose one, CORVANE_USER_DIR points at a temporary folder for the life of the process.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateUserDir {
    std::filesystem::path path;
    PrivateUserDir() {
        if (const char* set = std::getenv("CORVANE_USER_DIR"); set && *set) return;
        std::error_code ec;
        std::string tmpl = (std::filesystem::temp_directory_path(ec) / "corvane-user-XXXXXX").string();
        if (ec || !mkdtemp(tmpl.data())) return;
        path = tmpl;
        setenv("CORVANE_USER_DIR", tmpl.c_str(), 1);
    }
    ~PrivateUserDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

const PrivateUserDir g_userDir;

} // namespace
