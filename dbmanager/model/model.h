#pragma once
// The template model (forms 1-5, lookups 1-3, the template state) and the settings kept in the
// five settings files. Arrays are 1-based as the template's numbering is: entry 0 is unused.
// Texts are bytes of the ANSI code page, as the template and the files hold them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

inline constexpr int kForms = 5;
inline constexpr int kLookups = 3;
inline constexpr int kFields = 8;

template <class T> using PerField = std::array<T, kFields + 1>;

struct AtfFormPropertyRecord {
    std::uint8_t Font = 0, Esc = 0, Next = 0, Table = 0, FieldCount = 0;
    PerField<std::uint8_t> LookupField{}, UpdateAction{}, DataType{};
    PerField<std::string> Prompt;
    PerField<std::uint8_t> InputType{}, MinLength{}, MaxLength{}, InitialOn{};
    PerField<std::string> InitialValue;
    PerField<std::uint8_t> PrefixOn{};
    PerField<std::string> Prefix;
    PerField<std::uint8_t> SuffixOn{};
    PerField<std::string> Suffix;
    PerField<std::uint8_t> PartialOn{}, PartialStart{}, PartialLength{}, LeadCodeOn{};
    PerField<std::string> LeadCode;
    PerField<std::uint8_t> AutoEnter{};
    std::uint8_t NoMatchAction = 0, UsedFields = 0, TrailByte = 0;
    bool operator==(const AtfFormPropertyRecord&) const = default;
};

// The select part of a table's query: every column, or the listed ones in order. Empty: none set.
struct SelectSpec {
    bool set = false;
    bool all = false;
    std::vector<std::string> columns;
    bool empty() const { return !set; }
    static SelectSpec everything() { return {true, true, {}}; }
    static SelectSpec of(std::vector<std::string> cols) { return {true, false, std::move(cols)}; }
    bool operator==(const SelectSpec&) const = default;
};

// The sort of a shown table: one column and its direction. Empty column: no sort.
struct SortSpec {
    std::string column;
    bool descending = false;
    bool empty() const { return column.empty(); }
    bool operator==(const SortSpec&) const = default;
};

struct AtfLookupPropertyRecord {
    std::uint8_t FieldCount = 0, KeyField = 0, Delimiter = 0;
    PerField<std::uint8_t> FieldLength{}, FieldType{};
    PerField<std::string> FieldName, MappedName;
    std::uint8_t DateStamp = 0, DateLength = 0;
    std::string DateColumn;
    std::uint8_t TimeStamp = 0, TimeLength = 0;
    std::string TimeColumn;
    std::uint8_t TableIndex = 0;
    std::string TableName;
    SortSpec SortOrder;
    SelectSpec SelectList;
    bool operator==(const AtfLookupPropertyRecord&) const = default;
};

struct AtfSettingsRecord {
    // Line 1 (ProgramVersion) lives in G().ProgramVersion.
    std::string AtfPath, AtfTag;
    std::int16_t AtfFormCount = 0;
    std::array<bool, kForms + 1> AtfFormEnabled{};
    std::int16_t AtfLookupCount = 0;
    std::array<bool, kLookups + 1> AtfLookupEnabled{};
    bool AtfRFReadingForm = false;
    bool MappedNamesInUse = false;
    std::uint8_t AtfDelimiterIndex = 0;
    std::int16_t DatabaseSource = 0;
    std::string ConnectionString; // the one text held in UTF-8: a file system path and server names
    // Preferences (lines 13-19).
    std::int16_t LoadAtStartup = 0, RFLinkWasConnected = 0, ProtectRFLink = 0, ProtectDataEditing = 0,
                 ProtectRFReading = 0;
    std::string UserPassword; // "" or a hash (password.h)
    std::int16_t BracketNames = 1;
    bool operator==(const AtfSettingsRecord&) const = default;
};

struct RFReadingSettingsRecord {
    std::string Directory, FileName;
    std::uint8_t FileMode = 0, AddReturn = 1, AddLineFeed = 1, AddReplace = 0, ReplaceFrom = 44, ReplaceTo = 59,
                 AddTimeStamp = 0, TimeStampStyle = 0, AddSeparate = 1, AddYear = 1, YearStyle = 0, AddMonth = 1,
                 AddDay = 1, AddDateSeparator = 1, DateSeparator = 47, DateStyle = 0, AddHour = 1, AddMinute = 1,
                 AddSecond = 1, AddTimeSeparator = 1, TimeSeparator = 58;
    long long RecordCount = 0; // not stored; the records written since the last reset
    bool operator==(const RFReadingSettingsRecord&) const = default;
};

struct WinsockSettingsRecord {
    std::int16_t LocalPort = 0, ClientCount = 0;
    bool operator==(const WinsockSettingsRecord&) const = default;
};

struct Model {
    AtfSettingsRecord Atf;
    std::array<AtfFormPropertyRecord, kForms + 1> Form;
    std::array<AtfLookupPropertyRecord, kLookups + 1> Lookup;
    RFReadingSettingsRecord RFReading;
    WinsockSettingsRecord Winsock;
};

// The one model of the program (zero values until a reset or a read).
Model& M();
void ResetModel();

// A form and a lookup by a number read from a file or the wire: nothing outside 1-5 / 1-3.
AtfFormPropertyRecord* FormAt(int n);
AtfLookupPropertyRecord* LookupAt(int n);

// The select list and sort clause as Dbf.ini keeps them ("Select *", "Select [d], [a]",
// "[f] DESC"). With brackets off a name goes bare unless it must not: one holding ",", beginning
// with "[" or a blank, or ending with a blank. Inside brackets "]" is doubled.
std::string FormatSelectList(const SelectSpec& s, bool brackets);
std::optional<SelectSpec> ParseSelectList(std::string_view text);
std::string FormatSortOrder(const SortSpec& s, bool brackets);
std::optional<SortSpec> ParseSortOrder(std::string_view text);

} // namespace dbm
