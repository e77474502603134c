#pragma once
// The emulated 5250 display station's memory: the character and attribute planes, the cursor, the
// message line, the keyboard state and the format table of fields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emucfg/core/screens.h"
#include "platform/core/codepage.h"

namespace emucfg::tn5250 {

inline constexpr int kPlaneRows = 33;
inline constexpr int kPlaneColumns = 128;
inline constexpr int kPlaneCells = kPlaneRows * kPlaneColumns;
inline constexpr int kScreenRows = 24;
inline constexpr int kScreenColumns = 80;
inline constexpr std::size_t kMaxFields = kScreenRows * kScreenColumns;   // one per screen cell

// Display attribute bits.
inline constexpr std::uint8_t kReverse = 0x01;
inline constexpr std::uint8_t kUnderline = 0x04;
inline constexpr std::uint8_t kBlink = 0x08;
inline constexpr std::uint8_t kColumnSeparator = 0x10;
inline constexpr std::uint8_t kColourMask = 0xE0;
inline constexpr std::uint8_t kNonDisplayAttribute = 0x07;

// What a cell holds of its character, kept in a host language with double-byte characters: a
// character of its own (kSingle), the first or second half of a pair (platform::codepage::CellHalf),
// or the blank the host's shift-out or shift-in took. Marks follow reading order over the screen's
// columns, so a pair's halves may stand on two rows (its lead byte in the last column); columns past
// the screen's hold characters of their own.
inline constexpr std::uint8_t kSingle = platform::codepage::kSingle;
inline constexpr std::uint8_t kFirstHalf = platform::codepage::kFirstHalf;
inline constexpr std::uint8_t kSecondHalf = platform::codepage::kSecondHalf;
inline constexpr std::uint8_t kShiftOutCell = 3;
inline constexpr std::uint8_t kShiftInCell = 4;
inline constexpr int kMarkedCells = kPlaneRows * kScreenColumns;   // by position: row x 80 + column

// A 5250 attribute byte (0x20-0x3F) as a display attribute; any other byte gives 0.
std::uint8_t DisplayAttribute(std::uint8_t host);

struct ScreenBuffer {
    std::array<std::uint8_t, kPlaneCells> characters{};   // PC code, 0 = empty cell
    std::array<std::uint8_t, kPlaneCells> attributes{};
    int rows = kScreenRows;
    int columns = kScreenColumns;
    int cursorColumn = 0;
    int cursorRow = 0;
    std::uint8_t currentAttribute = 0;
    int messageLineRow = 23;
    std::array<std::uint8_t, kPlaneColumns> savedMessageLine{};
    std::array<std::uint8_t, kPlaneColumns> errorText{};   // NUL-terminated
    int insertCursorColumn = -1;
    int insertCursorRow = -1;
    bool keyboardLocked = true;
    bool errorShown = false;
    bool screenChanged = false;
    bool cursorToBePositioned = false;
    int pendingRead = 0;   // 0 none, 1 Read Input Fields, 2 Read MDT Fields, 3 Read MDT Alternate
    bool shiftOut = false;
    bool halfPair = false;
    std::array<std::uint8_t, 2> pair{};
    // What each screen cell holds of its character, by position (all kSingle in a single-byte host
    // language), and the marks of the saved message line.
    std::array<std::uint8_t, kMarkedCells> marks{};
    std::array<std::uint8_t, kScreenColumns> savedMessageMarks{};
    // The host's bytes of each pair, by position as the marks: its first byte on the first half's
    // cell, its second on the second's; what a reply sends for a pair, so the host gets its own
    // codes back (an unknown pair included). Meaningful only where the marks show a pair.
    std::array<std::uint8_t, kMarkedCells> hostBytes{};
    std::array<std::uint8_t, kScreenColumns> savedMessageHostBytes{};

    std::uint8_t charAt(int column, int row) const;
    std::uint8_t attributeAt(int column, int row) const;
    std::uint8_t markAt(int column, int row) const {
        return column >= 0 && row >= 0 && column < kScreenColumns && row < kPlaneRows
                   ? marks[static_cast<std::size_t>(row * kScreenColumns + column)]
                   : kSingle;
    }
    std::uint8_t hostByteAt(int column, int row) const {
        return column >= 0 && row >= 0 && column < kScreenColumns && row < kPlaneRows
                   ? hostBytes[static_cast<std::size_t>(row * kScreenColumns + column)]
                   : 0;
    }
};

inline bool InsidePlanes(int column, int row) {
    return column >= 0 && row >= 0 && column < kPlaneColumns && row < kPlaneRows;
}

// The format table: the fields in order of definition, and the current field (a copy; all zero when
// the cursor is in no field).
struct FormatTable {
    std::vector<FormatTableEntry> entries;
    FormatTableEntry current{};
};

// Field format word bits (numbered from the most significant bit in the data stream's way).
inline constexpr std::uint8_t kBypass = 0x20;
inline constexpr std::uint8_t kMdt = 0x08;
inline bool IsSignedNumeric(const FormatTableEntry& f) { return (f.Ffw1 & 0x07) == 7; }
inline constexpr std::uint8_t kFfw2MandatoryEnter = 0x08;
inline int AdjustType(const FormatTableEntry& f) { return f.Ffw2 & 0x07; }

} // namespace emucfg::tn5250
