#pragma once
// The pages of captured host screens: loading a capture file into pages with the page key that
// tells them apart, deleting a page, and the host position each terminal line shows.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "emucfg/core/screens.h"
#include "emucfg/core/state.h"

namespace emucfg {

inline constexpr int kKeyRows = 24;
inline constexpr int kKeyColumns = 80;
inline constexpr int kMaxPageKey = 20;
inline constexpr int kMaxCaptureRecords = 100;
inline constexpr int kTerminalLines = 24;
inline constexpr std::uint8_t kTnNoPosition = 0xFF;

// The first 24 rows of 80 characters of a screen, row-major.
using KeyScreen = std::array<std::uint8_t, kKeyRows * kKeyColumns>;
KeyScreen KeyScreenOf(const Edition& e, std::span<const std::uint8_t> record);

struct KeyCell {
    int row, column;   // 0-based
    bool operator==(const KeyCell&) const = default;
};
struct PageKey {
    std::vector<KeyCell> cells;
    std::vector<bool> duplicate;   // per screen: identical to an earlier one
};
// The cells of a run of `length` cells starting at (row, column): 0 diagonal, 1 horizontal,
// 2 vertical.
std::vector<KeyCell> KeyRun(int shape, int row, int column, int length);
// Tries the diagonal, horizontal and vertical runs at their starts in turn; nothing when no
// start tells the screens apart.
std::optional<PageKey> FindPageKey(const std::vector<KeyScreen>& screens, int length);

// The page key length to use: ScreenOption held to 1-20.
int PageKeyLength(const ConfiguratorState& s);

struct LoadScreensResult {
    enum Status { Loaded, NotOpened, VersionError, NoKey } status = NotOpened;
    int pages = 0;
    bool bufferFull = false;   // more distinct screens than pages
};
// Reads a capture file into the pages; on anything but Loaded nothing changed. Sets
// CapturedScreensLoaded to 1 on success.
LoadScreensResult LoadCapturedScreens(ConfiguratorState& s, const std::filesystem::path& path);
// The texts the page shows for a result (empty when it shows nothing).
struct ScreenMessage {
    std::string text, caption;
};
ScreenMessage LoadScreensMessage(const Edition& e, const LoadScreensResult& r);

// Deletes page p (0-based); later pages move down.
void DeleteScreenPage(ConfiguratorState& s, int page);
// Zeroes the bytes after each text of the first 23 terminal lines of every page.
void PadTerminalTexts(ConfiguratorState& s);

// A terminal line's text (line 0-23 of page 0-49).
std::string TerminalLineText(const ConfiguratorState& s, int page, int line);
void SetTerminalLineText(ConfiguratorState& s, int page, int line, const std::string& text, int maxChars);

// The host fields of a stored TN screen, up to the first whose number is 0.
std::vector<FormatTableEntry> ScreenFields(const ConfiguratorState& s, int page);
// The field (0-based entry) whose start matches the line's host position, searching the first
// 255 entries; nothing for none.
std::optional<int> LineField(const ConfiguratorState& s, int page, int line);
// TN: the field's start (or 0xFF in both for none); VT: the host row 1-24 (0 none) and column
// 1-80.
void SetLinePosition(ConfiguratorState& s, int page, int line, std::uint8_t row, std::uint8_t column);
std::uint8_t LineRow(const ConfiguratorState& s, int page, int line);
std::uint8_t LineColumn(const ConfiguratorState& s, int page, int line);

// The preview: 23 lines of 80 characters, a zero shown as a blank, each ended by CR LF.
std::string PreviewText(const ConfiguratorState& s, int page);

} // namespace emucfg
