#pragma once
// Index-like bytes of the settings record, clamped where they are used as an index or a bound. The
// stored byte is never changed by reading it, so a document read and written again is unchanged.
#include <cstdint>

#include "emucfg/core/state.h"

namespace emucfg {

// The terminal model when it names a model of the list, else 0.
int ModelIndex(const ConfiguratorState& s);

// Terminal key codes: 0 none, 1-9 FN+1..FN+9, 10 FN+0; anything above 10 counts as none.
inline constexpr int kMaxKeyCode = 10;
int KeyCode(const ConfiguratorState& s, Field f);

// Key slot k: byte 0 (modifier or special function), byte 1 (host key index).
std::uint8_t SlotFunction(const ConfiguratorState& s, int slot);
// The modifier as an index of the host key table: 0, 1 or 2; special functions and stray values
// count as 0.
int SlotModifier(const ConfiguratorState& s, int slot);
// The host key index, inside the edition's host key list (0 "Undefined" otherwise).
int SlotHostKey(const ConfiguratorState& s, int slot);
// A slot's 5-byte host code in the record.
HostKeyCode SlotHostCode(const ConfiguratorState& s, int slot);

int ActiveHost(const ConfiguratorState& s);          // 0-4
int ScreenPageCount(const ConfiguratorState& s);     // 0-50
// Page p (1-50) reformat choice as an index into a list of `choices` sizes.
int PageReformat(const ConfiguratorState& s, int page, int choices);
int ScreenOption(const ConfiguratorState& s);        // page key text length, 0-20
int WepKeyLength(const ConfiguratorState& s);        // 0 or 1
int WepKeyBytes(const ConfiguratorState& s);         // 5 or 13
int ActiveWepKey(const ConfiguratorState& s);        // 0-3
int EmulationType(const ConfiguratorState& s);       // TN 0-6, VT 0
int ViewScrollMode(const ConfiguratorState& s);      // 0-3
int FontSize(const ConfiguratorState& s);            // 0-1
int CaseConversion(const ConfiguratorState& s);      // 0-2
int FieldLengthIfExceed(const ConfiguratorState& s); // 0-2 (TN)
int DownloadPortCode(const ConfiguratorState& s);    // 0-3
int DownloadBaudCode(const ConfiguratorState& s);    // 0-3
int GoodBeep(const ConfiguratorState& s);            // 0-2
int PowerOnMode(const ConfiguratorState& s);         // 0-1
int CursorLocationBy(const ConfiguratorState& s);    // 0-1

int TelnetPort(const ConfiguratorState& s);
void SetTelnetPort(ConfiguratorState& s, int port);
// The automatic power-off time in seconds, kept as a low and a high byte.
int AutoPowerOffSeconds(const ConfiguratorState& s);
void SetAutoPowerOffSeconds(ConfiguratorState& s, int seconds);

} // namespace emucfg
