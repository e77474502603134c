#pragma once
// The two editions of the configurator (TN5250 and VT) share one codebase; what they differ in is
// data, held here: the record layout and size, the tag, the host key names, the special functions of
// the key map, the size of a captured host screen and the defaults that differ.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace emucfg {

// Every named field of the settings record, in either layout.
#define EMUCFG_FIELDS(X)                                                                              \
    X(VersionTag) X(TerminalModel) X(PowerOnMode) X(AutoPowerOffLow) X(KeyClick) X(BacklightMode)     \
    X(BacklightIdle) X(ProtectTcpIp) X(ProtectEmulation) X(ProtectDateTime) X(ProtectKeepAlive)       \
    X(ProtectUtilityMenu) X(MenuPassword) X(DownloadPortCode) X(DownloadBaudCode)                     \
    X(AutoPowerOffHigh) X(MenuTextBlock) X(SymbologyBits) X(AddPrefix) X(PrefixCodes) X(AddSuffix)    \
    X(SuffixCodes) X(AutoEnter) X(CheckLeadingCode) X(LeadingCode) X(CheckCodeLength) X(CodeLength)   \
    X(ReadPartialCode) X(PartialStart) X(PartialLength) X(GoodBeep) X(ScanControl)                    \
    X(ScanEnableCommand) X(ScanDisableCommand) X(ScanAutoEnterCommand) X(ScanSwitchKey)               \
    X(Ean128Options) X(ReaderTypeBits) X(CharReplace) X(BarcodeOptionByte) X(SubnetMask) X(Gateway)   \
    X(DnsServer) X(DhcpEnabled) X(TerminalIp) X(LocalName) X(HostNames) X(ActiveHost) X(TelnetPort)   \
    X(WlanSecurityBits) X(WepKeyLength) X(ActiveWepKey) X(WepKeys) X(EapId) X(EapPassword) X(Ssid)    \
    X(LoginName) X(LoginNameKey) X(LoginPassword) X(LoginPasswordKey) X(LogoutKey) X(LogoutCommand)   \
    X(WlanOption) X(AutoSignOn) X(NamePrompt) X(PasswordPrompt) X(EmulationType) X(CaseConversion)    \
    X(FontSize) X(ViewScrollMode) X(ViewScrollKey) X(HorizontalSteps) X(VerticalSteps) X(ViewOrgX)    \
    X(ViewOrgY) X(CursorTracking) X(TrimSpaces) X(EmulationOption1) X(EmulationOption2)               \
    X(LocalEchoOff) X(EmulationOption3) X(AdvancedBarcodeCommands) X(KeyAssignments)                  \
    X(KeyHostCodes) X(CapturedScreensLoaded) X(ScreenPageCount) X(PageReformat)                       \
    X(TerminalScreenText) X(HostRowMap) X(PageFieldBytes) X(ScreenOption) X(ScreenListA)              \
    X(ScreenListB) X(CursorLocationBy) X(HostColumnMap) X(BarcodeExtBits) X(RfidSettings)             \
    X(BeeperSequence1) X(BeeperSequence2) X(VibratorTime1) X(VibratorTime2) X(MessageLineNumber)      \
    X(FieldLengthIfExceed) X(MessageFunctionKey) X(MessageTimeOut) X(ExcludeString)

enum class Field : int {
#define EMUCFG_FIELD_ENUM(name) name,
    EMUCFG_FIELDS(EMUCFG_FIELD_ENUM)
#undef EMUCFG_FIELD_ENUM
};
inline constexpr int kFieldCount = static_cast<int>(Field::ExcludeString) + 1;

// Where a field lies in an edition's record; width 0 when the edition has no such field.
struct FieldSpec {
    std::uint32_t offset = 0;
    std::uint32_t width = 0;
};

std::string_view FieldName(Field f);

enum class EditionKind { TN5250, VT };

// Special functions that reserve a terminal key (byte 0 of a key slot, 201 and up).
inline constexpr std::uint8_t kNameKey = 201;
inline constexpr std::uint8_t kPasswordKey = 202;
inline constexpr std::uint8_t kExitKey = 203;
inline constexpr std::uint8_t kViewScrollKeyFunction = 204;

struct SpecialFunction {
    std::uint8_t code;       // 201..206
    std::string_view name;   // as the summary and the key rows show it
    Field field;             // the record field that names the reserved key
};

struct Edition {
    EditionKind kind;
    std::size_t recordSize;
    std::string_view tag;               // written into VersionTag by the defaults and the open
    std::size_t screenSlotSize;         // one captured host screen beside the record
    std::span<const std::string_view> hostKeyNames;
    std::span<const SpecialFunction> specialFunctions;
    std::uint8_t switchKeyFunction;     // barcode/RFID switch key
    std::uint8_t messageKeyFunction;    // 0 where the edition has no message key
    // Defaults that differ between the editions.
    std::string_view defaultHostName;
    std::uint8_t hostRowMapDefault;
    std::uint8_t hostColumnMapDefault;
    std::array<FieldSpec, kFieldCount> fields;

    const FieldSpec& field(Field f) const { return fields[static_cast<int>(f)]; }
    bool has(Field f) const { return field(f).width != 0; }
    int hostKeyCount() const { return static_cast<int>(hostKeyNames.size()); }
    char tagLetter() const { return tag[0]; }
    // The special function with this code, or nullptr.
    const SpecialFunction* special(std::uint8_t code) const;
};

const Edition& Tn5250Edition();
const Edition& VtEdition();

} // namespace emucfg
