// The barcode page in the main window: it replaces the stand-in of node "B", and what it edits
// reaches the project file through the save (the BarcodeBits packing, the UPC-A record bytes) and
// comes back with an open.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "designer/pages/barcode/ucbarcode.h"
#include "designer/pages/tests/hosted_page_fixture.h"

namespace designer::barcode_tests {
namespace {

namespace ft = forms::test;

// Drives the barcode page inside the main window and follows its edits into the project file and
// back. The tests click on the page, save through the menu with a prepared file name, and compare
// bytes at fixed offsets; two of them then overwrite the options in memory and reopen the file, so
// that the values seen afterwards can have come from the file alone. Offsets differ between the
// batch and the wireless format, so each case carries or works out its own.
class HostedBarcodePage : public pagetest::HostedPageFixture<ucBarcode, PageId::ucBarcode> {
protected:
    // The file as bytes.
    static std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
        // Binary mode keeps the offsets exact; in text mode Windows would translate line ends and
        // stop at a 0x1A byte.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t count) {
        // A file that is too short gives an empty vector, so a comparison with expected bytes
        // fails instead of reading past the end.
        if (v.size() < from + count) return {};
        return {v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from + count)};
    }
    bool WirelessType(const char* type) const {
        return std::string(type) == kTypeSWlan || std::string(type) == kTypeRWlan;
    }
    // The file name is queued before the menu is chosen, because the dialog asks for it during
    // that call. The extension follows the project's family.
    std::filesystem::path SaveAs(const char* type, const char* name) {
        const auto file = tmp / (std::string(name) + (WirelessType(type) ? ".crw" : ".crv"));
        services.answerFile(file.string());
        win->menuSaveas.userChoose();
        return file;
    }
    void Reopen(const std::filesystem::path& file) {
        services.answerFile(file.string());
        win->menuOpen.userChoose();
    }
    void Symbology(const std::string& key) {
        ChooseNode("B");
        ft::clickNode(Page().tvBarcode, key);
    }
    // Returns a reference into the live state, so a test can both check a byte and overwrite it.
    std::uint8_t& Opt(int o) { return s.IsWireless() ? s.WBarcode[std::size_t(o)] : s.SXBarcode[std::size_t(o)]; }
};

const char* const kTypes[] = {kTypeS, kTypeR, kTypeSWlan, kTypeRWlan};

TEST_F(HostedBarcodePage, ReplacesTheStandInForEveryType) {
    for (const char* type : kTypes) {
        SCOPED_TRACE(type);
        Start(type);
        ChooseNode("B");
        EXPECT_EQ(win->ShownPage, &Page());
        EXPECT_EQ(Page().ShownPage, &Page().lv1);
        EXPECT_EQ(Page().txtTime.Text(), "3");
        // The member list shows the window's pictures 6 and 7.
        const forms::PictureList* pictures = Page().lv1.Icons();
        ASSERT_EQ(pictures, win->ilListView());
        // Checked first because the lines below look up a picture by the item's number.
        ASSERT_GE(pictures->Count(), 7);
        EXPECT_EQ(pictures->ListImages(Page().lv1.ListItems(1).Icon())->Width, 32);
        EXPECT_EQ(Page().lv1.ListItems(1).Icon(), 6);
        EXPECT_EQ(win->lv1.Icons(), pictures);
        win.reset();
    }
}

// Three edits go through save and reopen: Code 39 off, a time-out of 10 and a redundancy of 2. The
// flag PjtModified has to rise with the edits, fall with the save and stay clear after the open.
TEST_F(HostedBarcodePage, EditedOptionsAreSavedPackedAndReopened) {
    for (const char* type : {kTypeS, kTypeRWlan}) {
        SCOPED_TRACE(type);
        Start(type);
        Symbology("Code");
        ft::click(Page().CodePage.check("chkCode39"));
        ft::focus(Page().txtTime);
        ft::type(*win, "10");
        ft::click(Page().opRead(2));
        ASSERT_EQ(s.PjtModified, 1);
        const auto file = SaveAs(type, "Options");
        ASSERT_EQ(s.PjtModified, 0);
        // Where the packed options start in the file: one byte later in the wireless format.
        const std::size_t bits = WirelessType(type) ? 13 : 12;
        // The defaults' packed bytes with Code 39 off (byte 0 bit 7), redundancy 2 (byte 11 bits
        // 2-3) and a time-out of 10 (byte 21).
        const std::vector<std::uint8_t> expected{0x1B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80, 0x00, 0x18, 0x3D, 0x08,
                                                 0xFF, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x44, 0x0A, 0x03};
        // With Code 39 still on, byte 0 would be 0x9B instead of 0x1B. Byte 11 is 0x08 because
        // redundancy 2 is shifted left by two bits. Both families must give the same 23 bytes.
        EXPECT_EQ(Slice(FileBytes(file), bits, 23), expected);

        Opt(7) = 1, Opt(87) = 3, Opt(68) = 0; // lost unless the open brings them back
        Reopen(file);
        EXPECT_EQ(Opt(7), 0);
        EXPECT_EQ(Page().txtTime.Text(), "10");
        EXPECT_TRUE(Page().opRead(2).Value());
        EXPECT_EQ(Page().CodePage.check("chkCode39").Value(), 0);
        EXPECT_EQ(s.PjtModified, 0);
        win.reset();
    }
}

// The fifth Codabar choice is 4, which two bits cannot hold. The packed field therefore gets 3 and
// a separate byte near the end of the file keeps the 4, from which the open restores it.
TEST_F(HostedBarcodePage, CodabarFifthChoiceSurvivesBesideTheMatrixStartStop) {
    struct Case {
        const char* type;
        std::size_t bits, tail;
    } cases[] = {{kTypeR, 12, 18842}, {kTypeSWlan, 13, 4791}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        Symbology("Mat25");
        // Matrix is off in a new project; this click turns it on before its start/stop choice is
        // made.
        ft::click(Page().I2of5Page.check("chk2of5"));
        ft::click(Page().I2of5Page.option("optSel", 1));
        Symbology("Coda");
        ft::click(Page().CodabarPage.option("optCodabar", 4));
        const auto file = SaveAs(c.type, "Codabar");
        const auto bytes = FileBytes(file);
        ASSERT_GT(bytes.size(), c.tail);
        // Bits 4 and 5 are Codabar's, bits 6 and 7 the Matrix choice, so 3 and 1 make a high half
        // of 0x70. An unlimited 4 shifted by four would land on bit 6, inside the neighbour's
        // field.
        EXPECT_EQ(bytes[c.bits + 7] >> 4 & 3, 3) << "the two-bit field holds 3";
        EXPECT_EQ(bytes[c.bits + 7] >> 6 & 3, 1) << "the Matrix start/stop beside it";
        EXPECT_EQ(bytes[c.tail], 4);

        // Different values from the saved 4 and 1, so the checks below pass only if the open
        // restores both.
        Opt(50) = 0, Opt(51) = 2;
        Reopen(file);
        Symbology("Coda");
        EXPECT_TRUE(Page().CodabarPage.option("optCodabar", 4).Value());
        EXPECT_EQ(Opt(50), 4);
        Symbology("Mat25");
        EXPECT_TRUE(Page().I2of5Page.option("optSel", 1).Value());
        EXPECT_EQ(Opt(51), 1);
        EXPECT_EQ(s.PjtModified, 0);
        win.reset();
    }
}

// The three UPC-A bytes lie next to each other in the project record, in the order enable, add-on
// 2, add-on 5, and outside the packed options. The clicks turn 1, 0, 0 into 0, 1, 1.
TEST_F(HostedBarcodePage, UpcaBytesAreSavedAtTheirRecordOffsets) {
    struct Case {
        const char* type;
        std::size_t enable, bits;
    } cases[] = {{kTypeS, 18831, 12}, {kTypeRWlan, 4786, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Start(c.type);
        // Saved before any click, as the baseline for both comparisons.
        const auto plain = SaveAs(c.type, "Plain");
        Symbology("UPCA");
        // The add-ons are clicked while UPC-A is still on, so the test does not rest on whether
        // they stay usable without it.
        ft::click(Page().UPCAPage.check("chkEblUPCAAddon5"));
        ft::click(Page().UPCAPage.check("chkEblUPCAAddon2"));
        ft::click(Page().UPCAPage.check("chkEblUPCA"));
        const auto file = SaveAs(c.type, "Upca");
        const auto before = FileBytes(plain), after = FileBytes(file);
        EXPECT_EQ(Slice(before, c.enable, 3), (std::vector<std::uint8_t>{1, 0, 0}));
        EXPECT_EQ(Slice(after, c.enable, 3), (std::vector<std::uint8_t>{0, 1, 1}));
        EXPECT_EQ(Slice(after, c.bits, 23), Slice(before, c.bits, 23)) << "the packed options do not change";
        win.reset();
    }
}

// The minimum is lowered to the maximum when the maximum box is left. A save from the menu does
// not leave the box, so the save itself has to run that rule, or the file would hold a minimum of
// 50 above a maximum of 30.
TEST_F(HostedBarcodePage, SaveWithTheMaximumBoxFocusedKeepsTheMinimumBelowIt) {
    struct Case {
        const char* type;
        const char* node;
        const char* maxBox;
        const char* minBox;
        std::size_t maxBits; // BarcodeBits byte of the maximum; the minimum has the next
    } cases[] = {{kTypeS, "MSI", "txtMaxLen", "txtMinLen", 18}, {kTypeSWlan, "Int25", "txtMax", "txtMin", 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Start(c.type);
        Symbology(c.node);
        // The cast to a reference throws if the page in front is not a symbology page, which ends
        // the test at once.
        auto& p = dynamic_cast<SymbologyPage&>(*Page().ShownPage);
        // MSI has to be switched on before its boxes take input; Interleave is already on in a new
        // project.
        if (&p == &Page().MSIPage) ft::click(p.check("chkEblMSI"));
        // The minimum goes in first, while the maximum is still high enough to accept 50.
        ft::focus(p.text(c.minBox));
        ft::paste(*win, "50");
        ft::focus(p.text(c.maxBox));
        ft::paste(*win, "30");
        // If the focus had already moved, the rule would have run by itself and the save would
        // prove nothing.
        ASSERT_TRUE(p.text(c.maxBox).hasFocus());
        const auto file = SaveAs(c.type, "Lengths");
        const auto bytes = FileBytes(file);
        const std::size_t bits = WirelessType(c.type) ? 13 : 12;
        ASSERT_GT(bytes.size(), bits + c.maxBits + 1);
        // The length takes the low seven bits, enough for the highest value of 127; the mask
        // leaves the top bit out of the comparison.
        EXPECT_EQ(bytes[bits + c.maxBits] & 0x7F, 30);
        EXPECT_EQ(bytes[bits + c.maxBits + 1], 30);
        EXPECT_EQ(p.text(c.minBox).Text(), "30");
        win.reset();
    }
}

} // namespace
} // namespace designer::barcode_tests
