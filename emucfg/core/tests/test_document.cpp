/*
 * Saves and loads settings documents and compares them byte for byte. A document is the Record
 * followed by 50 host screens: 59784 + 50 * 10424 = 580984 bytes in the 5250 edition, 59659 + 50 *
 * 2080 = 163659 in VT. The tests keep three results of ReadSettingsDocument apart: Read fills the
 * state, Refused leaves the defaults of model 1, and Failed leaves the state as it was. A read may
 * also convert, from the other edition or from an older VT tag, and a failed write must leave the
 * old file whole.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "emucfg/core/defaults.h"
#include "emucfg/core/document.h"
#include "emucfg/core/keymap.h"
#include "emucfg/core/tests/files.h"
#include "emucfg/core/tests/golden.h"
#include "tests/support/Permissions.h"
#include "tests/support/TempDir.h"

namespace emucfg {
namespace {

using test::Bytes;
using test::hex;
using test::put;
using test::putText;
using test::readBytes;
using test::writeBytes;

const Edition& editionOf(EditionKind k) { return k == EditionKind::VT ? VtEdition() : Tn5250Edition(); }

// A document of `kind`: the default record of model 2 and 50 screens of a byte pattern.
Bytes makeDocument(EditionKind kind) {
    Bytes doc = test::goldenDefaults(kind, 2);
    const std::size_t screens = 50 * editionOf(kind).screenSlotSize;
    // Steps of 7 go through all 256 byte values before repeating, so screens loaded a few bytes
    // off do not compare equal.
    for (std::size_t i = 0; i < screens; ++i) doc.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return doc;
}

mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

class Document : public testing::Test {
protected:
    corvane::test::TempDir dir;
};

TEST_F(Document, RoundTripsByteForByteInBothEditions) {
    for (EditionKind kind : {EditionKind::TN5250, EditionKind::VT}) {
        Bytes doc = makeDocument(kind);
        doc[7] = 0x11;                                   // a reserved byte survives
        putText(doc, 50, "1234");                        // MenuPassword
        // A slot spans two tables: three bytes at 4565 + 3 * slot and a five-byte code at 4715 + 5
        // * slot. The read has to carry the code of slot 12 back to the host key that the slot
        // names, here HostKeyEntry(s, 1, 5).
        put(doc, 4565 + 3 * 12, hex("01 05 00"));        // slot 12: Shift + host key 5
        put(doc, 4715 + 5 * 12, hex("1B 5B 4B"));
        ASSERT_EQ(doc.size(), kind == EditionKind::VT ? 163659u : 580984u);
        writeBytes(dir / "in.TVN", doc);

        ConfiguratorState s(editionOf(kind));
        std::string error;
        ASSERT_EQ(ReadSettingsDocument(s, dir / "in.TVN", error), DocumentRead::Read) << error;
        // The stored code of slot 12 is back in the working table.
        EXPECT_EQ(Bytes(HostKeyEntry(s, 1, 5).begin(), HostKeyEntry(s, 1, 5).end()), hex("1B 5B 4B 00 00"));
        // The read must also refresh the working copies, because the write takes the barcode bytes
        // from them and not from the Record.
        EXPECT_EQ(s.SymbologyWorkBits[0], 0x9B);
        ASSERT_TRUE(WriteSettingsDocumentFile(s, dir / "out.TVN", error)) << error;
        EXPECT_EQ(readBytes(dir / "out.TVN"), doc);
    }
}

TEST_F(Document, WriteTakesTheWorkingCopies) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    // Only the working copies change; the Record keeps its defaults. The new values must reach the
    // file at 3690 and at 58703, the last of the 45 extended bytes.
    s.SymbologyWorkBits[0] = 0x01;
    s.BarcodeExtWork[44] = 0x02;
    std::string error;
    ASSERT_TRUE(WriteSettingsDocumentFile(s, dir / "a.TVN", error));
    const Bytes out = readBytes(dir / "a.TVN");
    EXPECT_EQ(out[3690], 0x01);
    EXPECT_EQ(out[58659 + 44], 0x02);
}

struct TagCase {
    const char* name;
    EditionKind kind;
    std::function<void(Bytes&)> change;
    DocumentRead want;
    int model;   // the model after the read
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class TagRules : public testing::TestWithParam<TagCase> {};

TEST_P(TagRules, RefusedFilesBecomeTheDefaultsOfModel1) {
    const TagCase& c = GetParam();
    corvane::test::TempDir dir;
    Bytes doc = makeDocument(c.kind);
    c.change(doc);
    writeBytes(dir / "f.TVN", doc);
    ConfiguratorState s(editionOf(c.kind));
    // The state starts on model 2 with marked screens, so the model 1 defaults and zero screens of
    // a refusal cannot be left over from before.
    ResetSettingsToDefaults(s, 2);
    std::fill(s.HostScreens.begin(), s.HostScreens.end(), std::uint8_t{0x77});
    std::string error;
    EXPECT_EQ(ReadSettingsDocument(s, dir / "f.TVN", error), c.want);
    EXPECT_EQ(s.byte(Field::TerminalModel), c.model);
    if (c.want == DocumentRead::Refused) {
        EXPECT_EQ(s.Record, test::goldenDefaults(c.kind, 1));
        EXPECT_TRUE(std::all_of(s.HostScreens.begin(), s.HostScreens.end(), [](auto b) { return b == 0; }));
    }
}

const auto TN = EditionKind::TN5250;
const auto VT = EditionKind::VT;

// Tag number 99 is refused, while 101 is read although this edition writes I100. A record of 59783
// bytes is one short and refused. Model 3, just past the two listed models, is refused in both
// editions, but 0 is kept in 5250 while VT turns 0 and 9 into 2.
INSTANTIATE_TEST_SUITE_P(
    BothEditions, TagRules,
    testing::Values(
        TagCase{"tn_99", TN, [](Bytes& d) { putText(d, 0, "I099"); }, DocumentRead::Refused, 1},
        TagCase{"tn_wrong_letter", TN, [](Bytes& d) { d[0] = 'X'; }, DocumentRead::Refused, 1},
        TagCase{"tn_model_beyond_list", TN, [](Bytes& d) { d[5] = 3; }, DocumentRead::Refused, 1},
        TagCase{"tn_short_record", TN, [](Bytes& d) { d.resize(59783); }, DocumentRead::Refused, 1},
        TagCase{"tn_tag_101", TN, [](Bytes& d) { putText(d, 0, "I101"); }, DocumentRead::Read, 2},
        TagCase{"tn_model_0", TN, [](Bytes& d) { d[5] = 0; }, DocumentRead::Read, 0},
        TagCase{"vt_99", VT, [](Bytes& d) { putText(d, 0, "V099"); }, DocumentRead::Refused, 1},
        TagCase{"vt_model_3", VT, [](Bytes& d) { d[5] = 3; }, DocumentRead::Refused, 1},
        TagCase{"vt_model_0_becomes_2", VT, [](Bytes& d) { d[5] = 0; }, DocumentRead::Read, 2},
        TagCase{"vt_model_9_becomes_2", VT, [](Bytes& d) { d[5] = 9; }, DocumentRead::Read, 2},
        TagCase{"vt_short_record", VT, [](Bytes& d) { d.resize(100); }, DocumentRead::Refused, 1},
        TagCase{"vt_tn_file_too_short_for_tn", VT,
                [](Bytes& d) {
                    // 59700 bytes would be enough for a VT record of 59659, but the tag says 5250
                    // and that record needs 59784. The length is judged by the edition in the tag,
                    // not by the one that is open.
                    d.resize(59700);
                    putText(d, 0, "I100");
                },
                DocumentRead::Refused, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Document, MissingScreenBytesAreZeroNotTheOldDocument) {
    Bytes doc = makeDocument(TN);
    // The record is whole and 100 bytes of screens follow, which is enough for a read. Behind
    // those 100 bytes the 0x77 filler must give way to zeros.
    doc.resize(59784 + 100);
    writeBytes(dir / "short.TVN", doc);
    ConfiguratorState s(Tn5250Edition());
    std::fill(s.HostScreens.begin(), s.HostScreens.end(), std::uint8_t{0x77});
    std::string error;
    ASSERT_EQ(ReadSettingsDocument(s, dir / "short.TVN", error), DocumentRead::Read);
    EXPECT_TRUE(std::equal(doc.begin() + 59784, doc.end(), s.HostScreens.begin()));
    EXPECT_TRUE(std::all_of(s.HostScreens.begin() + 100, s.HostScreens.end(), [](auto b) { return b == 0; }));
}

TEST_F(Document, UnreadableOrMissingFileChangesNothing) {
    // Mode bits do not stop root, so mode 0 makes the file unreadable only while permission checks
    // apply to the test. The guard therefore comes first and lasts until both reads are done.
    corvane::test::ScopedPermissionChecks checks;
    writeBytes(dir / "locked.TVN", makeDocument(TN));
    ::chmod((dir / "locked.TVN").c_str(), 0);
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 2);
    s.HostScreens[5] = 9;
    const auto record = s.Record;
    const auto screens = s.HostScreens;
    for (const char* name : {"locked.TVN", "missing.TVN"}) {
        std::string error;
        EXPECT_EQ(ReadSettingsDocument(s, dir / name, error), DocumentRead::Failed) << name;
        EXPECT_NE(error.find(name), std::string::npos) << error;
        EXPECT_EQ(s.Record, record);
        EXPECT_EQ(s.HostScreens, screens);
    }
}

// A VT document opened by the TN edition: settings kept, moved fields moved, the VT-only fields gone,
// screens empty, default key map with the record's special keys, and the TN tag.
TEST_F(Document, VtDocumentOpenedInTn) {
    Bytes doc = makeDocument(VT);
    put(doc, 3772, hex("41 42 43 44 02 04 55 05"));   // CharReplace, 3776, ScanSwitchKey, Ean128, ReaderType
    doc[4360] = 1;                                    // AutoSignOn
    doc[4326] = 3;                                    // LoginNameKey FN+3
    put(doc, 4565 + 9, hex("C9 00 00"));              // slot 3: name key
    put(doc, 4565 + 12, hex("CD 00 00"));             // slot 4: switch key
    put(doc, 4565 + 45, hex("01 02 00"));             // slot 15: Shift + host key 2
    doc[4965] = 1;
    doc[4966] = 4;
    writeBytes(dir / "vt.TVN", doc);

    // The expected record starts as the VT bytes plus 125 zeros, since a 5250 record is that much
    // longer. The lines below then apply the conversion by hand.
    Bytes want(59784, 0);
    std::copy(doc.begin(), doc.begin() + 59659, want.begin());
    // ScanSwitchKey, Ean128 and ReaderType move from 3777 down to 3772, over CharReplace, and the
    // eight bytes behind them become zero.
    put(want, 3772, hex("04 55 05 00 00 00 00 00 00 00 00"));
    std::fill(want.begin() + 4360, want.begin() + 4449, 0);   // AutoSignOn, prompts
    std::fill(want.begin() + 4466, want.begin() + 4565, 0);   // advanced barcode commands
    // AutoSignOn moves here from 4360. The offsets after it lie past the end of a VT record, so
    // their values cannot come from the document.
    want[59659] = 1;
    want[59660] = 23;
    want[59663] = 3;
    putText(want, 59664, "COPYRIGHT");
    // The 18 bytes at 3754 to 3771 are replaced by a single 1 at 3753, as happens to the V102
    // document in a later test.
    want[3753] = 1;                                         // byte 3763 (0x39) is non-zero
    std::fill(want.begin() + 3754, want.begin() + 3772, 0);
    want[4965] = 0;
    want[4966] = 0;
    std::fill(want.begin() + 4565, want.begin() + 4965, 0);
    // The key map is rebuilt, not converted: slots 0 to 9 get modifier 0, host key k and its code,
    // and the other slots are zero. The Shift + host key 2 of slot 15 is therefore lost.
    for (int k = 0; k < 10; ++k) {
        want[4565 + 3 * k + 1] = static_cast<std::uint8_t>(k);
        put(want, 4715 + 5 * static_cast<std::size_t>(k), test::slotCode(k));
    }
    put(want, 4565 + 9, hex("C9 00 00"));
    // Special keys return under this edition's numbers: the switch key in slot 4 changes from 205
    // (CD) to 206 (CE).
    put(want, 4565 + 12, hex("CE 00 00"));
    putText(want, 0, "I100");

    ConfiguratorState s(Tn5250Edition());
    std::string error;
    ASSERT_EQ(ReadSettingsDocument(s, dir / "vt.TVN", error), DocumentRead::Read);
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(s.Record[i], want[i]) << "offset " << i;
    EXPECT_TRUE(std::all_of(s.HostScreens.begin(), s.HostScreens.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(s.text(Field::ExcludeString), "COPYRIGHT");
}

TEST_F(Document, TnDocumentOpenedInVt) {
    Bytes doc = makeDocument(TN);
    put(doc, 3772, hex("05 66 01"));   // ScanSwitchKey FN+5, Ean128, ReaderType
    doc[4466] = 1;                     // EmulationOption3
    doc[59659] = 1;                    // AutoSignOn
    doc[59662] = 6;                    // MessageFunctionKey FN+6
    put(doc, 4565 + 15, hex("CE 00 00"));
    put(doc, 4565 + 18, hex("CD 00 00"));
    writeBytes(dir / "tn.TVN", doc);

    // The 125 bytes from 59659 on have no room in a VT record, so a field there is lost unless VT
    // has another place for it, as it has for AutoSignOn at 4360.
    Bytes want(doc.begin(), doc.begin() + 59659);
    put(want, 3772, hex("00 00 00 00 00 05 66 01"));
    want[4360] = 1;
    std::fill(want.begin() + 4361, want.begin() + 4391, 0);
    want[4466] = 0;
    std::fill(want.begin() + 4497, want.begin() + 4543, 0);
    std::fill(want.begin() + 58859, want.end(), 0);
    std::fill(want.begin() + 4565, want.begin() + 4965, 0);
    for (int k = 0; k < 10; ++k) {
        want[4565 + 3 * k + 1] = static_cast<std::uint8_t>(k);
        put(want, 4715 + 5 * static_cast<std::size_t>(k), test::slotCode(k));
    }
    // Slot 5 changes from 206 to 205. Slot 6 held 205 as the 5250 message key; carried over
    // unchanged, it would stand for a second switch key here, so it becomes a plain FN+6.
    put(want, 4565 + 15, hex("CD 00 00"));   // the switch key is 205 in this edition; no message key
    putText(want, 0, "V106");

    ConfiguratorState s(VtEdition());
    std::string error;
    ASSERT_EQ(ReadSettingsDocument(s, dir / "tn.TVN", error), DocumentRead::Read);
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(s.Record[i], want[i]) << "offset " << i;
    EXPECT_TRUE(std::all_of(s.HostScreens.begin(), s.HostScreens.end(), [](auto b) { return b == 0; }));
}

TEST_F(Document, OlderVtDocumentsGetTheirFixUps) {
    struct Case {
        const char* tag;
        bool advancedDefaults, scanFixUp;
    };
    // The tag number decides: V102 gets both changes, V105 only the advanced barcode defaults,
    // V106 neither. The stored bytes are set to zeros and to a 01 to 12 pattern, so both a change
    // and its absence can be seen.
    for (const Case& c : {Case{"V102", true, true}, Case{"V105", true, false}, Case{"V106", false, false}}) {
        Bytes doc = makeDocument(VT);
        putText(doc, 0, c.tag);
        std::fill(doc.begin() + 4497, doc.begin() + 4543, 0);
        put(doc, 3754, hex("01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12"));
        writeBytes(dir / "old.TVN", doc);
        ConfiguratorState s(VtEdition());
        std::string error;
        ASSERT_EQ(ReadSettingsDocument(s, dir / "old.TVN", error), DocumentRead::Read) << c.tag;
        Bytes adv(46, 0);
        if (c.advancedDefaults) {
            put(adv, 13, hex("0E 05"));
            put(adv, 23, hex("1E 07 00 05 1E 07"));
            put(adv, 33, hex("0E 05"));
        }
        EXPECT_EQ(Bytes(s.Record.begin() + 4497, s.Record.begin() + 4543), adv) << c.tag;
        EXPECT_EQ(s.Record[3753], c.scanFixUp ? 1 : 0) << c.tag;
        EXPECT_EQ(s.Record[3754], c.scanFixUp ? 0 : 1) << c.tag;
        EXPECT_EQ(s.Record[3771], c.scanFixUp ? 0 : 0x12) << c.tag;
        EXPECT_EQ(s.text(Field::VersionTag), "V106");
    }
}

TEST(DocumentName, SaveAsExtensionRule) {
    // The extension is matched without regard to case and kept as typed. Another ending stays and
    // .TVN is added behind it; a bare .TVN counts as a name without an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "abc.TVN"}, {"abc.tvn", "abc.tvn"}, {"a.tv", "a.tv.TVN"}, {".TVN", ".TVN.TVN"},
        {"/x/b.Tvn", "/x/b.Tvn"}, {"b.TVNx", "b.TVNx.TVN"}};
    for (auto [in, want] : cases) EXPECT_EQ(WithDocumentExtension(in), want) << in;
}

TEST(DocumentTag, Number) {
    // Digits count up to the first other character, so I1a0 gives 1. A tag with no digits, or with
    // the letter X, gives 0.
    const std::pair<const char*, int> cases[] = {{"I100", 100}, {"V106", 106}, {"V99", 99}, {"X100", 0},
                                                 {"I", 0},      {"I1a0", 1},   {"V9999", 9999}};
    for (auto [tag, want] : cases) {
        const Bytes b(tag, tag + std::strlen(tag));
        EXPECT_EQ(TagNumber(b), want) << tag;
    }
}

TEST_F(Document, WrittenOwnerOnlyAlsoOverAnOlderFile) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    std::string error;
    ASSERT_TRUE(WriteSettingsDocumentFile(s, dir / "new.TVN", error));
    EXPECT_EQ(modeOf(dir / "new.TVN"), 0600u);
    // A file that others could read must lose that mode as well, so the write may not take over
    // the old permissions.
    writeBytes(dir / "old.TVN", {1, 2, 3});
    ::chmod((dir / "old.TVN").c_str(), 0644);
    ASSERT_TRUE(WriteSettingsDocumentFile(s, dir / "old.TVN", error));
    EXPECT_EQ(modeOf(dir / "old.TVN"), 0600u);
    EXPECT_EQ(readBytes(dir / "old.TVN").size(), 580984u);
}

TEST_F(Document, FailedWritesAreReportedAndKeepTheOldFile) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    const Bytes old = {1, 2, 3};
    {
        // A read-only folder.
        corvane::test::ScopedPermissionChecks checks;
        // The old file goes in before the folder loses its write bit. Mode 0500 forbids creating
        // or renaming entries in the folder but not rewriting a file already there, so the failure
        // has to come from the folder. Mode 0700 afterwards makes it writable again.
        std::filesystem::create_directory(dir / "ro");
        writeBytes(dir / "ro" / "doc.TVN", old);
        ::chmod((dir / "ro").c_str(), 0500);
        std::string error;
        EXPECT_FALSE(WriteSettingsDocumentFile(s, dir / "ro" / "doc.TVN", error));
        EXPECT_NE(error.find("doc.TVN"), std::string::npos) << error;
        EXPECT_EQ(readBytes(dir / "ro" / "doc.TVN"), old);
        ::chmod((dir / "ro").c_str(), 0700);
    }
    {
        // A full disk.
        writeBytes(dir / "full.TVN", old);
        std::string error;
        {
            // 4096 bytes is far below the 580984 needed, so the write cannot finish. The three old
            // bytes survive only if the target is not truncated or overwritten before the new
            // content is complete.
            test::FileSizeLimit limit(4096);
            EXPECT_FALSE(WriteSettingsDocumentFile(s, dir / "full.TVN", error));
        }
        EXPECT_NE(error.find("full.TVN"), std::string::npos) << error;
        EXPECT_EQ(readBytes(dir / "full.TVN"), old);
    }
    {
        // A folder that is not there.
        std::string error;
        EXPECT_FALSE(WriteSettingsDocumentFile(s, dir / "none" / "doc.TVN", error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace emucfg
