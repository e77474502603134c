// Tables whose field definitions in the image disagree with their header: the import turns the
// numbers of each record at offsets summed from those sizes, so they must never reach past it.
#include "engine_fixture.h"

#include <filesystem>

namespace termdb::test {
namespace {

namespace fs = std::filesystem;

class DamagedDefsTest : public EngineTest {};

TEST_F(DamagedDefsTest, DefinitionsThatDisagreeWithTheRecordSizeAreRefused) {
    // Two fields of 2 bytes: a text and a 16-bit number; the header says 4 bytes a record.
    const std::vector<XField> fields{{"A", 0, 2}, {"B", 1, 2}};
    const int32_t def0_size = 6'630 + 26 + 10, def1_size = def0_size + 14;
    struct Case {
        const char* what;
        int32_t addr;
        uint32_t size;
    };
    const Case cases[] = {
        {"first field far larger than the record", def0_size, 30'000},
        {"second field larger than the record", def1_size, 3},
        {"negative field size", def0_size, 0xFFFE},
        {"sizes short of the record", def1_size, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_EQ(importdb(put_xdb("a.xdb", make_xdb("SHOP", "T", 3, fields, {{'a', 'b', 0, 1}})).string()), 0);
        sram_put(c.addr, c.size, 2);
        const Bytes before = image();
        const auto nodes = free_list_nodes();
        const Bytes more = make_xdb("SHOP", "T", 3, fields, {{'c', 'd', 0, 2}, {'e', 'f', 0, 3}});
        const auto path = put_xdb("b.xdb", more);

        ::testing::internal::CaptureStderr();
        EXPECT_EQ(importdb(path.string()), 12);
        EXPECT_EQ(open_table("SHOP", "T"), 12);
        EXPECT_EQ(remove_db("SHOP"), 12);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("damaged table"), std::string::npos);
        EXPECT_EQ(read_file(path), more);
        EXPECT_EQ(image(), before);
        EXPECT_EQ(free_list_nodes(), nodes);
    }
}

} // namespace
} // namespace termdb::test
