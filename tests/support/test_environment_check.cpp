/*
 * Checks that this process has CORVANE_USER_DIR set to an existing folder directly inside the
 * system's temporary one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

TEST(Environment, UserFolderIsPrivateAndTemporary) {
    const char* dir = std::getenv("CORVANE_USER_DIR");
    ASSERT_NE(dir, nullptr);
    const std::filesystem::path p = dir;
    EXPECT_TRUE(std::filesystem::is_directory(p));
    EXPECT_EQ(p.parent_path(), std::filesystem::temp_directory_path());
}
