// An sram.dat that exists but cannot be read is not a missing one: the database stays on disk.
#include "engine_fixture.h"

#include <filesystem>

namespace termdb::test {
namespace {

namespace fs = std::filesystem;

class UnreadableImageTest : public EngineTest {};

TEST_F(UnreadableImageTest, ExistingImageThatCannotBeOpenedKeepsTheWorkFolder) {
    write_file(work() / "malloc.dat", malloc_dat({{2'096'999, 0}, {7'000, 100}}));
    fs::create_directory(work() / "SHOP");
    write_file(work() / "SHOP" / "keep.dat", {1});
    fs::create_symlink("sram.dat", work() / "sram.dat");  // opening it fails: a loop of links
    sram_image()[100] = 9;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_sram_image(), 0);
    EXPECT_EQ(save_sram_image(), 3);  // never replaced by an image that was not read from it
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("enter Db_Sys_Init()"), std::string::npos);
    EXPECT_NE(err.find("load_sram_image(), cannot read"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(work() / "malloc.dat"));
    EXPECT_TRUE(fs::exists(work() / "SHOP" / "keep.dat"));
    EXPECT_TRUE(fs::is_symlink(work() / "sram.dat"));
    EXPECT_EQ(sram_image()[100], 9);

    // A new system made on purpose may be saved again.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Db_Sys_Init(), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(save_sram_image(), 0);
    EXPECT_EQ(fs::file_size(work() / "sram.dat"), 2'097'152u);
}

TEST_F(UnreadableImageTest, MissingImageStillMakesANewSystem) {
    write_file(work() / "stale.dat", {1});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(load_sram_image(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("enter Db_Sys_Init()"), std::string::npos);
    EXPECT_FALSE(fs::exists(work() / "stale.dat"));
    EXPECT_EQ(save_sram_image(), 0);
}

} // namespace
} // namespace termdb::test
