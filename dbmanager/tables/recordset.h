#pragma once
// The shown table of a lookup, as the work area's data control held it: a count of its rows in the
// shown order (select list and sort), a current position with BOF and EOF, and add, update and
// delete of single rows by their identity (SQLite's rowid; PostgreSQL's ctid, with the values read
// checked so that a row changed since it was read gives ConcurrencyError).
//
// Only the rows asked for are read, a page at a time (a 100,000-row table is never read whole): a
// requery counts the rows and forgets the pages. Positions are those of the shown order at the
// last requery or change made here.
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"

#include <QVariant>

#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dbm {

class Recordset {
public:
    Recordset(Database& db, std::string table, SelectSpec select = SelectSpec::everything(), SortSpec sort = {});

    // Counts the rows again and forgets the pages read; the current position goes to the first row
    // (BOF on an empty table).
    void requery();
    // False only when the database shows that nothing was written since the last requery (SQLite:
    // its data version, which sees other connections and programs, and this connection's change
    // count). PostgreSQL gives no such sign: always true there.
    bool changedSinceRead();
    // Sorts by `sort` (empty: the table's order) and reads again.
    void setSort(SortSpec sort);
    // The sort asked for; while its column is gone the rows stand in the table's order.
    const SortSpec& sort() const { return asked_; }
    // The columns the select list names and the sort column that the table lacked at the last
    // requery (the sort column last), in the table's names: the rows are shown without them.
    const std::vector<std::string>& missingColumns() const { return missing_; }
    bool sortColumnMissing() const { return !asked_.empty() && sort_.empty(); }
    const std::string& table() const { return table_; }
    // Goes up whenever the rows may have changed (a requery, a change made here): a view reads
    // them again only then.
    std::uint64_t generation() const { return generation_; }

    long recordCount() const { return count_; }
    bool bof() const { return pos_ < 0; }
    bool eof() const { return pos_ >= recordCount(); }
    bool hasCurrent() const { return !bof() && !eof(); }
    // 1-based position of the current row; 0 without one.
    long absolutePosition() const { return hasCurrent() ? pos_ + 1 : 0; }
    // Moves to row `position` (1-based); outside the rows: BOF (below 1) or EOF (past the last).
    void setAbsolutePosition(long position);
    void moveFirst() { pos_ = count_ == 0 ? -1 : 0; }
    void moveLast() { pos_ = count_ == 0 ? 0 : count_ - 1; }
    void moveNext() { if (pos_ < recordCount()) ++pos_; }
    void moveEof() { pos_ = recordCount(); }
    // Makes the row of identity `id` current; false when the table holds none.
    bool moveToId(const QVariant& id);
    QVariant currentId();
    void movePrevious() { if (pos_ >= 0) --pos_; }

    const std::vector<ColumnInfo>& fields() const { return fields_; }
    int fieldIndex(std::string_view name) const; // -1 when not a field
    // The current row's value of field i (a null QVariant without a current row).
    QVariant value(int field);
    QVariant valueAt(long row0, int field);

    // Adds a row of (column, value) pairs; it becomes the current row. Throws DbError.
    void addNew(const std::vector<std::pair<std::string, QVariant>>& values);
    // Changes the current row; throws ConcurrencyError when it changed since it was read.
    void update(const std::vector<std::pair<std::string, QVariant>>& values);
    // Deletes the current row; the next row becomes current (EOF after the last).
    void remove();

    // Positions (0-based, in the shown order) of the rows whose `column` equals `value` (the
    // database's text, compared character by character), found with an indexed search on a bound
    // value. Numeric when `numeric` (a value that is not a number matches nothing).
    std::vector<long> matching(std::string_view column, const QString& value, bool numeric);
    // The first row in the shown order whose `column` equals `value`: after the current row
    // (`direction` 1), before it searching backwards (-1), or from the first row (0). Its position
    // (0-based), or -1.
    long findFrom(int direction, std::string_view column, const QString& value, bool numeric);

private:
    struct Row {
        QVariant id;
        QVariant sortKey; // the sort column's value (null without a sort)
        std::vector<QVariant> values;
        std::vector<QVariant> checks; // what the row must still hold to be changed (PostgreSQL: as text)
    };
    struct Page {
        long first = 0;
        std::vector<Row> rows;
    };
    static constexpr long kPageRows = 128;
    static constexpr std::size_t kPagesKept = 4;

    QString selectList() const;
    QString idColumn() const;
    QString sortColumn() const;
    QString orderBy(bool reversed = false) const;
    // The rows strictly before (`before`) or after `row` in the shown order, as a condition.
    QString relativeTo(const Row& row, bool before, std::vector<QVariant>& binds) const;
    QString whereSame(const Row& row, std::vector<QVariant>& binds) const;
    Row readRow(QSqlQuery& q) const;
    std::optional<QVariant> matchValue(std::string_view column, const QString& value, bool numeric, QString& cmp);
    // The row at `position` (0-based, inside the count); reads its page when it is not held.
    Row* rowAt(long position);
    std::optional<Row> rowById(const QVariant& id);
    long positionOf(const Row& row);
    // Holds the page of `row`, which stands at `position` (0-based).
    void holdPageAround(const Row& row, long position);
    void recount();
    std::pair<qint64, qint64> stamp();
    // What positionOf learnt of the table's order no longer holds.
    void forgetPositions();

    Database& db_;
    std::string table_;
    SelectSpec select_;
    SortSpec asked_;   // the sort asked for
    SortSpec sort_;    // the sort the rows are read in: asked_, or none while its column is gone
    std::vector<std::string> missing_;
    std::vector<ColumnInfo> fields_;
    std::list<Page> pages_; // most recently used first
    long count_ = 0;
    long pos_ = -1;
    std::uint64_t generation_ = 0;
    std::pair<qint64, qint64> stamp_{-1, -1};
    // Positions found in the table's own order (rowid -> position), valid while the database's
    // stamp stays `anchorStamp_` (SQLite only).
    static constexpr std::size_t kAnchorsKept = 4096;
    std::map<qint64, long> anchors_;
    std::pair<qint64, qint64> anchorStamp_{-1, -1};
    bool countKnown_ = false;   // count_ holds for anchorStamp_
    // The table's rowids from first to last without a gap, for anchorStamp_ (empty: not so).
    bool spanKnown_ = false;
    std::pair<qint64, qint64> span_{0, -1};
};

// Finds a record: mode 1 the first match in the shown order (none: the last record becomes current),
// 2 the next after the current one, 3 the previous one (none: back to `startPosition`); modes 2 and 3
// need a current record. Field types 1 and 2 compare as numbers; others as the stored characters.
// True with the match current.
bool InDatabasetoFindData(int mode, Recordset& rs, std::string_view column, int typeCode, const QString& value,
                          long startPosition);

} // namespace dbm
