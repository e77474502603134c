// The table store in the image: system table, headers, definitions, records, listing, and
// refusal of damaged tables.
#include "engine_fixture.h"

#include <filesystem>

namespace termdb::test {
namespace {

namespace fs = std::filesystem;

// The helpers build on each other: make_table leaves the new table as the current one, so append
// can write records to it without another open_table. The addresses the tests expect follow from
// one sum: 255 slots of 26 bytes fill the first 6,630 bytes of the image, and the heap starts
// right behind them.
class TableTest : public EngineTest {
protected:
    void make_table(const std::string& db, const std::string& tbl,
                    const std::vector<XField>& fields, int16_t expect = 0) {
        // Create_Table takes no database name, so this call has to come first to supply it. Its
        // result is left unchecked because a new table gives 6 here, as NewTableLayout expects.
        open_table(db, tbl);
        // Definitions gather one at a time until Create_Table uses them, so those of an earlier
        // table must be cleared first.
        reset_field_defs();
        for (const XField& f : fields)
            add_field_def(f.name, f.type, f.size, f.flag);
        ASSERT_EQ(Create_Table(tbl, 9), expect);
    }
    void append(const Bytes& data) {
        std::vector<uint8_t>& buf = record_buffer();
        // The six extra bytes are room for the links that follow the data: three for the next
        // record, three for the previous one.
        buf.assign(data.size() + 6, 0);
        std::copy(data.begin(), data.end(), buf.begin());
        ASSERT_EQ(append_record(), 0);
    }
    // Slots as the store writes them: id, names, header address.
    void expect_slot(int slot, int id, const std::string& db, const std::string& tbl, int32_t addr) {
        // Slot 2, for example, starts at byte 52: its id is at 52, the names at 54 and 64, the
        // header address at 74.
        const int32_t at = slot * 26;
        EXPECT_EQ(le(at, 2), uint32_t(id));
        // Reading up to the first zero byte leaves out whatever else the ten-byte name area holds.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + at + 2)), db);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + at + 12)), tbl);
        EXPECT_EQ(le(at + 22, 4), uint32_t(addr));
    }
};

TEST_F(TableTest, NewTableLayout) {
    EXPECT_EQ(open_table("SHOP", "ITEMS"), 6);
    make_table("SHOP", "ITEMS", {{"NAME", 0, 8, 7}, {"QTY", 1, 2, 0}});
    expect_slot(0, 1, "SHOP", "ITEMS", 6'630);

    // Header: count, first, last, field count, record size, key, attribute, the byte 2.
    EXPECT_EQ(le(6'630, 4), 0u);
    EXPECT_EQ(le(6'634, 4), 0u);
    EXPECT_EQ(le(6'638, 4), 0u);
    EXPECT_EQ(le(6'642, 1), 2u);
    // The header counts data bytes only, 8 + 2. The sram_record_size checked at the end adds the
    // six link bytes and gives 16.
    EXPECT_EQ(le(6'643, 2), 10u);
    EXPECT_EQ(le(6'645, 1), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + 6'646)), ",");
    EXPECT_EQ(le(6'655, 1), 2u);
    // Definitions behind it, 14 bytes each: name, type, size, index, flag.
    const Bytes def0(sram_image() + 6'656, sram_image() + 6'670);
    // The name takes nine bytes, so the type is at 9, the size at 10 and 11 with its low byte
    // first, the index at 12 and the flag at 13.
    EXPECT_EQ(def0, (Bytes{'N', 'A', 'M', 'E', 0, 0, 0, 0, 0, 0, 8, 0, 0, 7}));
    const Bytes def1(sram_image() + 6'670, sram_image() + 6'684);
    EXPECT_EQ(def1, (Bytes{'Q', 'T', 'Y', 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 0}));
    // One allocation of 26 + 2 x 14 bytes.
    EXPECT_EQ(free_list_nodes()[1], (FreeNode{6'684, 2'090'316}));
    EXPECT_TRUE(fs::is_directory(work() / "SHOP"));

    EXPECT_EQ(open_table("SHOP", "ITEMS"), 0);
    EXPECT_EQ(current_table().header_addr, 6'630);
    EXPECT_EQ(current_table().sram_record_size, 16);
}

TEST_F(TableTest, RecordsAreChained) {
    make_table("SHOP", "ITEMS", {{"A", 0, 4}});
    append({'a', 'a', 'a', 'a'});
    append({'b', 'b', 'b', 'b'});
    append({'c', 'c', 'c', 'c'});
    // With a 26-byte header, one 14-byte definition and records of 4 + 6 bytes, the addresses are
    // 6,670, 6,680 and 6,690.
    const int32_t r1 = 6'630 + 26 + 14, r2 = r1 + 10, r3 = r2 + 10;
    EXPECT_EQ(le(6'630, 4), 3u);
    EXPECT_EQ(le(6'634, 4), uint32_t(r1));
    EXPECT_EQ(le(6'638, 4), uint32_t(r3));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + r1), 4), "aaaa");
    EXPECT_EQ(le(r1 + 4, 3), uint32_t(r2));  // next
    EXPECT_EQ(le(r1 + 7, 3), uint32_t(r1));  // previous: itself
    EXPECT_EQ(le(r2 + 4, 3), uint32_t(r3));
    EXPECT_EQ(le(r2 + 7, 3), uint32_t(r1));
    EXPECT_EQ(le(r3 + 7, 3), uint32_t(r2));
}

TEST_F(TableTest, NamesAreCutBeforeTheyCompare) {
    make_table("DATABASE1", "TABLE1", {{"A", 0, 1}});
    expect_slot(0, 1, "DATABASE", "TABLE", 6'630);
    EXPECT_EQ(open_table("DATABASE2", "TABLEX"), 0);  // same first 8 and 5 characters
    // Cut to DATABASE and TABLE, these names meet the table made above, and creating it again
    // gives 4.
    make_table("DATABASE9", "TABLE2", {{"A", 0, 1}}, 4);
    EXPECT_EQ(open_table("database", "TABLE"), 6);    // case counts
    make_table("DB", "LONGFIELDS", {{"FIELDNAME9", 0, 1}});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                  sram_image() + current_table().header_addr + 26)),
              "FIELDNAM");
}

TEST_F(TableTest, SystemTableHolds255Tables) {
    for (int i = 0; i < 255; ++i)
        make_table("DB" + std::to_string(i / 100), "T" + std::to_string(i), {{"A", 0, 1}});
    // A table with one field takes 26 + 14 = 40 bytes, so the last header is at 6,630 + 10,160 =
    // 16,790. Ids run one ahead of the slot number.
    expect_slot(254, 255, "DB2", "T254", 6'630 + 254 * 40);
    // T255 fits in five characters and is a new name, so the 8 comes from the full system table
    // and not from a clash of names.
    make_table("DB9", "T255", {{"A", 0, 1}}, 8);
}

TEST_F(TableTest, EmptyingAndDroppingGiveTheSpaceBack) {
    make_table("SHOP", "ITEMS", {{"A", 0, 4}});
    for (int i = 0; i < 5; ++i)
        append({1, 2, 3, 4});
    make_table("SHOP", "PRICE", {{"B", 1, 2}});
    append({1, 2});
    make_table("OTHER", "KEEP", {{"C", 0, 2}});

    // Two more tables were made since, so ITEMS has to become the current table again before it
    // can be emptied.
    ASSERT_EQ(open_table("SHOP", "ITEMS"), 0);
    ASSERT_EQ(truncate_curr_tbl_data(), 0);
    EXPECT_EQ(le(6'630, 4), 0u);
    EXPECT_EQ(le(6'634, 4), 0u);
    EXPECT_EQ(le(6'638, 4), 0u);
    // The five records (50 bytes behind the 40 of the header) form one range again.
    EXPECT_EQ(free_list_nodes()[1], (FreeNode{6'670, 50}));

    ASSERT_EQ(remove_db("SHOP"), 0);
    // The slots at 0 and 26 belonged to SHOP and lose their ids; the one at 52 is OTHER's and
    // keeps its 3.
    EXPECT_EQ(le(0, 2), 0u);
    EXPECT_EQ(le(26, 2), 0u);
    EXPECT_EQ(le(52, 2), 3u);
    EXPECT_TRUE(fs::is_directory(work() / "SHOP"));  // the folder stays
    ASSERT_EQ(remove_db("OTHER"), 0);
    // With the last table gone the freed ranges have merged into one: 6,630 + 2,090,370 =
    // 2,097,000, the end of the heap.
    EXPECT_EQ(free_list_nodes(), (std::vector<FreeNode>{{2'096'999, 0}, {6'630, 2'090'370}}));
    // A name that matches no slot is not an error.
    EXPECT_EQ(remove_db("NOBODY"), 0);
}

TEST_F(TableTest, BrokenChainStillEmptiesTheTable) {
    make_table("SHOP", "ITEMS", {{"A", 0, 4}});
    for (int i = 0; i < 3; ++i)
        append({1, 2, 3, 4});
    // The second of the records at 6,670, 6,680 and 6,690.
    const int32_t r2 = 6'630 + 40 + 10;
    sram_put(r2 + 7, 12'345, 3);  // second record's previous link damaged
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(truncate_curr_tbl_data(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("truncate_curr_tbl_data(), fatal error\n"),
              std::string::npos);
    // The header is cleared even though one record was not reached. The last record joins the free
    // range behind it, hence 2,097,000 - 6,690 = 2,090,310 below.
    EXPECT_EQ(le(6'630, 4), 0u);
    // First and last records are free again, the unreached one stays taken.
    EXPECT_EQ(free_list_nodes(), (std::vector<FreeNode>{{2'096'999, 0}, {6'670, 10}, {6'690, 2'090'310}}));
}

TEST_F(TableTest, ListFileNamesEveryTable) {
    make_table("SHOP", "ITEMS", {{"A", 0, 4}});
    append({1, 2, 3, 4});
    append({1, 2, 3, 4});
    make_table("DEPOT", "STOCK", {{"A", 0, 4}});
    const auto list = work() / "list.txt";
    ASSERT_EQ(list_db_sys(list.string()), 0);
    EXPECT_EQ(read_text(list), "SHOP\nITEMS\n2\nDEPOT\nSTOCK\n0\n");
    EXPECT_EQ(list_db_sys((work() / "absent" / "list.txt").string()), 3);
}

TEST_F(TableTest, NewSystemListsNothing) {
    const auto list = work() / "list.txt";
    ASSERT_EQ(list_db_sys(list.string()), 0);
    EXPECT_EQ(read_text(list), "");
}

// Damaged tables are refused with a code and a line, never read past the heap.
TEST_F(TableTest, DamagedTablesAreRefused) {
    struct Case {
        const char* what;
        int32_t offset;  // into the header, or -1 for the slot's header address
        uint32_t value;
        int bytes;
    };
    // The values sit close to the limits. 2,097,100 is inside the image but behind the heap, 100
    // falls among the slots, and a 10-byte record at 2,096,998 would begin in the heap and run
    // past its end at 2,097,000.
    const Case cases[] = {
        {"header address outside the heap", -1, 2'097'100, 4},
        {"header address below the heap", -1, 100, 4},
        {"more than 30 fields", 12, 31, 1},
        {"negative record size", 13, 0x8000, 2},
        {"first record outside the heap", 4, 2'096'998, 4},
        {"last record negative", 8, 0xFFFFFFFF, 4},
        {"negative record count", 0, 0x80000000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run this once. Repeating it gives each case a new system, so
        // that ITEMS is in slot 0 with its header at 6,630 again and the previous damage is gone.
        SetUp();
        make_table("SHOP", "ITEMS", {{"A", 0, 4}});
        append({1, 2, 3, 4});
        if (c.offset < 0)
            sram_put(22, c.value, c.bytes);
        else
            sram_put(6'630 + c.offset, c.value, c.bytes);
        // Both copies are taken after the damage is done, so the comparisons below show that the
        // refused calls changed neither the image nor the free list.
        const Bytes before = image();
        const auto nodes = free_list_nodes();

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(open_table("SHOP", "ITEMS"), 12);
        EXPECT_EQ(remove_db("SHOP"), 12);
        EXPECT_EQ(list_db_sys((work() / "list.txt").string()), 12);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("damaged table"), std::string::npos);
        EXPECT_EQ(image(), before);
        EXPECT_EQ(free_list_nodes(), nodes);
    }
}

TEST_F(TableTest, EmptyingTheWorkFolderStaysInsideIt) {
    // Outside the work folder: must survive.
    fs::create_directories(tmp("outside/inner"));
    write_file(tmp("outside/keep.dat"), {1});
    write_file(tmp("outside/inner/keep.dat"), {1});

    write_file(work() / "sram.dat", {1});
    write_file(work() / ".hidden", {1});
    fs::create_directories(work() / "SHOP" / "deeper");
    write_file(work() / "SHOP" / "t.dat", {1});
    // These links lead out of the work folder, one from its top level and one from a sub-folder.
    // Clearing that followed them would delete the files in outside.
    fs::create_directory_symlink(tmp("outside"), work() / "linkdir");
    fs::create_directory_symlink(tmp("outside/inner"), work() / "SHOP" / "linkinner");
    fs::create_symlink(tmp("outside/keep.dat"), work() / "linkfile");
    fs::create_directory(work() / "EMPTY");

    ASSERT_EQ(Db_Sys_Init(), 0);
    EXPECT_TRUE(fs::exists(tmp("outside/keep.dat")));
    EXPECT_TRUE(fs::exists(tmp("outside/inner/keep.dat")));
    // symlink_status looks at the link itself. A plain exists follows it and would also call a
    // leftover link gone if its target were missing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(work() / "linkdir")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(work() / "linkfile")));
    EXPECT_FALSE(fs::exists(work() / "sram.dat"));
    EXPECT_FALSE(fs::exists(work() / "EMPTY"));
    EXPECT_TRUE(fs::exists(work() / ".hidden"));
    // One level of sub-folders only: a folder with a folder inside stays, emptied of files.
    EXPECT_FALSE(fs::exists(work() / "SHOP" / "t.dat"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(work() / "SHOP" / "linkinner")));
    EXPECT_TRUE(fs::is_directory(work() / "SHOP" / "deeper"));
}

TEST_F(TableTest, InitialisingKeepsSlotBytesBehindTheId) {
    make_table("SHOP", "ITEMS", {{"A", 0, 4}});
    ASSERT_EQ(Db_Sys_Init(), 0);
    // Only the id is zeroed. The names and the address are still there, yet open_table gives 6, so
    // a slot counts as free by its id alone.
    expect_slot(0, 0, "SHOP", "ITEMS", 6'630);
    EXPECT_EQ(sram_image()[2'097'104], 0);
    EXPECT_EQ(open_table("SHOP", "ITEMS"), 6);
}

} // namespace
} // namespace termdb::test
