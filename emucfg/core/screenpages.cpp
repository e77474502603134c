/*
 * Turns the records of a capture file into numbered pages inside the configurator state, and picks
 * a few cells whose bytes tell those pages apart. Loading reduces each record to a 24 x 80 grid,
 * searches for a key over all the grids, and only then overwrites the stored pages, key bytes and
 * key positions. The other functions edit or read single pages and lines. A page number indexes
 * several parallel fields, so removing a page has to shift them together.
 */
#include "emucfg/core/screenpages.h"

#include <algorithm>
#include <cstring>

#include "emucfg/core/accessors.h"
#include "emucfg/core/capture.h"
#include "platform/core/codepage.h"

namespace emucfg {
namespace {

// Key runs begin at 0-based row 2 and column 2, so the top two rows and the left two columns never
// take part in a key.
constexpr int kFirstKeyRow = 2;
constexpr int kFirstKeyColumn = 2;
constexpr int kLastHorizontalRow = 23;
constexpr int kLastVerticalColumn = 23;
constexpr int kPreviewLines = 23;

bool isVt(const ConfiguratorState& s) { return s.edition.kind == EditionKind::VT; }

std::size_t lineIndex(int page, int line) { return std::size_t(page) * kTerminalLines + std::size_t(line); }

std::span<std::uint8_t> lineText(ConfiguratorState& s, int page, int line) {
    const std::size_t width = s.field(Field::TerminalScreenText).size() / (kHostScreenSlots * kTerminalLines);
    return s.field(Field::TerminalScreenText).subspan(lineIndex(page, line) * width, width);
}

// The start positions of a shape in the order they are tried.
std::vector<std::pair<int, int>> starts(int shape, int length) {
    std::vector<std::pair<int, int>> out;
    // The diagonal's range of starts shrinks with the length: at length 20 it tries rows 2 to 4,
    // since 4 + 20 = 24 still fits, while at length 1 it tries rows 2 to 23.
    if (shape == 0)
        for (int r = kFirstKeyRow; r + length <= kKeyRows && kFirstKeyColumn + length <= kKeyColumns; ++r)
            out.emplace_back(r, kFirstKeyColumn);
    else if (shape == 1)
        for (int r = kFirstKeyRow; r <= kLastHorizontalRow; ++r) out.emplace_back(r, kFirstKeyColumn);
    else
        for (int c = kFirstKeyColumn; c <= kLastVerticalColumn; ++c)
            if (kFirstKeyRow + length <= kKeyRows) out.emplace_back(kFirstKeyRow, c);
    return out;
}

} // namespace

KeyScreen KeyScreenOf(const Edition& e, std::span<const std::uint8_t> record) {
    KeyScreen out{};
    const bool vt = e.kind == EditionKind::VT;
    // The editions differ in row stride. Row 1, column 0 is byte 80 + 128 = 208 of a TN record but
    // 80 + 80 = 160 of a VT one; TN columns 80 to 127 are left out of the grid.
    const std::size_t plane = vt ? offsetof(VtHostScreenRecord, Characters) : offsetof(TnHostScreenRecord, Characters);
    const std::size_t stride = vt ? kKeyColumns : kTnPlaneColumns;
    for (int r = 0; r < kKeyRows; ++r)
        for (int c = 0; c < kKeyColumns; ++c) {
            const std::size_t at = plane + std::size_t(r) * stride + std::size_t(c);
            out[std::size_t(r * kKeyColumns + c)] = at < record.size() ? record[at] : 0;
        }
    return out;
}

std::vector<KeyCell> KeyRun(int shape, int row, int column, int length) {
    std::vector<KeyCell> cells;
    // No bounds are checked here; the starts FindPageKey passes in keep the cells inside the grid.
    // From (2, 2) with length 3 the diagonal gives (2, 2), (3, 3), (4, 4).
    for (int i = 0; i < length; ++i)
        cells.push_back({row + (shape != 1 ? i : 0), column + (shape != 2 ? i : 0)});
    return cells;
}

// For each start, takes the key bytes of every screen and compares them pairwise. Equal keys are
// acceptable only if the whole grids are equal too; a differing pair rejects the start and the
// search moves on. With no screens or a single one there is no pair to fail, so the first diagonal
// start wins.
std::optional<PageKey> FindPageKey(const std::vector<KeyScreen>& screens, int length) {
    length = std::clamp(length, 1, kMaxPageKey);
    for (int shape = 0; shape < 3; ++shape)
        for (auto [row, column] : starts(shape, length)) {
            PageKey key{KeyRun(shape, row, column, length), std::vector<bool>(screens.size(), false)};
            auto keyOf = [&](const KeyScreen& s) {
                // Entries past the run's length stay zero in every key, so comparing whole arrays
                // compares just the cells of the run.
                std::array<std::uint8_t, kMaxPageKey> k{};
                for (std::size_t i = 0; i < key.cells.size(); ++i)
                    k[i] = s[std::size_t(key.cells[i].row * kKeyColumns + key.cells[i].column)];
                return k;
            };
            std::vector<std::array<std::uint8_t, kMaxPageKey>> keys;
            for (const auto& s : screens) keys.push_back(keyOf(s));
            bool failed = false;
            for (std::size_t a = 0; a < screens.size() && !failed; ++a)
                for (std::size_t b = a + 1; b < screens.size(); ++b) {
                    if (keys[a] != keys[b]) continue;
                    if (screens[a] != screens[b]) {
                        failed = true;
                        break;
                    }
                    // Only the later screen is marked, so the first of a group of equal screens
                    // remains as the one that gets a page.
                    key.duplicate[b] = true;
                }
            if (!failed) return key;
        }
    return std::nullopt;
}

int PageKeyLength(const ConfiguratorState& s) { return std::clamp(ScreenOption(s), 1, kMaxPageKey); }

LoadScreensResult LoadCapturedScreens(ConfiguratorState& s, const std::filesystem::path& path) {
    LoadScreensResult result;
    const CaptureReadResult read = ReadCaptureFile(path, s.edition, kMaxCaptureRecords);
    if (read.status == CaptureReadResult::CannotOpen) return result;
    if (read.status == CaptureReadResult::VersionError) {
        result.status = LoadScreensResult::VersionError;
        return result;
    }
    std::vector<KeyScreen> screens;
    for (const auto& rec : read.screens) screens.push_back(KeyScreenOf(s.edition, rec));
    const int length = PageKeyLength(s);
    const std::optional<PageKey> key = FindPageKey(screens, length);
    if (!key) {
        result.status = LoadScreensResult::NoKey;
        return result;
    }
    // The failing returns all lie above this point, and the old pages are wiped only once a key
    // exists. Moving this up would lose them on a failed load.
    std::fill(s.HostScreens.begin(), s.HostScreens.end(), std::uint8_t{0});
    s.fill(Field::PageFieldBytes, 0);
    int pages = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // Tested before the capacity check: duplicates that follow a full set of pages must not
        // count as overflow.
        if (key->duplicate[i]) continue;
        if (pages == kHostScreenSlots) {
            result.bufferFull = true;
            break;
        }
        auto slot = s.hostScreen(pages);
        if (isVt(s)) {
            std::copy(read.screens[i].begin(), read.screens[i].end(), slot.begin());
        } else {
            const TnHostScreenRecord rec = ReadTnHostScreen(read.screens[i]);
            std::memcpy(slot.data(), &rec, sizeof rec);
        }
        for (int k = 0; k < length; ++k) {
            const KeyCell& c = key->cells[std::size_t(k)];
            // Each page owns 20 bytes whatever the key length: k = 5 of page 3 is at 3 * 20 + 5 =
            // 65. The bytes after a shorter key stay zero from the fill above.
            s.byte(Field::PageFieldBytes, std::size_t(pages * kMaxPageKey + k)) =
                screens[i][std::size_t(c.row * kKeyColumns + c.column)];
        }
        ++pages;
    }
    s.fill(Field::ScreenListA, 0);
    s.fill(Field::ScreenListB, 0);
    for (int k = 0; k < length; ++k) {
        s.byte(Field::ScreenListA, std::size_t(k)) = std::uint8_t(key->cells[std::size_t(k)].row);
        s.byte(Field::ScreenListB, std::size_t(k)) = std::uint8_t(key->cells[std::size_t(k)].column);
    }
    s.byte(Field::ScreenPageCount) = std::uint8_t(pages);
    s.byte(Field::CapturedScreensLoaded) = 1;
    result.status = LoadScreensResult::Loaded;
    result.pages = pages;
    return result;
}

ScreenMessage LoadScreensMessage(const Edition& e, const LoadScreensResult& r) {
    switch (r.status) {
    case LoadScreensResult::VersionError:
        return {"Version Error", "Error"};
    case LoadScreensResult::NoKey:
        return {"Can not find enough characteristics to differentiate the host screens.",
                e.kind == EditionKind::VT ? "Screen" : "Error"};
    case LoadScreensResult::Loaded:
        if (r.bufferFull)
            return {" Screen buffer full !! \r\n Accept at most " + std::to_string(kHostScreenSlots) + " screens. ",
                    "Screen"};
        return {};
    default:
        return {};
    }
}

// Copies the later pages one slot down, then resets the slot left over at the end. With 3 pages,
// deleting page 0 copies slots 1 and 2 onto 0 and 1 and clears slot 2; deleting the last page
// copies nothing. The key positions in ScreenListA and ScreenListB stay, since removing a page
// cannot make two others alike.
void DeleteScreenPage(ConfiguratorState& s, int page) {
    const int count = ScreenPageCount(s);
    if (page < 0 || page >= count) return;
    const std::size_t slot = s.edition.screenSlotSize;
    const std::size_t textWidth = lineText(s, 0, 0).size();
    auto moveDown = [&](Field f, std::size_t per) {
        auto b = s.field(f);
        // Source and destination can overlap; std::copy allows this because the destination begins
        // before the source.
        std::copy(b.begin() + std::ptrdiff_t((page + 1) * per), b.begin() + std::ptrdiff_t(count * per),
                  b.begin() + std::ptrdiff_t(page * per));
    };
    std::copy(s.HostScreens.begin() + std::ptrdiff_t((page + 1) * slot),
              s.HostScreens.begin() + std::ptrdiff_t(count * slot),
              s.HostScreens.begin() + std::ptrdiff_t(page * slot));
    moveDown(Field::TerminalScreenText, kTerminalLines * textWidth);
    moveDown(Field::HostColumnMap, kTerminalLines);
    moveDown(Field::HostRowMap, kTerminalLines);
    moveDown(Field::PageFieldBytes, kMaxPageKey);
    moveDown(Field::PageReformat, 1);
    const int freed = count - 1;
    auto screen = s.hostScreen(freed);
    std::fill(screen.begin(), screen.end(), std::uint8_t{0});
    const bool vt = isVt(s);
    for (int l = 0; l < kTerminalLines; ++l) {
        auto t = lineText(s, freed, l);
        std::fill(t.begin(), t.end(), std::uint8_t{0});
        // TN's "none" is 0xFF in both; VT counts from 1 with row 0 for none.
        s.byte(Field::HostColumnMap, lineIndex(freed, l)) = vt ? 1 : kTnNoPosition;
        s.byte(Field::HostRowMap, lineIndex(freed, l)) = vt ? 0 : kTnNoPosition;
    }
    for (int k = 0; k < kMaxPageKey; ++k) s.byte(Field::PageFieldBytes, std::size_t(freed * kMaxPageKey + k)) = 0;
    s.byte(Field::PageReformat, std::size_t(freed)) = 0;
    s.byte(Field::ScreenPageCount) = std::uint8_t(count - 1);
    // On VT the flag takes the remaining count, reaching 0 with the last page gone; TN leaves it
    // unchanged.
    if (vt) s.byte(Field::CapturedScreensLoaded) = std::uint8_t(count - 1);
}

void PadTerminalTexts(ConfiguratorState& s) {
    for (int p = 0; p < kHostScreenSlots; ++p)
        for (int l = 0; l < kPreviewLines; ++l) {
            auto t = lineText(s, p, l);
            auto end = std::find(t.begin(), t.end(), std::uint8_t{0});
            std::fill(end, t.end(), std::uint8_t{0});
        }
}

std::string TerminalLineText(const ConfiguratorState& s, int page, int line) {
    auto t = lineText(const_cast<ConfiguratorState&>(s), page, line);
    auto end = std::find(t.begin(), t.end(), std::uint8_t{0});
    return std::string(t.begin(), end);
}

void SetTerminalLineText(ConfiguratorState& s, int page, int line, const std::string& text, int maxChars) {
    auto t = lineText(s, page, line);
    // maxChars counts bytes, and a negative value stores an empty text. One byte of the width is
    // held back so that the text ends in a zero, which TerminalLineText and PadTerminalTexts look
    // for.
    const std::size_t n = std::min({text.size(), std::size_t(std::max(maxChars, 0)), t.size() - 1});
    std::fill(t.begin(), t.end(), std::uint8_t{0});
    std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), t.begin());
}

std::vector<FormatTableEntry> ScreenFields(const ConfiguratorState& s, int page) {
    std::vector<FormatTableEntry> out;
    if (isVt(s) || page < 0 || page >= kHostScreenSlots) return out;
    const TnHostScreenRecord rec = ReadTnHostScreen(s.hostScreen(page));
    for (const auto& f : rec.Fields) {
        if (f.FieldNumber == 0) break;
        out.push_back(f);
    }
    return out;
}

std::optional<int> LineField(const ConfiguratorState& s, int page, int line) {
    if (isVt(s) || page < 0 || page >= kHostScreenSlots) return std::nullopt;
    const TnHostScreenRecord rec = ReadTnHostScreen(s.hostScreen(page));
    const std::uint8_t row = LineRow(s, page, line), column = LineColumn(s, page, line);
    // Both coordinates must match and the lowest entry wins. Unlike ScreenFields, the search does
    // not stop at a field number of 0.
    for (int i = 0; i < kTnScreenFields; ++i)
        if (rec.Fields[i].StartColumn == column && rec.Fields[i].StartRow == row) return i;
    return std::nullopt;
}

void SetLinePosition(ConfiguratorState& s, int page, int line, std::uint8_t row, std::uint8_t column) {
    s.byte(Field::HostRowMap, lineIndex(page, line)) = row;
    s.byte(Field::HostColumnMap, lineIndex(page, line)) = column;
}
std::uint8_t LineRow(const ConfiguratorState& s, int page, int line) {
    return s.byte(Field::HostRowMap, lineIndex(page, line));
}
std::uint8_t LineColumn(const ConfiguratorState& s, int page, int line) {
    return s.byte(Field::HostColumnMap, lineIndex(page, line));
}

std::string PreviewText(const ConfiguratorState& s, int page) {
    KeyScreen screen{};
    if (page >= 0 && page < ScreenPageCount(s)) screen = KeyScreenOf(s.edition, s.hostScreen(page));
    std::string out;
    for (int r = 0; r < kPreviewLines; ++r) {
        for (int c = 0; c < kKeyColumns; ++c) {
            const std::uint8_t b = screen[std::size_t(r * kKeyColumns + c)];
            // Control bytes become blanks too, so a stored CR or LF cannot break the line layout.
            if (b < 0x20 || b == 0x7F) {
                out += ' ';
            } else if (b < 0x80) {
                out += char(b);
            } else {
                // One character per cell, so caret positions count cells.
                const std::string u = platform::codepage::toUtf8(std::string(1, char(b)));
                out += u.empty() ? std::string("?") : u;
            }
        }
        out += "\r\n";
    }
    return out;
}

} // namespace emucfg
