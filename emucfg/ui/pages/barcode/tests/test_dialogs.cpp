// Every table-driven symbology dialog and every 2D length dialog: on OK each control sets exactly
// its bits for each of its values, every other bit of both working copies unchanged; Cancel writes
// nothing (but for what opening CODE39_2D_DLG writes).
#include <gtest/gtest.h>

#include <random>

#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "emucfg/ui/pages/barcode/lengths2d.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

// Predicts, bit by bit, what a symbology dialog should store and compares both working copies in
// full, so a stray write to any other bit fails too. For each case a ScopedState is filled with
// random bytes, a Copies value receives the expected change through setBits, setControl or
// setLengths, and a script then operates the real dialog. The script must be registered with the
// services before the dialog function is called. That function returns 1 after OK, 0 after Cancel
// and -1 for a name it does not know.
struct Copies {
    std::array<std::uint8_t, kSymbologyWorkSize> sym;
    std::array<std::uint8_t, kBarcodeExtWorkSize> ext;
    bool operator==(const Copies&) const = default;
};
Copies take() { return {State().SymbologyWorkBits, State().BarcodeExtWork}; }

std::uint8_t& at(Copies& c, WorkCopy w, int byte) { return w == WorkCopy::Symbology ? c.sym[std::size_t(byte)] : c.ext[std::size_t(byte)]; }
void setBits(Copies& c, WorkCopy w, int byte, int hi, int lo, int v) {
    // Both ends of the range are included. Bits 6..5 give ((1 << 2) - 1) << 5 = 0x60, and value 2
    // is stored there as 0x40. A value too wide for the range is cut by the mask instead of
    // spilling into its neighbours.
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    at(c, w, byte) = std::uint8_t((at(c, w, byte) & ~mask) | ((v << lo) & mask));
}

// How many values a control has, and what it stores for value i.
int valueCount(const BitControl& c) { return c.kind == BitControl::Check ? 2 : int(c.texts.size()); }
// Stores value i of a control into a copy as the dialog does.
void setControl(Copies& c, const BitControl& k, int i) {
    // A pair is not a binary number: value 1 sets only the hi bit, value 2 only the lo bit, and 0
    // clears both. The other kinds store i as it is, so a control with its own value list needs
    // stored() first.
    if (k.kind == BitControl::Pair) {
        setBits(c, k.copy, k.byte, k.hi, k.hi, i == 1);
        setBits(c, k.copy, k.byte, k.lo, k.lo, i == 2);
    } else {
        setBits(c, k.copy, k.byte, k.hi, k.lo, i);
    }
}
// Random surroundings let a neighbouring bit be 0 in one case and 1 in another, so both wrong sets
// and wrong clears can show up. The generators have fixed seeds, so a failure repeats on the next
// run.
void fillRandom(std::mt19937& random) {
    for (auto& b : State().SymbologyWorkBits) b = std::uint8_t(random());
    for (auto& b : State().BarcodeExtWork) b = std::uint8_t(random());
}
void put(const Copies& c) {
    State().SymbologyWorkBits = c.sym;
    State().BarcodeExtWork = c.ext;
}
int stored(const BitControl& c, int i) {
    switch (c.kind) {
    case BitControl::Check: return i;
    case BitControl::Combo: return i;
    case BitControl::Pair: return i; // two bits apart: setControl
    // Radios may carry their own list of stored values; without one, the position in the group is
    // the value.
    case BitControl::Radios: return c.values.empty() ? i : c.values[std::size_t(i)];
    // The lowest bit says whether a choice is made and the upper two number it, so radios 0 to 4
    // store 0, 1, 3, 5 and 7.
    case BitControl::Codabar: return i == 0 ? 0 : ((i - 1) << 1) | 1;
    }
    return 0;
}
void pick(forms::Form& f, const BitControl& c, int i) {
    switch (c.kind) {
    case BitControl::Check: {
        auto& b = f.get<forms::CheckBox>("check" + std::to_string(c.id));
        // A click toggles the box, so it is made only when the value differs. The tests of
        // exclusions rely on this: no click means that no other box is unticked.
        if (b.Value() != i) forms::test::click(b);
        break;
    }
    case BitControl::Combo:
    case BitControl::Pair: forms::test::choose(f.get<forms::ComboBox>("combo" + std::to_string(c.id)), i); break;
    case BitControl::Radios:
    // The radios of a group have consecutive ids, so choice i is the control numbered id + i.
    case BitControl::Codabar: forms::test::click(f.get<forms::OptionButton>("radio" + std::to_string(c.id + i))); break;
    }
}

TEST(SymbologyDialogs, EachControlSetsExactlyItsBits) {
    std::mt19937 random(20261216);
    for (const DialogSpec& spec : SymbologyDialogs()) {
        for (const BitControl& control : spec.controls) {
            for (int v = 0; v < valueCount(control); ++v) {
                SCOPED_TRACE(std::string(spec.name) + " " + std::to_string(control.id) + " value " + std::to_string(v));
                ScopedState state(Tn5250Edition());
                fillRandom(random);
                // The other combos of the dialog hold values inside their lists, so OK writes them back unchanged.
                for (const BitControl& other : spec.controls)
                    if (other.kind == BitControl::Combo) {
                        // A bit range can hold numbers beyond the end of its list, for example 3
                        // where there are three texts. Such a value has no entry to show, so the
                        // bits are redrawn within the list.
                        Copies c = take();
                        setBits(c, other.copy, other.byte, other.hi, other.lo, int(random() % other.texts.size()));
                        State().SymbologyWorkBits = c.sym;
                        State().BarcodeExtWork = c.ext;
                    }
                // The expected copy is taken after the combos are settled and before the dialog
                // opens, and then gets only the changes that OK should make.
                Copies expected = take();
                if (control.kind == BitControl::Pair) setControl(expected, control, v);
                else setBits(expected, control.copy, control.byte, control.hi, control.lo, stored(control, v));
                // Fixed bits get their set value on every OK, whichever control was used, so they
                // belong in each expectation.
                for (const auto& f : spec.fixed) setBits(expected, f.copy, f.byte, f.bit, f.bit, f.value);
                forms::test::ScriptedServices services;
                services.onModal(spec.name, [&](forms::Form& f) {
                    EXPECT_EQ(f.Caption(), Text(spec.caption));
                    pick(f, control, v);
                    forms::test::click(f.get<forms::CommandButton>("button1"));
                });
                EXPECT_EQ(ShowSymbologyDialog(spec.name), 1);
                EXPECT_TRUE(take() == expected);
            }
        }
        // Cancel after changing every control writes nothing.
        ScopedState state(VtEdition());
        for (auto& b : State().SymbologyWorkBits) b = std::uint8_t(random());
        for (auto& b : State().BarcodeExtWork) b = std::uint8_t(random());
        const Copies before = take();
        forms::test::ScriptedServices services;
        services.onModal(spec.name, [&](forms::Form& f) {
            // The last value of each control is picked, so that many controls differ from the
            // stored bytes when Cancel is clicked.
            for (const BitControl& control : spec.controls) pick(f, control, valueCount(control) - 1);
            forms::test::click(f.get<forms::CommandButton>("button2"));
        });
        EXPECT_EQ(ShowSymbologyDialog(spec.name), 0);
        EXPECT_TRUE(take() == before) << spec.name;
    }
}

// What OK stores of a 2D length dialog's option and lengths: the controls as the dialog shows them.
void setLengths(Copies& c, const LengthSpec2D& d, int option, int first, int second) {
    setBits(c, WorkCopy::BarcodeExt, d.optionByte, d.optionHi, d.optionLo, option);
    setBits(c, WorkCopy::BarcodeExt, d.length1Byte, d.length1Hi, 0, first);
    // The second length has a byte to itself, while the first shares its byte with whatever lies
    // above length1Hi.
    c.ext[std::size_t(d.length2Byte)] = std::uint8_t(second);
}
// Random copies on which OK of the dialog's untouched controls changes nothing: a range of two
// valid lengths, one verification bit of two, an algorithm only with two check digits.
Copies randomFor(const LengthSpec2D& d, std::mt19937& random) {
    fillRandom(random);
    Copies c = take();
    // Option 3 is the range, which keeps its two lengths in the order given; option 2 would put
    // the larger first and so change the bytes on OK. The remainder plus 1 gives lengths from 1 to
    // 127.
    setLengths(c, d, 3, int(random() % 127) + 1, int(random() % 127) + 1);
    // A negative clearByte means that the dialog clears nothing when it opens. Otherwise those
    // bits are zeroed beforehand, so that opening makes no difference.
    if (d.clearByte >= 0) setBits(c, WorkCopy::BarcodeExt, d.clearByte, d.clearHi, d.clearLo, 0);
    // Bits 6 and 1 of byte 14 are the two verification bits, which the dialog shows as one choice.
    // If both came up set, bit 1 is dropped.
    if (d.rule == LengthSpec2D::Rule::Interleave && (c.ext[14] & 0x40)) c.ext[14] &= 0xFD;
    if (d.rule == LengthSpec2D::Rule::Msi) c.ext[23] |= 0x40;
    // The adjusted bytes go back into State(), so the dialog opens on the same data that the
    // caller's expectation is built from.
    put(c);
    return c;
}

TEST(SymbologyDialogs, LengthDialogs2DEachControlSetsExactlyItsBits) {
    std::mt19937 random(20261217);
    for (const LengthSpec2D& d : LengthDialogs2D()) {
        for (const BitControl& control : d.extras) {
            for (int v = 0; v < valueCount(control); ++v) {
                SCOPED_TRACE(std::string(d.name) + " " + std::to_string(control.id) + " value " + std::to_string(v));
                ScopedState state(Tn5250Edition());
                Copies expected = randomFor(d, random);
                // Read from State(), which is still untouched at this point. For a check box it
                // tells whether pick will click at all.
                const bool changes = GetWorkBits(control.copy, control.byte, control.hi, control.lo) != v;
                setControl(expected, control, v);
                // The exclusions of Interleave 25: a click on either box unticks the other; ticking
                // the conversion drops the verification; USS or OPCC drops the conversion.
                if (d.rule == LengthSpec2D::Rule::Interleave) {
                    auto& b = expected.ext[14];
                    if (control.id == 302 && changes) b &= 0xEF;
                    if (control.id == 303 && changes) b &= 0xDF;
                    // Suppose byte 14 holds 0x60 and box 303 is ticked: its own bit 4 makes it
                    // 0x70, clearing bit 5 of box 302 gives 0x50, and clearing both verification
                    // bits gives 0x10.
                    if (control.id == 303 && changes && v == 1) b &= 0xBD;
                    // This does not depend on changes: choosing an entry above 0 drops the
                    // conversion even if that entry was already shown.
                    if (control.id == 402 && v > 0) b &= 0xEF;
                }
                forms::test::ScriptedServices services;
                services.onModal(d.name, [&](forms::Form& f) {
                    EXPECT_EQ(f.Caption(), Text(d.caption));
                    pick(f, control, v);
                    forms::test::click(f.get<forms::CommandButton>("button1"));
                });
                EXPECT_EQ(ShowLengthDialog2D(d.name), 1);
                EXPECT_TRUE(take() == expected);
            }
        }
        struct Case {
            int option;
            const char* first;
            const char* second;
            int storedOption, storedFirst, storedSecond;
        };
        // A null text means that the edit must be disabled and its length stored as 0. A single
        // length of 0, or two lengths that are both 0, falls back to option 0. Two lengths are
        // stored larger first, so 0 and 9 become 9 and 0, while a range keeps its order and reads
        // empty text as 0.
        const Case cases[] = {
            {0, nullptr, nullptr, 0, 0, 0}, {1, "5", nullptr, 1, 5, 0},   {1, "0", nullptr, 0, 0, 0},
            {2, "4", "12", 2, 12, 4},       {2, "12", "4", 2, 12, 4},     {2, "0", "9", 2, 9, 0},
            {2, "0", "0", 0, 0, 0},         {3, "4", "12", 3, 4, 12},     {3, "12", "4", 3, 12, 4},
            {3, "0", "7", 3, 0, 7},         {3, "99", "", 3, 99, 0},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(d.name) + " option " + std::to_string(k.option) + " " + (k.first ? k.first : "-") + " " +
                         (k.second ? k.second : "-"));
            ScopedState state(VtEdition());
            Copies expected = randomFor(d, random);
            // Replaces the range option and the lengths that randomFor put there, and leaves its
            // other random bits as the expected surroundings.
            setLengths(expected, d, k.storedOption, k.storedFirst, k.storedSecond);
            forms::test::ScriptedServices services;
            services.onModal(d.name, [&](forms::Form& f) {
                forms::test::choose(f.get<forms::ComboBox>("combo401"), k.option);
                auto& e1 = f.get<forms::TextBox>("edit201");
                auto& e2 = f.get<forms::TextBox>("edit202");
                // Checked right after the choice, since the edits have to follow the option before
                // anything is typed.
                EXPECT_EQ(e1.Enabled(), k.first != nullptr);
                EXPECT_EQ(e2.Enabled(), k.second != nullptr);
                if (k.first) e1.userSetText(k.first);
                if (k.second) e2.userSetText(k.second);
                forms::test::click(f.get<forms::CommandButton>("button1"));
            });
            EXPECT_EQ(ShowLengthDialog2D(d.name), 1);
            EXPECT_TRUE(take() == expected);
        }
        // Cancel after changing every control writes nothing, but for what opening wrote.
        ScopedState state(Tn5250Edition());
        // Plain random bytes are enough here: Cancel stores no control, so they need not form a
        // combination that OK would leave alone.
        fillRandom(random);
        Copies before = take();
        // These bits are cleared while the dialog opens and stay cleared after Cancel, so the
        // expected copy has them cleared too.
        if (d.clearByte >= 0) setBits(before, WorkCopy::BarcodeExt, d.clearByte, d.clearHi, d.clearLo, 0);
        forms::test::ScriptedServices services;
        services.onModal(d.name, [&](forms::Form& f) {
            for (const BitControl& control : d.extras) pick(f, control, valueCount(control) - 1);
            forms::test::choose(f.get<forms::ComboBox>("combo401"), 2);
            f.get<forms::TextBox>("edit201").userSetText("33");
            forms::test::click(f.get<forms::CommandButton>("button2"));
        });
        EXPECT_EQ(ShowLengthDialog2D(d.name), 0);
        EXPECT_TRUE(take() == before) << d.name;
    }
    // The 1D dialogs are not in this table, so a valid name from the other one is answered with -1
    // as well.
    EXPECT_EQ(ShowLengthDialog2D("CODE39DLG"), -1);
}

TEST(SymbologyDialogs, CodabarNoneAndTelepenRadios) {
    ScopedState state(Tn5250Edition());
    // With all bits set, the choice in bits 5..3 reads 7, which is the fifth radio, and any other
    // bit that gets cleared would show.
    State().SymbologyWorkBits[7] = 0xFF;
    forms::test::ScriptedServices services;
    services.onModal("CODABARDLG", [](forms::Form& f) {
        EXPECT_TRUE(f.get<forms::OptionButton>("radio605").Value()); // bit 3 on, bits 5..4 = 3
        forms::test::click(f.get<forms::OptionButton>("radio601"));
        forms::test::click(f.get<forms::CommandButton>("button1"));
    });
    ShowSymbologyDialog("CODABARDLG");
    EXPECT_EQ(State().SymbologyWorkBits[7], 0xC7); // "None": bits 5..3 zero, the others kept
    State().SymbologyWorkBits[2] = 0x02;
    services.onModal("TELEPENDLG", [](forms::Form& f) {
        // The first radio stands for the set bit and the second for zero, so the position in the
        // group is not the stored value here.
        EXPECT_TRUE(f.get<forms::OptionButton>("radio601").Value());
        forms::test::click(f.get<forms::OptionButton>("radio602"));
        forms::test::click(f.get<forms::CommandButton>("button1"));
    });
    ShowSymbologyDialog("TELEPENDLG");
    EXPECT_EQ(State().SymbologyWorkBits[2], 0x00);
    EXPECT_EQ(ShowSymbologyDialog("NOSUCHDLG"), -1);
}

TEST(SymbologyDialogs, Ean128KeepsTheRecord) {
    for (auto edition : {Tn5250Edition(), VtEdition()}) {
        ScopedState state(edition);
        // The record has an option byte of its own for this symbology. It gets a recognisable
        // value before the snapshot, so that a dialog writing there would be caught.
        State().byte(Field::Ean128Options) = 0x5A;
        const std::vector<std::uint8_t> record = State().Record;
        State().SymbologyWorkBits[22] = 0x9F;
        forms::test::ScriptedServices services;
        services.onModal("EAN128DLG", [](forms::Form& f) {
            EXPECT_EQ(f.get<forms::CheckBox>("check301").Value(), 0);
            forms::test::click(f.get<forms::CheckBox>("check301"));
            forms::test::click(f.get<forms::CommandButton>("button1"));
        });
        EXPECT_EQ(ShowSymbologyDialog("EAN128DLG"), 1);
        // Ticking check301 sets bit 5 and nothing else: 0x9F | 0x20 = 0xBF.
        EXPECT_EQ(State().SymbologyWorkBits[22], 0xBF);
        EXPECT_TRUE(State().Record == record);
    }
}

} // namespace
} // namespace emucfg::ui
