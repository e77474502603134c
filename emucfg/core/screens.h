#pragma once
// Captured host screens: the FormatTableEntry of a 5250 field, the HostScreenRecord of each edition
// (kept in the settings document and in capture files), and the snapshot of a live screen that
// the two terminal engines hand to the capture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pin.h"

namespace emucfg {

// One input field of a 5250 screen, as the format table holds it and as a captured screen stores it.
struct FormatTableEntry {
    std::uint8_t FieldNumber;
    std::uint8_t Resequence;
    std::uint8_t StartColumn;
    std::uint8_t StartRow;
    std::uint8_t Ffw1;
    std::uint8_t Ffw2;
    std::uint8_t Fcw1;
    std::uint8_t Fcw2;
    std::uint8_t Attribute;      // display attribute (7 = non-display)
    std::uint8_t reserved9[3];
    std::uint8_t Length[4];      // cells, little-endian
    std::uint8_t NextLink[4];    // in-memory links: written zero, ignored on read
    std::uint8_t PrevLink[4];

    std::uint32_t length() const {
        return Length[0] | (Length[1] << 8) | (Length[2] << 16) | (std::uint32_t(Length[3]) << 24);
    }
    void setLength(std::uint32_t n) {
        for (int i = 0; i < 4; ++i) Length[i] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    // A field the user types into: a field format word with the bypass bit (0x20) clear.
    bool isInput() const { return Ffw1 != 0 && (Ffw1 & 0x20) == 0; }
    bool isValid() const { return FieldNumber != 0 || length() != 0; }
    void clearLinks() {
        for (auto& b : NextLink) b = 0;
        for (auto& b : PrevLink) b = 0;
    }
};
static_assert(sizeof(FormatTableEntry) == 24 && alignof(FormatTableEntry) == 1);
CORVANE_PIN(FormatTableEntry, FieldNumber, 0);
CORVANE_PIN(FormatTableEntry, Resequence, 1);
CORVANE_PIN(FormatTableEntry, StartColumn, 2);
CORVANE_PIN(FormatTableEntry, StartRow, 3);
CORVANE_PIN(FormatTableEntry, Ffw1, 4);
CORVANE_PIN(FormatTableEntry, Ffw2, 5);
CORVANE_PIN(FormatTableEntry, Fcw1, 6);
CORVANE_PIN(FormatTableEntry, Fcw2, 7);
CORVANE_PIN(FormatTableEntry, Attribute, 8);
CORVANE_PIN(FormatTableEntry, reserved9, 9);
CORVANE_PIN(FormatTableEntry, Length, 12);
CORVANE_PIN(FormatTableEntry, NextLink, 16);
CORVANE_PIN(FormatTableEntry, PrevLink, 20);

inline constexpr int kTnPlaneRows = 33;
inline constexpr int kTnPlaneColumns = 128;
inline constexpr int kTnScreenFields = 255;
inline constexpr int kVtScreenCells = 2000;
inline constexpr std::uint8_t kNonDisplay = 7;

struct TnHostScreenRecord {
    std::uint8_t reserved0[80];
    std::uint8_t Characters[kTnPlaneRows * kTnPlaneColumns];   // row r, column c at r x 128 + c
    FormatTableEntry Fields[kTnScreenFields];
};
static_assert(sizeof(TnHostScreenRecord) == 10424 && alignof(TnHostScreenRecord) == 1);
CORVANE_PIN(TnHostScreenRecord, Characters, 80);
CORVANE_PIN(TnHostScreenRecord, Fields, 4304);

struct VtHostScreenRecord {
    std::uint8_t reserved0[80];
    std::uint8_t Characters[kVtScreenCells];   // 25 rows of 80
};
static_assert(sizeof(VtHostScreenRecord) == 2080 && alignof(VtHostScreenRecord) == 1);
CORVANE_PIN(VtHostScreenRecord, Characters, 80);

// A live screen as an engine sees it at the moment of a capture.
struct ScreenSnapshot {
    // The character plane, row-major (TN: 33 x 128 in PC code, 0 = empty; VT: 2,000 cells).
    std::vector<std::uint8_t> characters;
    // The display attribute of each cell, same shape (TN); may be empty.
    std::vector<std::uint8_t> attributes;
    // The format table in table order (TN).
    std::vector<FormatTableEntry> fields;
    // Same shape as the characters (TN, a host language with double-byte characters; else empty):
    // 1 and 2 on the two cells of each pair that stands whole in a row.
    std::vector<std::uint8_t> halves;
};

// Implemented by the terminal engines.
class ScreenSnapshotSource {
public:
    virtual ~ScreenSnapshotSource() = default;
    virtual ScreenSnapshot captureSnapshot() const = 0;
};

// What one cell of a terminal screen shows (UTF-8) and how many cells that takes. `half` is the
// cell's platform::codepage::CellHalf (or a screen's own mark, a cell of its own); `nextHalf` and
// `next` those of the following cell of the same row, `nextHalf` -1 when there is none. A pair (a
// first half with its second beside it) is one character over two cells in `doubleByteCodePage`; a
// half without its other half beside it (a pair cut by the row's end) is a replacement mark, never
// read with a neighbour; an empty cell is a blank; any other cell is its byte in
// `singleByteCodePage`.
struct ShownCell {
    std::string text;
    int cells;
};
ShownCell CellShown(std::uint8_t half, std::uint8_t byte, int nextHalf, std::uint8_t next,
                    std::string_view singleByteCodePage, std::string_view doubleByteCodePage);

// A TN record from a snapshot: the whole character plane, the first 255 fields with zero links.
// Cells that are not displayed (attribute 7, or inside an input field whose attribute is 7: where
// passwords are typed) are stored empty; the other half of a pair one of them cut is stored as "?".
TnHostScreenRecord BuildTnHostScreen(const ScreenSnapshot& snap);
// A VT record from a snapshot: the first 2,000 cells.
VtHostScreenRecord BuildVtHostScreen(const ScreenSnapshot& snap);

// A TN record read from stored bytes (exactly its size): the links are not trusted and read as zero.
TnHostScreenRecord ReadTnHostScreen(std::span<const std::uint8_t> bytes);

} // namespace emucfg
