#pragma once
// What the record dialogs (Add, Edit, Delete, Find, Sort) decide, without their windows: which
// lookup field or stamp a column of the shown table stands for, the checks of a typed value, the
// fit of the row dialogs, and the reads and writes on the shown recordset of the dialog's lookup.
#include "dbmanager/model/model.h"
#include "dbmanager/tables/recordset.h"

#include <QVariant>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

// The commands of the record dialogs.
enum class RecordCommand { Add, Edit, Delete, Find, Sort };

// The names the date and time columns of a lookup's table carry.
std::string StampColumnName(const AtfLookupPropertyRecord& l, bool date);
// How many stamp columns stand before the lookup's fields (0, 1 or 2).
int LeadingStampCount(const AtfLookupPropertyRecord& l);
// The size in a declared text type such as "VARCHAR(20)"; 0 when it names none.
int DeclaredTextSize(std::string_view declaredType);

// What a column of the table is to the dialogs.
struct RowRule {
    enum class Kind { Date, Time, Field, Other };
    Kind kind = Kind::Other; // Other: no lookup field stands at that place
    int field = 0;           // the lookup field k (Field only)
    int limit = 0;           // most characters (and bytes for a field); 0: none
    int typeCode = 0;        // the field's type code (Field only)
    bool operator==(const RowRule&) const = default;
};
// The rule of the column in row `row` (1-based): by its name the date or time column, otherwise
// lookup field |row - L|. A place that holds no field of the lookup (0 or beyond FieldCount) gets
// the column's declared size as its limit and no value check.
RowRule RowRuleOf(const AtfLookupPropertyRecord& l, int row, const ColumnInfo& column);

// Characters of an ANSI text (a double-byte character is one).
std::size_t AnsiCharCount(std::string_view ansi);

// The checks of one row in their order: empty, too many characters, too many bytes (fields only),
// the value of its kind. False when one fails; its message (titled `title`) was shown.
bool CheckRowText(std::string_view title, const AtfLookupPropertyRecord& l, const RowRule& r,
                  std::string_view columnAnsi, std::string_view textAnsi);

// The row dialogs' layout in twips: ten rows 550 apart, fitted to the rows in use.
inline constexpr int kRecordRows = 10;
inline constexpr int kRowPitch = 550;
struct RowDialogFit {
    int frameHeight = 0, buttonTop = 0, windowHeight = 0;
    bool operator==(const RowDialogFit&) const = default;
};
RowDialogFit FitRowDialog(int rows, int frameTop, int firstTextTop, int buttonHeight);

// The shown recordset of `lookup`: when the work area shows another table (a terminal's request
// can make it do so while a dialog is open), its row in the table list is selected again, which
// shows this table. Throws DbError when the table cannot be shown.
Recordset& ReselectTable(int lookup);
// Called after the dialogs made another recordset the shown one or moved its current record (the
// main window shows it then, before the dialog takes the next event).
std::function<void()>& ShownChanged();

// One record dialog's table: the lookup it works on, the rules of its rows and, for Edit and
// Delete, the record it was opened on.
class RecordTable {
public:
    struct Row {
        std::string column; // ANSI
        RowRule rule;
        std::string text;   // the value shown at load, as the grid shows it (UTF-8)
        bool wasNull = false;
    };

    // Takes CurrentTable and the shown recordset. `current`: the rows show the current record's
    // values (Edit, Delete); otherwise empty, with the stamps of now (Add).
    void load(bool current);
    int lookup() const { return lookup_; }
    const std::vector<Row>& rows() const { return rows_; }
    std::vector<std::string> fieldNames() const { return names_; }
    const AtfLookupPropertyRecord& lookupRecord() const;

    enum class Outcome { Written, Unchanged, Refused, Failed };
    struct Result {
        Outcome outcome = Outcome::Refused;
        int row = -1;          // Refused: the row to focus
        std::string error;     // Failed: what the database said
    };
    // Checks every row, then adds a record of `texts` (the boxes' UTF-8, one per row), stored as
    // typed; a text the code page cannot hold and a key another record holds are refused. A failed
    // write adds nothing (Failed with the error).
    Result add(std::string_view title, const std::vector<std::string>& texts);
    // Checks every row, then changes the record the dialog was opened on where a text differs from
    // the value as shown (a value left alone stays as stored); a changed text the code page cannot
    // hold and a changed key that another record holds are refused. Throws DbError (or
    // ConcurrencyError) when the write fails or the record is gone.
    Result edit(std::string_view title, const std::vector<std::string>& texts);
    // Deletes the record the dialog was opened on, then the first record becomes current. Throws
    // DbError when it cannot.
    void remove();
    // After a failed edit or delete: the table is read again.
    void reread();

    // Find: the field's check of the typed `value` (UTF-8; a date or time by its stamp, a field by
    // its type); false after the check's message. `typeCode` is how the search compares.
    bool checkFind(std::string_view title, int position, std::string_view value, int& typeCode) const;
    // Finds `value` (UTF-8) as stored, forward (true) or backward from the current record; false
    // leaves the current record where it was.
    bool find(bool forward, int position, int typeCode, std::string_view value);
    // Sorts by the field at `position` and keeps the order as the lookup's SortOrder.
    void sort(int position, bool descending);

private:
    Recordset& table();
    Result check(std::string_view title, const std::vector<std::string>& texts) const;
    bool keyHeldElsewhere(Recordset& rs, const Row& row, std::string_view text, bool moveThere);
    int keyRow() const;

    int lookup_ = 0;
    std::vector<Row> rows_;
    std::vector<std::string> names_;
    QVariant recordId_;
};

} // namespace dbm
