#pragma once
// The real program started on the test's folders (offscreen, in `codePage`): SIGKILLed and collected
// at the latest when the test ends. Tests that build it define DATALOOMCRAFT_PROGRAM.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace dbm::test {

class RunningProgram {
public:
    std::string codePage = "cp1252";
    // The system's language as the program reads it ("Japanese"); empty: the locale's.
    std::string language;
    // `asanOptions`, when given, are added to the address checker's options of the child.
    bool start(const std::string& asanOptions = {}) {
        std::string asan = asanOptions;
        if (const char* a = std::getenv("ASAN_OPTIONS"); a && *a && !asan.empty()) asan = std::string(a) + ":" + asan;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::setenv("CORVANE_CODEPAGE", codePage.c_str(), 1);
            if (!language.empty()) ::setenv("CORVANE_DBM_LANGUAGE", language.c_str(), 1);
            if (!asan.empty()) ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
            ::execl(DATALOOMCRAFT_PROGRAM, DATALOOMCRAFT_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid_ > 0;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }
    pid_t pid() const { return pid_; }
    // The wait status once the program ended within `bound`; nothing while it runs on.
    std::optional<int> waitExit(std::chrono::milliseconds bound) {
        for (const auto deadline = std::chrono::steady_clock::now() + bound; pid_ > 0;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            ::usleep(50000);
        }
        return std::nullopt;
    }
    // VmRSS in kB; -1 when it cannot be read.
    long long residentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
        return -1;
    }
    // SIGKILL, then waits for the end; true when the program died of that signal.
    bool kill9() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool reaped = ::waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    ~RunningProgram() { kill9(); }

private:
    pid_t pid_ = -1;
};

} // namespace dbm::test
