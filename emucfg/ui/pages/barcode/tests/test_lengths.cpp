// The 1D length dialogs: relabelling, the edit rules and what OK stores.
#include <gtest/gtest.h>

#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/lengths.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

// One scripted run: the option to click, the text typed into the two edits and the bytes expected
// afterwards. lengthByte is an index into SymbologyWorkBits. That byte holds the mode in bit 7 and
// the first length in bits 0 to 6, and the byte after it holds the second length.
struct Case {
    const char* name;
    int lengthByte;
    const char* maxMinRadio;
    const char* first;
    const char* second;
    int storedFirst, storedSecond, mode;
};

TEST(LengthDialogs1D, StoreLengths) {
    // With mode 1 the larger length goes first whatever the typing order: 5 and 20 are stored as
    // 20 and 5, so the first byte is 0x80 | 20 = 0x94. With mode 0 the typed order stays, 5 then
    // 20. The text 300 is held to 127, the most that fits beside the mode bit.
    const Case cases[] = {
        {"INDUSTRIAL25DLG", 12, "radio605", "0", "0", 1, 1, 1},
        {"INDUSTRIAL25DLG", 12, "radio605", "5", "20", 20, 5, 1},
        {"INTERLEAVE25DLG", 14, "radio604", "5", "20", 5, 20, 0},   // fixed lengths as shown
        {"MATRIX25DLG", 16, "radio605", "300", "007", 127, 7, 1},
        {"MSIDLG", 18, "radio608", "3", "9", 9, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.first + " " + c.second);
        ScopedState state(Tn5250Edition());
        ResetSettingsToDefaults(State(), 1);
        // Plain auto makes this a copy, so it keeps the old bytes while the dialog writes to the
        // live ones.
        auto before = State().SymbologyWorkBits;
        forms::test::ScriptedServices services;
        services.onModal(c.name, [&](forms::Form& f) {
            auto& e1 = f.get<forms::TextBox>("edit201");
            auto& e2 = f.get<forms::TextBox>("edit202");
            EXPECT_EQ(e1.MaxLength(), 3);
            EXPECT_EQ(e2.MaxLength(), 3);
            forms::test::click(f.get<forms::OptionButton>(c.maxMinRadio));
            e1.userSetText(c.first);
            e2.userSetText(c.second);
            forms::test::click(f.get<forms::CommandButton>("button1"));
        });
        // OK returns 1. The next test shows the other results: 0 for Cancel and -1 for CODE39DLG.
        EXPECT_EQ(ShowLengthDialog1D(c.name), 1);
        const auto& w = State().SymbologyWorkBits;
        EXPECT_EQ(w[std::size_t(c.lengthByte)] >> 7, c.mode);
        EXPECT_EQ(w[std::size_t(c.lengthByte)] & 0x7F, c.storedFirst);
        EXPECT_EQ(w[std::size_t(c.lengthByte) + 1], c.storedSecond);
        // Nothing outside the dialog's own bytes moved.
        for (std::size_t i = 0; i < w.size(); ++i)
            if (i != std::size_t(c.lengthByte) && i != std::size_t(c.lengthByte) + 1 && i != 5 && i != 6 && i != 7 && i != 9)
                EXPECT_EQ(w[i], before[i]) << i;
    }
}

TEST(LengthDialogs1D, RelabelAndEditRules) {
    ScopedState state(Tn5250Edition());
    ResetSettingsToDefaults(State(), 1);
    // Bit 7 is clear, which is why the first label opens as a fixed length and not as a maximum.
    State().SymbologyWorkBits[18] = 0x05; // MSI: fixed lengths 5 and 1
    forms::test::ScriptedServices services;
    const auto before = State().SymbologyWorkBits;
    services.onModal("MSIDLG", [](forms::Form& f) {
        EXPECT_EQ(f.get<forms::Label>("label101").Caption(), "Fixed Length 1:");
        forms::test::click(f.get<forms::OptionButton>("radio608"));
        EXPECT_TRUE(f.get<forms::OptionButton>("radio608").Value());
        EXPECT_EQ(f.get<forms::Label>("label101").Caption(), "Max Length :");
        EXPECT_EQ(f.get<forms::Label>("label102").Caption(), "Min Length :");
        auto& e1 = f.get<forms::TextBox>("edit201");
        // Text that is no number, or is below 1, turns into 1; 200 is cut to 127, and a leading
        // zero is dropped.
        for (auto [typed, shown] : {std::pair{"", "1"}, {"0", "1"}, {"x", "1"}, {"200", "127"}, {"012", "12"}}) {
            e1.userSetText(typed);
            EXPECT_EQ(e1.Text(), shown) << typed;
        }
        // Cancel comes after the mode and a length were changed on screen, so the comparison with
        // before shows that neither had been stored early.
        forms::test::click(f.get<forms::CommandButton>("button2"));
    });
    EXPECT_EQ(ShowLengthDialog1D("MSIDLG"), 0);
    EXPECT_EQ(State().SymbologyWorkBits, before);
    EXPECT_EQ(ShowLengthDialog1D("CODE39DLG"), -1);
}

// A length emptied by the user waits for the next digit; one left empty at OK (Enter, the focus
// still in it) is stored as 1.
TEST(LengthDialogs1D, EmptiedLengthsTakeTheNextDigit) {
    ScopedState state(Tn5250Edition());
    ResetSettingsToDefaults(State(), 1);
    State().SymbologyWorkBits[18] = 0x05; // MSI: fixed lengths 5 and 1
    State().SymbologyWorkBits[19] = 0x09;
    forms::test::ScriptedServices services;
    services.onModal("MSIDLG", [](forms::Form& f) {
        auto& e1 = f.get<forms::TextBox>("edit201");
        auto& e2 = f.get<forms::TextBox>("edit202");
        forms::test::focus(e1);
        // Selecting the single digit lets one backspace empty the edit. The 1 must not be filled
        // in at that moment, or the next key would give 17 or 71 instead of 7.
        e1.userSetSelection(0, 1);
        forms::test::type(f, "\b");
        EXPECT_EQ(e1.Text(), "");
        forms::test::type(f, "7");
        EXPECT_EQ(e1.Text(), "7");
        forms::test::focus(e2);
        e2.userSetSelection(0, 1);
        forms::test::type(f, "\b");
        EXPECT_EQ(e2.Text(), "");
        forms::test::pressKey(f, forms::key::Return);
    });
    EXPECT_EQ(ShowLengthDialog1D("MSIDLG"), 1);
    // Comparing the whole byte also checks that bit 7 is still clear, so the mode stayed fixed.
    EXPECT_EQ(State().SymbologyWorkBits[18], 7);
    EXPECT_EQ(State().SymbologyWorkBits[19], 1);
}

} // namespace
} // namespace emucfg::ui
