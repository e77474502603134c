#pragma once
// HOSTIPDLG ("Host IP"): the four parts of the host address and, in the TN5250 edition, "Save Log".
// Controls: "label1" (the prompt), "edit201" to "edit204", "label2" to "label4" (the dots),
// "button1" (OK), "button2" (Cancel) and "check301" ("Save Log", TN5250 only).
#include <array>
#include <string>

#include "platform/forms/forms.h"

namespace emucfg::ui {

// The host address numbers, kept from one dialog to the next.
std::array<int, 4>& HostAddress();

class HostIpDialog : public forms::Form {
public:
    explicit HostIpDialog(bool withLog);

    int Result = 0;        // 1 OK, 0 Cancel
    bool SaveLog = false;  // the log switch, set by OK

    forms::TextBox& part(int i) { return *parts_[static_cast<std::size_t>(i)]; }
    forms::CheckBox* saveLogBox() { return log_; }

private:
    forms::Label& prompt_ = add<forms::Label>("label1", {240, 180, 3600, 255});
    std::array<forms::TextBox*, 4> parts_{};
    forms::CheckBox* log_ = nullptr;
    forms::CommandButton& ok_ = add<forms::CommandButton>("button1", {3960, 150, 1080, 345});
    forms::CommandButton& cancel_ = add<forms::CommandButton>("button2", {3960, 600, 1080, 345});
    void onOk();
};

// Runs the dialog modally over the window that has the focus. True on OK with the address text
// ("%d.%d.%d.%d") and the log switch.
bool RunHostDialog(bool withLog, std::string& address, bool& saveLog);

} // namespace emucfg::ui
