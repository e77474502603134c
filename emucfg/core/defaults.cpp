/*
 * Puts the settings record, the barcode working copies and the host screens into their default
 * state, one section at a time. The full reset clears the record, stores the version tag and the
 * model, and then runs the section resets, which also work on their own. Sections that hold
 * special keys release them through the key map code, and the key map reset reserves again
 * whatever the record still names. Menu texts are chosen by edition, model, group and line from a
 * table of built-in strings.
 */
#include "emucfg/core/defaults.h"

#include <algorithm>
#include <array>
#include <vector>

#include "emucfg/core/keymap.h"

namespace emucfg {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each row gives a group's record offset, its slots, the lines in its caption, its two text widths
// and its two captions. The groups lie end to end at 41 bytes a slot: 82 + 4 * 41 = 246, where the
// second one starts. Changing a slot count therefore moves every later offset.
constexpr std::array<MenuTextGroup, kMenuTextGroups> kGroups{{
    {82, 4, 2, 12, 15, "Main Menu (12*2)", "Main Menu (15*2)"},
    {246, 8, 8, 16, 20, "Utilities (16*8)", "Utilities (20*8)"},
    {574, 8, 8, 16, 20, "TCP / IP Settings (16*8)", "TCP / IP Settings (20*8)"},
    {902, 8, 8, 16, 20, "Emulation Settings (16*8)", "Emulation Settings (20*8)"},
    {1230, 4, 4, 16, 20, "Backlight (16*4)", "Backlight (20*4)"},
    {1394, 4, 4, 12, 15, "Halverdun (12*4)", "Halverdun (15*4)"},
    {1558, 4, 4, 12, 15, "Download Port (12*4)", "Download Port (15*4)"},
    {1722, 4, 4, 12, 15, "Battery Voltage (12*4)", "Battery Voltage (15*4)"},
    {1886, 4, 4, 12, 15, "Connecting (12*4)", "Connecting (15*4)"},
    {2050, 4, 4, 12, 15, "Download Messages (12*4)", "Download Messages (15*4)"},
    {2214, 8, 7, 16, 20, "Error Messages (16*7)", "Error Messages (20*7)"},
    {2542, 8, 6, 16, 20, "Miscellaneous (16*6)", "Miscellaneous (20*6)"},
}};

using Texts = std::vector<std::string_view>;

// Default texts per group: [group] = {model 1, model 2}; the lists' third block equals model 2's.
// Slots after the last text are blank.
const std::array<std::array<Texts, 2>, kMenuTextGroups>& defaultTexts() {
    // Rows are found by the same group number as in `kGroups`, so both tables must keep the same
    // order. The views point at string literals and never expire.
    static const std::array<std::array<Texts, 2>, kMenuTextGroups> t{{
        {Texts{"1. Telnet", "2. Utilities"}, Texts{"1. Telnet", "2. Utilities"}},
        {Texts{"1.TCP/IP Setting", "2.Emulation para", "3.Reader Test", "4.Backlight", "5.Batt. Voltage",
               "6.Set Date/Time", "7.Baud rate", "8.Download"},
         Texts{"1.TCP/IP Settings", "2.Emulation settings", "3.Reader Test", "4.Backlight",
               "5.Battery Voltage", "6.Set Date & Time", "7.Baud rate", "8.Download"}},
        {Texts{"1. Subnet Mask", "2. Gateway", "3. DHCP Server", "4. SSID", "5. Terminal IP",
               "6. Host IP/Name", "7. Telnet Port", "8. View Settings"},
         Texts{"1. Subnet Mask", "2. Default Gateway", "3. DHCP Server", "4. SSID", "5. Terminal IP",
               "6. Host IP or Name", "7. Telnet Port", "8. View Settings"}},
        {Texts{"1.Host Language", "2.Login Name", "3.Login Password", "4.Halverdun", "5.H scroll steps",
               "6.V scroll steps", "7.Cursor Track"},
         Texts{"1. Host Language", "2. Login Name", "3. Login Password", "4. Halverdun",
               "5. Hori scroll steps", "6. Vert scroll steps", "7. Cursor Tracking"}},
        {Texts{"Turn OFF backlit", "Turn ON  backlit", "Backlit off if", "idle for _0 sec."},
         Texts{"Turn OFF backlight", "Turn ON  backlight", "Turn baclight off if", "idle for _0 seconds."}},
        {Texts{"1. None", "2. Icon", "3. 20x15", "4. 32x24"}, Texts{"1. None", "2. Icon", "3. 20x15", "4. 32x24"}},
        {Texts{"1.Via Cradle", "2.Via RS-232", "3.Via IrDA", "4.Via RF"},
         Texts{"1.Via Cradle-IR", "2.Via RS-232", "3.Via IrDA", "4.Via RF"}},
        {Texts{"Batt Voltage", "", "Main:", "Backup:"}, Texts{"Battery Voltage", "", "Main:", "Backup:"}},
        {Texts{"Connecting..", "", "Press ESC to", "cancel."}, Texts{"Connecting...", "", "Press ESC to", "cancel."}},
        {Texts{"Downloading", "Please wait", "Download OK!", "Download NG!"},
         Texts{"Downloading...", "Please wait...", "Download OK!", "Download failed"}},
        {Texts{"Data too short!", "Data too long!", "Err leading code", "Press any key...", "Wrong Password!",
               "Wrong Value!"},
         Texts{"Data is too short!", "Data is too long!", "Wrong leading code!", "Press any key...",
               "Wrong Password!", "Wrong Value!"}},
        {Texts{"Input Password", "[Up/DOWN] select", "[Enter]: confirm", "[ ESC ]: cancel", " Current :", " New :"},
         Texts{"Input Password", "[Up/DOWN] to select", "[Enter]: to confirm", "[ ESC ]: to cancel", " Current :",
               " New :"}},
    }};
    return t;
}

// The position of the emulation settings in both tables. Its first line depends on the edition, so
// the places that pick a default text test for it.
constexpr int kEmulationSettingsGroup = 3;

// A list shorter than the declared size is filled up with zeros, while a longer one does not
// compile.
constexpr std::uint8_t kSymbologyDefaults[kSymbologyWorkSize] = {
    0x9B, 0xC9, 0x00, 0x3F, 0x80, 0x2D, 0x54, 0x80, 0x00, 0x19, 0x3D, 0x00,
    0xFF, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x66, 0x03, 0x03};
constexpr std::uint8_t kBarcodeExtDefaults[kBarcodeExtWorkSize] = {
    0xD8, 0x57, 0x80, 0x06, 0xE0, 0x83, 0x02, 0x37, 0x60, 0x04, 0x37, 0x18, 0x04, 0x37, 0x84, 0x0E,
    0x00, 0x20, 0x0C, 0x00, 0x18, 0x05, 0x37, 0x0C, 0x04, 0x37, 0xFF, 0x80, 0xE0, 0x9C, 0x39};

bool isTn(const ConfiguratorState& s) { return s.edition.kind == EditionKind::TN5250; }

void setBytes(ConfiguratorState& s, Field f, Bytes bytes) { s.setBytes(f, bytes); }

// The advanced barcode command defaults of the VT record (offsets relative to 4497).
void setAdvancedBarcodeDefaults(ConfiguratorState& s) {
    auto cmds = s.field(Field::AdvancedBarcodeCommands);
    // Clearing first leaves zeros between the short commands written below.
    std::fill(cmds.begin(), cmds.end(), std::uint8_t{0});
    // Positions are given as record offsets and reduced by the field's start, so 4520 becomes byte
    // 23 of the field. The copy checks no bounds; each command must fit in the field.
    const auto put = [&](std::size_t at, Bytes b) { std::copy(b.begin(), b.end(), cmds.begin() + at); };
    put(4510 - 4497, {0x0E, 0x05});
    put(4520 - 4497, {0x1E, 0x07, 0x00, 0x05, 0x1E, 0x07});
    put(4530 - 4497, {0x0E, 0x05});
}

} // namespace

const MenuTextGroup& MenuTextGroupAt(int group) {
    // A group outside the table is pulled to the nearest end: -1 gives the first and too large a
    // number the last.
    return kGroups[static_cast<std::size_t>(std::clamp(group, 0, kMenuTextGroups - 1))];
}

// Model 0, meaning none chosen, counts as the small screen here.
int MenuTextWidth(const MenuTextGroup& g, int model) { return model <= 1 ? g.smallWidth : g.largeWidth; }

std::string_view DefaultMenuText(const Edition& e, int model, int group, int line) {
    // The clamp comes before the edition test and the lookup, so both see a valid group.
    group = std::clamp(group, 0, kMenuTextGroups - 1);
    if (group == kEmulationSettingsGroup && line == 0 && e.kind == EditionKind::VT)
        return model <= 1 ? "1.Emulation Type" : "1. Emulation Type";
    const Texts& texts = defaultTexts()[static_cast<std::size_t>(group)][model <= 1 ? 0 : 1];
    return line >= 0 && line < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(line)] : std::string_view();
}

void ResetSettingsToDefaults(ConfiguratorState& s, int model) {
    // Everything in the record goes first, including bytes that no section reset writes. The tag
    // and the model must therefore be stored after this.
    std::fill(s.Record.begin(), s.Record.end(), std::uint8_t{0});
    s.setText(Field::VersionTag, s.edition.tag);
    // Must be stored before the menu texts are reset, as that step reads the model back from the
    // record. Only the low 8 bits are kept.
    s.byte(Field::TerminalModel) = static_cast<std::uint8_t>(model);
    MarkKeyAvailability(s);
    ResetSystemDefaults(s);
    ResetMenuTextDefaults(s);
    ResetBarcodeDefaults(s);
    ResetWlanDefaults(s);
    ResetEmulationDefaults(s);
    // Runs after the barcode, WLAN and emulation resets, which clear special keys, so the keys it
    // reserves again at its end match their final state.
    ResetKeyMapDefaults(s);
    ResetScreenDefaults(s);
}

void ResetSystemDefaults(ConfiguratorState& s) {
    s.byte(Field::PowerOnMode) = 0;
    // Low 180 and high 0 together make 180 seconds.
    s.byte(Field::AutoPowerOffLow) = 180;
    s.byte(Field::AutoPowerOffHigh) = 0;
    s.byte(Field::KeyClick) = 1;
    s.byte(Field::BacklightMode) = 0;
    s.byte(Field::BacklightIdle) = 2;
    for (Field f : {Field::ProtectTcpIp, Field::ProtectEmulation, Field::ProtectDateTime, Field::ProtectKeepAlive,
                    Field::ProtectUtilityMenu})
        s.byte(f) = 0;
    // The reserved bytes after the protection flags belong to this section.
    const std::size_t reservedFrom = s.edition.field(Field::ProtectUtilityMenu).offset + 1;
    // The range ends just before the password, which is cleared separately below. It relies on the
    // password lying after the last protection flag in the record.
    std::fill(s.Record.begin() + static_cast<std::ptrdiff_t>(reservedFrom),
              s.Record.begin() + s.edition.field(Field::MenuPassword).offset, std::uint8_t{0});
    s.fill(Field::MenuPassword, 0);
    s.byte(Field::DownloadPortCode) = 0;
    s.byte(Field::DownloadBaudCode) = 0;
}

void ResetMenuTextDefaults(ConfiguratorState& s) {
    // The model is taken from the record, not passed in, so a caller who changes the model must
    // store it before calling this.
    const int model = s.byte(Field::TerminalModel);
    auto block = s.field(Field::MenuTextBlock);
    const std::size_t base = s.edition.field(Field::MenuTextBlock).offset;
    for (int g = 0; g < kMenuTextGroups; ++g) {
        const MenuTextGroup& group = kGroups[static_cast<std::size_t>(g)];
        // Group offsets count from the start of the record but the span starts at the block, so
        // the block's own offset is taken off.
        auto slots = block.subspan(static_cast<std::size_t>(group.offset) - base,
                                   static_cast<std::size_t>(group.slots * kMenuTextBytes));
        // The whole group is cleared before the model is looked at, so no old text survives when
        // there is no model. It also leaves zeros after each text, up to the end of its slot.
        std::fill(slots.begin(), slots.end(), std::uint8_t{0});
        if (model == 0) continue;   // no model chosen: empty texts
        // Models from 2 on share the large-screen texts (the lists' second and third blocks).
        const Texts& texts = defaultTexts()[static_cast<std::size_t>(g)][model == 1 ? 0 : 1];
        const int width = MenuTextWidth(group, model);
        for (int slot = 0; slot < group.slots; ++slot) {
            std::string_view text = slot < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(slot)] : "";
            // The same exception as in `DefaultMenuText`; the two must be changed together.
            if (g == kEmulationSettingsGroup && slot == 0 && s.edition.kind == EditionKind::VT)
                text = model == 1 ? "1.Emulation Type" : "1. Emulation Type";
            auto out = slots.subspan(static_cast<std::size_t>(slot * kMenuTextBytes), kMenuTextBytes);
            // The text is cut or padded to exactly the screen width. On model 1 "1. Telnet" has 9
            // characters and gets 3 blanks to make 12. A slot without a text becomes a full line
            // of blanks, not zeros.
            std::string padded(text.substr(0, static_cast<std::size_t>(width)));
            padded.resize(static_cast<std::size_t>(width), ' ');
            std::copy(padded.begin(), padded.end(), out.begin());
        }
    }
}

void ResetBarcodeDefaults(ConfiguratorState& s) {
    std::copy(std::begin(kSymbologyDefaults), std::end(kSymbologyDefaults), s.SymbologyWorkBits.begin());
    // Cleared first so that any bytes beyond the default table do not keep earlier settings.
    s.BarcodeExtWork.fill(0);
    std::copy(std::begin(kBarcodeExtDefaults), std::end(kBarcodeExtDefaults), s.BarcodeExtWork.begin());
    // Both working copies must be complete before this call, or old barcode settings would be
    // carried along.
    CopyWorkingCopiesIn(s);

    s.byte(Field::AddPrefix) = 0;
    s.fill(Field::PrefixCodes, 0);
    s.byte(Field::AddSuffix) = 0;
    s.fill(Field::SuffixCodes, 0);
    s.byte(Field::AutoEnter) = 1;
    s.byte(Field::CheckLeadingCode) = 0;
    s.fill(Field::LeadingCode, 0);
    s.byte(Field::CheckCodeLength) = 0;
    s.byte(Field::CodeLength) = 1;
    s.byte(Field::ReadPartialCode) = 0;
    s.byte(Field::PartialStart) = 1;
    s.byte(Field::PartialLength) = 50;
    s.byte(Field::GoodBeep) = 1;
    s.byte(Field::ScanControl) = 0;
    s.fill(Field::ScanAutoEnterCommand, 0);
    s.byte(Field::Ean128Options) = 0;

    auto rfid = s.field(Field::RfidSettings);
    const std::uint8_t rfidHead[8] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x2C};
    // Eight bytes are copied here and single bytes up to index 11 are set next, so the field must
    // have at least 12 bytes.
    std::copy(std::begin(rfidHead), std::end(rfidHead), rfid.begin());
    rfid[9] = 0x04;
    rfid[10] = 0x01;
    rfid[11] = 0x01;

    // The editions keep different fields for commands and beeps, so each branch writes only those
    // of its own edition. The two beep sequences set here for TN have the same bytes as commands
    // in the VT block.
    if (isTn(s)) {
        s.fill(Field::ScanEnableCommand, 0);
        s.fill(Field::ScanDisableCommand, 0);
        setBytes(s, Field::BeeperSequence1, {0x1E, 0x07, 0x00, 0x05, 0x1E, 0x07});
        setBytes(s, Field::BeeperSequence2, {0x0E, 0x05});
        s.byte(Field::VibratorTime1) = 0;
        s.byte(Field::VibratorTime2) = 0;
    } else {
        // The enable and disable commands differ only in their fifth byte, 0x68 against 0x6C.
        setBytes(s, Field::ScanEnableCommand, {0x1B, 0x5B, 0x39, 0x39, 0x68, 0x00});
        setBytes(s, Field::ScanDisableCommand, {0x1B, 0x5B, 0x39, 0x39, 0x6C, 0x00});
        s.fill(Field::CharReplace, 0);
        s.byte(Field::BarcodeOptionByte) = 2;
        // The switch key is cleared here: give its key back first.
        ClearSpecialKey(s, Field::ScanSwitchKey);
        setAdvancedBarcodeDefaults(s);
    }
}

void ResetWlanDefaults(ConfiguratorState& s) {
    // These keys are released through the key map code instead of being set to 0 directly, because
    // a special key also occupies a place in the key map.
    for (Field f : {Field::LoginNameKey, Field::LoginPasswordKey, Field::LogoutKey}) ClearSpecialKey(s, f);
    s.setText(Field::SubnetMask, "255.255.128.0");
    s.setText(Field::Gateway, "192.168.1.250");
    s.setText(Field::DnsServer, "0.0.0.0");
    s.byte(Field::DhcpEnabled) = 1;
    s.setText(Field::TerminalIp, "192.168.1.241");
    s.fill(Field::LocalName, 0);
    s.fill(Field::HostNames, 0);
    {
        // Only the first host gets a name, written at the start of the cleared field; the others
        // stay empty. `ActiveHost` 0 below selects this one. The copy has no length check, so the
        // edition's name must fit.
        auto hosts = s.field(Field::HostNames);
        const std::string_view host = s.edition.defaultHostName;
        std::copy(host.begin(), host.end(), hosts.begin());
    }
    s.byte(Field::ActiveHost) = 0;
    // Low byte first, as `TelnetPort` reads it: 23 and 0 make 23, the standard Telnet port.
    s.byte(Field::TelnetPort, 0) = 23;
    s.byte(Field::TelnetPort, 1) = 0;
    s.byte(Field::WlanSecurityBits) = 1;
    s.byte(Field::WepKeyLength) = 0;
    s.byte(Field::ActiveWepKey) = 0;
    s.fill(Field::WepKeys, 0);
    s.fill(Field::EapId, 0);
    s.fill(Field::EapPassword, 0);
    s.setText(Field::Ssid, "WLAN");
    s.setText(Field::LoginName, "new");
    s.setText(Field::LoginPassword, "plomb");
    s.setText(Field::LogoutCommand, "EXIT");
    s.byte(Field::WlanOption) = 0;
    // Sign-on differs by edition: TN has a flag, while VT has the prompt texts to look for.
    if (isTn(s)) {
        s.byte(Field::AutoSignOn) = 0;
    } else {
        s.setText(Field::NamePrompt, "login:");
        s.setText(Field::PasswordPrompt, "password:");
    }
}

void ResetEmulationDefaults(ConfiguratorState& s) {
    ClearSpecialKey(s, Field::ViewScrollKey);
    // The message key is handled for TN only, like the message line and time-out at the end of
    // this function.
    if (isTn(s)) ClearSpecialKey(s, Field::MessageFunctionKey);
    s.byte(Field::EmulationType) = 0;
    s.byte(Field::CaseConversion) = 0;
    s.byte(Field::FontSize) = 0;
    // The two reserved bytes after FontSize and the one after EmulationOption1 belong to this section.
    s.Record[s.edition.field(Field::FontSize).offset + 1] = 0;
    s.Record[s.edition.field(Field::FontSize).offset + 2] = 0;
    s.byte(Field::ViewScrollMode) = 1;
    s.byte(Field::HorizontalSteps) = 19;
    s.byte(Field::VerticalSteps) = 7;
    s.byte(Field::ViewOrgX) = 0;
    s.byte(Field::ViewOrgY) = 0;
    s.byte(Field::CursorTracking) = 1;
    s.byte(Field::TrimSpaces) = 0;
    s.byte(Field::EmulationOption1) = 0;
    s.Record[s.edition.field(Field::EmulationOption1).offset + 1] = 0;
    s.byte(Field::EmulationOption2) = 20;
    s.byte(Field::LocalEchoOff) = 0;
    if (isTn(s)) {
        s.byte(Field::EmulationOption3) = 0;
        s.byte(Field::MessageLineNumber) = 23;
        s.byte(Field::MessageTimeOut) = 3;
        s.setText(Field::ExcludeString, "COPYRIGHT");
    }
}

void ResetKeyMapDefaults(ConfiguratorState& s) {
    // The code table is reset before the slots because the lookups below must find default codes,
    // not ones the user changed.
    ResetHostKeyCodeTable(s);
    auto slots = s.field(Field::KeyAssignments);
    // This also wipes special functions held in the slots, which is why they have to be made again
    // at the end.
    std::fill(slots.begin(), slots.end(), std::uint8_t{0});
    // The first ten slots get their own number as host key index, with modifier 0: slot 3 holds 0,
    // 3, 0. The remaining slots keep index 0, which is "Undefined".
    for (int slot = 0; slot < 10; ++slot) slots[static_cast<std::size_t>(slot * 3 + 1)] = static_cast<std::uint8_t>(slot);
    auto codes = s.field(Field::KeyHostCodes);
    for (int slot = 0; slot < kKeySlots; ++slot) {
        // The code is looked up from the modifier and index just stored, so the slot and its five
        // code bytes agree. Changing one without the other would break that.
        const HostKeyCode& code = HostKeyEntry(s, slots[static_cast<std::size_t>(slot * 3)],
                                               slots[static_cast<std::size_t>(slot * 3 + 1)]);
        std::copy(code.begin(), code.end(), codes.begin() + slot * 5);
    }
    // Every key the record names for a special function is reserved again.
    RemakeSpecialAssignments(s);
}

void ResetScreenDefaults(ConfiguratorState& s) {
    s.byte(Field::CapturedScreensLoaded) = 0;
    // The page count goes to 0 together with the page data below, so no page is left pointing at
    // cleared screens.
    s.byte(Field::ScreenPageCount) = 0;
    s.fill(Field::PageReformat, 0);
    s.fill(Field::TerminalScreenText, 0);
    // The row and column maps start from a fill value set by the edition, which need not be 0.
    s.fill(Field::HostRowMap, s.edition.hostRowMapDefault);
    s.fill(Field::HostColumnMap, s.edition.hostColumnMapDefault);
    s.fill(Field::PageFieldBytes, 0);
    // 20 is the longest page key text that `ScreenOption` allows.
    s.byte(Field::ScreenOption) = 20;
    s.fill(Field::ScreenListA, 0);
    s.fill(Field::ScreenListB, 0);
    s.byte(Field::CursorLocationBy) = 0;
    // The captured screens are kept outside the record, so clearing the record in the full reset
    // does not reach them.
    std::fill(s.HostScreens.begin(), s.HostScreens.end(), std::uint8_t{0});
}

} // namespace emucfg
