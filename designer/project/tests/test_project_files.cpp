// A project as it reaches its file: a new project written at once, and a file read and written back,
// checked at the file offsets of the two formats.
#include "designer/project/construction.h"
#include "designer/project/presave.h"
#include "designer/project/record_io.h"

#include "TempDir.h"
#include "records_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace designer;
using corvane::test::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fileOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes slice(const Bytes& b, std::size_t off, std::size_t n) {
    if (off + n > b.size()) return {};
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(off), b.begin() + static_cast<std::ptrdiff_t>(off + n));
}

Bytes textBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A designer that has opened no file since it started.
std::unique_ptr<DesignerState> freshProject(const char* type) {
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = type;
    s->LangFile = "/nonexistent/English.lng";
    PjtInit(*s, nullptr);
    return s;
}

// The BarcodeBits of a new project of either family.
const Bytes kNewProjectBits = {0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80, 0x00, 0x18, 0x3D, 0x00,
                               0xFF, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x44, 0x03, 0x03};

TEST(NewProjectFile, BatchWrittenAtOnce) {
    struct Case {
        const char* type;
        const char* tag;
        std::uint8_t ports;   // upload (18579) and download (18601) port
    };
    for (const Case c : {Case{"Corvane S", "CrvS-1.12 ", 0}, Case{"Corvane R", "CrvX-1.12 ", 1}}) {
        SCOPED_TRACE(c.type);
        TempDir tmp;
        auto s = freshProject(c.type);
        ASSERT_TRUE(PrepareSXSave(*s).ok());
        ASSERT_TRUE(WriteProjectFile(tmp / "new.crv", s->SX).ok);

        const Bytes f = fileOf(tmp / "new.crv");
        ASSERT_EQ(f.size(), 18942u);
        EXPECT_EQ(slice(f, 0, 10), textBytes(c.tag));
        EXPECT_EQ(slice(f, 10, 2), Bytes(2, 0)) << "reserved pair";
        EXPECT_EQ(slice(f, 12, 23), kNewProjectBits);
        EXPECT_EQ(slice(f, 18643, 13), (Bytes{1, 0, 0, 1, 0, 2, 3, 0, 0, 0, 32, 23, 0})) << "fixed settings";
        EXPECT_EQ(f[18574], 50) << "settings mark";
        EXPECT_EQ(f[18579], c.ports);
        EXPECT_EQ(f[18601], c.ports);
        EXPECT_EQ(slice(f, 18834, 8), Bytes(8, 0)) << "reserved end of the start-up block";
        EXPECT_EQ(slice(f, 18842, 100), Bytes(100, 0)) << "reserved tail";
        // Form 3 goes on to itself (goto code 4); a lookup table has its fields at 1, one byte each.
        EXPECT_EQ(f[3535 + 3 * 1215 + 2], 4);
        EXPECT_EQ(slice(f, 15685 + 3, 16), Bytes(16, 1));
    }
}

TEST(NewProjectFile, WirelessWrittenAtOnce) {
    struct Case {
        const char* type;
        std::string tag;
    };
    for (const Case& c : {Case{"Corvane S WLAN", std::string("CrwS-1.12\0", 10)},
                          Case{"Corvane R WLAN", std::string("CrwX-1.12\0", 10)}}) {
        SCOPED_TRACE(c.type);
        TempDir tmp;
        auto s = freshProject(c.type);
        PackWFlags(s->WBarcode, s->W);
        ASSERT_TRUE(WriteProjectFile(tmp / "new.crw", s->W).ok);

        const Bytes f = fileOf(tmp / "new.crw");
        ASSERT_EQ(f.size(), 4881u);
        EXPECT_EQ(slice(f, 0, 10), textBytes(c.tag));
        EXPECT_EQ(slice(f, 10, 3), Bytes(3, 0)) << "reserved pair and start-from";
        EXPECT_EQ(slice(f, 13, 23), kNewProjectBits);
        EXPECT_EQ(f[36], 0);
        EXPECT_EQ(f[237], 10) << "communication time-out";
        for (std::size_t off : {261u, 828u, 1395u, 1962u, 2529u}) EXPECT_EQ(f[off], 3) << "no lookup table at " << off;
        for (std::size_t off : {3095u, 3296u, 3497u}) EXPECT_EQ(f[off], 44) << "delimiter at " << off;
        EXPECT_EQ(slice(f, 4781, 10), (Bytes{1, 1, 50, 1, 0, 1, 0, 0, 0, 0}));
        EXPECT_EQ(slice(f, 4791, 90), Bytes(90, 0)) << "reserved tail";
    }
}

// A batch file of another version, read over a new project and saved again: the tag is the current
// one, the S type's upload port 3 becomes 4, delimited tables get their layout again and every
// other byte, reserved ones included, comes back as the file had it.
TEST(BatchProjectFile, ReadAndWrittenBackKeepsEveryOtherByte) {
    struct Case {
        const char* type;
        const char* tag;
        std::uint8_t portWritten;
    };
    for (const Case c : {Case{"Corvane S", "CrvS-1.12 ", 4}, Case{"Corvane R", "CrvX-1.12 ", 3}}) {
        SCOPED_TRACE(c.type);
        TempDir tmp;
        Bytes file = test::randomBytes(18942, 1102);
        const Bytes oldTag = textBytes("CrvS-1.05 ");
        std::copy(oldTag.begin(), oldTag.end(), file.begin());
        file[18579] = 3;                       // upload port
        file[18842] = 0x11;                    // first reserved tail byte, not a Codabar mark
        // Table 0 delimited: 3 fields of 5, 10 and 2; tables 1 and 2 of fixed-length fields.
        const std::size_t t0 = 15685;
        file[t0 + 1] = 3;
        file[t0 + 11] = 5;
        file[t0 + 12] = 10;
        file[t0 + 13] = 2;
        file[t0 + 19] = ',';
        file[t0 + 122 + 19] = 0;
        file[t0 + 244 + 19] = 0;
        {
            std::ofstream out(tmp / "old.crv", std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        }

        auto s = freshProject(c.type);
        const ReadResult read = ReadProjectFile(tmp / "old.crv", s->SX);
        ASSERT_TRUE(read.complete()) << read.error;
        UnpackSXFlags(s->SX, s->SXBarcode);
        ASSERT_TRUE(PrepareSXSave(*s).ok());
        ASSERT_TRUE(WriteProjectFile(tmp / "saved.crv", s->SX).ok);

        Bytes want = file;
        const Bytes tag = textBytes(c.tag);
        std::copy(tag.begin(), tag.end(), want.begin());
        want[18579] = c.portWritten;
        want[t0] = 19;                                        // record length
        want[t0 + 3] = 1;                                     // start positions
        want[t0 + 4] = 7;
        want[t0 + 5] = 18;
        const Bytes got = fileOf(tmp / "saved.crv");
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "file offset " << i;
        EXPECT_EQ(s->SX.Startup.UploadPort, c.portWritten) << "the record in memory holds it too";
    }
}

} // namespace
