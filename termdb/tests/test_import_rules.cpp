// Import rules that hold per file: progress markers by the file's size, and names cut to the
// store's lengths as they are read from the header and the definitions.
#include "engine_fixture.h"

namespace termdb::test {
namespace {

class ImportRulesTest : public EngineTest {
protected:
    static Bytes items(const std::string& db, const std::string& tbl, int8_t append, int records) {
        std::vector<Bytes> recs;
        for (int i = 0; i < records; ++i)
            recs.push_back(item_record("i" + std::to_string(i), uint16_t(i), uint32_t(i)));
        return make_xdb(db, tbl, append, item_fields(), recs);
    }
};

// The marker interval is (file size / record size) / 8, the file size counting the 40-byte
// header and the definitions (here 82 bytes, records of 14).
TEST_F(ImportRulesTest, ProgressMarkersFollowTheFileSize) {
    struct Case {
        int records;
        std::vector<std::string> markers;
    };
    const Case cases[] = {
        {2, {"No.30", "No.40"}},                            // 110 bytes: interval 0, one a record
        {16, {"No.30", "No.40", "No.50", "No.60", "No.70", "No.80", "No.85", "No.90"}},  // 306: 2
        {20, {"No.30", "No.40", "No.50", "No.60", "No.70", "No.80"}},  // 362 bytes: every third
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        SetUp();
        ::testing::internal::CaptureStderr();
        ASSERT_EQ(importdb(put_xdb("m.xdb", items("SHOP", "ITEMS", 0, c.records)).string()), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> markers;
        for (std::size_t at = 0, end; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = err.substr(at, end - at);
            if (line.starts_with("No.") && line != "No.0" && line != "No.20" && line != "No.100")
                markers.push_back(line);
        }
        EXPECT_EQ(markers, c.markers);
        EXPECT_TRUE(err.ends_with("No.100\n"));
    }
}

TEST_F(ImportRulesTest, NamesFromTheFileAreCutToTheirLengths) {
    // Nine characters fill the header's name fields up to their last byte; a field name of nine
    // fills its whole definition slot without a NUL.
    Bytes first = items("WAREHOUSE", "ITEMSLIST", 0, 1);
    put_text(first, 40, "ABCDEFGHI");
    ASSERT_EQ(importdb(put_xdb("a.xdb", first).string()), 0);
    EXPECT_EQ(Bytes(sram_image() + 2, sram_image() + 12), (Bytes{'W', 'A', 'R', 'E', 'H', 'O', 'U', 'S', 0, 0}));
    EXPECT_EQ(Bytes(sram_image() + 12, sram_image() + 18), (Bytes{'I', 'T', 'E', 'M', 'S', 0}));
    EXPECT_EQ(Bytes(sram_image() + 6'656, sram_image() + 6'665),
              (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0}));

    // Other names that agree in their first 8 and 5 characters reach the same table.
    ASSERT_EQ(importdb(put_xdb("b.xdb", items("WAREHOUSX", "ITEMSX", 3, 2)).string()), 0);
    EXPECT_EQ(le(6'630, 4), 3u);
    EXPECT_EQ(le(26, 2), 0u);  // no second table
}

} // namespace
} // namespace termdb::test
