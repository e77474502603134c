// Every caption and list entry of the form page: its built-in text with no language file, and the
// text of its own key when the language file has one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/pages/forms/tests/form_page_fixture.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

// For each batch type, the lambda `texts` gathers what every listed widget shows beside the
// section, key and built-in text it belongs to, and ExpectKeyedTexts gets that lambda together
// with one that opens the page with a given language file. A new caption or list entry on the page
// needs its own row here, or its key goes unchecked.
TEST_F(FormPage, EveryTextIsBuiltInOrReadFromItsKey) {
    const char* const record[] = {"Save into data file", "Update lookup table", "Save & update",
                                  "Pass Down",           "Output Record",       "Output Screen",
                                  "Save & Output Record", "Save & Output Screen"};
    const char* const dataType[] = {"Null",      "Text",      "Integer", "Real",  "Auto(+/-)",
                                    "Boolean",   "Lookup",    "Fixed Data", "Prompt", "Counter",
                                    "Pass down", "Extension", "Pause",   "Date",  "Time"};
    const char* const input[] = {"Scanner", "Keypad", "Both"};
    const char* const header[] = {"Line", "Data Type", "Prompt", "Input Type", "Min Len", "Max Len", "Lookup"};
    const char* const headerKey[] = {"MSHFlexGrid Line",      "MSHFlexGrid Data Type", "MSHFlexGrid Prompt",
                                     "MSHFlexGrid Input Type", "MSHFlexGrid Min Len",   "MSHFlexGrid Max Len",
                                     "MSHFlexGrid Lookup"};
    const char* const ordinal[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};

    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        // The font captions differ by batch type in both text and key: S reads Font1 and Font2 for
        // 16 and 12 characters, R reads Font3 and Font4 for 20 and 15.
        const bool s16 = std::string(type) == kTypeS;
        // Reads through `page` afresh at each call, so it describes whichever page was opened
        // last. It also changes the project and opens an editor near its end, so the plain
        // captions and lists are read first.
        auto texts = [&] {
            ucForm& p = *page;
            std::vector<KeyedText> t = {
                {CaptionOf(p.fraAction), "Form", "Frame Action", "Action"},
                {CaptionOf(p.lblNext), "Form", "Label Next", "Next:"},
                {CaptionOf(p.lblEsc), "Form", "Label Esc", "Esc:"},
                {CaptionOf(p.lblRecord), "Form", "Label Record", "Record:"},
                {CaptionOf(p.fraFont), "Form", "Frame Font", "Font"},
                {CaptionOf(p.opFont(0)), "Form", s16 ? "Option Small Font1" : "Option Small Font3",
                 s16 ? "Small (16 chars x 8 lines)" : "Small (20 chars x 8 lines)"},
                {CaptionOf(p.opFont(1)), "Form", s16 ? "Option Large Font2" : "Option Large Font4",
                 s16 ? "Large (12 chars x 4 lines)" : "Large (15 chars x 4 lines)"},
                {CaptionOf(p.fraTimeStamp), "Form", "Frame Time Stamp", "Date && Time Format"},
                {CaptionOf(p.opTimeStamp(0)), "Form", "Option Time Stamp Item1", "No Time Stamp"},
                {CaptionOf(p.opTimeStamp(1)), "Form", "Option Time Stamp Item2", "Add to front of record"},
                {CaptionOf(p.opTimeStamp(2)), "Form", "Option Time Stamp Item3", "Append to end of record"},
                {CaptionOf(p.cmdTimestamp), "Form", "Buttom Time Stamp Custom", "Date && Time Format"},
                {CaptionOf(p.fraLookup), "Form", "Frame Lookup", "Lookup table"},
                {CaptionOf(p.opLookup(0)), "Form", "OptionButton Lookup1", "No Lookup"},
                {CaptionOf(p.fraBranch), "Form", "Frame Branch", "Branch"},
                {CaptionOf(p.lblFunKey), "Form", "Label FunKey", "Function Key:"},
                {CaptionOf(p.lblBranch), "Form", "Label Branch", "Branch to:"},
                {CaptionOf(p.btnInit), "Form", "CommandButton Reset", "&Reset All Fields"},
            };
            // Starts at 1 because option 0 is "No Lookup", which has a key of its own in the Form
            // section; the table names come from the Lookup Table section.
            for (int n = 1; n <= 3; ++n)
                t.push_back({CaptionOf(p.opLookup(n)), "Lookup Table", "Default Lookup Table Name", "Tbl", n});
            // The control index counts from 0 and the number shown from 1, so lblFN(0) carries
            // number 1.
            for (int i = 0; i < 4; ++i) t.push_back({CaptionOf(p.lblFN(i)), "Form", "Label FN", "FN", i + 1});
            for (int i = 0; i < 8; ++i) t.push_back({CaptionOf(p.btnMore(i)), "Form", "CommandButton More", "More..."});
            // Grid row 0 holds the headings. The two arrays count from 0 and the checked columns
            // from 1, hence col - 1.
            for (int col = 1; col <= 7; ++col)
                t.push_back({CellOf(p.MSHFgd, 0, col), "Form", headerKey[col - 1], header[col - 1]});

            // The goto list of Esc and Next, and the branch targets of FN+1 to FN+4.
            for (auto* list : {&p.cmbEsc, &p.cmbNext}) {
                // 21 entries are Main, ten forms and ten menus: entry 3 is form 3, entry 11 is
                // menu 1 and entry 20 is menu 10.
                EXPECT_EQ(list->ListCount(), 21);
                t.push_back({EntryOf(*list, 0), "Form", "Default Form Main", "Main"});
                for (int n = 1; n <= 10; ++n) t.push_back({EntryOf(*list, n), "Form", "Default Form Name", "Form", n});
                for (int n = 1; n <= 10; ++n)
                    t.push_back({EntryOf(*list, 10 + n), "Menu", "Default Menu Name", "Menu", n});
            }
            for (auto* list : p.cmbFN) {
                // Branch targets have no menus, so there are 1 + 10 entries. Their form names use
                // a different key from the goto lists, though the built-in word is the same.
                EXPECT_EQ(list->ListCount(), 11);
                t.push_back({EntryOf(*list, 0), "Form", "ComboList Branch Disable", "Disable"});
                for (int n = 1; n <= 10; ++n)
                    t.push_back({EntryOf(*list, n), "Form", "ComboList Next/Esc Form", "Form", n});
            }
            EXPECT_EQ(p.cmbRecord.ListCount(), 8);
            // The entry's index is part of its key, so reordering the list also changes which key
            // each text is read from.
            for (int i = 0; i < 8; ++i)
                t.push_back({EntryOf(p.cmbRecord, i), "Form", "ComboBox Record" + std::to_string(i), record[i]});
            EXPECT_EQ(p.cmbData.ListCount(), 15);
            for (int i = 0; i < 15; ++i)
                t.push_back({EntryOf(p.cmbData, i), "Form", "ComboBox Data Type" + std::to_string(i), dataType[i]});
            EXPECT_EQ(p.cmbInput.ListCount(), 3);
            for (int i = 0; i < 3; ++i)
                t.push_back({EntryOf(p.cmbInput, i), "Form", "ComboBox Input Type" + std::to_string(i), input[i]});

            // The signed lookup fields of an Integer line, in its open lookup-field editor.
            s.SX.Lookup[0].Number_of_Fields = 2;
            // Lookup counts tables from 1, so 1 means Lookup[0], which has just been given fields.
            // Both are set before the cell is clicked.
            F().Lookup = 1;
            StoreLine(0, FdtInteger);
            Cell(1, 7);
            EXPECT_TRUE(p.cmbLookup.Visible());
            EXPECT_EQ(p.cmbLookup.ListCount(), 25);
            t.push_back({EntryOf(p.cmbLookup, 0), "Form", "ComboBox Lookup0", "Null"});
            // Entries 1 to 8 are plain, 9 to 16 have a minus and 17 to 24 a plus. For k = 12 the
            // sign is "-" and (12 - 1) % 8 = 3 picks "4th", giving "-4th Field".
            for (int k = 1; k <= 24; ++k)
                t.push_back({EntryOf(p.cmbLookup, k), "Form", "ComboBox Lookup" + std::to_string(k),
                             std::string(k <= 8 ? "" : k <= 16 ? "-" : "+") + ordinal[(k - 1) % 8] + " Field"});
            return t;
        };
        ExpectKeyedTexts([&](const std::string& lng) { Open(type, 0, lng); }, texts);
        // Called by hand because one test opens pages for two batch types. GoogleTest calls it
        // again after the body, so the fixture has to bear a repeated call.
        TearDown();
    }
}

} // namespace
