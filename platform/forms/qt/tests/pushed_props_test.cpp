// A widget made for a control shows all of the control's state: every property of forms::Prop is
// pushed when the widget is created, or is left out on purpose for the reason given here. A
// property added to forms::Prop fails this test until it is placed in one of the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/forms/qt/window.h"

namespace forms::qt {
namespace {

// Properties a new widget does not take from its control.
const std::map<Prop, const char*> kLeftOut = {
    // Tab order and tab stops live in the model's focus manager, which moves the focus itself;
    // the widgets' own tab chain is never used.
    {Prop::TabIndex, "the model keeps the tab order"},
    {Prop::TabStop, "the model keeps the tab stops"},
    // Told to a form, never to a control: the form's window applies it when it is shown.
    {Prop::WindowState, "a form's, applied by its window"},
    // Widgets are made in their container's child order, which is the stacking order already.
    {Prop::ZOrder, "creation order is the stacking order"},
    // Told to a form when its active control changes; the window syncs the focus after creating.
    {Prop::Focus, "a form's, synced by its window"},
    // Told of one toolbar button only: creation pushes the whole bar as Items.
    {Prop::ButtonState, "the whole bar is pushed as Items"},
    // Told of an append only: creation pushes the whole text.
    {Prop::TextAppended, "the whole text is pushed as Text"},
    // Not a property: the request to push everything, which is what creation does.
    {Prop::All, "the request to push everything"},
};

TEST(PushedProperties, EveryPropertyIsPushedOrLeftOutWithAReason) {
    const auto pushed = Item::pushedOnCreate();
    for (int i = 0; i <= static_cast<int>(Prop::All); ++i) {
        const Prop p = static_cast<Prop>(i);
        const bool isPushed = std::find(pushed.begin(), pushed.end(), p) != pushed.end();
        const bool isLeftOut = kLeftOut.count(p) != 0;
        EXPECT_TRUE(isPushed || isLeftOut) << "forms::Prop " << i << " is neither pushed on creation nor left out";
        EXPECT_FALSE(isPushed && isLeftOut) << "forms::Prop " << i << " is pushed and also listed as left out";
    }
}

} // namespace
} // namespace forms::qt
