/*
 * Converts the wedge options between six working bytes and one packed byte, by weighted sum and by
 * repeated subtraction. The sum can be undone only while each working byte stays in its range.
 */
#include "designer/project/wedge.h"

namespace designer {

std::uint8_t PackWedgeOptions(const WedgeOptionsBlock& o) {
    return static_cast<std::uint8_t>(128 * o[WoAutoDetection] + 64 * o[WoAlwaysLocked] + 32 * o[WoIgnoreCase] +
                                     8 * o[WoDigitsLayout] + 2 * o[WoLockType] + o[WoNumericKeypad]);
}

WedgeOptionsBlock UnpackWedgeOptions(std::uint8_t packed) {
    WedgeOptionsBlock o{};
    int v = packed;
    // Takes the weight off `v` if it still fits, so the calls must run from the highest weight
    // down. 179 leaves 51, 19, 3 and 1: auto-detection, ignore case, digits layout 2, lock type 1,
    // keypad 1.
    auto take = [&v](int weight) {
        if (v < weight) return false;
        v -= weight;
        return true;
    };
    if (take(128)) o[WoAutoDetection] = 1;
    if (take(64)) o[WoAlwaysLocked] = 1;
    if (take(32)) o[WoIgnoreCase] = 1;
    if (take(16)) o[WoDigitsLayout] = 2;
    if (take(8)) o[WoDigitsLayout] = std::uint8_t(o[WoDigitsLayout] + 1);
    if (take(4)) o[WoLockType] = 2;
    if (take(2)) o[WoLockType] = std::uint8_t(o[WoLockType] + 1);
    o[WoNumericKeypad] = std::uint8_t(v);
    return o;
}

} // namespace designer
