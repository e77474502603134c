// The barcode page of both editions, on the sheet from the main window.
#include "emucfg/ui/pages/tests/sheet_fixture.h"

#include "emucfg/core/barcode_texts.h"
#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/barcode/barcode.h"

#include <span>

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

// Runs the barcode page inside the settings sheet for both editions and checks its controls, the
// two working copies and the record. The reader index held in ReaderTypeBits decides what the page
// edits: reader 0 works on SymbologyWorkBits, readers 1 and 2 on BarcodeExtWork. The page and its
// dialogs change the working copies, and OK of the sheet copies both into the record; passing
// false as the last argument of onPage leaves with Cancel instead. Presets go between start and
// onPage, and a dialog's script must be registered before the button that opens it is clicked.
class BarcodePageTest : public SheetPageTest {
protected:
    void startThreeModels(const Edition& e) {
        start(e, 3, [] {
            State().Strings[3001] = "3";
            State().Strings[3004] = "Corvane X";
        });
    }
    // The number is a place in the current list, not a fixed symbology: box 6 is check306, which
    // reads "Matrix 25" in 1D and "Bookland EAN" in 2D. A test has to choose the reader before it
    // relies on a caption.
    static forms::CheckBox& box(forms::UserControl& page, int n) { return c<forms::CheckBox>(page, "check" + std::to_string(300 + n)); }
    static forms::CommandButton& more(forms::UserControl& page, int n) { return c<forms::CommandButton>(page, "button" + std::to_string(500 + n)); }
};

TEST_F(BarcodePageTest, ModelsOneAndTwoKeepTheReader) {
    for (int model : {1, 2}) {
        start(Tn5250Edition(), model);
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            // With the reader combo disabled these models stay on the 1D list, which is what the
            // captions and visible buttons below depend on.
            EXPECT_FALSE(c<forms::ComboBox>(page, "combo403").Enabled());
            EXPECT_FALSE(c<forms::CommandButton>(page, "button528").Enabled());
            auto& rfid = c<forms::CheckBox>(page, "check328");
            EXPECT_TRUE(rfid.Enabled());
            forms::test::click(rfid);
            EXPECT_EQ(box(page, 1).Caption(), "Code 39");
            EXPECT_FALSE(box(page, 27).Visible());
            EXPECT_TRUE(more(page, 25).Visible());
            EXPECT_FALSE(more(page, 11).Visible());
        });
        // The RFID tick is bit 1 of ReaderTypeBits. The mask leaves out the other bits of the
        // byte, which this test does not set.
        EXPECT_EQ(State().byte(Field::ReaderTypeBits) & 2, 2) << model;
    }
}

TEST_F(BarcodePageTest, ModesOfModelThree) {
    startThreeModels(Tn5250Edition());
    State().byte(Field::ReaderTypeBits) = 0xF0; // bits 4-7 are kept
    // The enables the long-range reader lacks, set beforehand.
    for (auto [byte, bits] : {std::pair{11, 0x80}, {27, 0x80}, {29, 0xFC}}) State().BarcodeExtWork[std::size_t(byte)] |= std::uint8_t(bits);
    onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
        auto& reader = c<forms::ComboBox>(page, "combo403");
        ASSERT_TRUE(reader.Enabled());
        forms::test::choose(reader, 1); // 2D
        // Reader index 1 is stored as bit 0, so 0xF0 becomes 0xF1. The byte already changes when
        // the combo does, before the sheet is closed.
        EXPECT_EQ(State().byte(Field::ReaderTypeBits), 0xF1);
        EXPECT_EQ(c<forms::Label>(page, "label902").Caption(), "LED Illumination :");
        // This combo belongs to the 1D reader; ApplyInEachModeCopiesTheWorkingCopies uses it only
        // for reader 0.
        EXPECT_FALSE(c<forms::ComboBox>(page, "combo401").Enabled());
        EXPECT_EQ(box(page, 6).Caption(), "Bookland EAN");
        // Unticking EAN13 disables Bookland EAN at once; its tick stays.
        const int bookland = box(page, 6).Value();
        // The click unticks EAN13 only because the box starts out ticked.
        forms::test::click(box(page, 5));
        EXPECT_FALSE(box(page, 6).Enabled());
        EXPECT_EQ(box(page, 6).Value(), bookland);
        // Back to 1D with EAN13 unticked: every box of list A usable, Matrix 25 included.
        forms::test::choose(reader, 0);
        for (int n = 1; n <= kListA; ++n) EXPECT_TRUE(box(page, n).Enabled()) << n;
        EXPECT_EQ(box(page, 6).Caption(), "Matrix 25");
        forms::test::choose(reader, 2); // long range
        for (int n : {13, 18, 22, 23, 24, 25, 26, 27}) EXPECT_FALSE(box(page, n).Enabled()) << n;
        EXPECT_FALSE(more(page, 13).Enabled());
        EXPECT_TRUE(c<forms::TextBox>(page, "edit202").Enabled());
        // The edit is held to one byte: 300 turns into 255 while typing, and OK then stores that
        // in byte 31 of the working copy.
        c<forms::TextBox>(page, "edit202").userSetText("300");
        EXPECT_EQ(c<forms::TextBox>(page, "edit202").Text(), "255");
    });
    // Long-range apply clears the enables the reader lacks, even when set.
    const auto& b = State().BarcodeExtWork;
    EXPECT_EQ(b[11] & 0x80, 0);
    EXPECT_EQ(b[27] & 0x80, 0);
    EXPECT_EQ(b[29] & 0xFC, 0);
    EXPECT_EQ(b[31], 255);
    // Reader index 2 is stored as 4, not 2, because bit 1 is taken by the RFID tick. With the kept
    // upper bits that gives 0xF0 + 4 = 0xF4.
    EXPECT_EQ(State().byte(Field::ReaderTypeBits), 0xF4);
}

TEST_F(BarcodePageTest, ApplyInEachModeCopiesTheWorkingCopies) {
    for (int reader : {0, 1, 2}) {
        SCOPED_TRACE(reader);
        startThreeModels(VtEdition());
        // WithReaderIndex places the index in a byte that is otherwise zero, so the page opens in
        // the wanted mode without touching the combo.
        State().byte(Field::ReaderTypeBits) = WithReaderIndex(0, reader);
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            // The same click has opposite results: box 2 starts unticked in the 1D list and ticked
            // in the 2D list, so bit 6 of byte 0 ends up set in one copy and clear in the other.
            forms::test::click(box(page, 2));
            if (reader == 0) {
                forms::test::choose(c<forms::ComboBox>(page, "combo401"), 1);
                forms::test::click(box(page, 25)); // EAN128 off
            }
        });
        const ConfiguratorState& s = State();
        const auto sym = s.field(Field::SymbologyBits);
        const auto ext = s.field(Field::BarcodeExtBits);
        // Only as many bytes as the record field holds are compared, so this needs the working
        // copy to be at least that long.
        EXPECT_TRUE(std::equal(sym.begin(), sym.end(), s.SymbologyWorkBits.begin()));
        EXPECT_TRUE(std::equal(ext.begin(), ext.end(), s.BarcodeExtWork.begin()));
        if (reader == 0) {
            // Shifting compares a whole group of bits at once. The reset values in
            // TimeOutResetAndDialogs, 0x66 for byte 20 and 0x03 for byte 22, would give 6 and 0
            // here instead of 1 and 2.
            EXPECT_EQ(s.SymbologyWorkBits[20] >> 4, 1);
            EXPECT_EQ(s.SymbologyWorkBits[22] >> 6, 2);
            EXPECT_EQ(s.SymbologyWorkBits[0] & 0x40, 0x40); // Italian Pharmacode ticked
        } else {
            EXPECT_EQ(s.BarcodeExtWork[0] & 0x40, 0); // UPC-E unticked
        }
    }
}

TEST_F(BarcodePageTest, TimeOutResetAndDialogs) {
    start(Tn5250Edition(), 1);
    // A value with the RFID bit set, so that the check after the reset can tell a kept byte from
    // one that was cleared.
    State().byte(Field::ReaderTypeBits) = 0x02;
    onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
        auto& timeout = c<forms::TextBox>(page, "edit201");
        // The time-out is corrected while typing: empty text becomes 1 and anything above a byte
        // becomes 255.
        timeout.userSetText("");
        EXPECT_EQ(timeout.Text(), "1");
        timeout.userSetText("300");
        EXPECT_EQ(timeout.Text(), "255");
        // Two changes for the reset to undo, one made through the page and one written straight
        // into the working copy, where the default for byte 8 is 0x00.
        forms::test::click(box(page, 1));
        State().SymbologyWorkBits[8] = 0x5A;
        forms::test::click(c<forms::CommandButton>(page, "button530"));
        // The barcode defaults, in both working copies and in the record at once; the reader kept.
        const std::array<std::uint8_t, kSymbologyWorkSize> sym = {0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80,
                                                                  0x00, 0x19, 0x3D, 0x00, 0xFF, 0x01, 0xFE, 0x01,
                                                                  0xFF, 0x01, 0xFF, 0x01, 0x66, 0x03, 0x03};
        // Elements without a value in the list are zero, so byte 31, which holds the number typed
        // in edit202, is expected to be 0 after a reset.
        const std::array<std::uint8_t, kBarcodeExtWorkSize> ext = {
            0xD8, 0x57, 0x80, 0x06, 0xE0, 0x83, 0x02, 0x37, 0x60, 0x04, 0x37, 0x18, 0x04, 0x37, 0x84, 0x0E,
            0x00, 0x20, 0x0C, 0x00, 0x18, 0x05, 0x37, 0x0C, 0x04, 0x37, 0xFF, 0x80, 0xE0, 0x9C, 0x39};
        EXPECT_EQ(State().SymbologyWorkBits, sym);
        EXPECT_EQ(State().BarcodeExtWork, ext);
        const auto recSym = State().field(Field::SymbologyBits);
        const auto recExt = State().field(Field::BarcodeExtBits);
        // With four iterators std::equal also demands equal lengths, so this fails if a working
        // copy and its record field ever differ in size.
        EXPECT_TRUE(std::equal(sym.begin(), sym.end(), recSym.begin(), recSym.end()));
        EXPECT_TRUE(std::equal(ext.begin(), ext.end(), recExt.begin(), recExt.end()));
        EXPECT_EQ(State().byte(Field::ReaderTypeBits), 0x02);
        // The reset also refreshes the controls: the edit goes from 255 to 3 and box 1 is ticked
        // again.
        EXPECT_EQ(timeout.Text(), "3");
        EXPECT_EQ(box(page, 1).Value(), 1);
        // Each "more..." button opens its dialog.
        services.onModal("CODE39DLG", [](forms::Form& d) { forms::test::click(d.get<forms::CommandButton>("button2")); });
        forms::test::click(more(page, 1));
        // This dialog is left with OK but without a change. The comparison with fresh defaults
        // below shows that such an OK leaves both working copies as they were.
        services.onModal("EAN128DLG", [](forms::Form& d) { forms::test::click(d.get<forms::CommandButton>("button1")); });
        forms::test::click(more(page, 25));
    }, false);
    // Reset is in the record at once (Cancel of the sheet restores the record, not the working copies).
    ConfiguratorState d(Tn5250Edition());
    // A separate state is reset directly, which ties the byte lists above to what the core
    // function produces.
    ResetSettingsToDefaults(d, 1);
    EXPECT_EQ(State().SymbologyWorkBits, d.SymbologyWorkBits);
    EXPECT_EQ(State().BarcodeExtWork, d.BarcodeExtWork);
    // The sheet is itself a modal form, so it comes first, followed by the dialogs in the order
    // they were opened.
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"Settings", "CODE39DLG", "EAN128DLG"}));
}

// Captions and lists come from the edition's string table.
TEST_F(BarcodePageTest, CaptionsFromTheStringTable) {
    for (bool vt : {false, true}) {
        SCOPED_TRACE(vt);
        // The strings are replaced while the edition starts, before the page exists, so the page
        // finds them when it sets its captions.
        start(vt ? VtEdition() : Tn5250Edition(), 3, [] {
            State().Strings[3001] = "3";
            State().Strings[3004] = "Corvane X";
            State().Strings[text::RfidParams] = "RFID reader";
            State().Strings[text::Scanner] = "Scan engine";
            State().Strings[text::ReaderType] = "Reader kind";
            State().Strings[text::ListB + 9] = "Code 3 of 9";
            State().Strings[text::Code39Params] = "Code 3 of 9 Parameters";
            State().Strings[text::LengthOptions + 3] = "Min to Max";
        });
        // Reader index 1 puts the page on list B, the list whose string is replaced above.
        State().byte(Field::ReaderTypeBits) = 1;
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            EXPECT_EQ(c<forms::Frame>(page, "frame907").Caption(), "Reader kind");
            EXPECT_EQ(c<forms::CommandButton>(page, "button528").Caption(), vt ? "RDID Configure" : "more...");
            EXPECT_EQ(c<forms::CommandButton>(page, "button529").Caption(), vt ? "Advance Settings" : "more...");
            EXPECT_EQ(c<forms::ComboBox>(page, "combo401").List(3), "Both");
            // The list counts from 0 and the boxes from 1, so entry ListB + 9 is box 10. Box 11
            // keeps its own text, which shows that replacing one entry does not shift its
            // neighbours.
            EXPECT_EQ(box(page, 10).Caption(), "Code 3 of 9");
            EXPECT_EQ(box(page, 11).Caption(), "Trioptic 39");
            services.onModal("CODE39_2D_DLG", [](forms::Form& d) {
                EXPECT_EQ(d.Caption(), "Code 3 of 9 Parameters");
                EXPECT_EQ(d.get<forms::ComboBox>("combo401").List(3), "Min to Max");
                EXPECT_EQ(d.get<forms::CommandButton>("button2").Caption(), "Cancel");
                forms::test::click(d.get<forms::CommandButton>("button2"));
            });
            forms::test::click(more(page, 10));
            services.onModal("RFID_PARAM_DLG", [](forms::Form& d) {
                EXPECT_EQ(d.Caption(), "RFID reader");
                forms::test::click(d.get<forms::CommandButton>("button2"));
            });
            forms::test::click(c<forms::CommandButton>(page, "button528"));
            services.onModal("ADVANCEDDLG", [](forms::Form& d) {
                EXPECT_EQ(d.get<forms::Frame>("frame1").Caption(), "Scan engine");
                forms::test::click(d.get<forms::CommandButton>("button2"));
            });
            forms::test::click(c<forms::CommandButton>(page, "button529"));
        }, false);
        EXPECT_EQ(services.modalForms, (std::vector<std::string>{"Settings", "CODE39_2D_DLG", "RFID_PARAM_DLG", "ADVANCEDDLG"}));
        // The services live through both passes of the loop, so the names of the first edition
        // would otherwise still be in front of those of the second.
        services.modalForms.clear();
    }
}

// The length dialogs as a user reaches them: the "more..." button of the page in its mode.
TEST_F(BarcodePageTest, LengthDialogsFromTheirButtons) {
    struct Case {
        int reader, button;
        const char* dialog;
        const char* option;   // a combo entry (2D) or a radio (1D)
        const char* first;
        // Null means that the chosen option uses one length, and the second edit is left alone.
        const char* second;
        int byte1, mask1, byte2;  // where the lengths land
        int length1, length2;
        int optionByte, optionMask, optionValue;
    };
    // "Two Lengths" stores the larger value first: 4 and 12 give byte 6 = 12 and byte 7 = 4.
    // "Range" keeps the typed order, 4 then 12. The 1D Max / Min option also puts the larger
    // first, 5 and 20 giving 20 and 5, but raises a zero to 1, whereas the 2D dialog accepts 0.
    const Case cases[] = {
        // Code 39 2D: option in byte 5 bits 1..0, length 1 in byte 6 bits 6..0, length 2 in byte 7.
        {1, 510, "CODE39_2D_DLG", "Two Lengths", "4", "12", 6, 0x7F, 7, 12, 4, 5, 0x03, 2},
        {1, 510, "CODE39_2D_DLG", "Range", "4", "12", 6, 0x7F, 7, 4, 12, 5, 0x03, 3},
        {1, 510, "CODE39_2D_DLG", "One Length", "0", nullptr, 6, 0x7F, 7, 0, 0, 5, 0x03, 0},
        {2, 514, "INDUSTRIAL25_2D_DLG", "Two Lengths", "30", "31", 18, 0xFF, 19, 31, 30, 17, 0x60, 0x40},
        // Industrial 25 1D: Max / Min (bit 7 of byte 12), first length bits 6..0, second byte 13.
        {0, 504, "INDUSTRIAL25DLG", "radio605", "0", "0", 12, 0x7F, 13, 1, 1, 12, 0x80, 0x80},
        {0, 504, "INDUSTRIAL25DLG", "radio605", "5", "20", 12, 0x7F, 13, 20, 5, 12, 0x80, 0x80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.dialog) + " " + k.option + " " + k.first);
        startThreeModels(Tn5250Edition());
        State().byte(Field::ReaderTypeBits) = WithReaderIndex(0, k.reader);
        onPage(SheetPageId::Barcode, [&](forms::Form&, forms::UserControl& page) {
            services.onModal(k.dialog, [&](forms::Form& d) {
                // The option comes before the lengths, because it decides which length edits can
                // be used.
                if (k.reader == 0) forms::test::click(d.get<forms::OptionButton>(k.option));
                else {
                    auto& option = d.get<forms::ComboBox>("combo401");
                    // Entries are found by their text. If none matches, nothing is chosen and the
                    // dialog keeps the option it opened with.
                    for (int i = 0; i < option.ListCount(); ++i)
                        if (option.List(i) == k.option) forms::test::choose(option, i);
                }
                d.get<forms::TextBox>("edit201").userSetText(k.first);
                if (k.second) d.get<forms::TextBox>("edit202").userSetText(k.second);
                forms::test::click(d.get<forms::CommandButton>("button1"));
            });
            forms::test::click(more(page, k.button - 500));
        });
        // Spans give the two copies, which are arrays of different sizes, one common type, so the
        // checks below need no second version.
        const auto& w = k.reader == 0 ? std::span<const std::uint8_t>(State().SymbologyWorkBits)
                                      : std::span<const std::uint8_t>(State().BarcodeExtWork);
        // For Industrial 25 1D the option bit and the first length share byte 12. The mask 0x7F
        // takes the length without bit 7, and 0x80 takes the option alone.
        EXPECT_EQ(w[std::size_t(k.byte1)] & k.mask1, k.length1);
        EXPECT_EQ(w[std::size_t(k.byte2)], k.length2);
        EXPECT_EQ(w[std::size_t(k.optionByte)] & k.optionMask, k.optionValue);
        // Applied with the sheet, the record holds it too.
        const auto rec = State().field(k.reader == 0 ? Field::SymbologyBits : Field::BarcodeExtBits);
        EXPECT_EQ(rec[std::size_t(k.byte2)], k.length2);
    }
}

} // namespace
} // namespace emucfg::ui
