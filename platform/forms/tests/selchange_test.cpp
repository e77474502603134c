/*
 * Checks that SelChange runs when the user's selection, once clamped, differs from the current
 * one, and stays silent for setters called from code. The steps share one TextBox, so each starts
 * from the selection the step before it left.
 */
#include <gtest/gtest.h>

#include "platform/forms/forms.h"

namespace {

using namespace forms;

TEST(FormsSelChange, RaisedOnlyWhenTheUserMovesTheSelection) {
    TextBox box;
    // Eleven characters but twelve bytes in UTF-8, so a clamp that counted bytes would end at 12.
    box.setText("héllo world");
    std::vector<std::pair<int, int>> seen;
    box.SelChange = [&] { seen.push_back({box.SelStart(), box.SelLength()}); };
    struct Step {
        int start, length;
        std::pair<int, int> expected;
        bool raised;
    };
    const Step steps[] = {
        {2, 0, {2, 0}, true},     // a click
        {2, 0, {2, 0}, false},    // the same place again
        {2, 3, {2, 3}, true},     // a selection grows
        {50, 9, {11, 0}, true},   // clamped to the text (characters, not bytes)
        {11, 5, {11, 0}, false},  // clamps to where it is
    };
    for (const Step& s : steps) {
        const std::size_t before = seen.size();
        box.userSetSelection(s.start, s.length);
        EXPECT_EQ(seen.size(), before + (s.raised ? 1 : 0)) << s.start << "," << s.length;
        EXPECT_EQ((std::pair{box.SelStart(), box.SelLength()}), s.expected);
    }
    const std::size_t before = seen.size();
    box.setSelStart(3);
    box.setSelLength(2);
    box.setText("other");
    EXPECT_EQ(seen.size(), before);
}

} // namespace
