#pragma once
// A form with a few controls whose handlers write what ran into one trace.
#include "platform/forms/test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace forms_tests {

using Trace = std::vector<std::string>;

// Records the events of a control under `name` ("A.Change", "A.GotFocus Tab", ...). Focus events
// carry " Tab" when GetKeyState reports Tab down at that moment.
inline void record(forms::Control& c, const std::string& name, Trace& t) {
    auto tab = [] { return forms::GetKeyState(forms::key::Tab) < 0 ? std::string(" Tab") : std::string(); };
    c.GotFocus = [&t, name, tab] { t.push_back(name + ".GotFocus" + tab()); };
    c.LostFocus = [&t, name, tab] { t.push_back(name + ".LostFocus" + tab()); };
    c.Validate = [&t, name, tab](bool&) { t.push_back(name + ".Validate" + tab()); };
    c.Click = [&t, name] { t.push_back(name + ".Click"); };
    c.MouseDown = [&t, name](int, int, float, float) { t.push_back(name + ".MouseDown"); };
    c.MouseUp = [&t, name](int, int, float, float) { t.push_back(name + ".MouseUp"); };
}

} // namespace forms_tests
