/*
 * Checks the last steps before a project is written: PrepareSXSave for batch projects and
 * ValidateWProject for wireless ones. Each test starts from a new project, changes a few members,
 * runs the step and looks at the record by its file offsets, since the record in memory has the
 * layout of the file. A batch save is refused as a whole when a lookup table does not fit. A
 * wireless save packs the barcode bits, asks three pages in turn and forces the options into range
 * only when all of them agree.
 */
#include "designer/project/construction.h"
#include "designer/project/presave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace designer;

namespace {

// PjtInit runs after the type and the language file are set, so the tests begin with a complete
// default project of that type.
std::unique_ptr<DesignerState> newProject(const char* type) {
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = type;
    s->LangFile = "/nonexistent/English.lng";
    PjtInit(*s, nullptr);
    return s;
}

const std::uint8_t* fileBytes(const SXProjectRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }

// Entries of FieldLength past the given lengths keep what the new project holds. The array has
// room for 8.
void setTable(SXLookupRecord& t, std::uint8_t delimiter, std::uint8_t count, std::vector<std::uint8_t> lengths) {
    t.Delimiter = delimiter;
    t.Number_of_Fields = count;
    for (std::size_t k = 0; k < lengths.size(); ++k) t.FieldLength[k] = lengths[k];
}

// Only the S type with port 3 has its port changed on saving. Port 2 stays as it is, and so does
// port 3 on the X type, so the mapping depends on both type and value.
TEST(PrepareSXSave, TagPortAndBarcodeBits) {
    struct Case {
        const char* type;
        std::uint8_t port, written;
        const char* tag;
    };
    const Case cases[] = {
        {"Corvane S", 3, 4, "CrvS-1.12 "},  // Bluetooth SPP as the file stores it
        {"Corvane S", 2, 2, "CrvS-1.12 "},
        {"Corvane R", 3, 3, "CrvX-1.12 "},  // the X type's keyboard wedge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " port " + std::to_string(c.port));
        auto s = newProject(c.type);
        s->SX.Startup.UploadPort = c.port;
        ASSERT_TRUE(PrepareSXSave(*s).ok());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fileBytes(s->SX)), 10), c.tag);
        EXPECT_EQ(fileBytes(s->SX)[18579], c.written) << "file offset of the upload port";
        const std::uint8_t defaults[23] = {0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80, 0x00, 0x18, 0x3D, 0x00,
                                           0xFF, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x44, 0x03, 0x03};
        EXPECT_EQ(std::memcmp(fileBytes(s->SX) + 12, defaults, 23), 0);
    }
}

// Start positions count from 1 and include one delimiter after each field: lengths 5, 10 and 2
// start at 1, 1 + 5 + 1 = 7 and 7 + 10 + 1 = 18. The record length has no delimiter at the end: 17
// + 2 = 19. Offsets past the field count keep their old 9, but the first is set to 1 even with no
// field.
TEST(PrepareSXSave, DelimitedLookupTablesGetOffsetsAndRecordLength) {
    struct Case {
        const char* what;
        std::uint8_t delimiter, count;
        std::vector<std::uint8_t> lengths;
        std::uint8_t recordLength;
        std::vector<std::uint8_t> offsets;  // all 8, after the save
    };
    const std::vector<std::uint8_t> before = {9, 9, 9, 9, 9, 9, 9, 9};
    const Case cases[] = {
        {"three fields", ',', 3, {5, 10, 2}, 19, {1, 7, 18, 9, 9, 9, 9, 9}},
        {"no field", ',', 0, {}, 0, {1, 9, 9, 9, 9, 9, 9, 9}},
        {"one field", ';', 1, {12}, 12, {1, 9, 9, 9, 9, 9, 9, 9}},
        {"fixed-length fields are left alone", 0, 3, {5, 10, 2}, 77, before},
        {"eight fields at the limit", ',', 8, {31, 31, 31, 31, 31, 31, 31, 31}, 255,
         {1, 33, 65, 97, 129, 161, 193, 225}},
        {"a count above 8 from a file", ',', 200, {1, 1, 1, 1, 1, 1, 1, 1}, 15, {1, 3, 5, 7, 9, 11, 13, 15}},
    };
    // At the limit, 8 * 31 + 7 delimiters make 255, the largest value a byte holds. A count of 200
    // is treated as 8 for the layout, giving 8 + 7 = 15, while the stored count stays 200.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = newProject("Corvane S");
        for (int t = 0; t < 3; ++t) {
            SXLookupRecord& table = s->SX.Lookup[t];
            std::memcpy(table.FieldOffset, before.data(), 8);
            table.RecordLength = 77;
            setTable(table, c.delimiter, c.count, c.lengths);
        }
        // A loop that ran to the stored count of 200 would write past the eight offsets, so the
        // reserved bytes of the last table are compared as well.
        const std::vector<std::uint8_t> reservedBefore(s->SX.Lookup[2].Reserved24, s->SX.Lookup[2].Reserved24 + 98);
        ASSERT_TRUE(PrepareSXSave(*s).ok());
        for (int t = 0; t < 3; ++t) {
            const SXLookupRecord& table = s->SX.Lookup[t];
            EXPECT_EQ(table.RecordLength, c.recordLength) << "table " << t;
            EXPECT_EQ(std::vector<std::uint8_t>(table.FieldOffset, table.FieldOffset + 8), c.offsets) << "table " << t;
            EXPECT_EQ(table.Number_of_Fields, c.count) << "the stored count stays as it is";
        }
        EXPECT_EQ(std::vector<std::uint8_t>(s->SX.Lookup[2].Reserved24, s->SX.Lookup[2].Reserved24 + 98),
                  reservedBefore);
    }
}

// Both the record length and the start positions must fit a byte. 32 + 7 * 31 + 7 is 256. Lengths
// 254 and 0 give a record length of 255, but the second field would start at 1 + 254 + 1 = 256.
TEST(PrepareSXSave, TableThatWouldPass255IsRefusedAndNothingChanges) {
    struct Case {
        const char* what;
        std::uint8_t count;
        std::vector<std::uint8_t> lengths;
    };
    const Case cases[] = {
        {"record length 256", 8, {32, 31, 31, 31, 31, 31, 31, 31}},
        {"eight long fields", 8, {200, 200, 200, 200, 200, 200, 200, 200}},
        {"start position 256 with a record length of 255", 2, {254, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = newProject("Corvane S");
        s->SX.Startup.UploadPort = 3;
        // Table 0 would get new offsets and port 3 would become 4 in a save that succeeds.
        // Comparing the whole record shows that the check of all tables comes before the first
        // write.
        setTable(s->SX.Lookup[0], ',', 3, {5, 10, 2});   // a good table before the bad one
        setTable(s->SX.Lookup[2], ',', c.count, c.lengths);
        const SXProjectRecord before = s->SX;
        const SXSaveCheck check = PrepareSXSave(*s);
        EXPECT_FALSE(check.ok());
        EXPECT_EQ(check.overflowTable, 2);
        EXPECT_EQ(std::memcmp(&before, &s->SX, sizeof before), 0) << "record changed";
    }
}

// A wireless page's check that notes when it is asked.
class StubPage : public WirelessPageCheck {
public:
    StubPage(const char* name, bool answer, std::vector<std::string>& log) : name_(name), answer_(answer), log_(log) {}
    bool BeforeWrite() override {
        log_.push_back(name_);
        return answer_;
    }

private:
    const char* name_;
    bool answer_;
    // The three pages of a test share one log, which gives the order of the questions. It is held
    // by reference and must outlive them.
    std::vector<std::string>& log_;
};

TEST(ValidateWProject, AsksThePagesInOrderAndStopsAtTheFirstRefusal) {
    struct Case {
        bool menu, lookup, form;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {true, true, true, {"ucWMenu", "ucWLookup", "ucWForm"}},
        {false, true, true, {"ucWMenu"}},
        {true, false, true, {"ucWMenu", "ucWLookup"}},
        {true, true, false, {"ucWMenu", "ucWLookup", "ucWForm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.asked));
        auto s = newProject("Corvane S WLAN");
        const std::uint8_t outOfRange[5] = {0, 7, 65, 3, 40};
        std::memcpy(static_cast<void*>(&s->W.Options), outOfRange, 5);
        // Cleared bits make the packing visible even in the cases where a page refuses.
        std::memset(s->W.BarcodeBits, 0, 23);
        std::vector<std::string> log;
        StubPage menu("ucWMenu", c.menu, log), lookup("ucWLookup", c.lookup, log), form("ucWForm", c.form, log);

        const bool accepted = c.menu && c.lookup && c.form;
        EXPECT_EQ(ValidateWProject(*s, menu, lookup, form), accepted);
        EXPECT_EQ(log, c.asked);
        // The options start at file offset 4781 of the wireless record.
        const auto* options = reinterpret_cast<const std::uint8_t*>(&s->W) + 4781;
        const std::vector<std::uint8_t> got(options, options + 5);
        const std::vector<std::uint8_t> want =
            accepted ? std::vector<std::uint8_t>{1, 1, 50, 1, 0} : std::vector<std::uint8_t>{0, 7, 65, 3, 40};
        EXPECT_EQ(got, want);
        EXPECT_EQ(s->W.BarcodeBits[0], 0x9B) << "packed before the pages are asked";
    }
}

// Each byte is judged alone and falls back to its own default. The rows show the edges: the first
// keeps 1 and 5 but not 0 or 6, the third keeps 49 and 57 but turns 48 and 58 into 50. The fifth
// keeps 0, 16 and 32 and turns 15, 33 and 40 into 0.
TEST(ValidateWProject, ForcesEachOptionByteIntoItsRange) {
    struct Case {
        std::vector<std::uint8_t> given, forced;
    };
    const Case cases[] = {
        {{0, 7, 65, 3, 40}, {1, 1, 50, 1, 0}},
        {{5, 2, 57, 2, 32}, {5, 2, 57, 2, 32}},
        {{1, 1, 49, 1, 0}, {1, 1, 49, 1, 0}},
        {{6, 0, 48, 0, 16}, {1, 1, 50, 1, 16}},
        {{255, 3, 58, 255, 15}, {1, 1, 50, 1, 0}},
        {{3, 2, 52, 2, 33}, {3, 2, 52, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        auto s = newProject("Corvane R WLAN");
        std::memcpy(static_cast<void*>(&s->W.Options), c.given.data(), 5);
        s->W.Options.UPCA_Enable = 7;  // bytes past the four options and the language are not forced
        std::vector<std::string> log;
        StubPage menu("m", true, log), lookup("l", true, log), form("f", true, log);
        ASSERT_TRUE(ValidateWProject(*s, menu, lookup, form));
        const auto* options = reinterpret_cast<const std::uint8_t*>(&s->W) + 4781;
        EXPECT_EQ(std::vector<std::uint8_t>(options, options + 5), c.forced);
        EXPECT_EQ(options[5], 7);
    }
}

} // namespace
