#pragma once
// The run's other windows: the hidden main window, the server dialog and the received-count notice.
#include <string>

#include "platform/forms/forms.h"
#include "tools/wlanread/record.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

// The hidden window that exists for the whole run; closing it ends the run.
class MainWnd : public forms::Form {
public:
    MainWnd();
};

// The server dialog: its text tells how many records came in; Cancel ends the run.
class ProgressDlg : public forms::Form {
public:
    // The count is shown at most once per this many milliseconds: nobody reads faster, and a
    // repaint per record would cost more than the record.
    static constexpr int kRepaintMs = 50;

    ProgressDlg();
    forms::Label& lblStatus = add<forms::Label>("lblStatus", {300, 300, 4500, 600});
    forms::CommandButton& cmdCancel = add<forms::CommandButton>("cmdCancel", {1800, 1050, 1500, 405});
    // Runs while counts are being held back; off between bursts.
    forms::Timer& tmrRepaint = add<forms::Timer>("tmrRepaint");
};

// The notice of the received count while the server dialog is hidden: a light-yellow strip
// above the middle of the screen that takes no focus and goes away after 350 ms.
class NoticeWnd : public forms::Form {
public:
    static constexpr int kShowMs = 350;
    static constexpr forms::Color kBackColor = forms::RGB(255, 255, 100);

    NoticeWnd();
    // Shows "Received : %u record." sized and placed for the current screen; shown again, it
    // takes the new text and its time starts over.
    void showCount(unsigned count);

    forms::Label& lblText = add<forms::Label>("lblText");
    forms::Timer& tmrClose = add<forms::Timer>("tmrClose");
};

} // namespace ostrel
