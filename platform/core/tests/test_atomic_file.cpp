// The one writer of files that hold a user's work: whole new contents or the old file untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "Files.h"
#include "TempDir.h"
#include "platform/core/atomic_file.h"

namespace fs = std::filesystem;
using corvane::test::readText;

namespace {

void put(const fs::path& p, const std::string& s) { ASSERT_TRUE(platform::writeFileAtomically(p, s)); }

TEST(AtomicFile, WritesNewAndReplacesOld) {
    corvane::test::TempDir tmp;
    const fs::path p = tmp.path() / "a.ini";
    put(p, "first");
    EXPECT_EQ(readText(p), "first");
    put(p, std::string("se\0cond", 7));
    EXPECT_EQ(readText(p), std::string("se\0cond", 7));
    put(p, "");
    EXPECT_EQ(readText(p), "");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsThePermissionsOfAnExistingFile) {
    corvane::test::TempDir tmp;
    const fs::path p = tmp.path() / "secret.ini";
    put(p, "x");
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
    put(p, "y");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AtomicFile, FollowsALinkAndKeepsIt) {
    corvane::test::TempDir tmp;
    fs::create_directory(tmp.path() / "real");
    const fs::path target = tmp.path() / "real" / "p.crv";
    const fs::path link = tmp.path() / "p.crv";
    put(target, "old");
    fs::create_symlink(target, link);
    put(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(target), "new");
}

TEST(AtomicFile, RefusesWhatIsNotAFileAndSaysWhere) {
    corvane::test::TempDir tmp;
    const fs::path dir = tmp.path() / "folder";
    fs::create_directory(dir);
    auto r = platform::writeFileAtomically(dir, "x");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(dir.string()), std::string::npos) << r.error;
    auto missing = platform::writeFileAtomically(tmp.path() / "no" / "such" / "f", "x");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
}

} // namespace
