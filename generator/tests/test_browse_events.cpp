// Browse-data events: the file of a project without tables byte for byte, the fetch and update
// statements by field count, the menu of listed tables, and the lookup screens by table number.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "generator/tests/maketpk_fixture.h"
#include "generator/tests/program_checker.h"
#include "generator/tests/statements.h"

namespace generator::test {
namespace {

// The tests fill the kit, generate, and then mostly compare the statements of single handlers, so
// indentation and whole-line comments count only in the byte for byte test.
class BrowseEvents : public MakeTpkTest {
protected:
    // Runs the generator and returns the browse events as statements. The checks are EXPECTs
    // because the fatal ASSERT forms need a function that returns void, so after a failed run the
    // caller still goes on with the text that was read. A carriage return would stay at the end of
    // a statement and spoil each comparison, which is why it gets a check of its own.
    Lines build() {
        EXPECT_TRUE(run());
        const std::string text = slurp(package("BrsDatEvent"));
        EXPECT_EQ(text.find('\r'), std::string::npos);
        return statements(text);
    }
    // Slots count from 0 but the generated names from 1, so slot 0 becomes LookupTable1. The
    // fields are called a, b, c and so on, and the expected statements rely on these letters.
    // Names from an earlier, longer table stay in the slot unless the caller resets it.
    void lookupTable(int l, const std::string& name, int fields) {
        kit().Lookups[l].TableName = name;
        kit().Lookups[l].Number_of_Fields = static_cast<int16_t>(fields);
        for (int k = 0; k < fields; ++k) kit().Lookups[l].Fields[k] = {std::string(1, char('a' + k)), 4};
    }
    // Needs a finished run, since it reads the generated files from disk. The message after
    // EXPECT_TRUE is evaluated only on failure, so front() is never called on an empty list.
    void expectSoundProgram() {
        const auto problems = check_program(program_files(mainFile()));
        EXPECT_TRUE(problems.empty()) << problems.front() << " (" << problems.size() << " problems)";
    }
};

// The golden file holds the fixed text of the browse events, so a deliberate change to that text
// has to be made there as well.
TEST_F(BrowseEvents, NoListedTableEveryByte) {
    ASSERT_TRUE(run());
    EXPECT_EQ(slurp(package("BrsDatEvent")), slurp(fs::path(GOLDEN_DIR) / "browse_no_table.tpk"));
    expectSoundProgram();
}

// A fetch call has room for seven fields and an update call for five; longer tables go on in a
// further call. Unused fetch places are filled with two zeros each, so one field leaves 6 * 2 = 12
// zeros. An unused update place also takes two zeros, although a used one takes three arguments:
// one field leaves 4 * 2 = 8.
TEST_F(BrowseEvents, FetchAndUpdateStatementsByFieldCount) {
    // Sets, because the same fetch stands in several branches of the screen handler; how often and
    // in what order the statements come is not compared here.
    struct Case {
        int fields;
        std::set<std::string> fetch, update;
    };
    // The counts sit at the edges: 5 fills one update call, 6 starts the second, 7 fills one fetch
    // call and 8 starts the second.
    const Case cases[] = {
        {1,
         {"Db.brs_fldval(\"a\", Srs1, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);"},
         {"Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), 0, 0, 0, 0, 0, 0, 0, 0);"}},
        {5,
         {"Db.brs_fldval(\"a\", Srs1, 51, \"b\", Srs2, \"c\", Srs3, \"d\", Srs4, \"e\", Srs5, 0, 0, 0, 0);"},
         {"Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), \"b\", \"=\", "
          "Widget.GetCaption(pInput2LookupTable1), \"c\", \"=\", Widget.GetCaption(pInput3LookupTable1), \"d\", \"=\", "
          "Widget.GetCaption(pInput4LookupTable1), \"e\", \"=\", Widget.GetCaption(pInput5LookupTable1));"}},
        {6,
         {"Db.brs_fldval(\"a\", Srs1, 51, \"b\", Srs2, \"c\", Srs3, \"d\", Srs4, \"e\", Srs5, \"f\", Srs6, 0, 0);"},
         {"Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), \"b\", \"=\", "
          "Widget.GetCaption(pInput2LookupTable1), \"c\", \"=\", Widget.GetCaption(pInput3LookupTable1), \"d\", \"=\", "
          "Widget.GetCaption(pInput4LookupTable1), \"e\", \"=\", Widget.GetCaption(pInput5LookupTable1));",
          "Db.brs_update_info(\"f\", \"=\", Widget.GetCaption(pInput6LookupTable1), 0, 0, 0, 0, 0, 0, 0, 0);"}},
        {7,
         {"Db.brs_fldval(\"a\", Srs1, 51, \"b\", Srs2, \"c\", Srs3, \"d\", Srs4, \"e\", Srs5, \"f\", Srs6, \"g\", Srs7);"},
         {"Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), \"b\", \"=\", "
          "Widget.GetCaption(pInput2LookupTable1), \"c\", \"=\", Widget.GetCaption(pInput3LookupTable1), \"d\", \"=\", "
          "Widget.GetCaption(pInput4LookupTable1), \"e\", \"=\", Widget.GetCaption(pInput5LookupTable1));",
          "Db.brs_update_info(\"f\", \"=\", Widget.GetCaption(pInput6LookupTable1), \"g\", \"=\", "
          "Widget.GetCaption(pInput7LookupTable1), 0, 0, 0, 0, 0, 0);"}},
        {8,
         {"Db.brs_fldval(\"a\", Srs1, 51, \"b\", Srs2, \"c\", Srs3, \"d\", Srs4, \"e\", Srs5, \"f\", Srs6, \"g\", Srs7);",
          "Db.brs_fldval(\"h\", Srs8, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);"},
         {"Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), \"b\", \"=\", "
          "Widget.GetCaption(pInput2LookupTable1), \"c\", \"=\", Widget.GetCaption(pInput3LookupTable1), \"d\", \"=\", "
          "Widget.GetCaption(pInput4LookupTable1), \"e\", \"=\", Widget.GetCaption(pInput5LookupTable1));",
          "Db.brs_update_info(\"f\", \"=\", Widget.GetCaption(pInput6LookupTable1), \"g\", \"=\", "
          "Widget.GetCaption(pInput7LookupTable1), \"h\", \"=\", Widget.GetCaption(pInput8LookupTable1), 0, 0, 0, 0);"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // The kit lives on through the loop, so the slot goes back to its defaults before each
        // case.
        kit().Lookups[0] = KitLookup{};
        lookupTable(0, "Items", c.fields);
        const Lines all = build();
        std::set<std::string> fetch, update;
        // A missing handler comes back empty, which leaves the set empty and fails the comparison
        // below. The rfind from position 0 is a test for the start of the statement.
        for (const std::string& s : handler(all, "pMainLookupTable1"))
            if (s.rfind("Db.brs_fldval(", 0) == 0) fetch.insert(s);
        const std::string commit = "pInput" + std::to_string(c.fields) + "LookupTable1";
        for (const std::string& s : handler(all, commit))
            if (s.rfind("Db.brs_update_info(", 0) == 0) update.insert(s);
        EXPECT_EQ(fetch, c.fetch);
        EXPECT_EQ(update, c.update);
        // The commit input is the last field's; no other input carries a handler.
        for (int k = 1; k < c.fields; ++k) EXPECT_TRUE(handler(all, "pInput" + std::to_string(k) + "LookupTable1").empty());
        expectSoundProgram();
    }
}

TEST_F(BrowseEvents, LookupScreenOfOneFieldWhole) {
    lookupTable(0, "Items", 1);
    const Lines all = build();
    // The whole handler is compared, so an extra statement fails too. The order matters: the
    // update is started, filled and carried out before its count is shown, the input is locked
    // again, and iBrsFlag returns to 0 last.
    const Lines expected = {
        "EVENT pInput1LookupTable1", "BEGIN", "SELECT System.event_type() IN", "CASE event_input_enter:",
        "SELECT iBrsFlag IN", "CASE 1:", "Db.brs_start_update();",
        "Db.brs_update_info(\"a\", \"=\", Widget.GetCaption(pInput1LookupTable1), 0, 0, 0, 0, 0, 0, 0, 0);",
        "TmpCount = Db.brs_update(0);", "String.long2str(TmpCount, STemp);",
        "Widget.SetVarLabelCaption(pVarLblLLookupTable1, STemp, 0);", "Widget.SetInputReadOnly(pInput1LookupTable1, 1);",
        "Widget.SetVarLabelCaption(pVarLblBLookupTable1, \"  Fa: Edit   Fd: Del\", 0);", "Widget.GotoFirstInput();",
        "Widget.RefreshOverlay(pOLTopLookupTable1);", "Widget.RefreshOverlay(pOLBtmLookupTable1);", "iBrsFlag = 0;",
        "BREAK;", "END SELECT", "BREAK;", "END SELECT", "END"};
    EXPECT_EQ(handler(all, "pInput1LookupTable1"), expected);
    // Paging on a lookup screen sets the position before the fetch; cancel shows and locks each field.
    const Lines screen = handler(all, "pMainLookupTable1");
    // The run begins inside an IF block, so the position is settled on either path before its
    // label and the fetch. The search wants these statements side by side but leaves open what
    // surrounds them.
    const Lines previous = {"TmpCount = SiTemp;", "END IF", "String.long2str(TmpCount, STemp);",
                            "Widget.SetVarLabelCaption(pVarLblLLookupTable1, STemp, 0);",
                            "Db.brs_fldval(\"a\", Srs1, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);",
                            "Widget.SetInputCaption(pInput1LookupTable1, Srs1, 0);"};
    EXPECT_NE(std::search(screen.begin(), screen.end(), previous.begin(), previous.end()), screen.end());
    // The remark behind CASE 1 is part of the expectation, since statements() drops a comment only
    // when it fills the whole line.
    const Lines cancel = {"CASE 1:    //Edit",
                          "Db.brs_fldval(\"a\", Srs1, 51, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);",
                          "Widget.SetInputCaption(pInput1LookupTable1, Srs1, 0);",
                          "Widget.SetInputReadOnly(pInput1LookupTable1, 1);",
                          "Widget.SetVarLabelCaption(pVarLblBLookupTable1, \"  Fa: Edit   Fd: Del\", 0);",
                          "Widget.GotoFirstInput();",
                          "Widget.RefreshMainSrn(pMainLookupTable1);",
                          "Widget.RefreshOverlay(pOLBtmLookupTable1);",
                          "iBrsFlag = 0;"};
    EXPECT_NE(std::search(screen.begin(), screen.end(), cancel.begin(), cancel.end()), screen.end());
    EXPECT_NE(std::find(screen.begin(), screen.end(), "Widget.JumpToScreen(pLookupTable1, pIrDAZerva, 1);"), screen.end());
}

TEST_F(BrowseEvents, ListedTablesByNumberWithTheirCaptionsAndDatabases) {
    // The output database takes this index and the lookup database the next one, so forms are read
    // from Db998 and lookup tables from Db999.
    spit(ini(), "[Build Option]\r\nDB Index=998\r\n");
    kit().Setting.W_Save_into_Different_Table = 1;
    inputForm(0, "St\"o\\ck", 4);
    lookupTable(0, "Items", 2);
    lookupTable(2, "Places", 3);
    kit().Lookups[1].TableName = "Nothing";   // no fields: no screen, no entry
    const Lines all = build();

    Lines order;
    for (const std::string& s : all)
        if (s.rfind("EVENT ", 0) == 0) order.push_back(s);
    // Screens keep the number of their slot, so the unused second slot leaves a gap between
    // LookupTable1 and LookupTable3. The menu items further down are numbered without gaps: Places
    // is table 3 but item 3 only because the form's table comes first.
    EXPECT_EQ(order, (Lines{"EVENT pMainBrowseData", "EVENT pMainDataTable", "EVENT pInput3DataTable",
                            "EVENT pMainLookupTable1", "EVENT pInput2LookupTable1", "EVENT pMainLookupTable3",
                            "EVENT pInput3LookupTable3", "EVENT pMenuBrowseData"}));

    // The label is built from the inside out: the count, its brackets, then the caption in front,
    // so that 5 records of Items read "Items (5)". The caption's trailing space separates the two.
    // A negative count skips the block and leaves the label alone.
    auto count = [](const char* db, const char* table, const char* caption, int item) {
        return Lines{std::string("SiTemp = Db.get_tbl_recordcount(\"") + db + "\", \"" + table + "\");",
                     "IF SiTemp >= 0 THEN",
                     "String.long2str(SiTemp, STemp);",
                     "String.combine(STemp, \"(\", STemp);",
                     "String.combine(STemp, STemp, \")\");",
                     std::string("String.combine(STemp, \"") + caption + "\", STemp);",
                     "Widget.SetMenuItemCaption(pItemBrowseData" + std::to_string(item) + ", STemp, 0);",
                     "END IF"};
    };
    // The form name reaches the program with its quote and backslash escaped, hence the doubled
    // escapes in the first caption.
    Lines activation = {"EVENT pMainBrowseData", "BEGIN", "SELECT System.event_type() IN", "CASE event_activate:",
                        "ScheduleFlag = 0;"};
    for (const Lines& part : {count("Db998", "DT1", "St\\\"o\\\\ck Data ", 1), count("Db999", "Tbl1", "Items ", 2),
                              count("Db999", "Tbl3", "Places ", 3)})
        activation.insert(activation.end(), part.begin(), part.end());
    activation.push_back("Widget.RefreshMainSrn(pMainBrowseData);");
    const Lines browse = handler(all, "pMainBrowseData");
    // Only the start of the handler is compared. The min keeps the range inside a handler that
    // came out too short, which then simply fails as unequal.
    EXPECT_EQ(Lines(browse.begin(), browse.begin() + std::min(browse.size(), activation.size())), activation);

    // Only results 16 and 0 have a branch: the first reports an empty table and the second opens
    // the table's screen. Another result leaves the user on the menu.
    auto arm = [](int item, const char* db, const char* table, const char* screen) {
        return Lines{"CASE pItemBrowseData" + std::to_string(item) + ":",
                     std::string("SELECT Db.brs_start(\"") + db + "\", \"" + table + "\") IN",
                     "CASE 16:",
                     "System.msgbox(1, 10, \"No record!\");",
                     "BREAK;",
                     "CASE 0:",
                     std::string("Widget.JumpToScreen(pBrowseData, ") + screen + ", 0);",
                     "BREAK;",
                     "END SELECT",
                     "BREAK;"};
    };
    Lines menu = {"EVENT pMenuBrowseData", "BEGIN", "SELECT System.event_type() IN", "CASE event_input_enter:",
                  "SELECT System.event_data() IN"};
    for (const Lines& part : {arm(1, "Db998", "DT1", "pDataTable"), arm(2, "Db999", "Tbl1", "pLookupTable1"),
                              arm(3, "Db999", "Tbl3", "pLookupTable3")})
        menu.insert(menu.end(), part.begin(), part.end());
    menu.insert(menu.end(), {"END SELECT", "BREAK;", "END SELECT", "END"});
    EXPECT_EQ(handler(all, "pMenuBrowseData"), menu);
    expectSoundProgram();
}

// Two saving forms share DT1, so they give one entry with a fixed caption instead of one for each
// form name.
TEST_F(BrowseEvents, SharedTableIsTheFirstItemCalledDataTable) {
    inputForm(0, "One", 4);
    inputForm(3, "Four", 4);
    const Lines all = build();
    const Lines browse = handler(all, "pMainBrowseData");
    const Lines entry = {"SiTemp = Db.get_tbl_recordcount(\"Db0\", \"DT1\");", "IF SiTemp >= 0 THEN",
                         "String.long2str(SiTemp, STemp);", "String.combine(STemp, \"(\", STemp);",
                         "String.combine(STemp, STemp, \")\");", "String.combine(STemp, \"Data Table \", STemp);",
                         "Widget.SetMenuItemCaption(pItemBrowseData1, STemp, 0);", "END IF",
                         "Widget.RefreshMainSrn(pMainBrowseData);"};
    EXPECT_NE(std::search(browse.begin(), browse.end(), entry.begin(), entry.end()), browse.end());
    // Each listed table brings one such test, so a second entry anywhere in the handler would
    // raise the count.
    EXPECT_EQ(std::count(browse.begin(), browse.end(), "IF SiTemp >= 0 THEN"), 1);
}

} // namespace
} // namespace generator::test
