// The real program ended (SIGTERM, the same path as File > Exit and the close box) while the RF
// Reading output's sync does not return: held by strace, which delays the program's fdatasync
// calls on that file by two minutes. The program's Exit ends within its bound (the process with
// status 0 once the held thread is let go) and every record it answered "OK" is in the file. Skips
// without strace.
//
// A first run of the controller in this process saves the settings of a user who imported a
// lookup, set up RF Reading, connected the terminals and asked for the start-up reload; then the
// real program starts on those settings (offscreen) and serves by itself.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "Files.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

bool waitFor(const std::function<bool()>& ready, std::chrono::seconds bound) {
    for (const auto deadline = Clock::now() + bound; Clock::now() < deadline;) {
        if (ready()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return ready();
}

// A thread of `pid` is in fdatasync (system call 75 on x86-64).
bool inFdatasync(pid_t pid) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "syscall");
        std::string number;
        if (in >> number && number == "75") return true;
    }
    return false;
}

bool traced(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    return false;
}

class ProgramHeldSync : public test::ControllerTest {
protected:
    int port = 0;
    pid_t strace = -1;

    void TearDown() override {
        if (strace > 0) {
            ::kill(strace, SIGKILL);
            ::waitpid(strace, nullptr, 0);
        }
        ControllerTest::TearDown();
    }
    void saveSettingsOfALinkedRun() {
        dialogs.onRFReading = [this](bool) {
            M().RFReading.Directory = userDir.str();
            M().RFReading.FileName = "out.txt";
        };
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
        load();
        openTemplate(writeTemplate("app.crw", {1}, true));
        importLookup("Stock", "K1,1\r\nK2,2\r\n", [&] { c->mnuFileConvertDB_Click(1); });
        ASSERT_EQ(M().Lookup[1].TableName, "Stock");
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
    }
    // strace holds every fdatasync of the program on `file` for two minutes.
    bool holdSyncs(pid_t pid, const fs::path& file) {
        strace = ::fork();
        if (strace == 0) {
            const std::string p = std::to_string(pid), f = file.string();
            ::execlp("strace", "strace", "-qq", "-f", "-p", p.c_str(), "-P", f.c_str(), "-e", "trace=fdatasync", "-e",
                     "inject=fdatasync:delay_enter=120000000", "-o", "/dev/null", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return strace > 0 && waitFor([&] { return traced(pid); }, 30s);
    }
};

TEST_F(ProgramHeldSync, ExitReturnsWithinItsBoundWhileTheOutputSyncIsHeld) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed (scripts/setup)";
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun();
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    ASSERT_TRUE(program.start("detect_leaks=0"));
    WirelessTerminal t(10s);
    t.setSourceAddress("127.0.0.2");
    const bool serving = waitFor([&] {
        if (!t.connected() && !t.connect(static_cast<std::uint16_t>(port))) return false;
        if (t.request("Q11K1") == std::optional<std::string>("D11K1,1\r")) return true;
        t.close();
        return false;
    }, 90s);
    ASSERT_TRUE(serving) << "the program did not reload and serve the table:\n" << errorLog();
    ASSERT_EQ(t.request("I42before"), "I42OK\r") << errorLog();

    if (!holdSyncs(program.pid(), userDir / "out.txt")) GTEST_SKIP() << "strace may not trace the program here";
    ASSERT_TRUE(t.send("I42held\r"));
    ASSERT_TRUE(waitFor([&] { return inFdatasync(program.pid()); }, 30s)) << "the record's sync did not begin";

    // Exit: the link goes down and the database closes without the network thread, within the
    // release bound (5 s), long before the sync returns; the program's main thread ends. (The
    // process itself ends once the system lets go of the held thread: here when strace does.)
    ::kill(program.pid(), SIGTERM);
    const auto mainThreadEnded = [&] {
        std::ifstream in("/proc/" + std::to_string(program.pid()) + "/task/" + std::to_string(program.pid()) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const auto close = stat.rfind(')');
        return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && (stat[close + 2] == 'Z' || stat[close + 2] == 'X'));
    };
    EXPECT_TRUE(waitFor(mainThreadEnded, 30s)) << "the program did not end while the sync was held:\n" << errorLog();
    EXPECT_NE(errorLog().find("did not end within 5 seconds"), std::string::npos) << errorLog();
    ::kill(strace, SIGKILL);
    ::waitpid(strace, nullptr, 0);
    strace = -1;
    const auto status = program.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end once the sync returned";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;

    // Every record answered "OK" is in the file: "before" (the held one got no answer).
    const std::string lines = corvane::test::readText(userDir / "out.txt");
    EXPECT_NE(lines.find("before\r\n"), std::string::npos) << lines;
}

} // namespace
} // namespace dbm
