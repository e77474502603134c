/*
 * Runs the default resets on a ConfiguratorState and compares its flat Record with golden bytes,
 * offset by offset. ResetSettingsToDefaults is checked as a whole; the section resets then run
 * alone over a record full of marker bytes, which shows both what they write and what they leave.
 * The last group first reserves FN+3 through AssignSpecialKey, because a reserved key is recorded
 * in two places, a key map slot and a key field, and a reset must keep the two in agreement.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/core/tests/golden.h"

namespace emucfg {
namespace {

using test::Bytes;
using test::hex;

const Edition& editionOf(EditionKind k) { return k == EditionKind::VT ? VtEdition() : Tn5250Edition(); }

// First differing offset, for a readable failure.
std::string firstDifference(const Bytes& want, const std::vector<std::uint8_t>& got) {
    // The size is compared first because the loop indexes got by want's length. An empty result
    // means equal.
    if (want.size() != got.size()) return "size " + std::to_string(got.size()) + " != " + std::to_string(want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "offset " + std::to_string(i) + ": got " + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
    return {};
}

class Defaults : public testing::TestWithParam<std::pair<EditionKind, int>> {};

// Builds a suffix such as "tn_model2"; googletest accepts only letters, digits and underscores
// here, and the names must be unique.
std::string defaultsName(const testing::TestParamInfo<std::pair<EditionKind, int>>& info) {
    return std::string(info.param.first == EditionKind::VT ? "vt" : "tn") + "_model" + std::to_string(info.param.second);
}

TEST_P(Defaults, WholeRecordMatchesTheDocumentedBytes) {
    const auto [kind, model] = GetParam();
    ConfiguratorState s(editionOf(kind));
    ResetSettingsToDefaults(s, model);
    EXPECT_EQ(firstDifference(test::goldenDefaults(kind, model), s.Record), "");

    // The working copies hold the barcode bytes too.
    EXPECT_EQ(Bytes(s.SymbologyWorkBits.begin(), s.SymbologyWorkBits.end()),
              hex("9B C9 00 3F 80 2D 54 80 00 19 3D 00 FF 01 FE 01 FF 01 FF 01 66 03 03"));
    // These are 31 bytes; zeros fill the rest of the 45-byte working copy.
    Bytes ext = hex("D8 57 80 06 E0 83 02 37 60 04 37 18 04 37 84 0E 00 20 0C 00 18 05 37 0C 04 37 FF 80 E0 9C 39");
    ext.resize(45, 0);
    EXPECT_EQ(Bytes(s.BarcodeExtWork.begin(), s.BarcodeExtWork.end()), ext);
    EXPECT_EQ(s.KeyAvailability, KeyAvailabilityFor(model));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Defaults,
                         testing::Values(std::pair{EditionKind::TN5250, 0}, std::pair{EditionKind::TN5250, 1},
                                         std::pair{EditionKind::TN5250, 2}, std::pair{EditionKind::VT, 0},
                                         std::pair{EditionKind::VT, 1}, std::pair{EditionKind::VT, 2}),
                         defaultsName);

TEST(DefaultsReserved, EveryReservedRangeIsZeroEvenOverAFilledRecord) {
    struct Range {
        std::size_t from, to;
    };
    // Ranges are half-open. The lists differ because the editions place fields differently: 3775
    // to 3779 is reserved in the 5250 record but holds fields in VT.
    const std::vector<Range> tn = {{6, 25},       {35, 50},       {63, 82},       {2870, 3690},   {3775, 3783},
                                   {4360, 4449},  {4452, 4454},   {4463, 4464},   {4467, 4565},   {57659, 58659},
                                   {58704, 58759}, {58772, 58859}, {58881, 59659}, {59684, 59784}};
    const std::vector<Range> vt = {{6, 25},       {35, 50},       {63, 82},       {2870, 3690},   {3780, 3783},
                                   {4391, 4449},  {4452, 4454},   {4463, 4464},   {4466, 4497},   {4543, 4565},
                                   {57659, 58659}, {58704, 58759}, {58772, 59659}};
    for (auto [kind, ranges] : {std::pair{EditionKind::TN5250, tn}, std::pair{EditionKind::VT, vt}}) {
        ConfiguratorState s(editionOf(kind));
        // With 0x5A everywhere, a reserved byte that the reset skips is noticed; in a fresh record
        // it could already be zero.
        std::fill(s.Record.begin(), s.Record.end(), std::uint8_t{0x5A});
        ResetSettingsToDefaults(s, 2);
        for (auto r : ranges)
            for (std::size_t i = r.from; i < r.to; ++i) ASSERT_EQ(s.Record[i], 0) << "offset " << i;
    }
}

TEST(DefaultsSystem, PowerOffOf300SecondsIsStoredAs44And1AndResetGives180) {
    ConfiguratorState s(Tn5250Edition());
    ResetSettingsToDefaults(s, 1);
    // 300 = 1 * 256 + 44, so offset 26 holds the low byte and offset 62 the high one. The default
    // of 180 fits in one byte, but the reset must still clear offset 62: a leftover 1 would make
    // it 436.
    SetAutoPowerOffSeconds(s, 300);
    EXPECT_EQ(s.Record[26], 44);
    EXPECT_EQ(s.Record[62], 1);
    EXPECT_EQ(AutoPowerOffSeconds(s), 300);
    ResetSystemDefaults(s);
    EXPECT_EQ(s.Record[26], 180);
    EXPECT_EQ(s.Record[62], 0);
}

TEST(DefaultsMenuTexts, AThirdModelReachesTheThirdBlock) {
    // The shipped list has two models; a longer list reaches the third block, equal to model 2's.
    ConfiguratorState s(Tn5250Edition());
    // The list has to name the third model before the reset runs; entry 3004 is the name that
    // ModelName(s, 3) returns below.
    s.Strings[3001] = "3";
    s.Strings[3004] = "Corvane X";
    ResetSettingsToDefaults(s, 3);
    const Bytes model2 = test::goldenDefaults(EditionKind::TN5250, 2);
    EXPECT_TRUE(std::equal(model2.begin() + 82, model2.begin() + 2870, s.Record.begin() + 82));
    EXPECT_EQ(s.KeyAvailability, KeyAvailabilityFor(3));
    EXPECT_EQ(ModelName(s, 3), "Corvane X");
    EXPECT_EQ(ModelIndex(s), 3);
}

// Each section reset, run over a record filled with a marker byte, writes exactly its own ranges,
// and there the documented value.
struct SectionCase {
    const char* name;
    EditionKind kind;
    std::function<void(ConfiguratorState&)> reset;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;   // [from, to)
    bool clearsScreens = false;
};

// googletest finds this function by argument type and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class SectionReset : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionReset, WritesOnlyItsOwnFields) {
    const SectionCase& c = GetParam();
    ConfiguratorState s(editionOf(c.kind));
    // No FN key has the number 0xAA, so a reset that gives keys back finds none to release, and
    // the key map at 4565 to 4964 must stay marked unless the section owns it.
    constexpr std::uint8_t kMark = 0xAA;   // as a model: a large-screen model; as a key code: none
    std::fill(s.Record.begin(), s.Record.end(), kMark);
    std::fill(s.HostScreens.begin(), s.HostScreens.end(), kMark);
    c.reset(s);
    const Bytes golden = test::goldenDefaults(c.kind, 2);
    // One pass over the record checks both directions: the golden value inside the section's
    // ranges, the marker outside. A byte written too many fails just like a byte written too few.
    std::vector<bool> inside(s.Record.size(), false);
    for (auto [from, to] : c.ranges)
        for (std::size_t i = from; i < to; ++i) inside[i] = true;
    for (std::size_t i = 0; i < s.Record.size(); ++i) {
        if (inside[i]) ASSERT_EQ(s.Record[i], golden[i]) << c.name << " offset " << i;
        else ASSERT_EQ(s.Record[i], kMark) << c.name << " wrote offset " << i;
    }
    // These are two separate tests so that a partly cleared buffer satisfies neither and fails
    // whichever result is wanted.
    const bool screensCleared = std::all_of(s.HostScreens.begin(), s.HostScreens.end(), [](auto b) { return b == 0; });
    const bool screensKept = std::all_of(s.HostScreens.begin(), s.HostScreens.end(), [](auto b) { return b == kMark; });
    EXPECT_TRUE(c.clearsScreens ? screensCleared : screensKept) << c.name;
}

const auto TN = EditionKind::TN5250;
const auto VT = EditionKind::VT;

// The gaps between ranges matter as much as the ranges. The 5250 barcode reset skips 3772, where
// that edition keeps ScanSwitchKey; in VT the field is at 3777, inside 3690 to 3778, and is
// cleared. Both skip the reader type, at 3774 and 3779. The key map range is 50 slots of 3 bytes
// from 4565, then 50 codes of 5 bytes from 4715.
INSTANTIATE_TEST_SUITE_P(
    BothEditions, SectionReset,
    testing::Values(
        SectionCase{"tn_system", TN, ResetSystemDefaults, {{25, 63}}},
        SectionCase{"vt_system", VT, ResetSystemDefaults, {{25, 63}}},
        SectionCase{"tn_menu", TN, ResetMenuTextDefaults, {{82, 2870}}},
        SectionCase{"vt_menu", VT, ResetMenuTextDefaults, {{82, 2870}}},
        SectionCase{"tn_barcode", TN, ResetBarcodeDefaults,
                    {{3690, 3772}, {3773, 3774}, {58659, 58704}, {58759, 58767}, {58768, 58771}, {58859, 58881}}},
        SectionCase{"vt_barcode", VT, ResetBarcodeDefaults,
                    {{3690, 3779}, {4497, 4543}, {58659, 58704}, {58759, 58767}, {58768, 58771}}},
        SectionCase{"tn_wlan", TN, ResetWlanDefaults, {{3783, 4360}, {59659, 59660}}},
        SectionCase{"vt_wlan", VT, ResetWlanDefaults, {{3783, 4360}, {4361, 4391}}},
        SectionCase{"tn_emulation", TN, ResetEmulationDefaults, {{4449, 4467}, {59660, 59661}, {59662, 59684}}},
        SectionCase{"vt_emulation", VT, ResetEmulationDefaults, {{4449, 4466}}},
        SectionCase{"tn_keymap", TN, ResetKeyMapDefaults, {{4565, 4965}}},
        SectionCase{"vt_keymap", VT, ResetKeyMapDefaults, {{4565, 4965}}},
        SectionCase{"tn_screen", TN, ResetScreenDefaults, {{4965, 57659}}, true},
        SectionCase{"vt_screen", VT, ResetScreenDefaults, {{4965, 57659}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Resets that clear a key field give the key back first; the key map reset reserves every key the
// record names again.
struct KeyReleaseCase {
    const char* name;
    EditionKind kind;
    Field field;
    // Byte 0 of the slot holds this number while the key is reserved; the field holds the FN key
    // number instead.
    std::uint8_t function;
    std::function<void(ConfiguratorState&)> reset;
    bool keepsReservation;   // the key map reset remakes it, the others release it
};

void PrintTo(const KeyReleaseCase& c, std::ostream* os) { *os << c.name; }

class KeyRelease : public testing::TestWithParam<KeyReleaseCase> {};

TEST_P(KeyRelease, ResetKeepsSlotAndFieldInStep) {
    const KeyReleaseCase& c = GetParam();
    ConfiguratorState s(editionOf(c.kind));
    ResetSettingsToDefaults(s, 1);
    // The key is reserved through AssignSpecialKey and not by writing bytes, so that slot 3, at
    // 4565 + 3 * 3 = 4574, and the field agree before the reset.
    ASSERT_EQ(AssignSpecialKey(s, c.function, 3), SpecialKeyResult::Assigned);
    ASSERT_EQ(s.Record[4565 + 9], c.function);   // slot 3 byte 0
    const std::vector<std::uint8_t> before = s.Record;
    c.reset(s);
    if (c.keepsReservation) {
        EXPECT_EQ(s.Record[4565 + 9], c.function);
        EXPECT_EQ(s.byte(c.field), 3);
    } else {
        // FN+3 is a plain key again, with the code of host key 3, and the field names no key.
        EXPECT_EQ(Bytes(s.Record.begin() + 4565 + 9, s.Record.begin() + 4565 + 12), hex("00 03 00"));
        // The code of slot 3 is a separate five-byte entry at 4715 + 5 * 3 = 4730, so releasing
        // the key has to restore it as well as the slot.
        EXPECT_EQ(Bytes(s.Record.begin() + 4715 + 15, s.Record.begin() + 4715 + 20), hex("1B 4F 52 00 00"));
        EXPECT_EQ(s.byte(c.field), 0);
    }
}

// Function numbers depend on the edition: 205 is the message key in 5250 but the scan switch in
// VT, and the 5250 scan switch is 206. The 5250 barcode reset keeps its reservation because it
// leaves ScanSwitchKey alone.
INSTANTIATE_TEST_SUITE_P(
    BothEditions, KeyRelease,
    testing::Values(KeyReleaseCase{"tn_wlan_login_name", TN, Field::LoginNameKey, 201, ResetWlanDefaults, false},
                    KeyReleaseCase{"tn_wlan_logout", TN, Field::LogoutKey, 203, ResetWlanDefaults, false},
                    KeyReleaseCase{"vt_wlan_password", VT, Field::LoginPasswordKey, 202, ResetWlanDefaults, false},
                    KeyReleaseCase{"tn_emulation_view", TN, Field::ViewScrollKey, 204, ResetEmulationDefaults, false},
                    KeyReleaseCase{"tn_emulation_message", TN, Field::MessageFunctionKey, 205, ResetEmulationDefaults,
                                   false},
                    KeyReleaseCase{"vt_barcode_switch", VT, Field::ScanSwitchKey, 205, ResetBarcodeDefaults, false},
                    KeyReleaseCase{"tn_barcode_keeps_switch", TN, Field::ScanSwitchKey, 206, ResetBarcodeDefaults,
                                   true},
                    KeyReleaseCase{"tn_keymap_message", TN, Field::MessageFunctionKey, 205, ResetKeyMapDefaults, true},
                    KeyReleaseCase{"tn_keymap_switch", TN, Field::ScanSwitchKey, 206, ResetKeyMapDefaults, true},
                    KeyReleaseCase{"vt_keymap_switch", VT, Field::ScanSwitchKey, 205, ResetKeyMapDefaults, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emucfg
