/*
 * Gives the windows their fixed look and runs the notice's show-and-hide cycle. Both timers begin
 * switched off: the dialog's gets only its interval here, while the notice's is armed by showCount
 * and disarmed by its own tick. Sizes are worked out in pixels and turned into twips only when
 * handed to Move.
 */
#include "tools/wlanread/app/windows.h"

#include "platform/forms/desktop.h"

#include <algorithm>

namespace ostrel {

MainWnd::MainWnd() {
    setName("MainWnd");
    setCaption(kCaption);
}

ProgressDlg::ProgressDlg() {
    setName("ProgressDlg");
    setCaption(kCaption);
    setGeometry({0, 0, 5100, 1905});
    lblStatus.setCaption("Wait for connecting...");
    lblStatus.setAlignment(forms::Align::Center);
    cmdCancel.setCaption("&Cancel");
    cmdCancel.setCancel(true);
    tmrRepaint.setEnabled(false);
    tmrRepaint.setInterval(kRepaintMs);
}

NoticeWnd::NoticeWnd() {
    setName("NoticeWnd");
    setWindowStyle({.frameless = true, .alwaysOnTop = true, .noActivate = true});
    setBackColor(kBackColor);
    lblText.setBackColor(kBackColor);
    lblText.setForeColor(forms::color::Black);
    lblText.setAlignment(forms::Align::Center);
    tmrClose.setEnabled(false);
    // Switching the timer off first makes it one-shot; otherwise it would go on ticking while the
    // notice is hidden.
    tmrClose.Tick = [this] {
        tmrClose.setEnabled(false);
        Hide();
    };
}

void NoticeWnd::showCount(unsigned count) {
    const std::string text = receivedText(count);
    const int screenW = forms::desktop().screenWidth();
    const int screenH = forms::desktop().screenHeight();
    const int width = forms::desktop().textWidth(text) + 40;
    // A text 160 pixels wide gives a 200 pixel strip, which on a 1920 pixel screen starts at 860.
    const int left = (screenW - width) / 2;
    const int top = screenH / 2 - 50;
    constexpr int height = 40;
    Move(left * forms::TwipsPerPixel, top * forms::TwipsPerPixel, width * forms::TwipsPerPixel,
         height * forms::TwipsPerPixel);
    // One line, centred both ways.
    const int line = std::min(height, forms::desktop().textHeight());
    lblText.Move(0, (height - line) / 2 * forms::TwipsPerPixel, width * forms::TwipsPerPixel, line * forms::TwipsPerPixel);
    lblText.setCaption(text);
    // The time starts over with every count.
    tmrClose.setEnabled(false);
    tmrClose.setInterval(0);
    tmrClose.setInterval(kShowMs);
    tmrClose.setEnabled(true);
    Show();
}

} // namespace ostrel
