/*
 * Pins the record layout of both editions and the rules for reaching into it. The Edition tests
 * compare sizes, names and field offsets with literal numbers, because a shifted offset would make
 * every later field read the wrong bytes. The State tests then use those offsets to look at the
 * raw Record behind field, text, screen and working-copy access. The last test covers the string
 * table and the process-wide state that ScopedState replaces for a block.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "emucfg/core/defaults.h"
#include "emucfg/core/edition.h"
#include "emucfg/core/state.h"
#include "emucfg/core/tests/golden.h"
#include "tests/support/TypedNames.h"

namespace emucfg {
namespace {

using test::Bytes;

TEST(Edition, WhatTheEditionsDifferIn) {
    const Edition& tn = Tn5250Edition();
    const Edition& vt = VtEdition();
    EXPECT_EQ(tn.recordSize, 59784u);
    EXPECT_EQ(vt.recordSize, 59659u);
    EXPECT_EQ(tn.tag, "I100");
    EXPECT_EQ(vt.tag, "V106");
    EXPECT_EQ(tn.hostKeyCount(), 39);
    EXPECT_EQ(vt.hostKeyCount(), 20);
    EXPECT_EQ(tn.hostKeyNames[29], "ERASEINPUT");
    EXPECT_EQ(tn.hostKeyNames[38], "RECORD");
    EXPECT_EQ(vt.hostKeyNames[13], "Page Up");
    EXPECT_EQ(vt.hostKeyNames[19], "Tab");
    EXPECT_EQ(tn.screenSlotSize, 10424u);
    EXPECT_EQ(vt.screenSlotSize, 2080u);
    EXPECT_EQ(tn.special(206)->name, "SwtichKey");
    EXPECT_EQ(tn.special(205)->name, "Message Key");
    EXPECT_EQ(vt.special(205)->name, "SwitchKey");
    EXPECT_EQ(tn.switchKeyFunction, 206);
    EXPECT_EQ(vt.switchKeyFunction, 205);
    EXPECT_EQ(tn.messageKeyFunction, 205);
    EXPECT_EQ(vt.messageKeyFunction, 0);
}

// The fields that move between the layouts, and the ones only one edition has.
TEST(Edition, FieldsThatMove) {
    struct Case {
        Field field;
        std::uint32_t tnOffset, vtOffset;   // 0 = absent
        std::uint32_t width;
    };
    // Most moves follow from inserted fields. CharReplace (4 bytes) and BarcodeOptionByte (1 byte)
    // exist only in the VT layout, at 3772, which pushes ScanSwitchKey from 3772 to 3777. The
    // extra TN fields from 59659 on begin exactly where the VT record ends.
    const Case cases[] = {
        {Field::ScanSwitchKey, 3772, 3777, 1},     {Field::Ean128Options, 3773, 3778, 1},
        {Field::ReaderTypeBits, 3774, 3779, 1},    {Field::AutoSignOn, 59659, 4360, 1},
        {Field::CharReplace, 0, 3772, 4},          {Field::BarcodeOptionByte, 0, 3776, 1},
        {Field::NamePrompt, 0, 4361, 15},          {Field::PasswordPrompt, 0, 4376, 15},
        {Field::AdvancedBarcodeCommands, 0, 4497, 46}, {Field::BeeperSequence1, 58859, 0, 10},
        {Field::BeeperSequence2, 58869, 0, 10},    {Field::VibratorTime1, 58879, 0, 1},
        {Field::VibratorTime2, 58880, 0, 1},       {Field::EmulationOption3, 4466, 0, 1},
        {Field::MessageLineNumber, 59660, 0, 1},   {Field::FieldLengthIfExceed, 59661, 0, 1},
        {Field::MessageFunctionKey, 59662, 0, 1},  {Field::MessageTimeOut, 59663, 0, 1},
        {Field::ExcludeString, 59664, 0, 20},      {Field::KeyAssignments, 4565, 4565, 150},
        {Field::KeyHostCodes, 4715, 4715, 250},    {Field::RfidSettings, 58759, 58759, 13},
        {Field::BarcodeExtBits, 58659, 58659, 45}, {Field::TelnetPort, 4151, 4151, 2},
    };
    for (const Case& c : cases) {
        for (auto [e, off] : {std::pair{&Tn5250Edition(), c.tnOffset}, std::pair{&VtEdition(), c.vtOffset}}) {
            const FieldSpec& spec = e->field(c.field);
            if (off == 0) {
                EXPECT_FALSE(e->has(c.field)) << FieldName(c.field);
            } else {
                EXPECT_EQ(spec.offset, off) << FieldName(c.field);
                EXPECT_EQ(spec.width, c.width) << FieldName(c.field);
            }
        }
    }
}

TEST(State, FieldAccessStaysInsideTheField) {
    ConfiguratorState s(VtEdition());
    EXPECT_EQ(s.Record.size(), 59659u);
    EXPECT_EQ(s.HostScreens.size(), 50u * 2080u);
    // A field the edition lacks gives an empty span, while asking for a byte of it throws. An
    // index equal to the width throws too, as with byte 2 of the two-byte TelnetPort.
    EXPECT_TRUE(s.field(Field::MessageTimeOut).empty());
    EXPECT_THROW(s.byte(Field::MessageTimeOut), std::out_of_range);
    EXPECT_THROW(s.byte(Field::TelnetPort, 2), std::out_of_range);
    // The field is 15 bytes wide and the last one is kept for the terminating zero, so 14
    // characters remain.
    s.setText(Field::NamePrompt, "a prompt longer than fifteen");
    EXPECT_EQ(s.text(Field::NamePrompt), "a prompt longe");
    EXPECT_EQ(s.Record[4361 + 14], 0);
    {
        // 14 bytes of room: a cp932 pair that would take the 14th and a 15th byte is left out whole.
        corvane::test::ScopedCodePage pinned("cp932");
        // AB and the single-byte B1 take 3 bytes, so six pairs would need 15. Five pairs end at
        // 13, and the byte at index 13 must be zero rather than a lone lead byte.
        s.setText(Field::NamePrompt, "AB\xB1\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C");
        EXPECT_EQ(s.text(Field::NamePrompt), "AB\xB1\x95\x5C\x95\x5C\x95\x5C\x95\x5C\x95\x5C");
        EXPECT_EQ(s.Record[4361 + 13], 0);
    }
    EXPECT_EQ(s.hostScreen(49).data(), s.HostScreens.data() + 49 * 2080);
    // An index past the last of the 50 screens is held to screen 49, so the span stays inside
    // HostScreens.
    EXPECT_EQ(s.hostScreen(50).data(), s.hostScreen(49).data());
}

TEST(State, WorkingCopiesMirrorTheirRecordBytes) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        ConfiguratorState s(*e);
        for (std::size_t i = 0; i < 23; ++i) s.SymbologyWorkBits[i] = static_cast<std::uint8_t>(i + 1);
        for (std::size_t i = 0; i < 45; ++i) s.BarcodeExtWork[i] = static_cast<std::uint8_t>(100 + i);
        CopyWorkingCopiesIn(s);
        EXPECT_EQ(s.Record[3690], 1);
        EXPECT_EQ(s.Record[3712], 23);
        // The byte after each copied range must still be zero: 23 bytes from 3690 end at 3712, and
        // 45 bytes from 58659 end at 58703.
        EXPECT_EQ(s.Record[3713], 0);
        EXPECT_EQ(s.Record[58659], 100);
        EXPECT_EQ(s.Record[58703], 144);
        EXPECT_EQ(s.Record[58704], 0);
        // The working copies are wiped first, so the values found afterwards can only have come
        // from the Record.
        s.SymbologyWorkBits.fill(0);
        s.BarcodeExtWork.fill(0);
        CopyWorkingCopiesOut(s);
        EXPECT_EQ(s.SymbologyWorkBits[22], 23);
        EXPECT_EQ(s.BarcodeExtWork[44], 144);
    }
}

TEST(Strings, ModelListAndProcessState) {
    {
        ScopedState scoped(VtEdition());
        EXPECT_EQ(&State(), &scoped.get());
        EXPECT_EQ(LoadResourceText(3001), "2");
        EXPECT_EQ(ModelCount(State()), 2);
        EXPECT_EQ(ModelName(State(), 1), "Corvane S");
        EXPECT_EQ(ModelName(State(), 2), "Corvane R");
        EXPECT_EQ(ModelName(State(), 3), "");
        EXPECT_EQ(LoadResourceText(9999), "");
        // A count that is not a number reads as 0. The change belongs to the scoped state, so the
        // text is 2 again after the block.
        State().Strings[3001] = "two";
        EXPECT_EQ(ModelCount(State()), 0);
    }
    EXPECT_EQ(LoadResourceText(3001), "2");
}

} // namespace
} // namespace emucfg
