/*
 * Checks the functions that put parts of a project back to their defaults, in the batch record SX
 * and in the wireless record W. The tests prepare a state with marker bytes or set flags, call a
 * reset function and compare raw bytes or single members, so a missed field shows up as well as a
 * write outside the target. Expected positions are byte offsets into the records and do not depend
 * on member names. Two tests write a small language file to see its texts arrive. For barcodes the
 * defaults fill an option array first, and a separate packing call then moves them into the
 * record.
 */
#include "designer/project/defaults_sx.h"
#include "designer/project/defaults_w.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using namespace designer;
using corvane::test::TempDir;

namespace {

// None of the defaults compared with it has this value, so a byte that still holds it was not
// written.
constexpr std::uint8_t kMarker = 0xA5;

// The memset covers whole records, reserved bytes included, which lets a test find writes anywhere
// in them. The used flags are not marked here; a test that looks at them has to fill them itself.
// The language file does not exist, so texts can only come from the built-in defaults.
std::unique_ptr<DesignerState> marked(const char* type = "Corvane S") {
    auto s = std::make_unique<DesignerState>();
    std::memset(static_cast<void*>(&s->SX), kMarker, sizeof s->SX);
    std::memset(static_cast<void*>(&s->W), kMarker, sizeof s->W);
    s->SXBarcode.fill(kMarker);
    s->WBarcode.fill(kMarker);
    s->TerminalType = type;
    s->LangFile = "/nonexistent/English.lng";
    s->LineWidth = {16, 12};
    return s;
}

const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

TEST(SXFieldInit, ResetsOneLineAndNothingElse) {
    auto s = marked();
    EXPECT_TRUE(SXFieldInit(*s, 1, 5));

    // Form-relative offsets of the per-line byte arrays, with their defaults.
    const std::pair<std::size_t, std::uint8_t> perLine[] = {
        {21, 0}, {29, 0}, {205, 2}, {213, 0}, {221, 80}, {229, 0}, {237, 0}, {245, 0}, {253, 0}, {341, 0},
        {429, 0}, {517, 0}, {525, 0}, {533, 20}, {541, 0}, {597, 1}, {605, 0}, {1015, 0}, {1027, 0}, {1035, 0},
    };
    // Per-line blocks: offset of line 0 and the size of one line's item (texts and code lists).
    const std::pair<std::size_t, std::size_t> blocks[] = {
        {37, 21}, {261, 10}, {349, 10}, {437, 10}, {549, 6}, {613, 50},
    };
    std::vector<int> want(1215, kMarker);
    for (auto [off, v] : perLine) want[off + 5] = v;
    for (auto [off, size] : blocks)
        for (std::size_t i = 0; i < size; ++i) want[off + 5 * size + i] = 0;

    // Forms start at record offset 3535 and take 1215 bytes each, so form 1 begins at 4750.
    const std::uint8_t* form = bytes(&s->SX) + 3535 + 1215;
    for (std::size_t i = 0; i < 1215; ++i) EXPECT_EQ(form[i], want[i]) << "form offset " << i;
    // No other form changed.
    for (std::size_t i = 3535; i < 3535 + 1215; ++i) ASSERT_EQ(bytes(&s->SX)[i], kMarker) << i;

    // The text fields count as a change even when the line already holds its defaults.
    EXPECT_TRUE(SXFieldInit(*s, 1, 5));
}

// Forms count from 0 but Next_Screen stores the number plus 1, so form 3 names itself with 4. The
// result is true on the second call too, so callers cannot read it as "bytes differ".
TEST(SXFormInit, ReportsAChangeAndPointsNextScreenAtTheFormItself) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    std::ofstream(lng) << "[Form]\nDefault Form Name=Maske\n";
    auto s = std::make_unique<DesignerState>();
    s->LangFile = lng.string();
    s->FormUsed.fill(4);
    EXPECT_TRUE(SXFormInit(*s, 3));
    EXPECT_EQ(s->SX.Form[3].Next_Screen, 4);
    EXPECT_EQ(s->FormUsed[3], 0);
    EXPECT_EQ(s->FormUsed[2], 4);
    EXPECT_EQ(s->DefaultFormName, "Maske");
    EXPECT_TRUE(SXFormInit(*s, 3)) << "already at its defaults";
}

TEST(SXStartupInit, XTypeTakesItsPortsAndExtendedLinesFromItsSection) {
    TempDir tmp;
    const auto lng = tmp / "Deutsch.lng";
    std::ofstream(lng) << "[SPrompts]\nDefault small Setting zExtendedStr Item0=not read\n"
                          "[XPrompts]\nDefault small Setting zExtendedStr Item3=2.Barcode Good Read Beep\n"
                          "Default small Setting zExtendedStr Item1=\n";
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = "Corvane R";
    s->LineWidth = {20, 15};
    s->LangFile = lng.string();
    SXStartupInit(*s);
    const SXStartupBlock& b = s->SX.Startup;
    EXPECT_EQ(b.UploadPort, 1);
    EXPECT_EQ(b.DownloadPort, 1);
    EXPECT_EQ(b.BluetoothUse, 0);
    const std::string nul(1, '\0');
    EXPECT_EQ(b.ExtendedSettingLines[0].raw(), "7. Set Date/Time    " + nul);
    EXPECT_EQ(b.ExtendedSettingLines[1].raw(), std::string(21, '\0'));
    // The value has 24 characters; the first 20 stay, ending in a blank, and the NUL fills byte
    // 21.
    EXPECT_EQ(b.ExtendedSettingLines[3].raw(), "2.Barcode Good Read " + nul);
}

TEST(Defaults, UsedFlags) {
    auto s = std::make_unique<DesignerState>();
    s->FormUsed.fill(1);
    s->MenuUsed.fill(1);
    s->LookupUsed.fill(1);
    SXMenuInit(*s, 7);
    SXLookupInit(*s, 2);
    EXPECT_EQ(s->MenuUsed[7], 0);
    EXPECT_EQ(s->MenuUsed[6], 1);
    EXPECT_EQ(s->LookupUsed[2], 0);
    EXPECT_EQ(s->LookupUsed[1], 1);

    // The batch and wireless resets share these arrays, so the flags cleared above must be set
    // again before the wireless half.
    s->MenuUsed.fill(1);
    s->LookupUsed.fill(1);
    // The wireless menu reset takes no index and clears flag 0.
    WMenuInit(*s);
    WLookupInit(*s, 1);
    EXPECT_FALSE(WFormInit(*s, 4));
    EXPECT_EQ(s->MenuUsed[0], 0);
    EXPECT_EQ(s->MenuUsed[1], 1);
    EXPECT_EQ(s->LookupUsed[1], 0);
    EXPECT_EQ(s->FormUsed[4], 1) << "a wireless form reset leaves its used flag";
}

TEST(WFormInit, ReportsNoChangeAndPointsNextScreenAtTheFormItself) {
    auto s = marked("Corvane S WLAN");
    EXPECT_FALSE(WFormInit(*s, 4));
    EXPECT_EQ(s->W.Form[4].Next_Screen, 5);
    // Lookup tables have the indexes 0 to 2, so 3 stands for no table.
    EXPECT_EQ(s->W.Form[4].Lookup, 3);
    EXPECT_EQ(s->W.Form[3].Next_Screen, kMarker);
}

TEST(WMenuInit, ResetsItemsButNotTheStartFromByte) {
    auto s = marked("Corvane S WLAN");
    WMenuInit(*s);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s->W.Startup.Goto_Widget[i], 0);
    EXPECT_EQ(s->W.Startup.Number_of_Items, 0);
    EXPECT_EQ(s->W.Startup.Com_Timeout, 10);
    EXPECT_EQ(s->W.Start_From, kMarker);
}

// The indexes lie just outside their ranges: 0 to 9 for batch forms and menus, 0 to 4 for wireless
// forms, 0 to 2 for lookup tables, 0 to 7 for lines and items. Functions without a result are
// wrapped to return false so that they fit the same table.
TEST(Defaults, IndexOutOfRangeChangesNothing) {
    const std::pair<const char*, std::function<bool(DesignerState&)>> calls[] = {
        {"SXFieldInit(-1, 0)", [](DesignerState& s) { return SXFieldInit(s, -1, 0); }},
        {"SXFieldInit(10, 0)", [](DesignerState& s) { return SXFieldInit(s, 10, 0); }},
        {"SXFieldInit(0, 8)", [](DesignerState& s) { return SXFieldInit(s, 0, 8); }},
        {"SXFormInit(10)", [](DesignerState& s) { return SXFormInit(s, 10); }},
        {"SXMenuInit(-1)", [](DesignerState& s) { SXMenuInit(s, -1); return false; }},
        {"SXMenuInit(10)", [](DesignerState& s) { SXMenuInit(s, 10); return false; }},
        {"SXLookupInit(3)", [](DesignerState& s) { SXLookupInit(s, 3); return false; }},
        {"WFieldInit(5, 0)", [](DesignerState& s) { WFieldInit(s, 5, 0); return false; }},
        {"WFieldInit(0, -1)", [](DesignerState& s) { WFieldInit(s, 0, -1); return false; }},
        {"WFormInit(-1)", [](DesignerState& s) { return WFormInit(s, -1); }},
        {"WMenuItemInit(8)", [](DesignerState& s) { WMenuItemInit(s, 8); return false; }},
        {"WLookupFieldInit(3, 0)", [](DesignerState& s) { WLookupFieldInit(s, 3, 0); return false; }},
        {"WLookupFieldInit(0, 8)", [](DesignerState& s) { WLookupFieldInit(s, 0, 8); return false; }},
        {"WLookupInit(3)", [](DesignerState& s) { WLookupInit(s, 3); return false; }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        auto s = marked();
        s->FormUsed.fill(1);
        s->MenuUsed.fill(1);
        s->LookupUsed.fill(1);
        EXPECT_FALSE(call(*s));
        // ASSERT_EQ leaves the whole test at the first changed byte, so the calls further down the
        // table are then not tried.
        for (std::size_t i = 0; i < sizeof s->SX; ++i) ASSERT_EQ(bytes(&s->SX)[i], kMarker) << i;
        for (std::size_t i = 0; i < sizeof s->W; ++i) ASSERT_EQ(bytes(&s->W)[i], kMarker) << i;
        EXPECT_EQ(s->FormUsed, (std::array<std::uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(s->MenuUsed, (std::array<std::uint8_t, 10>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(s->LookupUsed, (std::array<std::uint8_t, 3>{1, 1, 1}));
    }
}

TEST(BarcodeDefaults, PackToTheBytesOfANewProject) {
    const std::uint8_t expected[23] = {0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80, 0x00, 0x18, 0x3D, 0x00,
                                       0xFF, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x44, 0x03, 0x03};
    auto s = std::make_unique<DesignerState>(); // options the batch defaults leave alone hold 0
    SXBarcodeInit(*s);
    PackSXFlags(s->SXBarcode, s->SX);
    EXPECT_EQ(std::vector<std::uint8_t>(s->SX.BarcodeBits, s->SX.BarcodeBits + 23),
              std::vector<std::uint8_t>(expected, expected + 23));

    auto w = marked("Corvane S WLAN"); // the wireless defaults set every option
    WBarcodeInit(*w);
    // The array was filled with the marker, so a 0 here shows that the defaults wrote this option.
    EXPECT_EQ(w->WBarcode[32], 0);
    EXPECT_EQ(w->WBarcode[89], 0);
    PackWFlags(w->WBarcode, w->W);
    EXPECT_EQ(std::vector<std::uint8_t>(w->W.BarcodeBits, w->W.BarcodeBits + 23),
              std::vector<std::uint8_t>(expected, expected + 23));
}

} // namespace
