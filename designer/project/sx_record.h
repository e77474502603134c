/*
 * Lays out the batch project as nested packed structs, so that one block read or write moves the
 * whole project. The project record holds the menus, forms, lookup tables, prompts, wedge and
 * start-up settings one after another, and forms, menus and lookups refer to each other by small
 * numeric codes. Accessors on the menu, form and lookup records bound such codes when they are
 * read and leave the stored bytes alone. The assertions at the end tie sizes and offsets to the
 * file layout, so a changed field stops the build instead of shifting the data of existing
 * projects.
 */
#pragma once
// The batch project record (types S and X): the ".crv" file, byte for byte. In memory the record is
// the file's bytes; reserved bytes are carried as they are.
//
// Counts and codes in the record come from files: code that uses one as an index or a loop bound
// goes through the clamped accessors below; the stored byte itself is never changed by them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "designer/project/fixstr.h"

namespace designer {

// The sum of the parts: 35 bytes before the menus, 10 x 350 for menus, 10 x 1215 for forms, 3 x
// 122 for lookups, 2468 for prompts, 55 for wedge, 268 for start-up and 100 for the tail make
// 18942.
inline constexpr std::size_t kSXRecordSize = 18942;
inline constexpr int kSXMenus = 10;
inline constexpr int kSXForms = 10;
inline constexpr int kSXLookups = 3;
inline constexpr int kSXLines = 8;          // input lines of a form
inline constexpr int kSXMenuItems = 10;
inline constexpr int kSXLookupFields = 8;
// Codes count from 1 while the arrays count from 0: code 3 is Form[2], and code 13 is menu 3, so
// Menu[2].
inline constexpr int kSXMaxGotoCode = 20;   // 0 main menu, 1-10 form 1-10, 11-20 menu 1-10
inline constexpr int kSXMaxDataType = 14;   // FieldDataType 0 Null ... 14 Time
// Three runs of eight codes, one for each sign variant of the eight lookup fields.
inline constexpr int kMaxLookupFieldCode = 24; // 0 none, 1-8, 9-16 minus, 17-24 plus

// FieldDataType of a batch input line.
enum FieldDataType : std::uint8_t {
    // These numbers are stored in project files, so an existing value must keep its meaning; a new
    // type also needs kSXMaxDataType raised, or dataType() would report it as the old maximum.
    FdtNull = 0, FdtText = 1, FdtInteger = 2, FdtReal = 3, FdtAuto = 4, FdtBoolean = 5,
    FdtLookup = 6, FdtFixedData = 7, FdtPrompt = 8, FdtCounter = 9, FdtPassDown = 10,
    FdtExtension = 11, FdtPause = 12, FdtDate = 13, FdtTime = 14,
};

namespace detail {
// Only an upper bound is needed, as the byte is unsigned. An oversized value becomes the maximum,
// not "none": a goto code of 200 with max 20 reads as 20, menu 10.
inline int clampCode(std::uint8_t v, int max) { return std::min<int>(v, max); }
// Pulls an index into 0 to count - 1: with count 10, -1 gives 0 and 12 gives 9. `count` must be at
// least 1, because std::clamp needs its lower bound not to exceed the upper one.
inline std::size_t clampIndex(int i, int count) {
    return static_cast<std::size_t>(std::clamp(i, 0, count - 1));
}
// A line's lookup-field code as a field index 0-7 (the sign variants give the same field), -1 for none.
inline int lookupFieldIndex(std::uint8_t code) {
    // Code 12 gives (12 - 1) % 8 = 3, the same field as codes 4 and 20. A stored 30 is first cut
    // to 24 and gives field 7.
    const int c = clampCode(code, kMaxLookupFieldCode);
    return c == 0 ? -1 : (c - 1) % 8;
}
} // namespace detail

#pragma pack(push, 1)

// 350 bytes. Item i is spread over two parallel arrays, its text in Item_Caption[i] and its target
// in Goto_Widget[i], so moving or deleting an item must change both.
struct SXMenuRecord {
    std::uint8_t Font{};                  // 0 small, 1 large
    std::uint8_t W_Menu_Caption{};        // 1 = caption shown
    FixStr<21> Menu_Caption;
    FixStr<21> Item_Caption[kSXMenuItems];
    std::uint8_t Esc{};                   // goto code
    std::uint8_t Goto_Widget[kSXMenuItems]{};
    std::uint8_t SaveCaption{};
    std::uint8_t SaveSelectedItem{};
    std::uint8_t PassDown{};
    // The number in a reserved field's name is its offset within its own struct; this holds for
    // the other numbered reserved fields below too.
    std::uint8_t Reserved247[3]{};
    std::uint8_t Reserved250[100]{};

    int escCode() const { return detail::clampCode(Esc, kSXMaxGotoCode); }
    // Bounds both the index and the result: item 10 reads the last item, and a stored 99 comes
    // back as 20.
    int gotoCode(int item) const {
        return detail::clampCode(Goto_Widget[detail::clampIndex(item, kSXMenuItems)], kSXMaxGotoCode);
    }
};

// 16 bytes. Each separator character is followed by a pad byte, so it takes a two-byte slot. The
// choices here, such as DateOrder, have no bounding accessor, so a file may give values beyond
// those listed, and code that indexes with one must check it first.
struct SXTimeStampBlock {
    std::uint8_t Stamp_Position{};   // 0 none, 1 front of the record, 2 end of the record
    std::uint8_t SeparateDateTime{}; // 1 = date and time are two fields
    std::uint8_t W_Year{};
    std::uint8_t YearDigits{};       // 0 four, 1 two
    std::uint8_t W_Month{};
    std::uint8_t W_Day{};
    std::uint8_t W_DateSeparator{};
    std::uint8_t DateSeparator{};    // character code
    std::uint8_t DateSeparatorPad{}; // reserved
    std::uint8_t DateOrder{};        // 0 Y.M.D, 1 M.D.Y, 2 D.M.Y
    std::uint8_t W_Hour{};
    std::uint8_t W_Minute{};
    std::uint8_t W_Second{};
    std::uint8_t W_TimeSeparator{};
    std::uint8_t TimeSeparator{};    // character code
    std::uint8_t TimeSeparatorPad{}; // reserved
};

// Per-line properties of a batch form, form offsets 229 to 612 (arrays of one item per line).
struct SXFieldProperties {
    // Line i owns element i of each array in this struct, so copying, moving or clearing a line
    // has to go through all of them. The same index applies to the per-line arrays of the form
    // itself.
    std::uint8_t W_FixDataLength[kSXLines]{};
    std::uint8_t FixDataAlignment[kSXLines]{};
    std::uint8_t FixDataLength[kSXLines]{};
    std::uint8_t W_Initial_Value_or_Text[kSXLines]{};
    FixStr<10> Value_or_Text[kSXLines];
    std::uint8_t W_Prefix[kSXLines]{};
    // Plain bytes rather than a FixStr, indexed by line and then by position. The bytes for line
    // index 3 start 120 + 3 x 10 = 150 bytes into this struct, at form offset 379.
    std::uint8_t Prefix[kSXLines][10]{};
    std::uint8_t W_Suffix[kSXLines]{};
    std::uint8_t Suffix[kSXLines][10]{};
    std::uint8_t W_Read_Partial_Code[kSXLines]{};
    std::uint8_t Start_Position[kSXLines]{};
    std::uint8_t Maximum_Length[kSXLines]{};
    std::uint8_t W_Check_Leading_Code[kSXLines]{};
    FixStr<6> Leading_Code[kSXLines];
    std::uint8_t AutoEnter[kSXLines]{};   // 0 No, 1 Scan+Enter, 2 Enter+Scan, 3 Enter+Scan+Enter
    std::uint8_t Input_Mark[kSXLines]{};  // character code, 0 none
};

// 1215 bytes. Escape and next-screen codes lead to other screens, Lookup picks the table for the
// whole form, and Lookup_Field then picks a field of that table for each line.
struct SXFormRecord {
    std::uint8_t Font{};
    std::uint8_t Esc{};
    std::uint8_t Next_Screen{};
    SXTimeStampBlock TimeStamp;
    std::uint8_t Record{};                // record action 0-7
    // lookupTable() turns this into an index by taking 1 off: 0 gives -1, 2 gives 1, and a stored
    // 9 is cut to 3 and gives 2. Test for -1 before indexing the project's Lookup array.
    std::uint8_t Lookup{};                // 0 none, 1-3 table 1-3
    std::uint8_t Lookup_Field[kSXLines]{}; // per line: 0 none, 1-24
    std::uint8_t Data_Type[kSXLines]{};   // FieldDataType
    FixStr<21> Prompt[kSXLines];
    std::uint8_t Input_Type[kSXLines]{};  // 0 scanner, 1 keypad, 2 both
    std::uint8_t Min_Len[kSXLines]{};
    std::uint8_t Max_Len[kSXLines]{};
    SXFieldProperties FieldProperties;
    FixStr<50> Reserved_Text[kSXLines];
    std::uint8_t Reserved_Pair[2]{};      // from an older-family template form
    std::uint8_t Check_Digit[kSXLines]{};
    // Forms are numbered from 1 here, so n stands for Form[n - 1]. There is no bounding accessor
    // for these four bytes; check the range before using one as an index.
    std::uint8_t FNBranch[4]{};           // FN+1 to FN+4: 0 disabled, n form n
    std::uint8_t Decimal_Places[kSXLines]{};
    std::uint8_t W_Show_Date_Time[kSXLines]{};
    std::uint8_t Reserved1043[172]{};

    int escCode() const { return detail::clampCode(Esc, kSXMaxGotoCode); }
    // Uses the same code range as Esc, so 0 is the main menu and not "no screen".
    int nextScreen() const { return detail::clampCode(Next_Screen, kSXMaxGotoCode); }
    // Lookup table index 0-2, or -1 when the form has none.
    int lookupTable() const { return detail::clampCode(Lookup, kSXLookups) - 1; }
    // A type above 14 reads as 14, Time, so a switch over FieldDataType needs no case for larger
    // values.
    int dataType(int line) const {
        return detail::clampCode(Data_Type[detail::clampIndex(line, kSXLines)], kSXMaxDataType);
    }
    // Keeps the sign variant, which lookupFieldIndex() drops: a stored 12 gives 12 here and 3
    // there.
    int lookupFieldCode(int line) const {
        return detail::clampCode(Lookup_Field[detail::clampIndex(line, kSXLines)], kMaxLookupFieldCode);
    }
    // The lookup field a line takes, 0-7, or -1 for none.
    int lookupFieldIndex(int line) const {
        // Passes the raw byte, because the helper does the bounding itself.
        return detail::lookupFieldIndex(Lookup_Field[detail::clampIndex(line, kSXLines)]);
    }
    // Lines whose data type is not Null.
    int usedLines() const {
        // Counts raw bytes, so a type above 14 counts as used, in step with dataType(). Used lines
        // need not be adjacent: types 1, 0, 2 and then zeros give 2 although the second used line
        // has index 2. Use the result as a count, not as the end of a loop over lines.
        return static_cast<int>(std::count_if(std::begin(Data_Type), std::end(Data_Type),
                                              [](std::uint8_t t) { return t != 0; }));
    }
};

// 122 bytes. Field i is described by FieldOffset[i] and FieldLength[i].
struct SXLookupRecord {
    std::uint8_t RecordLength{};
    std::uint8_t Number_of_Fields{};       // 0-8, 0 = unused
    // An index from 0, unlike Number_of_Fields next to it, which is a count.
    std::uint8_t Primary_Key{};            // 0 = field 1
    std::uint8_t FieldOffset[kSXLookupFields]{};
    std::uint8_t FieldLength[kSXLookupFields]{};
    std::uint8_t Delimiter{};              // character code, 0 = fixed-length fields
    std::uint8_t Allow_Upload{};
    std::uint8_t Action_When_No_Match{};   // 0-5
    std::uint8_t Action_When_Wrong_Format{}; // 0-2
    std::uint8_t Read_Once{};
    std::uint8_t Reserved24[98]{};

    // May be 0, so callers that take "the last field" as count - 1 must handle an unused table
    // first.
    int fieldCount() const { return detail::clampCode(Number_of_Fields, kSXLookupFields); }
    // Bounded by the array size, not by fieldCount(): with 2 fields and a stored 5 it returns 5.
    // Compare with fieldCount() where the key has to be a field in use.
    int primaryKey() const { return detail::clampCode(Primary_Key, kSXLookupFields - 1); }
};

// 2468 bytes of fixed-width lines, placed by declaration order alone. Util[2], for instance, lies
// at 63 + 2 x 21 = 105 in this area and at 16051 + 105 = 16156 in the file. DesignerState keeps a
// second object of this type as the backup for the start-up pages' reset.
struct SXPromptsArea {
    FixStr<21> MainMenu[3];
    FixStr<21> Util[8];
    FixStr<21> DelData[4];
    FixStr<21> Confirm[3];
    // Groups of 16-byte lines stand between groups of 21-byte ones, so code that walks the area
    // must take the width from each group's own type rather than assume one width throughout.
    FixStr<16> MemPower[4];
    FixStr<21> LoadLookup[7];
    FixStr<21> Settings[8];
    FixStr<21> UpldPort[6];
    FixStr<21> DwldPort[6];
    FixStr<21> BaudRate[5];
    FixStr<21> Backlight[4];
    FixStr<21> DataDel[4];
    FixStr<21> EntOpt[6];
    FixStr<21> ViewSettings[8];
    FixStr<16> SysFault[3];
    FixStr<21> Upload[5];
    FixStr<16> SetPhoneNum[3];
    FixStr<16> SaveRec[5];
    FixStr<21> DelRec[5];
    FixStr<16> AutoDelData[3];
    FixStr<16> SetPWD[2];
    FixStr<16> Connecting[3];
    FixStr<16> ModemConn[3];
    FixStr<21> ErrMsg[6];
    FixStr<16> Misc[8];
    FixStr<21> MiscCont[3];
    // Fills the area up to its fixed size; the project's wedge block follows directly after it.
    FixStr<13> Reserved;
};

// 55 bytes, five settings and 50 reserved ones. The wedge dialog's working bytes are a separate
// member, DesignerState::WedgeOptions, so a change to one does not show in the other by itself.
struct SXWedgeBlock {
    std::uint8_t KeyboardType{};      // 0-31
    std::uint8_t WedgeOptionByte{};
    std::uint8_t InterCharDelay{};    // milliseconds
    std::uint8_t TransmitTimeout{};   // seconds
    std::uint8_t AddCRLF{};
    std::uint8_t Reserved5[50]{};
};

// 268 bytes. Related settings are not all side by side, as with the two phone numbers and the two
// groups of security flags, so look for a setting's counterpart before changing code that copies
// part of this block.
struct SXStartupBlock {
    std::uint8_t SettingsMark{};       // always 50, the character "2"
    std::uint8_t Start_From{};         // 0 form 1, 1 menu 1
    std::uint8_t Delimiter_ASCII[2]{};
    std::uint8_t SaveDataPerForm{};
    std::uint8_t UploadPort{};
    FixStr<21> UploadPhone;
    std::uint8_t DownloadPort{};
    std::uint8_t BaudRate{};
    std::uint8_t Backlight{};
    // A stored 6 means 60 seconds; one byte reaches 2550 seconds at most.
    std::uint8_t IdleTime{};           // tens of seconds
    std::uint8_t DataDeletion{};
    std::uint8_t RecordPrompts{};
    // A stored 15 means 1.5 seconds, and the longest time is 25.5 seconds.
    std::uint8_t StayTime{};           // tenths of a second, 0 = until a key
    // Flag n is element n - 1 for flags up to 12; flags 13 to 15 are in SecurityFlagsExtra at n -
    // 13. Flag 14 is therefore SecurityFlagsExtra[1], and a loop over all fifteen has to switch
    // arrays after the twelfth.
    std::uint8_t SecurityFlags[12]{};  // flags 1 to 12
    FixStr<12> SecurityPassword;
    std::uint8_t FunctionKeyMap[10]{};
    std::uint8_t LargeFontPrompts{};
    std::uint8_t FixedSettings[13]{};
    std::uint8_t FunctionKeyEnable{};
    std::uint8_t Reserved83{};
    std::uint8_t CodeIDEnable{};
    // Two rows of fifteen bytes, the second starting 15 bytes after the first, at block offset
    // 100.
    std::uint8_t CodeIDChars[2][15]{};
    std::uint8_t ModemSpeed{};
    FixStr<21> DownloadPhone;
    std::uint8_t KeyClick{};
    std::uint8_t GoodReadBeep{};
    std::uint8_t WarningBeep{};
    std::uint8_t SecurityFlagsExtra[3]{}; // flags 13 to 15
    std::uint8_t Reserved143[7]{};
    // The same shape as DesignerState::ExtendedLines, five lines of 21 bytes.
    FixStr<21> ExtendedSettingLines[5];
    // The values work as two bits, 1 for upload and 2 for download, so both together give 3.
    std::uint8_t BluetoothUse{};       // 0 none, 1 upload, 2 download, 3 both
    std::uint8_t TerminalLanguageOption{};
    std::uint8_t UPCA_Enable{};
    std::uint8_t UPCA_AddOn2{};
    std::uint8_t UPCA_AddOn5{};
    std::uint8_t Reserved260[8]{};
};

// The complete file image. The arrays have a fixed number of elements, so unused menus, forms and
// tables still take their space and each part stays at a constant offset.
struct SXProjectRecord {
    // Ten bytes, of which kProjectTagLength covers the first nine; the blank is not part of the
    // tag that ReadFileTag returns.
    FixStr<10> Tag;                    // "CrvS-1.12" or "CrvX-1.12" and a blank
    std::uint8_t ReservedPair[2]{};    // from an older-family template
    std::uint8_t BarcodeBits[23]{};
    // Menu index i starts at 35 + 350 x i, so menu 4, index 3, is at 1085.
    SXMenuRecord Menu[kSXMenus];
    // Form index i starts at 3535 + 1215 x i, so form 4, index 3, is at 7180.
    SXFormRecord Form[kSXForms];
    SXLookupRecord Lookup[kSXLookups];
    SXPromptsArea Prompts;
    SXWedgeBlock Wedge;
    SXStartupBlock Startup;
    std::uint8_t ReservedTail[100]{};  // byte 0 keeps Codabar choice 4 (see barcode.h)
};

#pragma pack(pop)

// The offsets below count on a text field taking exactly its stated width, with no extra byte for
// a length or terminator.
static_assert(sizeof(FixStr<21>) == 21);
static_assert(sizeof(SXMenuRecord) == 350);
// Pins complement the size checks: swapping two fields of equal size leaves sizeof as it was but
// moves their offsets.
CORVANE_PIN(SXMenuRecord, Font, 0);
CORVANE_PIN(SXMenuRecord, W_Menu_Caption, 1);
CORVANE_PIN(SXMenuRecord, Menu_Caption, 2);
CORVANE_PIN(SXMenuRecord, Item_Caption, 23);
// 23 + 10 item texts x 21 bytes = 233.
CORVANE_PIN(SXMenuRecord, Esc, 233);
CORVANE_PIN(SXMenuRecord, Goto_Widget, 234);
CORVANE_PIN(SXMenuRecord, SaveCaption, 244);
CORVANE_PIN(SXMenuRecord, SaveSelectedItem, 245);
CORVANE_PIN(SXMenuRecord, PassDown, 246);
CORVANE_PIN(SXMenuRecord, Reserved247, 247);
CORVANE_PIN(SXMenuRecord, Reserved250, 250);

static_assert(sizeof(SXTimeStampBlock) == 16);
// Fields between two pins, such as W_Month and W_Day, are held in place by declaration order, so
// keep that order when editing the struct.
CORVANE_PIN(SXTimeStampBlock, DateSeparator, 7);
CORVANE_PIN(SXTimeStampBlock, DateOrder, 9);
CORVANE_PIN(SXTimeStampBlock, TimeSeparator, 14);

// Equals the distance between the form's FieldProperties at 229 and its Reserved_Text at 613.
static_assert(sizeof(SXFieldProperties) == 384);
static_assert(sizeof(SXFormRecord) == 1215);
CORVANE_PIN(SXFormRecord, Next_Screen, 2);
CORVANE_PIN(SXFormRecord, TimeStamp, 3);
CORVANE_PIN(SXFormRecord, Record, 19);
CORVANE_PIN(SXFormRecord, Lookup, 20);
CORVANE_PIN(SXFormRecord, Lookup_Field, 21);
CORVANE_PIN(SXFormRecord, Data_Type, 29);
CORVANE_PIN(SXFormRecord, Prompt, 37);
// 37 + 8 prompts x 21 bytes = 205.
CORVANE_PIN(SXFormRecord, Input_Type, 205);
CORVANE_PIN(SXFormRecord, Min_Len, 213);
CORVANE_PIN(SXFormRecord, Max_Len, 221);
CORVANE_PIN(SXFormRecord, FieldProperties, 229);
// Nested members are pinned from the start of the form, not of SXFieldProperties: 229 + 8 = 237.
CORVANE_PIN(SXFormRecord, FieldProperties.FixDataAlignment, 237);
CORVANE_PIN(SXFormRecord, FieldProperties.FixDataLength, 245);
CORVANE_PIN(SXFormRecord, FieldProperties.W_Initial_Value_or_Text, 253);
CORVANE_PIN(SXFormRecord, FieldProperties.Value_or_Text, 261);
CORVANE_PIN(SXFormRecord, FieldProperties.W_Prefix, 341);
CORVANE_PIN(SXFormRecord, FieldProperties.Prefix, 349);
CORVANE_PIN(SXFormRecord, FieldProperties.W_Suffix, 429);
CORVANE_PIN(SXFormRecord, FieldProperties.Suffix, 437);
CORVANE_PIN(SXFormRecord, FieldProperties.W_Read_Partial_Code, 517);
CORVANE_PIN(SXFormRecord, FieldProperties.Start_Position, 525);
CORVANE_PIN(SXFormRecord, FieldProperties.Maximum_Length, 533);
CORVANE_PIN(SXFormRecord, FieldProperties.W_Check_Leading_Code, 541);
CORVANE_PIN(SXFormRecord, FieldProperties.Leading_Code, 549);
// 549 + 8 leading codes x 6 bytes = 597.
CORVANE_PIN(SXFormRecord, FieldProperties.AutoEnter, 597);
CORVANE_PIN(SXFormRecord, FieldProperties.Input_Mark, 605);
CORVANE_PIN(SXFormRecord, Reserved_Text, 613);
// 613 + 8 texts x 50 bytes = 1013.
CORVANE_PIN(SXFormRecord, Reserved_Pair, 1013);
CORVANE_PIN(SXFormRecord, Check_Digit, 1015);
CORVANE_PIN(SXFormRecord, FNBranch, 1023);
CORVANE_PIN(SXFormRecord, Decimal_Places, 1027);
CORVANE_PIN(SXFormRecord, W_Show_Date_Time, 1035);
// The last field of the form: 1043 + 172 = 1215, the size of the form.
CORVANE_PIN(SXFormRecord, Reserved1043, 1043);

static_assert(sizeof(SXLookupRecord) == 122);
CORVANE_PIN(SXLookupRecord, FieldOffset, 3);
CORVANE_PIN(SXLookupRecord, FieldLength, 11);
// Two arrays of eight bytes follow the first three: 3 + 8 + 8 = 19.
CORVANE_PIN(SXLookupRecord, Delimiter, 19);
CORVANE_PIN(SXLookupRecord, Allow_Upload, 20);
CORVANE_PIN(SXLookupRecord, Action_When_No_Match, 21);
CORVANE_PIN(SXLookupRecord, Action_When_Wrong_Format, 22);
CORVANE_PIN(SXLookupRecord, Read_Once, 23);
CORVANE_PIN(SXLookupRecord, Reserved24, 24);

static_assert(sizeof(SXPromptsArea) == 2468);
CORVANE_PIN(SXPromptsArea, Util, 63);
CORVANE_PIN(SXPromptsArea, DelData, 231);
CORVANE_PIN(SXPromptsArea, Confirm, 315);
CORVANE_PIN(SXPromptsArea, MemPower, 378);
// MemPower has 16-byte lines, so it takes 4 x 16 = 64 bytes and 378 + 64 = 442.
CORVANE_PIN(SXPromptsArea, LoadLookup, 442);
CORVANE_PIN(SXPromptsArea, Settings, 589);
CORVANE_PIN(SXPromptsArea, UpldPort, 757);
CORVANE_PIN(SXPromptsArea, DwldPort, 883);
CORVANE_PIN(SXPromptsArea, BaudRate, 1009);
CORVANE_PIN(SXPromptsArea, Backlight, 1114);
CORVANE_PIN(SXPromptsArea, DataDel, 1198);
CORVANE_PIN(SXPromptsArea, EntOpt, 1282);
CORVANE_PIN(SXPromptsArea, ViewSettings, 1408);
CORVANE_PIN(SXPromptsArea, SysFault, 1576);
CORVANE_PIN(SXPromptsArea, Upload, 1624);
CORVANE_PIN(SXPromptsArea, SetPhoneNum, 1729);
CORVANE_PIN(SXPromptsArea, SaveRec, 1777);
CORVANE_PIN(SXPromptsArea, DelRec, 1857);
CORVANE_PIN(SXPromptsArea, AutoDelData, 1962);
CORVANE_PIN(SXPromptsArea, SetPWD, 2010);
CORVANE_PIN(SXPromptsArea, Connecting, 2042);
CORVANE_PIN(SXPromptsArea, ModemConn, 2090);
CORVANE_PIN(SXPromptsArea, ErrMsg, 2138);
CORVANE_PIN(SXPromptsArea, Misc, 2264);
CORVANE_PIN(SXPromptsArea, MiscCont, 2392);
// 2455 + 13 reserved bytes = 2468, the size of the area.
CORVANE_PIN(SXPromptsArea, Reserved, 2455);

static_assert(sizeof(SXWedgeBlock) == 55);
CORVANE_PIN(SXWedgeBlock, AddCRLF, 4);
CORVANE_PIN(SXWedgeBlock, Reserved5, 5);

static_assert(sizeof(SXStartupBlock) == 268);
CORVANE_PIN(SXStartupBlock, Start_From, 1);
CORVANE_PIN(SXStartupBlock, Delimiter_ASCII, 2);
CORVANE_PIN(SXStartupBlock, SaveDataPerForm, 4);
CORVANE_PIN(SXStartupBlock, UploadPort, 5);
CORVANE_PIN(SXStartupBlock, UploadPhone, 6);
CORVANE_PIN(SXStartupBlock, DownloadPort, 27);
CORVANE_PIN(SXStartupBlock, BaudRate, 28);
CORVANE_PIN(SXStartupBlock, StayTime, 33);
CORVANE_PIN(SXStartupBlock, SecurityFlags, 34);
CORVANE_PIN(SXStartupBlock, SecurityPassword, 46);
CORVANE_PIN(SXStartupBlock, FunctionKeyMap, 58);
CORVANE_PIN(SXStartupBlock, LargeFontPrompts, 68);
CORVANE_PIN(SXStartupBlock, FixedSettings, 69);
CORVANE_PIN(SXStartupBlock, FunctionKeyEnable, 82);
CORVANE_PIN(SXStartupBlock, Reserved83, 83);
CORVANE_PIN(SXStartupBlock, CodeIDEnable, 84);
CORVANE_PIN(SXStartupBlock, CodeIDChars, 85);
CORVANE_PIN(SXStartupBlock, ModemSpeed, 115);
CORVANE_PIN(SXStartupBlock, DownloadPhone, 116);
CORVANE_PIN(SXStartupBlock, KeyClick, 137);
CORVANE_PIN(SXStartupBlock, GoodReadBeep, 138);
CORVANE_PIN(SXStartupBlock, WarningBeep, 139);
CORVANE_PIN(SXStartupBlock, SecurityFlagsExtra, 140);
CORVANE_PIN(SXStartupBlock, Reserved143, 143);
CORVANE_PIN(SXStartupBlock, ExtendedSettingLines, 150);
// 150 + 5 lines x 21 bytes = 255.
CORVANE_PIN(SXStartupBlock, BluetoothUse, 255);
CORVANE_PIN(SXStartupBlock, TerminalLanguageOption, 256);
CORVANE_PIN(SXStartupBlock, UPCA_Enable, 257);
CORVANE_PIN(SXStartupBlock, UPCA_AddOn2, 258);
CORVANE_PIN(SXStartupBlock, UPCA_AddOn5, 259);
CORVANE_PIN(SXStartupBlock, Reserved260, 260);

// The reader and writer pass sizeof of this type, so this check is what ties the length of a
// written file to the format.
static_assert(sizeof(SXProjectRecord) == kSXRecordSize);
CORVANE_PIN(SXProjectRecord, ReservedPair, 10);
CORVANE_PIN(SXProjectRecord, BarcodeBits, 12);
CORVANE_PIN(SXProjectRecord, Menu, 35);
CORVANE_PIN(SXProjectRecord, Form, 3535);
// 3535 + 10 forms x 1215 bytes = 15685.
CORVANE_PIN(SXProjectRecord, Lookup, 15685);
CORVANE_PIN(SXProjectRecord, Prompts, 16051);
CORVANE_PIN(SXProjectRecord, Wedge, 18519);
CORVANE_PIN(SXProjectRecord, Startup, 18574);
// 18574 + 268 for the start-up block = 18842, and the 100 tail bytes end the record at 18942.
CORVANE_PIN(SXProjectRecord, ReservedTail, 18842);

// offsetof is fully defined by the language for standard-layout types, so member offsets can be
// relied on.
static_assert(std::is_standard_layout_v<SXProjectRecord>);
// Reading copies file bytes over the record with memcpy and writing takes its bytes directly. Both
// need a trivially copyable type, so a std::string or another owning member must not be added to
// any of these structs.
static_assert(std::is_trivially_copyable_v<SXProjectRecord>);

} // namespace designer
