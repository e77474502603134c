#pragma once
// The terminal's function-key map: 50 key slots in the record, each a modifier and host key or a
// special function that reserves the key, the working table of host key codes, and which keys the
// terminal model has.
//
// One invariant holds through every operation here and in the defaults: slot k holds special
// function f exactly when the record field of f names the key of slot k.
#include <array>
#include <cstdint>

#include "emucfg/core/state.h"

namespace emucfg {

inline constexpr int kKeyRows = 39;        // rows of the emulation page's key panel
inline constexpr int kNoKeySlot = 49;      // the slot that belongs to no key
inline constexpr std::uint8_t kFirstSpecialFunction = 201;

// Slots: 0-9 FN+0..FN+9, 10-35 FN+A..FN+Z, 36-48 Up, Down, Left, Right, Home, End, PgUp, PgDn,
// Insert, Del, Tab, F11, F12.
std::array<bool, kKeySlots> KeyAvailabilityFor(int model);
// Sets the state's KeyAvailability from its TerminalModel.
void MarkKeyAvailability(ConfiguratorState& s);
// The slot of a key row of the emulation page (kNoKeySlot for a row outside 0-38).
int KeyIndexToCode(int row);
// The slot of a terminal key code: 1-9 are FN+1..FN+9, 10 (and anything else) FN+0.
int SlotOfKey(int key);

// The working host key table, entry modifier x (host key count) + key index; a modifier or a key
// index outside the table counts as 0, so the table is never indexed outside itself.
HostKeyCode& HostKeyEntry(ConfiguratorState& s, int modifier, int keyIndex);
const HostKeyCode& HostKeyEntry(const ConfiguratorState& s, int modifier, int keyIndex);
// Reloads the built-in codes (VT key sequences for the first 20 keys of each modifier, zero beyond).
void ResetHostKeyCodeTable(ConfiguratorState& s);

// mode 1: reserve the slot of `key` for special function `value`; mode 0: give the slot back as
// the plain host key `value` (0 when above 10), with the code of that table entry.
void AssignFunctionKey(ConfiguratorState& s, int mode, int key, int value);
// True when the slot of `newKey` is reserved by a special function: the choice is refused (the page
// shows the refusal and sets its combo back).
bool CheckFunctionKeyDefined(const ConfiguratorState& s, int newKey);

enum class SpecialKeyResult { Assigned, Refused };
// Moves special function `function` (whose record field names its key) to terminal key `newKey`
// (0 = none): refused when another special function holds that key; otherwise the old key is given
// back, the new one reserved and the field set.
SpecialKeyResult AssignSpecialKey(ConfiguratorState& s, std::uint8_t function, int newKey);
// Gives back the key the field names, if any, and clears the field.
void ClearSpecialKey(ConfiguratorState& s, Field f);
// Reserves again the key of every special function whose field names one.
void RemakeSpecialAssignments(ConfiguratorState& s);
// After a document read: codes stored in plain slots come back into the working table.
void ApplyKeyAssignments(ConfiguratorState& s);

} // namespace emucfg
