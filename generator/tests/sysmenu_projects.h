#pragma once
// The three projects that the system screen files are checked on byte for byte (widgets) and
// statement for statement (events): PromptsMessages filled with their own indexes.
#include <string>
#include <vector>

#include "generator/project.h"

namespace generator::test::sysmenu {

inline void prompts() {
    for (int a = 0; a < kPromptRows; ++a)
        for (int b = 0; b < kPromptColumns; ++b)
            kit().Startup.PromptsMessages[a][b] = "p" + std::to_string(a) + "." + std::to_string(b);
    kit().Startup.PromptsMessages[0][1] = "Say \"hi\" \\ bye";
}

// A form saving its record, its first input line at `line`.
inline void savingForm(int f, const std::string& name, int record, int line) {
    kit().Forms[f].FormName = name;
    kit().Forms[f].Record = static_cast<int16_t>(record);
    kit().Forms[f].Lines[line].Data_Type = 1;
}

inline void lookup(int l, const std::string& name, std::vector<std::string> fields) {
    kit().Lookups[l].TableName = name;
    kit().Lookups[l].Number_of_Fields = static_cast<int16_t>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) kit().Lookups[l].Fields[i].FieldName = fields[i];
}

// No table; one form in use without an input line; no login.
inline void projectA() {
    kit().Startup.AuthEnabled = 1;
    kit().Setting.W_Save_into_Different_Table = 1;
    kit().Forms[1].Record = 1;
    kit().Forms[1].Lines[0].Data_Type = 5;   // in use, no input line
    kit().Startup.Major = 2;
    kit().Startup.Minor = 10;
    kit().Startup.Revision = 3;
    kit().QuornworkVer = "v\"1\"";
}

// Every protected item, two tables of their own, lookup tables with and without fields.
inline void projectB() {
    kit().Setting.Selection = 1023;
    kit().Setting.W_Save_into_Different_Table = 1;
    savingForm(0, "Stock", 0, 0);
    savingForm(1, "Carried", 1, 0);
    savingForm(2, "Co\"unt", 2, 2);
    lookup(0, "Items", {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"});
    lookup(1, "Places", {"Name"});
    lookup(2, "Empty", {});
    kit().Startup.Major = 1;
    kit().QuornworkVer = "2.0";
}

// One protected settings item; one table that all forms share.
inline void projectC() {
    kit().Setting.Selection = 256;
    kit().Setting.W_Save_into_Different_Table = 0;
    savingForm(0, "A", 0, 0);
    savingForm(1, "B", 2, 0);
    savingForm(2, "C", 0, 1);
}

} // namespace generator::test::sysmenu
