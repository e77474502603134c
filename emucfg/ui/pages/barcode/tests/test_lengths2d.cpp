// The 2D length dialogs: relabelling and enabling by the length option, the edit rules, and the
// rules of the Interleave 25 and MSI dialogs.
#include <gtest/gtest.h>

#include "emucfg/core/defaults.h"
#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/lengths2d.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

using forms::test::choose;
using forms::test::click;

// The dialog opens on option 3 and the rows then run 0, 1, 2, 3, so each choice is a real change
// of option. Cancel at the end must leave the record as it was, although the edits were zeroed and
// retyped on the way.
TEST(LengthDialogs2D, OptionRelabelsEnablesAndZeroes) {
    ScopedState state(Tn5250Edition());
    auto& w = State().BarcodeExtWork;
    // The option sits in bits 5 and 6: 3 << 5 is 0x60, which with the enable bit makes 0xE0. The
    // two bytes that follow hold the lengths.
    w[8] = 0x80 | (3 << 5); // Code 93 enabled, Range
    w[9] = 7;
    w[10] = 40;
    const auto before = w;
    forms::test::ScriptedServices services;
    services.onModal("CODE93_2D_DLG", [](forms::Form& f) {
        auto& option = f.get<forms::ComboBox>("combo401");
        auto& l1 = f.get<forms::Label>("label102");
        auto& l2 = f.get<forms::Label>("label103");
        auto& e1 = f.get<forms::TextBox>("edit201");
        auto& e2 = f.get<forms::TextBox>("edit202");
        EXPECT_EQ(option.ListCount(), 4);
        EXPECT_EQ(option.Text(), "Range");
        EXPECT_EQ(l1.Caption(), "Min Len :");
        EXPECT_EQ(l2.Caption(), "Max Len :");
        EXPECT_EQ(e1.Text(), "7");
        EXPECT_EQ(e2.Text(), "40");
        EXPECT_EQ(e1.MaxLength(), 2);
        EXPECT_EQ(e2.MaxLength(), 2);
        struct Row {
            int option;
            bool first, second;
        };
        // Option 0 uses neither length, 1 only the first, 2 and 3 both. Only option 3 changes the
        // captions to a minimum and a maximum.
        for (Row r : {Row{0, false, false}, Row{1, true, false}, Row{2, true, true}, Row{3, true, true}}) {
            // The 9 is a marker: it differs from 0, so an edit that was reset can be told from one
            // that was left alone.
            e1.setText("9");
            e2.setText("9");
            choose(option, r.option);
            EXPECT_EQ(l1.Caption(), r.option == 3 ? "Min Len :" : "Length 1 :") << r.option;
            EXPECT_EQ(l2.Caption(), r.option == 3 ? "Max Len :" : "Length 2 :") << r.option;
            EXPECT_EQ(l1.Enabled(), r.first) << r.option;
            EXPECT_EQ(e1.Enabled(), r.first) << r.option;
            EXPECT_EQ(l2.Enabled(), r.second) << r.option;
            EXPECT_EQ(e2.Enabled(), r.second) << r.option;
            // Every edit the option enables starts again from 0; the others keep what they show.
            EXPECT_EQ(e1.Text(), r.first ? "0" : "9") << r.option;
            EXPECT_EQ(e2.Text(), r.second ? "0" : "9") << r.option;
        }
        // The floor here is 0, not 1 as in the 1D dialogs. A single stray character spoils the
        // whole text, so 4a gives 0 and not 4.
        for (auto [typed, shown] : {std::pair{"", "0"}, {"x", "0"}, {"4a", "0"}, {"05", "5"}, {"00", "0"}, {"99", "99"}}) {
            e1.userSetText(typed);
            EXPECT_EQ(e1.Text(), shown) << typed;
        }
        e2.userSetText("200"); // a paste past the two characters keeps what fits
        EXPECT_EQ(e2.Text(), "20");
        click(f.get<forms::CommandButton>("button2"));
    });
    EXPECT_EQ(ShowLengthDialog2D("CODE93_2D_DLG"), 0);
    EXPECT_EQ(w, before);
}

TEST(LengthDialogs2D, OpeningCode39ClearsItsTwoBits) {
    ScopedState state(VtEdition());
    // All bits are set so that the loss of any shows up: 0xFF without bits 4 and 5 (0x30) is 0xCF.
    State().BarcodeExtWork[5] = 0xFF;
    forms::test::ScriptedServices services;
    services.onModal("CODE39_2D_DLG", [](forms::Form& f) {
        // Read inside the script, before a button is pressed, so it is the opening itself that
        // clears the bits.
        EXPECT_EQ(State().BarcodeExtWork[5], 0xCF);
        EXPECT_EQ(f.get<forms::CheckBox>("check303").Caption(), "Verify Checksum");
        click(f.get<forms::CommandButton>("button2"));
    });
    EXPECT_EQ(ShowLengthDialog2D("CODE39_2D_DLG"), 0);
    // Cancel does not bring the two bits back.
    EXPECT_EQ(State().BarcodeExtWork[5], 0xCF);
}

TEST(LengthDialogs2D, Interleave25Exclusions) {
    ScopedState state(Tn5250Edition());
    // The verification choice does not lie in one run of bits: USS is read from 0x40 here, while
    // OPCC is stored as 0x02 at the end of the test.
    State().BarcodeExtWork[14] = 0x40 | 0x20; // USS, transmit checksum
    forms::test::ScriptedServices services;
    services.onModal("INTERLEAVE25_2D_DLG", [](forms::Form& f) {
        auto& verify = f.get<forms::ComboBox>("combo402");
        auto& transmit = f.get<forms::CheckBox>("check302");
        auto& convert = f.get<forms::CheckBox>("check303");
        EXPECT_EQ(verify.Text(), " USS");
        EXPECT_EQ(transmit.Value(), 1);
        click(convert); // ticking the conversion unticks the checksum and drops the verification
        EXPECT_EQ(convert.Value(), 1);
        EXPECT_EQ(transmit.Value(), 0);
        EXPECT_EQ(verify.ListIndex(), 0);
        click(transmit); // and the other way round
        EXPECT_EQ(transmit.Value(), 1);
        EXPECT_EQ(convert.Value(), 0);
        click(transmit); // unticking unticks the other too, which stays unticked
        EXPECT_EQ(transmit.Value(), 0);
        EXPECT_EQ(convert.Value(), 0);
        // The conversion is ticked again so that the choice of OPCC has something to drop.
        click(convert);
        choose(verify, 2); // OPCC drops the conversion
        EXPECT_EQ(convert.Value(), 0);
        EXPECT_EQ(transmit.Value(), 0);
        click(f.get<forms::CommandButton>("button1"));
    });
    EXPECT_EQ(ShowLengthDialog2D("INTERLEAVE25_2D_DLG"), 1);
    // The whole byte is compared, so this also shows that the 0x40 and 0x20 set at the start are
    // gone.
    EXPECT_EQ(State().BarcodeExtWork[14], 0x02); // OPCC alone
}

TEST(LengthDialogs2D, MsiAlgorithmOnlyWithTwoCheckDigits) {
    ScopedState state(Tn5250Edition());
    // Bit 4 is the algorithm and bit 6 the second check digit. This pairing, algorithm without
    // second digit, is one the dialog reads but does not store again on OK.
    State().BarcodeExtWork[23] = 0x10; // one check digit, algorithm bit set
    forms::test::ScriptedServices services;
    services.onModal("MSI_2D_DLG", [](forms::Form& f) {
        auto& digits = f.get<forms::ComboBox>("combo403");
        auto& algorithm = f.get<forms::ComboBox>("combo402");
        EXPECT_EQ(digits.Text(), "One Check Digit");
        EXPECT_EQ(algorithm.Text(), "Mod 10/Mod 10");
        EXPECT_FALSE(algorithm.Enabled());
        EXPECT_FALSE(f.get<forms::Label>("label104").Enabled());
        // The algorithm and its label follow the digit count at once, in both directions, without
        // waiting for OK.
        choose(digits, 1);
        EXPECT_TRUE(algorithm.Enabled());
        EXPECT_TRUE(f.get<forms::Label>("label104").Enabled());
        choose(digits, 0);
        EXPECT_FALSE(algorithm.Enabled());
        click(f.get<forms::CommandButton>("button1"));
    });
    EXPECT_EQ(ShowLengthDialog2D("MSI_2D_DLG"), 1);
    EXPECT_EQ(State().BarcodeExtWork[23], 0x00); // with one check digit the algorithm is stored 0
    // This opening starts from the 0x00 just stored, so both bits of the final 0x50 come from the
    // choices below: 0x40 for two check digits and 0x10 for the algorithm.
    services.onModal("MSI_2D_DLG", [](forms::Form& f) {
        // The digit count has to be chosen first, because the algorithm list is disabled until
        // there are two check digits.
        choose(f.get<forms::ComboBox>("combo403"), 1);
        choose(f.get<forms::ComboBox>("combo402"), 1);
        click(f.get<forms::CommandButton>("button1"));
    });
    EXPECT_EQ(ShowLengthDialog2D("MSI_2D_DLG"), 1);
    EXPECT_EQ(State().BarcodeExtWork[23], 0x50);
}

} // namespace
} // namespace emucfg::ui
