/*
 * Writes screen captures to disk and checks the bytes at fixed offsets. A capture is a 20-byte
 * header and then records of one size: 10424 bytes in the 5250 edition (80 + 33 * 128 characters +
 * 255 * 24 bytes of fields), 2080 in VT (80 + 2000 characters). Screens go through CaptureFile in
 * the order create, append, close, and the file is then examined raw or through ReadCaptureFile.
 * Other tests inspect the record from BuildTnHostScreen directly, or give the reader files made by
 * hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "emucfg/core/capture.h"
#include "emucfg/core/tests/files.h"
#include "emucfg/core/tests/golden.h"
#include "tests/support/TempDir.h"

namespace emucfg {
namespace {

using test::Bytes;
using test::readBytes;
using test::writeBytes;

// The two links get non-zero filler, 0xAB and 0xCD, so a link copied into a stored record shows up
// where the tests expect zeros.
FormatTableEntry field(int number, int column, int row, std::uint8_t ffw1, std::uint8_t attribute, std::uint32_t length) {
    FormatTableEntry f{};
    f.FieldNumber = static_cast<std::uint8_t>(number);
    f.StartColumn = static_cast<std::uint8_t>(column);
    f.StartRow = static_cast<std::uint8_t>(row);
    f.Ffw1 = ffw1;
    f.Attribute = attribute;
    f.setLength(length);
    std::memset(f.NextLink, 0xAB, 4);
    std::memset(f.PrevLink, 0xCD, 4);
    return f;
}

// The planes are 33 rows of 128 cells, so a cell is at row * 128 + column: the text starts at row
// 2, column 30, which is index 286.
ScreenSnapshot tnScreen() {
    ScreenSnapshot snap;
    snap.characters.assign(33 * 128, 0);
    snap.attributes.assign(33 * 128, 0x40);
    const std::string text = "Sign On";
    std::copy(text.begin(), text.end(), snap.characters.begin() + 2 * 128 + 30);
    return snap;
}

class Capture : public testing::Test {
protected:
    corvane::test::TempDir dir;
};

TEST_F(Capture, ThreeScreensAndTheHeaderInBothEditions) {
    struct Case {
        const Edition* edition;
        std::size_t size;
        const char* tag;
    };
    for (const Case& c : {Case{&Tn5250Edition(), 31292, "I100"}, Case{&VtEdition(), 6260, "V100"}}) {
        CaptureFile file;
        std::string error;
        ASSERT_TRUE(file.create(dir / "s.SCR", *c.edition, error)) << error;
        ScreenSnapshot snap = c.edition->kind == EditionKind::TN5250 ? tnScreen() : ScreenSnapshot{Bytes(2000, 'x'), {}, {}, {}};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(file.append(snap, error)) << error;
        file.close();
        const Bytes out = readBytes(dir / "s.SCR");
        ASSERT_EQ(out.size(), c.size);
        // Only the four tag bytes of the header are set. The other 16 must be zero, and so must
        // the 80 bytes that open the first record.
        Bytes header(20, 0);
        std::memcpy(header.data(), c.tag, 4);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), header);
        EXPECT_TRUE(std::all_of(out.begin() + 20, out.begin() + 100, [](auto b) { return b == 0; }));
        if (c.edition->kind == EditionKind::TN5250)
            EXPECT_EQ(std::string(out.begin() + 20 + 80 + 2 * 128 + 30, out.begin() + 20 + 80 + 2 * 128 + 37), "Sign On");
        else
            EXPECT_EQ(out[20 + 80 + 1999], 'x');

        // The last argument limits the screens returned, not the count: the file holds three and
        // two come back.
        const CaptureReadResult r = ReadCaptureFile(dir / "s.SCR", *c.edition, 2);
        EXPECT_EQ(r.status, CaptureReadResult::Ok);
        EXPECT_EQ(r.count, 3);
        EXPECT_EQ(r.screens.size(), 2u);
    }
}

TEST_F(Capture, FirstFieldsOnlyAndNoLinks) {
    ScreenSnapshot snap = tnScreen();
    // 300 fields against a table of 255: the surplus has to be dropped, or the file would outgrow
    // 20 + 10424 bytes.
    for (int i = 0; i < 300; ++i) snap.fields.push_back(field(i + 1, i % 80, i / 80, 0x40, 0x44, 1));
    CaptureFile file;
    std::string error;
    ASSERT_TRUE(file.create(dir / "f.SCR", Tn5250Edition(), error));
    ASSERT_TRUE(file.append(snap, error));
    file.close();
    const Bytes out = readBytes(dir / "f.SCR");
    ASSERT_EQ(out.size(), 20u + 10424u);
    const std::size_t fields = 20 + 4304;
    for (int i = 0; i < 255; ++i) {
        // Within a 24-byte entry the number is at 0, the column at 2, the attribute at 8, the
        // length at 12, and the two links fill 16 to 23.
        const std::size_t at = fields + 24 * static_cast<std::size_t>(i);
        EXPECT_EQ(out[at], i + 1);
        EXPECT_EQ(out[at + 2], i % 80);
        EXPECT_EQ(out[at + 8], 0x44);
        EXPECT_EQ(out[at + 12], 1);
        EXPECT_TRUE(std::all_of(out.begin() + at + 16, out.begin() + at + 24, [](auto b) { return b == 0; })) << i;
    }
}

TEST_F(Capture, TextOfANonDisplayFieldIsNotCaptured) {
    ScreenSnapshot snap = tnScreen();
    const std::string password = "secret";
    std::copy(password.begin(), password.end(), snap.characters.begin() + 6 * 128 + 20);
    const std::string user = "QUSER";
    std::copy(user.begin(), user.end(), snap.characters.begin() + 5 * 128 + 20);
    snap.fields.push_back(field(1, 20, 5, 0x40, 0x44, 10));   // visible input field
    snap.fields.push_back(field(2, 20, 6, 0x40, 0x07, 10));   // non-display input field
    // A cell painted non-display outside any field.
    snap.characters[7 * 128 + 3] = 'z';
    // No field covers this cell, so only its own attribute can cause it to be blanked.
    snap.attributes[7 * 128 + 3] = 0x07;
    const TnHostScreenRecord rec = BuildTnHostScreen(snap);
    EXPECT_EQ(std::string(rec.Characters + 5 * 128 + 20, rec.Characters + 5 * 128 + 25), "QUSER");
    EXPECT_TRUE(std::all_of(rec.Characters + 6 * 128 + 20, rec.Characters + 6 * 128 + 30, [](auto b) { return b == 0; }));
    EXPECT_EQ(rec.Characters[7 * 128 + 3], 0);
    // A field that would run past the plane is cut there.
    snap.characters[32 * 128 + 125] = 'q';
    // Row 32, column 120 is index 4216 of 4224, so 8 of the 5000 cells exist. The 'q' at 4221 is
    // one of them, and its own attribute is 0x40, so only the field can blank it.
    snap.fields.push_back(field(3, 120, 32, 0x40, 0x07, 5000));
    const TnHostScreenRecord cut = BuildTnHostScreen(snap);
    EXPECT_EQ(cut.Characters[32 * 128 + 125], 0);
}

TEST_F(Capture, ReaderCountsAndRefusesOtherSizes) {
    struct Case {
        const Edition* edition;
        std::size_t size;
        CaptureReadResult::Status status;
        int count;
    };
    // The files are all zeros, header included, so the outcome rests on the size: at least 20
    // bytes, then a whole number of the edition's records. The last case is a single VT screen,
    // which is no multiple of 10424.
    const Case cases[] = {
        {&Tn5250Edition(), 20, CaptureReadResult::Ok, 0},
        {&VtEdition(), 20, CaptureReadResult::Ok, 0},
        {&Tn5250Edition(), 20 + 10424 + 1, CaptureReadResult::VersionError, 0},
        {&VtEdition(), 20 + 2079, CaptureReadResult::VersionError, 0},
        {&VtEdition(), 20 + 2 * 2080, CaptureReadResult::Ok, 2},
        {&Tn5250Edition(), 10, CaptureReadResult::VersionError, 0},
        {&Tn5250Edition(), 20 + 2080, CaptureReadResult::VersionError, 0},
    };
    for (const Case& c : cases) {
        writeBytes(dir / "r.SCR", Bytes(c.size, 0));
        const CaptureReadResult r = ReadCaptureFile(dir / "r.SCR", *c.edition, 50);
        EXPECT_EQ(r.status, c.status) << c.size;
        EXPECT_EQ(r.count, c.count) << c.size;
        EXPECT_EQ(r.screens.size(), static_cast<std::size_t>(c.count)) << c.size;
    }
    EXPECT_EQ(ReadCaptureFile(dir / "none.SCR", VtEdition(), 50).status, CaptureReadResult::CannotOpen);
}

TEST_F(Capture, StoredLinksAreIgnoredOnRead) {
    Bytes file(20 + 10424, 0);
    for (int i = 0; i < 255; ++i) std::fill_n(file.begin() + 20 + 4304 + 24 * i + 16, 8, 0xEE);
    file[20 + 4304] = 1;
    writeBytes(dir / "old.SCR", file);
    const CaptureReadResult r = ReadCaptureFile(dir / "old.SCR", Tn5250Edition(), 1);
    ASSERT_EQ(r.screens.size(), 1u);
    const TnHostScreenRecord rec = ReadTnHostScreen(r.screens[0]);
    EXPECT_EQ(rec.Fields[0].FieldNumber, 1);
    for (const auto& f : rec.Fields) EXPECT_EQ(f.NextLink[0] | f.PrevLink[3], 0);
}

TEST_F(Capture, FailuresAreReported) {
    CaptureFile file;
    std::string error;
    EXPECT_FALSE(file.create(dir / "none" / "x.SCR", Tn5250Edition(), error));
    EXPECT_NE(error.find("x.SCR"), std::string::npos);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.append(tnScreen(), error));

    // A full disk: the screen that does not fit is not counted, and the file stays whole screens.
    ASSERT_TRUE(file.create(dir / "full.SCR", Tn5250Edition(), error));
    {
        // The limit is 15444 bytes: the first screen ends at 10444 and fits, the second would end
        // at 20868 and does not. The limit is lifted with this block, and the next append must
        // then land right behind screen one, with nothing of the failed attempt left between them.
        test::FileSizeLimit limit(20 + 10424 + 5000);
        EXPECT_TRUE(file.append(tnScreen(), error));
        EXPECT_FALSE(file.append(tnScreen(), error));
    }
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(file.append(tnScreen(), error)) << error;
    file.close();
    EXPECT_EQ(readBytes(dir / "full.SCR").size(), 20u + 2 * 10424u);
    EXPECT_EQ(ReadCaptureFile(dir / "full.SCR", Tn5250Edition(), 50).count, 2);
}

} // namespace
} // namespace emucfg
