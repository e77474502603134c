/*
 * Keeps two places in step: the working table of host key codes in the state, and the key slots of
 * the record, each holding a copy of one code. Assignments go from table to slot through
 * writeSlot; ApplyKeyAssignments carries codes back from slots to table. The table must have been
 * sized by ResetHostKeyCodeTable before an entry is used. A later change to a table entry does not
 * reach slots already written, because they hold copies.
 */
#include "emucfg/core/keymap.h"

#include <algorithm>

#include "emucfg/core/accessors.h"

namespace emucfg {

namespace {

using Code = HostKeyCode;

// Built-in host key codes, the same in both editions: [key index][modifier].
constexpr Code kNone{};
// Codes are five bytes wide and padded with zeros, so a first byte of 0 marks an entry without a
// code.
constexpr Code c3(std::uint8_t a, std::uint8_t b, std::uint8_t c) { return {a, b, c, 0, 0}; }
constexpr Code c4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) { return {a, b, c, d, 0}; }
constexpr Code c5(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e) {
    return {a, b, c, d, e};
}
constexpr Code c1(std::uint8_t a) { return {a, 0, 0, 0, 0}; }
constexpr std::uint8_t E = 0x1B;

// The row is the host key index and the column the modifier, while the working table is laid out
// modifier first; ResetHostKeyCodeTable swaps the two.
constexpr std::array<std::array<Code, 3>, 20> kDefaultCodes{{
    {kNone, kNone, kNone},
    {c3(E, 0x4F, 0x50), c3(E, 0x4F, 0x50), c5(E, 0x5B, 0x32, 0x33, 0x7E)},
    {c3(E, 0x4F, 0x51), c3(E, 0x4F, 0x51), c5(E, 0x5B, 0x32, 0x34, 0x7E)},
    {c3(E, 0x4F, 0x52), c3(E, 0x4F, 0x52), c5(E, 0x5B, 0x32, 0x35, 0x7E)},
    {c3(E, 0x4F, 0x53), c3(E, 0x4F, 0x53), c5(E, 0x5B, 0x32, 0x36, 0x7E)},
    {c3(E, 0x5B, 0x4D), c3(E, 0x5B, 0x4B), c5(E, 0x5B, 0x32, 0x38, 0x7E)},
    {c5(E, 0x5B, 0x31, 0x37, 0x7E), c5(E, 0x5B, 0x33, 0x31, 0x7E), c5(E, 0x5B, 0x32, 0x39, 0x7E)},
    {c5(E, 0x5B, 0x31, 0x38, 0x7E), c5(E, 0x5B, 0x33, 0x32, 0x7E), c5(E, 0x5B, 0x33, 0x31, 0x7E)},
    {c5(E, 0x5B, 0x31, 0x39, 0x7E), c5(E, 0x5B, 0x33, 0x33, 0x7E), c5(E, 0x5B, 0x33, 0x32, 0x7E)},
    {c5(E, 0x5B, 0x32, 0x30, 0x7E), c5(E, 0x5B, 0x33, 0x34, 0x7E), c5(E, 0x5B, 0x33, 0x33, 0x7E)},
    {c5(E, 0x5B, 0x32, 0x31, 0x7E), c5(E, 0x5B, 0x33, 0x35, 0x7E), c5(E, 0x5B, 0x33, 0x34, 0x7E)},
    {c5(E, 0x5B, 0x32, 0x33, 0x7E), c4(E, 0x5B, 0x31, 0x7E), kNone},
    {c5(E, 0x5B, 0x32, 0x34, 0x7E), c4(E, 0x5B, 0x32, 0x7E), kNone},
    {c3(E, 0x5B, 0x56), kNone, c4(E, 0x5B, 0x35, 0x7E)},
    {c3(E, 0x5B, 0x55), kNone, c4(E, 0x5B, 0x36, 0x7E)},
    {c3(E, 0x5B, 0x48), c3(E, 0x5B, 0x48), c4(E, 0x5B, 0x34, 0x7E)},
    {kNone, kNone, c4(E, 0x5B, 0x31, 0x7E)},
    {c4(E, 0x5B, 0x32, 0x7E), kNone, c4(E, 0x5B, 0x32, 0x7E)},
    {c1(0x7F), c1(0x7F), c4(E, 0x5B, 0x33, 0x7E)},
    {c1(0x09), c3(E, 0x5B, 0x5A), kNone},
}};

// With 30 host keys, modifier 1 and key 5 give 1 * 30 + 5 = 35. Each argument is reset on its own,
// so a bad modifier still keeps a good key index.
std::size_t entryIndex(const ConfiguratorState& s, int modifier, int keyIndex) {
    const int n = s.edition.hostKeyCount();
    if (modifier < 0 || modifier >= kModifiers) modifier = 0;
    if (keyIndex < 0 || keyIndex >= n) keyIndex = 0;
    return static_cast<std::size_t>(modifier * n + keyIndex);
}

// Writes both halves of a slot together: slot 7 takes bytes 21-23 of KeyAssignments and 35-39 of
// KeyHostCodes. The slot is not checked here, so callers pass one from SlotOfKey.
void writeSlot(ConfiguratorState& s, int slot, std::uint8_t b0, std::uint8_t b1, const Code& code) {
    auto slots = s.field(Field::KeyAssignments);
    slots[static_cast<std::size_t>(slot * 3)] = b0;
    slots[static_cast<std::size_t>(slot * 3 + 1)] = b1;
    slots[static_cast<std::size_t>(slot * 3 + 2)] = 0;
    auto codes = s.field(Field::KeyHostCodes);
    std::copy(code.begin(), code.end(), codes.begin() + slot * 5);
}

} // namespace

std::array<bool, kKeySlots> KeyAvailabilityFor(int model) {
    std::array<bool, kKeySlots> a{};
    auto set = [&](int from, int to) {
        for (int k = from; k <= to; ++k) a[static_cast<std::size_t>(k)] = true;
    };
    switch (model) {
    case 1:
        set(0, 9);
        set(36, 37);
        break;
    case 2:
        set(0, 9);
        // The letter slots start at 10 for A, so D is 10 + 3 = 13.
        for (int k : {13, 17, 21, 22}) a[static_cast<std::size_t>(k)] = true;   // FN+D, H, L, M
        set(24, 35);                                                           // FN+O..FN+Z
        set(36, 39);
        break;
    case 3:
        set(0, 9);
        set(36, 48);
        break;
    default:
        a.fill(true);
        break;
    }
    return a;
}

void MarkKeyAvailability(ConfiguratorState& s) {
    s.KeyAvailability = KeyAvailabilityFor(s.byte(Field::TerminalModel));
}

// Rows 10-13 are the letters D, H, L and M; from row 14 the slots run on without gaps, 14 to 24
// and 38 to 48.
int KeyIndexToCode(int row) {
    if (row < 0 || row >= kKeyRows) return kNoKeySlot;
    if (row < 10) return row;
    switch (row) {
    case 10: return 13;
    case 11: return 17;
    case 12: return 21;
    case 13: return 22;
    default: return row + 10;
    }
}

// Key 0, meaning none, also lands on slot 0, so callers test for key > 0 before they write.
int SlotOfKey(int key) { return key >= 0 && key < 10 ? key : 0; }

HostKeyCode& HostKeyEntry(ConfiguratorState& s, int modifier, int keyIndex) {
    return s.HostKeyCodeTable[entryIndex(s, modifier, keyIndex)];
}

const HostKeyCode& HostKeyEntry(const ConfiguratorState& s, int modifier, int keyIndex) {
    return s.HostKeyCodeTable[entryIndex(s, modifier, keyIndex)];
}

void ResetHostKeyCodeTable(ConfiguratorState& s) {
    const int n = s.edition.hostKeyCount();
    s.HostKeyCodeTable.assign(static_cast<std::size_t>(kModifiers * n), Code{});
    for (int key = 0; key < static_cast<int>(kDefaultCodes.size()) && key < n; ++key)
        for (int m = 0; m < kModifiers; ++m)
            s.HostKeyCodeTable[static_cast<std::size_t>(m * n + key)] =
                kDefaultCodes[static_cast<std::size_t>(key)][static_cast<std::size_t>(m)];
}

void AssignFunctionKey(ConfiguratorState& s, int mode, int key, int value) {
    const int slot = SlotOfKey(key);
    if (mode == 1) {
        // The slot keeps the plain code of its own key index beside the function code.
        writeSlot(s, slot, static_cast<std::uint8_t>(value), 0, HostKeyEntry(s, 0, slot));
    } else {
        const int index = value >= 0 && value <= kMaxKeyCode ? value : 0;
        writeSlot(s, slot, 0, static_cast<std::uint8_t>(index), HostKeyEntry(s, 0, index));
    }
}

bool CheckFunctionKeyDefined(const ConfiguratorState& s, int newKey) {
    return SlotFunction(s, SlotOfKey(newKey)) >= kFirstSpecialFunction;
}

// The refusal comes before any write, so a refused move changes nothing. Moving a function from
// key 3 to key 5 returns slot 3 to host key 3, reserves slot 5, then sets the field to 5. Choosing
// the present key again skips the refusal test, since the slot is held by this same function.
SpecialKeyResult AssignSpecialKey(ConfiguratorState& s, std::uint8_t function, int newKey) {
    const SpecialFunction* fn = s.edition.special(function);
    if (!fn) return SpecialKeyResult::Refused;
    if (newKey < 0 || newKey > kMaxKeyCode) newKey = 0;
    const int old = KeyCode(s, fn->field);
    if (newKey > 0 && newKey != old && CheckFunctionKeyDefined(s, newKey)) return SpecialKeyResult::Refused;
    if (old > 0 && old != newKey) AssignFunctionKey(s, 0, old, old);
    if (newKey > 0) AssignFunctionKey(s, 1, newKey, function);
    s.byte(fn->field) = static_cast<std::uint8_t>(newKey);
    return SpecialKeyResult::Assigned;
}

void ClearSpecialKey(ConfiguratorState& s, Field f) {
    if (!s.edition.has(f)) return;
    const int key = KeyCode(s, f);
    // A key is only given back when this field's function holds it: a stray byte frees nothing.
    for (const auto& fn : s.edition.specialFunctions)
        if (fn.field == f && key > 0 && SlotFunction(s, SlotOfKey(key)) == fn.code)
            AssignFunctionKey(s, 0, key, key);
    // The field is cleared even when no slot was given back.
    s.byte(f) = 0;
}

void RemakeSpecialAssignments(ConfiguratorState& s) {
    for (const auto& fn : s.edition.specialFunctions) {
        const int key = KeyCode(s, fn.field);
        if (key > 0) AssignFunctionKey(s, 1, key, fn.code);
    }
}

// When two slots name the same modifier and key, the higher slot wins, as it is copied last.
void ApplyKeyAssignments(ConfiguratorState& s) {
    const int n = s.edition.hostKeyCount();
    for (int slot = 0; slot < kKeySlots; ++slot) {
        const int modifier = SlotFunction(s, slot);
        const int keyIndex = s.field(Field::KeyAssignments)[static_cast<std::size_t>(slot * 3 + 1)];
        const HostKeyCode code = SlotHostCode(s, slot);
        // Special function codes start at 201, far above the modifiers 0-2, so reserved slots drop
        // out here; empty codes would otherwise wipe built-in ones.
        if (modifier >= kModifiers || code[0] == 0 || keyIndex >= n) continue;
        s.HostKeyCodeTable[static_cast<std::size_t>(modifier * n + keyIndex)] = code;
    }
}

} // namespace emucfg
