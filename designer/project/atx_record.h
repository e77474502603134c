/*
 * Describes the 10510-byte template file as packed structs, so that its bytes can be read by field
 * name. Menus, lookups and most of a form keep the layout of the matching batch records, while the
 * packed options and the older type codes have a form of their own. The checks at the end tie
 * sizes and offsets to the file format, so an edit that changes a size stops the build.
 */
#pragma once
// The older-family template record: the ".atx" file, byte for byte. Read only; the template import
// converts it into a batch project.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "designer/project/fixstr.h"
#include "designer/project/sx_record.h"

namespace designer {

// The sum of 35 bytes of head, 2500 of menus, 6010 of forms, 57 of lookups, 2 of delimiters, 1862
// of prompts and 44 in the last three members.
inline constexpr std::size_t kATXRecordSize = 10510;
// The counts belong to the file format: one form more would move each later block by 601 bytes.
inline constexpr int kATXMenus = 10;
inline constexpr int kATXForms = 10;
inline constexpr int kATXLookups = 3;

#pragma pack(push, 1)

// The first 250 bytes of an SXMenuRecord.
struct ATXMenuRecord {
    std::uint8_t Font{};
    std::uint8_t W_Menu_Caption{};
    FixStr<21> Menu_Caption;
    FixStr<21> Item_Caption[10];
    std::uint8_t Esc{};
    std::uint8_t Goto_Widget[10]{};
    std::uint8_t SaveCaption{};
    std::uint8_t SaveSelectedItem{};
    std::uint8_t PassDown{};
    std::uint8_t Reserved247[3]{};
};

struct ATXFormRecord {
    std::uint8_t Font{};
    std::uint8_t Esc{};
    std::uint8_t Next_Screen{};
    std::uint8_t DateStampCode{};        // 0 none, else the stamp's form
    std::uint8_t TimeStampCode{};
    // From here to Reserved_Pair: the layout of batch form bytes 19 to 612.
    std::uint8_t Record{};
    std::uint8_t Lookup{};
    std::uint8_t Lookup_Field[8]{};
    // In the stretch shared with the batch form, the batch offset is this one plus 14: Data_Type
    // lies at 15 here and at 29 there.
    std::uint8_t Data_Type[8]{};         // the older family's codes
    FixStr<21> Prompt[8];
    std::uint8_t Input_Type[8]{};
    std::uint8_t Min_Len[8]{};
    std::uint8_t Max_Len[8]{};
    // Takes the 384 bytes from 215 to 598, so a change in the size of the shared SXFieldProperties
    // fails the size check of this record as well.
    SXFieldProperties FieldProperties;
    std::uint8_t Reserved_Pair[2]{};     // copied into the batch form's reserved pair
};

// The first 19 bytes of an SXLookupRecord.
struct ATXLookupRecord {
    std::uint8_t RecordLength{};
    std::uint8_t Number_of_Fields{};
    std::uint8_t Primary_Key{};
    std::uint8_t FieldOffset[8]{};
    std::uint8_t FieldLength[8]{};
};

// The older terminal's prompts, eighteen groups; the import uses only lines 2 and 3 of Group13.
struct ATXPromptsArea {
    // Groups have lines of 16 or 21 bytes, so a line's place cannot be computed from one line
    // size; Group3 starts at 296, after 64 + 64 + 168 bytes.
    FixStr<16> Group0[4];
    FixStr<16> Group1[4];
    FixStr<21> Group2[8];
    FixStr<16> Group3[4];
    FixStr<16> Group4[4];
    FixStr<16> Group5[4];
    FixStr<16> Group6[4];
    FixStr<21> Group7[8];
    FixStr<21> Group8[8];
    FixStr<21> Group9[8];
    FixStr<21> Group10[5];
    FixStr<21> Group11[4];
    FixStr<21> Group12[4];
    FixStr<21> Group13[4];
    FixStr<21> Group14[8];
    FixStr<16> Group15[4];
    FixStr<21> Group16[5];
    FixStr<16> Group17[7];
};

struct ATXSystemBlock {
    std::uint8_t UploadPort{};
    std::uint8_t DownloadPort{};
    std::uint8_t BaudRate{};
    std::uint8_t Backlight{};
    // A digit character is at least 48, which leaves 0 free as the mark for not set.
    std::uint8_t IdleTime{};             // a digit character, 0 = not set
    std::uint8_t DataDeletion{};
    std::uint8_t RecordPrompts{};        // 1 = no prompt
    std::uint8_t Unused7{};
    std::uint8_t SecurityFlags[12]{};
};

struct ATXExtensionBlock {
    // Has to be tested before the other 13 bytes are used; without 64 they carry no meaning.
    std::uint8_t Marker{};               // 64 when the other bytes are valid
    std::uint8_t AddCRLF{};
    std::uint8_t Delimiter[3]{};
    std::uint8_t Allow_Upload[3]{};
    std::uint8_t Action_When_Wrong_Format[3]{};
    std::uint8_t SaveDataPerForm{};
    std::uint8_t Unused12[2]{};
};

struct ATXTemplateRecord {
    FixStr<8> Tag;                       // begins with "7xx-"
    std::uint8_t ReservedPair[2]{};      // copied into the batch record's reserved pair
    std::uint8_t Start_From{};
    // Bytes 11 to 33 of the file, holding the 87 options whose places TessadoFields lists.
    std::uint8_t PackedOptions[23]{};    // expanded by UnpackTessadoFlags
    std::uint8_t Unused34{};
    ATXMenuRecord Menu[kATXMenus];
    ATXFormRecord Form[kATXForms];
    ATXLookupRecord Lookup[kATXLookups];
    std::uint8_t Delimiter_ASCII[2]{};
    ATXPromptsArea Prompts;
    ATXSystemBlock System;
    FixStr<10> Password;
    ATXExtensionBlock Extension;
};

#pragma pack(pop)

static_assert(sizeof(ATXMenuRecord) == 250);
// The size alone would miss two fields of equal length that changed places, so offsets are pinned
// as well.
CORVANE_PIN(ATXMenuRecord, Esc, 233);
CORVANE_PIN(ATXMenuRecord, Goto_Widget, 234);
CORVANE_PIN(ATXMenuRecord, Reserved247, 247);

static_assert(sizeof(ATXFormRecord) == 601);
CORVANE_PIN(ATXFormRecord, DateStampCode, 3);
CORVANE_PIN(ATXFormRecord, TimeStampCode, 4);
CORVANE_PIN(ATXFormRecord, Record, 5);
CORVANE_PIN(ATXFormRecord, Data_Type, 15);
CORVANE_PIN(ATXFormRecord, Prompt, 23);
CORVANE_PIN(ATXFormRecord, FieldProperties, 215);
CORVANE_PIN(ATXFormRecord, Reserved_Pair, 599);

static_assert(sizeof(ATXLookupRecord) == 19);
CORVANE_PIN(ATXLookupRecord, FieldLength, 11);

static_assert(sizeof(ATXPromptsArea) == 1862);
CORVANE_PIN(ATXPromptsArea, Group1, 64);
CORVANE_PIN(ATXPromptsArea, Group2, 128);
CORVANE_PIN(ATXPromptsArea, Group3, 296);
CORVANE_PIN(ATXPromptsArea, Group4, 360);
CORVANE_PIN(ATXPromptsArea, Group5, 424);
CORVANE_PIN(ATXPromptsArea, Group6, 488);
CORVANE_PIN(ATXPromptsArea, Group7, 552);
CORVANE_PIN(ATXPromptsArea, Group8, 720);
CORVANE_PIN(ATXPromptsArea, Group9, 888);
CORVANE_PIN(ATXPromptsArea, Group10, 1056);
CORVANE_PIN(ATXPromptsArea, Group11, 1161);
CORVANE_PIN(ATXPromptsArea, Group12, 1245);
CORVANE_PIN(ATXPromptsArea, Group13, 1329);
CORVANE_PIN(ATXPromptsArea, Group14, 1413);
CORVANE_PIN(ATXPromptsArea, Group15, 1581);
CORVANE_PIN(ATXPromptsArea, Group16, 1645);
CORVANE_PIN(ATXPromptsArea, Group17, 1750);

static_assert(sizeof(ATXSystemBlock) == 20);
CORVANE_PIN(ATXSystemBlock, SecurityFlags, 8);
static_assert(sizeof(ATXExtensionBlock) == 14);
CORVANE_PIN(ATXExtensionBlock, SaveDataPerForm, 11);

static_assert(sizeof(ATXTemplateRecord) == kATXRecordSize);
CORVANE_PIN(ATXTemplateRecord, ReservedPair, 8);
CORVANE_PIN(ATXTemplateRecord, Start_From, 10);
CORVANE_PIN(ATXTemplateRecord, PackedOptions, 11);
CORVANE_PIN(ATXTemplateRecord, Menu, 35);
// Counted from 0, form n starts at 2535 + 601 * n; form 9 ends at 8545, where the lookups begin.
CORVANE_PIN(ATXTemplateRecord, Form, 2535);
CORVANE_PIN(ATXTemplateRecord, Lookup, 8545);
CORVANE_PIN(ATXTemplateRecord, Delimiter_ASCII, 8602);
CORVANE_PIN(ATXTemplateRecord, Prompts, 8604);
CORVANE_PIN(ATXTemplateRecord, System, 10466);
CORVANE_PIN(ATXTemplateRecord, Password, 10486);
CORVANE_PIN(ATXTemplateRecord, Extension, 10496);

// Standard layout makes the member offsets well defined, and trivial copying allows the record to
// be filled from raw file bytes.
static_assert(std::is_standard_layout_v<ATXTemplateRecord>);
static_assert(std::is_trivially_copyable_v<ATXTemplateRecord>);

} // namespace designer
