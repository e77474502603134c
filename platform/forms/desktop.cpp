/*
 * Answers what forms ask about screen and text size through one shared pointer to the installed
 * desktop, with a fixed desktop in its place while the pointer is null. Screen turns the pixel
 * answers into twips, and centerOnScreen works from those. Tray events run the program's handlers
 * inside guarded.
 */
#include "platform/forms/desktop.h"

#include "platform/forms/form.h"
#include "platform/forms/services.h"
#include "platform/forms/utf8.h"

namespace forms {

// Counts characters, not bytes, and ignores bold: five characters at the default 7 pixels give 35.
int FixedDesktop::textWidth(std::string_view text, bool) {
    return utf8::length(text) * charWidth_;
}

namespace {
Desktop*& current() {
    static Desktop* d = nullptr;
    return d;
}
} // namespace

Desktop& desktop() {
    static FixedDesktop fallback;
    Desktop* d = current();
    return d ? *d : fallback;
}

Desktop* installDesktop(Desktop* d) {
    Desktop* old = current();
    current() = d;
    return old;
}

namespace Screen {
int Width() { return desktop().screenWidth() * TwipsPerPixel; }
int Height() { return desktop().screenHeight() * TwipsPerPixel; }
int TextWidth(std::string_view text, bool bold) { return desktop().textWidth(text, bold) * TwipsPerPixel; }
int TextHeight(bool bold) { return desktop().textHeight(bold) * TwipsPerPixel; }
} // namespace Screen

void centerOnScreen(Form& form) {
    form.Move((Screen::Width() - form.Width()) / 2, (Screen::Height() - form.Height()) / 2);
}

void TrayIcon::userDblClick() {
    guarded([&] {
        if (DblClick) {
            // Running a copy lets the handler replace or clear DblClick without destroying the
            // function being executed.
            auto handler = DblClick;
            handler();
        }
    });
}

void TrayIcon::userChoose(int id) {
    guarded([&] {
        if (MenuCommand) {
            auto handler = MenuCommand;
            handler(id);
        }
    });
}

} // namespace forms

namespace forms {

// Window styles live with the desktop helpers: only windows that float or hide need them.
void Form::setWindowStyle(WindowStyle s) {
    if (s == windowStyle_) return;
    windowStyle_ = s;
    notify(Prop::Style);
}

void Form::BringToFront() {
    ++frontRequests_;
    notify(Prop::ZOrder);
}

} // namespace forms
