#pragma once
// The wireless project record (types S WLAN and R WLAN): the ".crw" file, byte for byte. In memory
// the record is the file's bytes; reserved bytes are carried as they are. Counts and codes read
// from a file are used as indexes only through the clamped accessors.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "designer/project/fixstr.h"
#include "designer/project/sx_record.h"

namespace designer {

inline constexpr std::size_t kWRecordSize = 4881;
inline constexpr int kWForms = 5;
inline constexpr int kWLookups = 3;
inline constexpr int kWFields = 8;          // fields of a form
inline constexpr int kWMenuItems = 8;
inline constexpr int kWLookupFields = 8;
inline constexpr int kWMaxGotoCode = 6;     // 0 main, 1-5 form 1-5, 6 user menu (items: none)
inline constexpr int kWMaxDataType = 9;     // 0 Null ... 9 Pause
inline constexpr int kWMaxDelimiterIndex = 4;
inline constexpr int kWMaxLookupFieldType = 4;

// Data type of a wireless form field.
enum WDataType : std::uint8_t {
    WdtNull = 0, WdtText = 1, WdtInteger = 2, WdtReal = 3, WdtLetter = 4, WdtBoolean = 5,
    WdtLookup = 6, WdtPrompt = 7, WdtExtension = 8, WdtPause = 9,
};

#pragma pack(push, 1)

struct WStartupBlock {
    std::uint8_t Font{};                 // user menu: 0 small, 1 large
    std::uint8_t W_Menu_Caption{};       // 1 = caption shown
    FixStr<21> Menu_Caption;
    FixStr<21> Item_Caption[kWMenuItems];
    std::uint8_t Goto_Widget[kWMenuItems]{}; // 0 main, 1-5 form 1-5, 6 none
    std::uint8_t Delimiter_Index{};      // 0 ",", 1 ":", 2 ";", 3 "/", 4 "\"
    std::uint8_t Com_Timeout{};          // seconds, 1-99
    std::uint8_t Reserved201[18]{};
    std::uint8_t Number_of_Items{};      // user menu items in use
    std::uint8_t Reserved220{};

    int itemCount() const { return detail::clampCode(Number_of_Items, kWMenuItems); }
    int gotoCode(int item) const {
        return detail::clampCode(Goto_Widget[detail::clampIndex(item, kWMenuItems)], kWMaxGotoCode);
    }
    int delimiterIndex() const { return detail::clampCode(Delimiter_Index, kWMaxDelimiterIndex); }
};

// Per-field properties of a wireless form, form offsets 212 to 563.
struct WFieldProperties {
    std::uint8_t W_Initial_Value_or_Text[kWFields]{};
    FixStr<10> Value_or_Text[kWFields];
    std::uint8_t W_Prefix[kWFields]{};
    std::uint8_t Prefix[kWFields][10]{};
    std::uint8_t W_Suffix[kWFields]{};
    std::uint8_t Suffix[kWFields][10]{};
    std::uint8_t W_Read_Partial_Code[kWFields]{};
    std::uint8_t Start_Position[kWFields]{};
    std::uint8_t Maximum_Length[kWFields]{};
    std::uint8_t W_Check_Leading_Code[kWFields]{};
    FixStr<6> Leading_Code[kWFields];
    std::uint8_t AutoEnter[kWFields]{};
};

struct WFormRecord {
    std::uint8_t Font{};                 // 0 small (8 fields), 1 large (4 fields)
    std::uint8_t Esc{};                  // 0 main, 1-5 form 1-5, 6 user menu
    std::uint8_t Next_Screen{};
    std::uint8_t Lookup{};               // 0-2 table 1-3, 3 none
    std::uint8_t Lookup_Field[kWFields]{}; // 0 none, 1-24
    std::uint8_t Data_Type[kWFields]{};  // WDataType
    FixStr<21> Prompt[kWFields];
    std::uint8_t Input_Type[kWFields]{};
    std::uint8_t Min_Len[kWFields]{};
    std::uint8_t Max_Len[kWFields]{};
    WFieldProperties FieldProperties;
    std::uint8_t Action_When_No_Match{}; // 0 insert, 1 warning, 2 warning and insert
    std::uint8_t Number_of_Fields{};     // fields in use, 0 = form unused
    std::uint8_t Reserved566{};

    int escCode() const { return detail::clampCode(Esc, kWMaxGotoCode); }
    int nextScreen() const { return detail::clampCode(Next_Screen, kWMaxGotoCode); }
    // Lookup table index 0-2, or -1 when the form has none (3 or above).
    int lookupTable() const { return Lookup < kWLookups ? Lookup : -1; }
    int dataType(int field) const {
        return detail::clampCode(Data_Type[detail::clampIndex(field, kWFields)], kWMaxDataType);
    }
    int lookupFieldCode(int field) const {
        return detail::clampCode(Lookup_Field[detail::clampIndex(field, kWFields)], kMaxLookupFieldCode);
    }
    int lookupFieldIndex(int field) const {
        return detail::lookupFieldIndex(Lookup_Field[detail::clampIndex(field, kWFields)]);
    }
    int fieldCount() const { return detail::clampCode(Number_of_Fields, kWFields); }
    int usedFields() const {
        int n = 0;
        for (auto t : Data_Type) n += t != 0;
        return n;
    }
};

struct WLookupRecord {
    std::uint8_t Number_of_Fields{};     // 0-8, 0 = unused
    std::uint8_t Primary_Key{};
    std::uint8_t Delimiter{};            // character code, 0 = fixed-length fields
    std::uint8_t DateStampCode{};
    std::uint8_t TimeStampCode{};
    std::uint8_t FieldLength[kWLookupFields]{};
    std::uint8_t FieldType[kWLookupFields]{}; // 0 text, 1 integer, 2 real, 3 letter, 4 boolean
    FixStr<20> FieldName[kWLookupFields];
    std::uint8_t Reserved181[20]{};

    int fieldCount() const { return detail::clampCode(Number_of_Fields, kWLookupFields); }
    int primaryKey() const { return detail::clampCode(Primary_Key, kWLookupFields - 1); }
    int fieldType(int field) const {
        return detail::clampCode(FieldType[detail::clampIndex(field, kWLookupFields)],
                                 kWMaxLookupFieldType);
    }
};

struct WPromptsArea {
    FixStr<21> MainMenu[2];
    FixStr<21> Util[8];
    FixStr<21> Backlight[4];
    FixStr<21> Battery[3];
    FixStr<21> BaudRate[5];
    FixStr<21> Connecting[3];
    FixStr<21> ErrMsg[6];
    FixStr<21> Misc[4];
    FixStr<21> Tcpip[8];
    FixStr<21> DownloadMethod[8];
    std::uint8_t Reserved[14]{};
};

struct WOptionsBlock {
    std::uint8_t OptionA{};              // 1-5
    std::uint8_t OptionB{};              // 1-2
    std::uint8_t OptionC{};              // "1"-"9"
    std::uint8_t OptionD{};              // 1-2
    std::uint8_t TerminalLanguageOption{};
    std::uint8_t UPCA_Enable{};
    std::uint8_t UPCA_AddOn2{};
    std::uint8_t UPCA_AddOn5{};
    std::uint8_t Reserved8[2]{};
};

struct WProjectRecord {
    FixStr<10> Tag;                      // "CrwS-1.12" or "CrwX-1.12" and a NUL
    std::uint8_t ReservedPair[2]{};
    std::uint8_t Start_From{};           // 0 form 1, 1 user menu
    std::uint8_t BarcodeBits[23]{};
    std::uint8_t Reserved36{};
    WStartupBlock Startup;
    WFormRecord Form[kWForms];
    WLookupRecord Lookup[kWLookups];
    WPromptsArea Prompts;
    WOptionsBlock Options;
    std::uint8_t ReservedTail[90]{};     // byte 0 keeps Codabar choice 4 (see barcode.h)
};

#pragma pack(pop)

// Byte 565 of a form, as every path of the designer writes it and the database manager expects
// it: 0 for a form not in use (no line other than Null); else the number (1-8) of its last line of
// a data type that the manager counts (Text, Integer, Real, Letter, Boolean, Pause); else the
// number of its last used line. Reads the eight lines as they stand.
std::uint8_t FormLastLineRule(const WFormRecord& form);

static_assert(sizeof(WStartupBlock) == 221);
CORVANE_PIN(WStartupBlock, Menu_Caption, 2);
CORVANE_PIN(WStartupBlock, Item_Caption, 23);
CORVANE_PIN(WStartupBlock, Goto_Widget, 191);
CORVANE_PIN(WStartupBlock, Delimiter_Index, 199);
CORVANE_PIN(WStartupBlock, Com_Timeout, 200);
CORVANE_PIN(WStartupBlock, Reserved201, 201);
CORVANE_PIN(WStartupBlock, Number_of_Items, 219);
CORVANE_PIN(WStartupBlock, Reserved220, 220);

static_assert(sizeof(WFieldProperties) == 352);
static_assert(sizeof(WFormRecord) == 567);
CORVANE_PIN(WFormRecord, Lookup, 3);
CORVANE_PIN(WFormRecord, Lookup_Field, 4);
CORVANE_PIN(WFormRecord, Data_Type, 12);
CORVANE_PIN(WFormRecord, Prompt, 20);
CORVANE_PIN(WFormRecord, Input_Type, 188);
CORVANE_PIN(WFormRecord, Min_Len, 196);
CORVANE_PIN(WFormRecord, Max_Len, 204);
CORVANE_PIN(WFormRecord, FieldProperties, 212);
CORVANE_PIN(WFormRecord, FieldProperties.Value_or_Text, 220);
CORVANE_PIN(WFormRecord, FieldProperties.W_Prefix, 300);
CORVANE_PIN(WFormRecord, FieldProperties.Prefix, 308);
CORVANE_PIN(WFormRecord, FieldProperties.W_Suffix, 388);
CORVANE_PIN(WFormRecord, FieldProperties.Suffix, 396);
CORVANE_PIN(WFormRecord, FieldProperties.W_Read_Partial_Code, 476);
CORVANE_PIN(WFormRecord, FieldProperties.Start_Position, 484);
CORVANE_PIN(WFormRecord, FieldProperties.Maximum_Length, 492);
CORVANE_PIN(WFormRecord, FieldProperties.W_Check_Leading_Code, 500);
CORVANE_PIN(WFormRecord, FieldProperties.Leading_Code, 508);
CORVANE_PIN(WFormRecord, FieldProperties.AutoEnter, 556);
CORVANE_PIN(WFormRecord, Action_When_No_Match, 564);
CORVANE_PIN(WFormRecord, Number_of_Fields, 565);
CORVANE_PIN(WFormRecord, Reserved566, 566);

static_assert(sizeof(WLookupRecord) == 201);
CORVANE_PIN(WLookupRecord, Delimiter, 2);
CORVANE_PIN(WLookupRecord, DateStampCode, 3);
CORVANE_PIN(WLookupRecord, TimeStampCode, 4);
CORVANE_PIN(WLookupRecord, FieldLength, 5);
CORVANE_PIN(WLookupRecord, FieldType, 13);
CORVANE_PIN(WLookupRecord, FieldName, 21);
CORVANE_PIN(WLookupRecord, Reserved181, 181);

static_assert(sizeof(WPromptsArea) == 1085);
CORVANE_PIN(WPromptsArea, Util, 42);
CORVANE_PIN(WPromptsArea, Backlight, 210);
CORVANE_PIN(WPromptsArea, Battery, 294);
CORVANE_PIN(WPromptsArea, BaudRate, 357);
CORVANE_PIN(WPromptsArea, Connecting, 462);
CORVANE_PIN(WPromptsArea, ErrMsg, 525);
CORVANE_PIN(WPromptsArea, Misc, 651);
CORVANE_PIN(WPromptsArea, Tcpip, 735);
CORVANE_PIN(WPromptsArea, DownloadMethod, 903);
CORVANE_PIN(WPromptsArea, Reserved, 1071);

static_assert(sizeof(WOptionsBlock) == 10);
CORVANE_PIN(WOptionsBlock, TerminalLanguageOption, 4);
CORVANE_PIN(WOptionsBlock, UPCA_Enable, 5);

static_assert(sizeof(WProjectRecord) == kWRecordSize);
CORVANE_PIN(WProjectRecord, ReservedPair, 10);
CORVANE_PIN(WProjectRecord, Start_From, 12);
CORVANE_PIN(WProjectRecord, BarcodeBits, 13);
CORVANE_PIN(WProjectRecord, Reserved36, 36);
CORVANE_PIN(WProjectRecord, Startup, 37);
CORVANE_PIN(WProjectRecord, Form, 258);
CORVANE_PIN(WProjectRecord, Lookup, 3093);
CORVANE_PIN(WProjectRecord, Prompts, 3696);
CORVANE_PIN(WProjectRecord, Options, 4781);
CORVANE_PIN(WProjectRecord, ReservedTail, 4791);

static_assert(std::is_standard_layout_v<WProjectRecord>);
static_assert(std::is_trivially_copyable_v<WProjectRecord>);

} // namespace designer
