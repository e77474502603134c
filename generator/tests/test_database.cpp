// Database part: the record-length walk, the header files, the calls to the table-file
// component and the lines of the main file.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "generator/tests/maketpk_fixture.h"

namespace generator::test {
namespace {

// Cuts out the text between the two markers, without the markers themselves. An empty part is a
// valid result, so a lost marker gives a text of its own that no expectation equals. The banner
// ends in CR LF and the event marker in LF alone, and both must match exactly.
std::string dbPart(const std::string& main) {
    const std::string banner = "/*********************Database part**************************/\r\n";
    const auto from = main.find(banner);
    const auto to = main.find("/***** Event action *****/\n");
    if (from == std::string::npos || to == std::string::npos) return "<missing>";
    return main.substr(from + banner.size(), to - from - banner.size());
}

// Adds a further input line to a form, beside the one that inputForm sets up.
void inputLine(int f, int l, int maxLen) {
    kit().Forms[f].Lines[l].Data_Type = 1;
    kit().Forms[f].Lines[l].Max_Len = static_cast<int16_t>(maxLen);
}

// Tables take the number of their form, so form 1, which saves nothing itself, leaves DT2 out.
// Each table is described once and then built twice, first for the simulator and then for the work
// folder.
TEST_F(MakeTpkTest, TableOfItsOwnPerSavingForm) {
    spit(ini(), "[Build Option]\r\nDB Index=4\r\n");
    kit().Setting.W_Save_into_Different_Table = 1;
    inputForm(0, "Stock", 12);
    inputForm(2, "Count", 7, 2);
    inputForm(1, "Carried", 3, 3);   // carries its fields on: no table
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(header("Db4")),
              "Db4\r\n[Output Database]\r\nDT1\r\n[Stock Data]\r\n[]\r\nDT3\r\n[Count Data]\r\n[]");
    EXPECT_EQ(calls(),
              "begin_table()\n"
              "add_field(Fld1,string,12,0)\n"
              "define_table(1,Db4,DT1,-1,1,0)\n"
              "build_xdb(,NULL,$/Halverdun Simulator/DT1.xdb,0)\n"
              "build_xdb(,NULL,$/Quorn/wrk/xdb/DT1.xdb,400000)\n"
              "begin_table()\n"
              "add_field(Fld1,string,7,0)\n"
              "define_table(1,Db4,DT3,-1,1,0)\n"
              "build_xdb(,NULL,$/Halverdun Simulator/DT3.xdb,0)\n"
              "build_xdb(,NULL,$/Quorn/wrk/xdb/DT3.xdb,400000)\n");
    EXPECT_EQ(dbPart(main()),
              "Db.restore_sram();\nDb.restore_db(\"Db4\");\r\n"
              "Db.set_auto_del(\"Db4\", \"DT1\", 0);\nDb.set_auto_del(\"Db4\", \"DT3\", 0);\n\r\n");
    // The kit's own lines have no space after the commas, while those in the main file above do;
    // the texts are compared as they are.
    EXPECT_EQ(kit().AutoDelOnLines, "Db.set_auto_del(\"Db4\",\"DT1\",1);\nDb.set_auto_del(\"Db4\",\"DT3\",1);\n");
    EXPECT_EQ(kit().AutoDelOffLines, "Db.set_auto_del(\"Db4\",\"DT1\",0);\nDb.set_auto_del(\"Db4\",\"DT3\",0);\n");
    EXPECT_TRUE(fs::exists(app() / "wrk" / "xdb" / "DT3.xdb"));
    EXPECT_TRUE(fs::exists(simulator() / "DT3.xdb"));
}

// The single field must hold the longest record, here max(12, 30) = 30. Bit 17 of Selection turns
// the last argument of set_auto_del to 1.
TEST_F(MakeTpkTest, OneTableForAllRecords) {
    kit().Setting.W_Save_into_Different_Table = 0;
    kit().Setting.Selection = 1 << 17;
    inputForm(0, "Stock", 12);
    inputForm(3, "Count", 30);
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(header("Db0")), "Db0\r\n[Output Database]\r\nDT1\r\n[Data Table]\r\n[]");
    EXPECT_EQ(calls(),
              "begin_table()\n"
              "add_field(Fld1,string,30,0)\n"
              "define_table(1,Db0,DT1,-1,1,0)\n"
              "build_xdb(,NULL,$/Halverdun Simulator/DT1.xdb,0)\n"
              "build_xdb(,NULL,$/Quorn/wrk/xdb/DT1.xdb,400000)\n");
    EXPECT_EQ(dbPart(main()), "Db.restore_sram();\nDb.restore_db(\"Db0\");\r\nDb.set_auto_del(\"Db0\",\"DT1\",1);\n\r\n");
}

TEST_F(MakeTpkTest, NoOutputDatabase) {
    struct Case {
        int save;
        bool form;
    };
    // The kit is not reset between the rounds, so the case without a form has to come first.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.save);
        kit().Setting.W_Save_into_Different_Table = static_cast<int16_t>(c.save);
        if (c.form) inputForm(0, "Stock", 12, 1);   // Record 1 saves nothing
        // Emptied so that calls() below shows this round alone.
        kelsoRecord().calls.clear();
        ASSERT_TRUE(run());
        EXPECT_EQ(dbPart(main()), "Db.restore_sram();\n\r\n");
        // is_empty throws when the folder does not exist, so this also asks that the run leaves
        // the folder in place.
        EXPECT_TRUE(fs::is_empty(app() / "wrk" / "proj"));
        EXPECT_EQ(calls(), "");
    }
}

// Lookup tables go to the database after the output index, 4 + 1 = 5, and get no set_auto_del
// line.
TEST_F(MakeTpkTest, LookupTables) {
    spit(ini(), "[Build Option]\r\nDB Index=4\r\n");
    kit().Setting.W_Save_into_Different_Table = 2;
    KitLookup& items = kit().Lookups[0];
    items = KitLookup{};
    items.TableName = "Items";
    items.Number_of_Fields = 3;
    // Counted from 0, so this marks the third field: Price is added with a last argument of 1. The
    // same number goes unchanged to define_table, even the 9 of the second table that marks no
    // field.
    items.Primary_Key = 2;
    items.SourceFilePath = "/data/items.txt";
    items.Fields[0] = {"Code", 6};
    items.Fields[1] = {"Name", 20};
    items.Fields[2] = {"Price", 8};
    KitLookup& places = kit().Lookups[2];
    places.TableName = "Places";
    places.Number_of_Fields = 12;   // more than its room: eight fields
    places.Primary_Key = 9;         // outside its fields: no key field
    // The first two codes are used, 44 and 59, which gives the delimiter text ",;" in the build
    // calls. The third code is left out. The first table sets no delimiter and passes NULL.
    places.Delimiter = 2;
    places.DelimiterASCII[0] = 44;
    places.DelimiterASCII[1] = 59;
    places.DelimiterASCII[2] = 9;
    places.SourceFilePath = "/data/places.csv";
    for (int i = 0; i < 8; ++i) places.Fields[i] = {"F" + std::to_string(i), static_cast<int16_t>(i + 1)};
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(header("Db5")), "Db5\r\n[Lookup Database]\r\nTbl1\r\n[Items]\r\n[]\r\nTbl3\r\n[Places]\r\n[]");
    std::string expected =
        "begin_table()\n"
        "add_field(Code,string,6,0)\n"
        "add_field(Name,string,20,0)\n"
        "add_field(Price,string,8,1)\n"
        "define_table(1,Db5,Tbl1,-1,3,2)\n"
        "build_xdb(/data/items.txt,NULL,$/Halverdun Simulator/Tbl1.xdb,0)\n"
        "build_xdb(/data/items.txt,NULL,$/Quorn/wrk/xdb/Tbl1.xdb,400000)\n"
        "begin_table()\n";
    for (int i = 0; i < 8; ++i) expected += "add_field(F" + std::to_string(i) + ",string," + std::to_string(i + 1) + ",0)\n";
    expected +=
        "define_table(1,Db5,Tbl3,-1,8,9)\n"
        "build_xdb(/data/places.csv,,;,$/Halverdun Simulator/Tbl3.xdb,0)\n"
        "build_xdb(/data/places.csv,,;,$/Quorn/wrk/xdb/Tbl3.xdb,400000)\n";
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(dbPart(main()), "Db.restore_sram();\nDb.restore_db(\"Db5\");\r\n\r\n");
}

// FormRecordLength of each form after one run, by the walk.
struct WalkCase {
    const char* name;
    std::function<void()> set;
    std::vector<int32_t> lengths;   // forms 0, 1, 2
    // Not always the largest entry of lengths: a length that the walk leaves untouched does not
    // count.
    int32_t max;
};
// Lets the test library print a case by its name. It is found through the namespace of WalkCase
// and has to stay beside it.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class Walk : public MakeTpkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(Walk, RecordLengths) {
    // Set before the case's own setup, so that a case can choose another delimiter.
    kit().Startup.Delimiter = 1;
    GetParam().set();
    ASSERT_TRUE(run());
    std::vector<int32_t> got;
    for (int f = 0; f < 3; ++f) got.push_back(kit().Forms[f].FormRecordLength);
    EXPECT_EQ(got, GetParam().lengths);
    EXPECT_EQ(kit().MaxRecordLength, GetParam().max);
}

// A form with nothing but a date or time stamp, so its length is that of the stamp. Both stamps
// together take a delimiter between them: 10 + 1 + 4 = 15. Date 13 and time 9 add nothing. The
// values are captured by copy because the function is called long after stamp() has returned.
WalkCase stamp(const char* name, int date, int time, int32_t len) {
    return {name,
            [=] {
                kit().Forms[0].Lines[0].Data_Type = 5;
                kit().Forms[0].DateStamp = static_cast<int16_t>(date);
                kit().Forms[0].TimeStamp = static_cast<int16_t>(time);
            },
            {len, 0, 0},
            len};
}

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Walk,
    ::testing::Values(
        WalkCase{"CarriedFieldsStartTheNextRecord",
                 [] {
                     // Record 3 hands its 5 characters on. Next_Screen counts from 1, so 2 leads
                     // to form 1, whose record is 5 + 1 delimiter + 4 = 10.
                     inputForm(0, "A", 5, 3);
                     kit().Forms[0].Next_Screen = 2;
                     inputForm(1, "B", 4, 0);
                 },
                 {0, 10, 0},
                 10},
        WalkCase{"LoopWalkedOnce",
                 [] {
                     // Both forms only carry on and point at each other; the walk has to end
                     // although no record is ever saved.
                     inputForm(0, "A", 5, 3);
                     kit().Forms[0].Next_Screen = 2;
                     inputForm(1, "B", 4, 3);
                     kit().Forms[1].Next_Screen = 1;
                 },
                 {0, 0, 0},
                 0},
        WalkCase{"RecordValues",
                 [] {
                     // Record 1 sets the old 40 back to 0, while record 7 leaves its 33 alone, and
                     // that 33 stays out of the maximum.
                     inputForm(0, "A", 5, 1);
                     kit().Forms[0].FormRecordLength = 40;
                     kit().Forms[0].Next_Screen = 2;
                     inputForm(1, "B", 4, 7);   // changes nothing, passes nothing on
                     kit().Forms[1].FormRecordLength = 33;
                     kit().Forms[1].Next_Screen = 3;
                     inputForm(2, "C", 2, 2);
                 },
                 {0, 33, 6},
                 6},
        WalkCase{"PrefixSuffixAndDelimiters",
                 [] {
                     // The prefix counts up to its first 0, so 2 characters; the suffix has no 0
                     // and counts in full with 10. Each line adds a delimiter of 2, and the last
                     // one is taken off at the end.
                     inputForm(0, "A", 5, 0);
                     auto& l = kit().Forms[0].Lines[0];
                     l.Prefix[0] = 65;
                     l.Prefix[1] = 66;
                     l.Prefix[3] = 67;   // after the ending 0
                     for (auto& s : l.Suffix) s = 1;
                     inputLine(0, 1, 3);
                     kit().Startup.Delimiter = 2;
                 },
                 {2 + 10 + 2 + 5 + 2 + 3 - 2, 0, 0},
                 22},
        WalkCase{"LookupLine",
                 [] {
                     // Counts from 1, so 2 means the second lookup table. The size of its field,
                     // 7, replaces the line's Max_Len of 99.
                     kit().Forms[0].Lookup = 2;
                     kit().Lookups[1].Fields[1].Size = 7;
                     auto& l = kit().Forms[0].Lines[0];
                     l.Data_Type = 6;
                     l.W_Initial_Value_or_Text = 1;
                     l.Lookup = 10;   // field (10 - 1) mod 8 = 1
                     l.Max_Len = 99;
                     inputLine(0, 1, 3);
                 },
                 {1 + 7 + 1 + 3 - 1, 0, 0},
                 11},
        WalkCase{"LookupLineWithoutTable",
                 [] {
                     // Without a table the line has no characters, but its delimiter still counts.
                     kit().Forms[0].Lookup = 4;
                     auto& l = kit().Forms[0].Lines[0];
                     l.Data_Type = 6;
                     l.W_Initial_Value_or_Text = 1;
                     l.Lookup = -3;
                     inputLine(0, 1, 3);
                 },
                 {1 + 1 + 3 - 1, 0, 0},
                 4},
        WalkCase{"LinesBelowTheFontsLastDoNotCount",
                 [] {
                     // With font 2 the line at index 3 still counts and the one at index 4 does
                     // not.
                     kit().Forms[0].Font = 2;
                     inputLine(0, 3, 4);
                     inputLine(0, 4, 50);
                 },
                 {4, 0, 0},
                 4},
        stamp("Date1", 1, 0, 10), stamp("Date9", 9, 0, 10), stamp("Date4", 4, 0, 8), stamp("Date12", 12, 0, 8),
        stamp("Date13", 13, 0, 0), stamp("Time1", 0, 1, 8), stamp("Time6", 0, 6, 5), stamp("Time3", 0, 3, 6),
        stamp("Time8", 0, 8, 4), stamp("Time9", 0, 9, 0), stamp("DateAndTime", 2, 4, 10 + 1 + 4),
        WalkCase{"MenuPassesCaptionAndItem",
                 [] {
                     // Start value 10 leads to the first menu. It passes on its caption and the
                     // longest item in use, each with a delimiter: 4 + 1 + 4 + 1 = 10. Form 0 gets
                     // the full 10 although its own item "ab" is shorter.
                     kit().Startup.Start_From = 10;
                     KitMenu& m = kit().Menus[0];
                     m.W_Menu_Caption = 1;
                     m.W_PassDownCaption = 1;
                     m.Menu_Caption = "Area";
                     m.W_PassDownSelectedItem = 1;
                     m.Items[0] = {"ab", 1};
                     m.Items[1] = {"abcd", 2};
                     m.Items[3] = {"longest but unseen", 0};
                     inputForm(0, "A", 3);
                     inputForm(1, "B", 2);
                 },
                 {10 + 3, 10 + 2, 0},
                 13},
        WalkCase{"SavingFormReachedOnlyByEsc",
                 [] {
                     // No path from the start leads to form 2, yet it gets its length.
                     inputForm(0, "Start", 9, 1);
                     inputForm(2, "Esc only", 6, 0);
                 },
                 {0, 0, 6},
                 6}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

// The carried caption must not pile up from run to run. No delimiter is set here, so the sum is 4
// + 3.
TEST_F(MakeTpkTest, SecondRunGivesTheSameLengths) {
    kit().Startup.Start_From = 10;
    KitMenu& m = kit().Menus[0];
    m.W_Menu_Caption = 1;
    m.W_PassDownCaption = 1;
    m.Menu_Caption = "Area";
    m.Items[0] = {"go", 1};
    inputForm(0, "A", 3);
    for (int run_no = 0; run_no < 3; ++run_no) {
        ASSERT_TRUE(run());
        EXPECT_EQ(kit().Forms[0].FormRecordLength, 4 + 3);
    }
    // Shorter records later keep the longer length.
    kit().Forms[0].Lines[0].Max_Len = 1;
    // The walk now gives only 4 + 1 = 5, which does not replace the 7.
    ASSERT_TRUE(run());
    EXPECT_EQ(kit().Forms[0].FormRecordLength, 7);
    EXPECT_EQ(kit().MaxRecordLength, 7);
}

TEST_F(MakeTpkTest, WorkFolderIsEmptiedOfFilesOnly) {
    const fs::path proj = app() / "wrk" / "proj";
    spit(proj / "old.hdr", "x");
    fs::create_directory(proj / "keep");
    spit(proj / "keep" / "inner", "x");
    // The link leads out of the work folder; the file behind it must survive the emptying.
    spit(dir_.path() / "outside", "precious");
    fs::create_symlink(dir_.path() / "outside", proj / "link");
    ASSERT_TRUE(run());
    EXPECT_FALSE(fs::exists(proj / "old.hdr"));
    EXPECT_TRUE(fs::exists(proj / "keep" / "inner"));
    EXPECT_EQ(slurp(dir_.path() / "outside"), "precious");
}

TEST_F(MakeTpkTest, WithoutSimulatorFolderOnlyTheWorkCopy) {
    // A missing simulator folder is no error: the run succeeds and just leaves out that copy.
    fs::remove(simulator());
    inputForm(0, "A", 3);
    ASSERT_TRUE(run());
    EXPECT_EQ(calls(),
              "begin_table()\nadd_field(Fld1,string,3,0)\ndefine_table(1,Db0,DT1,-1,1,0)\n"
              "build_xdb(,NULL,$/Quorn/wrk/xdb/DT1.xdb,400000)\n");
}

// The text files are complete even when the tables cannot be built; only the result of the run
// tells of the failure.
TEST_F(MakeTpkTest, ComponentMissingOrRefusingFailsTheRun) {
    inputForm(0, "A", 3);
    kelso_.reset();   // not registered
    EXPECT_FALSE(run());
    EXPECT_EQ(slurp(header("Db0")), "Db0\r\n[Output Database]\r\nDT1\r\n[Data Table]\r\n[]");
    EXPECT_EQ(dbPart(main()), "Db.restore_sram();\nDb.restore_db(\"Db0\");\r\nDb.set_auto_del(\"Db0\",\"DT1\",0);\n\r\n");
    EXPECT_NE(main().find("/*************************Start"), std::string::npos);

    kelso_ = std::make_unique<ScopedKelsoDb>();
    // A good run first shows that the failures below come from the results set there. Each result
    // goes back to 0 before the next is set, so one cause is tested at a time.
    ASSERT_TRUE(run());
    kelsoRecord().buildResult = -3;
    EXPECT_FALSE(run());
    kelsoRecord().buildResult = 0;
    kelsoRecord().addResult = -1;
    EXPECT_FALSE(run());
    kelsoRecord().addResult = 0;
    kelsoRecord().defineResult = E_FAIL;
    EXPECT_FALSE(run());
}

// With its folder gone the header cannot be opened. The part then adds nothing, not even the
// restore_sram line, and makes no table calls, but the rest of the main file is still written.
TEST_F(MakeTpkTest, HeaderFileThatCannotBeWrittenEndsThePart) {
    fs::remove_all(app() / "wrk" / "proj");
    kit().Lookups[0].Number_of_Fields = 1;
    EXPECT_FALSE(run());
    EXPECT_EQ(dbPart(main()), "");
    EXPECT_EQ(calls(), "");
    EXPECT_NE(main().find("#include \"packages/UsrMnuEvent.tpk\"\n/*************************Start"), std::string::npos);
}

} // namespace
} // namespace generator::test
