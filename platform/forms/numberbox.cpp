/*
 * Turns the digits in a text box into a number within a rule's range and keeps box and stored
 * value in step. Each change of a bound box passes its text through one pure function, whose
 * result either replaces the text, which raises Change again, or goes to the store callback.
 * Losing the focus runs the same function as no longer typing, which fills in what typing had left
 * unfinished.
 */
#include "platform/forms/numberbox.h"

#include <algorithm>

namespace forms {

NumberResult ApplyNumberRule(const std::string& text, const NumberRule& rule, bool typing) {
    if (text.empty()) return {rule.onEmpty, !typing && rule.showEmpty, std::to_string(rule.onEmpty)};
    if (!std::all_of(text.begin(), text.end(), [](char c) { return IsDigitChar(c); }))
        return {rule.onBad, true, std::to_string(rule.onBad)};
    // Long runs of digits are above any maximum.
    const std::string trimmed = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // More than nine digits become 2^40, beyond any int maximum, so stoll never sees a number it
    // can't hold.
    const long long v = trimmed.size() > 9 ? (1LL << 40) : (trimmed.empty() ? 0 : std::stoll(trimmed));
    if (v > rule.max && rule.aboveIsBad) return {rule.onBad, true, std::to_string(rule.onBad)};
    const int value = int(std::min<long long>(v, rule.max));
    // A first 0 typed into an emptied box waits for the digits after it.
    if (value < rule.min) return {rule.onBad, !typing, std::to_string(rule.onBad)};
    const std::string shown = std::to_string(value);
    // Leading zeros go even while typing: with range 0 to 255, "007" is shown as "7" and "300" as
    // "255".
    return {value, shown != text, shown};
}

namespace {

void show(TextBox& box, const std::string& text) {
    box.setText(text); // its Change runs the rule again on the text shown
    box.setSelStart(int(text.size()));
}

} // namespace

void BindNumberBox(TextBox& box, NumberRule rule, std::function<void(int)> store, std::function<bool()> skip) {
    box.setNumbersOnly(true);
    box.Change = [&box, rule, store, skip] {
        if (skip && skip()) return;
        const NumberResult r = ApplyNumberRule(box.Text(), rule, box.hasFocus());
        // Nothing is stored here, since the Change raised by the new text does it. This settles
        // only if onBad and onEmpty lie within min and max.
        if (r.replace) return show(box, r.text);
        if (store) store(r.value);
    };
    // The capture copies the earlier handler before the assignment overwrites it.
    box.LostFocus = [&box, rule, skip, before = box.LostFocus] {
        if (!(skip && skip())) SettleNumberBox(box, rule);
        if (before) before();
    };
}

void SettleNumberBox(TextBox& box, const NumberRule& rule) {
    const NumberResult r = ApplyNumberRule(box.Text(), rule, false);
    if (r.replace) show(box, r.text);
}

bool TypingIntoEmpty(const TextBox& box) { return box.Text().empty() && box.hasFocus(); }

void SettleWhenLeftEmpty(TextBox& box) {
    box.LostFocus = [&box, before = box.LostFocus] {
        if (box.Text().empty() && box.Change) {
            auto change = box.Change; // the handler may replace itself while it runs
            change();
        }
        if (before) before();
    };
}

} // namespace forms
