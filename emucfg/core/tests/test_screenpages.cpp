/*
 * Tests how captured host screens become pages: a capture file is built in memory, written to a
 * temporary directory and loaded, and the resulting Record and HostScreens bytes are checked.
 * Loading depends on a page key, a run of cells whose contents tell all different screens apart,
 * so the key search is tested first, against a slow search written independently here. The fixture
 * then runs the loading, failure, deletion and padding tests once for each edition, since record
 * size, row width and some reset values differ. Two closing tests cover details of a single
 * edition.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/screenpages.h"
#include "emucfg/core/tests/files.h"
#include "tests/support/TempDir.h"

namespace emucfg {
namespace {

using Cells = std::map<std::pair<int, int>, char>;   // (row, column) -> character on a blank screen

std::vector<std::uint8_t> record(const Edition& e, const Cells& cells, int fieldColumn = -1) {
    std::vector<std::uint8_t> r(e.screenSlotSize, 0);
    // Cells start after 80 bytes, and the row width depends on the edition: row 2, column 2 is at
    // 80 + 2 * 80 + 2 = 242 for VT and at 80 + 2 * 128 + 2 = 338 otherwise.
    const bool vt = e.kind == EditionKind::VT;
    for (auto [pos, ch] : cells)
        r[80 + std::size_t(pos.first) * (vt ? 80 : 128) + std::size_t(pos.second)] = std::uint8_t(ch);
    // The field list starts at 4304, far beyond the 2080 bytes of a VT record, so it must not be
    // written there.
    if (!vt && fieldColumn >= 0) {
        r[4304 + 0] = 1;             // field 1
        r[4304 + 2] = std::uint8_t(fieldColumn);
        r[4304 + 3] = 5;             // start row
        r[4304 + 16] = 0x77;         // links are not trusted
    }
    return r;
}

std::vector<std::uint8_t> captureFile(const Edition& e, const std::vector<Cells>& screens) {
    // The 20-byte file header holds the four-character version mark and zeros; the records follow
    // without gaps.
    std::vector<std::uint8_t> out(20, 0);
    std::memcpy(out.data(), e.kind == EditionKind::VT ? "V100" : "I100", 4);
    for (const auto& s : screens) {
        auto r = record(e, s);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Every candidate key position, tried in order, checked by comparing key texts through a map.
std::optional<std::vector<KeyCell>> bruteForceKey(const std::vector<KeyScreen>& screens, int n) {
    // The order matters, because the first usable candidate wins: diagonals from column 2, then
    // rows, then columns. With n = 20 a diagonal can start only on rows 2 to 4, as it has to end
    // by row 23.
    std::vector<std::vector<KeyCell>> candidates;
    for (int r = 2; r + n <= 24; ++r) candidates.push_back(KeyRun(0, r, 2, n));
    for (int r = 2; r <= 23; ++r) candidates.push_back(KeyRun(1, r, 2, n));
    for (int c = 2; c <= 23; ++c) candidates.push_back(KeyRun(2, 2, c, n));
    for (const auto& cells : candidates) {
        std::map<std::string, const KeyScreen*> seen;
        bool ok = true;
        for (const auto& s : screens) {
            std::string k;
            for (auto c : cells) k += char(s[std::size_t(c.row * 80 + c.column)]);
            auto [it, fresh] = seen.emplace(k, &s);
            // Equal key texts are allowed when the whole screens are equal, since those are
            // duplicates. Only different screens with the same text rule a candidate out.
            if (!fresh && *it->second != s) ok = false;
        }
        if (ok) return cells;
    }
    return std::nullopt;
}

KeyScreen keyScreen(const Cells& cells) {
    KeyScreen s{};
    for (auto [pos, ch] : cells) s[std::size_t(pos.first * 80 + pos.second)] = std::uint8_t(ch);
    return s;
}

TEST(PageKeyTest, FindsTheFirstKeyOfTheThreeShapes) {
    struct Case {
        const char* name;
        std::vector<Cells> screens;
        int length;
        KeyCell first;
        int shape;
    };
    // Each position is chosen so that earlier shapes miss it. Cell (4, 3) is the second cell of
    // the diagonal starting at (3, 2). Cell (20, 22) lies beyond both the 20-cell diagonals and
    // the rows, which end at column 21, so only the vertical run in column 22 finds it.
    const std::vector<Case> cases = {
        {"diagonal at its start", {{{{2, 2}, 'A'}}, {{{2, 2}, 'B'}}}, 20, {2, 2}, 0},
        {"diagonal moved down", {{{{4, 3}, 'A'}}, {{{4, 3}, 'B'}}, {{{0, 0}, 'C'}}}, 19, {3, 2}, 0},
        {"horizontal", {{{{10, 15}, 'A'}}, {{{10, 15}, 'B'}}}, 20, {10, 2}, 1},
        {"horizontal on the last row", {{{{23, 9}, 'A'}}, {{{23, 9}, 'B'}}}, 20, {23, 2}, 1},
        {"vertical", {{{{20, 22}, 'A'}}, {{{20, 22}, 'B'}}}, 20, {2, 22}, 2},
        {"vertical on the last column", {{{{7, 23}, 'A'}}, {{{7, 23}, 'B'}}}, 20, {2, 23}, 2},
        {"short key far down", {{{{9, 4}, 'A'}}, {{{9, 4}, 'B'}}}, 3, {7, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KeyScreen> screens;
        for (const auto& s : c.screens) screens.push_back(keyScreen(s));
        auto key = FindPageKey(screens, c.length);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->cells, KeyRun(c.shape, c.first.row, c.first.column, c.length));
        auto brute = bruteForceKey(screens, c.length);
        ASSERT_TRUE(brute);
        EXPECT_EQ(key->cells, *brute);
    }
}

TEST(PageKeyTest, ScreensDifferingOutsideEveryKeyPositionHaveNoKey) {
    // These cells lie above row 2, left of column 2 or right of column 23, where no candidate
    // reaches, so both screens show the same blank text at each position.
    for (KeyCell outside : {KeyCell{0, 0}, KeyCell{1, 40}, KeyCell{22, 79}, KeyCell{5, 1}}) {
        std::vector<KeyScreen> screens = {keyScreen({{{outside.row, outside.column}, 'A'}}), keyScreen({})};
        EXPECT_FALSE(FindPageKey(screens, 20)) << outside.row << "," << outside.column;
        EXPECT_FALSE(bruteForceKey(screens, 20));
    }
}

TEST(PageKeyTest, IdenticalScreensAreDuplicatesOfTheFirst) {
    std::vector<KeyScreen> screens = {keyScreen({{{2, 2}, 'A'}}), keyScreen({{{2, 2}, 'B'}}),
                                      keyScreen({{{2, 2}, 'A'}}), keyScreen({{{2, 2}, 'A'}})};
    auto key = FindPageKey(screens, 20);
    ASSERT_TRUE(key);
    // The first of a set of equal screens is never marked; only its later copies are.
    EXPECT_EQ(key->duplicate, (std::vector<bool>{false, false, true, true}));
}

class ScreenPagesTest : public testing::TestWithParam<const Edition*> {
protected:
    const Edition& ed() const { return *GetParam(); }
    bool vt() const { return ed().kind == EditionKind::VT; }
    LoadScreensResult load(const std::vector<std::uint8_t>& bytes) {
        const auto p = dir.path() / "host.SCR";
        test::writeBytes(p, bytes);
        return LoadCapturedScreens(s(), p);
    }
    ConfiguratorState& s() { return state.get(); }
    ScopedState state{ed()};
    corvane::test::TempDir dir;
};

TEST_P(ScreenPagesTest, LoadsDistinctScreensAsPages) {
    ResetScreenDefaults(s());
    s().fill(Field::PageReformat, 3);   // sizes, texts and positions stay as they were
    // The third screen equals the first in every cell, including the one outside the key, so it is
    // dropped and two pages remain.
    auto r = load(captureFile(ed(), {{{{2, 2}, 'A'}, {{0, 0}, 'x'}}, {{{2, 2}, 'B'}}, {{{2, 2}, 'A'}, {{0, 0}, 'x'}}}));
    EXPECT_EQ(r.status, LoadScreensResult::Loaded);
    EXPECT_EQ(r.pages, 2);
    EXPECT_FALSE(r.bufferFull);
    EXPECT_EQ(ScreenPageCount(s()), 2);
    EXPECT_EQ(s().byte(Field::CapturedScreensLoaded), 1);
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 0), 'A');
    // Each page has 20 key bytes, so the key of page 1 starts at index 20.
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 20), 'B');
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 1), 0);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(s().byte(Field::ScreenListA, std::size_t(k)), 2 + k);
        EXPECT_EQ(s().byte(Field::ScreenListB, std::size_t(k)), 2 + k);
    }
    EXPECT_EQ(s().byte(Field::PageReformat, 0), 3);
    EXPECT_EQ(PreviewText(s(), 0).substr(0, 4), "x   ");
    // A preview row takes 82 characters, which puts row 2, column 2 at 2 * 82 + 2 = 166. Blank
    // cells are stored as zeros but shown as spaces.
    EXPECT_EQ(PreviewText(s(), 1)[82 * 2 + 2], 'B');
    EXPECT_EQ(PreviewText(s(), 1).size(), 23u * 82u);
}

TEST_P(ScreenPagesTest, IdenticalScreensGiveOnePage) {
    auto r = load(captureFile(ed(), std::vector<Cells>(5, Cells{{{9, 9}, 'Q'}})));
    EXPECT_EQ(r.status, LoadScreensResult::Loaded);
    EXPECT_EQ(ScreenPageCount(s()), 1);
}

TEST_P(ScreenPagesTest, FailuresChangeNothing) {
    // A successful load comes first, so that the failing ones have pages and screens they could
    // damage.
    load(captureFile(ed(), {{{{2, 2}, 'A'}}, {{{2, 2}, 'B'}}}));
    const auto before = s().Record;
    const auto screens = s().HostScreens;

    auto noKey = load(captureFile(ed(), {{{{0, 0}, 'A'}}, {}}));
    EXPECT_EQ(noKey.status, LoadScreensResult::NoKey);
    EXPECT_EQ(LoadScreensMessage(ed(), noKey).text,
              "Can not find enough characteristics to differentiate the host screens.");
    EXPECT_EQ(LoadScreensMessage(ed(), noKey).caption, vt() ? "Screen" : "Error");

    auto bytes = captureFile(ed(), {{}, {}});
    // The version mark is still correct; one missing byte at the end is enough for a version
    // error.
    bytes.pop_back();
    auto version = load(bytes);
    EXPECT_EQ(version.status, LoadScreensResult::VersionError);
    EXPECT_EQ(LoadScreensMessage(ed(), version).text, "Version Error");
    EXPECT_EQ(LoadScreensMessage(ed(), version).caption, "Error");

    EXPECT_EQ(LoadCapturedScreens(s(), dir.path() / "missing.SCR").status, LoadScreensResult::NotOpened);
    EXPECT_EQ(s().Record, before);
    EXPECT_EQ(s().HostScreens, screens);
}

TEST_P(ScreenPagesTest, FiftyOneScreensFillTheBuffer) {
    std::vector<Cells> screens;
    // The characters from '0' to '0' + 50 are all different, so no screen is dropped as a
    // duplicate and the limit of 50 is really reached.
    for (int i = 0; i < 51; ++i) screens.push_back({{{2, 2}, char('0' + i)}});
    auto r = load(captureFile(ed(), screens));
    EXPECT_EQ(r.status, LoadScreensResult::Loaded);
    EXPECT_TRUE(r.bufferFull);
    EXPECT_EQ(ScreenPageCount(s()), 50);
    EXPECT_EQ(LoadScreensMessage(ed(), r).text, " Screen buffer full !! \r\n Accept at most 50 screens. ");
    EXPECT_EQ(LoadScreensMessage(ed(), r).caption, "Screen");
    // Page 49 is the last one kept, and its key begins at 49 * 20 = 980. The load still counts as
    // successful, with bufferFull set beside it.
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 49 * 20), '0' + 49);
}

TEST_P(ScreenPagesTest, ReadsAtMostOneHundredRecords) {
    // The hundred equal screens make one page. Reading the extra record would end in NoKey, as it
    // differs only at (0, 0), outside all key positions.
    std::vector<Cells> screens(100, Cells{{{2, 2}, 'A'}});
    screens.push_back({{{0, 0}, 'Z'}});   // record 101 could not be told apart, but is not read
    EXPECT_EQ(load(captureFile(ed(), screens)).status, LoadScreensResult::Loaded);
    EXPECT_EQ(ScreenPageCount(s()), 1);
}

TEST_P(ScreenPagesTest, KeyLengthComesFromTheRecordHeldToOneToTwenty) {
    for (auto [option, length] : {std::pair{0, 1}, {255, 20}, {5, 5}}) {
        s().byte(Field::ScreenOption) = std::uint8_t(option);
        EXPECT_EQ(PageKeyLength(s()), length);
        // Differ only on row 2 at column 2 + length - 1: the last cell of the diagonal.
        auto r = load(captureFile(ed(), {{{{2 + length - 1, 2 + length - 1}, 'A'}}, {}}));
        ASSERT_EQ(r.status, LoadScreensResult::Loaded) << option;
        EXPECT_EQ(s().byte(Field::PageFieldBytes, std::size_t(length - 1)), 'A');
        EXPECT_EQ(s().byte(Field::ScreenListA, std::size_t(length - 1)), 2 + length - 1);
        EXPECT_EQ(s().byte(Field::ScreenOption), option);
    }
}

TEST_P(ScreenPagesTest, DeletingMovesLaterPagesDown) {
    ResetScreenDefaults(s());
    load(captureFile(ed(), {{{{2, 2}, 'A'}}, {{{2, 2}, 'B'}}, {{{2, 2}, 'C'}}}));
    // Every page gets its own text, position and reformat value, so that each moved byte shows
    // which page it came from.
    for (int p = 0; p < 3; ++p) {
        SetTerminalLineText(s(), p, 0, std::string(1, char('a' + p)), 19);
        SetLinePosition(s(), p, 1, std::uint8_t(p + 1), std::uint8_t(p + 10));
        s().byte(Field::PageReformat, std::size_t(p)) = std::uint8_t(p);
    }
    // Pages count from 0 here, so this removes the middle one. Page 2 becomes page 1 and brings
    // its row 3, column 12 and reformat value 2 along.
    DeleteScreenPage(s(), 1);
    EXPECT_EQ(ScreenPageCount(s()), 2);
    EXPECT_EQ(s().byte(Field::CapturedScreensLoaded), vt() ? 2 : 1);
    EXPECT_EQ(TerminalLineText(s(), 0, 0), "a");
    EXPECT_EQ(TerminalLineText(s(), 1, 0), "c");
    EXPECT_EQ(LineRow(s(), 1, 1), 3);
    EXPECT_EQ(LineColumn(s(), 1, 1), 12);
    EXPECT_EQ(s().byte(Field::PageReformat, 1), 2);
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 20), 'C');
    EXPECT_EQ(PreviewText(s(), 1)[82 * 2 + 2], 'C');
    // The freed page.
    EXPECT_EQ(TerminalLineText(s(), 2, 0), "");
    // A freed line position returns to a value that depends on the edition: row 0 and column 1 for
    // VT, FF in both otherwise.
    EXPECT_EQ(LineRow(s(), 2, 1), vt() ? 0 : 0xFF);
    EXPECT_EQ(LineColumn(s(), 2, 1), vt() ? 1 : 0xFF);
    EXPECT_EQ(s().byte(Field::PageReformat, 2), 0);
    EXPECT_EQ(s().byte(Field::PageFieldBytes, 40), 0);
    auto freed = s().hostScreen(2);
    EXPECT_TRUE(std::all_of(freed.begin(), freed.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_P(ScreenPagesTest, ApplyZeroesTheBytesAfterEachText) {
    auto line = s().field(Field::TerminalScreenText).subspan(41 * 3, 41);
    std::fill(line.begin(), line.end(), std::uint8_t{'x'});
    line[4] = 0;
    auto last = s().field(Field::TerminalScreenText).subspan(41 * 23, 41);   // line 24 is left alone
    std::fill(last.begin(), last.end(), std::uint8_t{'y'});
    last[2] = 0;
    PadTerminalTexts(s());
    EXPECT_EQ(TerminalLineText(s(), 0, 3), "xxxx");
    EXPECT_TRUE(std::all_of(line.begin() + 4, line.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(last[5], 'y');
}

INSTANTIATE_TEST_SUITE_P(Editions, ScreenPagesTest, testing::Values(&Tn5250Edition(), &VtEdition()),
                         [](const auto& i) { return i.param->kind == EditionKind::VT ? "VT" : "TN"; });

TEST(ScreenPagesVtTest, ThirtyScreensOfTwoThousandEightyBytes) {
    ScopedState state(VtEdition());
    corvane::test::TempDir dir;
    std::vector<Cells> screens;
    for (int i = 0; i < 30; ++i) screens.push_back({{{2, 2}, char('A' + i)}, {{24, 79}, 'z'}});
    auto bytes = captureFile(VtEdition(), screens);
    ASSERT_EQ(bytes.size(), 20u + 30u * 2080u);
    test::writeBytes(dir.path() / "vt.SCR", bytes);
    EXPECT_EQ(LoadCapturedScreens(state.get(), dir.path() / "vt.SCR").pages, 30);
    // 80 + 24 * 80 + 79 = 2079 is the last byte of the 2080-byte slot, so a copy of only 24 rows
    // would lose it.
    EXPECT_EQ(state.get().hostScreen(29)[80 + 24 * 80 + 79], 'z');   // the 25th row is kept
}

TEST(ScreenPagesTnTest, FieldsOfAStoredScreen) {
    ScopedState state(Tn5250Edition());
    auto& s = state.get();
    auto r = record(Tn5250Edition(), {}, 12);
    // The record is copied straight into screen 0, without the loader, so the page count has to be
    // set by hand.
    std::copy(r.begin(), r.end(), s.hostScreen(0).begin());
    s.byte(Field::ScreenPageCount) = 1;
    auto fields = ScreenFields(s, 0);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].StartColumn, 12);
    SetLinePosition(s, 0, 2, 5, 12);
    EXPECT_EQ(LineField(s, 0, 2), 0);
    // A line is matched to a field by its start position. FF in both bytes matches none, and the
    // result is then empty instead of an index.
    SetLinePosition(s, 0, 2, 0xFF, 0xFF);
    EXPECT_EQ(LineField(s, 0, 2), std::nullopt);
}

} // namespace
} // namespace emucfg
