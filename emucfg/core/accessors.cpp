/*
 * Turns raw bytes of the settings record into numbers that callers can use as an index or a bound,
 * and packs two 16-bit values back into byte pairs. Getters for plain choices share one helper
 * that replaces a stray value with 0, while counts and lengths are cut to their maximum instead.
 * Key slots are read as three-byte groups, with their five-byte host codes in a parallel field.
 */
#include "emucfg/core/accessors.h"

#include <algorithm>

namespace emucfg {

namespace {

// A choice byte: its value when below `count`, else the first choice.
int choice(const ConfiguratorState& s, Field f, int count) {
    // A field the edition does not have reads as the first choice, so callers need no edition test
    // of their own.
    if (!s.edition.has(f)) return 0;
    const int v = s.byte(f);
    return v < count ? v : 0;
}

int slotByte(const ConfiguratorState& s, int slot, int i) {
    // Only the slot is checked; `i` must be 0 to 2, or the read lands in the next slot. Slot 4,
    // byte 1 is byte 13 of the field.
    if (slot < 0 || slot >= kKeySlots) return 0;
    return s.field(Field::KeyAssignments)[static_cast<std::size_t>(slot * 3 + i)];
}

} // namespace

int ModelIndex(const ConfiguratorState& s) {
    const int m = s.byte(Field::TerminalModel);
    // Models count from 1 and 0 means none chosen, so a value equal to the model count is still
    // valid.
    return m <= ModelCount(s) ? m : 0;
}

int KeyCode(const ConfiguratorState& s, Field f) {
    if (!s.edition.has(f)) return 0;
    const int v = s.byte(f);
    return v <= kMaxKeyCode ? v : 0;
}

std::uint8_t SlotFunction(const ConfiguratorState& s, int slot) {
    return static_cast<std::uint8_t>(slotByte(s, slot, 0));
}

int SlotModifier(const ConfiguratorState& s, int slot) {
    const int m = slotByte(s, slot, 0);
    return m < kModifiers ? m : 0;
}

int SlotHostKey(const ConfiguratorState& s, int slot) {
    const int k = slotByte(s, slot, 1);
    return k < s.edition.hostKeyCount() ? k : 0;
}

HostKeyCode SlotHostCode(const ConfiguratorState& s, int slot) {
    HostKeyCode code{};
    // A slot out of range gives five zero bytes.
    if (slot < 0 || slot >= kKeySlots) return code;
    auto codes = s.field(Field::KeyHostCodes);
    std::copy_n(codes.begin() + slot * 5, 5, code.begin());
    return code;
}

int ActiveHost(const ConfiguratorState& s) { return choice(s, Field::ActiveHost, 5); }

int ScreenPageCount(const ConfiguratorState& s) {
    // Too large a count is cut, not dropped: a stored 200 gives 50, where `choice` would give 0.
    return std::min<int>(s.byte(Field::ScreenPageCount), kHostScreenSlots);
}

int PageReformat(const ConfiguratorState& s, int page, int choices) {
    // Pages count from 1 but their bytes from 0, so page 1 reads byte 0.
    if (page < 1 || page > kHostScreenSlots) return 0;
    const int v = s.byte(Field::PageReformat, static_cast<std::size_t>(page - 1));
    return v < choices ? v : 0;
}

int ScreenOption(const ConfiguratorState& s) {
    return std::min<int>(s.byte(Field::ScreenOption), static_cast<int>(s.field(Field::ScreenListA).size()));
}

int WepKeyLength(const ConfiguratorState& s) { return choice(s, Field::WepKeyLength, 2); }
int WepKeyBytes(const ConfiguratorState& s) { return WepKeyLength(s) == 1 ? 13 : 5; }
int ActiveWepKey(const ConfiguratorState& s) { return choice(s, Field::ActiveWepKey, 4); }

int EmulationType(const ConfiguratorState& s) {
    // With a count of 1, every stored value reads as 0 on VT.
    return choice(s, Field::EmulationType, s.edition.kind == EditionKind::TN5250 ? 7 : 1);
}

int ViewScrollMode(const ConfiguratorState& s) { return choice(s, Field::ViewScrollMode, 4); }
int FontSize(const ConfiguratorState& s) { return choice(s, Field::FontSize, 2); }
int CaseConversion(const ConfiguratorState& s) { return choice(s, Field::CaseConversion, 3); }
int FieldLengthIfExceed(const ConfiguratorState& s) { return choice(s, Field::FieldLengthIfExceed, 3); }
int DownloadPortCode(const ConfiguratorState& s) { return choice(s, Field::DownloadPortCode, 4); }
int DownloadBaudCode(const ConfiguratorState& s) { return choice(s, Field::DownloadBaudCode, 4); }
int GoodBeep(const ConfiguratorState& s) { return choice(s, Field::GoodBeep, 3); }
int PowerOnMode(const ConfiguratorState& s) { return choice(s, Field::PowerOnMode, 2); }
int CursorLocationBy(const ConfiguratorState& s) { return choice(s, Field::CursorLocationBy, 2); }

int TelnetPort(const ConfiguratorState& s) {
    // The low byte comes first: 0x90, 0x1F is 0x1F90, port 8080.
    return s.byte(Field::TelnetPort, 0) | (s.byte(Field::TelnetPort, 1) << 8);
}

void SetTelnetPort(ConfiguratorState& s, int port) {
    // Bits above the low 16 are dropped without an error, so the caller must check the range.
    s.byte(Field::TelnetPort, 0) = static_cast<std::uint8_t>(port & 0xFF);
    s.byte(Field::TelnetPort, 1) = static_cast<std::uint8_t>((port >> 8) & 0xFF);
}

int AutoPowerOffSeconds(const ConfiguratorState& s) {
    return s.byte(Field::AutoPowerOffLow) | (s.byte(Field::AutoPowerOffHigh) << 8);
}

void SetAutoPowerOffSeconds(ConfiguratorState& s, int seconds) {
    // The two halves are separate fields and must be written together: 300 is stored as low 44,
    // high 1.
    s.byte(Field::AutoPowerOffLow) = static_cast<std::uint8_t>(seconds & 0xFF);
    s.byte(Field::AutoPowerOffHigh) = static_cast<std::uint8_t>((seconds >> 8) & 0xFF);
}

} // namespace emucfg
