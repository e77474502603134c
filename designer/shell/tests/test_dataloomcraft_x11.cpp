// The designer's DataLoomcraft command starting the real DataLoomcraft under an X server (Xvfb):
// the program shows its windows on the temporary copy of the saved project, is asked to close,
// and the designer goes on with the copy gone and no program left running.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/forms/services.h"
#include "shell_fixture.h"
#include "tests/support/Files.h"

// Last: its macros would clash with names in the headers above.
#include <X11/Xlib.h>

namespace designer::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool OnPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// An Xvfb on a display of its own, ended with the test.
class XServer {
public:
    bool start() {
        for (int display = 91; display < 140; ++display) {
            if (fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
            const std::string name = ":" + std::to_string(display);
            pid_ = ::fork();
            if (pid_ == 0) {
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (Display* d = XOpenDisplay(name.c_str())) {
                    XCloseDisplay(d);
                    name_ = name;
                    return true;
                }
                int status = 0;
                if (::waitpid(pid_, &status, WNOHANG) == pid_) break; // display taken: try the next
                std::this_thread::sleep_for(50ms);
            }
            stop();
        }
        return false;
    }
    ~XServer() { stop(); }
    const std::string& name() const { return name_; }

private:
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string name_;
};

// The visible windows of the DataLoomcraft program, as xdotool finds them.
std::vector<unsigned long> ProgramWindows(const std::string& display) {
    std::vector<unsigned long> ids;
    const std::string out =
        Output("DISPLAY=" + display + " xdotool search --onlyvisible --class '[Dd]ata[Ll]oomcraft' 2>/dev/null");
    std::size_t pos = 0;
    while (pos < out.size()) {
        const std::size_t end = out.find('\n', pos);
        const std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty()) ids.push_back(std::stoul(line));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return ids;
}

// What a window manager sends when the user closes a window.
void AskToClose(const std::string& display, unsigned long window) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
}

class DataLoomcraftUnderX : public ShellTest {};

TEST_F(DataLoomcraftUnderX, OpensTheCopyUntilClosedThenTheDesignerGoesOnWithoutIt) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";

    // The program in Communication/ is the real one; its own user folder is under the test's.
    fs::create_directories(programDir() / "Communication");
    fs::create_symlink(DATALOOMCRAFT_PROGRAM, programDir() / "Communication" / "DataLoomcraft");
    const fs::path home = tmp_ / "home";
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("DISPLAY", x.name().c_str(), 1);
    // The X keyboard library reads its atom names with strndup past their ends: a strict string
    // check in a sanitized build would stop the program inside the system library.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        std::string options = asan;
        if (auto at = options.find("strict_string_checks=1"); at != std::string::npos)
            options.replace(at, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }

    settingsType("Corvane S WLAN");
    start();
    const fs::path saved = userDir() / "Store1.crw";
    services_.answerFile(saved.string());
    w().menuSaveas.userChoose();
    ASSERT_TRUE(fs::exists(saved));
    // The pages here are stand-ins that hold no fields: the form gets its fields after the save.
    State().W.Form[0].Number_of_Fields = 2;

    std::atomic<bool> done{false};
    std::vector<unsigned long> seen;
    std::vector<std::string> copiesWhileRunning;
    std::string copyBytes;
    bool terminated = false, killed = false;
    std::thread driver([&] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!done && std::chrono::steady_clock::now() < deadline) {
            if (auto ids = ProgramWindows(x.name()); !ids.empty()) {
                seen = ids;
                break;
            }
            std::this_thread::sleep_for(100ms);
        }
        for (const auto& e : fs::directory_iterator(userDir())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("Store1.crw.")) {
                copiesWhileRunning.push_back(name);
                copyBytes = corvane::test::readText(e.path());
            }
        }
        // Asked to close as a window manager asks; a settings dialog it shows first keeps it open,
        // so then ended by SIGTERM, which closes the main window as the user does. Killed only
        // when neither ends it, and that fails the test.
        pid_t pid = 0;
        const auto termAt = std::chrono::steady_clock::now() + 3s;
        const auto killAt = termAt + 10s;
        while (!done) {
            for (unsigned long id : ProgramWindows(x.name())) {
                if (pid == 0)
                    pid = pid_t(std::atol(Output("DISPLAY=" + x.name() + " xdotool getwindowpid " + std::to_string(id) +
                                                 " 2>/dev/null").c_str()));
                AskToClose(x.name(), id);
            }
            const auto now = std::chrono::steady_clock::now();
            if (pid > 0 && now >= termAt && !terminated) {
                terminated = true;
                ::kill(pid, SIGTERM);
            }
            if (pid > 0 && now >= killAt && !killed) {
                killed = true;
                ::kill(pid, SIGKILL);
            }
            if (pid <= 0 && now >= deadline) break;
            std::this_thread::sleep_for(300ms);
        }
    });
    w().menuRFDBMan.userChoose();
    done = true;
    driver.join();

    ASSERT_FALSE(seen.empty()) << "no DataLoomcraft window appeared"
                               << (services_.messages.empty() ? "" : ": " + services_.messages.front().request.prompt);
    ASSERT_EQ(copiesWhileRunning.size(), 1u);
    EXPECT_EQ(copyBytes, std::string(reinterpret_cast<const char*>(&State().W), sizeof State().W));
    EXPECT_FALSE(killed) << "the program did not end when closed";
    EXPECT_TRUE(ProgramWindows(x.name()).empty());
    for (const auto& e : fs::directory_iterator(userDir()))
        EXPECT_FALSE(e.path().filename().string().starts_with("Store1.crw.")) << e.path();
    EXPECT_TRUE(services_.messages.empty()) << services_.messages.front().request.prompt;
}

} // namespace
} // namespace designer::testing
