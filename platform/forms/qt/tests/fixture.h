#pragma once
// Shown forms for the bridge's tests: each test gets fresh windows and the real services.
#include "platform/forms/forms.h"
#include "platform/forms/qt/bridge.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace forms_qt_tests {

using Trace = std::vector<std::string>;

class Shown : public ::testing::Test {
protected:
    void TearDown() override {
        forms::qt::closeWindows();
        QApplication::processEvents();
    }
    // Shows `f` and waits until its window is the active one.
    QWidget* show(forms::Form& f) {
        f.Show();
        QWidget* w = forms::qt::windowFor(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        QApplication::processEvents();
        return w;
    }
    static QWidget* widget(forms::Control& c) { return forms::qt::widgetFor(c); }
    // Whether Qt's keyboard focus is in the control's widget.
    static bool qtFocusIn(forms::Control& c) {
        QWidget* fw = QApplication::focusWidget();
        QWidget* w = forms::qt::widgetFor(c);
        return fw && w && (fw == w || w->isAncestorOf(fw));
    }
    forms::qt::QtServices desktop_;
};

// Records focus, validate and mouse events of a control under `name`; focus events carry " Tab"
// when the key state reports Tab down.
inline void record(forms::Control& c, const std::string& name, Trace& t) {
    auto tab = [] { return forms::GetKeyState(forms::key::Tab) < 0 ? std::string(" Tab") : std::string(); };
    c.GotFocus = [&t, name, tab] { t.push_back(name + ".GotFocus" + tab()); };
    c.LostFocus = [&t, name, tab] { t.push_back(name + ".LostFocus" + tab()); };
    c.Validate = [&t, name](bool&) { t.push_back(name + ".Validate"); };
    c.Click = [&t, name] { t.push_back(name + ".Click"); };
    c.MouseDown = [&t, name](int, int, float, float) { t.push_back(name + ".MouseDown"); };
    c.MouseUp = [&t, name](int, int, float, float) { t.push_back(name + ".MouseUp"); };
}

} // namespace forms_qt_tests
