#pragma once
// Helpers shared by the program's tests: a tray that records, a free loopback port, retyping a field.
#include <QTcpServer>

#include <string>
#include <vector>

#include "platform/forms/desktop.h"
#include "platform/forms/test.h"
#include "platform/forms/utf8.h"
#include "tests/support/FreePort.h"

namespace app_tests {

// A port nobody listens on now (the settings file cannot hold "any port").
inline quint16 freePort() { return corvane::test::freeListenPort(); }

// Replaces a field's text by typing, then leaves it with Tab.
inline void retype(forms::Form& f, forms::TextBox& box, const std::string& text) {
    forms::test::focus(box);
    box.userSetSelection(0, forms::utf8::length(box.Text()));
    if (text.empty()) box.userDelete();
    else forms::test::type(f, text);
    forms::test::tab(f);
}

// The notification area as the program sees it; the test plays the user.
struct FakeTray : forms::TrayIcon {
    bool desktopHasOne = true;
    bool isShown = false;
    std::string icon, tip;
    std::vector<forms::TrayMenuItem> menu;
    int adds = 0, removes = 0;
    bool available() const override { return desktopHasOne; }
    bool add(const std::string& iconName, const std::string& toolTip, std::vector<forms::TrayMenuItem> items) override {
        if (!desktopHasOne) return false;
        ++adds;
        isShown = true;
        icon = iconName;
        tip = toolTip;
        menu = std::move(items);
        return true;
    }
    void remove() override {
        if (isShown) ++removes;
        isShown = false;
    }
    bool shown() const override { return isShown; }
};

} // namespace app_tests
