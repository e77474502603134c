/*
 * Runs real system programs through Child and checks the life of a handle: start, running, wait,
 * terminate, and then reuse or move. A result of -1 from wait() stands for no normal exit, whether
 * the child was killed by a signal or never started.
 */
#include "platform/core/process.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::process::Child;
using corvane::test::TempDir;

namespace {

TEST(Process, ExitCodes) {
    struct Case { std::vector<std::string> argv; int code; };
    // 255 is the highest status a program can exit with and must stay apart from -1, which the
    // last case gets because the shell kills itself.
    const Case cases[] = {
        {{"/bin/true"}, 0},
        {{"false"}, 1},   // looked up on PATH
        {{"/bin/sh", "-c", "exit 7"}, 7},
        {{"/bin/sh", "-c", "exit 255"}, 255},
        {{"/bin/sh", "-c", "kill -KILL $$"}, -1},
    };
    for (const auto& c : cases) {
        Child child;
        ASSERT_TRUE(child.start(c.argv)) << c.argv.back();
        EXPECT_EQ(child.wait(), c.code) << c.argv.back();
        EXPECT_FALSE(child.running());
        EXPECT_EQ(child.wait(), c.code) << "a second wait repeats the result";
    }
}

TEST(Process, ProgramsThatCannotStart) {
    TempDir tmp;
    // The script is valid, but a file created this way has no execute permission, so starting it
    // must fail.
    std::ofstream(tmp / "not-executable") << "#!/bin/sh\nexit 0\n";
    const std::vector<std::vector<std::string>> cases = {
        {"/no/such/program"}, {"no-such-program-on-the-path"}, {(tmp / "not-executable").string()}, {}, {""},
    };
    for (const auto& argv : cases) {
        Child child;
        EXPECT_FALSE(child.start(argv));
        EXPECT_FALSE(child.running());
        EXPECT_EQ(child.wait(), -1);
        EXPECT_FALSE(child.terminate());
    }
}

TEST(Process, ArgumentsAreNotInterpretedByAShell) {
    TempDir tmp;
    const std::string out = (tmp / "out").string();
    Child child;
    // With "sh -c", the first argument after the script becomes $0, here the output path, and the
    // others become "$@". printf repeats its format for each of them, so the bars show that "a b"
    // arrived as one argument and that "$HOME" was not expanded on the way.
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", ";", "`x`"}));
    ASSERT_EQ(child.wait(), 0);
    std::ifstream in(out);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "a b|$HOME|;|`x`|");
}

TEST(Process, WorkingDirectory) {
    TempDir tmp;
    Child child;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "touch here"}, tmp.path()));
    ASSERT_EQ(child.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp / "here"));

    Child bad;
    EXPECT_FALSE(bad.start({"/bin/true"}, tmp / "missing"));
}

TEST(Process, TerminateEndsOnlyARunningChild) {
    Child child;
    // Sleeps far longer than the checks need, so the child is still running when terminate() is
    // called.
    ASSERT_TRUE(child.start({"/bin/sleep", "30"}));
    EXPECT_TRUE(child.running());
    EXPECT_FALSE(child.start({"/bin/true"})) << "one handle holds one child";
    EXPECT_TRUE(child.terminate());
    EXPECT_EQ(child.wait(), -1);
    EXPECT_FALSE(child.running());
    EXPECT_FALSE(child.terminate()) << "an ended child is not signalled again";

    // The handle can be reused, and moving it moves the child.
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "exit 3"}));
    Child moved = std::move(child);
    // The handle moved from acts like one that never started: nothing runs and wait() gives -1,
    // while the exit code 3 belongs to the new handle.
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.wait(), -1);
    EXPECT_EQ(moved.wait(), 3);
}

} // namespace
