/*
 * Keeps one edition's settings in a flat byte record and gives access to it by field name. The
 * edition supplies each field's offset and width, field() turns them into a slice of Record, and
 * the text and fill operations work on that slice. Writing to a field the edition lacks throws,
 * while reading it through field() or text() yields nothing. State() hands out the state of the
 * innermost ScopedState, or else the process-wide one, and the string lookups at the end read that
 * state's table.
 */
#include "emucfg/core/state.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "emucfg/core/barcode_texts.h"
#include "platform/core/codepage.h"

namespace emucfg {

namespace {

// Only the address is kept, and each state holds a reference too, so the Edition must outlive
// them. Null selects the TN5250 edition.
const Edition* programEdition = nullptr;
ConfiguratorState* current = nullptr;

ConfiguratorState& processState() {
    // Built on first use and never destroyed, so nothing depends on the order of static teardown.
    static ConfiguratorState* const state =
        new ConfiguratorState(programEdition ? *programEdition : Tn5250Edition());
    return *state;
}

// Also raised for an index past the field's width, so the named field may well exist.
[[noreturn]] void badField(Field f) {
    throw std::out_of_range("settings record field " + std::string(FieldName(f)) +
                            " is not part of this edition's record");
}

} // namespace

// Every size follows from the edition, and record, key codes and screens start as zeros. edition
// is declared first in the struct, so it is bound before the other members are built.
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

// The reference points into Record, so assigning to it changes the settings directly. An absent
// field has width 0, so even i = 0 is refused.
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

// Input longer than the field is cut without an error. Three bytes put into a five-byte field
// leave two zeros behind them.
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
    // Has to come before the size arithmetic: on an empty span, size() - 1 would wrap round to a
    // huge limit.
    if (!edition.has(f)) badField(f);
    auto span = field(f);
    // Cut on whole characters: a double-byte character that does not fit goes whole, never half.
    const std::size_t n = platform::codepage::wholeCharsWithin(text, span.size() - 1);
    std::copy_n(text.begin(), n, span.begin());
    std::fill(span.begin() + static_cast<std::ptrdiff_t>(n), span.end(), std::uint8_t{0});
}

std::span<std::uint8_t> ConfiguratorState::hostScreen(int slot) {
    // A slot outside the range lands on the nearest end: -1 gives slot 0 and 50 gives slot 49.
    slot = std::clamp(slot, 0, kHostScreenSlots - 1);
    return std::span<std::uint8_t>(HostScreens).subspan(static_cast<std::size_t>(slot) * edition.screenSlotSize,
                                                        edition.screenSlotSize);
}

std::span<const std::uint8_t> ConfiguratorState::hostScreen(int slot) const {
    slot = std::clamp(slot, 0, kHostScreenSlots - 1);
    return std::span<const std::uint8_t>(HostScreens)
        .subspan(static_cast<std::size_t>(slot) * edition.screenSlotSize, edition.screenSlotSize);
}

std::map<int, std::string> BuiltinStrings(const Edition& e) {
    const bool vt = e.kind == EditionKind::VT;
    // The count text must agree with the model names, which take consecutive ids from
    // kFirstModelNameString; ModelName relies on both.
    std::map<int, std::string> t = {
        {kModelCountString, "2"},
        {kFirstModelNameString, "Corvane S"},
        {kFirstModelNameString + 1, "Corvane R"},
        // The main window: class name, title, maker, version and the notice under the product line.
        {1001, "Emulation Loomcraft"},
        {1002, vt ? "Emulation Loomcraft - VT" : "Emulation Loomcraft - TN5250"},
        {4001, "Varnholt"},
        {4002, "V2.70.0"},
        {4003, "Settings editor for the terminal emulation client"},
        // Status-bar texts, by command id.
        {1010, "Creates a new document"},
        {1020, "Opens an existing document"},
        {1030, "Saves the active document"},
        {1040, "Saves the active document with a new name"},
        {1090, "Quites the application"},
        {1110, "Configure the terminal settings"},
        {1210, "Download the current settings to the terminal"},
        {1220, "Download the current program to the terminal"},
        {1340, "Connect to host"},
        {1350, "Disconnect"},
        {1320, "Start Capture"},
        {1310, "Capture current screen"},
        {1330, "Stop capture screen"},
        {1910, "Copyright information"},
        // Toolbar tooltips: command id + 1000.
        {2010, "New"},
        {2020, "Open"},
        {2030, "Save"},
        {2110, "Configure"},
        {2210, "Download"},
        {2340, "Connect"},
        {2350, "Disconnect"},
        {2320, "Start Capture"},
        {2310, "Capture"},
        {2330, "Stop Capture"},
    };
    if (vt) t[1810] = "Select the current product";
    text::AddBarcodeTexts(t, vt);
    return t;
}

ConfiguratorState& State() { return current ? *current : processState(); }

// Has no effect on the process-wide state once that has been built.
void SetProgramEdition(const Edition& e) { programEdition = &e; }

// current is switched only after the new state is complete, so a constructor that throws leaves
// the old one in force. Scopes can nest but must end in reverse order, as each restores the
// pointer it found.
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
    // Parsing stops at the first character that is not a digit, so "2 models" gives 2. Empty text,
    // a number too big for int and a negative one all give 0, and "300" is capped to 255.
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

// The copy is bounded by the field, not the array, so a field may be no wider than its working
// copy. Bytes beyond a narrower field keep their old values.
void CopyWorkingCopiesOut(ConfiguratorState& s) {
    auto sym = s.field(Field::SymbologyBits);
    std::copy(sym.begin(), sym.end(), s.SymbologyWorkBits.begin());
    auto ext = s.field(Field::BarcodeExtBits);
    std::copy(ext.begin(), ext.end(), s.BarcodeExtWork.begin());
}

} // namespace emucfg
