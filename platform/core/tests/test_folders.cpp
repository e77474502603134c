/*
 * Checks how the program and user folders are chosen: an override variable comes first, then the
 * path of the running executable or the XDG and HOME rules. The installed layout cannot be tested
 * from within this process, so the last test copies the test binary into a made-up prefix and runs
 * the copy with a filter that selects only ReportProgramDir. The copy leaves its answer in a
 * report file, which the parent compares.
 */
#include "platform/core/folders.h"
#include "platform/core/process.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace platform::folders;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;
namespace fs = std::filesystem;

TEST(Folders, ProgramDirIsTheExecutablesFolderUnlessOverridden) {
    {
        // An empty value counts as no override, so a variable set in the caller's environment
        // cannot decide the result.
        ScopedEnv clear("CORVANE_PROGRAM_DIR", "");
        EXPECT_EQ(programDir(), fs::read_symlink("/proc/self/exe").parent_path());
    }
    TempDir tmp;
    ScopedEnv over("CORVANE_PROGRAM_DIR", tmp.str());
    EXPECT_EQ(programDir(), tmp.path());
}

TEST(Folders, UserDirIsCreatedAndOverridable) {
    TempDir tmp;
    {
        ScopedEnv over("CORVANE_USER_DIR", (tmp / "override").string());
        EXPECT_EQ(userDir("loomcraft"), tmp / "override");
        // The override is the whole path: no program name is appended, so two different names give
        // the same folder.
        EXPECT_EQ(userDir("ostrel"), tmp / "override");
        EXPECT_TRUE(fs::is_directory(tmp / "override"));
    }
    ScopedEnv clear("CORVANE_USER_DIR", "");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", (tmp / "xdg").string());
        EXPECT_EQ(userDir("ostrel"), tmp / "xdg" / "corvane" / "ostrel");
        EXPECT_TRUE(fs::is_directory(tmp / "xdg" / "corvane" / "ostrel"));
    }
    // A relative XDG_CONFIG_HOME is not valid and falls back to ~/.config.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
    // HOME points into the temporary folder because userDir() creates what it returns, and the
    // fallback would otherwise write to the real home.
    ScopedEnv home("HOME", (tmp / "home").string());
    EXPECT_EQ(userDir("quenby"), tmp / "home" / ".config" / "corvane" / "quenby");
    EXPECT_TRUE(fs::is_directory(tmp / "home" / ".config" / "corvane" / "quenby"));
}

// Run in a copy of this test program: writes programDir() to the file CORVANE_TEST_REPORT names.
TEST(Folders, ReportProgramDir) {
    const char* report = std::getenv("CORVANE_TEST_REPORT");
    if (!report) GTEST_SKIP() << "helper for InstalledProgramFindsSharedResources";
    std::ofstream(report) << programDir().string();
}

TEST(Folders, InstalledProgramFindsSharedResources) {
    TempDir tmp;
    struct Case { const char* what; bool shared; fs::path expected; };
    const fs::path prefix = tmp / "prefix";
    const Case cases[] = {
        {"installed under <prefix>/bin", true, prefix / "share" / "corvane"},
        {"bin without share/corvane is a plain folder", false, prefix / "bin"},
    };
    fs::create_directories(prefix / "bin");
    // A copy, not a symbolic link: /proc/self/exe names the resolved file, so a linked program
    // would report the folder of the original binary.
    fs::copy_file("/proc/self/exe", prefix / "bin" / "program");
    fs::permissions(prefix / "bin" / "program", fs::perms::owner_all);
    for (const auto& c : cases) {
        if (c.shared) fs::create_directories(prefix / "share" / "corvane");
        else fs::remove_all(prefix / "share");
        ScopedEnv clear("CORVANE_PROGRAM_DIR", "");
        ScopedEnv report("CORVANE_TEST_REPORT", (tmp / "report").string());
        platform::process::Child child;
        ASSERT_TRUE(child.start({(prefix / "bin" / "program").string(), "--gtest_filter=Folders.ReportProgramDir"}));
        // A skipped test also exits with 0, so only the report's contents prove that the helper
        // ran. The two cases expect different paths, so a report left by the first cannot pass for
        // the second.
        ASSERT_EQ(child.wait(), 0) << c.what;
        std::ifstream in(tmp / "report");
        std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, c.expected.string()) << c.what;
    }
}
