// Every table-driven symbology dialog: on OK each control sets exactly its bits for each of its
// values, every other bit of both working copies unchanged; Cancel writes nothing.
#include <gtest/gtest.h>

#include <random>

#include "emucfg/core/state.h"
#include "emucfg/ui/pages/barcode/dialogs.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

struct Copies {
    std::array<std::uint8_t, kSymbologyWorkSize> sym;
    std::array<std::uint8_t, kBarcodeExtWorkSize> ext;
    bool operator==(const Copies&) const = default;
};
Copies take() { return {State().SymbologyWorkBits, State().BarcodeExtWork}; }

std::uint8_t& at(Copies& c, WorkCopy w, int byte) { return w == WorkCopy::Symbology ? c.sym[std::size_t(byte)] : c.ext[std::size_t(byte)]; }
void setBits(Copies& c, WorkCopy w, int byte, int hi, int lo, int v) {
    const int mask = ((1 << (hi - lo + 1)) - 1) << lo;
    at(c, w, byte) = std::uint8_t((at(c, w, byte) & ~mask) | ((v << lo) & mask));
}

// How many values a control has, and what it stores for value i.
int valueCount(const BitControl& c) { return c.kind == BitControl::Check ? 2 : int(c.captions.size()); }
int stored(const BitControl& c, int i) {
    switch (c.kind) {
    case BitControl::Check: return i;
    case BitControl::Combo: return i;
    case BitControl::Radios: return c.values.empty() ? i : c.values[std::size_t(i)];
    case BitControl::Codabar: return i == 0 ? 0 : ((i - 1) << 1) | 1;
    }
    return 0;
}
void pick(forms::Form& f, const BitControl& c, int i) {
    switch (c.kind) {
    case BitControl::Check: {
        auto& b = f.get<forms::CheckBox>("check" + std::to_string(c.id));
        if (b.Value() != i) forms::test::click(b);
        break;
    }
    case BitControl::Combo: forms::test::choose(f.get<forms::ComboBox>("combo" + std::to_string(c.id)), i); break;
    case BitControl::Radios:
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
                for (auto& b : State().SymbologyWorkBits) b = std::uint8_t(random());
                for (auto& b : State().BarcodeExtWork) b = std::uint8_t(random());
                // The other combos of the dialog hold values inside their lists, so OK writes them back unchanged.
                for (const BitControl& other : spec.controls)
                    if (other.kind == BitControl::Combo) {
                        Copies c = take();
                        setBits(c, other.copy, other.byte, other.hi, other.lo, int(random() % other.captions.size()));
                        State().SymbologyWorkBits = c.sym;
                        State().BarcodeExtWork = c.ext;
                    }
                Copies expected = take();
                setBits(expected, control.copy, control.byte, control.hi, control.lo, stored(control, v));
                for (const auto& f : spec.fixed) setBits(expected, f.copy, f.byte, f.bit, f.bit, f.value);
                forms::test::ScriptedServices services;
                services.onModal(spec.name, [&](forms::Form& f) {
                    EXPECT_EQ(f.Caption(), spec.caption);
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
            for (const BitControl& control : spec.controls) pick(f, control, valueCount(control) - 1);
            forms::test::click(f.get<forms::CommandButton>("button2"));
        });
        EXPECT_EQ(ShowSymbologyDialog(spec.name), 0);
        EXPECT_TRUE(take() == before) << spec.name;
    }
}

TEST(SymbologyDialogs, CodabarNoneAndTelepenRadios) {
    ScopedState state(Tn5250Edition());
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
        EXPECT_EQ(State().SymbologyWorkBits[22], 0xBF);
        EXPECT_TRUE(State().Record == record);
    }
}

} // namespace
} // namespace emucfg::ui
