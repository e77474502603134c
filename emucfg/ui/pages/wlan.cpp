/*
 * Lets the user edit the wireless settings of the configuration record: addresses, authentication,
 * WEP keys, telnet hosts and login data. The constructor ties the controls to record fields, and
 * its handlers write edits to the record. showFields goes the other way and fills the controls,
 * under a Filling guard that keeps those handlers from writing back. enableGroups then opens or
 * closes the controls that depend on DHCP, EAP and WEP. apply clears stale bytes behind the texts
 * before the base class does its part.
 */
#include "emucfg/ui/pages/wlan.h"

#include <algorithm>
#include <cctype>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "platform/core/codepage.h"
#include "platform/forms/cells.h"

namespace emucfg::ui {
namespace {

// One of these bytes is kept for the closing zero, so a host name typed here takes at most 49.
constexpr std::size_t kHostEntry = 50;
// The distance between keys in the record, not a key's length: the longest key uses 13 bytes. The
// key with index 2 starts at byte 32.
constexpr std::size_t kWepKeyBytes = 16;

// Bit 0 selects Open System over Share Key, bit 1 is WEP and bit 2 is EAP.
int bits() { return State().byte(Field::WlanSecurityBits); }
// Takes a bit position, while the tests on bits() use masks: setBit(2, ...) goes with bits() & 4.
// The other bits keep their values.
void setBit(int bit, bool on) {
    auto& b = State().byte(Field::WlanSecurityBits);
    b = std::uint8_t(on ? (b | (1 << bit)) : (b & ~(1 << bit)));
}

// Zero bytes after a field's text up to the field's end.
void padWithZeros(std::span<std::uint8_t> f) {
    // If the text fills the field, find returns the end and nothing is written. Otherwise what an
    // older, longer text left behind the first zero is cleared.
    auto end = std::find(f.begin(), f.end(), std::uint8_t(0));
    std::fill(end, f.end(), std::uint8_t(0));
}

} // namespace

// The edition is read once here, so captions, visible controls and prompt bindings stay those of
// the edition in use when the page was made.
WlanPage::WlanPage() : vt_(State().edition.kind == EditionKind::VT) {
    check301.setCaption("Enable DHCP Server");
    label201.setCaption("Subnet Mask :");
    label202.setCaption("Gateway :");
    label203.setCaption("DNS Server :");
    label204.setCaption("Terminal IP :");
    label205.setCaption("Local Name :");
    label206.setCaption("SSID :");
    check302.setCaption("EAP");
    label215.setCaption("Identity :");
    label216.setCaption("Password :");
    edit216.setPasswordChar("*");
    frameAuth.setCaption("Authentication");
    radio601.setCaption("Share Key");
    radio602.setCaption("Open System");
    check303.setCaption("WEP");
    label401.setCaption("Key Length :");
    fillCombo(combo401, {"64 bits (5 bytes)", "128 bits (13 bytes)"});
    frameKeys.setCaption("Keys");
    // Builds one row for each key. With i = 2 the row is at y = 780 and holds label209, edit209
    // and radio605. The handlers capture i by value because they run after the loop has ended.
    for (int i = 0; i < 4; ++i) {
        const int y = 240 + i * 270;
        add<forms::Label>("label" + std::to_string(207 + i), {120, y + 15, 600, 255}, &frameKeys).setCaption("Key " + std::to_string(i + 1) + ":");
        auto& key = add<GridTextBox>("edit" + std::to_string(207 + i), {720, y, 2640, 270}, &frameKeys);
        keys_[std::size_t(i)] = &key;
        key.Changed = [this, i] { keyEdited(i); };
        auto& radio = add<forms::OptionButton>("radio" + std::to_string(603 + i), {3480, y + 15, 900, 255}, &frameKeys);
        radio.setCaption("Active");
        active_[std::size_t(i)] = &radio;
        radio.Click = [this, i] { if (!filling()) st().byte(Field::ActiveWepKey) = std::uint8_t(i); };
    }
    label211.setCaption("Host IP or Name :");
    combo211.setStyle(forms::ComboBox::DropDownCombo);
    combo211.setMaxBytes(int(kHostEntry) - 1);
    label212.setCaption("Telnet Port :");
    label213.setCaption(vt_ ? "Username" : "Login Name :");
    label214.setCaption(vt_ ? "Password :" : "Login Password :");
    edit214.setPasswordChar("*");
    label217.setCaption(vt_ ? "Logout " : "Logout Command :");
    for (auto* l : {&label402, &label403, &label404}) l->setCaption(vt_ ? "Key" : "Key :");
    fillKeyCombo(combo402);
    fillKeyCombo(combo403);
    fillKeyCombo(combo404);
    label219.setCaption("Prompt");
    label220.setCaption("Prompt");
    check304.setCaption(vt_ ? "Auto SignOn" : "Auto Sign On");
    label218.setCaption("Keep Alive ");
    label218b.setCaption("(minutes) ");
    button500.setCaption("Reset");
    // The TN5250 edition has the logout controls but does not use them, nor the prompts.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&label217, &edit217, &label404, &combo404}) {
        c->setVisible(vt_);
        c->setEnabled(vt_);
    }
    // Outside the VT edition the prompts are hidden here and neither bound nor filled further
    // down.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&label219, &edit219, &label220, &edit220}) c->setVisible(vt_);

    bindCheck(check301, Field::DhcpEnabled, [this] { enableGroups(); });
    bindText(edit201, Field::SubnetMask, 23);
    bindText(edit202, Field::Gateway, 23);
    bindText(edit203, Field::DnsServer, 23);
    bindText(edit204, Field::TerminalIp, 23);
    bindText(edit205, Field::LocalName, 19);
    bindText(edit206, Field::Ssid, 19);
    check302.Click = [this] {
        if (filling()) return;
        setBit(2, check302.Value() == 1);
        enableGroups();
    };
    bindText(edit215, Field::EapId, 32);
    bindText(edit216, Field::EapPassword, 32);
    radio601.Click = [this] { if (!filling()) setBit(0, false); };
    radio602.Click = [this] { if (!filling()) setBit(0, true); };
    check303.Click = [this] {
        if (filling()) return;
        setBit(1, check303.Value() == 1);
        enableGroups();
    };
    combo401.Click = [this] {
        // Choosing the length already set changes nothing, so the key boxes are not set up again.
        if (filling() || combo401.ListIndex() < 0 || combo401.ListIndex() == WepKeyLength(st())) return;
        st().byte(Field::WepKeyLength) = std::uint8_t(combo401.ListIndex());
        showKeys();
    };
    combo211.Click = [this] {
        if (filling() || combo211.ListIndex() < 0) return;
        // This also decides which entry later typing overwrites, as the Change handler below takes
        // its host from ActiveHost.
        st().byte(Field::ActiveHost) = std::uint8_t(combo211.ListIndex());
    };
    combo211.Change = [this] {
        if (filling()) return;
        const int host = ActiveHost(st());
        // Whole characters only: the entry is what the list shows again.
        const std::string text = platform::codepage::fromUtf8(forms::cells::front(combo211.Text(), int(kHostEntry) - 1));
        auto entry = st().field(Field::HostNames).subspan(std::size_t(host) * kHostEntry, kHostEntry);
        // Clearing first keeps the tail of a longer name out: "host" written straight over
        // "as400.example" would read "host0.example".
        std::fill(entry.begin(), entry.end(), std::uint8_t(0));
        std::copy(text.begin(), text.end(), entry.begin());
        // Both calls below alter the combo, and without the guard its own handlers could run again
        // from inside this one.
        Filling f(*this);
        // The list gets the stored bytes converted back, so it shows what the record really holds.
        combo211.setList(host, platform::codepage::toUtf8(text));
        combo211.setListIndex(host); // the typed text stays the selected host's
    };
    // A number, held to the two bytes it is stored in; anything else stores 0.
    bindNumber(edit212, {0, 65535, 0, 0, false}, [](int v) { SetTelnetPort(State(), v); });
    bindText(edit213, Field::LoginName, 19);
    bindText(edit214, Field::LoginPassword, 19);
    bindText(edit217, Field::LogoutCommand, 9);
    // Besides storing a code, these combos claim the key in the key map, so two functions cannot
    // hold the same key. Code 0 means that no key is chosen.
    bindKeyCombo(combo402, kNameKey, Field::LoginNameKey);
    bindKeyCombo(combo403, kPasswordKey, Field::LoginPasswordKey);
    bindKeyCombo(combo404, kExitKey, Field::LogoutKey);
    if (vt_) {
        // The number is the longest text accepted: with 13, "User name please:" becomes "User name
        // ple".
        bindText(edit219, Field::NamePrompt, 13);
        bindText(edit220, Field::PasswordPrompt, 13);
    }
    bindCheck(check304, Field::AutoSignOn);
    // The value is stored in a single byte, so the upper limit of 255 keeps the cast from losing
    // anything.
    bindNumber(edit218, {0, 255, 0, 0, true}, [](int v) { State().byte(Field::WlanOption) = std::uint8_t(v); });
    button500.Click = [this] {
        ResetWlanDefaults(st());
        // The controls do not follow the record by themselves, so they are filled again after the
        // reset.
        showFields();
    };
}

void WlanPage::enableGroups() {
    const bool dhcp = st().byte(Field::DhcpEnabled) != 0;
    // Disabling a box only stops input; the address in the record stays and is there again when
    // DHCP is switched off.
    for (auto* e : {&edit201, &edit202, &edit203, &edit204}) e->setEnabled(!dhcp);
    const bool eap = bits() & 4, wep = bits() & 2;
    edit215.setEnabled(eap);
    edit216.setEnabled(eap);
    combo401.setEnabled(wep);
    for (int i = 0; i < 4; ++i) {
        keys_[std::size_t(i)]->setEnabled(wep);
        active_[std::size_t(i)]->setEnabled(wep);
    }
}

void WlanPage::showKeys() {
    const int n = WepKeyBytes(st());
    for (int i = 0; i < 4; ++i) {
        GridTextBox& key = *keys_[std::size_t(i)];
        // The target fetches its bytes from State() whenever it is asked, rather than holding on
        // to a span. The length n, 5 or 13, is fixed at this point, so showKeys has to run again
        // after the key length changes.
        key.setTarget({[i] { return State().field(Field::WepKeys).subspan(std::size_t(i) * kWepKeyBytes, kWepKeyBytes); },
                       kGridHex, n, true, [n] { return n; }});
        key.showCodes();
    }
}

void WlanPage::keyEdited(int i) {
    // Bytes beyond the key's length, and 13 to 15, are written 0.
    auto key = st().field(Field::WepKeys).subspan(std::size_t(i) * kWepKeyBytes, kWepKeyBytes);
    // Clears bytes 5 to 15 at 64 bits and 13 to 15 at 128 bits. The key length must not exceed 16,
    // or the start would lie past the end.
    std::fill(key.begin() + WepKeyBytes(st()), key.end(), std::uint8_t(0));
}

void WlanPage::showHosts() {
    // Clear and setListIndex must not reach the combo's handlers, which would store a passing
    // state as the user's choice or text.
    Filling f(*this);
    const auto hosts = st().field(Field::HostNames);
    combo211.Clear();
    for (int h = 0; h < 5; ++h) {
        const auto entry = hosts.subspan(std::size_t(h) * kHostEntry, kHostEntry);
        // The text ends at the first zero; an entry without one is taken at its full 50 bytes.
        combo211.AddItem(platform::codepage::toUtf8(std::string(entry.begin(), std::find(entry.begin(), entry.end(), 0))));
    }
    // A value above 4 is shown and stored as 0.
    if (st().byte(Field::ActiveHost) > 4) st().byte(Field::ActiveHost) = 0;
    combo211.setListIndex(st().byte(Field::ActiveHost));
}

void WlanPage::showFields() {
    // Covers the whole refill, so that setting a control here is not taken for an edit by the
    // user.
    Filling f(*this);
    const ConfiguratorState& s = st();
    showCheck(check301, Field::DhcpEnabled);
    showText(edit201, Field::SubnetMask);
    showText(edit202, Field::Gateway);
    showText(edit203, Field::DnsServer);
    showText(edit204, Field::TerminalIp);
    showText(edit205, Field::LocalName);
    showText(edit206, Field::Ssid);
    ((bits() & 1) ? radio602 : radio601).setValue(true);
    check302.setValue((bits() & 4) ? 1 : 0);
    showText(edit215, Field::EapId);
    showText(edit216, Field::EapPassword);
    check303.setValue((bits() & 2) ? 1 : 0);
    showCombo(combo401, Field::WepKeyLength, WepKeyLength(s));
    showKeys();
    active_[std::size_t(ActiveWepKey(s))]->setValue(true);
    showHosts();
    edit212.setText(std::to_string(TelnetPort(s)));
    showText(edit213, Field::LoginName);
    showText(edit214, Field::LoginPassword);
    showCombo(combo402, Field::LoginNameKey, KeyCode(s, Field::LoginNameKey));
    showCombo(combo403, Field::LoginPasswordKey, KeyCode(s, Field::LoginPasswordKey));
    showCombo(combo404, Field::LogoutKey, KeyCode(s, Field::LogoutKey));
    showText(edit217, Field::LogoutCommand);
    if (vt_) {
        showText(edit219, Field::NamePrompt);
        showText(edit220, Field::PasswordPrompt);
    }
    edit218.setText(std::to_string(s.byte(Field::WlanOption)));
    showCheck(check304, Field::AutoSignOn);
    // The check boxes were set while filling, when their handlers return early, so the enabled
    // states have to be brought up to date here.
    enableGroups();
}

void WlanPage::apply() {
    ConfiguratorState& s = st();
    for (Field f : {Field::SubnetMask, Field::Gateway, Field::DnsServer, Field::TerminalIp, Field::LocalName, Field::Ssid,
                    Field::EapId, Field::EapPassword, Field::LoginName, Field::LoginPassword, Field::LogoutCommand})
        padWithZeros(s.field(f));
    // Of the five host entries only the active one is padded; the others are left as they are.
    padWithZeros(s.field(Field::HostNames).subspan(std::size_t(ActiveHost(s)) * kHostEntry, kHostEntry));
    EmuPage::apply();
}

namespace {
// Constructed during static initialization, which registers the page without a call from
// elsewhere. The factory makes a new page each time it is called.
const detail::SheetPageRegistrar registerWlan(SheetPageId::Wlan, [] { return std::make_unique<WlanPage>(); });
} // namespace

} // namespace emucfg::ui
