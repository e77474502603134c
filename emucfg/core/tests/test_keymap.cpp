/*
 * Checks the function key map, where every slot can hold either a modifier with a host key index
 * or the code of a special function. Tests on stored settings build a fresh ConfiguratorState and
 * often poke its Record directly: slot k has three bytes at 4565 + 3 * k and a five-byte host code
 * at 4715 + 5 * k. A special function is kept twice, in its slot and in a field naming its key, so
 * the later tests check that both change together, first in fixed cases and then in a seeded
 * random run. The last test covers how accessors read out-of-range bytes.
 */
#include <gtest/gtest.h>

#include <random>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/core/tests/golden.h"

namespace emucfg {
namespace {

using test::Bytes;
using test::hex;

Bytes code(const HostKeyCode& c) { return Bytes(c.begin(), c.end()); }
// Table entries are five bytes wide with zeros after a shorter code, so 1B 4F 50 is compared as 1B
// 4F 50 00 00.
Bytes padded(const char* h) {
    Bytes b = hex(h);
    b.resize(5, 0);
    return b;
}

TEST(KeyAvailability, ByModel) {
    const std::vector<int> model1 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 36, 37};
    const std::vector<int> model2 = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 17, 21, 22, 24, 25,
                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    const std::vector<int> model3 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
    auto slots = [](int model) {
        std::vector<int> out;
        auto a = KeyAvailabilityFor(model);
        for (int k = 0; k < kKeySlots; ++k)
            if (a[static_cast<std::size_t>(k)]) out.push_back(k);
        return out;
    };
    EXPECT_EQ(slots(1), model1);
    EXPECT_EQ(slots(2), model2);
    EXPECT_EQ(slots(3), model3);
    // Model numbers just outside 1 to 3, and the largest byte value, leave all 50 slots available.
    for (int other : {0, 4, 255}) EXPECT_EQ(slots(other).size(), 50u) << other;
}

TEST(KeyIndexToCode, AllRows) {
    // The rows are the slots offered by at least one of models 1 to 3, in rising order. Row 10 is
    // therefore slot 13, because 10, 11 and 12 belong to none of them.
    const int want[kKeyRows] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  13, 17, 21, 22, 24, 25, 26, 27, 28, 29,
                                30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48};
    for (int row = 0; row < kKeyRows; ++row) EXPECT_EQ(KeyIndexToCode(row), want[row]) << row;
    EXPECT_EQ(KeyIndexToCode(-1), kNoKeySlot);
    EXPECT_EQ(KeyIndexToCode(39), kNoKeySlot);
}

TEST(HostKeyCodeTable, DefaultsInBothEditions) {
    // [key index] = modifier 0, 1, 2.
    const char* rows[20][3] = {
        {"", "", ""},
        {"1B 4F 50", "1B 4F 50", "1B 5B 32 33 7E"},
        {"1B 4F 51", "1B 4F 51", "1B 5B 32 34 7E"},
        {"1B 4F 52", "1B 4F 52", "1B 5B 32 35 7E"},
        {"1B 4F 53", "1B 4F 53", "1B 5B 32 36 7E"},
        {"1B 5B 4D", "1B 5B 4B", "1B 5B 32 38 7E"},
        {"1B 5B 31 37 7E", "1B 5B 33 31 7E", "1B 5B 32 39 7E"},
        {"1B 5B 31 38 7E", "1B 5B 33 32 7E", "1B 5B 33 31 7E"},
        {"1B 5B 31 39 7E", "1B 5B 33 33 7E", "1B 5B 33 32 7E"},
        {"1B 5B 32 30 7E", "1B 5B 33 34 7E", "1B 5B 33 33 7E"},
        {"1B 5B 32 31 7E", "1B 5B 33 35 7E", "1B 5B 33 34 7E"},
        {"1B 5B 32 33 7E", "1B 5B 31 7E", ""},
        {"1B 5B 32 34 7E", "1B 5B 32 7E", ""},
        {"1B 5B 56", "", "1B 5B 35 7E"},
        {"1B 5B 55", "", "1B 5B 36 7E"},
        {"1B 5B 48", "1B 5B 48", "1B 5B 34 7E"},
        {"", "", "1B 5B 31 7E"},
        {"1B 5B 32 7E", "", "1B 5B 32 7E"},
        {"7F", "7F", "1B 5B 33 7E"},
        {"09", "1B 5B 5A", ""},
    };
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        ConfiguratorState s(*e);
        ResetSettingsToDefaults(s, 1);
        const int n = e->hostKeyCount();
        // Entries are grouped by modifier, so an entry sits at m * n + key: modifier 1 of key 5 is
        // entry 44 when n is 39, and entry 25 when n is 20.
        ASSERT_EQ(s.HostKeyCodeTable.size(), static_cast<std::size_t>(3 * n));
        for (int key = 0; key < n; ++key)
            for (int m = 0; m < 3; ++m) {
                // The 20 rows apply to both editions. Only the longer list goes past them, and its
                // keys 20 to 38 must start without a code.
                const Bytes want = key < 20 ? padded(rows[key][m]) : Bytes(5, 0);
                EXPECT_EQ(code(s.HostKeyCodeTable[static_cast<std::size_t>(m * n + key)]), want)
                    << "modifier " << m << " key " << key;
            }
    }
}

TEST(HostKeyCodeTable, TnKeyIndex38WithAltStaysInsideTheTable) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    ASSERT_EQ(s.HostKeyCodeTable.size(), 117u);
    EXPECT_EQ(&HostKeyEntry(s, 2, 38), &s.HostKeyCodeTable[116]);
    // A slot that stores Alt + RECORD with a code brings it back into the last entry on a read.
    s.Record[4565 + 3 * 12] = 2;
    // Slot 12 now says modifier 2 and key 38, the highest valid pair: 2 * 39 + 38 = 116. Its code
    // lies in the other area, and ApplyKeyAssignments has to join the two by slot number.
    s.Record[4565 + 3 * 12 + 1] = 38;
    test::put(s.Record, 4715 + 5 * 12, hex("1B 5B 39 39 7E"));
    ApplyKeyAssignments(s);
    EXPECT_EQ(code(s.HostKeyCodeTable[116]), hex("1B 5B 39 39 7E"));
    // Stray modifiers and key indexes never leave the table.
    EXPECT_EQ(&HostKeyEntry(s, 7, 3), &s.HostKeyCodeTable[3]);
    // The bad index falls back to key 0 while the valid modifier is kept, hence 1 * 39 + 0 = 39.
    EXPECT_EQ(&HostKeyEntry(s, 1, 200), &s.HostKeyCodeTable[39]);
    s.Record[4565 + 3 * 13] = 2;
    // Taken literally this is entry 2 * 39 + 39 = 117, one past the end. Falling back to key 0
    // would be wrong here too, since code 41 would then overwrite entry 78.
    s.Record[4565 + 3 * 13 + 1] = 39;   // past the list: ignored
    test::put(s.Record, 4715 + 5 * 13, hex("41"));
    const auto before = s.HostKeyCodeTable;
    ApplyKeyAssignments(s);
    EXPECT_EQ(s.HostKeyCodeTable, before);
}

TEST(AssignFunctionKey, ModesWriteSlotAndCode) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    AssignFunctionKey(s, 1, 10, 205);   // FN+0 is slot 0
    EXPECT_EQ(Bytes(s.Record.begin() + 4565, s.Record.begin() + 4568), hex("CD 00 00"));
    // In mode 0 the value is a host key index. It goes into the second byte, and the code of that
    // key is copied to the slot's five bytes; in mode 1 above, the value itself is the first byte.
    AssignFunctionKey(s, 0, 4, 4);
    EXPECT_EQ(Bytes(s.Record.begin() + 4565 + 12, s.Record.begin() + 4568 + 12), hex("00 04 00"));
    EXPECT_EQ(Bytes(s.Record.begin() + 4715 + 20, s.Record.begin() + 4715 + 25), hex("1B 4F 53 00 00"));
    // Clearing has to reach both areas, so that no code outlives the assignment it belonged to.
    AssignFunctionKey(s, 0, 5, 11);   // a value above 10 gives (0, 0, 0)
    EXPECT_EQ(Bytes(s.Record.begin() + 4565 + 15, s.Record.begin() + 4568 + 15), hex("00 00 00"));
    EXPECT_EQ(Bytes(s.Record.begin() + 4715 + 25, s.Record.begin() + 4715 + 30), Bytes(5, 0));
}

TEST(AssignSpecialKey, SecondReservationOfAKeyIsRefused) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    ASSERT_EQ(AssignSpecialKey(s, kViewScrollKeyFunction, 3), SpecialKeyResult::Assigned);
    EXPECT_TRUE(CheckFunctionKeyDefined(s, 3));
    EXPECT_FALSE(CheckFunctionKeyDefined(s, 4));
    // A refusal must leave no trace, so the whole Record is compared and not just slot 3.
    const auto before = s.Record;
    EXPECT_EQ(AssignSpecialKey(s, kNameKey, 3), SpecialKeyResult::Refused);
    EXPECT_EQ(s.Record, before);
    // Moving the view-scroll key frees its old key.
    ASSERT_EQ(AssignSpecialKey(s, kViewScrollKeyFunction, 10), SpecialKeyResult::Assigned);
    // Key 10 is slot 0 and key 3 is slot 3, so code 204 has to appear at 4565 and vanish from 4565
    // + 9. The assignment of key 3 below succeeds only because of that.
    EXPECT_EQ(s.Record[4565], 204);
    EXPECT_EQ(s.Record[4565 + 9], 0);
    EXPECT_EQ(s.byte(Field::ViewScrollKey), 10);
    EXPECT_EQ(AssignSpecialKey(s, kNameKey, 3), SpecialKeyResult::Assigned);
    // The VT edition has no message key.
    ConfiguratorState vt(VtEdition());
    ResetSettingsToDefaults(vt, 1);
    EXPECT_EQ(vt.edition.special(206), nullptr);
    EXPECT_EQ(vt.edition.special(205)->field, Field::ScanSwitchKey);
}

// Slot k holds special function f exactly when the field of f names the key of slot k.
::testing::AssertionResult keyMapConsistent(const ConfiguratorState& s) {
    for (int slot = 0; slot < kKeySlots; ++slot) {
        const std::uint8_t f = SlotFunction(s, slot);
        // Smaller values are modifiers of ordinary host keys and have no field to compare with.
        if (f < kFirstSpecialFunction) continue;
        const SpecialFunction* fn = s.edition.special(f);
        if (!fn) return ::testing::AssertionFailure() << "slot " << slot << " holds unknown " << int(f);
        const int key = KeyCode(s, fn->field);
        if (key == 0 || SlotOfKey(key) != slot)
            return ::testing::AssertionFailure() << "slot " << slot << " holds " << int(f) << " but "
                                                 << FieldName(fn->field) << " names key " << key;
    }
    // The loop over slots can't notice a field whose slot was cleared or taken by another
    // function, so the fields are followed back to their slots as well.
    for (const auto& fn : s.edition.specialFunctions) {
        const int key = KeyCode(s, fn.field);
        if (key > 0 && SlotFunction(s, SlotOfKey(key)) != fn.code)
            return ::testing::AssertionFailure() << FieldName(fn.field) << " names key " << key
                                                 << " whose slot holds " << int(SlotFunction(s, SlotOfKey(key)));
    }
    return ::testing::AssertionSuccess();
}

TEST(KeyMapInvariant, HoldsThroughRandomAssignmentsAndResets) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        // The fixed seeds make a failing step repeatable, since std::mt19937 yields the same
        // sequence on every platform.
        std::mt19937 rng(e->kind == EditionKind::VT ? 7 : 5);
        ConfiguratorState s(*e);
        ResetSettingsToDefaults(s, 1);
        const auto& specials = e->specialFunctions;
        for (int step = 0; step < 3000; ++step) {
            const int op = static_cast<int>(rng() % 10);
            std::string what;
            if (op < 6) {
                const auto& fn = specials[rng() % specials.size()];
                // Key 0, which names no key, is drawn too. The result of the call is ignored
                // because a refusal is a valid outcome that must also keep the map consistent.
                const int key = static_cast<int>(rng() % 11);
                AssignSpecialKey(s, fn.code, key);
                what = "assign " + std::to_string(fn.code) + " to " + std::to_string(key);
            } else if (op == 6) {
                ResetWlanDefaults(s);
                what = "wlan reset";
            } else if (op == 7) {
                ResetEmulationDefaults(s);
                what = "emulation reset";
            } else if (op == 8) {
                ResetBarcodeDefaults(s);
                what = "barcode reset";
            } else {
                ResetKeyMapDefaults(s);
                what = "key map reset";
            }
            ASSERT_TRUE(keyMapConsistent(s)) << "after step " << step << ": " << what;
        }
    }
}

TEST(Accessors, IndexBytesAreClampedAndKept) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    struct Case {
        Field field;
        std::uint8_t stored;
        int (*read)(const ConfiguratorState&);
        int want;
    };
    // Out-of-range bytes follow two rules: ScreenPageCount and ScreenOption are held to their
    // maximum, so 200 reads as 50, while choices such as ActiveHost 5 read as 0. WepKeyBytes
    // builds on the second rule: length code 9 counts as 0 and gives 5 bytes.
    const Case cases[] = {
        {Field::ActiveHost, 4, ActiveHost, 4},          {Field::ActiveHost, 5, ActiveHost, 0},
        {Field::ScreenPageCount, 50, ScreenPageCount, 50}, {Field::ScreenPageCount, 200, ScreenPageCount, 50},
        {Field::ScreenOption, 20, ScreenOption, 20},    {Field::ScreenOption, 99, ScreenOption, 20},
        {Field::WepKeyLength, 1, WepKeyLength, 1},      {Field::WepKeyLength, 2, WepKeyLength, 0},
        {Field::WepKeyLength, 1, WepKeyBytes, 13},      {Field::WepKeyLength, 9, WepKeyBytes, 5},
        {Field::ActiveWepKey, 3, ActiveWepKey, 3},      {Field::ActiveWepKey, 4, ActiveWepKey, 0},
        {Field::EmulationType, 6, EmulationType, 6},    {Field::EmulationType, 7, EmulationType, 0},
        {Field::ViewScrollMode, 3, ViewScrollMode, 3},  {Field::ViewScrollMode, 4, ViewScrollMode, 0},
        {Field::FontSize, 2, FontSize, 0},              {Field::CaseConversion, 3, CaseConversion, 0},
        {Field::FieldLengthIfExceed, 2, FieldLengthIfExceed, 2}, {Field::FieldLengthIfExceed, 3, FieldLengthIfExceed, 0},
        {Field::DownloadPortCode, 4, DownloadPortCode, 0}, {Field::DownloadBaudCode, 3, DownloadBaudCode, 3},
        {Field::GoodBeep, 3, GoodBeep, 0},              {Field::PowerOnMode, 2, PowerOnMode, 0},
        {Field::CursorLocationBy, 1, CursorLocationBy, 1}, {Field::TerminalModel, 2, ModelIndex, 2},
        {Field::TerminalModel, 3, ModelIndex, 0},
    };
    for (const Case& c : cases) {
        s.byte(c.field) = c.stored;
        EXPECT_EQ(c.read(s), c.want) << FieldName(c.field) << " = " << int(c.stored);
        // Only the returned value is corrected; reading must not rewrite the stored byte.
        EXPECT_EQ(s.byte(c.field), c.stored);
    }
    // Key codes above 10 name no key; modifiers and host key indexes fall back to 0.
    s.byte(Field::LoginNameKey) = 11;
    EXPECT_EQ(KeyCode(s, Field::LoginNameKey), 0);
    s.Record[4565 + 3 * 5] = 201;
    s.Record[4565 + 3 * 5 + 1] = 39;
    EXPECT_EQ(SlotModifier(s, 5), 0);
    EXPECT_EQ(SlotHostKey(s, 5), 0);
    s.Record[4565 + 3 * 5 + 1] = 38;
    EXPECT_EQ(SlotHostKey(s, 5), 38);
    // Slots end at 49. The bytes for slot 50 would start at 4565 + 150 = 4715, which is already
    // the first host code.
    EXPECT_EQ(SlotFunction(s, 50), 0);
    // The VT edition's emulation type has one choice.
    ConfiguratorState vt(VtEdition());
    vt.byte(Field::EmulationType) = 1;
    EXPECT_EQ(EmulationType(vt), 0);
    EXPECT_EQ(PageReformat(s, 0, 3), 0);
    // The accessor counts pages from 1, so page 50 reads index 49. Its last argument is the number
    // of choices: 2 is valid among 3 but reads as 0 among 2.
    s.byte(Field::PageReformat, 49) = 2;
    EXPECT_EQ(PageReformat(s, 50, 3), 2);
    EXPECT_EQ(PageReformat(s, 50, 2), 0);
}

} // namespace
} // namespace emucfg
