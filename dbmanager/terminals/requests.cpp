#include "dbmanager/terminals/requests.h"

#include "dbmanager/core/datetime.h"
#include "dbmanager/core/errors.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"
#include "platform/core/codepage.h"

#include <QSqlQuery>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace dbm {

namespace {

constexpr double kLongCap = 2147483646.0;

int digitOf(std::string_view s, std::size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0;
}

using platform::codepage::allAscii;

std::size_t chars(std::string_view s) {
    if (allAscii(s)) return s.size();
    std::size_t n = 0;
    for (std::size_t p = 0; p < s.size(); p += platform::codepage::charLen(s, p)) ++n;
    return n;
}

// A value a field takes: whole characters of the code page (a lone lead byte, or bytes the code
// page has no character for, are no value), at most `length` of them.
bool fits(std::string_view v, std::size_t length) {
    if (allAscii(v)) return v.size() <= length;   // most values: one look, not two
    return platform::codepage::isReadable(v) && chars(v) <= length;
}

// The leading number of a text: blanks, a sign, digits and one decimal point ("" is 0).
double leadingValue(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    {
        // Up to 15 digits and no point: the number is exact as a double, and strtod gives it too.
        std::size_t j = i;
        const bool negative = j < s.size() && s[j] == '-';
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
        long long n = 0;
        const std::size_t first = j;
        while (j < s.size() && j - first < 16 && s[j] >= '0' && s[j] <= '9') n = n * 10 + (s[j++] - '0');
        if (j - first <= 15 && (j == s.size() || (s[j] != '.' && (s[j] < '0' || s[j] > '9')))) {
            if (j == first) return 0.0;   // no digits: no number, not even a negative zero
            const double v = static_cast<double>(n);
            return negative ? -v : v;
        }
    }
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num += s[i++];
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') num += s[i];
        else if (s[i] == '.' && !point) {
            point = true;
            num += '.';
        } else break;
    }
    const double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// The digits of an integer, as toString() and "%lld" write them, appended to `out`.
void appendInteger(std::string& out, long long v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    out.append(b, static_cast<std::size_t>(r.ptr - b));   // by size: no iterator replace
}

std::string integerText(long long v) {
    std::string s;
    appendInteger(s, v);
    return s;
}

std::string numberText(double v) {
    char b[64];
    if (std::fabs(v) < 1e15 && v == std::floor(v)) {
        // A whole number, as "%.0f" writes it ("-0" for a negative zero).
        if (v == 0 && std::signbit(v)) return "-0";
        return integerText(static_cast<long long>(v));
    }
    std::snprintf(b, sizeof b, "%.15g", v);
    return b;
}

bool isIntegerColumn(const ColumnInfo& c) { return c.adoType == 2 || c.adoType == 3 || c.adoType == 20; }
bool isRealColumn(const ColumnInfo& c) { return c.adoType == 4 || c.adoType == 5 || c.adoType == 131; }

// A value an update or insert stores, as it is bound: an integer, a real or a UTF-8 text.
struct Stored {
    BoundValue::Kind kind = BoundValue::Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string text;
    BoundValue bound() const {
        switch (kind) {
        case BoundValue::Kind::Integer: return BoundValue::ofInteger(integer);
        case BoundValue::Kind::Real: return BoundValue::ofReal(real);
        case BoundValue::Kind::Text: return BoundValue::ofText(text);
        default: return BoundValue::ofNull();
        }
    }
};

// The code-page text `v` as its column's text value (the database's UTF-8).
Stored textValue(std::string_view v) {
    Stored s;
    s.kind = BoundValue::Kind::Text;
    s.text = platform::codepage::toUtf8(v);   // ASCII as it is, without a conversion
    return s;
}

// The value bound for its column; nothing when the column cannot take it.
std::optional<Stored> bindFor(const ColumnInfo& c, const std::string& v) {
    if (isIntegerColumn(c)) {
        if (v.empty() || v.size() > 20) return std::nullopt;
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(v.c_str(), &end, 10);
        if (!end || *end != '\0' || errno != 0 || v[0] == ' ') return std::nullopt;
        if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        Stored s;
        s.kind = BoundValue::Kind::Integer;
        s.integer = n;
        return s;
    }
    if (isRealColumn(c)) {
        errno = 0;
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        if (v.empty() || !end || *end != '\0' || errno != 0 || !std::isfinite(d) || v[0] == ' ') return std::nullopt;
        Stored s;
        s.kind = BoundValue::Kind::Real;
        s.real = d;
        return s;
    }
    return textValue(v);
}

std::string textOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return numberText(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong: return integerText(v.toLongLong());   // without a QString on the way
    default: return FromQ(v.toString());
    }
}

// Column i of the statement's row as textOf(value(i)) gives it, without Qt's types where the
// value is plain.
void appendText(const KeptQuery& q, int i, std::string& out) {
    using Kind = KeptQuery::Plain::Kind;
    const KeptQuery::Plain p = q.plain(i);
    switch (p.kind) {
    case Kind::Null: break;
    case Kind::Integer: appendInteger(out, p.integer); break;
    case Kind::Real: out += numberText(p.real); break;
    case Kind::Ascii: out += p.text; break;
    case Kind::Other: out += textOf(q.value(i)); break;
    }
}

// One column of a record as read: plain where it can be (on SQLite a null, an integer, a real or
// an ASCII text), else its QVariant. Its text and the value it binds are those of the QVariant
// the statement gives for it.
struct Cell {
    using Kind = KeptQuery::Plain::Kind;
    Kind kind = Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string text;   // Kind::Ascii
    QVariant other;     // Kind::Other

    void read(const KeptQuery& q, int i) {
        const KeptQuery::Plain p = q.plain(i);
        kind = p.kind;
        integer = p.integer;
        real = p.real;
        if (kind == Kind::Ascii) text.assign(p.text);
        else if (kind == Kind::Other) other = q.value(i);
    }
    bool isNull() const { return kind == Kind::Null || (kind == Kind::Other && (other.isNull() || !other.isValid())); }
    // textOf() of its QVariant ("" for a null).
    std::string shown() const {
        switch (kind) {
        case Kind::Null: return {};
        case Kind::Integer: return integerText(integer);
        case Kind::Real: return numberText(real);
        case Kind::Ascii: return text;
        case Kind::Other: break;
        }
        return textOf(other);
    }
    BoundValue bound() const {
        switch (kind) {
        case Kind::Null: return BoundValue::ofNull();
        case Kind::Integer: return BoundValue::ofInteger(integer);
        case Kind::Real: return BoundValue::ofReal(real);
        case Kind::Ascii: return BoundValue::ofText(text);
        case Kind::Other: break;
        }
        return BoundValue::ofVariant(other);
    }
};

// A kept statement is reset once its rows are read, so that it holds no read lock meanwhile.
struct KeptRun {
    KeptQuery& q;
    explicit KeptRun(KeptQuery& query) : q(query) {}
    ~KeptRun() { q.finish(); }
};

// A record as a write reads it: its id, its values and (PostgreSQL) their texts to check against.
struct Record {
    Cell id;
    std::vector<Cell> values, checks;   // checks: empty where they are the values (SQLite)
    const std::vector<Cell>& checked() const { return checks.empty() ? values : checks; }
};

// What every write to a lookup's table asks for again: the table's layout and the kept statement
// that finds a record by its key. Made once and used while the connection keeps both.
struct KeyPlan {
    const Database* db = nullptr;
    std::uint64_t epoch = 0;   // db's keptEpoch() when made
    Database::Columns layout;
    Database::KeptText* sql = nullptr;   // null: the key column is not found
    // The update or insert statement last used, for the columns it sets: found again without its
    // text's key while the columns are the same and nothing was let go.
    struct Write {
        std::vector<int> columns;
        bool returning = false;
        Database::KeptText* sql = nullptr;
        std::uint64_t epoch = 0;
    } update, insert;
    // The last write's record, values and statement values: their room kept from write to write.
    Record record;
    std::vector<std::pair<int, Stored>> sets;
    std::vector<BoundValue> binds;
    // Not while the key column is not found: no statement would run to see it come back.
    bool holds(const Database& d) const { return db == &d && epoch == d.keptEpoch() && d.cachingColumns() && sql; }
};

// One lookup table as the operations see it.
struct Table {
    const TemplateSnapshot& s;
    Database& db;
    const AtfLookupPropertyRecord& l;
    const AtfFormPropertyRecord& f;
    const Database::Columns layout;
    const std::vector<ColumnInfo>& cols;
    KeyPlan* plan;   // the layout and key statement, when a plan that holds gave them

    Table(const TemplateSnapshot& snapshot, Database& d, const AtfLookupPropertyRecord& lookup, const AtfFormPropertyRecord& form,
          KeyPlan* kept = nullptr)
        : s(snapshot), db(d), l(lookup), f(form), layout(kept ? kept->layout : d.sharedColumns(lookup.TableName)), cols(*layout),
          plan(kept) {
        if (cols.empty()) throw LayoutError(err::Database, "No table " + platform::codepage::toUtf8(lookup.TableName));
    }
    QString id() const { return db.engine() == Engine::SQLite ? QStringLiteral("rowid") : QStringLiteral("ctid"); }
    int find(const std::string& name) const {
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // The column of lookup field c; -1 when c is no field or its column is not found.
    int columnOf(int c) const {
        if (c < 1 || c > kFields) return -1;
        return find(s.Atf.MappedNamesInUse ? l.MappedName[c] : l.FieldName[c]);
    }
    // A name for the key of a kept text, with its length: no two lists of names meet.
    static void keyName(std::string& key, const std::string& n) {
        key += ' ';
        appendInteger(key, static_cast<long long>(n.size()));
        key += ':';
        key += n;
    }
    // The table's name and all its columns' names, for the key of a text built from them.
    void keyLayout(std::string& key) const {
        // Request after request asks for the same table's names: joined once per layout read.
        thread_local Database::Columns joinedLayout;
        thread_local std::string joinedTable, joined;
        if (layout != joinedLayout || joinedTable != l.TableName) {
            joined.clear();
            keyName(joined, l.TableName);
            joined += " |";
            for (const auto& c : cols) keyName(joined, c.name);
            joinedLayout = layout;
            joinedTable = l.TableName;
        }
        key += joined;
    }
    int dateColumn() const { return find(s.Atf.MappedNamesInUse ? l.DateColumn : s.DefaultDateColumnName); }
    int timeColumn() const { return find(s.Atf.MappedNamesInUse ? l.TimeColumn : s.DefaultTimeColumnName); }
    bool keyValid() const { return l.KeyField >= 1 && l.KeyField <= kFields && l.KeyField <= l.FieldCount; }

    using Row = Record;
    QString selectList() const {
        QStringList s;
        s << id();
        for (const auto& c : cols) s << db.quote(c.name);
        if (db.engine() == Engine::PostgreSQL)
            for (std::size_t i = 0; i < cols.size(); ++i)
                s << QStringLiteral("CAST(") + db.quote(cols[i].name) + QStringLiteral(" AS TEXT) AS \"dbm check %1\"").arg(i);
        return s.join(", ");
    }
    void read(KeptQuery& q, Row& r) const {
        r.id.read(q, 0);
        const std::size_t n = cols.size();
        r.values.resize(n);
        for (std::size_t i = 0; i < n; ++i) r.values[i].read(q, static_cast<int>(i + 1));
        if (db.engine() == Engine::PostgreSQL) {
            r.checks.resize(n);
            for (std::size_t i = 0; i < n; ++i) r.checks[i].read(q, static_cast<int>(n + i + 1));
        } else {
            r.checks.clear();
        }
    }
    // The first record in the shown order whose key column equals `key`, read into `row`; false
    // when there is none.
    bool findKey(std::string_view key, Row& row) const {
        return withKey(key, [&](KeptQuery& q) { read(q, row); });
    }
    // The kept statement that finds a record by its key column, in the shown order; null when the
    // key column is not found. `cast`: the key column is compared as text (PostgreSQL).
    Database::KeptText* keyStatement() const {
        const int k = columnOf(l.KeyField);
        if (k < 0) return nullptr;
        const int type = l.FieldType[l.KeyField];
        const auto& keyCol = cols[static_cast<std::size_t>(k)];
        const bool cast = type != 1 && type != 2 && db.engine() == Engine::PostgreSQL && keyCol.adoType != 202 &&
                          keyCol.adoType != 203 && keyCol.adoType != 130;
        const bool sorted = !l.SortOrder.empty() && find(l.SortOrder.column) >= 0;
        // The text follows from these names alone. Built in a buffer of the thread's: request after
        // request, only the look-up remains.
        thread_local std::string textKey;
        textKey = cast ? "key cast" : "key";
        keyName(textKey, keyCol.name);
        if (sorted) {
            textKey += l.SortOrder.descending ? " D" : " A";
            keyName(textKey, l.SortOrder.column);
        }
        keyLayout(textKey);
        return &db.keptText(textKey, [&] {
            QString cmp = db.quote(keyCol.name);
            if (cast) cmp = QStringLiteral("CAST(") + cmp + QStringLiteral(" AS TEXT)");
            QString order = QStringLiteral(" ORDER BY ");
            if (sorted)
                order += db.quote(l.TableName) + QLatin1Char('.') + db.quote(l.SortOrder.column) +
                         (l.SortOrder.descending ? " DESC, " : " ASC, ");
            order += id();
            return QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") + db.quote(l.TableName) +
                   QStringLiteral(" WHERE ") + cmp + QStringLiteral(" = ?") + order + QStringLiteral(" LIMIT 1");
        });
    }
    // Finds the record as findKey does and hands its statement, on the record, to `use`; false
    // when there is none.
    template <class Use>
    bool withKey(std::string_view key, Use&& use) const {
        return RunKey(db, plan ? plan->sql : keyStatement(), l.FieldType[l.KeyField], key, std::forward<Use>(use));
    }
    // Runs the key statement `sql` (of a key column of field type `type`) for `key`.
    template <class Use>
    static bool RunKey(Database& db, Database::KeptText* sql, int type, std::string_view key, Use&& use) {
        if (!sql || key.find('\0') != std::string_view::npos) return false; // no stored key holds a NUL
        KeptQuery* run = nullptr;
        if (type == 1 || type == 2) {
            const std::string text(key);
            errno = 0;
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            if (text.empty() || !end || *end != '\0' || errno != 0 || !std::isfinite(d) || text[0] == ' ') return false;
            run = &db.execKept(*sql, {d == std::floor(d) && std::fabs(d) < 9e15 ? QVariant(static_cast<qlonglong>(d)) : QVariant(d)});
        } else {
            // A text key goes to the database as its UTF-8 text, as a QString would bind it; ASCII
            // is its own UTF-8 in every code page, bound from the request's bytes as they are.
            run = allAscii(key) ? &db.execKeptText(*sql, key) : &db.execKeptText(*sql, platform::codepage::toUtf8(key));
        }
        KeptQuery& q = *run;
        KeptRun done(q);
        if (!q.next()) return false;
        use(q);
        return true;
    }
};

// The form's values cut from the data at the template delimiter (fields of data type 1-6 only),
// as views of the data.
using Values = std::array<std::string_view, kFields + 1>;
Values cutValues(const TemplateSnapshot& s, const AtfFormPropertyRecord& f, std::string_view data) {
    const unsigned char delimiter = static_cast<unsigned char>(s.delimiter());
    Values values{};
    std::size_t pos = 0;
    for (int j = 1; j <= f.FieldCount && j <= kFields; ++j) {
        const int type = f.DataType[j];
        if (type < 1 || type > 6) continue;
        if (pos > data.size()) continue;
        const std::size_t d = platform::codepage::findChar(data, static_cast<char>(delimiter), pos);
        if (d == std::string_view::npos) {
            values[j] = data.substr(pos);
            pos = data.size() + 1;
        } else {
            values[j] = data.substr(pos, d - pos);
            pos = d + 1;
        }
    }
    return values;
}

struct Operands {
    const AtfLookupPropertyRecord& l;
    const AtfFormPropertyRecord& f;
};

Operands operands(const TemplateSnapshot& s, int t, int n) {
    auto* l = s.lookup(t);
    auto* f = s.form(n);
    if (!l || !f) throw DbError(err::SubscriptOutOfRange, "No lookup " + std::to_string(t) + " or form " + std::to_string(n));
    return {*l, *f};
}

std::string rowText(const QVariant& id) { return FromQ(id.toString()); }
std::string rowText(const Cell& id) {
    switch (id.kind) {
    case Cell::Kind::Integer:
    case Cell::Kind::Ascii: return id.shown();
    case Cell::Kind::Other: return rowText(id.other);
    default: return rowText(id.bound().toVariant());
    }
}

// `plan` as it holds for a write to lookup l on `db`, made again when it no longer does; null when
// the connection does not keep the tables' layouts (each write reads them again).
KeyPlan* keyPlanFor(KeyPlan& plan, const TemplateSnapshot& s, Database& db, const Operands& p) {
    if (plan.holds(db)) return &plan;
    plan.db = nullptr;
    if (!db.cachingColumns()) return nullptr;
    Table table(s, db, p.l, p.f);
    plan.sql = table.keyStatement();
    plan.layout = table.layout;
    // Without its key column the layout is read again by the next write.
    if (!plan.sql) db.forgetColumns(p.l.TableName);
    plan.db = &db;
    plan.epoch = db.keptEpoch();   // after the look-ups above, which may renew it
    return plan.db == &db && plan.epoch == db.keptEpoch() ? &plan : nullptr;
}

// The checks of update and insert step 2-3: the values, the key's record (or none), or NG.
struct Checked {
    Values values;
    const Record* row = nullptr;   // the key's record: in the plan's room, or in `own`
    Record own;
    bool ok = false;
};

// `update`: an update's (the key must be there), else an insert's (the key must be new). A field
// whose value the write would store (an update's data types 1-5, an insert's 1-6), and the key's,
// must have its column: a write answered OK has stored every value it carries.
void checkValues(Table& table, std::string_view data, bool update, Checked& c) {
    const auto& f = table.f;
    const auto& l = table.l;
    c.values = cutValues(table.s, f, data);
    int last = 0;
    bool keySeen = false, columnMissing = false;
    for (int j = 1; j <= f.FieldCount && j <= kFields; ++j) {
        const int type = f.DataType[j];
        const int col = f.LookupField[j];
        if (type >= 1 && type <= 6 && col >= 1 && col <= kFields) {
            const std::string_view v = c.values[j];
            if (!fits(v, l.FieldLength[col])) return;
            if (col == l.KeyField) {
                if (v.empty() || !table.keyValid()) return;
                // No search on a column that is not there (its plan is not kept: the layout was
                // read under this write's lock).
                if (table.columnOf(col) < 0) return;
                keySeen = true;
                Record& room = table.plan ? table.plan->record : c.own;
                c.row = table.findKey(v, room) ? &room : nullptr;
                if (update != (c.row != nullptr)) return;
            } else if ((type <= 5 || !update) && table.columnOf(col) < 0) {
                // Refused once the key's look-up has run: that statement shows whether the layout
                // this was seen in still stands.
                columnMissing = true;
            }
        }
        if ((type >= 1 && type <= 6) || type == 9) last = j;
    }
    if (last != f.FieldCount || !keySeen || columnMissing) return;
    c.ok = true;
}

using Sets = std::vector<std::pair<int, Stored>>;   // column, value

void stamps(const Table& table, Sets& sets) {
    const auto& l = table.l;
    if (l.DateStamp >= 1 && l.DateStamp <= 12)
        if (int c = table.dateColumn(); c >= 0) sets.emplace_back(c, textValue(GetSystemDate(l.DateStamp)));
    if (l.TimeStamp >= 1 && l.TimeStamp <= 8)
        if (int c = table.timeColumn(); c >= 0) sets.emplace_back(c, textValue(GetSystemTime(l.TimeStamp)));
}

// The kept statement of a write that sets `sets`: the one `last` holds while it is still what
// `keyOf`/`build` would give, else the one for the key `keyOf` writes (and `last` then holds it).
template <class KeyOf, class Build>
Database::KeptText& writeStatement(Database& db, KeyPlan::Write* last, const Sets& sets, bool returning, KeyOf&& keyOf, Build&& build) {
    auto sameColumns = [&] {
        if (last->columns.size() != sets.size()) return false;
        for (std::size_t i = 0; i < sets.size(); ++i)
            if (last->columns[i] != sets[i].first) return false;
        return true;
    };
    if (last && last->sql && last->epoch == db.keptEpoch() && last->returning == returning && sameColumns()) return *last->sql;
    std::string key;
    keyOf(key);
    Database::KeptText& sql = db.keptText(key, std::forward<Build>(build));
    if (last) {
        last->columns.clear();
        for (const auto& set : sets) last->columns.push_back(set.first);
        last->returning = returning;
        last->sql = &sql;
        last->epoch = db.keptEpoch();   // after keptText, which may renew it
    }
    return sql;
}

void reportFailure(std::string_view procedure, int t, const std::exception& e) {
    // A terminal's failure never ends the program, not even during the start-up reload's relink.
    ReportAndGoOn("DataArrival", std::string(procedure) + "(" + std::to_string(t) + ")",
                  dynamic_cast<const RuntimeError*>(&e) ? static_cast<const RuntimeError&>(e).number() : err::Unknown,
                  e.what(), ErrorOrigin::Notice);
    // One statement's failure (a table another program dropped, a column it renamed) ends its
    // request alone: its savepoint is rolled back and the pass's other work commits. A connection
    // that no longer answers is closed, to be opened again at the next request.
    if (!CurrentDatabase().usable()) CloseCurrentDatabase();
}

// What one attempt of a write came to: OK, NG, or to be made again from the table's layout as it
// stands (the one it was made from was gone when it looked for the key).
enum class Attempt { Ok, Ng, Again };

// Whether the layouts that work on `db` was made from (its keptEpoch() then, `epoch`) are gone: a
// kept statement met a schema another program changed since (SQLite made it again, or it failed
// for a name that is gone). The work is made again from the tables as they stand. Inside a write's
// own transaction (SQLite holds the write lock) the key's look-up is the first statement to meet it.
bool layoutMoved(const Database* db, std::uint64_t epoch) { return db && db->keptEpoch() != epoch && db->isOpen(); }

// Checks a write's values against the table as it stands: the attempt's end when they cannot be
// written from this layout, nothing when they can.
std::optional<Attempt> checkAttempt(Table& table, std::uint64_t epoch, std::string_view data, bool update, Checked& c) {
    checkValues(table, data, update, c);
    if (layoutMoved(&table.db, epoch)) return Attempt::Again;
    if (!c.ok) return Attempt::Ng;
    return std::nullopt;
}

// The room a write's values go to: its plan's, kept between requests, or `own`; emptied.
Sets& setsOf(Table& table, Sets& own) {
    Sets& sets = table.plan ? table.plan->sets : own;
    sets.clear();
    return sets;
}

// One attempt of an update inside its begun operation, or ConcurrencyError. `newId`: the record's
// id as text.
Attempt updateOnce(Table& table, std::uint64_t epoch, std::string_view data, std::string& newId) {
    auto& db = table.db;
    Checked c;
    if (const auto early = checkAttempt(table, epoch, data, true, c)) return *early;
    const auto& f = table.f;
    const auto& l = table.l;
    Sets own;
    Sets& sets = setsOf(table, own);
    for (int j = 1; j <= f.FieldCount && j <= kFields; ++j) {
        const int type = f.DataType[j];
        const int cf = f.LookupField[j];
        const std::string_view v = c.values[j];
        if (type < 1 || type > 5 || v.empty()) continue;
        const int col = table.columnOf(cf);
        if (col < 0) continue;
        const auto& info = table.cols[static_cast<std::size_t>(col)];
        const Cell& current = c.row->values[static_cast<std::size_t>(col)];
        const std::string currentText = current.shown();   // "" for NULL
        std::string value(v);
        const int action = f.UpdateAction[j];
        if (action == 2 || action == 3) {
            double r = leadingValue(currentText) + (action == 2 ? 1 : -1) * leadingValue(v);
            if (action == 2) {
                const int len = l.FieldLength[cf];
                const double cap = len < 10 ? std::pow(10.0, len) - 1 : kLongCap;
                if (r > cap) r = cap;
            } else if (r < 0) {
                r = 0;
            }
            value = numberText(r);
        } else if (isIntegerColumn(info) && leadingValue(v) > kLongCap) {
            value = "2147483646";
        }
        auto bound = bindFor(info, value);
        if (!bound) return Attempt::Ng;
        if (current.isNull() || currentText != value) sets.emplace_back(col, std::move(*bound));
    }
    stamps(table, sets);
    if (!sets.empty()) {
        const bool sqlite = db.engine() == Engine::SQLite;
        // An update keeps SQLite's rowid unless it sets the key the rowid stands for; PostgreSQL
        // gives the row a new ctid each time.
        bool returning = !sqlite;
        for (const auto& set : sets) returning = returning || table.cols[static_cast<std::size_t>(set.first)].primaryKey;
        Database::KeptText& sql = writeStatement(
            db, table.plan ? &table.plan->update : nullptr, sets, returning,
            [&](std::string& key) {
                key = "update";
                for (const auto& set : sets) Table::keyName(key, table.cols[static_cast<std::size_t>(set.first)].name);
                key += returning ? " returning" : " -";
                table.keyLayout(key);
            },
            [&] {
                QStringList assigns;
                for (const auto& set : sets)
                    assigns << db.quote(table.cols[static_cast<std::size_t>(set.first)].name) + QStringLiteral(" = ?");
                QString where = QStringLiteral(" WHERE ") + table.id() + QStringLiteral(" = ?");
                for (const auto& col : table.cols) {
                    if (sqlite) where += QStringLiteral(" AND ") + db.quote(col.name) + QStringLiteral(" IS ?");
                    else
                        where += QStringLiteral(" AND CAST(") + db.quote(col.name) +
                                 QStringLiteral(" AS TEXT) IS NOT DISTINCT FROM CAST(? AS TEXT)");
                }
                return QStringLiteral("UPDATE ") + db.quote(l.TableName) + QStringLiteral(" SET ") + assigns.join(", ") +
                       where + (returning ? QStringLiteral(" RETURNING ") + table.id() : QString());
            });
        std::vector<BoundValue> ownBinds;
        std::vector<BoundValue>& binds = table.plan ? table.plan->binds : ownBinds;
        binds.clear();
        for (const auto& set : sets) binds.push_back(set.second.bound());
        binds.push_back(c.row->id.bound());
        for (const Cell& checked : c.row->checked()) binds.push_back(checked.bound());
        KeptQuery& q = db.execKept(sql, binds);
        KeptRun done(q);
        if (returning) {
            if (!q.next()) throw ConcurrencyError();
            newId = rowText(q.value(0));
        } else {
            if (db.changes() != 1) throw ConcurrencyError();
            newId = rowText(c.row->id);
        }
    } else {
        newId = rowText(c.row->id);
    }
    return Attempt::Ok;
}

// What a query of lookup t on form n needs of its table, worked out once for the table's layout
// and the template: the kept statement that finds the key, and which columns answer. A request
// then binds the key from its bytes and reads the answer off the row.
struct QueryPlan {
    const Database* db = nullptr;
    std::uint64_t epoch = 0;     // db's keptEpoch() when made
    Database::Columns layout;    // the columns `reply` counts in
    bool keyValid = false;
    Database::KeptText* sql = nullptr;   // null: the key column is not found
    struct Field {
        int column;       // of the statement's row (0 is the record's id); -1: no value
        bool delimiter;   // the delimiter follows
    };
    std::vector<Field> reply;

    // Still what a plan made now would be (the snapshot is the caller's to watch). Only while the
    // connection keeps the tables' layouts: without that, each request reads them again. Not
    // while the key column is not found: no statement would run to see it come back.
    bool holds(const Database& d) const {
        return db == &d && epoch == d.keptEpoch() && d.cachingColumns() && (sql || !keyValid);
    }

    void make(const TemplateSnapshot& s, Database& d, const AtfLookupPropertyRecord& l, const AtfFormPropertyRecord& f) {
        db = nullptr;
        Table table(s, d, l, f);
        keyValid = table.keyValid();
        sql = keyValid ? table.keyStatement() : nullptr;
        // Without its key column the layout is read again by the next request.
        if (keyValid && !sql) d.forgetColumns(l.TableName);
        reply.clear();
        for (int j = 1; j <= f.FieldCount && j <= kFields; ++j) {
            const int type = f.DataType[j];
            if (type < 1 || type > 6) continue;
            const int col = table.columnOf(f.LookupField[j]);
            if (col < 0) continue;
            reply.push_back({col + 1, j < f.FieldCount});
        }
        layout = table.layout;
        db = &d;
        epoch = d.keptEpoch();
    }
};

// How often a request is made again from a table's layout read anew, when the one it was made from
// turned out to be gone meanwhile (another program changed the table between two requests; again
// only if it changes it once more while the request is made again).
constexpr int kLayoutAttempts = 3;

// InDatabasetoQuery: the joined values appended to `out`; false when the query failed.
bool QueryInto(QueryPlan& plan, const TemplateSnapshot& s, int t, int n, std::string_view key, std::string& out, Touched& touched) {
    const std::size_t outStart = out.size();
    for (int attempt = 1;; ++attempt) {
        bool rowRead = false;
        Database* used = nullptr;
        std::uint64_t epoch = 0;
        try {
            auto p = operands(s, t, n);
            const auto& l = p.l;
            // A plan that holds was made on this connection, open on this template's database since:
            // opening it on another would have closed it first.
            Database* current = &CurrentDatabase();
            if (!plan.holds(*current) || !current->isOpen()) current = &OpenCurrentDatabase(s.Atf.ConnectionString);
            Database& db = *current;
            used = &db;
            epoch = db.keptEpoch();
            // On PostgreSQL a failed statement spoils its whole transaction: inside a pass's open one,
            // a query gets a savepoint of its own, as a write has.
            const bool savepoint = db.engine() == Engine::PostgreSQL && db.batchOpen();
            const char delimiter = s.delimiter();
            // The reply is read off the record while the statement holds it.
            auto reply = [&](KeptQuery& q) {
                for (const QueryPlan::Field& field : plan.reply) {
                    appendText(q, field.column, out);
                    if (field.delimiter) out += delimiter;
                }
                touched.row.clear();
                rowRead = true;
                appendText(q, 0, touched.row);
            };
            bool found = false;
            // SQLite: the layout is read in the pass's read transaction, on the schema its statements
            // then run on.
            if (savepoint) db.begin();
            else db.readInBatch();
            try {
                if (!plan.holds(db)) plan.make(s, db, l, p.f);
                epoch = plan.epoch;
                if (plan.keyValid && fits(key, l.FieldLength[l.KeyField]))
                    found = Table::RunKey(db, plan.sql, l.FieldType[l.KeyField], key, reply);
            } catch (...) {
                if (savepoint) db.rollback();
                throw;
            }
            if (savepoint) db.commit();
            if (layoutMoved(&db, epoch)) {
                // SQLite made the statement again for a changed schema: the plan's layout may be gone.
                if (attempt < kLayoutAttempts) {
                    out.resize(outStart);
                    touched.row.clear();
                    continue;
                }
                throw LayoutError(err::Database, "The table's layout changed while it was read");
            }
            if (!plan.keyValid || !found) {
                // No key column, a key longer than its field, or no record: the empty result.
                if (plan.keyValid && fits(key, l.FieldLength[l.KeyField])) touched = {Touch::None, {}};
                return true;
            }
            touched.touch = Touch::Row;
            return true;
        } catch (const std::exception& e) {
            if (rowRead) touched.row.clear();   // a failed query touches nothing
            out.resize(outStart);
            // A statement that failed for a name that is gone: asked again on the table as it stands.
            if (layoutMoved(used, epoch) && attempt < kLayoutAttempts) continue;
            reportFailure("InDatabasetoQuery", t, e);
            // The table as it stands has no record to answer with (it is gone, or lacks the names
            // the query needs): the empty result at once, as for a key that matches nothing.
            // Other failures (a lock, a lost connection) leave the terminal to ask again.
            if (dynamic_cast<const LayoutError*>(&e)) {
                touched = {Touch::Keep, {}};
                return true;
            }
            return false;
        }
    }
}

} // namespace

const AtfFormPropertyRecord* TemplateSnapshot::form(int n) const {
    return n >= 1 && n <= kForms ? &Form[static_cast<std::size_t>(n)] : nullptr;
}

const AtfLookupPropertyRecord* TemplateSnapshot::lookup(int t) const {
    return t >= 1 && t <= kLookups ? &Lookup[static_cast<std::size_t>(t)] : nullptr;
}

char TemplateSnapshot::delimiter() const { return DelimiterChars[Atf.AtfDelimiterIndex <= 4 ? Atf.AtfDelimiterIndex : 0]; }

std::shared_ptr<const TemplateSnapshot> TemplateSnapshot::FromModel() {
    auto s = std::make_shared<TemplateSnapshot>();
    s->Atf = M().Atf;
    s->Form = M().Form;
    s->Lookup = M().Lookup;
    s->DefaultDateColumnName = G().DefaultDateColumnName;
    s->DefaultTimeColumnName = G().DefaultTimeColumnName;
    return s;
}

bool TemplateSnapshot::matchesModel() const {
    return Atf == M().Atf && Form == M().Form && Lookup == M().Lookup && DefaultDateColumnName == G().DefaultDateColumnName &&
           DefaultTimeColumnName == G().DefaultTimeColumnName;
}

std::optional<std::string> InDatabasetoQuery(const TemplateSnapshot& s, int t, int n, std::string_view key, Touched& touched) {
    QueryPlan plan;
    std::string result;
    if (!QueryInto(plan, s, t, n, key, result, touched)) return std::nullopt;
    return result;
}

// A write (update or insert) to lookup t's table: `once(table, epoch, id)` makes one attempt inside
// the write's own operation, begun before the table's layout is taken. Made again, from the layout
// read anew, when the one it was made from turned out to be gone; an update whose record changed
// since it was read is made once more. True for OK (the new or touched record's id in `id`), false
// for NG.
template <class Once>
bool WriteWith(KeyPlan& plan, const TemplateSnapshot& s, int t, int n, const char* procedure, std::string& id, Once&& once) {
    int again = 1, concurrency = 0;
    for (;;) {
        Database* used = nullptr;
        std::uint64_t epoch = 0;
        try {
            auto p = operands(s, t, n);
            auto& db = OpenCurrentDatabase(s.Atf.ConnectionString);
            used = &db;
            epoch = db.keptEpoch();
            // SQLite takes the write lock here: no other program changes the layout until the commit.
            db.begin();
            Attempt r = Attempt::Ng;
            try {
                Table table(s, db, p.l, p.f, keyPlanFor(plan, s, db, p));
                epoch = db.keptEpoch();   // after the plan, which may renew it
                id.clear();
                r = once(table, epoch, id);
                if (r == Attempt::Ok) db.commit();
                else db.rollback();
            } catch (...) {
                db.rollback();
                throw;
            }
            if (r != Attempt::Again) return r == Attempt::Ok;
            if (++again > kLayoutAttempts) throw DbError(err::Database, "The table's layout changed while it was written");
        } catch (const ConcurrencyError& e) {
            if (++concurrency > 1) {   // one retry on a fresh read
                reportFailure(procedure, t, e);
                return false;
            }
        } catch (const std::exception& e) {
            // A statement that failed for a name that is gone: made again on the table as it stands.
            if (layoutMoved(used, epoch) && ++again <= kLayoutAttempts) continue;
            reportFailure(procedure, t, e);
            return false;
        }
    }
}

// True for OK, false for NG.
static bool UpdateWith(KeyPlan& plan, const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched) {
    std::string id;
    const bool ok = WriteWith(plan, s, t, n, "InDatabasetoUpdate", id,
                              [&](Table& table, std::uint64_t epoch, std::string& newId) { return updateOnce(table, epoch, data, newId); });
    if (ok) {
        touched.touch = Touch::Row;
        touched.row = std::move(id);
    }
    return ok;
}

// One attempt of an insert inside its begun operation.
static Attempt insertOnce(Table& table, std::uint64_t epoch, std::string_view data, std::string& id) {
    auto& db = table.db;
    Checked c;
    if (const auto early = checkAttempt(table, epoch, data, false, c)) return *early;
    const auto& f = table.f;
    const auto& l = table.l;
    Sets own;
    Sets& sets = setsOf(table, own);
    for (int j = 1; j <= f.FieldCount && j <= kFields; ++j) {
        const int type = f.DataType[j];
        const int cf = f.LookupField[j];
        if (type < 1 || type > 6) continue;
        const int col = table.columnOf(cf);
        if (col < 0) continue;
        const auto& info = table.cols[static_cast<std::size_t>(col)];
        const int ftype = l.FieldType[cf];
        std::string v(c.values[j]);
        if (v.empty()) {
            if (ftype != 1 && ftype != 2 && ftype != 4) continue; // text and letter stay empty
            v = "0";
        } else if ((ftype == 1 || ftype == 2) && f.UpdateAction[j] == 3) {
            v = "0";
        } else if (isIntegerColumn(info) && leadingValue(v) > kLongCap) {
            v = "2147483646";
        }
        auto bound = bindFor(info, v);
        if (!bound) return Attempt::Ng;
        sets.emplace_back(col, std::move(*bound));
    }
    stamps(table, sets);
    // SQLite tells the new row's rowid without a RETURNING clause (which costs a table of
    // its own per run).
    const bool sqlite = db.engine() == Engine::SQLite;
    Database::KeptText& sql = writeStatement(
        db, table.plan ? &table.plan->insert : nullptr, sets, !sqlite,
        [&](std::string& key) {
            key = sqlite ? "insert" : "insert returning";
            for (const auto& set : sets) Table::keyName(key, table.cols[static_cast<std::size_t>(set.first)].name);
            key += " |";
            Table::keyName(key, l.TableName);
        },
        [&] {
            QStringList names, marks;
            for (const auto& set : sets) {
                names << db.quote(table.cols[static_cast<std::size_t>(set.first)].name);
                marks << QStringLiteral("?");
            }
            QString text = QStringLiteral("INSERT INTO ") + db.quote(l.TableName);
            text += sets.empty() ? QStringLiteral(" DEFAULT VALUES")
                                 : QStringLiteral(" (") + names.join(", ") + QStringLiteral(") VALUES (") + marks.join(", ") + ")";
            if (!sqlite) text += QStringLiteral(" RETURNING ") + table.id();
            return text;
        });
    std::vector<BoundValue> ownBinds;
    std::vector<BoundValue>& binds = table.plan ? table.plan->binds : ownBinds;
    binds.clear();
    for (const auto& set : sets) binds.push_back(set.second.bound());
    {
        KeptQuery& q = db.execKept(sql, binds);
        KeptRun done(q);
        if (sqlite) {
            id = integerText(db.lastInsertRowid());
        } else if (q.next()) {
            id = rowText(q.value(0));
        } else {
            throw DbError(err::Database, "The new row was not returned");
        }
    } // finished before the commit
    return Attempt::Ok;
}

static bool InsertWith(KeyPlan& plan, const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched) {
    std::string id;
    const bool ok = WriteWith(plan, s, t, n, "InDatabasetoInsert", id,
                              [&](Table& table, std::uint64_t epoch, std::string& newId) { return insertOnce(table, epoch, data, newId); });
    if (!ok) return false;
    // In a sorted table the new record's place is taken as the last.
    const auto* l = s.lookup(t);
    if (l && l->SortOrder.empty()) {
        touched.touch = Touch::Row;
        touched.row = std::move(id);
    } else {
        touched = {Touch::Last, {}};
    }
    return true;
}

std::string InDatabasetoUpdate(const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched) {
    KeyPlan plan;
    return UpdateWith(plan, s, t, n, data, touched) ? "OK" : "NG";
}

std::string InDatabasetoInsert(const TemplateSnapshot& s, int t, int n, std::string_view data, Touched& touched) {
    KeyPlan plan;
    return InsertWith(plan, s, t, n, data, touched) ? "OK" : "NG";
}

struct RequestHandler::Plans {
    std::array<QueryPlan, (kLookups + 1) * (kForms + 1)> query;
    std::array<KeyPlan, kLookups + 1> key;   // the writes' of each lookup
    QueryPlan& of(int t, int n) { return query[static_cast<std::size_t>(t * (kForms + 1) + n)]; }
};

RequestHandler::RequestHandler() : plans_(std::make_unique<Plans>()) {}
RequestHandler::~RequestHandler() = default;

const RequestOutcome& RequestHandler::handle(const TemplateSnapshotPtr& snapshot, std::string_view request) {
    using Kind = RequestOutcome::Kind;
    RequestOutcome& o = outcome_;
    o.kind = Kind::Ignored;
    o.reply.clear();
    o.replyIfLost.clear();
    o.lookup = 0;
    o.touch = Touch::Keep;
    o.row.clear();
    o.refresh = false;
    o.rfRest = {};
    if (!snapshot) {
        // The work area is closed: answered from the request's own bytes.
        o.kind = Kind::Closed;
        if (!request.empty() && request[0] == 'Q') {
            o.reply = 'D';
            o.reply += request.substr(1, 2);
            o.reply += '\r';
        } else {
            o.reply = request.substr(0, 3);
            o.reply += "NG\r";
        }
        return o;
    }
    if (snapshot != last_) {
        // Another template, mapping or data link: statements made for the old one go.
        CurrentDatabase().forgetStatements();
        last_ = snapshot;
    }
    if (request.empty()) return o;
    const char letter = request[0];
    const std::string_view rest = request.substr(1);
    if (letter == 'Q') operation(*snapshot, Kind::Query, rest);
    else if (letter == 'U') operation(*snapshot, Kind::Update, rest);
    else if (letter == 'I') {
        const int t = digitOf(request, 1);
        if (t == 4) {
            o.kind = Kind::RFReading;
            o.rfRest = rest;
            return o;
        }
        operation(*snapshot, Kind::Insert, rest);
        o.refresh = t <= 3;
    }
    return o;
}

void RequestHandler::operation(const TemplateSnapshot& s, RequestOutcome::Kind kind, std::string_view rest) {
    using Kind = RequestOutcome::Kind;
    RequestOutcome& o = outcome_;
    o.refresh = true;
    const int t = digitOf(rest, 0), n = digitOf(rest, 1);
    const std::string_view data = rest.size() > 2 ? rest.substr(2) : std::string_view();
    const int title = kind == Kind::Query ? 434 : kind == Kind::Update ? 435 : 436;
    if (t == 4) return;
    auto refuse = [&](int text) { Notices().post({UiText(title), UiText(text)}); };
    if (t < 1 || t > 3 || n < 1 || n > 5) return refuse(438);
    if (!s.Atf.AtfLookupEnabled[static_cast<std::size_t>(t)] || s.Lookup[static_cast<std::size_t>(t)].TableName.empty())
        return refuse(439);
    if (data.empty()) return refuse(440);
    o.kind = kind;
    o.lookup = t;
    // A reply of its letter, the lookup's and the form's digits (1-3 and 1-5 here), then `rest`.
    auto reply = [&](std::string& out, char letter, std::string_view rest) {
        char b[8] = {letter, static_cast<char>('0' + t), static_cast<char>('0' + n)};
        const std::size_t size = 3 + rest.copy(b + 3, sizeof b - 3);
        out.clear();   // then append: assign() would check whether `b` lies within `out`
        out.append(b, size);
    };
    Touched touched{Touch::Keep, std::move(o.row)};   // its room, request after request
    switch (kind) {
    case Kind::Query:
        // The values are read off the row straight into the reply.
        reply(o.reply, 'D', {});
        if (QueryInto(plans_->of(t, n), s, t, n, data, o.reply, touched)) {
            o.reply += '\r';
        } else {
            o.reply.clear();
            o.kind = Kind::Ignored;
        }
        break;
    case Kind::Update:
    case Kind::Insert: {
        const char letter = kind == Kind::Update ? 'U' : 'I';
        KeyPlan& plan = plans_->key[static_cast<std::size_t>(t)];
        const bool ok = kind == Kind::Update ? UpdateWith(plan, s, t, n, data, touched) : InsertWith(plan, s, t, n, data, touched);
        reply(o.reply, letter, ok ? "OK\r" : "NG\r");
        if (ok) reply(o.replyIfLost, letter, "NG\r");
        break;
    }
    default: break;
    }
    o.touch = touched.touch;
    o.row = std::move(touched.row);
}

} // namespace dbm
