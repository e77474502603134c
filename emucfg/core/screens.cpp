/*
 * Converts a live screen snapshot into the fixed-size record of each edition, and stored bytes
 * back into a TN record. The TN path first removes what the screen does not display, then mends
 * double-byte pairs that this cut in half, and last copies the field table without its links.
 * Converting single cells to text stands apart from the records.
 */
#include "emucfg/core/screens.h"

#include <algorithm>
#include <cstring>

#include "platform/core/codepage.h"

namespace emucfg {

namespace {

constexpr int kPlane = kTnPlaneRows * kTnPlaneColumns;

// Blanks the cells of a non-display input field, running over row ends as fields do; never past
// the plane.
void blankField(TnHostScreenRecord& rec, const FormatTableEntry& f) {
    // Row 2, column 120 with length 20 starts at 2 * 128 + 120 = 376 and clears cells 376 to 395,
    // the last 12 of them in row 3.
    const long start = static_cast<long>(f.StartRow) * kTnPlaneColumns + f.StartColumn;
    if (f.StartRow >= kTnPlaneRows || f.StartColumn >= kTnPlaneColumns) return;
    const long end = std::min<long>(start + static_cast<long>(f.length()), kPlane);
    for (long i = start; i < end; ++i) rec.Characters[i] = 0;
}

} // namespace

ShownCell CellShown(std::uint8_t half, std::uint8_t byte, int nextHalf, std::uint8_t next,
                    std::string_view singleByteCodePage, std::string_view doubleByteCodePage) {
    namespace cp = platform::codepage;
    if (half == cp::kFirstHalf && nextHalf == cp::kSecondHalf) {
        const char pair[2] = {static_cast<char>(byte), static_cast<char>(next)};
        return {cp::toUtf8(std::string_view(pair, 2), doubleByteCodePage), 2};
    }
    // Reached only by a half with no partner. It must come before the single-byte conversion,
    // which would show the half as an unrelated character.
    if (half == cp::kFirstHalf || half == cp::kSecondHalf) return {"\uFFFD", 1};
    if (byte == 0) return {" ", 1};
    const char one = static_cast<char>(byte);
    return {cp::toUtf8(std::string_view(&one, 1), singleByteCodePage), 1};
}

TnHostScreenRecord BuildTnHostScreen(const ScreenSnapshot& snap) {
    TnHostScreenRecord rec{};
    const std::size_t n = std::min<std::size_t>(snap.characters.size(), kPlane);
    std::copy_n(snap.characters.begin(), n, rec.Characters);
    const std::size_t na = std::min<std::size_t>(snap.attributes.size(), n);
    for (std::size_t i = 0; i < na; ++i)
        if (snap.attributes[i] == kNonDisplay) rec.Characters[i] = 0;
    // The attribute plane may be empty or short; this pass hides input fields from the field table
    // alone.
    for (const FormatTableEntry& f : snap.fields)
        if (f.isInput() && f.Attribute == kNonDisplay) blankField(rec, f);
    // A pair half hidden: the half left shown would read as another character with its neighbour.
    const std::size_t nh = std::min(snap.halves.size(), n);
    for (std::size_t i = 0; i + 1 < nh; ++i) {
        namespace cp = platform::codepage;
        if (snap.halves[i] != cp::kFirstHalf || snap.halves[i + 1] != cp::kSecondHalf) continue;
        // Comparing with the snapshot tells a cell that was hidden from one that was zero already.
        // If both halves were hidden, or neither, the pair stays as it is.
        const bool firstHidden = rec.Characters[i] == 0 && snap.characters[i] != 0;
        const bool secondHidden = rec.Characters[i + 1] == 0 && snap.characters[i + 1] != 0;
        if (firstHidden != secondHidden) rec.Characters[firstHidden ? i + 1 : i] = '?';
    }
    const std::size_t nf = std::min<std::size_t>(snap.fields.size(), kTnScreenFields);
    for (std::size_t i = 0; i < nf; ++i) {
        rec.Fields[i] = snap.fields[i];
        rec.Fields[i].clearLinks();
    }
    return rec;
}

VtHostScreenRecord BuildVtHostScreen(const ScreenSnapshot& snap) {
    VtHostScreenRecord rec{};
    const std::size_t n = std::min<std::size_t>(snap.characters.size(), kVtScreenCells);
    std::copy_n(snap.characters.begin(), n, rec.Characters);
    return rec;
}

TnHostScreenRecord ReadTnHostScreen(std::span<const std::uint8_t> bytes) {
    TnHostScreenRecord rec{};
    // Fewer bytes leave the rest of the record zero; extra bytes are ignored.
    std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof rec));
    for (auto& f : rec.Fields) f.clearLinks();
    return rec;
}

} // namespace emucfg
