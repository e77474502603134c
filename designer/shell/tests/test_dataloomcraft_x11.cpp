// The designer's DataLoomcraft command starting the real DataLoomcraft under an X server (Xvfb):
// the program opens the temporary copy of the saved project, is driven as a user drives it
// (keyboard through xdotool), serves a terminal, ends when its window is closed, and the designer
// goes on with the copy gone and no program left running.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "dbmanager/model/settings.h"
#include "platform/forms/services.h"
#include "shell_fixture.h"
#include "tests/peers/wireless_terminal.h"
#include "tests/support/Files.h"
#include "tests/support/FreePort.h"
// Last: it brings Xlib, whose macros would clash with names in the headers above.
#include "tests/x11/x_session.h"

namespace designer::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using corvane::x11::XServer;

// The visible windows of the DataLoomcraft program with their titles.
std::vector<std::pair<unsigned long, std::string>> ProgramWindows(const XServer& x) {
    return x.windowsFound("--onlyvisible --class '[Dd]ata[Ll]oomcraft'");
}

// The user's side of the run, as the driver thread records it.
struct UserSide {
    std::vector<std::string> steps;   // what the user got done, in order
    std::string failure;              // the first step that did not happen
    std::vector<std::string> copiesWhileRunning;
    std::string copyBytes;
    std::optional<std::string> answer;
    bool terminated = false, killed = false;
};

class DataLoomcraftUnderX : public ShellTest {};

TEST_F(DataLoomcraftUnderX, ServesATerminalOnTheCopyUntilItsWindowIsClosedThenTheDesignerGoesOnWithoutIt) {
    if (!corvane::x11::onPath("Xvfb") || !corvane::x11::onPath("xdotool") || !corvane::x11::onPath("timeout"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    XServer x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";

    // The program in Communication/ is the real one; its own user folder is under the test's.
    fs::create_directories(programDir() / "Communication");
    fs::create_symlink(DATALOOMCRAFT_PROGRAM, programDir() / "Communication" / "DataLoomcraft");
    const fs::path home = tmp_ / "home";
    const fs::path programUser = home / ".config" / "corvane" / "dataloomcraft";
    fs::create_directories(programUser);
    ::setenv("HOME", home.c_str(), 1);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "QT_QPA_PLATFORM", "CORVANE_USER_DIR", "CORVANE_PROGRAM_DIR"})
        ::unsetenv(v);
    ::setenv("DISPLAY", x.name().c_str(), 1);
    // The X keyboard library reads its atom names with strndup past their ends: a strict string
    // check in a sanitized build would stop the program inside the system library.
    if (const char* asan = std::getenv("ASAN_OPTIONS")) {
        std::string options = asan;
        if (auto at = options.find("strict_string_checks=1"); at != std::string::npos)
            options.replace(at, std::strlen("strict_string_checks=1"), "strict_string_checks=0");
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    }

    // The program's settings from an earlier run: the link's port and one terminal slot, and where
    // RF Reading records go. The dialogs show them; the user only confirms.
    std::uint16_t port = 0;
    for (int attempt = 0; attempt < 100 && (port == 0 || port > 32766); ++attempt) port = corvane::test::freeListenPort();
    ASSERT_TRUE(port != 0 && port <= 32766) << "no free port for the link";
    dbm::WinsockSettingsRecord link;
    link.LocalPort = std::int16_t(port);
    link.ClientCount = 1;
    std::ofstream(programUser / "Winsock.ini", std::ios::binary) << dbm::WinsockIniText(link);
    const fs::path readings = tmp_ / "readings";
    fs::create_directories(readings);
    dbm::RFReadingSettingsRecord rf;
    rf.Directory = readings.string();
    rf.FileName = "Readings.txt";
    rf.FileMode = 1;
    std::ofstream(programUser / "Rfreading.ini", std::ios::binary) << dbm::RFReadingIniText(rf);

    // A wireless project whose first form hands its readings to the PC (no lookup table).
    settingsType("Corvane S WLAN");
    start();
    const fs::path saved = userDir() / "Store1.crw";
    services_.answerFile(saved.string());
    w().menuSaveas.userChoose();
    ASSERT_TRUE(fs::exists(saved));
    // The pages here are stand-ins that hold no fields: the form gets its fields after the save.
    State().W.Form[0].Number_of_Fields = 2;

    std::atomic<bool> done{false};
    UserSide user;
    std::thread driver([&] {
        auto windowNamed = [&](const std::string& name) -> unsigned long {
            for (const auto& win : ProgramWindows(x))
                if (win.second == name) return win.first;
            return 0;
        };
        auto step = [&](bool ok, const std::string& what) {
            if (ok) user.steps.push_back(what);
            else if (user.failure.empty()) user.failure = what;
            return ok;
        };
        // A user answers a dialog with Enter (its OK is the default button); the close box of the
        // first RF Reading set-up does nothing, as its Cancel is off.
        auto confirm = [&](const std::string& title) {
            unsigned long id = 0;
            if (!step(corvane::x11::waitFor([&] { return (id = windowNamed(title)) != 0; }, 60s, done), "dialog " + title + " shown"))
                return false;
            for (int attempt = 0; attempt < 5 && windowNamed(title); ++attempt) {
                x.xdo("windowfocus " + std::to_string(id));
                x.xdo("key Return");
                corvane::x11::waitFor([&] { return windowNamed(title) == 0; }, 3s, done);
            }
            return step(windowNamed(title) == 0, "dialog " + title + " confirmed");
        };
        [&] {
            if (!confirm("RF Reading Settings")) return;
            unsigned long main = 0;
            if (!step(corvane::x11::waitFor([&] { return (main = windowNamed("DataLoomcraft")) != 0; }, 30s, done), "main window shown"))
                return;
            for (const auto& e : fs::directory_iterator(userDir())) {
                const std::string name = e.path().filename().string();
                if (name.starts_with("Store1.crw.")) {
                    user.copiesWhileRunning.push_back(name);
                    user.copyBytes = corvane::test::readText(e.path());
                }
            }
            // RF Link > Connect; the link properties were never confirmed in this run, so their
            // dialog comes first.
            for (int attempt = 0; attempt < 5 && !windowNamed("RF Link Properties"); ++attempt) {
                x.xdo("windowfocus " + std::to_string(main));
                x.xdo("key --clearmodifiers alt+r");
                std::this_thread::sleep_for(300ms);
                x.xdo("key c");
                if (corvane::x11::waitFor([&] { return windowNamed("RF Link Properties") != 0; }, 5s, done)) break;
                x.xdo("key Escape Escape");
            }
            if (!confirm("RF Link Properties")) return;
            peers::WirelessTerminal terminal(20s);
            if (!step(corvane::x11::waitFor([&] { return terminal.connect(port); }, 30s, done), "terminal connected")) return;
            user.answer = terminal.transact('1', "4711");
            step(user.answer.has_value(), "terminal answered");
            terminal.close();
        }();

        // Closed as a window manager closes it. Ended by SIGTERM only when that did not end it
        // (a step above failed and a dialog is still open), killed when nothing else ends it.
        pid_t pid = 0;
        const auto termAt = Clock::now() + 60s;
        const auto killAt = termAt + 30s;
        while (!done) {
            for (const auto& win : ProgramWindows(x)) {
                if (pid == 0) pid = pid_t(std::atol(x.xdo("getwindowpid " + std::to_string(win.first)).c_str()));
                if (win.second == "DataLoomcraft") x.askToClose(win.first);
            }
            const auto now = Clock::now();
            if (pid > 0 && now >= termAt && !user.terminated) {
                user.terminated = true;
                ::kill(pid, SIGTERM);
            }
            if (pid > 0 && now >= killAt && !user.killed) {
                user.killed = true;
                ::kill(pid, SIGKILL);
            }
            if (pid <= 0 && now >= killAt) break;
            std::this_thread::sleep_for(300ms);
        }
    });
    w().menuRFDBMan.userChoose();
    done = true;
    driver.join();

    std::string stepsDone;
    for (const auto& s : user.steps) stepsDone += s + "; ";
    ASSERT_TRUE(user.failure.empty()) << "done: " << stepsDone << "not done: " << user.failure
                                      << (services_.messages.empty() ? "" : "; designer: " + services_.messages.front().request.prompt);
    ASSERT_EQ(user.copiesWhileRunning.size(), 1u);
    EXPECT_EQ(user.copyBytes, std::string(reinterpret_cast<const char*>(&State().W), sizeof State().W));
    EXPECT_EQ(user.answer, peers::readingAnswer('1', true));
    EXPECT_NE(corvane::test::readText(readings / "Readings.txt").find("4711"), std::string::npos);
    EXPECT_FALSE(user.terminated) << "the program did not end when its window was closed";
    EXPECT_FALSE(user.killed);
    EXPECT_TRUE(ProgramWindows(x).empty());
    for (const auto& e : fs::directory_iterator(userDir()))
        EXPECT_FALSE(e.path().filename().string().starts_with("Store1.crw.")) << e.path();
    EXPECT_TRUE(services_.messages.empty()) << services_.messages.front().request.prompt;
}

} // namespace
} // namespace designer::testing
