// The main program file: the empty project byte for byte, and the cases that change it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Permissions.h"
#include "generator/tests/maketpk_fixture.h"

namespace generator::test {
namespace {

TEST_F(MakeTpkTest, EmptyProjectEveryByte) {
    ASSERT_TRUE(run());
    EXPECT_EQ(main(), slurp(fs::path(GOLDEN_DIR) / "empty_project.tpk"));
    EXPECT_TRUE(fs::exists(package("BrsDatEvent")));
    // These four packages must exist and be empty. For BrsDatEvent only its presence is checked
    // here, not its text.
    for (auto name : {"UsrFrmWidget", "UsrMnuWidget", "UsrFrmEvent", "UsrMnuEvent"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(package(name)));
        EXPECT_EQ(slurp(package(name)), "");
    }
    EXPECT_FALSE(fs::exists(header("Db0"))); // no form saves: no output database
    // The stored index moves on by two even though this run wrote no Db0 header, so a number is
    // used up whether or not a database comes of it.
    EXPECT_EQ(slurp(ini()), "[Build Option]\r\nDB Index=2\r\n");
    EXPECT_EQ(kit().FontFlag, 3);
}

// Returns the text between "DB Index=" (9 characters) and the next carriage return, or an empty
// string if the key is missing. With "[Build Option]\r\nDB Index=2\r\n" the key is at 16 and the
// return at 26, so 26 - 16 - 9 = 1 character, "2", is taken from position 25.
std::string dbIndexAfter(const fs::path& ini) {
    const std::string text = slurp(ini);
    const auto at = text.find("DB Index=");
    return at == std::string::npos ? "" : text.substr(at + 9, text.find('\r', at) - at - 9);
}

TEST_F(MakeTpkTest, DbIndexNamesTheDatabasesAndMovesOnByTwo) {
    struct Case {
        const char* stored;
        const char* output;
        const char* lookup;
        const char* after;
    };
    // For a stored n the output database is Db n, the lookup database Db n+1, and the new index
    // the remainder of n+2 by 1000: 998 gives 0, while -5 gives -3 because the remainder keeps its
    // sign. Text after the leading digits is dropped, and text without any counts as 0. The last
    // row is held at 2147483647, yet its lookup name goes one higher, so the sum must not wrap at
    // 32 bits; 2147483649 leaves 649.
    const Case cases[] = {
        {"998", "Db998", "Db999", "0"},    {"999", "Db999", "Db1000", "1"}, {"4", "Db4", "Db5", "6"},
        {"-5", "Db-5", "Db-4", "-3"},      {"12abc", "Db12", "Db13", "14"}, {"abc", "Db0", "Db1", "2"},
        {"99999999999", "Db2147483647", "Db2147483648", "649"},
    };
    inputForm(0, "A", 3);
    kit().Lookups[0].Number_of_Fields = 1;
    kit().Lookups[0].Fields[0] = {"Code", 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each pass writes the ini afresh, since the run before has already moved the index on.
        spit(ini(), std::string("[Build Option]\r\nDB Index=") + c.stored + "\r\n");
        ASSERT_TRUE(run());
        const std::string text = main();
        // The closing quote belongs to the search text; without it Db1 would also be found in
        // Db12.
        EXPECT_NE(text.find(std::string("Db.restore_db(\"") + c.output + "\");\r\n"), std::string::npos);
        EXPECT_NE(text.find(std::string("Db.restore_db(\"") + c.lookup + "\");\r\n"), std::string::npos);
        EXPECT_EQ(dbIndexAfter(ini()), c.after);
    }
}

struct TextCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Called in the test body, after the fixture is set up and before run(), so building the table
    // changes no kit.
    std::function<void()> set;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// Googletest finds this by argument type, so it must stay in the namespace of TextCase. Without it
// a failure would print the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class MainFileCases : public MakeTpkTest, public ::testing::WithParamInterface<TextCase> {};

// Each string is searched for on its own, so the order of two entries in a list is not checked.
// Where order or adjacency matters, the case puts the lines into one string.
TEST_P(MainFileCases, Text) {
    GetParam().set();
    ASSERT_TRUE(run());
    const std::string text = main();
    for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s;
    for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
}

const std::string kPassword = "WIDGET pPassword=Widget.CreateScreen(\"Password\");\n";
const std::string kAuth = "WIDGET pAuth=Widget.CreateScreen(\"Auth\");\n";

// Selection is a set of bits. Bits 10 and 11 form one number for the backlight: 0 gives flag 2, 1
// (1024) gives 3, 2 (2048) gives 1, and 3 (3072) declares the flag but neither sets it nor calls
// setbklit. Bits 14 and 15 go to UploadDataFlag unchanged. Bit 3 brings in the Password screen.
// Bit 31 makes the value negative, and the other flags must not change with it.
INSTANTIATE_TEST_SUITE_P(
    Edges, MainFileCases,
    ::testing::Values(
        TextCase{"AuthEnabled0", [] { kit().Startup.AuthEnabled = 0; },
                 {kAuth, "Widget.JumpToScreen(pWelcome,pAuth,0);\n"}, {"pMain,0)"}},
        TextCase{"AuthEnabled1", [] { kit().Startup.AuthEnabled = 1; },
                 {"Widget.JumpToScreen(pWelcome,pMain,0);\n"}, {kAuth, "pAuth"}},
        TextCase{"OnlyBit10", [] { kit().Setting.Selection = 1024; },
                 {"INTEGER LCDBacklightFlag;\r\nLCDBacklightFlag=3;\r\n\r\nSystem.setbklit(3);\r\nINTEGER IrDAFlag;"},
                 {kPassword}},
        TextCase{"Bits10And11", [] { kit().Setting.Selection = 3072; },
                 {"INTEGER RecordPromptFlag;\r\nRecordPromptFlag=0;\r\n\r\nINTEGER LCDBacklightFlag;\r\n\r\nINTEGER IrDAFlag;\r\n"},
                 {"LCDBacklightFlag=", "System.setbklit"}},
        TextCase{"Bit11", [] { kit().Setting.Selection = 2048; }, {"LCDBacklightFlag=1;\r\n\r\nSystem.setbklit(1);\r\n"}, {}},
        TextCase{"OnlyBit3", [] { kit().Setting.Selection = 8; }, {kPassword}, {}},
        TextCase{"FlagBits",
                 [] { kit().Setting.Selection = (3 << 14) | (1 << 16) | (1 << 17) | (1 << 18) | (1 << 12) | (1 << 13); },
                 {"UploadDataFlag=3;\r\n", "DownloadLookupFlag=1;\r\n", "RecordDeletionFlag=1;\r\n",
                  "RecordPromptFlag=1;\r\n", "IrDAFlag=1;\r\n\r\nSystem.DisableIrDA();\r\n",
                  "KeypadToneFlag=1;\r\n\r\nSystem.set_beep(0);\n"},
                 {"EnableIrDA", "set_beep(1)"}},
        TextCase{"Bit31ChangesNoFlag",
                 [] { kit().Setting.Selection = static_cast<int32_t>(0x80000000u | (2u << 14)); },
                 {"UploadDataFlag=2;\r\n", "DownloadLookupFlag=0;\r\n", "RecordPromptFlag=0;\r\n",
                  "LCDBacklightFlag=2;\r\n"},
                 {kPassword}},
        TextCase{"QuoteAndBackslashInFormName",
                 [] {
                     // The name is a"b\c; quote and backslash each gain a backslash so that the
                     // generated literal stays whole. Index 0 comes out as pForm1.
                     kit().Forms[0].FormName = "a\"b\\c";
                     kit().Forms[0].Lines[3].Data_Type = 5;
                 },
                 {"/*****Create all forms****/\nWIDGET pForm1=Widget.CreateScreen(\"a\\\"b\\\\c\");\nSTRING PDF1;\r\n"
                  "PDF1=String.alloc(256);\r\nString.init(PDF1);\r\n\r\n\n"},
                 {}},
        TextCase{"MenuNumbersHaveGaps",
                 [] {
                     // Output numbers are the array index plus one and gaps are not closed up, so
                     // index 2 stays pMenu3 with no pMenu2 before it.
                     kit().Menus[2].MenuName = "Third";
                     kit().Menus[2].Items[0].Item_Caption = "Go";
                     // A name and a caption on item 1 are not enough: with item 0 left without a
                     // caption, the menu is not created.
                     kit().Menus[1].MenuName = "Unused";
                     kit().Menus[1].Items[1].Item_Caption = "Not item 0";
                 },
                 {"/*****Create all menus****/\nWIDGET pMenu3=Widget.CreateScreen(\"Third\");\nSTRING PDM3;\r\n"},
                 {"pMenu2", "Unused"}},
        TextCase{"SharedFontLoadedOnce",
                 [] {
                     kit().FontArray[5] = "big";
                     kit().FontArray[2] = "mid";
                     kit().FontArray[1] = "never";
                     // Both forms use entry 5, but the expected text has big.tfn once, directly
                     // between mid.tfn and bitmap.tfn, so a second load there would break the
                     // match.
                     for (int f : {3, 6}) {
                         kit().Forms[f].Font = 2;
                         kit().Forms[f].FontType = 1;
                     }
                     kit().Menus[1].Font = 2;   // form 3 comes after menu 1
                     // Font 1 loads nothing, although entry 1 holds a name.
                     kit().Forms[0].Font = 1;
                 },
                 {"\"couriernew11b.tfn\");\r\nSystem.ldfont(' ','~'-' '+129,\"mid.tfn\");\r\n"
                  "System.ldfont(' ','~'-' '+129,\"big.tfn\");\r\nSystem.ldfont(32, 32+30, \"bitmap.tfn\");\n"},
                 {"never.tfn"}},
        TextCase{"ErrorMessagesEscaped",
                 [] {
                     // Row 9 supplies the error messages, column 0 becoming message 1. Columns
                     // left unset are still written, as empty strings.
                     kit().Startup.PromptsMessages[9][0] = "Too \"short\"";
                     kit().Startup.PromptsMessages[9][3] = "C:\\x";
                     kit().Startup.PromptsMessages[8][0] = "not an error";
                 },
                 {"Widget.SetErrorMsg(1, \"Too \\\"short\\\"\");\nWidget.SetErrorMsg(2, \"\");\n"
                  "Widget.SetErrorMsg(3, \"\");\nWidget.SetErrorMsg(4, \"C:\\\\x\");\n"},
                 {"not an error"}},
        TextCase{"ScanModeOther",
                 [] {
                     kit().Barcode.Scan_Mode = 2;
                     // Must not show up: with Scan_Mode 2 the timer is written as 3. The next case
                     // leaves Scan_Mode alone, and there Time_Out is passed on as it is, even -40.
                     kit().Barcode.Time_Out = 77;
                 },
                 {"System.set_scan_timer(3);\nSystem.set_scan_mode(3);\n\r\n"}, {"77"}},
        TextCase{"ScanMode0", [] { kit().Barcode.Time_Out = -40; },
                 {"System.set_scan_timer(-40);\nSystem.set_scan_mode(1);\n\r\n"}, {}},
        TextCase{"LookupScreens",
                 [] {
                     kit().Lookups[0].Number_of_Fields = 1;
                     kit().Lookups[2].Number_of_Fields = 9;
                     // A negative count is treated like no fields, so table 2 gets no screen while
                     // 1 and 3 keep their numbers.
                     kit().Lookups[1].Number_of_Fields = -1;
                 },
                 {"WIDGET pDownloadLookup = Widget.CreateScreen(\"DownloadLookup\");\n"
                  "WIDGET pNotIRTransceiver = Widget.CreateScreen(\"NotIRTransceiver\");\n"
                  "WIDGET pLookupTable1=Widget.CreateScreen(\"LookupTable1\");\n"
                  "WIDGET pLookupTable3=Widget.CreateScreen(\"LookupTable3\");\n"},
                 {"pLookupTable2"}},
        TextCase{"TestSchedule",
                 [] {
                     kit().TestEnabled = 1;
                     kit().TestSchedule = 5000;
                     kit().TestRepeat = 3;
                 },
                 {"END\r\n\r\nSCHEDULE 5000\nBEGIN\nSystem.intestfile(3);\nEND\n\n"}, {}},
        TextCase{"TestScheduleOff",
                 [] {
                     // Only the value 1 switches the schedule on, so a plain nonzero test would
                     // fail here.
                     kit().TestEnabled = 2;
                     kit().TestSchedule = 5000;
                 },
                 {}, {"SCHEDULE 5000", "intestfile"}},
        TextCase{"LineBreaksInNamesBecomeBlanks",
                 [] {
                     // Carriage return and line feed each become one blank, hence the two blanks
                     // in the expected name.
                     kit().Forms[0].FormName = "Two\r\nLines";
                     kit().Forms[0].Lines[0].Data_Type = 5;
                 },
                 {"WIDGET pForm1=Widget.CreateScreen(\"Two  Lines\");\n"}, {"Two\r"}}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// The TestSchedule case accepts its text anywhere; this one compares the last bytes, so nothing
// may be written after the schedule.
TEST_F(MakeTpkTest, MainFileEndsWithTheTestSchedule) {
    kit().TestEnabled = 1;
    kit().TestSchedule = 5000;
    kit().TestRepeat = 3;
    ASSERT_TRUE(run());
    const std::string text = main();
    const std::string tail = "SCHEDULE 5000\nBEGIN\nSystem.intestfile(3);\nEND\n\n";
    // Stops the test before the unsigned subtraction below could wrap and make substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(MakeTpkTest, ReadOnlyMainFileIsReplaced) {
    spit(mainFile(), "old text that is longer than nothing");
    fs::permissions(mainFile(), fs::perms::owner_read);
    // Needs a name to live until the end of the test; an unnamed temporary would be gone before
    // run().
    corvane::test::ScopedPermissionChecks asUser;
    ASSERT_TRUE(run());
    EXPECT_EQ(main(), slurp(fs::path(GOLDEN_DIR) / "empty_project.tpk"));
}

} // namespace
} // namespace generator::test
