/*
 * Builds two byte structs from four shared macro blocks, with bytes of each edition's own in the
 * gaps between them. The gaps are equally long in both structs (11, 89 and 99 bytes), so each
 * shared block starts at the same offset in either one, and the lengths part only in the tail from
 * 58859 on. The size asserts hold the totals, and the pins state the offset of each member,
 * reserved runs included. To add a field, take its bytes from a reserved run and update the pins
 * with it; growing a gap would move everything behind it.
 */
#pragma once
// The emulation settings record of both editions as packed byte layouts. The record is a file format
// and the wire format of the settings download at once, so every field sits at a fixed offset.
// Code outside this header reaches the fields by name (Field) through the edition, never by offset.
#include <cstddef>
#include <cstdint>

#include "platform/core/pin.h"

namespace emucfg {

using u8 = std::uint8_t;

// Fields common to both layouts up to the barcode scan commands (0-3771).
#define EMUCFG_RECORD_HEAD                                                                            \
    u8 VersionTag[5];                                                                                 \
    u8 TerminalModel;                                                                                 \
    u8 reserved6[19];                                                                                 \
    u8 PowerOnMode;                                                                                   \
    u8 AutoPowerOffLow;                                                                               \
    u8 KeyClick;                                                                                      \
    u8 BacklightMode;                                                                                 \
    u8 BacklightIdle;                                                                                 \
    u8 ProtectTcpIp;                                                                                  \
    u8 ProtectEmulation;                                                                              \
    u8 ProtectDateTime;                                                                               \
    u8 ProtectKeepAlive;                                                                              \
    u8 ProtectUtilityMenu;                                                                            \
    u8 reserved35[15];                                                                                \
    u8 MenuPassword[10];                                                                              \
    u8 DownloadPortCode;                                                                              \
    u8 DownloadBaudCode;                                                                              \
    u8 AutoPowerOffHigh;                                                                              \
    u8 reserved63[19];                                                                                \
    u8 MenuTextBlock[2788];                                                                           \
    u8 reserved2870[820];                                                                             \
    u8 SymbologyBits[23];                                                                             \
    u8 AddPrefix;                                                                                     \
    u8 PrefixCodes[10];                                                                               \
    u8 AddSuffix;                                                                                     \
    u8 SuffixCodes[10];                                                                               \
    u8 AutoEnter;                                                                                     \
    u8 CheckLeadingCode;                                                                              \
    u8 LeadingCode[10];                                                                               \
    u8 CheckCodeLength;                                                                               \
    u8 CodeLength;                                                                                    \
    u8 ReadPartialCode;                                                                               \
    u8 PartialStart;                                                                                  \
    u8 PartialLength;                                                                                 \
    u8 GoodBeep;                                                                                      \
    u8 ScanControl;                                                                                   \
    u8 ScanEnableCommand[6];                                                                          \
    u8 ScanDisableCommand[6];                                                                         \
    u8 ScanAutoEnterCommand[6];

// The wireless LAN and host login block (3783-4359), common to both layouts.
#define EMUCFG_RECORD_WLAN                                                                            \
    u8 SubnetMask[24];                                                                                \
    u8 Gateway[24];                                                                                   \
    u8 DnsServer[24];                                                                                 \
    u8 DhcpEnabled;                                                                                   \
    u8 TerminalIp[24];                                                                                \
    u8 LocalName[20];                                                                                 \
    u8 HostNames[250];                                                                                \
    u8 ActiveHost;                                                                                    \
    u8 TelnetPort[2];                                                                                 \
    u8 WlanSecurityBits;                                                                              \
    u8 WepKeyLength;                                                                                  \
    u8 ActiveWepKey;                                                                                  \
    u8 WepKeys[64];                                                                                   \
    u8 EapId[33];                                                                                     \
    u8 EapPassword[33];                                                                               \
    u8 Ssid[20];                                                                                      \
    u8 LoginName[20];                                                                                 \
    u8 LoginNameKey;                                                                                  \
    u8 LoginPassword[20];                                                                             \
    u8 LoginPasswordKey;                                                                              \
    u8 LogoutKey;                                                                                     \
    u8 LogoutCommand[10];                                                                             \
    u8 WlanOption;

// The emulation fields 4449-4465, common to both layouts.
#define EMUCFG_RECORD_EMULATION                                                                       \
    u8 EmulationType;                                                                                 \
    u8 CaseConversion;                                                                                \
    u8 FontSize;                                                                                      \
    u8 reserved4452[2];                                                                               \
    u8 ViewScrollMode;                                                                                \
    u8 ViewScrollKey;                                                                                 \
    u8 HorizontalSteps;                                                                               \
    u8 VerticalSteps;                                                                                 \
    u8 ViewOrgX;                                                                                      \
    u8 ViewOrgY;                                                                                      \
    u8 CursorTracking;                                                                                \
    u8 TrimSpaces;                                                                                    \
    u8 EmulationOption1;                                                                              \
    u8 reserved4463;                                                                                  \
    u8 EmulationOption2;                                                                              \
    u8 LocalEchoOff;

// The key map and the screen page fields (4565-58758), common to both layouts.
#define EMUCFG_RECORD_KEYS_SCREENS                                                                    \
    u8 KeyAssignments[150];                                                                           \
    u8 KeyHostCodes[250];                                                                             \
    u8 CapturedScreensLoaded;                                                                         \
    u8 ScreenPageCount;                                                                               \
    u8 PageReformat[50];                                                                              \
    u8 TerminalScreenText[49200];                                                                     \
    u8 HostRowMap[1200];                                                                              \
    u8 PageFieldBytes[1000];                                                                          \
    u8 ScreenOption;                                                                                  \
    u8 ScreenListA[20];                                                                               \
    u8 ScreenListB[20];                                                                               \
    u8 CursorLocationBy;                                                                              \
    u8 HostColumnMap[1200];                                                                           \
    u8 reserved57659[1000];                                                                           \
    u8 BarcodeExtBits[45];                                                                            \
    u8 reserved58704[55];                                                                             \
    u8 RfidSettings[13];                                                                              \
    u8 reserved58772[87];

// The longer layout. Its tail after the last shared block is 59784 - 58859 = 925 bytes, against
// 800 in the VT layout. The name of a reserved run carries its start offset, so a run that starts
// later after a field is cut from its front needs a new name and a new pin.
struct TnSettingsRecord {
    EMUCFG_RECORD_HEAD
    u8 ScanSwitchKey;
    // At 3773 here but at 3778 in the VT layout, which puts five more bytes ahead of
    // ScanSwitchKey. An offset taken from one layout is therefore wrong for the other, although
    // the field has the same name.
    u8 Ean128Options;
    u8 ReaderTypeBits;
    // Three named bytes from 3772 and these eight make up the 11 bytes of the first gap, so the
    // next block starts at 3783. A one-byte field added here has to shorten this run to seven.
    u8 reserved3775[8];
    // This block takes 577 bytes, 3783 to 4359. TelnetPort is two single bytes and not a 16-bit
    // integer, which keeps the struct free of alignment; it also means the layout says nothing of
    // byte order, and the code that reads or writes the port has to settle it.
    EMUCFG_RECORD_WLAN
    u8 reserved4360[89];
    // The 89 reserved bytes before this block stand where the VT layout keeps its sign-on and
    // prompt fields: 4360 + 89 = 4449, the start of the emulation fields in both.
    EMUCFG_RECORD_EMULATION
    u8 EmulationOption3;
    // With EmulationOption3 this fills the 99 bytes from 4466 to 4564. The VT layout divides the
    // same span into 31, 46 and 22 bytes.
    u8 reserved4467[98];
    // KeyAssignments holds 50 slots of 3 bytes and KeyHostCodes 50 slots of 5, the strides that
    // the key map code multiplies by. Slot 7 thus lies at 4565 + 21 = 4586 and at 4715 + 35 =
    // 4750. The two arrays are indexed by the same slot number, so a change in the slot count has
    // to resize both.
    EMUCFG_RECORD_KEYS_SCREENS
    u8 BeeperSequence1[10];
    // The beeper and vibrator bytes fall in a stretch that the VT layout keeps as one reserved
    // run. The bytes exist at these offsets in a VT record too, but no member names them there.
    u8 BeeperSequence2[10];
    u8 VibratorTime1;
    u8 VibratorTime2;
    // 10 + 10 + 1 + 1 + 778 = 800, the same length as the closing run of the VT layout. What
    // follows therefore starts at 59659, which is exactly where a VT record ends.
    u8 reserved58881[778];
    // In the VT layout this field lies at 4360. Using the offset from here on a VT record would
    // reach the first byte past its end, so the edition has to be known before the field is
    // located.
    u8 AutoSignOn;
    // This member and the four after it, up to ExcludeString, have no counterpart in the VT
    // layout.
    u8 MessageLineNumber;
    u8 FieldLengthIfExceed;
    u8 MessageFunctionKey;
    u8 MessageTimeOut;
    // This is also the last name in the Field enum, but the two orders are independent: the enum
    // lists AutoSignOn before EmulationType, while here it comes long after it. A Field value is
    // an index into the edition's table of offsets and tells nothing about position in the record.
    u8 ExcludeString[20];
    // Counts towards the record size although no field uses it: 59684 + 100 = 59784. Trimming it
    // would change the length of the record.
    u8 reserved59684[100];
};

// The shorter layout, but not a prefix of the longer one. The shared blocks agree byte for byte,
// while the gaps hold different fields: the first byte of CharReplace here is ScanSwitchKey in the
// TN layout. A record must therefore be read through the layout it was written with.
struct VtSettingsRecord {
    EMUCFG_RECORD_HEAD
    u8 CharReplace[4];
    u8 BarcodeOptionByte;   // 3776: sent with the record, edited by no page
    u8 ScanSwitchKey;
    u8 Ean128Options;
    u8 ReaderTypeBits;
    // Four bytes of CharReplace, four single bytes and these three come to 11, the length of the
    // first gap in the TN layout, so SubnetMask falls on 3783 here as well.
    u8 reserved3780[3];
    EMUCFG_RECORD_WLAN
    u8 AutoSignOn;
    // AutoSignOn and the two prompts use the first 1 + 15 + 15 = 31 bytes of the second gap, all
    // of them reserved in the TN layout.
    u8 NamePrompt[15];
    u8 PasswordPrompt[15];
    // The rest of the second gap: 89 - 31 = 58 bytes, up to 4448. Lengthening a prompt means
    // taking the same number of bytes from this run, or the emulation fields would slide away from
    // 4449.
    u8 reserved4391[58];
    EMUCFG_RECORD_EMULATION
    u8 reserved4466[31];
    // Starts at 4466 + 31 = 4497. The run before it covers 4466, where the TN layout has
    // EmulationOption3; that option has no member here.
    u8 AdvancedBarcodeCommands[46];
    // Closes the third gap: 4497 + 46 = 4543, and 22 more bytes reach 4565.
    u8 reserved4543[22];
    // Since this block starts at 4565 in both structs, key map and screen code can use the same
    // slot and page arithmetic for either edition. The bulk of the record is here:
    // TerminalScreenText alone takes 49200 bytes, more than four fifths of the whole.
    EMUCFG_RECORD_KEYS_SCREENS
    u8 reserved58859[800];
};

#undef EMUCFG_RECORD_HEAD
#undef EMUCFG_RECORD_WLAN
#undef EMUCFG_RECORD_EMULATION
#undef EMUCFG_RECORD_KEYS_SCREENS

// Written as a literal and not as sizeof, so that the assert below compares the struct with a
// separately stated number. A changed member length then stops the build and does not quietly
// alter the record size.
inline constexpr std::size_t kTnRecordSize = 59784;
// Shorter than the TN record by 125 bytes: five single bytes, the 20 of ExcludeString and the 100
// reserved ones at its end.
inline constexpr std::size_t kVtRecordSize = 59659;
// Large enough for a record of either edition. It is tied to the TN size and not computed from
// both, so it has to be changed by hand if the VT record ever becomes the longer one.
inline constexpr std::size_t kMaxRecordSize = kTnRecordSize;

// With byte members alone the struct has no padding, so its memory image is the record itself. The
// alignment is tested as well as the size because size can miss a wider member: a 16-bit integer
// in place of two bytes at an even offset would leave this even total as it is, yet raise the
// alignment to 2.
static_assert(sizeof(TnSettingsRecord) == kTnRecordSize && alignof(TnSettingsRecord) == 1);
// Both conditions are needed here too, since the same shared blocks are expanded into this struct
// and a change in one of them moves both totals at once.
static_assert(sizeof(VtSettingsRecord) == kVtRecordSize && alignof(VtSettingsRecord) == 1);

// Offsets both layouts share.
#define EMUCFG_PIN_COMMON(T)                                                                          \
    CORVANE_PIN(T, VersionTag, 0);                                                                    \
    CORVANE_PIN(T, TerminalModel, 5);                                                                 \
    CORVANE_PIN(T, reserved6, 6);                                                                     \
    CORVANE_PIN(T, PowerOnMode, 25);                                                                  \
    CORVANE_PIN(T, AutoPowerOffLow, 26);                                                              \
    CORVANE_PIN(T, KeyClick, 27);                                                                     \
    CORVANE_PIN(T, BacklightMode, 28);                                                                \
    CORVANE_PIN(T, BacklightIdle, 29);                                                                \
    CORVANE_PIN(T, ProtectTcpIp, 30);                                                                 \
    CORVANE_PIN(T, ProtectEmulation, 31);                                                             \
    CORVANE_PIN(T, ProtectDateTime, 32);                                                              \
    CORVANE_PIN(T, ProtectKeepAlive, 33);                                                             \
    CORVANE_PIN(T, ProtectUtilityMenu, 34);                                                           \
    CORVANE_PIN(T, reserved35, 35);                                                                   \
    CORVANE_PIN(T, MenuPassword, 50);                                                                 \
    CORVANE_PIN(T, DownloadPortCode, 60);                                                             \
    CORVANE_PIN(T, DownloadBaudCode, 61);                                                             \
    CORVANE_PIN(T, AutoPowerOffHigh, 62);                                                             \
    CORVANE_PIN(T, reserved63, 63);                                                                   \
    CORVANE_PIN(T, MenuTextBlock, 82);                                                                \
    CORVANE_PIN(T, reserved2870, 2870);                                                               \
    CORVANE_PIN(T, SymbologyBits, 3690);                                                              \
    CORVANE_PIN(T, AddPrefix, 3713);                                                                  \
    CORVANE_PIN(T, PrefixCodes, 3714);                                                                \
    CORVANE_PIN(T, AddSuffix, 3724);                                                                  \
    CORVANE_PIN(T, SuffixCodes, 3725);                                                                \
    CORVANE_PIN(T, AutoEnter, 3735);                                                                  \
    CORVANE_PIN(T, CheckLeadingCode, 3736);                                                           \
    CORVANE_PIN(T, LeadingCode, 3737);                                                                \
    CORVANE_PIN(T, CheckCodeLength, 3747);                                                            \
    CORVANE_PIN(T, CodeLength, 3748);                                                                 \
    CORVANE_PIN(T, ReadPartialCode, 3749);                                                            \
    CORVANE_PIN(T, PartialStart, 3750);                                                               \
    CORVANE_PIN(T, PartialLength, 3751);                                                              \
    CORVANE_PIN(T, GoodBeep, 3752);                                                                   \
    CORVANE_PIN(T, ScanControl, 3753);                                                                \
    CORVANE_PIN(T, ScanEnableCommand, 3754);                                                          \
    CORVANE_PIN(T, ScanDisableCommand, 3760);                                                         \
    CORVANE_PIN(T, ScanAutoEnterCommand, 3766);                                                       \
    CORVANE_PIN(T, SubnetMask, 3783);                                                                 \
    CORVANE_PIN(T, Gateway, 3807);                                                                    \
    CORVANE_PIN(T, DnsServer, 3831);                                                                  \
    CORVANE_PIN(T, DhcpEnabled, 3855);                                                                \
    CORVANE_PIN(T, TerminalIp, 3856);                                                                 \
    CORVANE_PIN(T, LocalName, 3880);                                                                  \
    CORVANE_PIN(T, HostNames, 3900);                                                                  \
    CORVANE_PIN(T, ActiveHost, 4150);                                                                 \
    CORVANE_PIN(T, TelnetPort, 4151);                                                                 \
    CORVANE_PIN(T, WlanSecurityBits, 4153);                                                           \
    CORVANE_PIN(T, WepKeyLength, 4154);                                                               \
    CORVANE_PIN(T, ActiveWepKey, 4155);                                                               \
    CORVANE_PIN(T, WepKeys, 4156);                                                                    \
    CORVANE_PIN(T, EapId, 4220);                                                                      \
    CORVANE_PIN(T, EapPassword, 4253);                                                                \
    CORVANE_PIN(T, Ssid, 4286);                                                                       \
    CORVANE_PIN(T, LoginName, 4306);                                                                  \
    CORVANE_PIN(T, LoginNameKey, 4326);                                                               \
    CORVANE_PIN(T, LoginPassword, 4327);                                                              \
    CORVANE_PIN(T, LoginPasswordKey, 4347);                                                           \
    CORVANE_PIN(T, LogoutKey, 4348);                                                                  \
    CORVANE_PIN(T, LogoutCommand, 4349);                                                              \
    CORVANE_PIN(T, WlanOption, 4359);                                                                 \
    CORVANE_PIN(T, EmulationType, 4449);                                                              \
    CORVANE_PIN(T, CaseConversion, 4450);                                                             \
    CORVANE_PIN(T, FontSize, 4451);                                                                   \
    CORVANE_PIN(T, reserved4452, 4452);                                                               \
    CORVANE_PIN(T, ViewScrollMode, 4454);                                                             \
    CORVANE_PIN(T, ViewScrollKey, 4455);                                                              \
    CORVANE_PIN(T, HorizontalSteps, 4456);                                                            \
    CORVANE_PIN(T, VerticalSteps, 4457);                                                              \
    CORVANE_PIN(T, ViewOrgX, 4458);                                                                   \
    CORVANE_PIN(T, ViewOrgY, 4459);                                                                   \
    CORVANE_PIN(T, CursorTracking, 4460);                                                             \
    CORVANE_PIN(T, TrimSpaces, 4461);                                                                 \
    CORVANE_PIN(T, EmulationOption1, 4462);                                                           \
    CORVANE_PIN(T, reserved4463, 4463);                                                               \
    CORVANE_PIN(T, EmulationOption2, 4464);                                                           \
    CORVANE_PIN(T, LocalEchoOff, 4465);                                                               \
    CORVANE_PIN(T, KeyAssignments, 4565);                                                             \
    CORVANE_PIN(T, KeyHostCodes, 4715);                                                               \
    CORVANE_PIN(T, CapturedScreensLoaded, 4965);                                                      \
    CORVANE_PIN(T, ScreenPageCount, 4966);                                                            \
    CORVANE_PIN(T, PageReformat, 4967);                                                               \
    CORVANE_PIN(T, TerminalScreenText, 5017);                                                         \
    CORVANE_PIN(T, HostRowMap, 54217);                                                                \
    CORVANE_PIN(T, PageFieldBytes, 55417);                                                            \
    CORVANE_PIN(T, ScreenOption, 56417);                                                              \
    CORVANE_PIN(T, ScreenListA, 56418);                                                               \
    CORVANE_PIN(T, ScreenListB, 56438);                                                               \
    CORVANE_PIN(T, CursorLocationBy, 56458);                                                          \
    CORVANE_PIN(T, HostColumnMap, 56459);                                                             \
    CORVANE_PIN(T, reserved57659, 57659);                                                             \
    CORVANE_PIN(T, BarcodeExtBits, 58659);                                                            \
    CORVANE_PIN(T, reserved58704, 58704);                                                             \
    CORVANE_PIN(T, RfidSettings, 58759);                                                              \
    CORVANE_PIN(T, reserved58772, 58772)

// The list is applied to both structs, which also proves that the gaps are equally long:
// SubnetMask, EmulationType and KeyAssignments each open a block right after a gap. The last pin
// in the macro has no semicolon, so the one written here ends it.
EMUCFG_PIN_COMMON(TnSettingsRecord);
EMUCFG_PIN_COMMON(VtSettingsRecord);
#undef EMUCFG_PIN_COMMON

// The members outside the shared blocks are pinned per struct, either because one layout lacks
// them or because their offsets differ. Four named fields occur in both at different places:
// ScanSwitchKey, Ean128Options, ReaderTypeBits and AutoSignOn.
CORVANE_PIN(TnSettingsRecord, ScanSwitchKey, 3772);
CORVANE_PIN(TnSettingsRecord, Ean128Options, 3773);
CORVANE_PIN(TnSettingsRecord, ReaderTypeBits, 3774);
CORVANE_PIN(TnSettingsRecord, reserved3775, 3775);
CORVANE_PIN(TnSettingsRecord, reserved4360, 4360);
// Follows straight after LocalEchoOff at 4465, the last byte of the shared emulation block.
CORVANE_PIN(TnSettingsRecord, EmulationOption3, 4466);
CORVANE_PIN(TnSettingsRecord, reserved4467, 4467);
// The tail starts where the last shared run ends: 58772 + 87 = 58859. From here the offsets depend
// on this struct alone, so a change in the tail cannot disturb the VT layout.
CORVANE_PIN(TnSettingsRecord, BeeperSequence1, 58859);
CORVANE_PIN(TnSettingsRecord, BeeperSequence2, 58869);
CORVANE_PIN(TnSettingsRecord, VibratorTime1, 58879);
// The two vibrator times have the same width, so swapping them would leave the total size
// unchanged; only their separate pins tell them apart.
CORVANE_PIN(TnSettingsRecord, VibratorTime2, 58880);
CORVANE_PIN(TnSettingsRecord, reserved58881, 58881);
// 58881 + 778 = 59659, equal to kVtRecordSize.
CORVANE_PIN(TnSettingsRecord, AutoSignOn, 59659);
CORVANE_PIN(TnSettingsRecord, MessageLineNumber, 59660);
CORVANE_PIN(TnSettingsRecord, FieldLengthIfExceed, 59661);
CORVANE_PIN(TnSettingsRecord, MessageFunctionKey, 59662);
CORVANE_PIN(TnSettingsRecord, MessageTimeOut, 59663);
CORVANE_PIN(TnSettingsRecord, ExcludeString, 59664);
// 59664 + 20 = 59684. A pin gives only the start of this run; its length is held by the size
// assert, as no member follows it.
CORVANE_PIN(TnSettingsRecord, reserved59684, 59684);

// Takes the four bytes that push ScanSwitchKey to 3777, together with BarcodeOptionByte at 3776.
CORVANE_PIN(VtSettingsRecord, CharReplace, 3772);
CORVANE_PIN(VtSettingsRecord, BarcodeOptionByte, 3776);
CORVANE_PIN(VtSettingsRecord, ScanSwitchKey, 3777);
CORVANE_PIN(VtSettingsRecord, Ean128Options, 3778);
CORVANE_PIN(VtSettingsRecord, ReaderTypeBits, 3779);
// Three bytes from here lead to 3783, where the shared pins take over.
CORVANE_PIN(VtSettingsRecord, reserved3780, 3780);
// Directly behind WlanOption at 4359, in the gap between the wireless and emulation blocks.
CORVANE_PIN(VtSettingsRecord, AutoSignOn, 4360);
CORVANE_PIN(VtSettingsRecord, NamePrompt, 4361);
// 4361 + 15 = 4376, and another 15 bytes lead to reserved4391. The prompts have equal lengths, so
// a swap of the two would show in the pins but not in the size.
CORVANE_PIN(VtSettingsRecord, PasswordPrompt, 4376);
CORVANE_PIN(VtSettingsRecord, reserved4391, 4391);
CORVANE_PIN(VtSettingsRecord, reserved4466, 4466);
// An offset that depends on the 31 reserved bytes before it; cutting a field out of that run must
// leave this one at 4497.
CORVANE_PIN(VtSettingsRecord, AdvancedBarcodeCommands, 4497);
CORVANE_PIN(VtSettingsRecord, reserved4543, 4543);
// The run starts at the same offset as BeeperSequence1 in the TN layout and ends the record: 58859
// + 800 = 59659.
CORVANE_PIN(VtSettingsRecord, reserved58859, 58859);

} // namespace emucfg
