// The corpus replay driver: every input of a corpus goes through the harness under the
// sanitizers, and the replay fails when a fault that an input once caught is brought back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;

struct Replayed {
    int status = -1;   // exit code, or -1 when it died of a signal
    bool signalled = false;
    std::string err;
    bool failed() const { return signalled || status != 0; }
};

// Runs the probe harness with its stderr in a file.
Replayed replay(const std::vector<std::string>& args, const fs::path& errFile) {
    std::vector<std::string> argv{FUZZ_REPLAY_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Replayed run;
    const int rc = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    run.signalled = WIFSIGNALED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class FuzzReplay : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(corpus());
        put(corpus() / "short-record", "abc");
        put(corpus() / "caught-record-longer-than-its-key", "0123456789abcdef");
    }
    fs::path corpus() const { return tmp_.path() / "corpus"; }
    fs::path errFile() const { return tmp_.path() / "stderr.txt"; }
    TempDir tmp_;
};

TEST_F(FuzzReplay, FaultBroughtBackFailsTheReplay) {
    struct Case {
        const char* fault;
        bool needsSanitizer;
        const char* report;   // in the replay's stderr
    };
    const Case cases[] = {
        {"overflow", true, "heap-buffer-overflow"},
        // Caught because each input is replayed from a buffer of exactly its size.
        {"overread", true, "heap-buffer-overflow"},
        {"wrong", false, "fuzz check failed"},
        {"leak", true, "LeakSanitizer"},
    };
    {
        const Replayed fixed = replay({corpus().string()}, errFile());
        EXPECT_FALSE(fixed.failed()) << fixed.err;
        EXPECT_NE(fixed.err.find("2 inputs replayed"), std::string::npos) << fixed.err;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
#ifndef CORVANE_TEST_SANITIZED
        if (c.needsSanitizer) continue;
#endif
        ScopedEnv fault("CORVANE_PROBE_FAULT", c.fault);
        const Replayed broken = replay({corpus().string()}, errFile());
        EXPECT_TRUE(broken.failed()) << broken.err;
        EXPECT_NE(broken.err.find(c.report), std::string::npos) << broken.err;
        EXPECT_NE(broken.err.find("caught-record-longer-than-its-key"), std::string::npos) << broken.err;

        // Without the input that caught it, the same fault goes unseen: the corpus file is the test.
        const Replayed without = replay({(corpus() / "short-record").string()}, errFile());
        EXPECT_FALSE(without.failed()) << without.err;
    }
}

TEST_F(FuzzReplay, ArgumentsAndEmptyCorpora) {
    fs::create_directory(tmp_.path() / "empty");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"no arguments", {}, 2, "usage"},
        {"an empty folder", {(tmp_.path() / "empty").string()}, 1, "no inputs to replay"},
        {"a missing file", {(tmp_.path() / "missing").string()}, 1, "cannot read"},
        {"a file and a folder", {(corpus() / "short-record").string(), corpus().string()}, 0, "3 inputs replayed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Replayed run = replay(c.args, errFile());
        EXPECT_FALSE(run.signalled);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

} // namespace
