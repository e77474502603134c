/*
 * Turns the settings of a configurator state into an outline of readable lines.
 * BuildSettingsSummary sets up a Builder over the state, and each of its section methods returns
 * one top-level node whose descendants are attached through add(). Symbology options come from the
 * working copy SymbologyWorkBits and the other settings mostly from the record, so the working
 * copies must have been filled from the record before a summary of freshly read settings.
 * SummaryText then flattens the tree into indented text. The state is only read.
 */
#include "emucfg/core/summary.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "emucfg/core/accessors.h"
#include "emucfg/core/codenames.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "platform/core/codepage.h"

namespace emucfg {
namespace {

// Counts the terminating NUL, so a line keeps at most 99 bytes.
constexpr std::size_t kLineBuffer = 100;

// One line as the 100-character buffer holds it.
std::string line(std::string text) {
    if (text.size() > kLineBuffer - 1) text.resize(kLineBuffer - 1);
    return text;
}

// Plain substitution of the first %s, so a percent sign inside the value is not taken as a
// conversion. A pattern without %s comes back as it is, apart from the length cut.
std::string format(std::string out, std::string_view a) {
    const auto at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, a);
    return line(out);
}
// The pattern must hold exactly one int conversion. snprintf stops at the buffer's end and line()
// then makes the final cut to 99.
std::string format(const char* pattern, int n) {
    char buf[kLineBuffer + 32];
    std::snprintf(buf, sizeof buf, pattern, n);
    return line(buf);
}

// A value from a list, or its number when it lies outside the list.
std::string pick(std::initializer_list<std::string_view> names, int value) {
    // The order of the names is the meaning of the stored code. For the baud rate list, code 2
    // gives "38400 bps", while code 7 has no name and shows as "7" instead of reading past the
    // list.
    if (value >= 0 && value < int(names.size())) return std::string(names.begin()[value]);
    return std::to_string(value);
}

// Any nonzero value counts as enabled, not just 1.
std::string_view enable(int v) { return v ? "Enable" : "Disable"; }

std::string masked(std::size_t n) { return std::string(n, '*'); }

// One "*" per character of the code page: a double-byte character is one, as the user typed it.
std::string maskedText(std::string_view text) {
    // The position advances by the length of the character found there. Two double-byte characters
    // and one letter are five bytes but give three stars.
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size(); at += platform::codepage::charLen(text, at)) ++chars;
    return masked(chars);
}

// Borrows the state for the length of one summary. s must stay declared before vt, whose
// initializer reads it.
struct Builder {
    const ConfiguratorState& s;
    bool vt = s.edition.kind == EditionKind::VT;

    // Throws when the edition lacks the field, whereas text() gives an empty string. A line for a
    // field that one edition does not have must therefore stay behind a test of vt.
    int b(Field f, std::size_t i = 0) const { return s.byte(f, i); }
    std::string text(Field f) const { return s.text(f); }
    // The index is not checked; the positions used below go up to 21 of the 23 bytes.
    int sym(int byte) const { return s.SymbologyWorkBits[static_cast<std::size_t>(byte)]; }
    // Bit 0 is the lowest.
    int bit(int byte, int n) const { return (sym(byte) >> n) & 1; }
    // Both ends are included. With byte 20 holding 0x35, bits(20, 7, 4) shifts down to 3 and masks
    // with 15, giving 3, which is "Alternate" in the scan mode list.
    int bits(int byte, int hi, int lo) const { return (sym(byte) >> lo) & ((1 << (hi - lo + 1)) - 1); }

    // Every node text passes through line() here, so lines joined by hand obey the same length
    // limit as formatted ones.
    static SummaryNode node(std::string t, int depth) { return SummaryNode{line(std::move(t)), depth, {}}; }
    // The returned reference lies inside the parent's list, and growing a vector would move its
    // elements. Callers therefore finish with one child before they add its next sibling, and new
    // code should keep to that order.
    static SummaryNode& add(SummaryNode& parent, std::string t) {
        parent.children.push_back(node(std::move(t), parent.depth + 1));
        return parent.children.back();
    }

    SummaryNode information() const {
        SummaryNode n = node("Information", 0);
        // ModelName gives an empty text for a model outside the list, so the line then ends after
        // the maker's name.
        add(n, "Terminal Model : " + LoadResourceText(s, 4001) + " " + ModelName(s, ModelIndex(s)));
        add(n, format("Version : %s", LoadResourceText(s, 4002)));
        add(n, LoadResourceText(s, 4003));
        return n;
    }

    SummaryNode system() const {
        SummaryNode n = node("System", 0);
        add(n, format("Power On : %s Program", pick({"Resume", "Restart"}, b(Field::PowerOnMode))));
        add(n, format("Auto Power Off : %d seconds", AutoPowerOffSeconds(s)));
        add(n, format("Backlight : %s", pick({"Turn Off", "Turn On upon power up"}, b(Field::BacklightMode))));
        // The record counts in steps of ten seconds: a stored 6 shows as 60.
        add(n, format("Turn off if idle for %d seconds", b(Field::BacklightIdle) * 10));
        add(n, format("Download via : %s", pick({"Cradle-IR", "RS-232", "IrDA", "RF"}, b(Field::DownloadPortCode))));
        add(n, format("Baud Rate : %s", pick({"115200 bps", "57600 bps", "38400 bps", "9600 bps"}, b(Field::DownloadBaudCode))));
        add(n, format("Key Click : %s", enable(b(Field::KeyClick))));
        SummaryNode& sec = add(n, "Security");
        // Only the number of characters is shown, as for the other passwords in the summary.
        add(sec, format("Password : %s", maskedText(text(Field::MenuPassword))));
        add(sec, format("TCP/IP Settings : %s", enable(b(Field::ProtectTcpIp))));
        add(sec, format("Emulation Settings : %s", enable(b(Field::ProtectEmulation))));
        add(sec, format("Set Data & Time : %s", enable(b(Field::ProtectDateTime))));
        SummaryNode& prompts = add(n, "Prompts and Messages");
        const int model = b(Field::TerminalModel);
        const auto menu = s.field(Field::MenuTextBlock);
        // The groups give their offsets from the start of the record, while menu starts at the
        // field. Subtracting base converts one into the other.
        const std::size_t base = s.edition.field(Field::MenuTextBlock).offset;
        for (int g = 0; g < kMenuTextGroups; ++g) {
            const MenuTextGroup& group = MenuTextGroupAt(g);
            // Model 1 has its own group titles; every other model gets the large ones. The prompt
            // lines below come from the same place for both.
            SummaryNode& gn = add(prompts, std::string(model == 1 ? group.smallName : group.largeName));
            for (int k = 0; k < group.lines; ++k) {
                // Lines of a group lie one after another in slots of kMenuTextBytes. For a group
                // 20 bytes past base, the third line (k = 2) starts at 20 + 2 * kMenuTextBytes.
                // The group table must stay inside MenuTextBlock, since subspan does not test its
                // range.
                const std::size_t at = group.offset - base + std::size_t(k) * kMenuTextBytes;
                const auto slot = menu.subspan(at, kMenuTextBytes);
                // A slot filled to its last byte has no NUL, and then the whole slot is the text.
                const auto end = std::find(slot.begin(), slot.end(), std::uint8_t(0));
                add(gn, std::string(slot.begin(), end));
            }
        }
        return n;
    }

    // Two bytes describe the lengths: bit 7 of the first picks the mode, its low seven bits hold
    // one length and the whole second byte the other. Bytes 0x94 and 4 read as Max 20 and Min 4;
    // with 0x14 and 4 the same numbers become Fixed Length 1 and 2.
    void lengths(SummaryNode& parent, int first) const {
        const bool maxMin = bit(first, 7);
        SummaryNode& q = add(parent, format("Length Qualification : %s", maxMin ? "Max / Min Length" : "Fixed Length"));
        const int a = bits(first, 6, 0), c = sym(first + 1);
        add(q, format(maxMin ? "Max Length : %d" : "Fixed Length 1 : %d", a));
        add(q, format(maxMin ? "Min Length : %d" : "Fixed Length 2 : %d", c));
    }

    // The three 2 of 5 codes show the same lines but keep their options in different bytes, so the
    // caller extracts the values and passes only the position of the length pair.
    void twoOfFive(SummaryNode& n, int selection, int verify, int transmit, int lengthByte) const {
        add(n, format("Start / Stop Selection : %s", pick({"Industrial 25", "Interleave 25", "Matrix 25"}, selection)));
        add(n, format("Verify Checksum : %s", enable(verify)));
        add(n, format("Transmit Checksum : %s", enable(transmit)));
        lengths(n, lengthByte);
    }

    // Up to the advanced settings, everything is read from the working copy, so edits not yet
    // copied into the record already show. The advanced part reads the record itself.
    SummaryNode barcode() const {
        SummaryNode n = node(vt ? "Barcode" : "Bardode", 0);
        SummaryNode& reader = add(n, "Reader Settings");
        // Four bits can hold 0 to 15 but only nine modes have names; 9 and above show as numbers.
        add(reader, format("Scan Mode : %s", pick({"Auto Off", "Continuous", "Auto Power Off", "Alternate", "Momentary",
                                                   "Repeat", "Laser", "Test", "Aiming"},
                                                  bits(20, 7, 4))));
        add(reader, format("Read Redundancy : %s", pick({"None", "One time", "Two times", "Three times"}, bits(11, 3, 2))));
        // The whole byte is the time in seconds, with no scaling.
        add(reader, format("Time Out : %d sec", sym(21)));
        add(reader, format("Negative Barcode : %s", enable(bit(11, 4))));

        SummaryNode& codes = add(n, "Barcode && Parameters");
        {
            SummaryNode& c = add(codes, format("%s Code 39", enable(bit(0, 7))));
            add(c, format("Transmit Start / Stop : %s", enable(bit(5, 7))));
            add(c, format("Verify Checksum : %s", enable(bit(5, 6))));
            add(c, format("Transmit Checksum : %s", enable(bit(5, 5))));
            add(c, format("Code 39 Full ASCII : %s", enable(bit(5, 4))));
        }
        add(add(codes, format("%s Italian Pharmacode", enable(bit(0, 6)))), format("Transmit Checksum : %s", enable(bit(5, 3))));
        add(add(codes, format("%s French Pharmacode", enable(bit(0, 5)))), format("Transmit Checksum : %s", enable(bit(5, 2))));
        // Byte 6 is shared by all three codes. As an example, 0xC6 enables both checksum options
        // of Industrial 25 and sets its selection to 2 (Matrix 25), sets the Interleave 25
        // selection to 1, and leaves both checksum options of Matrix 25 disabled. The length pairs
        // start at 12, 14 and 16, followed by the MSI pair at 18.
        twoOfFive(add(codes, format("%s Industrial 25", enable(bit(0, 4)))), bits(6, 1, 0), bit(6, 7), bit(6, 6), 12);
        twoOfFive(add(codes, format("%s Interleave 25", enable(bit(0, 3)))), bits(6, 3, 2), bit(5, 1), bit(5, 0), 14);
        twoOfFive(add(codes, format("%s Matrix 25", enable(bit(0, 2)))), bits(7, 7, 6), bit(6, 5), bit(6, 4), 16);
        {
            // Bits 5 to 3 of byte 7 belong here, while its top two bits are the Matrix 25
            // selection. The four names cover every value of the two-bit field.
            SummaryNode& c = add(codes, format("%s Codabars", enable(bit(0, 1))));
            add(c, format("Start / Stop Character : %s",
                          pick({"abcd / abcd", "abcd / tn*e", "ABCD / ABCD", "ABCD / TN*E"}, bits(7, 5, 4))));
            add(c, format("Transmitting Start / Stop Character : %s", enable(bit(7, 3))));
        }
        {
            // Both checksum options are two bits wide with three names, so a stored 3 appears as
            // the number. They fill the upper half of byte 9; Plessey, UPCE and UPCA use the lower
            // half.
            SummaryNode& c = add(codes, format("%s MSI", enable(bit(2, 5))));
            add(c, format("Checksum Verification : %s",
                          pick({"Single Modulo 10", "Double Modulo 10", "Modulo 11 && 10"}, bits(9, 7, 6))));
            add(c, format("Checksum Transmission : %s",
                          pick({"Last digit not transmitted", "Transmitted", "Last 2 digits not transmitted"}, bits(9, 5, 4))));
            lengths(c, 18);
        }
        {
            SummaryNode& c = add(codes, format("%s Plessey", enable(bit(2, 4))));
            add(c, format("Convert to UK Plessey : %s", enable(bit(9, 2))));
            add(c, format("Transmit Checksum : %s", enable(bit(9, 3))));
        }
        {
            // The heading carries no state of its own because the plain code and its two addon
            // forms are switched separately.
            SummaryNode& c = add(codes, "UPCE");
            add(c, format("%s UPCE", enable(bit(1, 6))));
            add(c, format("%s UPCE Addon 2", enable(bit(1, 5))));
            add(c, format("%s UPCE Addon 5", enable(bit(1, 4))));
            add(c, format("Convert to UPCA : %s", enable(bit(9, 1))));
            // Byte 10 is divided among four codes: bits 5 and 1 for UPCE, 3 for EAN 8, 7, 6 and 2
            // for EAN 13, 4 and 0 for UPCA. No bit is spare, so moving one option collides with
            // another.
            add(c, format("Transmit Checksum : %s", enable(bit(10, 5))));
            add(c, format("Transmit System Number : %s", enable(bit(10, 1))));
        }
        {
            SummaryNode& c = add(codes, "EAN 8");
            add(c, format("%s EAN 8", enable(bit(1, 3))));
            add(c, format("%s EAN 8 Addon 2", enable(bit(1, 2))));
            add(c, format("%s EAN 8 Addon 5", enable(bit(1, 1))));
            add(c, format("Convert to EAN 13 : %s", enable(bit(11, 7))));
            add(c, format("Transmit Checksum : %s", enable(bit(10, 3))));
        }
        {
            SummaryNode& c = add(codes, "EAN 13 && UPCA");
            // One bit enables both codes, which is why it sits above the two sub-branches that
            // hold their separate options.
            add(c, format("%s EAN 13 && UPCA", enable(bit(1, 0))));
            SummaryNode& ean = add(c, "EAN 13");
            add(ean, format("%s EAN 13 Addon 2", enable(bit(2, 7))));
            add(ean, format("%s EAN 13 Addon 5", enable(bit(2, 6))));
            add(ean, format("ISBN Conversion : %s", enable(bit(10, 7))));
            add(ean, format("ISSN Conversion : %s", enable(bit(10, 6))));
            add(ean, format("Transmit Checksum : %s", enable(bit(10, 2))));
            SummaryNode& upca = add(c, "UPCA");
            add(upca, format("Convert to EAN 13 : %s", enable(bit(9, 0))));
            add(upca, format("Transmit Checksum : %s", enable(bit(10, 4))));
            add(upca, format("Transmit System Number : %s", enable(bit(10, 0))));
        }
        // Takes three neighbouring bits of byte 3 from hi downwards: 5, 4, 3 for RSS 14 and 2, 1,
        // 0 for RSS 14 Limited.
        auto rss = [&](SummaryNode& c, int hi) {
            add(c, format("Transmit Code ID : %s", enable(bit(3, hi))));
            add(c, format("Transmit Application ID : %s", enable(bit(3, hi - 1))));
            add(c, format("Transmit Check Digit : %s", enable(bit(3, hi - 2))));
        };
        rss(add(codes, format("%s RSS 14", enable(bit(3, 6)))), 5);
        rss(add(codes, format("%s RSS 14 Limited", enable(bit(2, 0)))), 2);
        // Has a single option, kept in byte 4, so it does not go through rss.
        add(add(codes, format("%s RSS 14 Expanded", enable(bit(3, 7)))), format("Transmit Code ID : %s", enable(bit(4, 7))));
        add(add(codes, format("%s Telepen", enable(bit(2, 2)))),
            bit(2, 1) ? "Original Telepen  (Numeric)" : "AIM Telepen  (Full ASCII)");
        add(codes, format("%s Code 93", enable(bit(0, 0))));
        add(codes, format("%s Code 128", enable(bit(1, 7))));

        SummaryNode& adv = add(n, "Advanced Barcode Settings");
        add(adv, format("Check Leading Code: %s", enable(b(Field::CheckLeadingCode))));
        add(adv, format("Leading Code: %s", text(Field::LeadingCode)));
        if (vt) {
            add(adv, format("Check Code Length : %s", enable(b(Field::CheckCodeLength))));
            add(adv, format("Code Length : %d", b(Field::CodeLength)));
        }
        add(adv, format("Read Partial Code : %s", enable(b(Field::ReadPartialCode))));
        add(adv, format("Start Position : %d", b(Field::PartialStart)));
        add(adv, format("Maximum Length : %d", b(Field::PartialLength)));
        add(adv, format("Add Prefix Code : %s", enable(b(Field::AddPrefix))));
        // Codes are shown as key names, at most ten of them; FormatKeyCodes lowers the limit if
        // the field is shorter.
        add(adv, format("Prefix Code : %s", FormatKeyCodes(s.field(Field::PrefixCodes), 0, 10)));
        add(adv, format("Add Suffix Code : %s", enable(b(Field::AddSuffix))));
        add(adv, format("Suffix Code : %s", FormatKeyCodes(s.field(Field::SuffixCodes), 0, 10)));
        add(adv, format("Auto Enter : %s", enable(b(Field::AutoEnter))));
        add(adv, format("Good Beep : %s", pick({"No", "One-beep", "Two-beep"}, b(Field::GoodBeep))));
        add(adv, format("Scan Control : %s",
                        pick({"Always enable after login", "Controled by ESC command"}, b(Field::ScanControl))));
        if (vt) {
            add(adv, format("Scan Enable Command : %s", FormatKeyCodes(s.field(Field::ScanEnableCommand), 0, 6)));
            add(adv, format("Scan Disable Command : %s", FormatKeyCodes(s.field(Field::ScanDisableCommand), 0, 6)));
            add(adv, format("Scan AutoEnter Command : %s", FormatKeyCodes(s.field(Field::ScanAutoEnterCommand), 0, 6)));
        }
        add(adv, format("Scan SwitchKey Name : %s", TerminalKeyName(KeyCode(s, Field::ScanSwitchKey))));
        return n;
    }

    SummaryNode wlan() const {
        SummaryNode n = node("Wireless LAN", 0);
        SummaryNode& ip = add(n, "IP");
        add(ip, format("%s DHCP Server", enable(b(Field::DhcpEnabled))));
        add(ip, format("Subnet Mask : %s", text(Field::SubnetMask)));
        add(ip, format("Gateway : %s", text(Field::Gateway)));
        add(ip, format("DNS Server : %s", text(Field::DnsServer)));
        add(ip, format("Terminal IP : %s", text(Field::TerminalIp)));
        add(ip, format("Local Name : %s", text(Field::LocalName)));
        add(ip, format("SSID : %s", text(Field::Ssid)));

        SummaryNode& sec = add(n, "Security");
        // Bit 0 selects open system, bit 1 WEP and bit 2 EAP. A value of 5 reads as open system
        // with EAP enabled and WEP disabled.
        const int bitsW = b(Field::WlanSecurityBits);
        add(sec, format("Security : %s", (bitsW & 1) ? "Open System" : "Share Key"));
        add(sec, format("%s EAP", enable((bitsW >> 2) & 1)));
        add(sec, format("EAP ID : %s", text(Field::EapId)));
        add(sec, format("EAP Password : %s", maskedText(text(Field::EapPassword))));
        add(sec, format("%s WEP Key", enable((bitsW >> 1) & 1)));
        add(sec, format("WEP Key Length : %s", WepKeyLength(s) ? "128 bits (13 bytes)" : "64 bits (5 bytes)"));
        // Keys are numbered from 0 in the settings and from 1 on screen; the active host below is
        // treated alike.
        add(sec, format("Active WEP Key %d", ActiveWepKey(s) + 1));
        // One length applies to all four keys. The stars follow from it alone, so they look the
        // same whatever the key bytes hold.
        const int keyBytes = WepKeyBytes(s);
        for (int k = 0; k < 4; ++k) {
            // One "*" for each key byte (each hexadecimal name of it is two digits and a blank).
            add(sec, format("WEP Key " + std::to_string(k + 1) + " : %s", masked(std::size_t(keyBytes))));
        }

        SummaryNode& login = add(n, "Login");
        add(login, format("Active Host IP or Name : %d", ActiveHost(s) + 1));
        const auto hosts = s.field(Field::HostNames);
        for (int h = 0; h < 5; ++h) {
            // The field is five entries of 50 bytes, so the third host (h = 2) starts at byte 100.
            // An entry without a NUL is taken at its full 50 bytes.
            const auto entry = hosts.subspan(std::size_t(h) * 50, 50);
            add(login, format("Host IP or Name : %s", std::string(entry.begin(), std::find(entry.begin(), entry.end(), 0))));
        }
        add(login, format("Telnet Port : %d", TelnetPort(s)));
        add(login, format("Login Name : %s", text(Field::LoginName)));
        if (vt) add(login, format("Name Prompt: %s", text(Field::NamePrompt)));
        add(login, format("Login Name Key : %s", TerminalKeyName(KeyCode(s, Field::LoginNameKey))));
        add(login, format("Login Password : %s", maskedText(text(Field::LoginPassword))));
        if (vt) add(login, format("Password Prompt: %s", text(Field::PasswordPrompt)));
        add(login, format("Login Password Key : %s", TerminalKeyName(KeyCode(s, Field::LoginPasswordKey))));
        add(login, format("Logout Command : %s", text(Field::LogoutCommand)));
        add(login, format("Logout Key : %s", TerminalKeyName(KeyCode(s, Field::LogoutKey))));
        if (!vt) add(login, format("Auto Sign On : %d", b(Field::AutoSignOn)));
        return n;
    }

    // Slots 0 to 9 are the digits, 10 to 35 the letters and 36 to 48 the named keys, so slot 12 is
    // "FN+C"; slot 49 keeps an empty name. The table is built on the first call and lasts for the
    // whole run, which keeps the returned view valid. Its order must match the slot numbering of
    // the key map.
    static std::string_view slotName(int slot) {
        static const std::array<std::string, kKeySlots> names = [] {
            std::array<std::string, kKeySlots> n{};
            for (int i = 0; i < 10; ++i) n[i] = "FN+" + std::to_string(i);
            for (int i = 0; i < 26; ++i) n[10 + i] = std::string("FN+") + char('A' + i);
            const char* rest[] = {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Insert", "Del", "Tab", "F11", "F12"};
            for (int i = 0; i < 13; ++i) n[36 + i] = rest[i];
            return n;
        }();
        return names[static_cast<std::size_t>(std::clamp(slot, 0, kKeySlots - 1))];
    }

    SummaryNode emulation() const {
        SummaryNode n = node("Emulation", 0);
        const int type = EmulationType(s);
        if (vt) {
            // Only type 0 has a name here; another value shows as its number.
            add(n, format("Emulation Type : %s", pick({"ANSI / VT"}, type)));
            add(n, format("Font Size : %s", pick({"Small (6x8)", "Large (8x16)"}, FontSize(s))));
            add(n, format("Case Conversion : %s", pick({"No conversion", "to lower case", "to upper case"}, CaseConversion(s))));
        } else {
            // The terminal type the host session announces for the host language.
            add(n, format("Emulation Type : %s", type >= 1 && type <= 4 ? "IBM-5555-B01" : "IBM-3179-2"));
            add(n, format("Font Size : %s", pick({"Small (6*8)", "Large (8*16)"}, FontSize(s))));
            add(n, format("Field Length If Exceed : %s", pick({"Reject", "Truncate", "Split To Next Field"}, FieldLengthIfExceed(s))));
        }
        SummaryNode& scroll = add(n, "Screen Scroll & Control");
        add(scroll, format("Halverdun : %s", pick({"None", "Icon", "20*15", "32*24"}, ViewScrollMode(s))));
        add(scroll, format("Halverdun Key : %s", TerminalKeyName(KeyCode(s, Field::ViewScrollKey))));
        add(scroll, format("Horizontal Steps : %d", b(Field::HorizontalSteps)));
        add(scroll, format("Vertical Steps : %d", b(Field::VerticalSteps)));
        add(scroll, format("View Org X : %d", b(Field::ViewOrgX)));
        add(scroll, format("View Org Y : %d", b(Field::ViewOrgY)));
        add(scroll, format("Cursor Tracking : %s", enable(b(Field::CursorTracking))));
        add(scroll, format("Trim Spaces : %s", enable(b(Field::TrimSpaces))));
        // The record stores the opposite sense: 0 means that local echo is on.
        add(scroll, format("Local Echo : %s", enable(b(Field::LocalEchoOff) == 0)));

        SummaryNode& keys = add(n, "Function Key Mapping");
        // Worked out from the record's model, not taken from s.KeyAvailability, so the list agrees
        // with the model being summarized.
        const auto available = KeyAvailabilityFor(b(Field::TerminalModel));
        for (int slot = 0; slot < kKeySlots; ++slot) {
            if (!available[static_cast<std::size_t>(slot)]) continue;
            const std::string key(slotName(slot));
            const int function = SlotFunction(s, slot);
            // Numbers from 201 up are looked up as special functions first. One the edition does
            // not know gives null and is then shown through the host key path below.
            if (const SpecialFunction* special = function >= 201 ? s.edition.special(std::uint8_t(function)) : nullptr) {
                add(keys, key + "  =>  " + std::string(special->name));
                continue;
            }
            // The name list is indexed without a range test, so SlotHostKey has to give a position
            // within the edition's host keys.
            const std::string host(s.edition.hostKeyNames[static_cast<std::size_t>(SlotHostKey(s, slot))]);
            const int modifier = SlotModifier(s, slot);
            // Modifier 0 means a plain host key, and the line then leaves out the modifier part.
            if (modifier == 0) add(keys, key + "  =>  " + host);
            else add(keys, key + "  =>  " + std::string(ModifierName(modifier)) + "  +  " + host);
        }
        if (!vt) {
            SummaryNode& msg = add(n, "Message");
            add(msg, format("Message Line Number: %d", b(Field::MessageLineNumber)));
            add(msg, format("Message Function Key: %s", TerminalKeyName(KeyCode(s, Field::MessageFunctionKey))));
            add(msg, format("Message Time Out: %d * 0.1 Sec", b(Field::MessageTimeOut)));
            add(msg, format("Exclude String: %s", text(Field::ExcludeString)));
        }
        return n;
    }

    SummaryNode screen() const {
        SummaryNode n = node("Screen", 0);
        const int pages = ScreenPageCount(s);
        const int font = FontSize(s);
        const auto texts = s.field(Field::TerminalScreenText);
        for (int p = 1; p <= pages; ++p) {
            SummaryNode& page = add(n, format("Page %2d", p));
            // The page's reformat choice picks a row from the sizes of the current font, and that
            // row decides how many lines are listed for the page.
            const TerminalScreenSize& size = TerminalScreenSizeAt(font, PageReformat(s, p, kTerminalScreenSizes));
            char buf[kLineBuffer + 64];
            // The size text is limited to 60 characters, which keeps the whole line well inside
            // buf.
            std::snprintf(buf, sizeof buf, "Reformat page %2d to %.60s", p, std::string(size.text).c_str());
            add(page, line(buf));
            add(page, format("Cursor location is specified by : %s",
                             pick({"Underline character", "Host row and column"}, CursorLocationBy(s))));
            for (int l = 0; l < size.lines; ++l) {
                SummaryNode& ln = add(page, format("Terminal Line No : %2d", l + 1));
                const std::size_t at = (std::size_t(p - 1) * 24 + std::size_t(l));
                const auto slot = texts.subspan(at * 41, 41);
                const std::string t(slot.begin(), std::find(slot.begin(), slot.end(), 0));
                // An unused line keeps its numbered heading but gets no details below it.
                if (t.empty()) continue;
                // The row and column maps share the index of the text slot. byte() tests that
                // index and throws if the map is too short.
                std::snprintf(buf, sizeof buf, "Host Row, Column : %d, %d", s.byte(Field::HostRowMap, at),
                              s.byte(Field::HostColumnMap, at));
                add(ln, line(buf));
                add(ln, format("Terminal Screen : %s", t));
            }
        }
        return n;
    }
};

} // namespace

// The first index is the font size, 0 for small and 1 for large, and the second is the stored
// reformat choice, so reordering the rows would change what saved settings mean. Both are clamped:
// font 1 with index 9 gives the last row, 30 by 8.
const TerminalScreenSize& TerminalScreenSizeAt(int fontSize, int index) {
    static const TerminalScreenSize sizes[2][kTerminalScreenSizes] = {
        {{20, 8, "20 characters *  8 lines"},
         {20, 16, "20 characters * 16 lines"},
         {20, 24, "20 characters * 24 lines"},
         {40, 8, "40 characters *  8 lines"},
         {40, 16, "40 characters * 16 lines"}},
        {{15, 4, "15 characters *  4 lines"},
         {15, 8, "15 characters *  8 lines"},
         {15, 12, "15 characters * 12 lines"},
         {30, 4, "30 characters *  4 lines"},
         {30, 8, "30 characters *  8 lines"}},
    };
    return sizes[std::clamp(fontSize, 0, 1)][std::clamp(index, 0, kTerminalScreenSizes - 1)];
}

// count is an upper limit, cut to the bytes present: asking for 10 codes of a 6-byte field
// converts 6, and an empty span converts none.
std::string FormatKeyCodes(std::span<const std::uint8_t> codes, int mode, int count) {
    std::string out;
    CodesToNames(codes, std::min<int>(count, int(codes.size())), mode, out);
    return out;
}

std::vector<SummaryNode> BuildSettingsSummary(const ConfiguratorState& s) {
    // Model 0 gives no sections at all, so callers must be ready for an empty list.
    if (s.byte(Field::TerminalModel) == 0) return {};
    const Builder b{s};
    return {b.information(), b.system(), b.barcode(), b.wlan(), b.emulation(), b.screen()};
}

// Writes each node before its children, two blanks per level, so a node at depth 2 is indented by
// four. The indent comes from the depth stored in the node, not from the recursion. An empty list
// gives an empty string.
std::string SummaryText(const std::vector<SummaryNode>& nodes) {
    std::string out;
    // A lambda cannot refer to itself by name, so it receives itself as the first argument in
    // order to recurse.
    auto put = [&](auto& self, const SummaryNode& n) -> void {
        out += std::string(std::size_t(n.depth) * 2, ' ') + n.text + "\n";
        for (const SummaryNode& c : n.children) self(self, c);
    };
    for (const SummaryNode& n : nodes) put(put, n);
    return out;
}

} // namespace emucfg
