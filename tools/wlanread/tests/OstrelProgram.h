#pragma once
// The ostrel program as a process, for the tests that start the real program: it is started with
// the test's environment and killed and collected if a test leaves it running.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/peers/wireless_terminal.h"
#include "tests/support/FreePort.h"
#include "tools/wlanread/settings.h"

extern char** environ;

namespace ostrel::test {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::uint16_t freePort() { return corvane::test::freeListenPort(); }

class Program {
public:
    // `errors`: a file that takes the program's stderr (none: the test's own). `descriptors`: the
    // program's limit of descriptors (none: the test's own).
    explicit Program(const std::vector<std::string>& args, const std::filesystem::path& errors = {},
                     std::optional<rlimit> descriptors = std::nullopt) {
        const char* build = std::getenv("CORVANE_TEST_BUILD_DIR");
        const std::string exe = (std::filesystem::path(build && *build ? build : ".") / "bin" / "ostrel").string();
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (descriptors) {
            // Only what is safe between fork and exec in a process with threads.
            pid_ = ::fork();
            if (pid_ == 0) {
                if (::setrlimit(RLIMIT_NOFILE, &*descriptors) != 0) ::_exit(126);
                if (!errors.empty()) {
                    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
                }
                ::execve(exe.c_str(), argv.data(), environ);
                ::_exit(127);
            }
            return;
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!errors.empty())
            ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }
    void signal(int sig) { if (pid_ > 0) ::kill(pid_, sig); }
    // The exit status, or nullopt when it has not ended within `limit`.
    std::optional<int> waitExit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (r < 0 && errno != EINTR) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    // VmRSS in kB; -1 when it cannot be read (the program has ended).
    long long residentKb() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
        return -1;
    }

private:
    pid_t pid_ = -1;
};

// Connects once the program listens (it starts slowly under the sanitizers).
inline bool connectWhenListening(peers::WirelessTerminal& t, std::uint16_t port) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        if (t.connect(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The bytes the system holds on a loopback connection between its writer's end (local port
// `from`) and its reader's (`to`): the writer's send queue and the reader's receive queue, as
// /proc/net/tcp has them; -1 when either end is not found.
inline long long queuedBetween(std::uint16_t from, std::uint16_t to) {
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    long long sending = -1, receiving = -1;
    while (std::getline(in, line)) {
        unsigned local = 0, remote = 0, state = 0;
        unsigned long long tx = 0, rx = 0;
        if (std::sscanf(line.c_str(), " %*u: %*x:%x %*x:%x %x %llx:%llx", &local, &remote, &state, &tx, &rx) != 5) continue;
        if (local == from && remote == to) sending = static_cast<long long>(tx);
        if (local == to && remote == from) receiving = static_cast<long long>(rx);
    }
    return sending < 0 || receiving < 0 ? -1 : sending + receiving;
}

// Settings for a program run from a test: no box may wait for a user, nothing asked at the end.
inline Settings quietSettings(const std::filesystem::path& dir) {
    Settings s = defaults(dir.string());
    s.localPort = freePort();
    s.showMessages = false;
    s.viewAtEnd = false;
    return s;
}

} // namespace ostrel::test
