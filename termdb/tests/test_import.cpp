// Import of ".xdb" table files, one at a time and a folder at a time.
#include "engine_fixture.h"

#include <filesystem>

namespace termdb::test {
namespace {

namespace fs = std::filesystem;

class ImportTest : public EngineTest {
protected:
    // Records are 8 + 2 + 4 = 14 bytes, so a file takes 40 + 3 * 14 + 14 * records bytes: 82 with
    // none, 110 with two.
    Bytes items(int8_t append, int records) {
        std::vector<Bytes> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(item_record("item" + std::to_string(i), uint16_t(100 + i), 0x01020304u + i));
        return make_xdb("SHOP", "ITEMS", append, item_fields(), recs);
    }
    // The record count is the first field of a table header, so the header's own address is
    // enough.
    int32_t record_count(int32_t header) { return int32_t(le(header, 4)); }
};

// Pins the layout byte by byte: slot, header, definitions, then the records with their links. The
// addresses follow from an empty heap, where each allocation starts where the one before ended.
TEST_F(ImportTest, NewTableLandsAtItsAddresses) {
    // The bytes of 0x0102 and 0x0A0B0C0D all differ, so a number left in file order or turned
    // twice shows up in the image.
    const Bytes file = make_xdb("SHOP", "ITEMS", 0, item_fields(),
                                {item_record("apple", 0x0102, 0x0A0B0C0D), item_record("pear", 7, 9),
                                 item_record("plum", 0xFFFF, 0xFFFFFFFF)},
                                0x4B, "AB,CD");
    const auto path = put_xdb("items.xdb", file);

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(importdb(path.string()), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // the client owns standard output
    // The size is 82 + 3 * 14 = 124 bytes, and 82 of them are read before the first record. The
    // marker interval is 124 / 14 = 8, then 8 / 8 = 1, so each of the three records gets a marker,
    // No.30 to No.50.
    EXPECT_EQ(err,
              "No.0\nimportdb(), xdb file size=124\ntmp_data_appended=0\ntmp_realfieldcount=3\n"
              "field size is 8\nfield size is 2\nfield size is 4\nNo.20\nreadsize=82\n"
              "Sram_Recordsize is 20\nNo.30\nNo.40\nNo.50\nNo.100\n");
    EXPECT_FALSE(fs::exists(path));  // consumed

    // Slot 0, id 1, header at the start of the heap.
    EXPECT_EQ(le(0, 2), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + 2)), "SHOP");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + 12)), "ITEMS");
    EXPECT_EQ(le(22, 4), 6'630u);
    // Header (26) + 3 definitions (42) = 68 bytes; records of 14 + 6 bytes follow.
    const int32_t r1 = 6'698, r2 = 6'718, r3 = 6'738;
    EXPECT_EQ(le(6'630, 4), 3u);
    // The header holds both ends of the chain: the first record at offset 4 and the last at offset
    // 8.
    EXPECT_EQ(le(6'634, 4), uint32_t(r1));
    EXPECT_EQ(le(6'638, 4), uint32_t(r3));
    EXPECT_EQ(le(6'642, 1), 3u);
    EXPECT_EQ(le(6'643, 2), 14u);
    EXPECT_EQ(le(6'645, 1), 0x4Bu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + 6'646)), "AB,CD");
    EXPECT_EQ(le(6'655, 1), 2u);
    // Definitions: sizes little-endian now, index numbered by position, flag kept.
    EXPECT_EQ(Bytes(sram_image() + 6'656, sram_image() + 6'670),
              (Bytes{'N', 'A', 'M', 'E', 0, 0, 0, 0, 0, 0, 8, 0, 0, 7}));
    // The third definition starts at 6,656 + 2 * 14 = 6,684 and carries index 2.
    EXPECT_EQ(Bytes(sram_image() + 6'684, sram_image() + 6'698),
              (Bytes{'P', 'R', 'I', 'C', 'E', 0, 0, 0, 0, 6, 4, 0, 2, 0}));
    // Records: text as it stands, numbers little-endian, then next and previous links.
    EXPECT_EQ(Bytes(sram_image() + r1, sram_image() + r1 + 20),
              (Bytes{'a', 'p', 'p', 'l', 'e', 0, 0, 0, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A,
                     0x3E, 0x1A, 0x00, 0x2A, 0x1A, 0x00}));
    // The next link sits at offset 14, right behind the data, and the previous link at 17. In the
    // first record above, 0x1A3E is 6,718, the second record, while its previous link 0x1A2A is
    // 6,698: the first record points back to itself, not to 0.
    EXPECT_EQ(le(r2 + 14, 3), uint32_t(r3));
    EXPECT_EQ(le(r2 + 17, 3), uint32_t(r1));
    EXPECT_EQ(le(r3 + 17, 3), uint32_t(r2));
    EXPECT_EQ(le(r3 + 8, 2), 0xFFFFu);
    EXPECT_TRUE(fs::is_directory(work() / "SHOP"));
}

// Flags 3 and 4 append; the other values tried, a negative one included, empty the table first.
// Either way the table stays at its address and keeps its definitions.
TEST_F(ImportTest, ExistingTableIsAppendedToOrEmptiedByTheFlag) {
    struct Case {
        int8_t flag;
        int32_t count;
        const char* line;
    };
    const Case cases[] = {
        {3, 3, "append data\n"},
        {4, 3, "append data\n"},
        {0, 1, "truncate data, db=SHOP, tbl=ITEMS\n"},
        {1, 1, "truncate data, db=SHOP, tbl=ITEMS\n"},
        {-1, 1, "truncate data, db=SHOP, tbl=ITEMS\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flag));
        // A new system for each case puts the table at 6,630 again, which the checks below rely
        // on.
        SetUp();
        // Two records to start with, so one more gives 3 when appended and 1 when the table was
        // emptied first.
        ASSERT_EQ(importdb(put_xdb("a.xdb", items(0, 2)).string()), 0);
        // Same layout, other field names and a longer table name: the table keeps its own.
        const std::vector<XField> renamed{{"OTHER", 0, 8}, {"X", 1, 2}, {"Y", 6, 4}};
        const Bytes more = make_xdb("SHOP", "ITEMSX", c.flag, renamed, {item_record("new", 5, 6)});
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(importdb(put_xdb("b.xdb", more).string()), 0);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(c.line), std::string::npos);
        EXPECT_EQ(record_count(6'630), c.count);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + 6'656)), "NAME");
        // The new record's address depends on the flag, so it is found through the header's last
        // link instead of a fixed number.
        const int32_t last = int32_t(le(6'638, 4));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sram_image() + last)), "new");
        EXPECT_EQ(le(last + 8, 2), 5u);
    }
}

// A file of just 82 bytes is valid: the table is created and can be opened, and the file is
// consumed like one with records.
TEST_F(ImportTest, HeaderAndDefinitionsOnlyMakeAnEmptyTable) {
    const auto path = put_xdb("e.xdb", items(0, 0));
    ASSERT_EQ(importdb(path.string()), 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(open_table("SHOP", "ITEMS"), 0);
    EXPECT_EQ(record_count(6'630), 0);
}

// The three extra bytes are less than one record of 14, so they are dropped without an error and
// the two whole records stay.
TEST_F(ImportTest, PartialRecordAtTheEndIsIgnored) {
    Bytes file = items(0, 2);
    file.insert(file.end(), {'x', 'y', 'z'});
    ASSERT_EQ(importdb(put_xdb("p.xdb", file).string()), 0);
    EXPECT_EQ(record_count(6'630), 2);
}

// Calls the byte turning directly, without an image. A type 1 field has its first 2 bytes swapped
// and a type 6 field its first 4 reversed, but only where the field is at least that wide.
TEST_F(ImportTest, NumberFieldsAreTurnedByType) {
    struct Case {
        const char* what;
        std::vector<XField> fields;
        Bytes in, out;
    };
    const Case cases[] = {
        {"16 and 32 bit numbers", {{"A", 1, 2}, {"B", 6, 4}},
         {1, 2, 3, 4, 5, 6}, {2, 1, 6, 5, 4, 3}},
        {"other types copied", {{"A", 0, 2}, {"B", 2, 4}}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"wide number field: its first bytes", {{"A", 1, 3}}, {1, 2, 3}, {2, 1, 3}},
        {"number field too narrow is left alone", {{"A", 1, 1}, {"B", 6, 2}}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldDef defs[kMaxFields]{};
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            defs[i].type = c.fields[i].type;
            defs[i].size = c.fields[i].size;
        }
        Bytes rec = c.in;
        // One call turns one field. It gets the whole definition array because the field's offset
        // is the sum of the sizes before it: B in the first case starts at byte 2.
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            swap_field_bytes(rec.data(), defs, int(i));
        EXPECT_EQ(rec, c.out);
    }
}

// Files that cannot be imported as they are: refused before the image changes, and kept.
TEST_F(ImportTest, MalformedFilesAreRefusedAndKept) {
    // A valid file of 96 bytes; the patched and shortened cases below are made from it, so each
    // differs from a good file in one point.
    const Bytes good = items(0, 1);
    // Overwrites bytes at a file offset in a copy. Offset 26 is the field count, and 40 + 10 and
    // 40 + 14 + 10 are the big-endian sizes in the first and second definition, so 0xFF 0xFE there
    // reads as -2.
    auto with = [&](std::size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    // One field more than kMaxFields allows.
    std::vector<XField> many(31, XField{"F", 0, 1});
    struct Case {
        const char* what;
        std::string name;
        Bytes bytes;
        int16_t code;
    };
    // Code 2 refuses the file itself, code 4 a file that does not fit the existing table. Sizes
    // sit right at the limits: 20,000 + 12,768 = 32,768 is one above kMaxRecordSize. The two
    // layout cases each break one rule: 10 + 4 keeps the record size of 14 with two fields, 8 + 2
    // + 2 keeps three fields with a record size of 12.
    const Case cases[] = {
        {"extension in capitals", "t.XDB", good, 2},
        {"not an xdb file", "t.txt", good, 2},
        {"shorter than the header", "t.xdb", Bytes(good.begin(), good.begin() + 20), 2},
        {"empty", "t.xdb", {}, 2},
        {"no fields", "t.xdb", with(26, {0}), 2},
        {"31 fields", "t.xdb", make_xdb("SHOP", "WIDE", 0, many, {}), 2},
        {"definitions cut short", "t.xdb", Bytes(good.begin(), good.begin() + 40 + 28), 2},
        {"field size 0", "t.xdb", with(40 + 10, {0, 0}), 2},
        {"negative field size", "t.xdb", with(40 + 14 + 10, {0xFF, 0xFE}), 2},
        {"record size above 32767", "t.xdb",
         make_xdb("SHOP", "BIG", 0, {{"A", 0, 20'000}, {"B", 0, 12'768}}, {}), 2},
        {"existing table, other field count", "t.xdb",
         make_xdb("SHOP", "ITEMS", 0, {{"A", 0, 10}, {"B", 0, 4}}, {Bytes(14, 1)}), 4},
        {"existing table, other record size", "t.xdb",
         make_xdb("SHOP", "ITEMS", 3, {{"A", 0, 8}, {"B", 1, 2}, {"C", 6, 2}}, {Bytes(12, 1)}), 4},
    };
    // The last two cases need this table in place, and it also gives the image and the list
    // something to lose.
    ASSERT_EQ(importdb(put_xdb("first.xdb", items(0, 2)).string()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes before = image();
        const auto nodes = free_list_nodes();
        const auto path = put_xdb(c.name, c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(importdb(path.string()), c.code);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_file(path), c.bytes);
        EXPECT_EQ(image(), before);
        EXPECT_EQ(free_list_nodes(), nodes);
        fs::remove(path);
    }
    // A missing file and a folder named like a table file get the same code as a malformed file,
    // and the folder is left in place.
    EXPECT_EQ(importdb(tmp("missing.xdb").string()), 2);
    fs::create_directory(tmp("folder.xdb"));
    EXPECT_EQ(importdb(tmp("folder.xdb").string()), 2);
    EXPECT_TRUE(fs::is_directory(tmp("folder.xdb")));
}

// Here the file is good and the stored table is not. The import ends with 12 before it changes a
// byte of the image, and the file is kept.
TEST_F(ImportTest, DamagedTableInTheImageRefusesTheImport) {
    ASSERT_EQ(importdb(put_xdb("a.xdb", items(3, 1)).string()), 0);
    sram_put(6'630 + 12, 200, 1);  // field count far beyond the definitions' room
    const Bytes before = image();
    const auto path = put_xdb("b.xdb", items(3, 1));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(importdb(path.string()), 12);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(image(), before);
}

TEST_F(ImportTest, SystemTableFullRefusesThe256thTable) {
    ::testing::internal::CaptureStderr();
    // The same path serves every round because a successful import removes its file. The names T0
    // to T254 stay within 5 characters, so none is cut into another table's name.
    for (int i = 0; i < 255; ++i) {
        const Bytes f = make_xdb("DB", "T" + std::to_string(i), 0, {{"A", 0, 2}}, {{'x', 'y'}});
        ASSERT_EQ(importdb(put_xdb("t.xdb", f).string()), 0) << i;
    }
    const auto path = put_xdb("last.xdb", make_xdb("DB", "T255", 0, {{"A", 0, 2}}, {{'x', 'y'}}));
    // The code of Create_Table is passed on as the import's own result.
    EXPECT_EQ(importdb(path.string()), 8);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("importdb(), Create_Table1 return=8\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(path));
    // The last slot, 254, holds id 255: ids are the slot number plus 1.
    EXPECT_EQ(le(254 * 26, 2), 255u);
}

TEST_F(ImportTest, RunningOutOfSpaceKeepsWhatWasAppended) {
    // Leave room for the header (68 bytes) and two records (20 bytes each) at the heap's end.
    ASSERT_EQ(sram_malloc(kHeapSize - 68 - 40), kHeapStart);
    const auto path = put_xdb("big.xdb", items(0, 3));
    ::testing::internal::CaptureStderr();
    // The third record finds no room. The two before it are not rolled back, so importing the kept
    // file again with an appending flag would store them twice.
    EXPECT_EQ(importdb(path.string()), 10);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(open_table("SHOP", "ITEMS"), 0);
    EXPECT_EQ(current_table().header.record_count, 2);
    EXPECT_TRUE(fs::exists(path));  // a failed import keeps its file
    // Only the head node is left, since the header and two records used up the 108 bytes exactly.
    EXPECT_EQ(free_list_nodes().size(), 1u);
}

// The name has 6 characters and so is not cut. Joined to the work folder as it stands, it would
// name a folder beside it; the table is still stored and found under that name.
TEST_F(ImportTest, DatabaseNameNeverPlacesAFolderOutsideTheWorkFolder) {
    const Bytes f = make_xdb("../esc", "T", 0, {{"A", 0, 2}}, {});
    ASSERT_EQ(importdb(put_xdb("t.xdb", f).string()), 0);
    EXPECT_FALSE(fs::exists(tmp("esc")));
    EXPECT_EQ(open_table("../esc", "T"), 0);
}

TEST_F(ImportTest, FolderImportLogsEveryFile) {
    const auto in = tmp("in");
    fs::create_directory(in);
    write_file(in / "a.xdb", items(0, 2));
    write_file(in / "b.xdb", make_xdb("SHOP", "PRICE", 0, {{"P", 6, 4}}, {{0, 0, 0, 1}}));
    // No field definitions, so this file fails with 2. The folder import must log that and still
    // return 0.
    const Bytes bad = make_xdb("SHOP", "BAD", 0, {}, {});
    write_file(in / "c.xdb", bad);
    write_file(in / ".d.xdb", items(0, 1));
    write_file(in / "e.txt", {1});

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(import_dir_db(in.string()), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(in.string() + "/\n"), std::string::npos);

    const std::string dir = in.string() + "/";
    // The log has the files in name order and lists neither the hidden file nor the one with
    // another extension; both also stay in the folder.
    EXPECT_EQ(read_text(work() / "importxdb.log"),
              "import_dir_db(), dir path is " + in.string() + "\n" +
              "xdb file is " + dir + "a.xdb\nimportdb() return 0\n" +
              "xdb file is " + dir + "b.xdb\nimportdb() return 0\n" +
              "xdb file is " + dir + "c.xdb\nimportdb() return 2\n" +
              "import_dir_db() success\n");
    EXPECT_FALSE(fs::exists(in / "a.xdb"));
    EXPECT_FALSE(fs::exists(in / "b.xdb"));
    EXPECT_EQ(read_file(in / "c.xdb"), bad);
    EXPECT_TRUE(fs::exists(in / ".d.xdb"));
    EXPECT_TRUE(fs::exists(in / "e.txt"));
    EXPECT_EQ(open_table("SHOP", "ITEMS"), 0);
    EXPECT_EQ(open_table("SHOP", "PRICE"), 0);
    // 6 is the answer for a table that does not exist: the refused file left no entry behind.
    EXPECT_EQ(open_table("SHOP", "BAD"), 6);
}

TEST_F(ImportTest, FolderWithoutFilesAndFolderImportWithoutWorkFolder) {
    const auto in = tmp("in");
    fs::create_directory(in);
    // The path already ends in a slash here; the log shows it as given, without a second one.
    ASSERT_EQ(import_dir_db(in.string() + "/"), 0);
    EXPECT_EQ(read_text(work() / "importxdb.log"),
              "import_dir_db(), dir path is " + in.string() + "/\nin this dir, no xdb files\n");

    write_file(in / "a.xdb", items(0, 1));
    // The log belongs in the work folder. Without that folder the import returns 3 before it takes
    // any file, so a.xdb stays and no table appears.
    fs::remove_all(work());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(import_dir_db(in.string()), 3);
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(in / "a.xdb"));
    EXPECT_EQ(open_table("SHOP", "ITEMS"), 6);
}

} // namespace
} // namespace termdb::test
