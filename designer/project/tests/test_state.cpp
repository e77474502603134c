/*
 * Checks that State() follows the innermost live ScopedState: each scope starts with a blank
 * state, and its end brings back the one before it, contents included. Also checks that IsWireless
 * compares the whole terminal name, so a change of case or a trailing blank makes it false.
 */
#include "designer/project/state.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

TEST(State, ScopedStateIsFreshAndRestoresTheOuterOne) {
    DesignerState& outer = State();
    outer.PjtName = "outer";
    {
        ScopedState scope;
        DesignerState& s = State();
        EXPECT_EQ(&s, &scope.get());
        EXPECT_NE(&s, &outer);
        EXPECT_EQ(s.PjtName, "");
        EXPECT_EQ(s.TerminalType, "");
        EXPECT_EQ(s.HasFile, kFalse);
        EXPECT_EQ(s.LineWidth, (std::array<std::int16_t, 2>{0, 0}));
        EXPECT_EQ(s.PjtTree, nullptr);
        // Compares the record byte by byte, padding included; ASSERT stops at the first byte that
        // is not zero instead of reporting thousands.
        const auto* sx = reinterpret_cast<const unsigned char*>(&s.SX);
        for (std::size_t i = 0; i < sizeof s.SX; ++i) ASSERT_EQ(sx[i], 0) << i;
        {
            ScopedState inner;
            EXPECT_EQ(&State(), &inner.get());
        }
        EXPECT_EQ(&State(), &scope.get());
    }
    EXPECT_EQ(&State(), &outer);
    EXPECT_EQ(State().PjtName, "outer");
}

TEST(State, WirelessTestIsExact) {
    DesignerState s;
    for (const char* t : {"Corvane S WLAN", "Corvane R WLAN"}) {
        s.TerminalType = t;
        EXPECT_TRUE(s.IsWireless()) << t;
    }
    for (const char* t : {"Corvane S", "Corvane R", "corvane s wlan", "Corvane S WLAN ", ""}) {
        s.TerminalType = t;
        EXPECT_FALSE(s.IsWireless()) << t;
    }
}

} // namespace
