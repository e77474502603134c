#include "dbmanager/tables/recordset.h"

#include <QSqlRecord>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace dbm {

Recordset::Recordset(Database& db, std::string table, SelectSpec select, SortSpec sort)
    : db_(db), table_(std::move(table)), select_(std::move(select)), sort_(std::move(sort)) {
    requery();
}

QString Recordset::idColumn() const {
    return db_.engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid");
}

QString Recordset::selectColumns() const {
    QStringList cols;
    for (const auto& f : fields_) cols << db_.quote(f.name);
    // PostgreSQL: the values as text too, compared exactly when the row is changed.
    if (db_.engine() == Engine::PostgreSQL)
        for (std::size_t i = 0; i < fields_.size(); ++i)
            cols << QStringLiteral("CAST(") + db_.quote(fields_[i].name) + QStringLiteral(" AS TEXT) AS \"dbm check %1\"").arg(i);
    return cols.join(QStringLiteral(", "));
}

QString Recordset::orderBy() const {
    if (!sort_.empty())
        return QStringLiteral(" ORDER BY ") + db_.quote(table_) + QLatin1Char('.') + db_.quote(sort_.column) +
               (sort_.descending ? " DESC" : " ASC") +
               QStringLiteral(", ") + idColumn();
    return QStringLiteral(" ORDER BY ") + idColumn();
}

Recordset::Row Recordset::readRow(QSqlQuery& q) const {
    Row r;
    r.id = q.value(0);
    const std::size_t n = fields_.size();
    for (std::size_t i = 0; i < n; ++i) r.values.push_back(q.value(static_cast<int>(i + 1)));
    if (db_.engine() == Engine::PostgreSQL) {
        for (std::size_t i = 0; i < n; ++i) r.checks.push_back(q.value(static_cast<int>(n + i + 1)));
    } else {
        r.checks = r.values;
    }
    return r;
}

void Recordset::requery() {
    const auto all = db_.columns(table_);
    if (all.empty()) throw DbError(err::Database, "No table " + table_);
    fields_.clear();
    if (select_.empty() || select_.all) {
        fields_ = all;
    } else {
        for (const auto& c : select_.columns) {
            auto it = std::find_if(all.begin(), all.end(), [&](const ColumnInfo& i) { return i.name == c; });
            if (it == all.end()) throw DbError(err::Database, "No column " + c + " in " + table_);
            fields_.push_back(*it);
        }
    }
    if (!sort_.empty() && std::none_of(all.begin(), all.end(), [&](const ColumnInfo& i) { return i.name == sort_.column; }))
        throw DbError(err::Database, "No column " + sort_.column + " in " + table_);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + idColumn() + QStringLiteral(", ") + selectColumns() +
                           QStringLiteral(" FROM ") + db_.quote(table_) + orderBy());
    rows_.clear();
    while (q.next()) rows_.push_back(readRow(q));
    pos_ = rows_.empty() ? -1 : 0;
}

void Recordset::setSort(SortSpec sort) {
    sort_ = std::move(sort);
    requery();
}

void Recordset::setAbsolutePosition(long position) {
    if (position < 1) pos_ = -1;
    else if (position > recordCount()) pos_ = recordCount();
    else pos_ = position - 1;
}

bool Recordset::moveToId(const QVariant& id) {
    const QString want = id.toString();
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].id.toString() == want) {
            pos_ = static_cast<long>(r);
            return true;
        }
    return false;
}

QVariant Recordset::currentId() const { return hasCurrent() ? rows_[static_cast<std::size_t>(pos_)].id : QVariant(); }

int Recordset::fieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

QVariant Recordset::value(int field) const { return hasCurrent() ? valueAt(pos_, field) : QVariant(); }

QVariant Recordset::valueAt(long row, int field) const {
    if (row < 0 || row >= recordCount() || field < 0 || field >= static_cast<int>(fields_.size())) return {};
    return rows_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(field)];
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
    sql += QStringLiteral(" RETURNING ") + idColumn() + QStringLiteral(", ") + selectColumns();
    QSqlQuery q = db_.exec(sql, binds);
    if (!q.next()) throw DbError(err::Database, "The new row was not returned");
    rows_.push_back(readRow(q));
    pos_ = recordCount() - 1;
}

void Recordset::update(const std::vector<std::pair<std::string, QVariant>>& values) {
    if (!hasCurrent()) throw DbError(err::Database, "No current record");
    if (values.empty()) return;
    Row& row = rows_[static_cast<std::size_t>(pos_)];
    QStringList sets;
    std::vector<QVariant> binds;
    for (const auto& [c, v] : values) {
        sets << db_.quote(c) + QStringLiteral(" = ?");
        binds.push_back(v);
    }
    QString sql = QStringLiteral("UPDATE ") + db_.quote(table_) + QStringLiteral(" SET ") + sets.join(", ");
    sql += whereSame(row, binds);
    sql += QStringLiteral(" RETURNING ") + idColumn() + QStringLiteral(", ") + selectColumns();
    QSqlQuery q = db_.exec(sql, binds);
    if (!q.next()) throw ConcurrencyError();
    row = readRow(q);
}

void Recordset::remove() {
    if (!hasCurrent()) throw DbError(err::Database, "No current record");
    const Row& row = rows_[static_cast<std::size_t>(pos_)];
    std::vector<QVariant> binds;
    QString sql = QStringLiteral("DELETE FROM ") + db_.quote(table_) + whereSame(row, binds) +
                  QStringLiteral(" RETURNING ") + idColumn();
    QSqlQuery q = db_.exec(sql, binds);
    if (!q.next()) throw ConcurrencyError();
    rows_.erase(rows_.begin() + pos_);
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

std::vector<long> Recordset::matching(std::string_view column, std::string_view value, bool numeric) {
    QVariant bound;
    const int f = [&] {
        auto all = db_.columns(table_);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].name == column) return static_cast<int>(i);
        return -1;
    }();
    if (f < 0) throw DbError(err::Database, "No column " + std::string(column) + " in " + table_);
    if (numeric) {
        auto n = numberOf(value);
        if (!n) return {};
        bound = *n;
    } else {
        bound = ToQ(value);
    }
    QString cmp = db_.quote(column);
    if (!numeric && db_.engine() == Engine::PostgreSQL) {
        // A text key against a column of another type compares as text rather than failing.
        auto cols = db_.columns(table_);
        const int ado = cols[static_cast<std::size_t>(f)].adoType;
        if (ado != 202 && ado != 203 && ado != 130) cmp = QStringLiteral("CAST(") + cmp + QStringLiteral(" AS TEXT)");
    }
    QSqlQuery q = db_.exec(QStringLiteral("SELECT ") + idColumn() + QStringLiteral(" FROM ") + db_.quote(table_) +
                               QStringLiteral(" WHERE ") + cmp + QStringLiteral(" = ?"),
                           {bound});
    std::vector<QString> ids;
    while (q.next()) ids.push_back(q.value(0).toString());
    std::vector<long> positions;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const QString id = rows_[r].id.toString();
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) positions.push_back(static_cast<long>(r));
    }
    return positions;
}

bool InDatabasetoFindData(int mode, Recordset& rs, std::string_view column, int typeCode, std::string_view value,
                          long startPosition) {
    const bool numeric = typeCode == 1 || typeCode == 2;
    if (mode == 1) {
        if (rs.recordCount() == 0) return false;
        auto found = rs.matching(column, value, numeric);
        if (found.empty()) {
            rs.moveLast();
            return false;
        }
        rs.setAbsolutePosition(found.front() + 1);
        return true;
    }
    if (!rs.hasCurrent()) return false;
    if (mode != 2 && mode != 3) return true;
    const long here = rs.absolutePosition() - 1;
    auto found = rs.matching(column, value, numeric);
    if (mode == 2) {
        for (long p : found)
            if (p > here) {
                rs.setAbsolutePosition(p + 1);
                return true;
            }
    } else {
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if (*it < here) {
                rs.setAbsolutePosition(*it + 1);
                return true;
            }
    }
    rs.setAbsolutePosition(startPosition);
    return false;
}

} // namespace dbm
