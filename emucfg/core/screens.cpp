#include "emucfg/core/screens.h"

#include <algorithm>
#include <cstring>

namespace emucfg {

namespace {

constexpr int kPlane = kTnPlaneRows * kTnPlaneColumns;

// Blanks the cells of a non-display input field, running over row ends as fields do; never past
// the plane.
void blankField(TnHostScreenRecord& rec, const FormatTableEntry& f) {
    const long start = static_cast<long>(f.StartRow) * kTnPlaneColumns + f.StartColumn;
    if (f.StartRow >= kTnPlaneRows || f.StartColumn >= kTnPlaneColumns) return;
    const long end = std::min<long>(start + static_cast<long>(f.length()), kPlane);
    for (long i = start; i < end; ++i) rec.Characters[i] = 0;
}

} // namespace

TnHostScreenRecord BuildTnHostScreen(const ScreenSnapshot& snap) {
    TnHostScreenRecord rec{};
    const std::size_t n = std::min<std::size_t>(snap.characters.size(), kPlane);
    std::copy_n(snap.characters.begin(), n, rec.Characters);
    const std::size_t na = std::min<std::size_t>(snap.attributes.size(), n);
    for (std::size_t i = 0; i < na; ++i)
        if (snap.attributes[i] == kNonDisplay) rec.Characters[i] = 0;
    for (const FormatTableEntry& f : snap.fields)
        if (f.isInput() && f.Attribute == kNonDisplay) blankField(rec, f);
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
    std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof rec));
    for (auto& f : rec.Fields) f.clearLinks();
    return rec;
}

} // namespace emucfg
