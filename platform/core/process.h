#pragma once
// Programs started by the suite: an argument vector, never a shell. A Child acts only on the
// process it started itself; the process stays reserved to it (unreaped) until wait() has
// collected it, so its id can never name someone else's process.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::process {

class Child {
public:
    Child() = default;
    ~Child();   // collects the child if it has ended; a running child is left running
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // argv[0] is the program: a path, or a name looked up on PATH. Works in `workDir` when given.
    // False when a child is already held or the program cannot be started.
    bool start(const std::vector<std::string>& argv, const std::filesystem::path& workDir = {});

    // Blocks until the child ends: its exit code, or -1 when it was never started or died of a signal.
    int wait();
    // True while the started child has not ended.
    bool running();
    // Asks the child to end (SIGTERM). False when there is no running child.
    bool terminate();

    bool started() const { return pid_ > 0 || done_; }

private:
    void finish(int status);
    pid_t pid_ = -1;   // > 0 while the child is ours and not yet collected
    bool done_ = false;
    int exitCode_ = -1;
};

} // namespace platform::process
