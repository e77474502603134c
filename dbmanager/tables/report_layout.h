#pragma once
// The table report without its drawing: the print measures in twips and millimetres, the report's
// query, and where every control of its bands goes. Measures are whole twips from 0 to 32,767.
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

inline constexpr double kTwipsPerMillimetre = 56.7;
inline constexpr int kReportColumns = 10;
inline constexpr int kMaxTwips = 32767;

// A measure as its box shows it: millimetres with at most two decimals, no trailing zeros.
std::string MillimetreText(int twips);
// A box's text as twips: its leading decimal number x 56.7, rounded half to even (0 without a
// number), kept within 0 to 32,767.
int TwipsOfMillimetreText(std::string_view text);

// The report's query on `db`: the select list's columns (every column for "Select *"), the table,
// and the sort when one is set; names quoted.
QString ReportQuery(const Database& db, const std::string& table, const SelectSpec& select, const SortSpec& sort);

// What the report shows: its columns' names and every row's texts (UTF-8).
struct ReportData {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
};
// Opens a connection of its own on `connectionString` and reads lookup `lookup`'s table `table`.
// Throws RuntimeError.
ReportData ReadReportData(const std::string& connectionString, int lookup, const std::string& table);

struct ReportControl {
    int left = 0, width = 0, height = 0;
    std::string caption; // a heading's text
    int field = 0;       // 1-based field it is bound to
    bool visible = true;
};

// The report's bands as placed for a page of `pageWidth` twips.
struct ReportLayout {
    std::string title;         // lblReport
    std::string person;        // lblPerson
    bool personVisible = true;
    std::array<ReportControl, kReportColumns> headings, values; // lblField1-10, txtField1-10
    int lineHeight = 0;        // lblLine (empty caption)
    int top = 0, bottom = 0, left = 0, right = 0;
    int reportWidth = 0;       // the page's width less the left margin
    int ruleWidth = 0;         // W: lneHeader1/2, lneFooter1/2
    int pageLabelLeft = 0;     // lblPage, right-aligned at W
};
inline constexpr int kPageLabelWidth = 1500;

// The layout for `fields` (the first 10 are shown) with the print settings.
ReportLayout MakeReportLayout(const PrintSettingsRecord& settings, const std::vector<std::string>& fields, int pageWidth);

} // namespace dbm
