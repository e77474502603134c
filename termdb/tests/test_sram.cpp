// The image, the first-fit allocator, malloc.dat and sram.dat.
#include "engine_fixture.h"

namespace termdb::test {
namespace {

// The node that starts every valid list. It stands at the last heap byte, 6,630 + 2,090,370 - 1,
// with size 0, so it offers no space. The ranges behind it are in address order.
constexpr FreeNode kHead{2'096'999, 0};

class SramTest : public EngineTest {
protected:
    // Puts a list in place the way the tool does: from malloc.dat.
    void load_list(const std::vector<FreeNode>& nodes) {
        // Replaces the whole list, so a case needs no new system. The image itself is not reset.
        write_file(work() / "malloc.dat", malloc_dat(nodes));
        ASSERT_EQ(Restore_Sram_Malloc(), 0);
    }
};

TEST_F(SramTest, FreshSystemListAndFirstAllocation) {
    EXPECT_EQ(free_list_nodes(), (std::vector<FreeNode>{kHead, {6'630, 2'090'370}}));
    // Space is cut from the low end of the range: the rest starts at 6,630 + 26 = 6,656 and has
    // 2,090,370 - 26 = 2,090,344 bytes.
    EXPECT_EQ(sram_malloc(26), 6'630);
    EXPECT_EQ(free_list_nodes(), (std::vector<FreeNode>{kHead, {6'656, 2'090'344}}));
}

// Both lists include the head node. A result of 0 means no space was given, which cannot be
// mistaken for an address because the heap starts at 6,630.
struct MallocCase {
    const char* what;
    std::vector<FreeNode> before;
    int32_t size;
    int32_t result;
    std::vector<FreeNode> after;
};

// The first range large enough in address order wins, even when a later one fits better: 30 bytes
// come from the range of 100, not from the one of 50. Size 101 fails although 150 bytes are free
// in total, as one allocation never spans two ranges.
TEST_F(SramTest, FirstFitAllocation) {
    const std::vector<FreeNode> two{kHead, {7'000, 100}, {8'000, 50}};
    const MallocCase cases[] = {
        {"exact fit unlinks the node", two, 100, 7'000, {kHead, {8'000, 50}}},
        {"larger range is cut from its low end", two, 30, 7'000, {kHead, {7'030, 70}, {8'000, 50}}},
        {"too small a range is skipped", {kHead, {7'000, 20}, {8'000, 50}}, 40, 8'000,
         {kHead, {7'000, 20}, {8'040, 10}}},
        {"exact fit of a later node", {kHead, {7'000, 20}, {8'000, 50}}, 50, 8'000, {kHead, {7'000, 20}}},
        {"nothing large enough", two, 101, 0, two},
        {"only the head: never taken", {kHead}, 1, 0, {kHead}},
        {"size 0 takes nothing", two, 0, 0, two},
        {"negative size takes nothing", two, -8, 0, two},
    };
    for (const MallocCase& c : cases) {
        SCOPED_TRACE(c.what);
        load_list(c.before);
        EXPECT_EQ(sram_malloc(c.size), c.result);
        EXPECT_EQ(free_list_nodes(), c.after);
    }
}

// A result of -2 goes with an unchanged list.
struct FreeCase {
    const char* what;
    std::vector<FreeNode> before;
    int32_t addr, size;
    int16_t result;
    std::vector<FreeNode> after;
};

// Freed ranges go in by address and join any neighbour they touch, so no two nodes in the list are
// adjacent. A range that leaves the heap or overlaps free space is refused as a whole.
TEST_F(SramTest, FreeKeepsOrderAndMerges) {
    const std::vector<FreeNode> gap{kHead, {7'000, 100}, {7'200, 100}};
    // In the gap list 7,100 to 7,199 is in use. Freeing all of it joins three ranges into 100 +
    // 100 + 100 = 300. Freeing 60 bytes at 7,150 would end at 7,210, inside the range at 7,200,
    // and 20 bytes at 2,096,990 would pass the heap's end at 2,097,000.
    const FreeCase cases[] = {
        {"closes the gap: one node", gap, 7'100, 100, 0, {kHead, {7'000, 300}}},
        {"touches the range before", gap, 7'100, 50, 0, {kHead, {7'000, 150}, {7'200, 100}}},
        {"touches the range after", gap, 7'150, 50, 0, {kHead, {7'000, 100}, {7'150, 150}}},
        {"touches neither", gap, 7'120, 20, 0, {kHead, {7'000, 100}, {7'120, 20}, {7'200, 100}}},
        {"before the first range", gap, 6'630, 100, 0,
         {kHead, {6'630, 100}, {7'000, 100}, {7'200, 100}}},
        {"before the first range, touching it", gap, 6'900, 100, 0,
         {kHead, {6'900, 200}, {7'200, 100}}},
        {"behind the last, touching it", gap, 7'300, 10, 0, {kHead, {7'000, 100}, {7'200, 110}}},
        {"behind the last, apart", gap, 7'400, 10, 0,
         {kHead, {7'000, 100}, {7'200, 100}, {7'400, 10}}},
        {"into an empty list", {kHead}, 7'000, 10, 0, {kHead, {7'000, 10}}},
        {"last heap byte never joins the head", {kHead}, 2'096'999, 1, 0,
         {kHead, {2'096'999, 1}}},
        {"negative address", gap, -4, 10, -2, gap},
        {"below the heap", gap, 6'000, 10, -2, gap},
        {"beyond the heap", gap, 2'096'990, 20, -2, gap},
        {"size 0", gap, 7'120, 0, -2, gap},
        {"freed twice", gap, 7'000, 100, -2, gap},
        {"overlaps the range before", gap, 7'050, 100, -2, gap},
        {"overlaps the range after", gap, 7'150, 60, -2, gap},
    };
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        load_list(c.before);
        EXPECT_EQ(sram_free(c.addr, c.size), c.result);
        EXPECT_EQ(free_list_nodes(), c.after);
    }
}

TEST_F(SramTest, FreeAtNegativeAddressSaysSo) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sram_free(-1, 10), -2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "sram_free() addr error, exit sram_free()\n");
}

TEST_F(SramTest, MallocDatBytesAfterAllocations) {
    ASSERT_EQ(sram_malloc(26), 6'630);
    ASSERT_EQ(sram_malloc(100), 6'656);
    ASSERT_EQ(sram_malloc(50), 6'756);
    // The range ends at 6,656, where the next allocation is still in use, so it cannot join the
    // rest at 6,806.
    ASSERT_EQ(sram_free(6'630, 26), 0);  // a range of its own before the rest

    // Saving hands the list over to the file: it leaves memory, and the image byte at 2,097,104 is
    // set to 1.
    ASSERT_EQ(save_sram_malloc(), 0);
    EXPECT_FALSE(free_list_loaded());
    EXPECT_EQ(sram_image()[2'097'104], 1);
    // Each node is 8 bytes, address then size, both 32-bit little-endian, with the head first.
    const Bytes expected{
        0x67, 0xFF, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00,  // head 2,096,999 / 0
        0xE6, 0x19, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00,  // 6,630 / 26
        0x96, 0x1A, 0x00, 0x00, 0xD2, 0xE4, 0x1F, 0x00,  // 6,806 / 2,090,194
    };
    EXPECT_EQ(read_file(work() / "malloc.dat"), expected);

    ASSERT_EQ(Restore_Sram_Malloc(), 0);
    EXPECT_EQ(free_list_nodes(),
              (std::vector<FreeNode>{kHead, {6'630, 26}, {6'806, 2'090'194}}));
}

// A file is checked as a whole before it replaces anything, so a failed restore leaves the loaded
// list as it was.
TEST_F(SramTest, DamagedOrMissingMallocDatKeepsTheListInMemory) {
    const std::vector<FreeNode> good{kHead, {7'000, 100}};
    struct Case {
        const char* what;
        bool present;
        Bytes bytes;
    };
    // Two nodes are 16 bytes; cut to 12, the second one loses its size.
    Bytes odd = malloc_dat(good);
    odd.resize(12);
    const Case cases[] = {
        {"missing", false, {}},
        {"empty", true, {}},
        {"not a multiple of 8", true, odd},
        {"no head", true, malloc_dat({{7'000, 100}})},
        {"range outside the heap", true, malloc_dat({kHead, {2'096'990, 20}})},
        {"negative size", true, malloc_dat({kHead, {7'000, -5}})},
        {"ranges out of order", true, malloc_dat({kHead, {8'000, 10}, {7'000, 10}})},
        {"overlapping ranges", true, malloc_dat({kHead, {7'000, 100}, {7'050, 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_list(good);
        std::filesystem::remove(work() / "malloc.dat");
        if (c.present)
            write_file(work() / "malloc.dat", c.bytes);
        EXPECT_EQ(Restore_Sram_Malloc(), -1);
        EXPECT_EQ(free_list_nodes(), good);
    }
}

TEST_F(SramTest, AllocatorWithoutAListReportsInsteadOfEndingTheProcess) {
    drop_free_list();  // no malloc.dat in a fresh work folder
    ::testing::internal::CaptureStderr();
    // Each call first tries to load the list and gives up when that fails. The -1 here means no
    // list, unlike the 0 that sram_malloc returns when no range is large enough.
    EXPECT_EQ(sram_malloc(10), -1);
    EXPECT_EQ(sram_free(7'000, 10), -1);
    EXPECT_EQ(traverse(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dbshare sram_malloc(), call Restore_Sram_Malloc()\n"), std::string::npos);
    EXPECT_NE(err.find("dbshare sram_malloc(),call Restore_Sram_Malloc() error, errnum=-1\n"),
              std::string::npos);
    EXPECT_NE(err.find("dbshare sram_free(),  call Restore_Sram_Malloc()\n"), std::string::npos);
    EXPECT_NE(err.find("dbshare sram_free(), call Restore_Sram_Malloc() error,  errnum=-1\n"),
              std::string::npos);
    EXPECT_NE(err.find("traverse(), errnum=-1\n"), std::string::npos);
    EXPECT_FALSE(free_list_loaded());
}

// With no list in memory, the first allocation reads malloc.dat by itself and then takes its 40
// bytes from the range found there.
TEST_F(SramTest, AllocatorLoadsTheListWhenNeeded) {
    write_file(work() / "malloc.dat", malloc_dat({kHead, {7'000, 100}}));
    drop_free_list();
    EXPECT_EQ(sram_malloc(40), 7'000);
    EXPECT_EQ(free_list_nodes(), (std::vector<FreeNode>{kHead, {7'040, 60}}));
}

TEST_F(SramTest, TraverseListsTheRanges) {
    ::testing::internal::CaptureStderr();
    // The head node is not printed, as it holds no space.
    EXPECT_EQ(traverse(), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "sram free space node, start address, size\n6630 2090370\nend\n");
}

TEST_F(SramTest, SaveListIntoMissingFolderKeepsIt) {
    set_work_folder(tmp("absent/").string());
    EXPECT_EQ(save_sram_malloc(), 3);
    // A failed save must not drop the list, or the free ranges would be lost. The second call
    // returning 3 again, not 0, shows that there is still something to save.
    EXPECT_TRUE(free_list_loaded());
    EXPECT_EQ(save_sram_malloc(), 3);
    drop_free_list();
    EXPECT_EQ(save_sram_malloc(), 0);  // nothing loaded: nothing to save
}

TEST_F(SramTest, ImageFileRoundTrip) {
    // Stored low byte first, so the file has 0xEF at 7,000 and 0xAB at 7,002.
    sram_put(7'000, 0x00ABCDEF, 3);
    sram_image()[kSramSize - 1] = 0x5A;
    ASSERT_EQ(save_sram_image(), 0);
    const Bytes saved = read_file(work() / "sram.dat");
    ASSERT_EQ(saved.size(), 2'097'152u);
    EXPECT_EQ(saved[7'000], 0xEF);
    EXPECT_EQ(saved[7'002], 0xAB);
    EXPECT_EQ(saved[2'097'151], 0x5A);
    // The byte table of an initialised system.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(saved[2'097'002 + i], i);

    // Cleared so that the comparison below can only hold if the load brings back every byte.
    std::memset(sram_image(), 0, kSramSize);
    ASSERT_EQ(load_sram_image(), 0);
    EXPECT_EQ(image(), saved);
}

TEST_F(SramTest, ShortImageFileLeavesZerosBehindIt) {
    // Lies behind the 50 bytes of the file, so it shows whether old content survives a load.
    sram_image()[100] = 9;
    write_file(work() / "sram.dat", Bytes(50, 7));
    ASSERT_EQ(load_sram_image(), 0);
    EXPECT_EQ(sram_image()[49], 7);
    EXPECT_EQ(sram_image()[100], 0);
}

// With no sram.dat, loading falls back to a new system: the slots and the byte at 2,097,104 are
// cleared, a free list is in memory, and old files in the work folder are gone.
TEST_F(SramTest, MissingImageFileMakesAnEmptySystem) {
    sram_put(0, 1, 2);  // a slot in use
    sram_image()[2'097'104] = 1;
    write_file(work() / "stale.txt", Bytes{1});
    drop_free_list();
    ASSERT_EQ(load_sram_image(), 0);
    EXPECT_EQ(le(0, 2), 0u);
    EXPECT_EQ(sram_image()[2'097'104], 0);
    EXPECT_TRUE(free_list_loaded());
    EXPECT_TRUE(std::filesystem::is_directory(work()));
    EXPECT_FALSE(std::filesystem::exists(work() / "stale.txt"));
}

TEST_F(SramTest, SaveImageIntoMissingFolderFails) {
    set_work_folder(tmp("absent/").string());
    EXPECT_EQ(save_sram_image(), 3);
    // The save reports 3 and does not create the folder.
    EXPECT_FALSE(std::filesystem::exists(tmp("absent")));
}

// The whole range must lie inside the image. Four bytes at kSramSize - 2 would run two past the
// end, so none is copied; at kSramSize - 4 they fit exactly.
TEST_F(SramTest, ByteAccessOutsideTheImageCopiesNothing) {
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(sram_write(buf, 4, kSramSize - 2), -2);
    EXPECT_EQ(sram_read(buf, 4, -1), -2);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(sram_write(buf, 4, kSramSize - 4), 0);
    EXPECT_EQ(sram_image()[kSramSize - 1], 4);
}

} // namespace
} // namespace termdb::test
