#pragma once
// Whole-number boxes held to a range. While the user types in a box, an emptied entry, or one still
// below the minimum (a first 0), stays as typed, so the next digit is the value; meanwhile the box
// stands for its default. When the focus leaves the box, or OK reads it (SettleNumberBox), the box
// shows the value it stands for.
#include "platform/forms/controls.h"

#include <functional>
#include <string>

namespace forms {

struct NumberRule {
    int min = 0, max = 255;
    int onEmpty = 0;          // what an empty box stands for
    int onBad = 0;            // what an entry below the minimum becomes
    bool showEmpty = true;    // a settled empty box shows onEmpty (false: it stays empty)
    bool aboveIsBad = false;  // an entry above the maximum becomes onBad instead of the maximum
};

struct NumberResult {
    int value;         // what the box stands for
    bool replace;      // the box must show `text`
    std::string text;
};

// The rule over a box's text (digits; anything else counts as below the minimum). `typing`: the user
// is still in the box, so an empty or below-minimum entry is left as it is.
NumberResult ApplyNumberRule(const std::string& text, const NumberRule& rule, bool typing = false);

// Makes `box` a number box: digits only; on every change the rule runs (as typing while the box
// holds the focus) and `store` gets the value, except while `skip` answers true (a page filling its
// boxes). When the focus leaves the box, it is settled before an earlier LostFocus handler runs.
void BindNumberBox(TextBox& box, NumberRule rule, std::function<void(int)> store, std::function<bool()> skip = {});

// Shows what a bound box stands for, as when the focus leaves it; OK calls it before reading.
void SettleNumberBox(TextBox& box, const NumberRule& rule);

// For a number box with a rule of its own: true while the user types in the emptied box, which the
// rule then leaves empty.
bool TypingIntoEmpty(const TextBox& box);
// When the focus leaves such a box empty, its Change runs once more, no longer typing, so that its
// rule shows what an empty box stands for; then the box's earlier LostFocus handler runs.
void SettleWhenLeftEmpty(TextBox& box);

} // namespace forms
