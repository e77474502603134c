#pragma once
// The configurator's state: the settings record of the running edition, the working copies the
// barcode pages edit, the document bookkeeping, the working host key table, which terminal keys the
// model has, the 50 captured host screens and the string table. Programs reach it through State();
// tests give each case a fresh one with ScopedState.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emucfg/core/edition.h"

namespace emucfg {

inline constexpr int kKeySlots = 50;
inline constexpr int kHostScreenSlots = 50;
inline constexpr int kModifiers = 3;
inline constexpr std::size_t kSymbologyWorkSize = 23;
inline constexpr std::size_t kBarcodeExtWorkSize = 45;
inline constexpr std::size_t kHostKeyCodeSize = 5;

using HostKeyCode = std::array<std::uint8_t, kHostKeyCodeSize>;

struct ConfiguratorState {
    explicit ConfiguratorState(const Edition& e);

    const Edition& edition;
    std::vector<std::uint8_t> Record;   // the edition's record, byte for byte
    std::array<std::uint8_t, kSymbologyWorkSize> SymbologyWorkBits{};
    std::array<std::uint8_t, kBarcodeExtWorkSize> BarcodeExtWork{};
    std::string DocumentName;
    bool DocumentChanged = false;
    // One code per modifier and host key of the edition: entry = modifier x host key count + index.
    std::vector<HostKeyCode> HostKeyCodeTable;
    std::array<bool, kKeySlots> KeyAvailability{};
    std::vector<std::uint8_t> HostScreens;   // 50 slots of the edition's screen size
    std::map<int, std::string> Strings;      // the string table, by resource id

    // A named field's bytes; empty when the edition has no such field.
    std::span<std::uint8_t> field(Field f);
    std::span<const std::uint8_t> field(Field f) const;
    // Byte i of a field; a field the edition lacks, or an i past its width, is a programming error
    // (std::out_of_range).
    std::uint8_t& byte(Field f, std::size_t i = 0);
    std::uint8_t byte(Field f, std::size_t i = 0) const;
    void fill(Field f, std::uint8_t value);
    void setBytes(Field f, std::span<const std::uint8_t> bytes);   // the rest of the field zero
    // The field's text: its bytes before the first NUL.
    std::string text(Field f) const;
    // Stores a text cut to width - 1 bytes, followed by NULs to the field's end.
    void setText(Field f, std::string_view text);

    std::span<std::uint8_t> hostScreen(int slot);
    std::span<const std::uint8_t> hostScreen(int slot) const;
};

// The compiled-in string table of an edition.
std::map<int, std::string> BuiltinStrings(const Edition& e);

// The configurator's state. Until a ScopedState is in force this is one process-wide instance of
// the program's edition (SetProgramEdition, before the first State()).
ConfiguratorState& State();
void SetProgramEdition(const Edition& e);

class ScopedState {
public:
    explicit ScopedState(const Edition& e = Tn5250Edition());
    ~ScopedState();
    ScopedState(const ScopedState&) = delete;
    ScopedState& operator=(const ScopedState&) = delete;

    ConfiguratorState& get() { return *fresh_; }

private:
    ConfiguratorState* fresh_;
    ConfiguratorState* previous_;
};

// A text of the current state's string table; empty when the id has none.
std::string LoadResourceText(int id);
std::string LoadResourceText(const ConfiguratorState& s, int id);

// String resources of the model list.
inline constexpr int kModelCountString = 3001;
inline constexpr int kFirstModelNameString = 3002;
// The number of models the list holds (0 when the count text is not a number).
int ModelCount(const ConfiguratorState& s);
// The name of model m (1-based); empty outside the list.
std::string ModelName(const ConfiguratorState& s, int m);

// The barcode working copies: in before the record is written or applied, out after it is read.
void CopyWorkingCopiesIn(ConfiguratorState& s);
void CopyWorkingCopiesOut(ConfiguratorState& s);

} // namespace emucfg
