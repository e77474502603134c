#pragma once
// The shown table of a lookup, as the work area's data control held it: its rows in the shown
// order (select list and sort), a current position with BOF and EOF, and add, update and delete of
// single rows by their identity (SQLite's rowid; PostgreSQL's ctid, with the values read checked so
// that a row changed since it was read gives ConcurrencyError).
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"

#include <QVariant>

#include <string>
#include <utility>
#include <vector>

namespace dbm {

class Recordset {
public:
    Recordset(Database& db, std::string table, SelectSpec select = SelectSpec::everything(), SortSpec sort = {});

    // Reads the rows again; the current position goes to the first row (BOF on an empty table).
    void requery();
    // Sorts by `sort` (empty: the table's order) and reads again.
    void setSort(SortSpec sort);
    const SortSpec& sort() const { return sort_; }
    const std::string& table() const { return table_; }

    long recordCount() const { return static_cast<long>(rows_.size()); }
    bool bof() const { return pos_ < 0; }
    bool eof() const { return pos_ >= recordCount(); }
    bool hasCurrent() const { return !bof() && !eof(); }
    // 1-based position of the current row; 0 without one.
    long absolutePosition() const { return hasCurrent() ? pos_ + 1 : 0; }
    // Moves to row `position` (1-based); outside the rows: BOF (below 1) or EOF (past the last).
    void setAbsolutePosition(long position);
    void moveFirst() { pos_ = rows_.empty() ? -1 : 0; }
    void moveLast() { pos_ = rows_.empty() ? 0 : recordCount() - 1; }
    void moveNext() { if (pos_ < recordCount()) ++pos_; }
    void moveEof() { pos_ = recordCount(); }
    // Makes the row of identity `id` current; false when the rows read hold none.
    bool moveToId(const QVariant& id);
    QVariant currentId() const;
    void movePrevious() { if (pos_ >= 0) --pos_; }

    const std::vector<ColumnInfo>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const; // -1 when not a field
    // The current row's value of field i (a null QVariant without a current row).
    QVariant value(int field) const;
    QVariant valueAt(long row0, int field) const;

    // Adds a row of (column, value) pairs; it becomes the current (last) row. Throws DbError.
    void addNew(const std::vector<std::pair<std::string, QVariant>>& values);
    // Changes the current row; throws ConcurrencyError when it changed since it was read.
    void update(const std::vector<std::pair<std::string, QVariant>>& values);
    // Deletes the current row; the next row becomes current (EOF after the last).
    void remove();

    // Positions (0-based, in the shown order) of the rows whose `column` equals `value`, found with
    // an indexed search on a bound value. Numeric when `numeric` (a value that is not a number
    // matches nothing).
    std::vector<long> matching(std::string_view column, std::string_view value, bool numeric);

private:
    struct Row {
        QVariant id;
        std::vector<QVariant> values;
        std::vector<QVariant> checks; // what the row must still hold to be changed (PostgreSQL: as text)
    };
    QString selectColumns() const;
    QString idColumn() const;
    QString orderBy() const;
    QString whereSame(const Row& row, std::vector<QVariant>& binds) const;
    Row readRow(QSqlQuery& q) const;

    Database& db_;
    std::string table_;
    SelectSpec select_;
    SortSpec sort_;
    std::vector<ColumnInfo> fields_;
    std::vector<Row> rows_;
    long pos_ = -1;
};

// Finds a record: mode 1 the first match in the shown order (none: the last record becomes current),
// 2 the next after the current one, 3 the previous one (none: back to `startPosition`); modes 2 and 3
// need a current record. Field types 1 and 2 compare as numbers. True with the match current.
bool InDatabasetoFindData(int mode, Recordset& rs, std::string_view column, int typeCode, std::string_view value,
                          long startPosition);

} // namespace dbm
