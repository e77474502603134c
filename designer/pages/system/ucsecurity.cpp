#include "designer/pages/system/ucsecurity.h"

#include <algorithm>
#include <cctype>

#include "designer/pages/kit.h"
#include "designer/pages/registry.h"
#include "designer/project/state.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"

namespace designer {

namespace cp = platform::codepage;

namespace {

const char* const kItemDefaults[ucSecurity::kItems] = {
    "Settings",        "Edit Data",      "Clear Records", "Set Data/Time", "Get Program",
    "Get Lookup",      "Upload Method",  "Download Method", "Transmit Speed", "Backlight",
    "Data Deletion",   "Record Prompts", "Key Click",     "Barcode Good Read", "Waring Beep"};

// The boxes item 1 ticks and locks: items 4 and 7 to 15.
bool LockedByItem1(int index) { return index == 3 || index >= 6; }

// What the terminal keypad can type.
bool PasswordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::vector<forms::Rect> ucSecurity::Layout() {
    // Boxes 0-5 in the left column, 6-11 in the right; the hidden 12 and 14 below box 5, 13
    // below box 11.
    std::vector<forms::Rect> r;
    constexpr int top = 960, step = 420, w = 3600, h = 315;
    for (int i = 0; i < 6; ++i) r.push_back({240, top + i * step, w, h});
    for (int i = 0; i < 6; ++i) r.push_back({4200, top + i * step, w, h});
    r.push_back({240, top + 6 * step, w, h});
    r.push_back({4200, top + 6 * step, w, h});
    r.push_back({240, top + 7 * step, w, h});
    return r;
}

std::uint8_t& ucSecurity::Flag(int index) {
    SXStartupBlock& b = State().SX.Startup;
    return index < 12 ? b.SecurityFlags[index] : b.SecurityFlagsExtra[index - 12];
}

ucSecurity::ucSecurity() {
    setGeometry({0, 0, 8775, 6480});
    txtpwd.setMaxLength(kPasswordLength);
    txtpwd.setPasswordChar("*");
    for (int i = 12; i < kItems; ++i) chkSec(i).setVisible(false);
    UserControl_Initialize();

    txtpwd.KeyPress = [](int& k) {
        if (k != 8 && !(k > 0 && k < 128 && PasswordChar(static_cast<char>(k)))) k = 0;
    };
    txtpwd.Change = [this] { txtpwd_Change(); };
    txtpwd.GotFocus = [this] { txtpwd_GotFocus(); };
    chkSec.on(&forms::Control::Click, [this](int i) { chkSec_Click(i); });
    chkSec.on(&forms::Control::GotFocus, [this](int i) { chkSec_GotFocus(i); });
    chkSec.on(&forms::Control::LostFocus, [this](int i) { chkSec_LostFocus(i); });
}

void ucSecurity::BindLanguage() {
    fraSec.setCaption(LangText("Settings", "Frame Security", "Security"));
    lblpwd.setCaption(LangText("Settings", "Label Security Password", "Password (10 digits) :"));
    for (int i = 0; i < kItems; ++i)
        chkSec(i).setCaption(LangText("Settings", "Check Security Item" + std::to_string(i + 1), kItemDefaults[i]));
}

void ucSecurity::BindValue() {
    ActiveControlName.clear();
    // The text up to its first NUL, without the blanks a converted template leaves behind.
    txtpwd.setText(cp::toUtf8(forms::RTrim(State().SX.Startup.SecurityPassword.text())));
    for (int i = 0; i < kItems; ++i) chkSec(i).setValue(Flag(i) != 0 ? 1 : 0);
    RaiseUsedChange(false);
}

void ucSecurity::UserControl_Initialize() {
    for (int i = 0; i < kItems; ++i) {
        chkSec(i).setValue(0);
        chkSec(i).setEnabled(false);
    }
}

void ucSecurity::txtpwd_Change() {
    const std::string& text = txtpwd.Text();
    // A paste bypasses the key filter: keep what the keypad could have typed, at most 10.
    std::string kept;
    for (char c : text)
        if (PasswordChar(c)) kept += c;
    if (kept.size() > std::size_t(kPasswordLength)) kept.resize(kPasswordLength);
    if (kept != text) {
        txtpwd.setText(kept); // runs this handler again with the kept text
        txtpwd.setSelStart(int(kept.size()));
        if (int(kept.size()) == kPasswordLength) {
            txtpwd.setSelStart(0);
            txtpwd.setSelLength(kPasswordLength);
        }
        return;
    }

    if (forms::Trim(text).empty()) {
        UserControl_Initialize();
    } else {
        for (int i = 0; i < kItems; ++i) chkSec(i).setEnabled(true);
    }
    if (int(text.size()) == kPasswordLength) {
        txtpwd.setSelStart(0);
        txtpwd.setSelLength(kPasswordLength);
    }
    if (ActiveControlName == "txtpwd") {
        State().SX.Startup.SecurityPassword.set(text);
        State().PjtModified = 1;
        RaiseUsedChange(true);
    }
}

void ucSecurity::txtpwd_GotFocus() {
    ActiveControlName = "txtpwd";
    txtpwd.setSelStart(0);
    txtpwd.setSelLength(int(forms::Trim(txtpwd.Text()).size()));
}

void ucSecurity::chkSec_Click(int Index) {
    if (Index == 0) {
        const bool on = chkSec(0).Value() == 1;
        for (int i = 1; i < kItems; ++i) {
            if (!LockedByItem1(i)) continue;
            chkSec(i).setValue(on ? 1 : 0);
            chkSec(i).setEnabled(!on);
        }
    }
    if (ActiveControlName != "chkSec") return;
    const int value = chkSec(Index).Value() == 1 ? 1 : 0;
    std::uint8_t& flag = Flag(Index);
    // A flag above 1 from a file is shown ticked and counts as unchanged while its box is ticked.
    if ((flag != 0 ? 1 : 0) == value) return;
    flag = static_cast<std::uint8_t>(value);
    State().PjtModified = 1;
    RaiseUsedChange(true);
}

void ucSecurity::chkSec_GotFocus(int Index) {
    ActiveControlName = "chkSec";
    if (Index < kItems - 1) chkSec(Index + 1).setTabIndex(chkSec(Index).TabIndex() + 1);
}

void ucSecurity::chkSec_LostFocus(int Index) {
    // Boxes 12 to 14 are never shown, so box 11 is the last the user can reach.
    if (Index >= 11 || !chkSec(Index + 1).Enabled()) TabToProjectTree();
}

CORVANE_REGISTER_PAGE(PageId::ucSecurity, ucSecurity)

} // namespace designer
