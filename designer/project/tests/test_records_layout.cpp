// Every field of the project records sits at the file offset, with the size, that the file
// formats give. Expected numbers are the formats' own, written out here, not taken from sizeof.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "designer/project/records.h"
#include "records_test_util.h"

namespace designer {
namespace {

// Pins the byte layout of the two project records and the limits their accessors apply to stored
// codes. Each layout test builds a table of rows; a row's function returns a Span with the address
// and size of one field, and checkRows compares these with the expected numbers for a single
// record. Offsets count from the start of the whole record, also for fields nested in a menu, form
// or lookup. The RecordCounts tests then fill or set raw bytes and check what the accessors
// return, including that calling them leaves the bytes unchanged.
struct Span {
    const void* at;
    std::size_t size;
};

// One expected field. It is reached through a function rather than a member pointer, because a
// member pointer cannot name an element inside nested arrays such as Form[3].Prompt[7]. The name
// appears only in failure messages, so it need not match the member's name.
template <typename R>
struct Row {
    std::string name;
    std::function<Span(const R&)> field;
    std::size_t offset;
    std::size_t size;
};

// Makes the accessor for a row. The expression must be written in terms of r, the lambda's own
// parameter, and must name something with an address, which rules out bit-fields. On an array,
// sizeof gives the whole array: F(r.Menu) yields 3500 bytes, while F(r.Menu[2]) yields 350. The
// generic parameter gets its type from the Row the lambda is stored in.
#define F(expr) [](const auto& r) { return Span{&(expr), sizeof(expr)}; }

// Uses EXPECT rather than ASSERT, so one shifted field does not hide the rows after it. An
// inserted byte shows up as a run of failures, and the first failing row points to where the shift
// begins.
template <typename R>
void checkRows(const std::vector<Row<R>>& rows) {
    // Static keeps a record of up to 18942 bytes off the stack. There is one per record type, and
    // only its addresses are used, never its contents.
    static R record{};
    // The base has to be a byte pointer so that the subtraction below gives a distance in bytes.
    const auto* base = reinterpret_cast<const std::uint8_t*>(&record);
    for (const auto& row : rows) {
        const Span s = row.field(record);
        // A pointer difference is signed, so the expected offset is cast to match and the
        // comparison does not mix signs.
        EXPECT_EQ(static_cast<const std::uint8_t*>(s.at) - base, static_cast<std::ptrdiff_t>(row.offset))
            << row.name;
        EXPECT_EQ(s.size, row.size) << row.name;
    }
}

// The rows leave no gaps: each offset plus its size is the next offset, for example 3535 + 12150 =
// 15685 for the forms, and the last row ends at 18842 + 100 = 18942, the full record. Padding
// added by the compiler would break this chain, so the record has to stay packed.
TEST(RecordLayout, BatchRecordTopLevel) {
    EXPECT_EQ(sizeof(SXProjectRecord), 18942u);
    checkRows<SXProjectRecord>({
        {"tag", F(r.Tag), 0, 10},
        {"reserved pair", F(r.ReservedPair), 10, 2},
        {"BarcodeBits", F(r.BarcodeBits), 12, 23},
        {"menus", F(r.Menu), 35, 3500},
        {"forms", F(r.Form), 3535, 12150},
        {"lookups", F(r.Lookup), 15685, 366},
        {"SXPromptsArea", F(r.Prompts), 16051, 2468},
        {"SXWedgeBlock", F(r.Wedge), 18519, 55},
        {"SXStartupBlock", F(r.Startup), 18574, 268},
        {"reserved tail", F(r.ReservedTail), 18842, 100},
    });
}

TEST(RecordLayout, BatchMenuRecord) {
    // Menu 2 begins at 35 + 700 = 735. Using an element other than the first also checks the
    // 350-byte step between menus, which menu 0 could not show. Within it, caption 9 sits at 23 +
    // 9 * 21 = 212, so at 947 in the file.
    const std::size_t m2 = 35 + 350 * 2;
    checkRows<SXProjectRecord>({
        {"menu 2", F(r.Menu[2]), m2, 350},
        {"Font", F(r.Menu[2].Font), m2 + 0, 1},
        {"W_Menu_Caption", F(r.Menu[2].W_Menu_Caption), m2 + 1, 1},
        {"Menu_Caption", F(r.Menu[2].Menu_Caption), m2 + 2, 21},
        {"Item_Caption", F(r.Menu[2].Item_Caption), m2 + 23, 210},
        {"Item_Caption 9", F(r.Menu[2].Item_Caption[9]), m2 + 23 + 189, 21},
        {"Esc", F(r.Menu[2].Esc), m2 + 233, 1},
        {"Goto_Widget", F(r.Menu[2].Goto_Widget), m2 + 234, 10},
        {"save caption", F(r.Menu[2].SaveCaption), m2 + 244, 1},
        {"save selected item", F(r.Menu[2].SaveSelectedItem), m2 + 245, 1},
        {"pass down", F(r.Menu[2].PassDown), m2 + 246, 1},
        {"reserved 3", F(r.Menu[2].Reserved247), m2 + 247, 3},
        {"reserved 100", F(r.Menu[2].Reserved250), m2 + 250, 100},
    });
}

// Covers one form from end to end, including the 16-byte time stamp block at 3 to 18 and the
// 384-byte property block at 229 to 612. Per-field settings are arrays of eight, one element per
// line of the form, so a setting for line n lies n elements into its own array rather than in a
// record for that line. Prompt 7, for instance, is at 37 + 7 * 21 = 184 within the form.
TEST(RecordLayout, BatchFormRecord) {
    // Form 3 begins at 3535 + 3645 = 7180. The function-key row is given from the record start
    // instead: 4558 is 3535 + 1023, so it lands at 8203, straight after the check digits.
    const std::size_t f3 = 3535 + 1215 * 3;
    checkRows<SXProjectRecord>({
        {"form 3", F(r.Form[3]), f3, 1215},
        {"Font", F(r.Form[3].Font), f3 + 0, 1},
        {"Esc", F(r.Form[3].Esc), f3 + 1, 1},
        {"Next_Screen", F(r.Form[3].Next_Screen), f3 + 2, 1},
        {"SXTimeStampBlock", F(r.Form[3].TimeStamp), f3 + 3, 16},
        {"stamp mode", F(r.Form[3].TimeStamp.Stamp_Position), f3 + 3, 1},
        {"separate fields", F(r.Form[3].TimeStamp.SeparateDateTime), f3 + 4, 1},
        {"year", F(r.Form[3].TimeStamp.W_Year), f3 + 5, 1},
        {"year digits", F(r.Form[3].TimeStamp.YearDigits), f3 + 6, 1},
        {"month", F(r.Form[3].TimeStamp.W_Month), f3 + 7, 1},
        {"day", F(r.Form[3].TimeStamp.W_Day), f3 + 8, 1},
        {"date separator used", F(r.Form[3].TimeStamp.W_DateSeparator), f3 + 9, 1},
        {"date separator", F(r.Form[3].TimeStamp.DateSeparator), f3 + 10, 1},
        {"reserved 11", F(r.Form[3].TimeStamp.DateSeparatorPad), f3 + 11, 1},
        {"date style", F(r.Form[3].TimeStamp.DateOrder), f3 + 12, 1},
        {"hour", F(r.Form[3].TimeStamp.W_Hour), f3 + 13, 1},
        {"minute", F(r.Form[3].TimeStamp.W_Minute), f3 + 14, 1},
        {"second", F(r.Form[3].TimeStamp.W_Second), f3 + 15, 1},
        {"time separator used", F(r.Form[3].TimeStamp.W_TimeSeparator), f3 + 16, 1},
        {"time separator", F(r.Form[3].TimeStamp.TimeSeparator), f3 + 17, 1},
        {"reserved 18", F(r.Form[3].TimeStamp.TimeSeparatorPad), f3 + 18, 1},
        {"Record", F(r.Form[3].Record), f3 + 19, 1},
        {"Lookup", F(r.Form[3].Lookup), f3 + 20, 1},
        {"lookup field", F(r.Form[3].Lookup_Field), f3 + 21, 8},
        {"Data_Type", F(r.Form[3].Data_Type), f3 + 29, 8},
        {"Prompt", F(r.Form[3].Prompt), f3 + 37, 168},
        {"Prompt 7", F(r.Form[3].Prompt[7]), f3 + 37 + 147, 21},
        {"Input_Type", F(r.Form[3].Input_Type), f3 + 205, 8},
        {"Min_Len", F(r.Form[3].Min_Len), f3 + 213, 8},
        {"Max_Len", F(r.Form[3].Max_Len), f3 + 221, 8},
        {"FieldProperties", F(r.Form[3].FieldProperties), f3 + 229, 384},
        {"W_FixDataLength", F(r.Form[3].FieldProperties.W_FixDataLength), f3 + 229, 8},
        {"FixDataAlignment", F(r.Form[3].FieldProperties.FixDataAlignment), f3 + 237, 8},
        {"FixDataLength", F(r.Form[3].FieldProperties.FixDataLength), f3 + 245, 8},
        {"W_Initial_Value_or_Text", F(r.Form[3].FieldProperties.W_Initial_Value_or_Text), f3 + 253, 8},
        {"Value_or_Text", F(r.Form[3].FieldProperties.Value_or_Text), f3 + 261, 80},
        {"prefix on", F(r.Form[3].FieldProperties.W_Prefix), f3 + 341, 8},
        {"Prefix", F(r.Form[3].FieldProperties.Prefix), f3 + 349, 80},
        {"Prefix line 1", F(r.Form[3].FieldProperties.Prefix[1]), f3 + 359, 10},
        {"suffix on", F(r.Form[3].FieldProperties.W_Suffix), f3 + 429, 8},
        {"Suffix", F(r.Form[3].FieldProperties.Suffix), f3 + 437, 80},
        {"W_Read_Partial_Code", F(r.Form[3].FieldProperties.W_Read_Partial_Code), f3 + 517, 8},
        {"Start_Position", F(r.Form[3].FieldProperties.Start_Position), f3 + 525, 8},
        {"Maximum_Length", F(r.Form[3].FieldProperties.Maximum_Length), f3 + 533, 8},
        {"W_Check_Leading_Code", F(r.Form[3].FieldProperties.W_Check_Leading_Code), f3 + 541, 8},
        {"Leading_Code", F(r.Form[3].FieldProperties.Leading_Code), f3 + 549, 48},
        {"AutoEnter", F(r.Form[3].FieldProperties.AutoEnter), f3 + 597, 8},
        {"input mark", F(r.Form[3].FieldProperties.Input_Mark), f3 + 605, 8},
        {"reserved texts", F(r.Form[3].Reserved_Text), f3 + 613, 400},
        {"reserved pair", F(r.Form[3].Reserved_Pair), f3 + 1013, 2},
        {"check digit", F(r.Form[3].Check_Digit), f3 + 1015, 8},
        {"function-key branch", F(r.Form[3].FNBranch), 4558 + 1215 * 3, 4},
        {"decimals", F(r.Form[3].Decimal_Places), f3 + 1027, 8},
        {"show date/time", F(r.Form[3].W_Show_Date_Time), f3 + 1035, 8},
        {"reserved 172", F(r.Form[3].Reserved1043), f3 + 1043, 172},
    });
}

// Checks the third lookup, then the wedge and startup blocks, whose rows mix absolute offsets with
// offsets from s. The two forms agree: UploadPort at 18579 is s + 5, and BluetoothUse at 18829 is
// s + 255, right after the 105 bytes of setting lines. Related fields are not always neighbours:
// SecurityFlags is at 18608, but SecurityFlagsExtra is at 18714, so the two cannot be treated as
// one array.
TEST(RecordLayout, BatchLookupWedgeAndStartup) {
    // The third of three lookups begins at 15685 + 244 = 15929, and its 122 bytes run up to the
    // prompts area at 16051.
    const std::size_t t2 = 15685 + 122 * 2;
    const std::size_t s = 18574;
    checkRows<SXProjectRecord>({
        {"lookup 2", F(r.Lookup[2]), t2, 122},
        {"RecordLength", F(r.Lookup[2].RecordLength), t2 + 0, 1},
        {"Number_of_Fields", F(r.Lookup[2].Number_of_Fields), t2 + 1, 1},
        {"Primary_Key", F(r.Lookup[2].Primary_Key), t2 + 2, 1},
        {"FieldOffset", F(r.Lookup[2].FieldOffset), t2 + 3, 8},
        {"FieldLength", F(r.Lookup[2].FieldLength), t2 + 11, 8},
        {"Delimiter", F(r.Lookup[2].Delimiter), t2 + 19, 1},
        {"upload allowed", F(r.Lookup[2].Allow_Upload), t2 + 20, 1},
        {"Action_When_No_Match", F(r.Lookup[2].Action_When_No_Match), t2 + 21, 1},
        {"wrong format action", F(r.Lookup[2].Action_When_Wrong_Format), t2 + 22, 1},
        {"read once", F(r.Lookup[2].Read_Once), t2 + 23, 1},
        {"reserved 98", F(r.Lookup[2].Reserved24), t2 + 24, 98},

        {"keyboard type", F(r.Wedge.KeyboardType), 18519, 1},
        {"WedgeOptionByte", F(r.Wedge.WedgeOptionByte), 18520, 1},
        {"inter-character delay", F(r.Wedge.InterCharDelay), 18521, 1},
        {"transmission time-out", F(r.Wedge.TransmitTimeout), 18522, 1},
        {"add CR LF", F(r.Wedge.AddCRLF), 18523, 1},
        {"wedge reserved", F(r.Wedge.Reserved5), 18524, 50},

        {"settings mark", F(r.Startup.SettingsMark), s + 0, 1},
        {"Start_From", F(r.Startup.Start_From), s + 1, 1},
        {"Delimiter_ASCII", F(r.Startup.Delimiter_ASCII), s + 2, 2},
        {"SaveDataPerForm", F(r.Startup.SaveDataPerForm), s + 4, 1},
        {"UploadPort", F(r.Startup.UploadPort), 18579, 1},
        {"upload phone", F(r.Startup.UploadPhone), 18580, 21},
        {"DownloadPort", F(r.Startup.DownloadPort), 18601, 1},
        {"baud rate", F(r.Startup.BaudRate), 18602, 1},
        {"backlight", F(r.Startup.Backlight), 18603, 1},
        {"idle time", F(r.Startup.IdleTime), 18604, 1},
        {"data deletion", F(r.Startup.DataDeletion), 18605, 1},
        {"record prompts", F(r.Startup.RecordPrompts), 18606, 1},
        {"stay time", F(r.Startup.StayTime), 18607, 1},
        {"security flags", F(r.Startup.SecurityFlags), 18608, 12},
        {"password", F(r.Startup.SecurityPassword), 18620, 12},
        {"FunctionKeyMap", F(r.Startup.FunctionKeyMap), 18632, 10},
        {"LargeFontPrompts", F(r.Startup.LargeFontPrompts), 18642, 1},
        {"fixed settings", F(r.Startup.FixedSettings), 18643, 13},
        {"function keys enabled", F(r.Startup.FunctionKeyEnable), 18656, 1},
        {"reserved 83", F(r.Startup.Reserved83), s + 83, 1},
        {"code ID enabled", F(r.Startup.CodeIDEnable), s + 84, 1},
        {"code ID characters", F(r.Startup.CodeIDChars), s + 85, 30},
        {"modem speed", F(r.Startup.ModemSpeed), 18689, 1},
        {"download phone", F(r.Startup.DownloadPhone), 18690, 21},
        {"key click", F(r.Startup.KeyClick), 18711, 1},
        {"good read beep", F(r.Startup.GoodReadBeep), 18712, 1},
        {"warning beep", F(r.Startup.WarningBeep), 18713, 1},
        {"security flags 13-15", F(r.Startup.SecurityFlagsExtra), 18714, 3},
        {"reserved 7", F(r.Startup.Reserved143), s + 143, 7},
        {"ExtendedSettingLines", F(r.Startup.ExtendedSettingLines), s + 150, 105},
        {"BluetoothUse", F(r.Startup.BluetoothUse), 18829, 1},
        {"TerminalLanguageOption", F(r.Startup.TerminalLanguageOption), s + 256, 1},
        {"UPC-A enabled", F(r.Startup.UPCA_Enable), s + 257, 1},
        {"UPC-A add-on 2", F(r.Startup.UPCA_AddOn2), s + 258, 1},
        {"UPC-A add-on 5", F(r.Startup.UPCA_AddOn5), s + 259, 1},
        {"reserved 8", F(r.Startup.Reserved260), s + 260, 8},
    });
}

// Sizes are written as lines times line width, and the width is 21 in some groups and 16 in
// others, so text code must take it from the group at hand. MemPower takes 4 * 16 = 64 bytes, for
// instance, which puts LoadLookup at 378 + 64 = 442. The two absolute rows fit the same chain:
// 16808 is p + 757, the end of Settings, and 16934 is p + 883. The reserved bytes end at 2468, the
// size of the whole area.
TEST(RecordLayout, BatchPromptsArea) {
    const std::size_t p = 16051;
    checkRows<SXProjectRecord>({
        {"MainMenu", F(r.Prompts.MainMenu), p + 0, 3 * 21},
        {"Util", F(r.Prompts.Util), p + 63, 8 * 21},
        {"DelData", F(r.Prompts.DelData), p + 231, 4 * 21},
        {"Confirm", F(r.Prompts.Confirm), p + 315, 3 * 21},
        {"MemPower", F(r.Prompts.MemPower), p + 378, 4 * 16},
        {"LoadLookup", F(r.Prompts.LoadLookup), p + 442, 7 * 21},
        {"Settings", F(r.Prompts.Settings), p + 589, 8 * 21},
        {"UpldPort", F(r.Prompts.UpldPort), 16808, 6 * 21},
        {"DwldPort", F(r.Prompts.DwldPort), 16934, 6 * 21},
        {"BaudRate", F(r.Prompts.BaudRate), p + 1009, 5 * 21},
        {"Backlight", F(r.Prompts.Backlight), p + 1114, 4 * 21},
        {"DataDel", F(r.Prompts.DataDel), p + 1198, 4 * 21},
        {"EntOpt", F(r.Prompts.EntOpt), p + 1282, 6 * 21},
        {"ViewSettings", F(r.Prompts.ViewSettings), p + 1408, 8 * 21},
        {"SysFault", F(r.Prompts.SysFault), p + 1576, 3 * 16},
        {"Upload", F(r.Prompts.Upload), p + 1624, 5 * 21},
        {"SetPhoneNum", F(r.Prompts.SetPhoneNum), p + 1729, 3 * 16},
        {"SaveRec", F(r.Prompts.SaveRec), p + 1777, 5 * 16},
        {"DelRec", F(r.Prompts.DelRec), p + 1857, 5 * 21},
        {"AutoDelData", F(r.Prompts.AutoDelData), p + 1962, 3 * 16},
        {"SetPWD", F(r.Prompts.SetPWD), p + 2010, 2 * 16},
        {"Connecting", F(r.Prompts.Connecting), p + 2042, 3 * 16},
        {"ModemConn", F(r.Prompts.ModemConn), p + 2090, 3 * 16},
        {"ErrMsg", F(r.Prompts.ErrMsg), p + 2138, 6 * 21},
        {"Misc", F(r.Prompts.Misc), p + 2264, 8 * 16},
        {"MiscCont", F(r.Prompts.MiscCont), p + 2392, 3 * 21},
        {"reserved 13", F(r.Prompts.Reserved), p + 2455, 13},
    });
}

// The wireless record resembles the batch one but is no prefix of it: Start_From takes byte 12,
// which moves BarcodeBits to 13. Its property block is 352 bytes instead of 384, because the three
// fixed-length arrays and Input_Mark, eight bytes each, are absent. Offsets from one record must
// therefore not be reused for the other, even where the member names are the same.
TEST(RecordLayout, WirelessRecord) {
    EXPECT_EQ(sizeof(WProjectRecord), 4881u);
    // The last of five forms begins at 258 + 2268 = 2526 and ends at 3093, where the lookups
    // start. The absolute 2529 for its lookup table is f4 + 3.
    const std::size_t f4 = 258 + 567 * 4;
    // The middle one of three lookups begins at 3294, so the absolute 3296 for its delimiter is t1
    // + 2.
    const std::size_t t1 = 3093 + 201 * 1;
    checkRows<WProjectRecord>({
        {"tag", F(r.Tag), 0, 10},
        {"reserved pair", F(r.ReservedPair), 10, 2},
        {"start from", F(r.Start_From), 12, 1},
        {"BarcodeBits", F(r.BarcodeBits), 13, 23},
        {"reserved 36", F(r.Reserved36), 36, 1},
        {"WStartupBlock", F(r.Startup), 37, 221},
        {"forms", F(r.Form), 258, 2835},
        {"lookups", F(r.Lookup), 3093, 603},
        {"WPromptsArea", F(r.Prompts), 3696, 1085},
        {"WOptionsBlock", F(r.Options), 4781, 10},
        {"reserved tail", F(r.ReservedTail), 4791, 90},

        {"menu font", F(r.Startup.Font), 37, 1},
        {"caption shown", F(r.Startup.W_Menu_Caption), 38, 1},
        {"menu caption", F(r.Startup.Menu_Caption), 39, 21},
        {"item captions", F(r.Startup.Item_Caption), 60, 168},
        {"item 8 caption", F(r.Startup.Item_Caption[7]), 60 + 21 * 7, 21},
        {"item goto codes", F(r.Startup.Goto_Widget), 228, 8},
        {"field delimiter", F(r.Startup.Delimiter_Index), 236, 1},
        {"time-out", F(r.Startup.Com_Timeout), 237, 1},
        {"reserved 18", F(r.Startup.Reserved201), 238, 18},
        {"items in use", F(r.Startup.Number_of_Items), 256, 1},
        {"reserved 220", F(r.Startup.Reserved220), 257, 1},

        {"form 4", F(r.Form[4]), f4, 567},
        {"Font", F(r.Form[4].Font), f4 + 0, 1},
        {"Esc", F(r.Form[4].Esc), f4 + 1, 1},
        {"Next_Screen", F(r.Form[4].Next_Screen), f4 + 2, 1},
        {"lookup table", F(r.Form[4].Lookup), 2529, 1},
        {"lookup field", F(r.Form[4].Lookup_Field), f4 + 4, 8},
        {"data type", F(r.Form[4].Data_Type), f4 + 12, 8},
        {"Prompt", F(r.Form[4].Prompt), f4 + 20, 168},
        {"Input_Type", F(r.Form[4].Input_Type), f4 + 188, 8},
        {"Min_Len", F(r.Form[4].Min_Len), f4 + 196, 8},
        {"Max_Len", F(r.Form[4].Max_Len), f4 + 204, 8},
        {"FieldProperties", F(r.Form[4].FieldProperties), f4 + 212, 352},
        {"W_Initial_Value_or_Text", F(r.Form[4].FieldProperties.W_Initial_Value_or_Text), f4 + 212, 8},
        {"Value_or_Text", F(r.Form[4].FieldProperties.Value_or_Text), f4 + 220, 80},
        {"prefix on", F(r.Form[4].FieldProperties.W_Prefix), f4 + 300, 8},
        {"Prefix", F(r.Form[4].FieldProperties.Prefix), f4 + 308, 80},
        {"suffix on", F(r.Form[4].FieldProperties.W_Suffix), f4 + 388, 8},
        {"Suffix", F(r.Form[4].FieldProperties.Suffix), f4 + 396, 80},
        {"W_Read_Partial_Code", F(r.Form[4].FieldProperties.W_Read_Partial_Code), f4 + 476, 8},
        {"Start_Position", F(r.Form[4].FieldProperties.Start_Position), f4 + 484, 8},
        {"Maximum_Length", F(r.Form[4].FieldProperties.Maximum_Length), f4 + 492, 8},
        {"W_Check_Leading_Code", F(r.Form[4].FieldProperties.W_Check_Leading_Code), f4 + 500, 8},
        {"Leading_Code", F(r.Form[4].FieldProperties.Leading_Code), f4 + 508, 48},
        {"AutoEnter", F(r.Form[4].FieldProperties.AutoEnter), f4 + 556, 8},
        {"no-match action", F(r.Form[4].Action_When_No_Match), f4 + 564, 1},
        {"fields in use", F(r.Form[4].Number_of_Fields), f4 + 565, 1},
        {"reserved 566", F(r.Form[4].Reserved566), f4 + 566, 1},

        {"lookup 1", F(r.Lookup[1]), t1, 201},
        {"Number_of_Fields", F(r.Lookup[1].Number_of_Fields), t1 + 0, 1},
        {"Primary_Key", F(r.Lookup[1].Primary_Key), t1 + 1, 1},
        {"Delimiter", F(r.Lookup[1].Delimiter), 3296, 1},
        {"date stamp", F(r.Lookup[1].DateStampCode), t1 + 3, 1},
        {"time stamp", F(r.Lookup[1].TimeStampCode), t1 + 4, 1},
        {"field length", F(r.Lookup[1].FieldLength), t1 + 5, 8},
        {"field type", F(r.Lookup[1].FieldType), t1 + 13, 8},
        {"field name", F(r.Lookup[1].FieldName), t1 + 21, 160},
        {"reserved 20", F(r.Lookup[1].Reserved181), t1 + 181, 20},

        {"MainMenu", F(r.Prompts.MainMenu), 3696 + 0, 2 * 21},
        {"Util", F(r.Prompts.Util), 3696 + 42, 8 * 21},
        {"Backlight", F(r.Prompts.Backlight), 3696 + 210, 4 * 21},
        {"Battery", F(r.Prompts.Battery), 3696 + 294, 3 * 21},
        {"BaudRate", F(r.Prompts.BaudRate), 3696 + 357, 5 * 21},
        {"Connecting", F(r.Prompts.Connecting), 3696 + 462, 3 * 21},
        {"ErrMsg", F(r.Prompts.ErrMsg), 3696 + 525, 6 * 21},
        {"Misc", F(r.Prompts.Misc), 3696 + 651, 4 * 21},
        {"Tcpip", F(r.Prompts.Tcpip), 3696 + 735, 8 * 21},
        {"Download Method", F(r.Prompts.DownloadMethod), 3696 + 903, 8 * 21},
        {"reserved 14", F(r.Prompts.Reserved), 4767, 14},

        {"option A", F(r.Options.OptionA), 4781, 1},
        {"option B", F(r.Options.OptionB), 4782, 1},
        {"option C", F(r.Options.OptionC), 4783, 1},
        {"option D", F(r.Options.OptionD), 4784, 1},
        {"TerminalLanguageOption", F(r.Options.TerminalLanguageOption), 4785, 1},
        {"UPC-A enabled", F(r.Options.UPCA_Enable), 4786, 1},
        {"UPC-A add-on 2", F(r.Options.UPCA_AddOn2), 4787, 1},
        {"UPC-A add-on 5", F(r.Options.UPCA_AddOn5), 4788, 1},
        {"reserved 8", F(r.Options.Reserved8), 4789, 2},
    });
}

// Counts and codes from a file are clamped where they index, and the stored byte stays as it was.
TEST(RecordCounts, OutOfRangeCodesAreClampedToWhatTheyIndex) {
    SXProjectRecord sx{};
    // Every stored code becomes 255, above every limit tested here, so each result below shows the
    // accessor's own ceiling.
    test::fillBytes(sx, 0xFF);
    // The accessors are called on a record that is not const, so a copy is kept to show that none
    // of them writes the clamped value back.
    const SXProjectRecord sxBefore = sx;
    // A count may reach 8, the number of fields, while the key below is a zero-based index and
    // stops at 7.
    EXPECT_EQ(sx.Lookup[0].fieldCount(), 8);
    EXPECT_EQ(sx.Lookup[0].primaryKey(), 7);
    EXPECT_EQ(sx.Form[0].dataType(0), 14);
    // The code has a range of 24 that folds onto eight fields: 24 is the last code and comes out
    // as index 7, just as 11 comes out as index 2 in the next test.
    EXPECT_EQ(sx.Form[0].lookupFieldCode(7), 24);
    EXPECT_EQ(sx.Form[0].lookupFieldIndex(7), 7);
    // Batch table numbers start at 1, with 0 for no table, so 255 is cut to the last of three
    // tables, index 2.
    EXPECT_EQ(sx.Form[0].lookupTable(), 2);
    EXPECT_EQ(sx.Form[0].escCode(), 20);
    EXPECT_EQ(sx.Form[0].nextScreen(), 20);
    EXPECT_EQ(sx.Menu[9].escCode(), 20);
    EXPECT_EQ(sx.Menu[9].gotoCode(9), 20);
    EXPECT_EQ(sx.Form[0].usedLines(), 8);
    // An index argument outside its array stays inside it.
    EXPECT_EQ(sx.Form[0].dataType(99), 14);
    // All bytes are equal, so the result does not depend on which valid element a bad index is
    // moved to.
    EXPECT_EQ(sx.Menu[0].gotoCode(-1), 20);

    WProjectRecord w{};
    test::fillBytes(w, 0xFF);
    const WProjectRecord wBefore = w;
    EXPECT_EQ(w.Lookup[2].fieldCount(), 8);
    EXPECT_EQ(w.Lookup[2].primaryKey(), 7);
    // The wireless record has its own ceilings: 9 for data types where batch has 14, and 6 for
    // screen codes where batch has 20.
    EXPECT_EQ(w.Lookup[2].fieldType(0), 4);
    EXPECT_EQ(w.Form[4].fieldCount(), 8);
    EXPECT_EQ(w.Form[4].dataType(0), 9);
    // Unlike the batch form, an out-of-range table here means no table instead of the last one.
    // Callers must handle -1 before they index with the result.
    EXPECT_EQ(w.Form[4].lookupTable(), -1);
    EXPECT_EQ(w.Form[4].escCode(), 6);
    EXPECT_EQ(w.Startup.itemCount(), 8);
    EXPECT_EQ(w.Startup.gotoCode(7), 6);
    // The largest delimiter index is 4, so whatever it indexes needs at least five entries.
    EXPECT_EQ(w.Startup.delimiterIndex(), 4);

    // Clamping happens only in the returned value. A project read and written back keeps even the
    // odd codes it came with.
    EXPECT_EQ(test::bytesOf(sx), test::bytesOf(sxBefore));
    EXPECT_EQ(test::bytesOf(w), test::bytesOf(wBefore));
}

TEST(RecordCounts, CodesInRangePassUnchanged) {
    // Zero initialisation matters: the checks on fields left unset below rely on their bytes being
    // 0.
    SXProjectRecord sx{};
    sx.Lookup[1].Number_of_Fields = 3;
    sx.Form[2].Lookup = 0;
    sx.Form[2].Lookup_Field[1] = 11;   // field 3 with minus sign
    sx.Form[2].Data_Type[4] = FdtDate;
    EXPECT_EQ(sx.Lookup[1].fieldCount(), 3);
    // A stored 0 means no table in a batch form and comes out as -1.
    EXPECT_EQ(sx.Form[2].lookupTable(), -1);
    // Code 11 is 8 + 3, so it names the third field and comes out as index 2, the same field that
    // code 3 would name if each run of eight repeats the fields.
    EXPECT_EQ(sx.Form[2].lookupFieldIndex(1), 2);
    EXPECT_EQ(sx.Form[2].lookupFieldIndex(0), -1);
    // This also fixes the stored value of FdtDate at 13, one below the batch ceiling of 14.
    EXPECT_EQ(sx.Form[2].dataType(4), 13);
    // The date type set at index 4 does not stretch the result to five lines.
    EXPECT_EQ(sx.Form[2].usedLines(), 1);

    WProjectRecord w{};
    w.Form[0].Lookup = 1;
    w.Form[0].Number_of_Fields = 5;
    // The wireless form stores the table index directly: 1 stays 1, with no shift by one as in the
    // batch form.
    EXPECT_EQ(w.Form[0].lookupTable(), 1);
    EXPECT_EQ(w.Form[0].fieldCount(), 5);
}

} // namespace
} // namespace designer
