// The wedge option byte: the packing weights, and every byte through unpack and pack.
#include <gtest/gtest.h>

#include "designer/project/wedge.h"

namespace designer {
namespace {

TEST(WedgeOptions, PackWeights) {
    struct Case { WedgeOptionsBlock options; int packed; };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 0},
        {{0, 0, 0, 0, 0, 1}, 128},
        {{1, 2, 1, 1, 0, 0}, 45}, // keypad, shift-lock, lower position, ignore case
        {{0, 0, 0, 0, 1, 0}, 64},
        {{1, 3, 3, 1, 1, 1}, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackWedgeOptions(c.options), c.packed);
        EXPECT_EQ(UnpackWedgeOptions(std::uint8_t(c.packed)), c.options) << c.packed;
    }
}

TEST(WedgeOptions, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const WedgeOptionsBlock o = UnpackWedgeOptions(std::uint8_t(b));
        EXPECT_EQ(o[WoNumericKeypad], b & 1) << b;
        EXPECT_EQ(o[WoLockType], (b >> 1) & 3) << b;
        EXPECT_EQ(o[WoDigitsLayout], (b >> 3) & 3) << b;
        EXPECT_EQ(o[WoIgnoreCase], (b >> 5) & 1) << b;
        EXPECT_EQ(o[WoAlwaysLocked], (b >> 6) & 1) << b;
        EXPECT_EQ(o[WoAutoDetection], (b >> 7) & 1) << b;
        EXPECT_EQ(PackWedgeOptions(o), b);
    }
}

} // namespace
} // namespace designer
