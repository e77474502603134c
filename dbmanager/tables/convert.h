#pragma once
// The lookup tables in the database: their column layout, their creation, the import of a lookup
// text file into its table, and the data link.
#include "dbmanager/model/model.h"

#include <string>
#include <vector>

namespace dbm {

// What the import asks of the work area.
class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    // The new table is shown and the database is ready.
    virtual void EnableRFManagerComponents(int lookup) = 0;
    // The progress bar.
    virtual void SetProgressMax(long long max) = 0;
    virtual void SetProgress(long long value) = 0;
};

struct LayoutColumn {
    enum Kind { Date, Time, Field } kind;
    std::string name;   // ANSI bytes
    int field = 0;      // 1-8 for a field
    int length = 0;     // characters
    int fieldType = 0;  // the lookup's FieldType for a field
    bool isLong() const { return kind == Field && fieldType == 1; }
    bool isDouble() const { return kind == Field && fieldType == 2; }
};
// The columns of lookup k's table: stamp columns before or after the fields by their codes.
std::vector<LayoutColumn> LookupTableLayout(const AtfLookupPropertyRecord& lookup);

// Creates lookup k's table `name` in the default database (set aside and made anew while no
// database is ready) unless a table of that name is there. Throws RuntimeError when the table
// cannot be made (empty or duplicate column names, a database error).
void InDatabasetoCreateTable(int k, const std::string& name);

// Imports a text file chosen by the user into lookup k's table. True when records were imported;
// a failed import adds no record.
bool ConvertTexttoDatabase(int k, ImportTarget& target);

// Opens the data source of `connectionString`, counts its base tables and keeps the string as the
// ConnectionString: the count, or 0 with nothing changed when it does not open.
int DataLinkProperties(const std::string& connectionString);

} // namespace dbm
