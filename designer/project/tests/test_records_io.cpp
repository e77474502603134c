// Reading and writing the project files: the record is the file's bytes, short files fill only
// what they hold, unreadable files change nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "designer/project/records.h"
#include "records_test_util.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace designer {
namespace {

namespace fs = std::filesystem;
using corvane::test::TempDir;
using corvane::test::readBytes;
using test::bytesOf;

// Checks reading and writing of record files against real files in a temporary folder, comparing
// raw bytes rather than fields. The typed tests run one body for three record types: writeBytes
// lays down a file, readInto picks the matching reader, and bytesOf turns the record back into
// bytes. A 0x5A fill put in a record before a read shows which bytes the reader left alone. The
// write tests go the other way and also count what remains in the folder. Cases that rely on file
// modes ask access first, because root ignores those modes.
void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The record size is both the length and the second argument, so the inputs to randomBytes are
// fixed for each record type.
template <typename R>
std::vector<std::uint8_t> randomBytesFor() {
    return test::randomBytes(sizeof(R), sizeof(R));
}

// The branch must be if constexpr: the one not taken is never instantiated, so each reader has to
// accept only its own record types.
template <typename R>
ReadResult readInto(const fs::path& p, R& r) {
    if constexpr (std::is_same_v<R, ATXTemplateRecord>)
        return ReadTemplateFile(p, r);
    else
        return ReadProjectFile(p, r);
}

template <typename R>
class RecordFileTest : public ::testing::Test {};

using RecordTypes = ::testing::Types<SXProjectRecord, WProjectRecord, ATXTemplateRecord>;
// The list must be bound before the first TYPED_TEST. A type added here runs through all four
// typed tests, and needs its own branch in readInto if ReadProjectFile does not take it.
TYPED_TEST_SUITE(RecordFileTest, RecordTypes);

// A file of random bytes read into the record gives exactly those bytes, reserved ones included.
TYPED_TEST(RecordFileTest, RandomFileReadsIntoTheRecordByteForByte) {
    TempDir dir;
    const auto file = randomBytesFor<TypeParam>();
    writeBytes(dir / "f", file);

    TypeParam r{};
    const ReadResult res = readInto(dir / "f", r);
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_TRUE(res.complete());
    EXPECT_EQ(res.bytesRead, sizeof(TypeParam));
    EXPECT_EQ(bytesOf(r), file);
    // The template tag is one byte shorter than the project tag. The expected string is built from
    // iterators, so a zero byte among the random ones counts as part of the tag and does not end
    // it.
    const std::size_t tagLen = std::is_same_v<TypeParam, ATXTemplateRecord> ? 8 : 9;
    EXPECT_EQ(res.tag, std::string(file.begin(), file.begin() + tagLen));
}

// A file shorter than its record fills only the bytes it holds; the rest keeps what it held.
TYPED_TEST(RecordFileTest, ShortFileFillsOnlyTheBytesItHolds) {
    TempDir dir;
    // The lengths run from 9, enough for either tag, up to one byte short of the record; for
    // WProjectRecord the last is 4880 of 4881.
    for (std::size_t len : {std::size_t{9}, std::size_t{100}, sizeof(TypeParam) - 1}) {
        const auto file = test::randomBytes(len, static_cast<unsigned>(len));
        writeBytes(dir / "short", file);
        TypeParam r{};
        // Zeros would not tell an untouched tail from one the reader cleared, so the record starts
        // out as 0x5A.
        test::fillBytes(r, 0x5A);
        const ReadResult res = readInto(dir / "short", r);
        ASSERT_TRUE(res.ok) << len;
        EXPECT_FALSE(res.complete());
        EXPECT_EQ(res.bytesRead, len);
        const auto got = bytesOf(r);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), got.begin())) << len;
        // The untouched part starts at index len; for the longest file it is a single byte.
        EXPECT_TRUE(std::all_of(got.begin() + static_cast<std::ptrdiff_t>(len), got.end(),
                                [](std::uint8_t b) { return b == 0x5A; }))
            << len;
    }
}

// A longer file gives the record's bytes and no more.
TYPED_TEST(RecordFileTest, LongerFileFillsTheRecordOnly) {
    TempDir dir;
    auto file = randomBytesFor<TypeParam>();
    // The surplus is 50 bytes, so a WProjectRecord file holds 4931 bytes and the read must still
    // report 4881.
    file.resize(file.size() + 50, 0xEE);
    writeBytes(dir / "long", file);
    TypeParam r{};
    const ReadResult res = readInto(dir / "long", r);
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(res.bytesRead, sizeof(TypeParam));
    EXPECT_EQ(bytesOf(r), std::vector<std::uint8_t>(file.begin(), file.begin() + sizeof(TypeParam)));
}

// Missing, unreadable, a folder, shorter than the tag: nothing changes and the failure is told.
TYPED_TEST(RecordFileTest, UnreadableOrTooShortChangesNothing) {
    TempDir dir;
    // Five bytes fall short of both the 8-byte and the 9-byte tag.
    writeBytes(dir / "tiny", {'C', 'r', 'v', 'S', '-'});
    writeBytes(dir / "empty", {});
    writeBytes(dir / "locked", randomBytesFor<TypeParam>());
    ::chmod((dir / "locked").c_str(), 0);
    // Mode 0 does not stop root, so the unreadable case is added only when access confirms that
    // the file cannot be read.
    const bool rootCanReadAnyway = ::access((dir / "locked").c_str(), R_OK) == 0;

    struct Case {
        const char* name;
        fs::path path;
    };
    std::vector<Case> cases = {
        {"missing", dir / "missing"},
        {"folder", dir.path()},
        {"shorter than the tag", dir / "tiny"},
        {"empty", dir / "empty"},
    };
    if (!rootCanReadAnyway) cases.push_back({"unreadable", dir / "locked"});
    // Opening a pipe for reading normally blocks until a writer appears. None ever does here, so a
    // reader that waits would hang the test instead of failing it.
    if (::mkfifo((dir / "pipe").c_str(), 0600) == 0) cases.push_back({"a pipe, never waited on", dir / "pipe"});

    for (const auto& c : cases) {
        TypeParam r{};
        test::fillBytes(r, 0x5A);
        const auto before = bytesOf(r);
        const ReadResult res = readInto(c.path, r);
        EXPECT_FALSE(res.ok) << c.name;
        // The count stays 0 even for the five-byte file: it tells what reached the record, not
        // what was in the file.
        EXPECT_EQ(res.bytesRead, 0u) << c.name;
        EXPECT_FALSE(res.error.empty()) << c.name;
        EXPECT_EQ(bytesOf(r), before) << c.name;
    }
    TypeParam r{};
    // A failed read still hands back the tag bytes it found, here all five.
    EXPECT_EQ(readInto(dir / "tiny", r).tag, "CrvS-");
}

// Writing a record gives a file of exactly its bytes; reading it back gives the same record.
TEST(RecordFileWrite, RandomRecordsRoundTrip) {
    TempDir dir;
    SXProjectRecord sx;
    test::fillRandom(sx, 1);
    WProjectRecord w;
    test::fillRandom(w, 2);

    ASSERT_TRUE(WriteProjectFile(dir / "a.crv", sx).ok);
    ASSERT_TRUE(WriteProjectFile(dir / "a.crw", w).ok);
    // The sizes are written as literals so that a change in a record's size shows up here as a
    // changed file format.
    EXPECT_EQ(fs::file_size(dir / "a.crv"), 18942u);
    EXPECT_EQ(fs::file_size(dir / "a.crw"), 4881u);
    // The file is compared with memory before ReadProjectFile is used, so a writer and a reader
    // that share the same mistake cannot pass together.
    EXPECT_EQ(readBytes(dir / "a.crv"), bytesOf(sx));
    EXPECT_EQ(readBytes(dir / "a.crw"), bytesOf(w));

    SXProjectRecord sx2{};
    WProjectRecord w2{};
    EXPECT_TRUE(ReadProjectFile(dir / "a.crv", sx2).complete());
    EXPECT_TRUE(ReadProjectFile(dir / "a.crw", w2).complete());
    EXPECT_EQ(bytesOf(sx2), bytesOf(sx));
    EXPECT_EQ(bytesOf(w2), bytesOf(w));

    // Writing over an existing project replaces it whole and leaves no temporary file behind.
    test::fillRandom(sx, 3);
    ASSERT_TRUE(WriteProjectFile(dir / "a.crv", sx).ok);
    EXPECT_EQ(readBytes(dir / "a.crv"), bytesOf(sx));
    // The iterator skips the dot entries but lists hidden names, so 2 means exactly a.crv and
    // a.crw.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(RecordFileWrite, FailureIsReportedAndTheOldFileSurvives) {
    TempDir dir;
    SXProjectRecord sx;
    test::fillRandom(sx, 4);

    // Missing parent folders are not created; the write has to fail with an error text.
    const auto missingDir = WriteProjectFile(dir / "no" / "such" / "a.crv", sx);
    EXPECT_FALSE(missingDir.ok);
    EXPECT_FALSE(missingDir.error.empty());
    EXPECT_FALSE(WriteProjectFile(dir.path(), sx).ok);  // a folder

    writeBytes(dir / "ro.crv", {1, 2, 3});
    ::chmod((dir / "ro.crv").c_str(), 0444);
    if (::access((dir / "ro.crv").c_str(), W_OK) != 0) {
        // The folder is still writable, so renaming a new file over this one could succeed despite
        // mode 0444. The writer has to respect the file's own mode.
        EXPECT_FALSE(WriteProjectFile(dir / "ro.crv", sx).ok);
        EXPECT_EQ(readBytes(dir / "ro.crv"), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // Only ro.crv may remain, so the failed writes must leave no temporary file here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A project reached through a link is rewritten where the link points.
TEST(RecordFileWrite, LinkedProjectIsWrittenWhereItPoints) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeBytes(dir / "real" / "p.crw", {1});
    fs::create_symlink(dir / "real" / "p.crw", dir / "link.crw");
    WProjectRecord w;
    test::fillRandom(w, 6);
    ASSERT_TRUE(WriteProjectFile(dir / "link.crw", w).ok);
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // p.crw with its single old byte.
    EXPECT_TRUE(fs::is_symlink(dir / "link.crw"));
    EXPECT_EQ(readBytes(dir / "real" / "p.crw"), bytesOf(w));
}

TEST(RecordFileTag, FirstNineBytesNameTheKind) {
    TempDir dir;
    // Of these twelve bytes the first nine form the tag; the zero and the two sevens after it are
    // dropped.
    writeBytes(dir / "p", {'C', 'r', 'w', 'X', '-', '1', '.', '1', '1', 0, 7, 7});
    EXPECT_EQ(ReadFileTag(dir / "p"), std::optional<std::string>("CrwX-1.11"));
    writeBytes(dir / "short", {'7', 'x'});
    // A file shorter than a tag gives what it has, while a file that cannot be opened gives no
    // value at all.
    EXPECT_EQ(ReadFileTag(dir / "short"), std::optional<std::string>("7x"));
    EXPECT_EQ(ReadFileTag(dir / "missing"), std::nullopt);

    struct Case {
        std::string tag;
        ProjectFileKind kind;
    };
    // The accepted tags carry different version digits, while the wrong case, a bare prefix and an
    // empty tag must all come out as Unknown.
    for (const auto& c : std::vector<Case>{
             {"CrvS-1.12", ProjectFileKind::BatchS},
             {"CrvX-1.05", ProjectFileKind::BatchX},
             {"CrwS-1.12", ProjectFileKind::WirelessS},
             {"CrwX-1.11", ProjectFileKind::WirelessX},
             {"7xx-ABCD", ProjectFileKind::OlderTemplate},
             {"crvs-1.12", ProjectFileKind::Unknown},
             {"Crv", ProjectFileKind::Unknown},
             {"", ProjectFileKind::Unknown},
         })
        EXPECT_EQ(KindOfTag(c.tag), c.kind) << c.tag;
}

} // namespace
} // namespace designer
