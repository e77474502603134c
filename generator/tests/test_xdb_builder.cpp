// The table-file builder: ".xdb" files byte for byte against the layout the terminal database
// tool reads, every refusal with no file left behind, and key indexes imported by that tool.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Permissions.h"
#include "TempDir.h"
#include "generator/kelsodb/xdb_builder.h"
#include "platform/core/codepage.h"
#include "termdb/dbshare/sram.h"
#include "termdb/pendle/table.h"

namespace kelsodb::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty string,
// so a missing output fails the comparison instead of throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so the file is flushed and closed before build_xdb reads it.
void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A name field of `n` bytes, NUL-padded.
std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), '\0'); }

// Header of 40 bytes: 0, database and table names (10 each), data_append 0, four zero bytes,
// field count, record size big-endian, key byte, attribute "," in 10 bytes.
std::string header(const std::string& db, const std::string& table, int fields, int size, int key) {
    // The s suffix matters: a plain literal would end at its first NUL and add nothing. The size
    // goes out high byte first, so 300 becomes 01 2C.
    return "\0"s + padded(db, 10) + padded(table, 10) + "\0"s + std::string(4, '\0') + char(fields) +
           char(size >> 8) + char(size & 0xff) + char(key) + padded(",", 10);
}
// A definition of 14 bytes: name in 9, type 0, size big-endian, index, flag.
std::string def(const std::string& name, int size, int index, int flag) {
    return padded(name, 9) + "\0"s + char(size >> 8) + char(size & 0xff) + char(index) + char(flag);
}

class XdbBuilderTest : public ::testing::Test {
protected:
    fs::path at(const std::string& name) const { return dir_.path() / name; }
    // Defines a record of 4 + 6 = 10 bytes. The calls have to come in this order: begin_table
    // empties the pending fields, add_field returns how many there are now, and define_table takes
    // that count. A failed ASSERT leaves only this helper, not the calling test.
    void lookupTable() {
        b_.begin_table();
        ASSERT_EQ(b_.add_field("Code", "string", "4", "1"), 1);
        ASSERT_EQ(b_.add_field("Name", "string", "6", "0"), 2);
        ASSERT_TRUE(b_.define_table(1, "Db1", "Tbl1", -1, 2, 0));
    }
    corvane::test::TempDir dir_;
    XdbBuilder b_;
};

TEST_F(XdbBuilderTest, OutputTableOfOneFieldAndNoRecord) {
    b_.begin_table();
    ASSERT_EQ(b_.add_field("Fld1", "string", "300", "0"), 1);
    ASSERT_TRUE(b_.define_table(1, "Db0", "DT1", -1, 1, 0));
    // "NULL" without a source gives a table with no records, just the header and one definition:
    // 40 + 14 = 54 bytes.
    ASSERT_EQ(b_.build_xdb("", "NULL", at("DT1.xdb"), 400000), 0);
    const std::string expected = header("Db0", "DT1", 1, 300, 0) + def("Fld1", 300, 0, 0);
    ASSERT_EQ(expected.size(), 54u);
    EXPECT_EQ(slurp(at("DT1.xdb")), expected);
    // The defined table serves a second copy.
    ASSERT_EQ(b_.build_xdb("", "NULL", at("copy.xdb"), 0), 0);
    EXPECT_EQ(slurp(at("copy.xdb")), expected);
}

TEST_F(XdbBuilderTest, LookupTableFromADelimitedSource) {
    lookupTable();
    // Either delimiter splits, both line endings are taken, blank lines make no record and the
    // last line needs no line end. Values are cut to the field (LONGCODE to LONG), a missing one
    // is filled with NULs and a third one is dropped.
    spit(at("items.txt"), "A1,Apple\r\nLONGCODE;Watermelon\n\r\n\nB2\nC3,x,extra");
    ASSERT_EQ(b_.build_xdb(at("items.txt"), ",;", at("Tbl1.xdb"), 0), 0);
    EXPECT_EQ(slurp(at("Tbl1.xdb")), header("Db1", "Tbl1", 2, 10, 0) + def("Code", 4, 0, 1) + def("Name", 6, 1, 0) +
                                         "A1\0\0Apple\0"s + "LONGWaterm"s + "B2\0\0\0\0\0\0\0\0"s +
                                         "C3\0\0x\0\0\0\0\0"s);
}

// In a double-byte code page a delimiter is a character of its own: 表 (95 5C), ソ (83 5C),
// 能 (94 5C) and ポ (83 7C) end in the bytes of "\" and "|". A value longer than its field keeps
// the whole characters that fit.
TEST_F(XdbBuilderTest, DoubleByteCharactersStayWhole) {
    // The code page is set outside the builder and would outlast this test, so it is put back at
    // the end.
    platform::codepage::setCurrent("cp932");
    lookupTable();
    // Splitting by bytes would break the first line inside 95 5C. In the second, B1 is a character
    // of one byte, so the name holds 1 + 2 + 2 = 5 bytes; the next character would need 7 of the
    // 6, and a NUL fills the gap.
    spit(at("items.txt"), "\x95\x5C\\\x83\x5C\x94\x5C\r\n\x83\x7C|\xB1\x95\x5C\x83\x5C\x94\x5C\r\n");
    ASSERT_EQ(b_.build_xdb(at("items.txt"), "\\|", at("Tbl1.xdb"), 0), 0);
    EXPECT_EQ(slurp(at("Tbl1.xdb")), header("Db1", "Tbl1", 2, 10, 0) + def("Code", 4, 0, 1) + def("Name", 6, 1, 0) +
                                         "\x95\x5C\0\0"s + "\x83\x5C\x94\x5C\0\0"s +
                                         "\x83\x7C\0\0"s + "\xB1\x95\x5C\x83\x5C\0"s);
    platform::codepage::setCurrent("");
}

TEST_F(XdbBuilderTest, LookupTableFromAFixedWidthSource) {
    lookupTable();
    // With a source, "NULL" means cutting by field size: 4 bytes, then 6. Spaces in the source are
    // kept, anything past 10 bytes is dropped, and a short line is filled with NULs, not spaces.
    spit(at("items.txt"), "A1  Apple \r\nB2xxBanana123\n\nC\n");
    ASSERT_EQ(b_.build_xdb(at("items.txt"), "NULL", at("Tbl1.xdb"), 0), 0);
    EXPECT_EQ(slurp(at("Tbl1.xdb")), header("Db1", "Tbl1", 2, 10, 0) + def("Code", 4, 0, 1) + def("Name", 6, 1, 0) +
                                         "A1  Apple "s + "B2xxBanana"s + "C\0\0\0\0\0\0\0\0\0"s);
}

TEST_F(XdbBuilderTest, FieldRefusalsAddNothing) {
    struct Case {
        const char *name, *type, *size, *key;
    };
    const Case cases[] = {
        {"F", "number", "4", "0"}, {"", "string", "4", "0"},   {"NineBytes", "string", "4", "0"},
        {"F", "string", "0", "0"}, {"F", "string", "32768", "0"}, {"F", "string", "12a", "0"},
        {"F", "string", "-5", "0"}, {"F", "string", "", "0"},   {"F", "string", "4", "2"},
        {"F", "string", "4", ""},
    };
    b_.begin_table();
    // Both limits at once: eight characters leave one NUL in the name's 9 bytes, and 32767 is the
    // largest size taken.
    ASSERT_EQ(b_.add_field("EightByt", "string", "32767", "0"), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.type + "/" + c.size + "/" + c.key);
        EXPECT_EQ(b_.add_field(c.name, c.type, c.size, c.key), -1);
    }
    EXPECT_TRUE(b_.define_table(1, "Db", "T", -1, 1, 0));   // still one field
    b_.begin_table();
    // Counting starts again at 1 because begin_table dropped the earlier field. Thirty fields are
    // the most a table takes.
    for (int i = 1; i <= 30; ++i) ASSERT_EQ(b_.add_field("F" + std::to_string(i), "string", "1", "0"), i);
    EXPECT_EQ(b_.add_field("F31", "string", "1", "0"), -1);
}

TEST_F(XdbBuilderTest, TableRefusalsKeepNothingAndWriteNoFile) {
    struct Case {
        const char* what;
        std::function<bool(XdbBuilder&)> define;
    };
    // Each size used here is valid for a single field, so the refusal has to come from
    // define_table: 16384 twice makes 32768, one too many.
    auto two = [](XdbBuilder& b, const char* size) {
        b.begin_table();
        b.add_field("A", "string", size, "0");
        b.add_field("B", "string", size, "0");
    };
    const Case cases[] = {
        {"empty database", [&](XdbBuilder& b) { two(b, "4"); return b.define_table(1, "", "T", -1, 2, 0); }},
        {"database of 9", [&](XdbBuilder& b) { two(b, "4"); return b.define_table(1, "Database9", "T", -1, 2, 0); }},
        {"empty table", [&](XdbBuilder& b) { two(b, "4"); return b.define_table(1, "Db", "", -1, 2, 0); }},
        {"table of 6", [&](XdbBuilder& b) { two(b, "4"); return b.define_table(1, "Db", "Table6", -1, 2, 0); }},
        {"no field", [&](XdbBuilder& b) { b.begin_table(); return b.define_table(1, "Db", "T", -1, 0, 0); }},
        {"count not pending", [&](XdbBuilder& b) { two(b, "4"); return b.define_table(1, "Db", "T", -1, 3, 0); }},
        {"sizes above 32767", [&](XdbBuilder& b) { two(b, "16384"); return b.define_table(1, "Db", "T", -1, 2, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XdbBuilder b;
        b.begin_table();
        b.add_field("X", "string", "1", "0");
        // A good table is defined first, so the failing build below proves that a refused
        // definition does not leave the older one in use.
        ASSERT_TRUE(b.define_table(1, "Old", "Old", -1, 1, 0));
        EXPECT_FALSE(c.define(b));
        EXPECT_EQ(b.build_xdb("", "NULL", at("t.xdb"), 0), -1);
        EXPECT_FALSE(fs::exists(at("t.xdb")));
    }
    // Sizes of exactly 32,767 are taken.
    XdbBuilder b;
    // The names are also at their limits here, eight characters for the database and five for the
    // table.
    b.begin_table();
    b.add_field("A", "string", "32766", "0");
    b.add_field("B", "string", "1", "0");
    EXPECT_TRUE(b.define_table(1, "Database", "Tabl5", -1, 2, 0));
}

TEST_F(XdbBuilderTest, BuildRefusalsLeaveNoFile) {
    lookupTable();
    spit(at("src.txt"), "A,B\n");
    fs::create_directories(at("locked"));
    // The folder can still be listed and entered, but no file can be created in it.
    fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    corvane::test::ScopedPermissionChecks checks;
    struct Case {
        const char* what;
        fs::path source, target;
    };
    const Case cases[] = {
        {"missing source", at("none.txt"), at("a.xdb")},
        {"source is a folder", dir_.path(), at("b.xdb")},
        {"missing folder", at("src.txt"), at("no/such/c.xdb")},
        {"read-only folder", at("src.txt"), at("locked/d.xdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(b_.build_xdb(c.source, ",", c.target, 0, &why), -1);
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(fs::exists(c.target));
    }
    // Checking the whole folder also catches a leftover under some name other than the target's.
    EXPECT_TRUE(fs::is_empty(at("locked")));
    b_.begin_table();   // no table defined any more
    // Source and target are both usable here, so the missing definition is the only ground for
    // refusal.
    EXPECT_EQ(b_.build_xdb(at("src.txt"), ",", at("e.xdb"), 0), -1);
    EXPECT_FALSE(fs::exists(at("e.xdb")));
}

// A key index is written as its low byte whether or not it names a field; the tool imports it.
TEST_F(XdbBuilderTest, KeyIndexOutsideTheFieldsImports) {
    struct Case {
        int key;
        uint8_t byte;
    };
    // With three fields the valid indexes are 0 to 2, so 3 is just past the end, and -1 has the
    // low byte 0xff.
    for (const Case& c : {Case{3, 3}, Case{-1, 0xff}}) {
        SCOPED_TRACE(c.key);
        b_.begin_table();
        for (const char* f : {"A", "B", "C"}) b_.add_field(f, "string", "2", "0");
        ASSERT_TRUE(b_.define_table(1, "Db1", "Tbl1", -1, 3, c.key));
        spit(at("src.txt"), "a,b,c\nd,e,f\n");
        ASSERT_EQ(b_.build_xdb(at("src.txt"), ",", at("Tbl1.xdb"), 0), 0);
        const std::string bytes = slurp(at("Tbl1.xdb"));
        ASSERT_EQ(bytes.size(), 40u + 3 * 14 + 2 * 6);
        // The key byte follows 1 + 10 + 10 + 1 + 4 + 1 + 2 = 29 bytes of header.
        EXPECT_EQ(uint8_t(bytes[29]), c.byte);
        // The last byte of each definition is its key flag. No field was added as a key, and the
        // outside index must not mark one either.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes[40 + 14 * i + 13], 0) << i;

        // The image is shared by both rounds of the loop, so it is cleared before the
        // initialisation; otherwise the second import would meet the first one's table.
        std::memset(termdb::sram_image(), 0, termdb::kSramSize);
        termdb::drop_free_list();
        termdb::set_work_folder(dir_.str() + "/work/");   // emptied by the initialisation
        ASSERT_EQ(termdb::Db_Sys_Init(), 0);
        ::testing::internal::CaptureStderr();
        // EXPECT and not ASSERT, because leaving here would skip the end of the stderr capture.
        EXPECT_EQ(termdb::importdb(at("Tbl1.xdb").string()), 0);
        const std::string log = ::testing::internal::GetCapturedStderr();
        SCOPED_TRACE(log);
        const uint8_t* image = termdb::sram_image();
        // The table header at the start of the heap: two records, key byte kept.
        EXPECT_EQ(image[6'630], 2);
        EXPECT_EQ(image[6'630 + 15], c.byte);
        // Reads up to the first NUL, so this holds only if the first field's name arrived at that
        // offset with its terminator.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 6'656)), "A");
        termdb::drop_free_list();
    }
}

} // namespace
} // namespace kelsodb::test
