#pragma once
// What the lookup-to-table mapping decides: the rows a lookup shows, the names of the lookup's and
// the columns' types, which column types suit which row, and the checks that store one lookup's
// mapping in its record. The dialog (map_lookup_dialog.h) drives them.
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"

#include <array>
#include <string>
#include <vector>

namespace dbm {

inline constexpr int kMappingRows = 10;

struct MappingRow {
    enum Kind { Date, Time, Field } kind = Field;
    int field = 0;        // 1-8 for a field
    std::string prompt;   // the default stamp column name or the FieldName (UTF-8)
    int lookupType = 0;   // the field's FieldType; a stamp counts as 0
    std::string typeName; // the stamp style's or the field type's name (UI text)
};
// The rows of a lookup in their order: a date or time stamp before the fields, the fields, a date
// or time stamp after them. A stamp style outside the known codes gives no row.
std::vector<MappingRow> MappingRows(const AtfLookupPropertyRecord& lookup);

// How the dialog names lookup k.
std::string LookupDisplayName(int k);

// The UI texts naming a column's type code: the one shown and the one in its tooltip.
struct TypeTexts {
    int shown = 0, tooltip = 0;
    bool operator==(const TypeTexts&) const = default;
};
TypeTexts ColumnTypeTexts(int adoType);

// Whether a column of type `adoType` may take a row of lookup type `lookupType`.
bool MappingTypeAccepted(int lookupType, int adoType);

// The column choices of one lookup: element r (1-10) is the 1-based position of row r's column in
// the table, 0 for none.
using RowChoices = std::array<int, kMappingRows + 1>;

// The outcome of checking one lookup: nothing to say, or a message and where the focus goes.
struct MappingCheck {
    bool ok = true;
    std::string message; // UTF-8
    int focusRow = 0;    // 0: the lookup list; r: row r's column list
};

// Checks lookup k against `columns` of table `table` in order (a row with a column at all, no
// column twice, every row mapped, every column's type suits its row) and stores what it has
// checked: the stamp and mapped column names as it goes, then the table, TableIndex = k and the
// select list.
MappingCheck StoreLookupMapping(int k, const std::string& table, const std::vector<ColumnInfo>& columns,
                                const RowChoices& choices);

// Clears the table, position and select list of all three lookups.
void InitialMappingProperty();
// The mapping dialog closes: unless every lookup in use has a table, a position and a select list,
// none keeps any.
void CloseMapping();

} // namespace dbm
