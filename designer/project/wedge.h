#pragma once
// The keyboard wedge's packed option byte and its six working bytes.
#include <array>
#include <cstdint>

namespace designer {

// The six working bytes of the wedge option byte, in this order: numeric keypad (0/1), lock type
// (0-2), digits layout (0-2), ignore case, always locked, auto-detection (each 0/1). Kept beside
// the project record, never saved.
using WedgeOptionsBlock = std::array<std::uint8_t, 6>;

enum WedgeOption { WoNumericKeypad, WoLockType, WoDigitsLayout, WoIgnoreCase, WoAlwaysLocked, WoAutoDetection };

// 128 x auto-detection + 64 x always locked + 32 x ignore case + 8 x digits layout + 2 x lock type
// + numeric keypad, as one byte.
std::uint8_t PackWedgeOptions(const WedgeOptionsBlock& options);

// The working bytes of `packed`: bits 7, 6 and 5 the three capital-check flags, bits 3-4 the digits
// layout, bits 1-2 the lock type, bit 0 the numeric keypad.
WedgeOptionsBlock UnpackWedgeOptions(std::uint8_t packed);

} // namespace designer
