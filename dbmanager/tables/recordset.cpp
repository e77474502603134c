#include "dbmanager/tables/recordset.h"

#include "platform/core/codepage.h"

#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace dbm {

namespace {
// Generations are unique across recordsets, so a view never mistakes a new one for the old.
std::atomic<std::uint64_t> nextGeneration{1};
} // namespace

Recordset::Recordset(Database& db, std::string table, SelectSpec select, SortSpec sort)
    : db_(db), table_(std::move(table)), select_(std::move(select)), asked_(std::move(sort)) {
    requery();
}

QString Recordset::idColumn() const {
    return db_.engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

QString Recordset::sortColumn() const { return db_.quote(table_) + QLatin1Char('.') + db_.quote(sort_.column); }

QString Recordset::selectList() const {
    QStringList cols;
    cols << idColumn();
    if (!sort_.empty()) cols << sortColumn();
    for (const auto& f : fields_) cols << db_.quote(f.name);
    // PostgreSQL: the values as text too, compared exactly when the row is changed.
    if (db_.engine() == Engine::PostgreSQL)
        for (std::size_t i = 0; i < fields_.size(); ++i)
            cols << QStringLiteral("CAST(") + db_.quote(fields_[i].name) + QStringLiteral(" AS TEXT) AS \"dbm check %1\"").arg(i);
    return cols.join(QStringLiteral(", "));
}

QString Recordset::orderBy(bool reversed) const {
    const char* idDirection = reversed ? " DESC" : " ASC";
    if (!sort_.empty())
        return QStringLiteral(" ORDER BY ") + sortColumn() + (sort_.descending != reversed ? " DESC" : " ASC") +
               QStringLiteral(", ") + idColumn() + idDirection;
    return QStringLiteral(" ORDER BY ") + idColumn() + idDirection;
}

QString Recordset::relativeTo(const Row& row, bool before, std::vector<QVariant>& binds) const {
    const QString id = idColumn();
    const QString idCmp = id + (before ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    if (sort_.empty()) {
        binds.push_back(row.id);
        return idCmp;
    }
    const QString col = sortColumn();
    const bool asc = !sort_.descending;
    // Where Nulls stand in the shown order: SQLite sorts them lowest, PostgreSQL highest.
    const bool nullsFirst = db_.engine() == Engine::SQLite ? asc : !asc;
    // Nulls are on the searched side of a non-Null value when they come first and we look
    // before it, or come last and we look after it.
    const bool nullsOnSide = nullsFirst == before;
    if (row.sortKey.isNull()) {
        binds.push_back(row.id);
        return nullsOnSide ? QStringLiteral("(") + col + QStringLiteral(" IS NULL AND ") + idCmp + QLatin1Char(')')
                           : QStringLiteral("(") + col + QStringLiteral(" IS NOT NULL OR ") + idCmp + QLatin1Char(')');
    }
    const bool less = asc == before;
    QString w = QStringLiteral("(") + col + (less ? QStringLiteral(" < ?") : QStringLiteral(" > ?")) + QStringLiteral(" OR (") +
                col + QStringLiteral(" = ? AND ") + idCmp + QLatin1Char(')');
    binds.push_back(row.sortKey);
    binds.push_back(row.sortKey);
    binds.push_back(row.id);
    if (nullsOnSide) w += QStringLiteral(" OR ") + col + QStringLiteral(" IS NULL");
    return w + QLatin1Char(')');
}

Recordset::Row Recordset::readRow(QSqlQuery& q) const {
    Row r;
    int i = 0;
    r.id = q.value(i++);
    if (!sort_.empty()) r.sortKey = q.value(i++);
    const std::size_t n = fields_.size();
    for (std::size_t f = 0; f < n; ++f) r.values.push_back(q.value(i++));
    if (db_.engine() == Engine::PostgreSQL) {
        for (std::size_t f = 0; f < n; ++f) r.checks.push_back(q.value(i++));
    } else {
        r.checks = r.values;
    }
    return r;
}

std::pair<qint64, qint64> Recordset::stamp() {
    if (db_.engine() != Engine::SQLite) return {-1, -1};
    QSqlQuery q = db_.exec(QStringLiteral("SELECT (SELECT data_version FROM pragma_data_version()), total_changes()"));
    if (!q.next()) return {-1, -1};
    return {q.value(0).toLongLong(), q.value(1).toLongLong()};
}

bool Recordset::changedSinceRead() {
    if (db_.engine() != Engine::SQLite || stamp_.first < 0) return true;
    return stamp() != stamp_;
}

void Recordset::recount() {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT count(*) FROM ") + db_.quote(table_));
    count_ = q.next() ? static_cast<long>(q.value(0).toLongLong()) : 0;
}

void Recordset::requery() {
    const auto all = db_.columns(table_);
    auto has = [&](const std::string& name) {
        return std::any_of(all.begin(), all.end(), [&](const ColumnInfo& i) { return i.name == name; });
    };
    std::vector<std::string> missing;
    std::vector<ColumnInfo> fields;
    if (select_.empty() || select_.all) {
        fields = all;
    } else {
        // A column another program renamed or dropped is left out: the grid shows the columns that
        // are there, and the column again once it is back.
        for (const auto& c : select_.columns) {
            auto it = std::find_if(all.begin(), all.end(), [&](const ColumnInfo& i) { return i.name == c; });
            if (it == all.end()) missing.push_back(c);
            else fields.push_back(*it);
        }
    }
    // Without its sort column the rows stand in the table's order until it is back.
    const bool sortGone = !asked_.empty() && !all.empty() && !has(asked_.column);
    if (sortGone) missing.push_back(asked_.column);
    if (all.empty()) {
        // The table itself is gone: no rows to show; the next requery looks again.
        fields_.clear();
        missing_.clear();
        count_ = 0;
        pos_ = -1;
        pages_.clear();
        forgetPositions();
        countKnown_ = false;
        anchorStamp_ = {-1, -1};
        generation_ = nextGeneration++;
        // Looked at again once something is written (SQLite; PostgreSQL at every requery).
        try {
            stamp_ = stamp();
        } catch (const DbError&) {
            stamp_ = {-1, -1};
        }
        throw DbError(err::Database, "No table " + platform::codepage::toUtf8(table_));
    }
    sort_ = sortGone ? SortSpec{} : asked_;
    missing_ = std::move(missing);
    fields_ = std::move(fields);
    // The stamp before the count: a write in between shows as a change at the next look.
    stamp_ = stamp();
    recount();
    pages_.clear();
    forgetPositions();
    // The count holds for the stamp when no write came in between: positions may be counted
    // from the end.
    countKnown_ = stamp_.first >= 0 && stamp() == stamp_;
    anchorStamp_ = countKnown_ ? stamp_ : std::pair<qint64, qint64>{-1, -1};
    generation_ = nextGeneration++;
    pos_ = count_ == 0 ? -1 : 0;
}

void Recordset::setSort(SortSpec sort) {
    asked_ = std::move(sort);
    requery();
}

void Recordset::setAbsolutePosition(long position) {
    if (position < 1) pos_ = -1;
    else if (position > recordCount()) pos_ = recordCount();
    else pos_ = position - 1;
}

Recordset::Row* Recordset::rowAt(long position) {
    if (position < 0 || position >= count_) return nullptr;
    const long first = position - position % kPageRows;
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->first != first) continue;
        pages_.splice(pages_.begin(), pages_, it);
        const auto at = static_cast<std::size_t>(position - first);
        return at < pages_.front().rows.size() ? &pages_.front().rows[at] : nullptr;
    }
    Page page;
    page.first = first;
    std::vector<QVariant> binds;
    QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_);
    // Reading on from the page before goes by its last row rather than skipping rows one by one.
    auto previous = std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) {
        return p.first == first - kPageRows && static_cast<long>(p.rows.size()) == kPageRows;
    });
    // So does reading back from the page after (the page before it is always whole).
    auto next = previous != pages_.end() ? pages_.end() : std::find_if(pages_.begin(), pages_.end(), [&](const Page& p) {
        return p.first == first + kPageRows && !p.rows.empty();
    });
    if (previous != pages_.end()) sql += QStringLiteral(" WHERE ") + relativeTo(previous->rows.back(), false, binds);
    else if (next != pages_.end()) sql += QStringLiteral(" WHERE ") + relativeTo(next->rows.front(), true, binds);
    sql += orderBy(next != pages_.end()) + QStringLiteral(" LIMIT %1").arg(kPageRows);
    if (previous == pages_.end() && next == pages_.end() && first > 0) sql += QStringLiteral(" OFFSET %1").arg(first);
    {
        QSqlQuery q = db_.exec(sql, binds);
        while (q.next()) page.rows.push_back(readRow(q));
    }
    if (next != pages_.end()) {
        std::reverse(page.rows.begin(), page.rows.end());
        if (static_cast<long>(page.rows.size()) != kPageRows) {
            // Rows went since the page after was read: this page is read by its place instead.
            page.rows.clear();
            QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                                   orderBy() + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageRows).arg(first));
            while (q.next()) page.rows.push_back(readRow(q));
        }
    }
    pages_.push_front(std::move(page));
    if (pages_.size() > kPagesKept) pages_.pop_back();
    const auto at = static_cast<std::size_t>(position - first);
    return at < pages_.front().rows.size() ? &pages_.front().rows[at] : nullptr;
}

std::optional<Recordset::Row> Recordset::rowById(const QVariant& id) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                               QStringLiteral(" WHERE ") + idColumn() + QStringLiteral(" = ?"),
                           {id});
    if (!q.next()) return std::nullopt;
    return readRow(q);
}

long Recordset::positionOf(const Row& row) {
    bool integral = false;
    const qint64 id = sort_.empty() && db_.engine() == Engine::SQLite ? row.id.toLongLong(&integral) : 0;
    auto rowsBefore = [&] {
        std::vector<QVariant> binds;
        QSqlQuery q = db_.exec(QStringLiteral("SELECT count(*) FROM ") + db_.quote(table_) + QStringLiteral(" WHERE ") +
                                   relativeTo(row, true, binds),
                               binds);
        return q.next() ? static_cast<long>(q.value(0).toLongLong()) : 0L;
    };
    if (!integral) return rowsBefore();
    // In the table's own order a position is the count of the rowids below. While nothing is
    // written, it is counted from the nearest row whose position is known (or from the end of
    // the rows counted), rather than over every row before it each time.
    const auto before = stamp();
    if (before != anchorStamp_ || before.first < 0 || anchors_.size() >= kAnchorsKept) {
        forgetPositions();
        anchorStamp_ = before;
    }
    if (const auto hit = anchors_.find(id); hit != anchors_.end()) return hit->second;
    // A table whose rowids have no gap (none of its rows went, or only its first or last ones):
    // a position is the distance from the first rowid, with nothing to count.
    if (!spanKnown_) {
        spanKnown_ = true;
        span_ = {0, -1};
        // Each on its own, so that each reads only what it needs: the pages' row counts, the ends.
        const QString from = QStringLiteral(" FROM ") + db_.quote(table_) + QStringLiteral(")");
        QSqlQuery q = db_.exec(QStringLiteral("SELECT (SELECT count(*)") + from + QStringLiteral(", (SELECT min(rowid)") + from +
                               QStringLiteral(", (SELECT max(rowid)") + from);
        if (q.next() && !q.value(1).isNull()) {
            const qint64 rows = q.value(0).toLongLong(), first = q.value(1).toLongLong(), last = q.value(2).toLongLong();
            // Unsigned: rowids at both ends of their range do not overflow.
            if (static_cast<quint64>(last) - static_cast<quint64>(first) + 1 == static_cast<quint64>(rows)) span_ = {first, last};
        }
    }
    if (id >= span_.first && id <= span_.second) {
        if (stamp() == before) return static_cast<long>(id - span_.first);
        forgetPositions();
        anchorStamp_ = {-1, -1};
        return rowsBefore();
    }
    const QString count = QStringLiteral("SELECT count(*) FROM ") + db_.quote(table_) + QStringLiteral(" WHERE rowid ");
    auto rowsWhere = [&](const QString& where, std::vector<QVariant> binds) {
        QSqlQuery q = db_.exec(count + where, binds);
        return q.next() ? static_cast<long>(q.value(0).toLongLong()) : 0L;
    };
    const auto above = anchors_.upper_bound(id);
    const auto below = above == anchors_.begin() ? anchors_.end() : std::prev(above);
    // How far each way is in rowids: the rows between are at most as many. Unsigned: rowids far
    // apart (at both ends of their range) do not overflow.
    auto apart = [](qint64 from, qint64 to) { return static_cast<quint64>(to) - static_cast<quint64>(from); };
    const quint64 down = below != anchors_.end() ? apart(below->first, id) : id > 0 ? static_cast<quint64>(id) : 0;
    std::optional<quint64> up;
    if (above != anchors_.end()) {
        up = apart(id, above->first);
    } else if (countKnown_) {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT max(rowid) FROM ") + db_.quote(table_));
        if (q.next() && !q.value(0).isNull() && q.value(0).toLongLong() >= id) up = apart(id, q.value(0).toLongLong());
    }
    long position = 0;
    if (up && *up < down) {
        // Rows before a known place: the rows before `id`, and those from `id` up to that place.
        position = above != anchors_.end()
                       ? above->second - rowsWhere(QStringLiteral(">= ? AND rowid < ?"), {QVariant(id), QVariant(above->first)})
                       : count_ - rowsWhere(QStringLiteral(">= ?"), {QVariant(id)});
    } else {
        position = below != anchors_.end()
                       ? below->second + rowsWhere(QStringLiteral(">= ? AND rowid < ?"), {QVariant(below->first), QVariant(id)})
                       : rowsWhere(QStringLiteral("< ?"), {QVariant(id)});
    }
    // A write between the stamp and the counts: counted as a whole instead.
    if (stamp() != before) {
        forgetPositions();
        anchorStamp_ = {-1, -1};
        return rowsBefore();
    }
    anchors_.emplace(id, position);
    return position;
}

void Recordset::forgetPositions() {
    anchors_.clear();
    countKnown_ = false;
    spanKnown_ = false;
}

bool Recordset::moveToId(const QVariant& id) {
    const QString want = id.toString();
    for (const auto& page : pages_)
        for (std::size_t r = 0; r < page.rows.size(); ++r)
            if (page.rows[r].id.toString() == want) {
                pos_ = page.first + static_cast<long>(r);
                return true;
            }
    auto row = rowById(id);
    if (!row) return false;
    const long p = positionOf(*row);
    if (p >= count_) {
        // Rows came since the count: count again so that the row has its place.
        recount();
        pages_.clear();
        generation_ = nextGeneration++;
    }
    pos_ = std::min(p, count_ - 1);
    if (pos_ == p) holdPageAround(*row, p);
    return true;
}

void Recordset::holdPageAround(const Row& row, long position) {
    // The rows beside it by their order from the row itself: reading the page by its offset would
    // step over every row before it once more, which the count has just done.
    Page page;
    page.first = position - position % kPageRows;
    const long before = position - page.first;
    if (before > 0) {
        std::vector<QVariant> binds;
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                                   QStringLiteral(" WHERE ") + relativeTo(row, true, binds) + orderBy(true) +
                                   QStringLiteral(" LIMIT %1").arg(before),
                               binds);
        while (q.next()) page.rows.push_back(readRow(q));
        // Written to since the count: the rows no longer stand where it put them.
        if (static_cast<long>(page.rows.size()) != before) return;
        std::reverse(page.rows.begin(), page.rows.end());
    }
    page.rows.push_back(row);
    if (const long after = std::min(kPageRows, count_ - page.first) - before - 1; after > 0) {
        std::vector<QVariant> binds;
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                                   QStringLiteral(" WHERE ") + relativeTo(row, false, binds) + orderBy() +
                                   QStringLiteral(" LIMIT %1").arg(after),
                               binds);
        while (q.next()) page.rows.push_back(readRow(q));
        if (static_cast<long>(page.rows.size()) != before + 1 + after) return;
    }
    pages_.remove_if([&](const Page& p) { return p.first == page.first; });
    pages_.push_front(std::move(page));
    if (pages_.size() > kPagesKept) pages_.pop_back();
}

QVariant Recordset::currentId() {
    const Row* r = hasCurrent() ? rowAt(pos_) : nullptr;
    return r ? r->id : QVariant();
}

int Recordset::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

QVariant Recordset::value(int field) { return hasCurrent() ? valueAt(pos_, field) : QVariant(); }

QVariant Recordset::valueAt(long row, int field) {
    if (field < 0 || field >= static_cast<int>(fields_.size())) return {};
    const Row* r = rowAt(row);
    return r ? r->values[static_cast<std::size_t>(field)] : QVariant();
}

QString Recordset::whereSame(const Row& row, std::vector<QVariant>& binds) const {
    QString w = QStringLiteral(" WHERE ") + idColumn() + QStringLiteral(" = ?");
    binds.push_back(row.id);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (db_.engine() == Engine::SQLite)
            w += QStringLiteral(" AND ") + db_.quote(fields_[i].name) + QStringLiteral(" IS ?");
        else
            w += QStringLiteral(" AND CAST(") + db_.quote(fields_[i].name) +
                 QStringLiteral(" AS TEXT) IS NOT DISTINCT FROM CAST(? AS TEXT)");
        binds.push_back(row.checks[i]);
    }
    return w;
}

void Recordset::addNew(const std::vector<std::pair<std::string, QVariant>>& values) {
    QStringList cols, marks;
    std::vector<QVariant> binds;
    for (const auto& [c, v] : values) {
        cols << db_.quote(c);
        marks << QStringLiteral("?");
        binds.push_back(v);
    }
    QString sql = QStringLiteral("INSERT INTO ") + db_.quote(table_);
    sql += values.empty() ? QStringLiteral(" DEFAULT VALUES")
                          : QStringLiteral(" (") + cols.join(", ") + QStringLiteral(") VALUES (") + marks.join(", ") + ")";
    sql += QStringLiteral(" RETURNING ") + selectList();
    Row row;
    {
        QSqlQuery q = db_.exec(sql, binds);
        if (!q.next()) throw DbError(err::Database, "The new row was not returned");
        row = readRow(q);
    }
    recount();
    pages_.clear();
    generation_ = nextGeneration++;
    pos_ = std::min(positionOf(row), count_ - 1);
}

void Recordset::update(const std::vector<std::pair<std::string, QVariant>>& values) {
    Row* row = hasCurrent() ? rowAt(pos_) : nullptr;
    if (!row) throw DbError(err::Database, "No current record");
    if (values.empty()) return;
    QStringList sets;
    std::vector<QVariant> binds;
    for (const auto& [c, v] : values) {
        sets << db_.quote(c) + QStringLiteral(" = ?");
        binds.push_back(v);
    }
    QString sql = QStringLiteral("UPDATE ") + db_.quote(table_) + QStringLiteral(" SET ") + sets.join(", ");
    sql += whereSame(*row, binds);
    sql += QStringLiteral(" RETURNING ") + selectList();
    QSqlQuery q = db_.exec(sql, binds);
    if (!q.next()) throw ConcurrencyError();
    // The row keeps its place until the next requery, as the rows read did.
    *row = readRow(q);
    generation_ = nextGeneration++;
}

void Recordset::remove() {
    const Row* row = hasCurrent() ? rowAt(pos_) : nullptr;
    if (!row) throw DbError(err::Database, "No current record");
    std::vector<QVariant> binds;
    QString sql = QStringLiteral("DELETE FROM ") + db_.quote(table_) + whereSame(*row, binds) +
                  QStringLiteral(" RETURNING ") + idColumn();
    {
        QSqlQuery q = db_.exec(sql, binds);
        if (!q.next()) throw ConcurrencyError();
    }
    // The rows after it move up one place.
    count_ = std::max(0L, count_ - 1);
    pages_.clear();
    generation_ = nextGeneration++;
}

namespace {
// The value as a number, or nothing (a text that is not a whole decimal number).
std::optional<QVariant> numberOf(std::string_view v) {
    if (v.empty()) return std::nullopt;
    std::string s(v);
    bool integral = s.find_first_of(".eE") == std::string::npos;
    errno = 0;
    char* end = nullptr;
    if (integral) {
        long long n = std::strtoll(s.c_str(), &end, 10);
        if (end && *end == '\0' && errno == 0) return QVariant(static_cast<qlonglong>(n));
    }
    errno = 0;
    double d = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || errno != 0 || !std::isfinite(d) || std::isspace(static_cast<unsigned char>(s[0])))
        return std::nullopt;
    return QVariant(d);
}
} // namespace

std::optional<QVariant> Recordset::matchValue(std::string_view column, const QString& value, bool numeric, QString& cmp) {
    const auto cols = db_.columns(table_);
    auto it = std::find_if(cols.begin(), cols.end(), [&](const ColumnInfo& c) { return c.name == column; });
    if (it == cols.end()) throw DbError(err::Database, "No column " + platform::codepage::toUtf8(column) + " in " + platform::codepage::toUtf8(table_));
    cmp = db_.quote(column);
    if (numeric) return numberOf(value.toStdString());
    // A text key against a column of another type compares as text rather than failing.
    if (db_.engine() == Engine::PostgreSQL && it->adoType != 202 && it->adoType != 203 && it->adoType != 130)
        cmp = QStringLiteral("CAST(") + cmp + QStringLiteral(" AS TEXT)");
    return QVariant(value);
}

std::vector<long> Recordset::matching(std::string_view column, const QString& value, bool numeric) {
    QString cmp;
    const auto bound = matchValue(column, value, numeric, cmp);
    if (!bound) return {};
    std::vector<Row> found;
    {
        QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                                   QStringLiteral(" WHERE ") + cmp + QStringLiteral(" = ?") + orderBy(),
                               {*bound});
        while (q.next()) found.push_back(readRow(q));
    }
    std::vector<long> positions;
    for (const Row& r : found) positions.push_back(positionOf(r));
    return positions;
}

long Recordset::findFrom(int direction, std::string_view column, const QString& value, bool numeric) {
    QString cmp;
    const auto bound = matchValue(column, value, numeric, cmp);
    if (!bound) return -1;
    std::vector<QVariant> binds{*bound};
    QString sql = QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db_.quote(table_) +
                  QStringLiteral(" WHERE ") + cmp + QStringLiteral(" = ?");
    if (direction != 0) {
        const Row* here = hasCurrent() ? rowAt(pos_) : nullptr;
        if (!here) return -1;
        const Row copy = *here;
        sql += QStringLiteral(" AND ") + relativeTo(copy, direction < 0, binds);
    }
    sql += orderBy(direction < 0) + QStringLiteral(" LIMIT 1");
    std::optional<Row> row;
    {
        QSqlQuery q = db_.exec(sql, binds);
        if (q.next()) row = readRow(q);
    }
    if (!row) return -1;
    const long p = positionOf(*row);
    return p < count_ ? p : -1;
}

bool InDatabasetoFindData(int mode, Recordset& rs, std::string_view column, int typeCode, const QString& value,
                          long startPosition) {
    const bool numeric = typeCode == 1 || typeCode == 2;
    if (mode == 1) {
        if (rs.recordCount() == 0) return false;
        const long p = rs.findFrom(0, column, value, numeric);
        if (p < 0) {
            rs.moveLast();
            return false;
        }
        rs.setAbsolutePosition(p + 1);
        return true;
    }
    if (!rs.hasCurrent()) return false;
    if (mode != 2 && mode != 3) return true;
    const long p = rs.findFrom(mode == 2 ? 1 : -1, column, value, numeric);
    if (p >= 0) {
        rs.setAbsolutePosition(p + 1);
        return true;
    }
    rs.setAbsolutePosition(startPosition);
    return false;
}

} // namespace dbm
