#pragma once
// The generator's one project and the loose values beside it: one instance per loaded library,
// shared by every QuornKit object, filled member by member by the client and read (and in a few
// members re-derived) by MakeTPK's writers.
//
// Texts are bytes of the ANSI code page, except the paths (AppPath, SourceFilePath), which are
// UTF-8 as the file system takes them. Numbers are 16-bit unless the member says otherwise.
#include <cstdint>
#include <mutex>
#include <string>

namespace generator {

inline constexpr int kForms = 10;
inline constexpr int kFormLines = 8;
inline constexpr int kCodes = 10;          // prefix and suffix codes of a line
inline constexpr int kMenus = 10;
inline constexpr int kMenuItems = 10;
inline constexpr int kLookups = 3;
inline constexpr int kLookupFields = 8;
inline constexpr int kDelimiters = 3;
inline constexpr int kPromptRows = 17;
inline constexpr int kPromptColumns = 12;
inline constexpr int kFonts = 6;
inline constexpr int kInputFlagColumns = 10;

struct KitFormLine {
    int16_t Data_Type = 0;
    std::string Prompt;
    int16_t Input_Type = 0;
    int16_t Min_Len = 0;
    int16_t Max_Len = 0;
    int16_t Lookup = 0;
    int16_t W_FixDataLength = 0;
    int16_t FixDataLength = 0;
    int16_t FixDataAlignment = 0;
    int16_t W_Initial_Value_or_Text = 0;
    std::string Value_or_Text;
    int16_t Prefix[kCodes] = {};
    int16_t Suffix[kCodes] = {};
    int16_t W_Read_Partial_Code = 0;
    int16_t Start_Position = 0;
    int16_t Maximum_Length = 0;
    int16_t W_Check_Leading_Code = 0;
    std::string Leading_Code;
    int16_t AutoEnter = 0;
    bool operator==(const KitFormLine&) const = default;
};

struct KitForm {
    std::string FormName;
    int16_t Esc = 0;
    int16_t Next_Screen = 0;
    int16_t DateStamp = 0;
    int16_t TimeStamp = 0;
    int16_t Record = 0;
    int16_t Font = 0;
    int16_t FontType = 0;
    int16_t Lookup = 0;
    KitFormLine Lines[kFormLines];
    bool Visited = false;            // set by the record-length walk
    int32_t FormRecordLength = 0;    // only ever raised by the record-length walk
    bool operator==(const KitForm&) const = default;
};

struct KitMenuItem {
    std::string Item_Caption;
    int16_t Goto_Widget = 0;
    bool operator==(const KitMenuItem&) const = default;
};

struct KitMenu {
    std::string MenuName;
    int16_t Esc = 0;
    int16_t W_Menu_Caption = 0;
    std::string Menu_Caption;
    int16_t Font = 0;
    int16_t FontType = 0;
    int16_t W_PassDownCaption = 0;
    int16_t W_PassDownSelectedItem = 0;
    KitMenuItem Items[kMenuItems];
    bool Visited = false;
    bool operator==(const KitMenu&) const = default;
};

struct KitLookupField {
    std::string FieldName;
    int16_t Size = 0;
    bool operator==(const KitLookupField&) const = default;
};

struct KitLookup {
    std::string TableName;
    int16_t Number_of_Fields = 0;
    int16_t Action_When_No_Match = 0;
    KitLookupField Fields[kLookupFields];
    int16_t Primary_Key = 0;
    std::string SourceFilePath;      // UTF-8
    int16_t Delimiter = 0;
    int16_t DelimiterASCII[kDelimiters] = {};
    bool operator==(const KitLookup&) const = default;
};

struct KitStartup {
    int16_t Start_From = 0;
    int16_t AuthEnabled = 0;
    int16_t Delimiter = 0;
    int16_t Delimiter_ASCII[kDelimiters] = {};
    std::string Description;
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    std::string PromptsMessages[kPromptRows][kPromptColumns];
    bool operator==(const KitStartup&) const = default;
};

struct KitSetting {
    std::string Password;
    int16_t W_Save_into_Different_Table = 0;
    int32_t Selection = 0;
    bool operator==(const KitSetting&) const = default;
};

struct KitBarcode {
    int16_t Scan_Mode = 0;
    int32_t Time_Out = 0;
    int16_t Read_Redundancy = 0;
    int32_t UPCEAN = 0;
    int32_t CodeSupplements = 0;
    int16_t TimeToFindSupplement = 0;
    int16_t Code3993 = 0;
    int16_t I2of5 = 0;
    int16_t I2of5Lock1 = 0;
    int16_t I2of5Lock2 = 0;
    int16_t I2of5Min = 0;
    int16_t S2of5Lock = 0;
    int16_t Code128 = 0;
    int16_t Codabar = 0;
    int16_t MSIUKPlessey = 0;
    int16_t opMSIUKPlessey = 0;
    int16_t Code11Telepen = 0;
    int16_t opCode11Telepen = 0;
    int16_t RSS = 0;
    bool operator==(const KitBarcode&) const = default;
};

struct KitProject {
    int16_t Major = 0;
    int16_t Minor = 0;
    int16_t Revision = 0;
    KitStartup Startup;
    KitSetting Setting;
    KitBarcode Barcode;
    KitForm Forms[kForms];
    KitMenu Menus[kMenus];
    KitLookup Lookups[kLookups];

    // Loose values.
    std::string FontArray[kFonts];
    int16_t FontFlag = 0;
    std::string AppPath;             // UTF-8, without a trailing "/"
    std::string QuornworkVer;
    int16_t TestEnabled = 0;
    int32_t TestSchedule = 0;
    int32_t TestRepeat = 0;
    int32_t DbIndex = 0;
    int16_t InputFlag[kForms][kInputFlagColumns] = {};
    bool FormInUse[kForms] = {};
    bool MenuInUse[kMenus] = {};
    int32_t MaxRecordLength = 0;
    int32_t RunningLength = 0;
    std::string AutoDelOnLines;
    std::string AutoDelOffLines;

    // Table list of the system screens: item k (1 to TableItemCount) names table TableOfItem[k]
    // (1-10 the output table of form k, 1 also the shared one; 11-13 lookup table 1-3).
    int16_t TableItemCount = 0;
    int16_t TableOfItem[14] = {};

    // Layout state shared by the form and menu widget writers; kept between calls.
    std::string CurrentFontFile;
    int16_t LineHeight = 0;
    int16_t FontCharWidth = 0;
    int16_t LineTop = 0;
    bool operator==(const KitProject&) const = default;
};

// The process's project (the library's, when linked into one). Callers hold kitMutex() while
// they read or change it: the class is registered for the apartment model, which this layer
// does not enforce, so the library serialises its members itself.
KitProject& kit();
std::mutex& kitMutex();

// Whether form `f` of `k` saves records into an output table: it saves (record choice 0 or 2)
// and has an input line.
bool has_output_table(const KitProject& k, int f);

} // namespace generator
