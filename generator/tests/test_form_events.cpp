// User form events, record actions and user menu events: whole texts and the pieces that each
// project setting changes, byte for byte (tabs, blanks and CR LF included).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generator/tests/maketpk_fixture.h"
#include "generator/tests/program_checker.h"
#include "generator/writers.h"

namespace generator::test {
namespace {

// Puts a line, and with it the form, in use; type 0 takes it out again. Types 1 and 2 are inputs,
// 4 fixed text, 6 a lookup display, 9 the scan count and 10 the passed-down text. The lookup value
// 1 to 8 names a field, and higher values also carry an operation, as the update test shows.
void line(int f, int l, int type, int lookup = 0) {
    kit().Forms[f].Lines[l].Data_Type = static_cast<int16_t>(type);
    kit().Forms[f].Lines[l].Max_Len = 5;
    kit().Forms[f].Lines[l].Lookup = static_cast<int16_t>(lookup);
}
// Fills table l, counted from 0, as T1, T2 and so on, each field 6 wide. The number of fields
// decides how many entries count, so a shorter list over an older one hides the rest.
void table(int l, std::vector<std::string> fields, int noMatch) {
    KitLookup& t = kit().Lookups[l];
    t.TableName = "T" + std::to_string(l + 1);
    t.Number_of_Fields = static_cast<int16_t>(fields.size());
    t.Action_When_No_Match = static_cast<int16_t>(noMatch);
    for (std::size_t i = 0; i < fields.size(); ++i) t.Fields[i] = {fields[i], 6};
}
// Sets a single delimiter by its character code. Tests that do not call this join their fields
// with an empty string.
void delimiter(int code) {
    kit().Startup.Delimiter = 1;
    kit().Startup.Delimiter_ASCII[0] = static_cast<int16_t>(code);
}
// The target counts 0 for the main menu, then the forms by number, then the menus from 11 on: 4
// leads to form 4 and 12 to menu 2. An item with a caption puts its menu in use.
void menuItem(int m, int i, const std::string& caption, int goTo) {
    kit().Menus[m].Items[i] = {caption, static_cast<int16_t>(goTo)};
}

// The tests set up the shared project, let MakeTPK write the program and compare the text of one
// package. Tests that assign a fresh KitProject also drop the values set in SetUp and have to give
// the application path again, without which the run fails.
class FormEvents : public MakeTpkTest {
protected:
    void SetUp() override {
        // The base goes first, so that its preparation of the project cannot undo the values set
        // below.
        MakeTpkTest::SetUp();
        kit().Barcode.Time_Out = 3;
        kit().Barcode.Scan_Mode = 0;
        // The quotes in the message have to come out escaped in the generated literal, which
        // kMessage checks.
        kit().Startup.PromptsMessages[9][4] = "No \"match\"";
        kit().Startup.PromptsMessages[9][5] = "Save failed";
    }
    std::string forms() {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a string. Each call makes the whole program again from the project
        // as it is now.
        EXPECT_TRUE(run());
        return slurp(package("UsrFrmEvent"));
    }
    std::string menus() {
        EXPECT_TRUE(run());
        return slurp(package("UsrMnuEvent"));
    }
    void expectSoundProgram() {
        // Reads what the last run left on disk, so a run must come first. It catches faults that a
        // search for single pieces would miss.
        const auto problems = check_program(program_files(mainFile()));
        EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " problems)";
    }
};

// One input line, first and last, looked up; a lookup display line after it; screen print.
TEST_F(FormEvents, SingleInputLineWithLookupWhole) {
    kit().Forms[0].Lookup = 1;
    // Record action 5 prints the screen and saves nothing, so the text has the print call where a
    // save would stand.
    kit().Forms[0].Record = 5;
    // As first input the line supplies the key: its field 1, "Code", is what brs_lookup searches
    // by.
    line(0, 0, 1, 1);
    // The display line shows field 2. It has no event of its own: the input's event fills it with
    // "Name" on a hit and empties it on a miss, and the activation empties it too.
    line(0, 1, 6, 2);
    table(0, {"Code", "Name"}, 0);
    // The line is the last one as well, so its event ends with the record action, the flag set
    // back to -1 and the jump. With no input after it, the arm for event_input_down is absent.
    EXPECT_EQ(forms(),
              "/***** Form 1*****/\nEVENT pMainForm1\nBEGIN\n  SELECT System.event_type() IN\n    CASE event_activate:\n"
              "      ScheduleFlag = 0;\n"
              "      Widget.SetVarLabelCaption(pVarLabelForm12, \"\", 0);\n"
              "      Widget.RefreshMainSrn(pMainForm1);\n      BREAK;\n"
              "    CASE event_scan:\n      decode_succ = System.event_data();\n      IF decode_succ == scan_success THEN\n"
              "        Widget.AppendBarcode(1);\n        System.delay_second(3);\n      END IF\n      BREAK;\n"
              "    CASE event_keycode:\n      System.get_event_data(evKeyCode, 16);\n      SELECT evKeyCode.scancode IN\n"
              "        CASE key_esc:\n"
              "\t\t\t\t\tWidget.JumpToScreen(pForm1, pMain, 1);\n"
              "          BREAK;\n        CASE DEFAULT:\n          Widget.KeyProcess(pMainForm1, evKeyCode);\n          BREAK;\n"
              "      END SELECT\n      BREAK;\n    CASE event_irda_trans_begin:\n      Widget.JumpToScreen(pForm1, pIrDAZerva, 1);\n"
              "      BREAK;\n  END SELECT\nEND\n"
              "EVENT pInput1Form1\nBEGIN\n  SELECT System.event_type() IN\n    CASE event_input_enter:\n"
              "      System.event_data();\n      Widget.GetInputCaptionEntered(SInput);\n"
              "      String.cpy(SsTemp0, SInput);\n"
              "      String.cpy(SSelect, SInput);\n"
              "      SELECT Db.brs_lookup(\"Db1\", \"Tbl1\", \"Code\", SInput) IN\n        CASE 0:\n"
              "          Db.brs_fldval(\"Name\", Srs, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
              "          Widget.SetVarLabelCaption(pVarLabelForm12, Srs, 0);\n"
              "          NoMatchFlag = 0;\n          BREAK;\n        CASE -1:\n        CASE -3:\n"
              "          Widget.SetVarLabelCaption(pVarLabelForm12, \"\", 0);\n"
              "          NoMatchFlag = 1;\n"
              "          BREAK;\n      END SELECT\n      Widget.RefreshMainSrn(pMainForm1);\n"
              "      System.lcd_screen_print();\n"
              "\t\t\tNoMatchFlag = -1;\n"
              "\t\t\tWidget.JumpToScreen(pForm1, pMain, 1);\n"
              "      BREAK;\n  END SELECT\nEND\n");
    expectSoundProgram();
}

// One case of a parameterised test: set changes the project, then each text in present must occur
// and none in absent may. The form tests and the menu tests share it.
struct Piece {
    const char* name;
    std::function<void()> set;
    std::vector<std::string> present, absent;
};
// Without this, googletest would print a parameter as raw bytes. It is found by the type's
// namespace, so it has to stay beside Piece.
void PrintTo(const Piece& p, std::ostream* os) { *os << p.name; }

// Two input lines looked up in table 1 (fields Code and Qty), no record action.
void twoLines(int noMatch) {
    kit().Forms[0].Lookup = 1;
    // Record action 4 adds no text. A Db.start in the result can therefore come only from the
    // addition of a missed entry, which the absent lists rely on.
    kit().Forms[0].Record = 4;
    line(0, 0, 1, 1);
    // The second line takes field 2, so a hit on the first line fills its input with "Qty" and
    // keeps a copy in SsTemp1.
    line(0, 1, 1, 2);
    table(0, {"Code", "Qty"}, noMatch);
}

// The end of the branch for a miss. The no-match action shows in what follows it: nothing, the
// message, or the message and the return to the first input.
const std::string kMissTail = "          NoMatchFlag = 1;\n";
// The new record for an entry that was not found, built from the captions of both inputs. It
// stands in the last line's event, when the other fields have been typed in too, and the flag is
// set back to -1 afterwards so that the next entry starts afresh.
const std::string kAddition =
    "      IF NoMatchFlag == 1 THEN\n        Db.set_current_db(\"Db1\");\n        Db.set_current_tbl(\"Tbl1\");\n"
    "        Db.start(\"i\");\n        String.cpy(STemp, Widget.GetCaption(pInput1Form1));\n"
    "        Db.new_record_info(\"Code\", STemp, 0, 0, 0, 0, 0, 0);\n"
    "        String.cpy(STemp, Widget.GetCaption(pInput2Form1));\n"
    "        Db.new_record_info(\"Qty\", STemp, 0, 0, 0, 0, 0, 0);\n        Db.do_record_insert();\n      END IF\n"
    "\t\t\tNoMatchFlag = -1;\n";
const std::string kMessage = "          System.msgbox(3, 10, \"No \\\"match\\\"\");\n";

// Takes the project set-up from FormEvents and the case from WithParamInterface, so each Piece
// runs in a fixture of its own.
class FormEventPieces : public FormEvents, public ::testing::WithParamInterface<Piece> {};

TEST_P(FormEventPieces, Text) {
    // Before forms(), which runs MakeTPK: a change made after it would not reach the text.
    GetParam().set();
    const std::string text = forms();
    for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s;
    for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
    expectSoundProgram();
}

// The function at the end turns the piece's name into the test's name, so names have to be unique
// and made of letters and digits. A piece of text that crosses several generated lines also fixes
// their order.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormEventPieces,
    ::testing::Values(
        Piece{"NoLookupTable",
              [] {
                  // The form's Lookup stays 0, so the fields chosen on the lines have no table to
                  // refer to and no search is written.
                  kit().Forms[0].Record = 4;
                  line(0, 0, 1, 1);
                  line(0, 1, 2, 2);
              },
              {"      String.cpy(SsTemp0, SInput);\n      Widget.RefreshMainSrn(pMainForm1);\n",
               "    CASE event_input_enter:\n    CASE event_input_down:\n"},
              {"brs_lookup", "NoMatchFlag == 1", "Db.start"}},
        Piece{"NoMatch0", [] { twoLines(0); },
              {"          String.cpy(SsTemp1, \"0\");\n" + kMissTail + "          BREAK;\n      END SELECT\n",
               "          Db.brs_fldval(\"Qty\", Srs, 256, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
               "          Widget.SetInputCaption(pInput2Form1, Srs, 0);\n          String.cpy(SsTemp1, Srs);\n"},
              {"msgbox", "GotoFirstInput", "Db.start"}},
        Piece{"NoMatch1", [] { twoLines(1); },
              {kMissTail + kMessage + "          Widget.GotoFirstInput();\n          BREAK;\n"},
              {"Db.start", "        NoMatchFlag = -1;\n        BREAK;\n"}},
        Piece{"NoMatch1SingleLine",
              [] {
                  twoLines(1);
                  // Taking the second line out makes the first one the last. A miss then has to
                  // leave the event before the record action and the jump, hence the early BREAK,
                  // which the case with two lines must not have.
                  line(0, 1, 0);
              },
              {"      IF NoMatchFlag == 1 THEN\n        NoMatchFlag = -1;\n        BREAK;\n      END IF\n"},
              {"event_input_down"}},
        Piece{"NoMatch2", [] { twoLines(2); }, {kMissTail + "          BREAK;\n", kAddition}, {"msgbox"}},
        Piece{"NoMatch3", [] { twoLines(3); }, {kMissTail + kMessage + "          BREAK;\n", kAddition},
              {"GotoFirstInput"}},
        Piece{"ScanMode0", [] { twoLines(0); }, {"        Widget.AppendBarcode(1);\n        System.delay_second(3);\n"},
              {"System.scan(", "close_microq", "scan_fail"}},
        Piece{"ScanMode1",
              [] {
                  // With one line, scan mode 1 has to start the reader again at three points: on
                  // activation, after a failed scan and after a miss that keeps the user on the
                  // form. Esc closes it before the jump.
                  twoLines(1);
                  line(0, 1, 0);
                  kit().Barcode.Scan_Mode = 1;
              },
              {"      Widget.RefreshMainSrn(pMainForm1);\n      System.scan(2);\n      BREAK;\n    CASE event_scan:\n",
               "      END IF\n      IF decode_succ == scan_fail THEN\n        System.scan(2);\n      END IF\n      BREAK;\n",
               "        CASE key_esc:\n          System.close_microq();\n\t\t\t\t\tWidget.JumpToScreen(pForm1, pMain, 1);\n",
               "        NoMatchFlag = -1;\n        System.scan(2);\n        BREAK;\n"},
              {"delay_second"}},
        Piece{"ScanMode1EveryLineButTheLast",
              [] {
                  // Of the two lines only the first starts the next scan; the last one leaves the
                  // form, and a scan after its jump is what the absent list excludes.
                  twoLines(0);
                  kit().Barcode.Scan_Mode = 1;
              },
              {"      END SELECT\n      Widget.RefreshMainSrn(pMainForm1);\n      Widget.RefreshMainSrn(pMainForm1);\n"
               "      System.scan(2);\n      BREAK;\n"},
              {"\t\t\tWidget.JumpToScreen(pForm1, pMain, 1);\n      System.scan(2);\n"}},
        Piece{"ScanMode2",
              [] {
                  // Mode 2 takes in the barcode as mode 0 does, but without the delay, and has
                  // none of mode 1's scan calls.
                  twoLines(0);
                  kit().Barcode.Scan_Mode = 2;
              },
              {"        Widget.AppendBarcode(1);\n      END IF\n      BREAK;\n"},
              {"delay_second", "System.scan(", "close_microq", "scan_fail"}},
        Piece{"EscToAFormNotInUse",
              [] {
                  line(0, 0, 1);
                  // Target 4 is a form without lines, so the key's arm holds nothing but BREAK: a
                  // jump would name a screen that the program does not declare.
                  kit().Forms[0].Esc = 4;
              },
              {"        CASE key_esc:\n          BREAK;\n"},
              {"pForm4"}},
        Piece{"EscToAFormInUse",
              [] {
                  line(0, 0, 1);
                  // Forms are indexed from 0 and named from 1: this line puts form 4 in use, and
                  // the same Esc value now gives a jump.
                  line(3, 0, 1);
                  kit().Forms[0].Esc = 4;
              },
              {"        CASE key_esc:\n\t\t\t\t\tWidget.JumpToScreen(pForm1, pForm4, 1);\n          BREAK;\n"},
              {}},
        Piece{"NextScreenToAMenuInUse",
              [] {
                  line(0, 0, 1);
                  kit().Forms[0].Record = 4;
                  // 12 is menu 2, as 12 - 10 = 2. The item set below, on index 1, is what puts
                  // that menu in use.
                  kit().Forms[0].Next_Screen = 12;
                  menuItem(1, 0, "Go", 0);
              },
              {"\t\t\tNoMatchFlag = -1;\n\t\t\tWidget.JumpToScreen(pForm1, pMenu2, 1);\n      BREAK;\n  END SELECT\nEND\n"},
              {}},
        Piece{"ActivationOfLookupScanCountAndPassDownLines",
              [] {
                  // The scan count shows the records of the form's own table, so the activation
                  // has to select Db0 and DT1 before it asks for the number. The passed-down text
                  // comes from PDF1 and needs no table.
                  line(0, 0, 9);
                  line(0, 1, 10);
                  line(0, 2, 1);
                  kit().Setting.W_Save_into_Different_Table = 1;
              },
              {"      ScheduleFlag = 0;\n      Db.set_current_db(\"Db0\");\n      Db.set_current_tbl(\"DT1\");\n"
               "      String.long2str(Db.get_currtbl_recordcount(), SsScanCount);\n"
               "      Widget.SetVarLabelCaption(pVarLabelForm11, SsScanCount, 0);\n"
               "      Widget.SetVarLabelCaption(pVarLabelForm12, PDF1, 0);\n      Widget.RefreshMainSrn(pMainForm1);\n"},
              {}},
        Piece{"FormWithoutInputLinesHasNoScanArm", [] { line(0, 0, 4); }, {"ScheduleFlag = 0;"},
              {"event_scan", "EVENT pInput"}},
        // Lines below the form's last line for its font have no input to handle.
        Piece{"LargeFontLeavesOutLinesBeyondTheScreen",
              [] {
                  // With font 2 the screen ends after the fourth line. All lines are set as
                  // inputs, so the missing events from pInput5 on come from the font alone.
                  kit().Forms[0].Font = 2;
                  for (int l = 0; l < kFormLines; ++l) line(0, l, 1);
              },
              {"EVENT pInput4Form1\n"},
              {"EVENT pInput5Form1", "EVENT pInput6Form1", "EVENT pInput7Form1", "EVENT pInput8Form1"}},
        // The double quote as delimiter is escaped inside its literal.
        Piece{"QuoteDelimiter",
              [] {
                  line(0, 0, 1);
                  // Two lines are needed, since the first one gets no delimiter in front. Record
                  // stays 0, which saves, and the saving is where the delimiter is written; 34 is
                  // the code of the double quote.
                  line(0, 1, 1);
                  delimiter(34);
              },
              {"\t\t\t\t\tString.combine(STemp, \"\\\"\", STemp);\n",
               "\t\t\t            String.combine(SSave, \"\\\"\", SSave);\n"},
              {"\"\"\", STemp"}}),
    [](const ::testing::TestParamInfo<Piece>& i) { return std::string(i.param.name); });

TEST_F(FormEvents, FormsAppendedInOrderAndAFormNotInUseAddsNothing) {
    line(0, 0, 1);
    line(1, 0, 2);
    // Index 3 with index 2 left empty: the numbers in the names keep the gap, so form 4 is not
    // renamed to 3.
    line(3, 0, 1);
    const std::string text = forms();
    const auto one = text.find("/***** Form 1*****/\nEVENT pMainForm1\n");
    const auto two = text.find("/***** Form 2*****/\nEVENT pMainForm2\n");
    const auto four = text.find("/***** Form 4*****/\nEVENT pMainForm4\n");
    ASSERT_NE(one, std::string::npos);
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(four, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, four);
    EXPECT_EQ(text.find("Form 3"), std::string::npos);
    // The first and the last occurrence are at the same place, so appending form 4 has not
    // repeated form 2.
    EXPECT_EQ(text.find("EVENT pInput1Form2\n"), text.rfind("EVENT pInput1Form2\n"));
    expectSoundProgram();
}

// ---- Record actions ----

// Form f with input lines at `lines`; the run sets the record lines.
void form(int f, std::vector<int> lines, int record = 0) {
    // The default 0 is the action that saves. The lines are all of type 1; tests that need another
    // kind set it after this call.
    kit().Forms[f].Record = static_cast<int16_t>(record);
    for (int l : lines) line(f, l, 1);
}

// Calls the writers of the record actions directly and compares their text, after a run has made
// the whole program from the same project.
class RecordActions : public FormEvents {};

TEST_F(RecordActions, SaveRecordOfThreeLinesWithTheDateBehind) {
    form(0, {0, 1, 2});
    // A date stamp of 2 is format 2 behind the record. Larger values move it to the front, as the
    // case with 8 below shows.
    kit().Forms[0].DateStamp = 2;
    delimiter(',');
    ASSERT_TRUE(run());
    // The first line is joined without a delimiter and each later one with a delimiter in front,
    // so three lines get two. The date follows the lines, and the passed-down text is put before
    // them last of all. "Save failed" comes from the message set in SetUp.
    EXPECT_EQ(write_save_record(0),
              "\t\t\tString.cpy(SSave, \"\");\n\t\t\tIF Db.set_current_db(\"Db0\") == 0 THEN\n"
              "\t\t\t\tIF Db.set_current_tbl(\"DT1\") == 0 THEN\n"
              "\t\t\t\t\tDb.start(\"i\");\n"
              "\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput1Form1));\n"
              "\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
              "\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput2Form1));\n"
              "\t\t\t\t\tString.combine(STemp, \",\", STemp);\n"
              "\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
              "\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput3Form1));\n"
              "\t\t\t\t\tString.combine(STemp, \",\", STemp);\n"
              "\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
              "\t\t\t\t\tSystem.get_date(STemp, 2);\n"
              "\t\t\t\t\tString.combine(SSave, SSave, \",\");\n\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
              "\t\t\t\t\tIF String.compare(PDF1,\"\") == 0 THEN\n"
              "\t\t\t            String.combine(SSave, \",\", SSave);\n"
              "\t\t\t\t        String.combine(SSave, PDF1, SSave);\n"
              "\t\t\t\t\tEND IF\n"
              "\t\t\t        Db.new_record_info(\"Fld1\", SSave, 0, 0, 0, 0, 0, 0);\n"
              "\t\t            SELECT Db.do_record_insert() IN\n"
              "\t\t\t            CASE 0:\n"
              "\t\t\t\t\t\t\tIF RecordPromptFlag == 0 THEN\n"
              "\t\t\t\t                Widget.Message(10, \"Record saved\");\n"
              "\t\t\t\t            END IF\n"
              "\t\t\t\t            BREAK;\n"
              "\t\t\t            CASE DEFAULT:\n"
              "\t\t\t\t\t\t\tWidget.Message(10, \"Save failed\");\n"
              "\t\t\t\t            BREAK;\n"
              "\t\t\t        END SELECT\n"
              "\t\t\t\tEND IF\n\t\t\tEND IF\n");
    // The same text stands in the last line's block, before the jump.
    EXPECT_NE(slurp(package("UsrFrmEvent")).find(write_save_record(0) + "\t\t\tNoMatchFlag = -1;\n"), std::string::npos);
}

// Each case checks one setting against the text of a single form's save. Unlike the Piece tests it
// runs in one fixture, so the loop has to rebuild the project itself.
TEST_F(RecordActions, SavePieces) {
    struct Case {
        const char* name;
        std::function<void()> set;
        // Index of the form whose save is written. The table cases need it, since there the third
        // form is the one to look at.
        int f;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"DateAndTimeInFront",
         [] {
             form(0, {0});
             // 8 is date format 2 in front (8 - 6), and time 6 is format 2 in front (6 - 4). Both
             // in front give the order date, time, record, with the delimiter after each stamp.
             kit().Forms[0].DateStamp = 8;
             kit().Forms[0].TimeStamp = 6;
             delimiter(';');
         },
         0,
         {"\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
          "\t\t\t\t\tSystem.get_date(STemp, 2);\n\t\t\t\t\tSystem.get_time(STemp0, 2);\n"
          "\t\t\t\t\tString.combine(STemp, STemp, \";\");\n\t\t\t\t\tString.combine(STemp, STemp, STemp0);\n"
          "\t\t\t\t\tString.combine(STemp, STemp, \";\");\n\t\t\t\t\tString.combine(SSave, STemp, SSave);\n"
          "\t\t\t\t\tIF String.compare(PDF1"},
         {}},
        {"TimeAloneInFrontDateBehind",
         [] {
             form(0, {0});
             // Date 4 stays behind the record as format 4, while time 5 goes in front as format 1.
             // Each stamp brings its own delimiter on the side that faces the record.
             kit().Forms[0].DateStamp = 4;
             kit().Forms[0].TimeStamp = 5;
             delimiter(';');
         },
         0,
         {"\t\t\t\t\tSystem.get_date(STemp, 4);\n\t\t\t\t\tSystem.get_time(STemp0, 1);\n"
          "\t\t\t\t\tString.combine(STemp0, STemp0, \";\");\n\t\t\t\t\tString.combine(SSave, STemp0, SSave);\n"
          "\t\t\t\t\tString.combine(SSave, SSave, \";\");\n\t\t\t\t\tString.combine(SSave, SSave, STemp);\n"
          "\t\t\t\t\tIF String.compare(PDF1"},
         {}},
        {"TimeBehind",
         [] {
             form(0, {0});
             // Time 3 is format 3 behind the record. No delimiter is set, so the joining line is
             // still written, with an empty literal.
             kit().Forms[0].TimeStamp = 3;
         },
         0,
         {"\t\t\t\t\tSystem.get_time(STemp0, 3);\n"
          "\t\t\t\t\tString.combine(SSave, SSave, \"\");\n\t\t\t\t\tString.combine(SSave, SSave, STemp0);\n"},
         {"get_date"}},
        {"AlignmentZero",
         [] {
             form(0, {0});
             // The flag switches the fixed length on, and the length 6 goes into the call. The
             // alignment, left at 0, gives the last two arguments 0 and 32.
             kit().Forms[0].Lines[0].W_FixDataLength = 1;
             kit().Forms[0].Lines[0].FixDataLength = 6;
         },
         0,
         {"\t\t\t\t\tString.format(STemp, 6, 0, 32);\n"},
         {}},
        {"AlignmentThree",
         [] {
             form(0, {0});
             kit().Forms[0].Lines[0].W_FixDataLength = 1;
             kit().Forms[0].Lines[0].FixDataLength = 6;
             // One alignment value decides two arguments: 3 gives 1 and 48, where 0 gives 0 and
             // 32, and 1, used in the pass-down test, gives 1 and 32.
             kit().Forms[0].Lines[0].FixDataAlignment = 3;
         },
         0,
         {"\t\t\t\t\tString.format(STemp, 6, 1, 48);\n"},
         {}},
        {"PrefixUpToTheFirstZeroAndSuffix",
         [] {
             form(0, {0});
             // The codes end at the first zero: 65 and 66 give "AB", and the 67 behind the zero is
             // dropped.
             const int16_t prefix[] = {65, 66, 0, 67};
             std::copy(std::begin(prefix), std::end(prefix), kit().Forms[0].Lines[0].Prefix);
             // A backslash in the suffix has to be doubled in the generated literal; the four in
             // the expectation are two in the text.
             kit().Forms[0].Lines[0].Suffix[0] = '\\';
         },
         0,
         {"\t\t\t\t\tString.combine(STemp, \"AB\", STemp);\n\t\t\t\t\tString.combine(STemp, STemp, \"\\\\\");\n"},
         {"ABC"}},
        {"FixedTextAndLookupDisplayLines",
         [] {
             form(0, {0});
             // Fixed text is part of the record as it is and is read from its label.
             line(0, 1, 4);
             line(0, 2, 6, 1);
             // This flag decides whether a lookup display line is saved. The next line has the
             // same type without it and stays out.
             kit().Forms[0].Lines[2].W_Initial_Value_or_Text = 1;
             line(0, 3, 6, 1);   // not part of the record
         },
         0,
         {"\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(pLabelForm12));\n",
          "\t\t\t\t\tString.cpy(STemp, Widget.GetCaption(pVarLabelForm13));\n"},
         {"pVarLabelForm14"}},
        {"SharedTable",
         [] {
             form(0, {0});
             // Two saving forms, so that the choice of table shows: with the setting at 0 the
             // third form writes to DT1, not to a DT3.
             form(2, {0});
         },
         2,
         {"\t\t\t\tIF Db.set_current_tbl(\"DT1\") == 0 THEN\n", "IF String.compare(PDF3,\"\") == 0 THEN"},
         {"DT3"}},
        {"TableOfItsOwn",
         [] {
             form(0, {0});
             form(2, {0});
             // The table's number is the form's and not a running count: with forms 1 and 3 in
             // use, the third form's table is DT3.
             kit().Setting.W_Save_into_Different_Table = 1;
         },
         2,
         {"\t\t\t\tIF Db.set_current_tbl(\"DT3\") == 0 THEN\n"},
         {"DT1"}},
        {"PassesOnToTheNextForm",
         [] {
             form(0, {0});
             form(1, {0});
             // The next form receives this form's passed-down text, PDF1 copied to PDF2. That
             // needs form 2 in use, which the line put on it above sees to.
             kit().Forms[0].Next_Screen = 2;
             // The scan count on the form itself is brought up to date right after the save, or it
             // would show the number from before.
             line(0, 1, 9);
         },
         0,
         {"\t\t\t        END SELECT\n\t\t\t\t\tString.cpy(PDF2, PDF1);\n"
          "\t\t\t\t\tString.long2str(Db.get_currtbl_recordcount(), SsScanCount);\n"
          "\t\t\t\t\tWidget.SetVarLabelCaption(pVarLabelForm12, SsScanCount, 0);\n\t\t\t\tEND IF\n"},
         {}},
        {"PassesOnToTheNextMenu",
         [] {
             form(0, {0});
             // 13 is menu 3, whose variable is PDM3 and not PDF3. The item set next puts the menu
             // in use.
             kit().Forms[0].Next_Screen = 13;
             menuItem(2, 0, "x", 0);
         },
         0,
         {"\t\t\t\t\tString.cpy(PDM3, PDF1);\n"},
         {}},
        // A screen not in use has no pass-down variable to copy into.
        {"NextFormNotInUse",
         [] {
             form(0, {0});
             kit().Forms[0].Next_Screen = 5;
         },
         0,
         {"\t\t\t        END SELECT\n\t\t\t\tEND IF\n"},
         {"PDF5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit() = KitProject{};
        // A fresh project has no application path, and a run without one writes nothing.
        kit().AppPath = app().string();
        c.set();
        ASSERT_TRUE(run());
        const std::string text = write_save_record(c.f);
        for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\nin\n" << text;
        for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
        expectSoundProgram();
    }
}

TEST_F(RecordActions, UpdateLookupAddsAndSubtractsAndLeavesOutLinesWithoutAField) {
    kit().Forms[0].Lookup = 1;
    kit().Forms[0].Record = 1;
    line(0, 0, 1, 1);
    // Values above 8 carry an operation. 10 is 8 + 2: add the entry to field 2, "Qty". 18 is 16 +
    // 2: subtract it from the same field. A plain 1 to 8 replaces the field's value.
    line(0, 1, 1, 10);
    line(0, 2, 1, 18);
    // 0 names no field, so this line must show neither in the update nor in the new record.
    line(0, 3, 1, 0);
    // Action 2 is what writes an addition for a missed entry; without it the last two searches
    // would have no such text to look at.
    table(0, {"Code", "Qty"}, 2);
    ASSERT_TRUE(run());
    const std::string update = write_update_lookup(0);
    // The update runs only when the entry was found. The number in SsTemp is the line's index from
    // 0, so the second line calculates with the value kept in SsTemp1 and the third with SsTemp2.
    EXPECT_EQ(update,
              "\t\t\tIF NoMatchFlag == 0 THEN\n\t\t\t\tDb.brs_start_update();\n"
              "\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput1Form1));\n"
              "\t\t\t\tDb.brs_update_info(\"Code\", \"=\", STemp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
              "\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput2Form1));\n"
              "\t\t\t\tString.math(SsTemp1, \"+\", STemp, STemp);\n"
              "\t\t\t\tDb.brs_update_info(\"Qty\", \"=\", STemp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
              "\t\t\t\tString.cpy(STemp, Widget.GetCaption(pInput3Form1));\n"
              "\t\t\t\tString.math(SsTemp2, \"-\", STemp, STemp);\n"
              "\t\t\t\tDb.brs_update_info(\"Qty\", \"=\", STemp, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);\n"
              "\t\t\t\tIF Db.brs_update(1) == -30 THEN\n\t\t\t\t\tWidget.Message(10, \"Record truncated\");\n"
              "\t\t\t\tEND IF\n\t\t\tEND IF\n");
    // The missed entry's addition leaves that line out too.
    const std::string text = slurp(package("UsrFrmEvent"));
    // The eight blanks before Db.new_record_info tell the addition of a missed entry from the
    // save, which is indented with tabs.
    EXPECT_EQ(text.find("pInput4Form1));\n        Db.new_record_info"), std::string::npos);
    EXPECT_NE(text.find("pInput3Form1));\n        Db.new_record_info(\"Qty\""), std::string::npos);
    expectSoundProgram();
}

TEST_F(RecordActions, ActionByRecord) {
    struct Case {
        int record;
        // A function and not a string, because the expected text depends on the project: it has to
        // be made after the loop has set up its case, not when the table of cases is built.
        std::function<std::string()> expected;
    };
    const Case cases[] = {
        {0, [] { return write_save_record(0); }},
        {1, [] { return write_update_lookup(0); }},
        {2, [] { return write_update_lookup(0) + write_save_record(0); }},
        {3, [] { return write_pass_down(0); }},
        {4, [] { return std::string(); }},
        {5, [] { return std::string("      System.lcd_screen_print();\n"); }},
        {6, [] { return std::string(); }},
        {-1, [] { return std::string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        kit() = KitProject{};
        kit().AppPath = app().string();
        kit().Forms[0].Lookup = 1;
        line(0, 0, 1, 1);
        // The table and a first input line with a field are what make the update text non-empty.
        table(0, {"Code"}, 0);
        kit().Forms[0].Record = static_cast<int16_t>(c.record);
        ASSERT_TRUE(run());
        // 2 is the update followed by the save, in this order. 4, 6 and -1 add nothing, so values
        // outside the known range are taken as no action.
        EXPECT_EQ(write_record_action(0), c.expected());
        // Guards the comparison for 2: if the update came out empty, both sides would agree
        // without showing that it is there.
        if (c.record == 2) EXPECT_FALSE(write_update_lookup(0).empty());
    }
    // No update without a lookup table, or when the first input line has no field.
    kit().Forms[0].Lookup = 0;
    // The project is still that of the last case, so only the one setting differs from a form that
    // does give an update.
    EXPECT_EQ(write_update_lookup(0), "");
    kit().Forms[0].Lookup = 1;
    kit().Forms[0].Lines[0].Lookup = 0;
    // The first line's field is the key of the search; without it there is no record to update.
    EXPECT_EQ(write_update_lookup(0), "");
}

TEST_F(RecordActions, PassDownWithItsCrLfLines) {
    form(0, {0, 1}, 3);
    // Puts form 2 in use. PDF2 exists only then, and the text ends with the copy into it.
    line(1, 0, 1);
    kit().Forms[0].Next_Screen = 2;
    // Date 1 is format 1 behind the record, and time 5 is format 1 in front, by the same numbering
    // as in the save.
    kit().Forms[0].DateStamp = 1;
    kit().Forms[0].TimeStamp = 5;
    kit().Forms[0].Lines[0].Prefix[0] = 'A';
    kit().Forms[0].Lines[0].Prefix[1] = 'B';
    kit().Forms[0].Lines[1].W_FixDataLength = 1;
    kit().Forms[0].Lines[1].FixDataLength = 4;
    // Alignment 1 gives the arguments 1 and 32 after the length 4.
    kit().Forms[0].Lines[1].FixDataAlignment = 1;
    delimiter(';');
    ASSERT_TRUE(run());
    // The lines end partly in LF and partly in CR LF, and the blanks differ from those of the
    // save. Both are part of the expectation, so this text must not be tidied up or merged with
    // the other writer's.
    const std::string expected =
        "      String.cpy(SSave,\"\");\n"
        "      String.cpy(STemp,Widget.GetCaption(pInput1Form1));\n"
        "          String.combine(STemp,\"AB\",STemp);\r\n"
        "      String.combine(SSave,SSave,STemp);\r\n"
        "      String.cpy(STemp,Widget.GetCaption(pInput2Form1));\n"
        "          String.format(STemp,4,1,32);\r\n"
        "      String.combine(STemp,\";\",STemp);\r\n"
        "      String.combine(SSave,SSave,STemp);\r\n"
        "      System.get_date(STemp,1);\r\n"
        "      System.get_time(STemp0,1);\r\n"
        "      String.combine(STemp0,STemp0,\";\");\r\n      String.combine(SSave,STemp0,SSave);\r\n"
        "      String.combine(SSave,SSave,\";\");\r\n      String.combine(SSave,SSave,STemp);\r\n"
        "      IF String.compare(PDF1,\"\")==0 THEN\n        String.combine(SSave,\";\",SSave);\n"
        "        String.combine(SSave,PDF1,SSave);\n      END IF\n"
        "\t\t\tString.cpy(PDF2, SSave);\n"
        "\n";
    EXPECT_EQ(write_pass_down(0), expected);
    // In the program the pass-down comes before the flag is set back and before the jump, so the
    // next form finds its text in PDF2 when it is activated.
    EXPECT_NE(slurp(package("UsrFrmEvent")).find(expected + "\t\t\tNoMatchFlag = -1;\n\t\t\tWidget.JumpToScreen(pForm1, pForm2, 1);\n"),
              std::string::npos);
    expectSoundProgram();

    // Both stamps in front; the next form not in use gets no copy.
    kit() = KitProject{};
    kit().AppPath = app().string();
    form(0, {0}, 3);
    kit().Forms[0].Next_Screen = 2;
    // 9 is date format 3 in front (9 - 6), and time 8 below is format 4 in front (8 - 4). With no
    // delimiter set, the joins are still written with empty literals.
    kit().Forms[0].DateStamp = 9;
    kit().Forms[0].TimeStamp = 8;
    ASSERT_TRUE(run());
    // The new project has no form 2, so the copy into PDF2 is gone, but the closing empty line
    // stays.
    EXPECT_EQ(write_pass_down(0),
              "      String.cpy(SSave,\"\");\n"
              "      String.cpy(STemp,Widget.GetCaption(pInput1Form1));\n"
              "      String.combine(SSave,SSave,STemp);\r\n"
              "      System.get_date(STemp,3);\r\n"
              "      System.get_time(STemp0,4);\r\n"
              "      String.combine(STemp,STemp,\"\");\r\n      String.combine(STemp,STemp,STemp0);\r\n"
              "      String.combine(STemp,STemp,\"\");\r\n      String.combine(SSave,STemp,SSave);\r\n"
              "      IF String.compare(PDF1,\"\")==0 THEN\n        String.combine(SSave,\"\",SSave);\n"
              "        String.combine(SSave,PDF1,SSave);\n      END IF\n"
              "\n");
    expectSoundProgram();
}

// Every line kind, record action, no-match action and menu option in one project.
TEST_F(FormEvents, EveryOptionMakesASoundProgram) {
    // One project per scan mode. The text is not compared, only checked as a whole; the value of
    // the test lies in how the settings below are spread, so a changed modulus can lose a
    // combination without any failure.
    for (int scan = 0; scan <= 2; ++scan) {
        SCOPED_TRACE(scan);
        kit() = KitProject{};
        kit().AppPath = app().string();
        kit().Barcode.Scan_Mode = static_cast<int16_t>(scan);
        // One table per form in mode 1, a shared one in modes 0 and 2.
        kit().Setting.W_Save_into_Different_Table = static_cast<int16_t>(scan % 2);
        kit().Setting.Selection = 1023;
        delimiter('"');
        // The quotes here, in the delimiter and in the menu captions, and the backslashes in
        // prefixes and item captions reach many literals; one that is not escaped breaks the
        // program.
        table(0, {"Co\"de", "Qty", "Name"}, 1);
        table(1, {"K", "V"}, 2);
        table(2, {"A", "B", "C", "D", "E", "F", "G", "H"}, 3);
        kit().Lookups[2].Primary_Key = 12;
        for (int f = 0; f < 8; ++f) {
            KitForm& form = kit().Forms[f];
            form.FormName = "Form " + std::to_string(f);
            // Forms 1 to 7 take the actions 0 to 6, and form 8 saves again. The lookup tables go
            // round from none to the third.
            form.Record = static_cast<int16_t>(f % 7);
            form.Lookup = static_cast<int16_t>(f % 4);
            form.DateStamp = static_cast<int16_t>(f * 2);
            form.TimeStamp = static_cast<int16_t>(f);
            form.Esc = static_cast<int16_t>(f * 3);
            // The targets run over 1, 3, 5 up to 15. 9 is a form not in use, 11 and 13 are menus
            // in use, and 15 is menu 5, which is not: jumps that are written and jumps that are
            // left out both occur.
            form.Next_Screen = static_cast<int16_t>(f * 2 + 1);
            form.Font = static_cast<int16_t>(f % 3);
            // The order is shifted by the form's index, so over the eight forms each type stands
            // once at each line position, the first line included.
            const int types[] = {1, 6, 2, 4, 3, 8, 9, 10};
            for (int l = 0; l < kFormLines; ++l) {
                // The values lie between 0 and 24: no field, a plain field, adding and
                // subtracting. For f = 0 and l = 2, 10 adds to field 2. Some name a field that the
                // form's table does not have.
                line(f, l, types[(l + f) % 8], (l * 5 + f) % 25);
                form.Lines[l].W_Initial_Value_or_Text = static_cast<int16_t>(l % 2);
                form.Lines[l].W_FixDataLength = static_cast<int16_t>(l % 2);
                form.Lines[l].FixDataLength = 7;
                form.Lines[l].FixDataAlignment = static_cast<int16_t>(l % 4);
                // Every third line has a backslash as prefix, and the line after it a quote as
                // suffix.
                form.Lines[l].Prefix[0] = static_cast<int16_t>(l % 3 == 0 ? '\\' : 0);
                form.Lines[l].Suffix[0] = static_cast<int16_t>(l % 3 == 1 ? '"' : 0);
            }
        }
        for (int m = 0; m < 4; ++m) {
            KitMenu& menu = kit().Menus[m];
            menu.Esc = static_cast<int16_t>(m * 6);
            // m % 2 here and m / 2 for the pass-down below give the four menus the four
            // combinations of the two caption settings.
            menu.W_Menu_Caption = static_cast<int16_t>(m % 2);
            menu.Menu_Caption = "M\"" + std::to_string(m);
            menu.W_PassDownCaption = static_cast<int16_t>(m / 2);
            menu.W_PassDownSelectedItem = static_cast<int16_t>(m == 0 || m == 3);
            // The targets run from 0 to 19, across the main menu, forms and menus, in use or not.
            for (int i = 0; i < 5; ++i) menuItem(m, i, "I\\" + std::to_string(i), i * 4 + m);
        }
        EXPECT_TRUE(run());
        expectSoundProgram();
    }
}

// ---- User menu events ----

TEST_F(FormEvents, MenuWithEveryPassDownOptionWhole) {
    // Form 1 has to be in use, or its item would have neither a jump nor PDF1 to copy into.
    line(0, 0, 1);
    KitMenu& m = kit().Menus[0];
    m.W_Menu_Caption = 1;
    m.Menu_Caption = "Me\"nu";
    m.W_PassDownCaption = 1;
    m.W_PassDownSelectedItem = 1;
    menuItem(0, 0, "One", 1);
    // Target 0 is the main menu, which takes no passed-down text: its case holds the jump alone,
    // though the pass-down options are on.
    menuItem(0, 1, "Two", 0);
    menuItem(0, 3, "Four", 0);   // after an empty caption: no case
    delimiter(',');
    // The text handed on is built up from the left: what this menu was given itself in PDM1, then
    // the menu's caption, then the item's, with a delimiter between them. The quote in the caption
    // appears escaped.
    EXPECT_EQ(menus(),
              "/*******Menu 1**********/\nEVENT pMainMenu1\nBEGIN\n  SELECT System.event_type() IN\n"
              "    CASE event_activate:\n      ScheduleFlag = 0;\n      BREAK;\n    CASE event_keycode:\n"
              "      System.get_event_data(evKeyCode, 16);\n\t\t\tIF evKeyCode.scancode == key_esc THEN\n"
              "\t\t\t\tWidget.JumpToScreen(pMenu1, pMain, 1);\n"
              "      ELSE\n        Widget.KeyProcess(pMainMenu1, evKeyCode);\n      END IF\n      BREAK;\n"
              "    CASE event_irda_trans_begin:\n      Widget.JumpToScreen(pMenu1,pIrDAZerva,1);\n      BREAK;\n"
              "  END SELECT\nEND\n\n"
              "EVENT pMenuMenu1\nBEGIN\n\tSELECT System.event_type() IN\n\t\tCASE event_input_enter:\n"
              "\t\t\tSELECT System.event_data() IN\n"
              "\t\t\t\tCASE pItemMenu11:\n"
              "\t\t\t\t\tString.cpy(SSave, PDM1);\n"
              "\t\t\t\t\tIF String.compare(PDM1, \"\") == 0 THEN\n\t\t\t\t        String.append(SSave, \",\");\n"
              "\t\t\t\t\tEND IF\n\t\t\t\t\tString.append(SSave, \"Me\\\"nu\");\n"
              "\t\t\t\t\tString.append(SSave, \",\");\n"
              "\t\t\t\t\tString.append(SSave, \"One\");\n"
              "\t\t\t\t\tString.cpy(PDF1, SSave);\n\t\t\t\t\tWidget.JumpToScreen(pMenu1, pForm1, 1);\n"
              "\t\t\t\t\tBREAK;\n"
              "\t\t\t\tCASE pItemMenu12:\n\t\t\t\t\tWidget.JumpToScreen(pMenu1, pMain, 1);\n\t\t\t\t\tBREAK;\n"
              "\t\t\tEND SELECT\n\t\t\tBREAK;\n\tEND SELECT\nEND\n\n");
    expectSoundProgram();
}

// The same scheme as the form pieces, but the text searched is that of the menu package.
class MenuEventPieces : public FormEvents, public ::testing::WithParamInterface<Piece> {};

TEST_P(MenuEventPieces, Text) {
    GetParam().set();
    // Runs MakeTPK, so the piece's changes have to be in the project by now.
    const std::string text = menus();
    for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s << "\nin\n" << text;
    for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
    expectSoundProgram();
}

// Most pieces name a target by number, and each target has to be put in use by a line or an item
// of its own; a piece without that checks the case where no jump is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEventPieces,
    ::testing::Values(
        Piece{"ItemToAFormNotInUse", [] { menuItem(0, 0, "One", 3); },
              {"\t\t\t\tCASE pItemMenu11:\n\t\t\t\t\tBREAK;\n\t\t\tEND SELECT\n"},
              {"SSave"}},
        Piece{"PassDownCaptionWithoutMenuCaption",
              [] {
                  line(0, 0, 1);
                  menuItem(0, 0, "One", 1);
                  // The pass-down of the caption is on while the menu has none switched on. The
                  // caption's text is then not used, and only PDM1 is handed on.
                  kit().Menus[0].W_PassDownCaption = 1;
                  kit().Menus[0].Menu_Caption = "Cap";
              },
              {"\t\t\t\t\tString.cpy(SSave, PDM1);\n\t\t\t\t\tString.cpy(PDF1, SSave);\n"},
              {"String.append", "Cap"}},
        Piece{"SelectedItemOnly",
              [] {
                  line(0, 0, 1);
                  menuItem(0, 0, "O\\ne", 1);
                  kit().Menus[0].W_PassDownSelectedItem = 1;
                  // Code 9 is the tab, which stands in the literal as the character itself,
                  // whereas the backslash in the caption is doubled.
                  delimiter(9);
              },
              {"\t\t\t\t\tString.cpy(SSave, PDM1);\n\t\t\t\t\tIF String.compare(PDM1, \"\") == 0 THEN\n"
               "\t\t\t\t        String.append(SSave, \"\t\");\n\t\t\t\t\tEND IF\n"
               "\t\t\t\t\tString.append(SSave, \"O\\\\ne\");\n\t\t\t\t\tString.cpy(PDF1, SSave);\n"},
              {}},
        Piece{"ItemToAMenu",
              [] {
                  // 12 is menu 2, so the text goes into PDM2. SSave holds nothing but PDM1, as no
                  // pass-down option is on.
                  menuItem(0, 0, "One", 12);
                  menuItem(1, 0, "Back", 0);
              },
              {"\t\t\t\t\tString.cpy(PDM2, SSave);\n\t\t\t\t\tWidget.JumpToScreen(pMenu1, pMenu2, 1);\n"},
              {}},
        Piece{"EscZero", [] { menuItem(0, 0, "One", 0); },
              {"key_esc THEN\n\t\t\t\tWidget.JumpToScreen(pMenu1, pMain, 1);\n      ELSE\n"},
              {}},
        Piece{"EscToAMenuInUse",
              [] {
                  menuItem(0, 0, "One", 0);
                  // Index 2 is menu 3, the target 13. Menu 2 stays without items, so no block may
                  // be written for it.
                  menuItem(2, 0, "Three", 0);
                  kit().Menus[0].Esc = 13;
              },
              {"key_esc THEN\n\t\t\t\tWidget.JumpToScreen(pMenu1, pMenu3, 1);\n      ELSE\n",
               "/*******Menu 3**********/\n"},
              {"Menu 2*"}},
        Piece{"EscToAMenuNotInUse",
              [] {
                  menuItem(0, 0, "One", 0);
                  // Nothing puts menu 3 in use, so the branch for Esc is left empty; it still
                  // keeps the key from reaching KeyProcess.
                  kit().Menus[0].Esc = 13;
              },
              {"key_esc THEN\n      ELSE\n"},
              {"pMenu3"}},
        Piece{"EscToAFormInUse",
              [] {
                  line(1, 0, 1);
                  menuItem(0, 0, "One", 0);
                  // Values up to 10 name forms in Esc as well: 2 is form 2, put in use by its line
                  // at index 1.
                  kit().Menus[0].Esc = 2;
              },
              {"key_esc THEN\n\t\t\t\tWidget.JumpToScreen(pMenu1, pForm2, 1);\n      ELSE\n"},
              {}}),
    [](const ::testing::TestParamInfo<Piece>& i) { return std::string(i.param.name); });

} // namespace
} // namespace generator::test
