#include "emucfg/core/state.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace emucfg {

namespace {

const Edition* programEdition = nullptr;
ConfiguratorState* current = nullptr;

ConfiguratorState& processState() {
    // Built on first use and never destroyed, so nothing depends on the order of static teardown.
    static ConfiguratorState* const state =
        new ConfiguratorState(programEdition ? *programEdition : Tn5250Edition());
    return *state;
}

[[noreturn]] void badField(Field f) {
    throw std::out_of_range("settings record field " + std::string(FieldName(f)) +
                            " is not part of this edition's record");
}

} // namespace

ConfiguratorState::ConfiguratorState(const Edition& e)
    : edition(e),
      Record(e.recordSize, 0),
      HostKeyCodeTable(static_cast<std::size_t>(kModifiers * e.hostKeyCount())),
      HostScreens(kHostScreenSlots * e.screenSlotSize, 0),
      Strings(BuiltinStrings(e)) {}

std::span<std::uint8_t> ConfiguratorState::field(Field f) {
    const FieldSpec& spec = edition.field(f);
    return std::span<std::uint8_t>(Record).subspan(spec.offset, spec.width);
}

std::span<const std::uint8_t> ConfiguratorState::field(Field f) const {
    const FieldSpec& spec = edition.field(f);
    return std::span<const std::uint8_t>(Record).subspan(spec.offset, spec.width);
}

std::uint8_t& ConfiguratorState::byte(Field f, std::size_t i) {
    const FieldSpec& spec = edition.field(f);
    if (i >= spec.width) badField(f);
    return Record[spec.offset + i];
}

std::uint8_t ConfiguratorState::byte(Field f, std::size_t i) const {
    const FieldSpec& spec = edition.field(f);
    if (i >= spec.width) badField(f);
    return Record[spec.offset + i];
}

void ConfiguratorState::fill(Field f, std::uint8_t value) {
    if (!edition.has(f)) badField(f);
    auto span = field(f);
    std::fill(span.begin(), span.end(), value);
}

void ConfiguratorState::setBytes(Field f, std::span<const std::uint8_t> bytes) {
    if (!edition.has(f)) badField(f);
    auto span = field(f);
    const std::size_t n = std::min(bytes.size(), span.size());
    std::copy_n(bytes.begin(), n, span.begin());
    std::fill(span.begin() + static_cast<std::ptrdiff_t>(n), span.end(), std::uint8_t{0});
}

std::string ConfiguratorState::text(Field f) const {
    auto span = field(f);
    auto end = std::find(span.begin(), span.end(), std::uint8_t{0});
    return std::string(span.begin(), end);
}

void ConfiguratorState::setText(Field f, std::string_view text) {
    if (!edition.has(f)) badField(f);
    auto span = field(f);
    const std::size_t n = std::min(text.size(), span.size() - 1);
    std::copy_n(text.begin(), n, span.begin());
    std::fill(span.begin() + static_cast<std::ptrdiff_t>(n), span.end(), std::uint8_t{0});
}

std::span<std::uint8_t> ConfiguratorState::hostScreen(int slot) {
    slot = std::clamp(slot, 0, kHostScreenSlots - 1);
    return std::span<std::uint8_t>(HostScreens).subspan(static_cast<std::size_t>(slot) * edition.screenSlotSize,
                                                        edition.screenSlotSize);
}

std::span<const std::uint8_t> ConfiguratorState::hostScreen(int slot) const {
    slot = std::clamp(slot, 0, kHostScreenSlots - 1);
    return std::span<const std::uint8_t>(HostScreens)
        .subspan(static_cast<std::size_t>(slot) * edition.screenSlotSize, edition.screenSlotSize);
}

std::map<int, std::string> BuiltinStrings(const Edition&) {
    return {
        {kModelCountString, "2"},
        {kFirstModelNameString, "Corvane S"},
        {kFirstModelNameString + 1, "Corvane R"},
    };
}

ConfiguratorState& State() { return current ? *current : processState(); }

void SetProgramEdition(const Edition& e) { programEdition = &e; }

ScopedState::ScopedState(const Edition& e) : fresh_(new ConfiguratorState(e)), previous_(current) {
    current = fresh_;
}

ScopedState::~ScopedState() {
    current = previous_;
    delete fresh_;
}

std::string LoadResourceText(const ConfiguratorState& s, int id) {
    auto it = s.Strings.find(id);
    return it == s.Strings.end() ? std::string() : it->second;
}

std::string LoadResourceText(int id) { return LoadResourceText(State(), id); }

int ModelCount(const ConfiguratorState& s) {
    const std::string text = LoadResourceText(s, kModelCountString);
    int n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || n < 0) return 0;
    return std::min(n, 255);   // a model is one byte of the record
}

std::string ModelName(const ConfiguratorState& s, int m) {
    if (m < 1 || m > ModelCount(s)) return {};
    return LoadResourceText(s, kFirstModelNameString + m - 1);
}

void CopyWorkingCopiesIn(ConfiguratorState& s) {
    s.setBytes(Field::SymbologyBits, s.SymbologyWorkBits);
    s.setBytes(Field::BarcodeExtBits, s.BarcodeExtWork);
}

void CopyWorkingCopiesOut(ConfiguratorState& s) {
    auto sym = s.field(Field::SymbologyBits);
    std::copy(sym.begin(), sym.end(), s.SymbologyWorkBits.begin());
    auto ext = s.field(Field::BarcodeExtBits);
    std::copy(ext.begin(), ext.end(), s.BarcodeExtWork.begin());
}

} // namespace emucfg
