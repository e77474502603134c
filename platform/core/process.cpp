/*
 * Spawns a program with posix_spawn and collects its end with waitpid. A positive pid_ means a
 * child is held and not yet collected; once waitpid reports its end, pid_ goes back to -1 and the
 * exit code is kept for later calls. After that the same object can start another program.
 */
#include "platform/core/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace platform::process {

Child::~Child() {
    if (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) finish(status);
    }
}

Child::Child(Child&& other) noexcept : pid_(other.pid_), done_(other.done_), exitCode_(other.exitCode_) {
    other.pid_ = -1;
    other.done_ = false;
    other.exitCode_ = -1;
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        this->~Child();
        pid_ = other.pid_;
        done_ = other.done_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
        other.done_ = false;
        other.exitCode_ = -1;
    }
    return *this;
}

bool Child::start(const std::vector<std::string>& argv, const std::filesystem::path& workDir) {
    if (pid_ > 0 || argv.empty() || argv[0].empty()) return false;
    done_ = false;
    exitCode_ = -1;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers are borrowed from argv, which outlives the spawn call; the cast is there
    // because posix_spawn takes char* const[].
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling, whatever the caller has blocked or ignored.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    pid_t pid = -1;
    // "tool" is looked up on PATH, while "./tool" or "/bin/tool" is taken as a path.
    const bool search = argv[0].find('/') == std::string::npos;
    int rc = search ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                    : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself. pid_ is still -1 here, so start() can be tried
    // again.
    if (rc != 0) return false;
    pid_ = pid;
    return true;
}

void Child::finish(int status) {
    pid_ = -1;
    done_ = true;
    // exit(3) gives 3; death by a signal gives -1.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Child::wait() {
    // Setting pid_ to -1 ends the loop; an interrupted waitpid leaves it alone and is repeated. A
    // second call skips the loop and returns the kept code.
    while (pid_ > 0) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, 0);
        if (r == pid_) finish(status);
        else if (r < 0 && errno != EINTR) { pid_ = -1; done_ = true; exitCode_ = -1; }
    }
    return done_ ? exitCode_ : -1;
}

// Polling also collects an ended child, so wait() afterwards returns the stored code without
// blocking.
bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid_) finish(status);
    else { pid_ = -1; done_ = true; exitCode_ = -1; }
    return false;
}

bool Child::terminate() {
    // An ended child is collected here first, so the signal goes only to an id still held by our
    // own child.
    if (!running()) return false;
    return ::kill(pid_, SIGTERM) == 0;
}

} // namespace platform::process
