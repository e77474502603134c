/*
 * Turns a lookup record into an ordered list of rows and checks a set of column choices against
 * that list. MappingRows fixes the order, and StoreLookupMapping relies on it: choice r belongs to
 * row r, and the select list follows the same sequence. A mapping counts as complete when the
 * record holds a table name, a nonzero TableIndex and a select list; CloseMapping tests just
 * these. Names are stored as the ANSI bytes they came in and become UTF-8 for prompts and
 * messages.
 */
#include "dbmanager/tables/map_lookup.h"

#include "dbmanager/core/globals.h"
#include "platform/core/codepage.h"

#include <algorithm>
#include <initializer_list>

namespace dbm {

namespace {

std::string utf8(const std::string& ansi) { return platform::codepage::toUtf8(ansi); }

bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

} // namespace

// The stamp code carries both style and place: dates 7-12 and times 5-8 go before the fields,
// dates 1-6 and times 1-4 after them. DateStamp 7, TimeStamp 2 and two fields give date, field 1,
// field 2, time. Eight fields and two stamps make ten rows, which is kMappingRows.
std::vector<MappingRow> MappingRows(const AtfLookupPropertyRecord& l) {
    std::vector<MappingRow> rows;
    auto date = [&] { rows.push_back({MappingRow::Date, 0, G().DefaultDateColumnName, 0, UiText(8 + l.DateStamp)}); };
    auto time = [&] { rows.push_back({MappingRow::Time, 0, G().DefaultTimeColumnName, 0, UiText(21 + l.TimeStamp)}); };
    if (l.DateStamp >= 7 && l.DateStamp <= 12) date();
    if (l.TimeStamp >= 5 && l.TimeStamp <= 8) time();
    for (int f = 1; f <= l.FieldCount && f <= kFields; ++f) {
        const int type = l.FieldType[static_cast<std::size_t>(f)];
        rows.push_back({MappingRow::Field, f, utf8(l.FieldName[static_cast<std::size_t>(f)]), type,
                        type <= 4 ? UiText(30 + type) : std::string()});
    }
    if (l.DateStamp >= 1 && l.DateStamp <= 6) date();
    if (l.TimeStamp >= 1 && l.TimeStamp <= 4) time();
    return rows;
}

std::string LookupDisplayName(int k) { return UiText(3 + k) + UiText(7); }

TypeTexts ColumnTypeTexts(int adoType) {
    // The type codes in the order of their text pairs from UI text 232 on.
    static constexpr int codes[] = {0,  2,  3,  4,  5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  16,  17,
                                    18, 19, 20, 21, 64,  72,  128, 129, 130, 131, 132, 133, 134, 135, 136, 138,
                                    139, 200, 201, 202, 203, 204, 205};
    // The position in codes picks the text pair, so the order must match the UI texts. Code 3 is
    // at index 2 and gives 236 and 237; an unknown code gets the pair after the last one.
    for (std::size_t i = 0; i < std::size(codes); ++i)
        if (codes[i] == adoType) return {232 + 2 * static_cast<int>(i), 233 + 2 * static_cast<int>(i)};
    return {310, 311};
}

// The sets do not overlap, so a column code suits one group of lookup types at most. Stamp rows
// carry type 0 and use the first set. A code in no set, such as 7, suits no row.
bool MappingTypeAccepted(int lookupType, int adoType) {
    switch (lookupType) {
    case 0:
    case 3: return in(adoType, {8, 20, 129, 130, 200, 201, 202, 203});
    case 1: return in(adoType, {2, 3, 16, 131});
    case 2: return in(adoType, {4, 5, 14, 17, 18, 19, 21, 139});
    case 4: return adoType == 11;
    default: return false;
    }
}

MappingCheck StoreLookupMapping(int k, const std::string& table, const std::vector<ColumnInfo>& columns,
                                const RowChoices& choices) {
    auto* l = LookupAt(k);
    if (!l) return {false, LookupDisplayName(k) + UiText(312), 0};
    const std::string lookupName = LookupDisplayName(k);
    const auto rows = MappingRows(*l);
    // A choice names a column of this table or nothing.
    auto chosen = [&](int r) {
        const int c = choices[static_cast<std::size_t>(r)];
        return c >= 1 && c <= static_cast<int>(columns.size()) ? c : 0;
    };
    auto columnText = [&](int r) { return chosen(r) ? columns[static_cast<std::size_t>(chosen(r) - 1)].name : std::string(); };

    int n = 0;
    for (int r = 1; r <= kMappingRows; ++r)
        if (chosen(r)) ++n;
    if (n == 0) return {false, lookupName + UiText(312), 0};
    // Columns are compared by name, and the second use is reported. If rows 1 and 3 both name the
    // same column, the focus goes to row 3.
    for (int r = 1; r <= n; ++r) {
        int count = 0;
        for (int s = 1; s <= n; ++s) {
            if (columnText(s) != columnText(r)) continue;
            if (++count > 1) return {false, utf8(columnText(r)) + UiText(313), s};
        }
    }
    if (n != static_cast<int>(rows.size())) return {false, utf8(table) + UiText(314) + lookupName + " !!", 0};

    std::vector<std::string> select;
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r - 1)];
        // Equal counts do not prove that each row is mapped: with two rows and choices at 1 and 3,
        // n is 2 but row 2 has no column.
        if (!chosen(r)) return {false, utf8(table) + UiText(314) + lookupName + " !!", 0};
        const ColumnInfo& column = columns[static_cast<std::size_t>(chosen(r) - 1)];
        if (!MappingTypeAccepted(row.lookupType, column.adoType))
            return {false, utf8(table) + UiText(315) + lookupName + " !!", r};
        select.push_back(column.name);
        switch (row.kind) {
        case MappingRow::Date: l->DateColumn = column.name; break;
        case MappingRow::Time: l->TimeColumn = column.name; break;
        case MappingRow::Field: l->MappedName[static_cast<std::size_t>(row.field)] = column.name; break;
        }
    }
    // Set only after every row has passed, because these three values mark the lookup as mapped. A
    // refusal above leaves them as they were.
    l->TableIndex = static_cast<std::uint8_t>(k);
    l->TableName = table;
    l->SelectList = SelectSpec::of(std::move(select));
    return {};
}

// The stamp and field column names stay in the record; clearing these three values is enough to
// make it count as unmapped.
void InitialMappingProperty() {
    for (int k = 1; k <= kLookups; ++k) {
        auto& l = M().Lookup[static_cast<std::size_t>(k)];
        l.TableIndex = 0;
        l.TableName.clear();
        l.SelectList = {};
    }
}

void CloseMapping() {
    for (int k = 1; k <= kLookups; ++k) {
        if (!M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)]) continue;
        const auto& l = M().Lookup[static_cast<std::size_t>(k)];
        if (l.TableName.empty() || l.TableIndex == 0 || l.SelectList.empty()) {
            // One incomplete lookup in use clears the complete ones as well. Lookups not in use
            // are skipped and cannot cause this.
            InitialMappingProperty();
            return;
        }
    }
}

} // namespace dbm
