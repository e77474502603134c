/*
 * Describes the two terminal editions as data, so that other code can work on either record
 * through one Edition object. Macros turn the members of each record struct into a table of
 * offsets and widths indexed by Field, and each edition joins its table with its tag, host key
 * names and special key codes. The document code compares the two tables to convert a record, so a
 * field's entry here decides whether it is kept, moved or zeroed.
 */
#include "emucfg/core/edition.h"

#include "emucfg/core/record.h"

namespace emucfg {

namespace {

// Built from the same list as the field names, and FieldName indexes it by enum value, so both
// must keep one order. The assertion below checks the count, not the order.
constexpr std::string_view kFieldNames[] = {
#define EMUCFG_FIELD_NAME(name) #name,
    EMUCFG_FIELDS(EMUCFG_FIELD_NAME)
#undef EMUCFG_FIELD_NAME
};
static_assert(std::size(kFieldNames) == kFieldCount);

// "Undefined" at index 0 puts each PF key at the index of its own number: PF1 is 1, PF24 is 24,
// and ATTN follows at 25.
constexpr std::string_view kTnHostKeys[] = {
    "Undefined", "PF1",   "PF2",    "PF3",    "PF4",        "PF5",    "PF6",    "PF7",
    "PF8",       "PF9",   "PF10",   "PF11",   "PF12",       "PF13",   "PF14",   "PF15",
    "PF16",      "PF17",  "PF18",   "PF19",   "PF20",       "PF21",   "PF22",   "PF23",
    "PF24",      "ATTN",  "BEGIN",  "DELETE", "END",        "ERASEINPUT", "FIELD+", "FIELD-",
    "FIELDEXIT", "LAST",  "NEXT",   "PGDN",   "PGUP",       "PREVIOUS", "RECORD"};
// A forgotten comma would silently join two neighbouring names into one; the count catches that.
static_assert(std::size(kTnHostKeys) == 39);

constexpr std::string_view kVtHostKeys[] = {
    "Undefined", "F1",      "F2",        "F3",   "F4",  "F5",     "F6",     "F7", "F8", "F9",
    "F10",       "F11",     "F12",       "Page Up", "Page Down", "Home", "End", "Insert", "Delete", "Tab"};
static_assert(std::size(kVtHostKeys) == 20);

// TN: the switch key is 206 (spelled as the terminal's menus have always spelled it), 205 the message key.
constexpr SpecialFunction kTnSpecials[] = {
    {201, "Name Key", Field::LoginNameKey},        {202, "Password Key", Field::LoginPasswordKey},
    {203, "Exit Key", Field::LogoutKey},           {204, "Halverdun Key", Field::ViewScrollKey},
    {205, "Message Key", Field::MessageFunctionKey}, {206, "SwtichKey", Field::ScanSwitchKey}};

// Code 205 is the switch key here but the message key for TN5250, so a code means nothing without
// its edition. ReadSettingsDocument resets the key map when it converts a document.
constexpr SpecialFunction kVtSpecials[] = {
    {201, "Name Key", Field::LoginNameKey}, {202, "Password Key", Field::LoginPasswordKey},
    {203, "Exit Key", Field::LogoutKey},    {204, "Halverdun Key", Field::ViewScrollKey},
    {205, "SwitchKey", Field::ScanSwitchKey}};


// Expects a local array named `f` where it is used and supplies its own semicolon. Offsets and
// widths come from the struct, so a changed layout carries through without edits here.
#define EMUCFG_SPEC(T, name)                                                                          \
    f[static_cast<int>(Field::name)] = FieldSpec{static_cast<std::uint32_t>(offsetof(T, name)),        \
                                                 static_cast<std::uint32_t>(sizeof(T::name))};

// Each name listed here must be a member of both record structs, though its offset and width may
// differ between them.
#define EMUCFG_COMMON_SPECS(T)                                                                        \
    EMUCFG_SPEC(T, VersionTag) EMUCFG_SPEC(T, TerminalModel) EMUCFG_SPEC(T, PowerOnMode)              \
    EMUCFG_SPEC(T, AutoPowerOffLow) EMUCFG_SPEC(T, KeyClick) EMUCFG_SPEC(T, BacklightMode)            \
    EMUCFG_SPEC(T, BacklightIdle) EMUCFG_SPEC(T, ProtectTcpIp) EMUCFG_SPEC(T, ProtectEmulation)       \
    EMUCFG_SPEC(T, ProtectDateTime) EMUCFG_SPEC(T, ProtectKeepAlive)                                  \
    EMUCFG_SPEC(T, ProtectUtilityMenu) EMUCFG_SPEC(T, MenuPassword) EMUCFG_SPEC(T, DownloadPortCode)  \
    EMUCFG_SPEC(T, DownloadBaudCode) EMUCFG_SPEC(T, AutoPowerOffHigh) EMUCFG_SPEC(T, MenuTextBlock)   \
    EMUCFG_SPEC(T, SymbologyBits) EMUCFG_SPEC(T, AddPrefix) EMUCFG_SPEC(T, PrefixCodes)               \
    EMUCFG_SPEC(T, AddSuffix) EMUCFG_SPEC(T, SuffixCodes) EMUCFG_SPEC(T, AutoEnter)                   \
    EMUCFG_SPEC(T, CheckLeadingCode) EMUCFG_SPEC(T, LeadingCode) EMUCFG_SPEC(T, CheckCodeLength)      \
    EMUCFG_SPEC(T, CodeLength) EMUCFG_SPEC(T, ReadPartialCode) EMUCFG_SPEC(T, PartialStart)           \
    EMUCFG_SPEC(T, PartialLength) EMUCFG_SPEC(T, GoodBeep) EMUCFG_SPEC(T, ScanControl)                \
    EMUCFG_SPEC(T, ScanEnableCommand) EMUCFG_SPEC(T, ScanDisableCommand)                              \
    EMUCFG_SPEC(T, ScanAutoEnterCommand) EMUCFG_SPEC(T, ScanSwitchKey) EMUCFG_SPEC(T, Ean128Options)  \
    EMUCFG_SPEC(T, ReaderTypeBits) EMUCFG_SPEC(T, SubnetMask) EMUCFG_SPEC(T, Gateway)                 \
    EMUCFG_SPEC(T, DnsServer) EMUCFG_SPEC(T, DhcpEnabled) EMUCFG_SPEC(T, TerminalIp)                  \
    EMUCFG_SPEC(T, LocalName) EMUCFG_SPEC(T, HostNames) EMUCFG_SPEC(T, ActiveHost)                    \
    EMUCFG_SPEC(T, TelnetPort) EMUCFG_SPEC(T, WlanSecurityBits) EMUCFG_SPEC(T, WepKeyLength)          \
    EMUCFG_SPEC(T, ActiveWepKey) EMUCFG_SPEC(T, WepKeys) EMUCFG_SPEC(T, EapId)                        \
    EMUCFG_SPEC(T, EapPassword) EMUCFG_SPEC(T, Ssid) EMUCFG_SPEC(T, LoginName)                        \
    EMUCFG_SPEC(T, LoginNameKey) EMUCFG_SPEC(T, LoginPassword) EMUCFG_SPEC(T, LoginPasswordKey)       \
    EMUCFG_SPEC(T, LogoutKey) EMUCFG_SPEC(T, LogoutCommand) EMUCFG_SPEC(T, WlanOption)                \
    EMUCFG_SPEC(T, AutoSignOn) EMUCFG_SPEC(T, EmulationType) EMUCFG_SPEC(T, CaseConversion)           \
    EMUCFG_SPEC(T, FontSize) EMUCFG_SPEC(T, ViewScrollMode) EMUCFG_SPEC(T, ViewScrollKey)             \
    EMUCFG_SPEC(T, HorizontalSteps) EMUCFG_SPEC(T, VerticalSteps) EMUCFG_SPEC(T, ViewOrgX)            \
    EMUCFG_SPEC(T, ViewOrgY) EMUCFG_SPEC(T, CursorTracking) EMUCFG_SPEC(T, TrimSpaces)                \
    EMUCFG_SPEC(T, EmulationOption1) EMUCFG_SPEC(T, EmulationOption2) EMUCFG_SPEC(T, LocalEchoOff)    \
    EMUCFG_SPEC(T, KeyAssignments) EMUCFG_SPEC(T, KeyHostCodes) EMUCFG_SPEC(T, CapturedScreensLoaded) \
    EMUCFG_SPEC(T, ScreenPageCount) EMUCFG_SPEC(T, PageReformat) EMUCFG_SPEC(T, TerminalScreenText)   \
    EMUCFG_SPEC(T, HostRowMap) EMUCFG_SPEC(T, PageFieldBytes) EMUCFG_SPEC(T, ScreenOption)            \
    EMUCFG_SPEC(T, ScreenListA) EMUCFG_SPEC(T, ScreenListB) EMUCFG_SPEC(T, CursorLocationBy)          \
    EMUCFG_SPEC(T, HostColumnMap) EMUCFG_SPEC(T, BarcodeExtBits) EMUCFG_SPEC(T, RfidSettings)

std::array<FieldSpec, kFieldCount> tnFields() {
    // Starts all entries at offset 0 and width 0. A field not listed below keeps that, and
    // moveField takes zero width as absent; a forgotten entry therefore compiles but is not
    // carried over.
    std::array<FieldSpec, kFieldCount> f{};
    EMUCFG_COMMON_SPECS(TnSettingsRecord)
    EMUCFG_SPEC(TnSettingsRecord, EmulationOption3)
    EMUCFG_SPEC(TnSettingsRecord, BeeperSequence1)
    EMUCFG_SPEC(TnSettingsRecord, BeeperSequence2)
    EMUCFG_SPEC(TnSettingsRecord, VibratorTime1)
    EMUCFG_SPEC(TnSettingsRecord, VibratorTime2)
    EMUCFG_SPEC(TnSettingsRecord, MessageLineNumber)
    EMUCFG_SPEC(TnSettingsRecord, FieldLengthIfExceed)
    EMUCFG_SPEC(TnSettingsRecord, MessageFunctionKey)
    EMUCFG_SPEC(TnSettingsRecord, MessageTimeOut)
    EMUCFG_SPEC(TnSettingsRecord, ExcludeString)
    return f;
}

std::array<FieldSpec, kFieldCount> vtFields() {
    std::array<FieldSpec, kFieldCount> f{};
    // The entries after the common ones are VT's own; convertRecord zeroes them when the source is
    // a TN5250 document.
    EMUCFG_COMMON_SPECS(VtSettingsRecord)
    EMUCFG_SPEC(VtSettingsRecord, CharReplace)
    EMUCFG_SPEC(VtSettingsRecord, BarcodeOptionByte)
    EMUCFG_SPEC(VtSettingsRecord, NamePrompt)
    EMUCFG_SPEC(VtSettingsRecord, PasswordPrompt)
    EMUCFG_SPEC(VtSettingsRecord, AdvancedBarcodeCommands)
    return f;
}

#undef EMUCFG_COMMON_SPECS
#undef EMUCFG_SPEC

} // namespace

std::string_view FieldName(Field f) {
    const int i = static_cast<int>(f);
    // A value outside the list gives an empty view instead of reading past the table.
    return i >= 0 && i < kFieldCount ? kFieldNames[i] : std::string_view{};
}

// Searches this edition's table and returns a pointer to the entry itself, or nullptr if the code
// is not special. Code 206 finds the switch key for TN5250 and nothing for VT.
const SpecialFunction* Edition::special(std::uint8_t code) const {
    for (const auto& s : specialFunctions)
        if (s.code == code) return &s;
    return nullptr;
}

// Built on the first call and shared from then on, so its address can serve as identity, as
// ReadSettingsDocument does with `source`. The values are positional and must follow the member
// order of Edition; 206 and 205 repeat codes from kTnSpecials and have to change with them.
const Edition& Tn5250Edition() {
    static const Edition e{EditionKind::TN5250, kTnRecordSize, "I100", 10424, kTnHostKeys, kTnSpecials,
                           206, 205, "192.168.1.10", 0xFF, 0xFF, tnFields()};
    return e;
}

// The number in "V106" is tied to the upgrade in ReadSettingsDocument, which runs below 106. A
// lower tag here would make each load of a saved document overwrite its advanced barcode bytes
// again.
const Edition& VtEdition() {
    static const Edition e{EditionKind::VT, kVtRecordSize, "V106", 2080, kVtHostKeys, kVtSpecials,
                           205, 0, "192.168.1.100", 0x00, 0x01, vtFields()};
    return e;
}

} // namespace emucfg
