#pragma once
// The layout check: what the Qt bridge made of a model form, measured in the widgets themselves.
// Every visible control with a caption or a fixed text (labels, buttons, check and option boxes,
// frame titles in width and height, tab captions, grid header texts, status-bar panels, the text
// of a disabled or list-style combo box) must get from Qt's own measure the room its widget has;
// every item text of a tree or list must show whole in its column or by the view's horizontal
// scroll bar; menus draw in the windows' font; and every widget must lie inside its parent and its
// window. Besides what shows, every other enabled page of each tab control and each page of a stack
// (pages at one corner of a container, one shown at a time) is shown in turn, in the widgets only,
// and put back. Link corvane_layout_check; run offscreen at 96 dpi with the windows' font
// installed (scripts/setup).
//
//   forms::Form& dlg = forms::instance<dlgX>();
//   EXPECT_LAYOUT_FITS(dlg);          // reports form, control, text, needed and available size
#include "platform/forms/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layoutcheck {

struct Problem {
    std::string form, control, text;
    std::string what;       // "text" (the caption does not fit), "outside" (the widget leaves its parent)
                            // "font" (a menu draws in another font than the windows') or "overflow"
                            // (a toolbar shows its overflow button)
    int neededW = 0, neededH = 0, availableW = 0, availableH = 0;
    std::string page;       // the tab page or stacked page it is on when that does not show now
};

// A place where a window shows something cut or outside on purpose: form and control name
// ("*" any), `what` as in Problem, why, and on which page walked ("" what shows, "*" any).
struct Allowed {
    const char* form;
    const char* control;
    const char* what;
    const char* reason;
    const char* page = "*";
};

// What the layout of `form` breaks (its window is made when it has none; it stays hidden),
// leaving out what `allowed` names and what the suite's own list names (layout_check.cpp).
std::vector<Problem> check(forms::Form& form, const std::vector<Allowed>& allowed = {});
std::string describe(const std::vector<Problem>& problems);

// Fails unless the test runs at 96 dpi in the windows' own font: other figures would make the
// check say something about another machine.
::testing::AssertionResult measuredAsShipped();
::testing::AssertionResult fits(forms::Form& form, const std::vector<Allowed>& allowed = {});

} // namespace layoutcheck

#define EXPECT_LAYOUT_FITS(...) EXPECT_TRUE(::layoutcheck::fits(__VA_ARGS__))
