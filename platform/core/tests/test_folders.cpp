#include "platform/core/folders.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace platform::folders;
using corvane::test::ScopedEnv;
using corvane::test::TempDir;
namespace fs = std::filesystem;

TEST(Folders, ProgramDirIsTheExecutablesFolderUnlessOverridden) {
    {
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
    ScopedEnv home("HOME", (tmp / "home").string());
    EXPECT_EQ(userDir("quenby"), tmp / "home" / ".config" / "corvane" / "quenby");
    EXPECT_TRUE(fs::is_directory(tmp / "home" / ".config" / "corvane" / "quenby"));
}
