/*
 * Asks for the four numbers of the host address and returns them as dotted text. RunHostDialog
 * builds the dialog, whose constructor lays the active host's entry over the numbers kept in
 * HostAddress, then shows it modally. Valid edits go into those shared numbers as they are typed,
 * so they outlast a Cancel. OK checks the boxes, and the address is then put together from the
 * shared numbers.
 */
#include "emucfg/ui/hostdialog.h"

#include "emucfg/core/accessors.h"
#include "emucfg/core/state.h"

namespace emucfg::ui {

namespace {

// Entries lie in fixed slots of 50 bytes, so host 2 starts at byte 100.
constexpr std::size_t kHostNameWidth = 50;

// A box's text as a number from 0 to 255, or -1.
int partValue(const std::string& text) {
    // The length limit keeps the sum at 999 or less. "007" gives 7, "256" gives -1.
    if (text.empty() || text.size() > 3) return -1;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v <= 255 ? v : -1;
}

// A part of the entry read as a decimal number: its leading digits (none gives 0).
int leadingNumber(const std::string& part) {
    // "12a" gives 12. The range is not checked here: a 300 in the entry is shown as 300, and OK
    // refuses it until it is changed.
    long v = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        v = std::min<long>(v * 10 + (c - '0'), 1L << 30);
    }
    return static_cast<int>(v);
}

// The HostNames entry the dialog shows.
std::string activeEntry() {
    const ConfiguratorState& s = State();
    const std::size_t base = static_cast<std::size_t>(ActiveHost(s)) * kHostNameWidth;
    std::string out;
    for (std::size_t i = 0; i < kHostNameWidth; ++i) {
        const auto b = s.byte(Field::HostNames, base + i);
        // A zero byte ends a shorter name; a name that fills the slot has none and ends with the
        // loop.
        if (!b) break;
        out += static_cast<char>(b);
    }
    return out;
}

} // namespace

std::array<int, 4>& HostAddress() {
    static std::array<int, 4> address{};
    return address;
}

HostIpDialog::HostIpDialog(bool withLog) {
    setName("HOSTIPDLG");
    setCaption("Host IP");
    Move(0, 0, 5400, withLog ? 1800 : 1500);
    prompt_.setCaption("Please input Host IP address :");
    // Boxes are 900 apart and 660 wide: box 1 covers 1140 to 1800, and the dot before box 2 stands
    // at 2040 - 195 = 1845.
    for (int i = 0; i < 4; ++i) {
        auto& box = add<forms::TextBox>("edit" + std::to_string(201 + i), {240 + i * 900, 600, 660, 315});
        parts_[static_cast<std::size_t>(i)] = &box;
        box.setNumbersOnly(true);
        if (i > 0) {
            auto& dot = add<forms::Label>("label" + std::to_string(1 + i), {240 + i * 900 - 195, 660, 120, 255});
            dot.setCaption(".");
        }
    }
    if (withLog) {
        log_ = &add<forms::CheckBox>("check301", {240, 1140, 1800, 255});
        log_->setCaption("Save Log");
    }
    ok_.setCaption("OK");
    ok_.setDefault(true);
    cancel_.setCaption("Cancel");
    cancel_.setCancel(true);

    // The entry is split at its dots; each of its first four parts replaces the number of its
    // position; positions without a part keep the numbers of the last dialog.
    auto& address = HostAddress();
    const std::string entry = activeEntry();
    std::size_t start = 0;
    // "10.1" sets two numbers and keeps the other two. The <= lets an empty last part count, so
    // "10." sets the second number to 0, and an empty entry sets just the first to 0.
    for (int i = 0; i < 4 && start <= entry.size(); ++i) {
        const std::size_t dot = entry.find('.', start);
        address[static_cast<std::size_t>(i)] = leadingNumber(entry.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    for (int i = 0; i < 4; ++i) {
        part(i).setText(std::to_string(address[static_cast<std::size_t>(i)]));
        // Attached after the text is set, so filling the box does not run it. Invalid text is not
        // stored: an emptied box leaves the last valid number in HostAddress.
        part(i).Change = [this, i] {
            if (const int v = partValue(part(i).Text()); v >= 0) HostAddress()[static_cast<std::size_t>(i)] = v;
        };
    }
    ok_.Click = [this] { onOk(); };
    cancel_.Click = [this] {
        Result = 0;
        Hide();
    };
}

void HostIpDialog::onOk() {
    // The texts are checked, not HostAddress, which still holds the last valid number of a box
    // that now reads wrongly. On failure the dialog stays open.
    for (int i = 0; i < 4; ++i)
        if (partValue(part(i).Text()) < 0) {
            forms::MsgBox("Invalid IP Address!", forms::mb::OKOnly | forms::mb::Exclamation, "Error");
            return;
        }
    // Without the log box log_ is null and the switch stays false.
    SaveLog = log_ && log_->Value() == 1;
    Result = 1;
    Hide();
}

bool RunHostDialog(bool withLog, std::string& address, bool& saveLog) {
    saveLog = false;   // cleared at every opening
    HostIpDialog dialog(withLog);
    dialog.Show(forms::Modal);
    // Result starts at 0, so a dialog that ends without a successful OK counts as Cancel and
    // `address` is left untouched.
    const bool ok = dialog.Result == 1;
    if (ok) {
        const auto& a = HostAddress();
        address = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
                  std::to_string(a[3]);
        saveLog = dialog.SaveLog;
    }
    forms::Unload(dialog);
    return ok;
}

} // namespace emucfg::ui
