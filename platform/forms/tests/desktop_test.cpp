// The desktop helpers: screen sizes and text widths in twips, centring, window styles, bringing a
// window to the front and the tray icon's user entries.
#include "platform/forms/desktop.h"
#include "platform/forms/forms.h"
#include "platform/forms/test.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// A view that keeps each notification in the order it came, repeats included, so a test can check
// both which properties were told and how often.
struct Recorder : forms::ControlView {
    std::vector<forms::Prop> seen;
    void changed(forms::Control&, forms::Prop what) override { seen.push_back(what); }
};

TEST(Desktop, ScreenAndTextInTwipsFromTheInstalledDesktop) {
    // The arguments are the screen in pixels, then the width of a character and the height of a
    // line. At 15 twips a pixel, "abc" is 3 * 6 = 18 pixels, or 270 twips. The Screen calls answer
    // in twips, while desktop() answers in pixels.
    forms::FixedDesktop d(800, 600, 6, 14);
    forms::ScopedDesktop scope(d);
    EXPECT_EQ(forms::Screen::TextHeight(), 14 * 15);
    EXPECT_EQ(forms::Screen::Width(), 800 * 15);
    EXPECT_EQ(forms::Screen::Height(), 600 * 15);
    EXPECT_EQ(forms::Screen::TextWidth("abc"), 3 * 6 * 15);
    // Characters, not bytes.
    EXPECT_EQ(forms::desktop().textWidth("\xC3\xA9t\xC3\xA9"), 3 * 6);
}

TEST(Desktop, ScopedDesktopPutsThePreviousOneBack) {
    forms::FixedDesktop outer(1000, 700), inner(640, 480);
    // Both desktops are declared before the scopes, so they outlive the scopes that install them.
    forms::ScopedDesktop a(outer);
    {
        forms::ScopedDesktop b(inner);
        EXPECT_EQ(forms::desktop().screenWidth(), 640);
    }
    EXPECT_EQ(forms::desktop().screenWidth(), 1000);
}

TEST(Desktop, CentreOnScreenKeepsTheSize) {
    struct Case { int screenW, screenH, formW, formH, left, top; };
    // The first case works out as (15360 - 4500) / 2 = 5430 and (11520 - 3000) / 2 = 4260. A form
    // larger than the screen gets a negative corner, here -600 and -450, and is not clamped to
    // zero.
    const Case cases[] = {
        {1024, 768, 4500, 3000, (1024 * 15 - 4500) / 2, (768 * 15 - 3000) / 2},
        {640, 480, 9600, 7200, 0, 0},                       // exactly the screen
        {320, 240, 6000, 4500, (4800 - 6000) / 2, (3600 - 4500) / 2}, // larger than the screen
    };
    for (const Case& c : cases) {
        forms::FixedDesktop d(c.screenW, c.screenH);
        forms::ScopedDesktop scope(d);
        forms::Form f;
        // The starting corner differs from every expected one, so a call that moved nothing would
        // fail in each case.
        f.Move(15, 30, c.formW, c.formH);
        forms::centerOnScreen(f);
        EXPECT_EQ(f.geometry(), (forms::Rect{c.left, c.top, c.formW, c.formH})) << c.screenW;
    }
}

TEST(Desktop, WindowStyleAndBringToFrontTellTheView) {
    forms::Form f;
    Recorder view;
    f.setView(&view);
    f.setWindowStyle({true, true, true});
    f.setWindowStyle({true, true, true}); // no change: nothing told
    EXPECT_EQ(view.seen, std::vector<forms::Prop>{forms::Prop::Style});
    EXPECT_TRUE(f.windowStyle().frameless && f.windowStyle().alwaysOnTop && f.windowStyle().noActivate);

    view.seen.clear();
    // Bringing to front is a request and not a state, so a repeat is told and counted again,
    // unlike a repeated style.
    f.BringToFront();
    f.BringToFront();
    EXPECT_EQ(view.seen, (std::vector<forms::Prop>{forms::Prop::ZOrder, forms::Prop::ZOrder}));
    EXPECT_EQ(f.frontRequests(), 2);
    // Unloading resets the controls, not how the window is shown.
    forms::Load(f);
    forms::Unload(f);
    EXPECT_TRUE(f.windowStyle().frameless);
    // The view is declared after the form and so is destroyed before it; detaching it here keeps
    // the form from holding a pointer to a dead view.
    f.setView(nullptr);
}

// Has no icon at all: adding is refused and nothing is ever shown. The user entries and handlers
// come from the base class, so they can be driven without a real tray.
struct NoTray : forms::TrayIcon {
    bool available() const override { return false; }
    bool add(const std::string&, const std::string&, std::vector<forms::TrayMenuItem>) override { return false; }
    void remove() override {}
    bool shown() const override { return false; }
};

TEST(Desktop, TrayUserEntriesReachTheProgramAndStopItsExceptions) {
    // Must be alive while the handlers run, because the text of an exception stopped at a user
    // entry ends up in its errors list.
    forms::test::ScriptedServices services;
    NoTray tray;
    tray.userDblClick(); // no handler: nothing happens
    tray.userChoose(100);
    std::vector<int> chosen;
    int dbl = 0;
    tray.DblClick = [&] { ++dbl; };
    tray.MenuCommand = [&](int id) {
        // Recorded before the throw, so 200 appears in the list even though its handler fails.
        chosen.push_back(id);
        if (id == 200) throw std::runtime_error("boom");
    };
    tray.userDblClick();
    tray.userChoose(100);
    tray.userChoose(200);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(chosen, (std::vector<int>{100, 200}));
    EXPECT_EQ(services.errors, std::vector<std::string>{"boom"});
}

} // namespace
