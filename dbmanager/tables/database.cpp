#include "dbmanager/tables/database.h"

#include "dbmanager/core/startup.h"
#include "platform/core/codepage.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

namespace dbm {

namespace {
std::string& sessionPassword() {
    static std::string p;
    return p;
}
std::atomic<int> busyTimeoutMs{5000};

std::string upper(std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string errorText(const QSqlError& e) { return e.text().toStdString(); }
} // namespace

QString ToQ(std::string_view ansi) { return QString::fromStdString(platform::codepage::toUtf8(ansi)); }
std::string FromQ(const QString& s) { return platform::codepage::fromUtf8(s.toStdString()); }
std::string ShownText(const QString& s) { return s.toStdString(); }
std::string ShownCellText(const QVariant& v) { return v.isNull() ? std::string() : ShownText(v.toString()); }

std::optional<ConnectionSpec> ParseConnectionString(std::string_view s) {
    ConnectionSpec spec;
    std::string provider;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        std::size_t end = s.find(';', pos);
        if (end == std::string_view::npos) end = s.size();
        std::string_view part = s.substr(pos, end - pos);
        pos = end + 1;
        auto eq = part.find('=');
        if (eq == std::string_view::npos) continue;
        // A key may follow blanks after the ";" but is spelt without blanks before its "=".
        std::string_view rawKey = part.substr(0, eq);
        while (!rawKey.empty() && std::isspace(static_cast<unsigned char>(rawKey.front()))) rawKey.remove_prefix(1);
        const std::string key = upper(rawKey);
        const std::string value(part.substr(eq + 1));
        if (key == "PROVIDER") provider = upper(trim(value));
        else if (key == "DATA SOURCE") spec.dataSource = value;
        else if (key == "HOST") spec.host = trim(value);
        else if (key == "DATABASE") spec.database = trim(value);
        else if (key == "USER ID") spec.user = trim(value);
        else if (key == "PORT") {
            try {
                spec.port = std::stoi(trim(value));
            } catch (...) {
                return std::nullopt;
            }
            if (spec.port < 1 || spec.port > 65535) return std::nullopt;
        }
    }
    if (provider == "SQLITE") {
        if (spec.dataSource.empty()) return std::nullopt;
        spec.engine = Engine::SQLite;
        return spec;
    }
    if (provider == "POSTGRESQL") {
        if (spec.database.empty()) return std::nullopt;
        spec.engine = Engine::PostgreSQL;
        return spec;
    }
    return std::nullopt;
}

std::string SqliteConnectionString(const std::filesystem::path& file) {
    return "Provider=SQLite;Data Source=" + std::filesystem::absolute(file).string();
}

std::string PostgresConnectionString(const ConnectionSpec& s) {
    return "Provider=PostgreSQL;Host=" + s.host + ";Port=" + std::to_string(s.port) + ";Database=" + s.database +
           ";User ID=" + s.user;
}

bool CheckConnectionString(std::string_view s) {
    return upper(s).find("PROVIDER=") != std::string::npos && ParseConnectionString(s).has_value();
}

bool CheckDatabaseFile(std::string_view s) {
    const std::string u = upper(s);
    const auto at = u.find("DATA SOURCE=");
    if (at == std::string::npos) return false;
    const std::size_t from = at + 12;
    std::size_t end = s.find(';', from);
    if (end == std::string_view::npos) end = s.size();
    const std::string path(s.substr(from, end - from));
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void SetSessionPassword(std::string password) { sessionPassword() = std::move(password); }

int AdoTypeOfDeclared(std::string_view declared) {
    std::string t = upper(declared);
    if (auto p = t.find('('); p != std::string::npos) t = t.substr(0, p);
    t = trim(t);
    // Collapse inner runs of blanks ("DOUBLE  PRECISION").
    std::string c;
    for (char ch : t) {
        if (ch == ' ' && !c.empty() && c.back() == ' ') continue;
        c += ch;
    }
    static const std::pair<const char*, int> table[] = {
        {"INT", 3}, {"INTEGER", 3}, {"INT4", 3}, {"SMALLINT", 2}, {"INT2", 2}, {"BIGINT", 20}, {"INT8", 20},
        {"REAL", 4}, {"FLOAT4", 4}, {"DOUBLE", 5}, {"DOUBLE PRECISION", 5}, {"FLOAT", 5}, {"FLOAT8", 5},
        {"NUMERIC", 131}, {"DECIMAL", 131}, {"BOOLEAN", 11}, {"BOOL", 11}, {"CHAR", 130}, {"CHARACTER", 130},
        {"BPCHAR", 130}, {"NCHAR", 130}, {"VARCHAR", 202}, {"CHARACTER VARYING", 202}, {"NVARCHAR", 202},
        {"TEXT", 203}, {"DATE", 133}, {"TIME", 134}, {"TIMESTAMP", 135}, {"DATETIME", 135}, {"BLOB", 205},
        {"BYTEA", 205},
    };
    for (const auto& [name, code] : table)
        if (c == name) return code;
    return 132;
}

void Database::SetBusyTimeoutMs(int ms) { busyTimeoutMs = ms; }

Database::Database() {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("dbm-%1").arg(++counter);
    renewEpoch();
}

void Database::renewEpoch() {
    static std::atomic<std::uint64_t> epochs{0};
    keptEpoch_ = epochs.fetch_add(1, std::memory_order_relaxed) + 1;
}

Database::~Database() { close(); }

bool Database::open(std::string_view connectionString, std::string* error, bool mustExist) {
    auto spec = ParseConnectionString(connectionString);
    if (!spec) {
        if (error) *error = "Not a connection string of SQLite or PostgreSQL";
        return false;
    }
    return open(*spec, error, mustExist);
}

bool Database::open(const ConnectionSpec& spec, std::string* error, bool mustExist) {
    close();
    engine_ = spec.engine;
    spec_ = spec;
    if (spec.engine == Engine::SQLite) {
        std::error_code ec;
        // The connection string names the file as the file system does (UTF-8).
        if (mustExist && !std::filesystem::is_regular_file(platform::codepage::pathFromText(spec.dataSource), ec)) {
            if (error) *error = "No database file " + spec.dataSource;
            return false;
        }
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(QString::fromStdString(spec.dataSource));
        db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs.load()));
    } else {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db_.setHostName(QString::fromStdString(spec.host));
        db_.setPort(spec.port);
        db_.setDatabaseName(QString::fromStdString(spec.database));
        db_.setUserName(QString::fromStdString(spec.user));
        const std::string& password = spec.password ? *spec.password : sessionPassword();
        if (!password.empty()) db_.setPassword(QString::fromStdString(password));
        db_.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db_.open()) {
        if (error) *error = errorText(db_.lastError());
        close();
        return false;
    }
    if (engine_ == Engine::SQLite) {
        const QVariant h = db_.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) raw_ = *static_cast<sqlite3* const*>(h.constData());
        if (!raw_) {
            if (error) *error = "The SQLite driver gives no connection handle";
            close();
            return false;
        }
    }
    try {
        if (engine_ == Engine::SQLite) {
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            // A commit that a terminal is told of must survive a power loss.
            exec(QStringLiteral("PRAGMA synchronous=FULL"));
            exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs.load()));
        }
    } catch (const DbError& e) {
        if (error) *error = e.what();
        close();
        return false;
    }
    return true;
}

void Database::close() {
    kept_.clear();   // before the connection goes
    ++keptGeneration_;
    renewEpoch();
    raw_ = nullptr;
    layoutChanged_ = false;
    texts_.clear();
    matched_.clear();
    columnCache_.clear();
    if (batchOpen_) batchLost_ = true;
    batchOpen_ = batchRead_ = false;
    if (db_.isValid()) {
        const bool wasOpen = db_.isOpen();
        db_.close();
        // A SQLite connection that does not close (a statement still open on it) stays open for
        // the process's life and leaves its log beside the file.
        if (wasOpen && db_.lastError().type() == QSqlError::ConnectionError)
            ReportAndGoOn("Database", "close", err::Database,
                          "The database " + (engine_ == Engine::SQLite ? spec_.dataSource : spec_.database) +
                              " could not be closed: " + errorText(db_.lastError()),
                          ErrorOrigin::Notice);
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

// A SQLite connection is open while its handle is held (asked before every kept statement).
bool Database::isOpen() const { return raw_ || (db_.isValid() && db_.isOpen()); }

QString Database::QuoteName(Engine engine, std::string_view ansiName) {
    // SQLite takes a double-quoted name that names nothing for a text (its default, which the
    // triggers and views of other programs rely on): a kept statement made again after a column
    // was renamed would answer the name as the column's value. A backticked name is a name only.
    const QChar q = engine == Engine::SQLite ? QLatin1Char('`') : QLatin1Char('"');
    QString n = ToQ(ansiName);
    n.replace(q, QString(2, q));
    return q + n + q;
}

QSqlQuery Database::exec(const QString& sql, const std::vector<QVariant>& values) {
    if (!isOpen()) throw DbError(err::Database, "The database is not open");
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (values.empty()) {
        // Statements without values run as they are (PostgreSQL prepares no DDL).
        if (!q.exec(sql)) throw DbError(err::Database, errorText(q.lastError()));
        return q;
    }
    if (!q.prepare(sql)) throw DbError(err::Database, errorText(q.lastError()));
    for (std::size_t i = 0; i < values.size(); ++i) q.bindValue(static_cast<int>(i), values[i]);
    if (!q.exec()) throw DbError(err::Database, errorText(q.lastError()));
    return q;
}

KeptQuery& Database::execKept(const QString& sql, const std::vector<QVariant>& values) {
    return runKept(sql, [&](KeptQuery& k, std::string& error) { return k.run(raw_, values, error); });
}

KeptQuery& Database::execKeptText(const QString& sql, std::string_view utf8) {
    return runKept(sql, [&](KeptQuery& k, std::string& error) { return k.runText(raw_, utf8, error); });
}

KeptQuery& Database::execKept(KeptText& text, const std::vector<QVariant>& values) {
    return runKept(text.sql, [&](KeptQuery& k, std::string& error) { return k.run(raw_, values, error); }, &text);
}

KeptQuery& Database::execKept(KeptText& text, std::span<const BoundValue> values) {
    return runKept(text.sql, [&](KeptQuery& k, std::string& error) { return k.run(raw_, values, error); }, &text);
}

KeptQuery& Database::execKeptText(KeptText& text, std::string_view utf8) {
    return runKept(text.sql, [&](KeptQuery& k, std::string& error) { return k.runText(raw_, utf8, error); }, &text);
}

template <class Run>
KeptQuery& Database::runKept(const QString& sql, Run&& run, KeptText* text) {
    if (!isOpen()) throw DbError(err::Database, "The database is not open");
    KeptQuery* kept = text && text->kept && text->generation == keptGeneration_ ? text->kept : nullptr;
    if (!kept) {
        auto it = kept_.find(sql);
        if (it == kept_.end()) {
            // The texts vary only with the template and with which columns an update sets. A full
            // cache lets go of the statements that no caller holds (those run and not yet finished).
            if (kept_.size() >= kKeptStatements &&
                std::erase_if(kept_, [](const auto& entry) { return !entry.second->held_; }) > 0)
                ++keptGeneration_;
            auto k = std::make_unique<KeptQuery>();
            if (raw_) {
                const int rc = sqlite3_prepare16_v3(raw_, sql.utf16(), static_cast<int>(sql.size() * sizeof(char16_t)),
                                                    SQLITE_PREPARE_PERSISTENT, &k->stmt_, nullptr);
                if (rc != SQLITE_OK || !k->stmt_) {
                    const std::string message = sqlite3_errmsg(raw_);
                    if (failedStatement(rc, {})) throw LayoutError(err::Database, message);
                    throw DbError(err::Database, message);
                }
                k->parameters_ = sqlite3_bind_parameter_count(k->stmt_);
            } else {
                k->query_ = std::make_unique<QSqlQuery>(db_);
                k->query_->setForwardOnly(true);
                if (!k->query_->prepare(sql)) {
                    const QSqlError e = k->query_->lastError();
                    if (failedStatement(0, e.nativeErrorCode())) throw LayoutError(err::Database, errorText(e));
                    throw DbError(err::Database, errorText(e));
                }
            }
            it = kept_.emplace(sql, std::move(k)).first;
        }
        kept = it->second.get();
        if (text) {
            text->kept = kept;
            text->generation = keptGeneration_;
        }
    }
    KeptQuery& k = *kept;
    std::string error;
    const bool heldBefore = k.held_;
    if (!run(k, error)) {
        const bool names = k.query_ ? failedStatement(0, k.query_->lastError().nativeErrorCode()) : failedStatement(k.failure_, {});
        // Made again at its next run, unless a caller still holds it.
        if (!heldBefore) {
            kept_.erase(sql);
            ++keptGeneration_;
        }
        if (names) throw LayoutError(err::Database, error);
        throw DbError(err::Database, error);
    }
    k.held_ = true;
    if (k.stmt_) {
        // SQLite made the statement again: some table's layout changed since the columns were read.
        const int reprepared = sqlite3_stmt_status(k.stmt_, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (reprepared != k.reprepared_) {
            k.reprepared_ = reprepared;
            layoutChanged_ = true;
            renewEpoch();
        }
    }
    return k;
}

bool Database::failedStatement(int sqliteCode, const QString& sqlState) {
    // SQLite: a name it cannot resolve (also when it made a kept statement again for a changed
    // schema) is SQLITE_ERROR. PostgreSQL: class 42 (an undefined column or table, among others)
    // and 0A000 (a kept plan whose result changed). A lock or a constraint keeps the layouts.
    const bool names = engine_ == Engine::SQLite ? (sqliteCode & 0xff) == SQLITE_ERROR || (sqliteCode & 0xff) == SQLITE_SCHEMA
                                                 : sqlState.startsWith(QLatin1String("42")) || sqlState == QLatin1String("0A000");
    if (!names) return false;
    layoutChanged_ = true;
    columnCache_.clear();
    renewEpoch();
    return true;
}

long long Database::changes() const { return raw_ ? sqlite3_changes64(raw_) : 0; }

long long Database::lastInsertRowid() const { return raw_ ? sqlite3_last_insert_rowid(raw_) : 0; }

KeptQuery::~KeptQuery() {
    if (stmt_) sqlite3_finalize(stmt_);
}

namespace {

// Binds `v` as the Qt SQL driver gives its type, so that a value compares the same either way.
int bindVariant(sqlite3_stmt* stmt, int i, const QVariant& v) {
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
    case QMetaType::UnknownType: return sqlite3_bind_null(stmt, i);
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return b->isNull() ? sqlite3_bind_null(stmt, i)
                           : sqlite3_bind_blob(stmt, i, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(stmt, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(stmt, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, i, v.toLongLong());
    case QMetaType::QString: {
        // As UTF-8, the database's own encoding: SQLite need not convert it again to compare.
        const auto* t = static_cast<const QString*>(v.constData());
        if (t->isNull()) return sqlite3_bind_null(stmt, i);
        const QByteArray u = t->toUtf8();
        return sqlite3_bind_text(stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(stmt, i, t.utf16(), static_cast<int>(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    }
}

// The same for a BoundValue: a plain one without a QVariant on the way.
int bindValue(sqlite3_stmt* stmt, int i, const BoundValue& v) {
    using Kind = BoundValue::Kind;
    switch (v.kind) {
    case Kind::Null: return sqlite3_bind_null(stmt, i);
    case Kind::Integer: return sqlite3_bind_int64(stmt, i, v.integer);
    case Kind::Real: return sqlite3_bind_double(stmt, i, v.real);
    // Not copied: the caller keeps the text until the statement is finished, and every run binds
    // all its values again before its first step.
    case Kind::Text: return sqlite3_bind_text(stmt, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
    case Kind::Variant: return bindVariant(stmt, i, *v.variant);
    }
    return SQLITE_MISUSE;
}

} // namespace

QVariant BoundValue::toVariant() const {
    switch (kind) {
    case Kind::Null: return QVariant(QMetaType::fromType<QString>());
    case Kind::Integer: return QVariant(static_cast<qlonglong>(integer));
    case Kind::Real: return QVariant(real);
    case Kind::Text: return QVariant(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    case Kind::Variant: return *variant;
    }
    return {};
}

template <class Bind>
bool KeptQuery::runWith(sqlite3* db, std::size_t count, Bind&& bind, std::string& error) {
    rewind();
    if (static_cast<int>(count) != parameters_) {
        error = "Parameter count mismatch";
        failure_ = SQLITE_RANGE;
        return false;
    }
    int rc = SQLITE_OK;
    for (std::size_t n = 0; n < count && rc == SQLITE_OK; ++n) rc = bind(stmt_, n);
    return start(db, rc, error);
}

bool KeptQuery::run(sqlite3* db, const std::vector<QVariant>& values, std::string& error) {
    if (query_) {
        for (std::size_t i = 0; i < values.size(); ++i) query_->bindValue(static_cast<int>(i), values[i]);
        if (query_->exec()) return true;
        error = query_->lastError().text().toStdString();
        return false;
    }
    return runWith(db, values.size(), [&](sqlite3_stmt* st, std::size_t n) { return bindVariant(st, static_cast<int>(n) + 1, values[n]); },
                   error);
}

bool KeptQuery::run(sqlite3* db, std::span<const BoundValue> values, std::string& error) {
    if (query_) {
        // PostgreSQL: through Qt SQL, as the QVariants of the same values.
        std::vector<QVariant> variants;
        variants.reserve(values.size());
        for (const BoundValue& v : values) variants.push_back(v.toVariant());
        return run(db, variants, error);
    }
    return runWith(db, values.size(), [&](sqlite3_stmt* st, std::size_t n) { return bindValue(st, static_cast<int>(n) + 1, values[n]); },
                   error);
}

bool KeptQuery::runText(sqlite3* db, std::string_view utf8, std::string& error) {
    if (query_) return run(db, {QVariant(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))}, error);
    rewind();
    if (parameters_ != 1) {
        error = "Parameter count mismatch";
        failure_ = SQLITE_RANGE;
        return false;
    }
    // Kept here until the next run, so SQLite need not copy it (a request's key, run after run).
    bound_.clear();   // `utf8` is never a view of bound_ itself
    bound_.append(utf8);
    return start(db, sqlite3_bind_text(stmt_, 1, bound_.data(), static_cast<int>(bound_.size()), SQLITE_STATIC), error);
}

void KeptQuery::rewind() {
    // finish() has reset it already, unless a caller let it go without.
    if (stepped_) sqlite3_reset(stmt_);
    stepped_ = false;
    at_ = At::Done;
}

bool KeptQuery::start(sqlite3* db, int rc, std::string& error) {
    if (rc == SQLITE_OK) {
        stepped_ = true;
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW) {
        at_ = At::FirstRow;
        columns_ = sqlite3_column_count(stmt_);
        return true;
    }
    if (rc == SQLITE_DONE) return true;
    failure_ = rc;
    error = sqlite3_errmsg(db);
    rewind();
    return false;
}

bool KeptQuery::next() {
    if (query_) return query_->next();
    switch (at_) {
    case At::FirstRow: at_ = At::Row; return true;
    case At::Done: return false;
    case At::Row: break;
    }
    // A step past the last row would start the statement again: Done stays done.
    at_ = sqlite3_step(stmt_) == SQLITE_ROW ? At::Row : At::Done;
    return at_ == At::Row;
}

QVariant KeptQuery::value(int i) const {
    if (query_) return query_->value(i);
    if (at_ != At::Row || i < 0 || i >= sqlite3_column_count(stmt_)) return {};
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void* b = sqlite3_column_blob(stmt_, i);
        return QVariant(QByteArray(static_cast<const char*>(b), sqlite3_column_bytes(stmt_, i)));
    }
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int n = sqlite3_column_bytes(stmt_, i);
        QString text;
        if (platform::codepage::allAscii(std::string_view(t, static_cast<std::size_t>(n)))) {
            text = QString::fromLatin1(t, n);
        } else {
            // Beyond ASCII the text is read as Qt SQL reads it, through SQLite's own UTF-16
            // conversion: bytes that are not valid UTF-8 (a lone 80-BF byte, a cut sequence) come
            // out as they do in the grid, not as a replacement character.
            const auto* u = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, i));
            text = QString::fromUtf16(u, sqlite3_column_bytes16(stmt_, i) / static_cast<int>(sizeof(char16_t)));
        }
        if (text.isNull()) text = QLatin1String("");   // an empty text is not a Null
        return QVariant(std::move(text));
    }
    }
}

KeptQuery::Plain KeptQuery::plain(int i) const {
    Plain p;
    if (query_ || at_ != At::Row || i < 0 || i >= columns_) return p;
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL: p.kind = Plain::Kind::Null; break;
    case SQLITE_INTEGER:
        p.kind = Plain::Kind::Integer;
        p.integer = sqlite3_column_int64(stmt_, i);
        break;
    case SQLITE_FLOAT:
        p.kind = Plain::Kind::Real;
        p.real = sqlite3_column_double(stmt_, i);
        break;
    case SQLITE_TEXT: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i));
        if (platform::codepage::allAscii(std::string_view(t, n))) {
            p.kind = Plain::Kind::Ascii;
            p.text = std::string_view(t, n);
        }
        break;
    }
    default: break;
    }
    return p;
}

void KeptQuery::finish() {
    held_ = false;
    if (query_) {
        query_->finish();
        return;
    }
    rewind();
}

void Database::beginWrite() {
    // Every transaction begun here writes. On SQLite a plain BEGIN takes the write lock only at
    // the first write, after the key was read; another connection's lock then fails the write at
    // once, whatever the busy time-out. BEGIN IMMEDIATE takes it at once, and waits for it.
    if (engine_ == Engine::SQLite) {
        // The write sees the newest database, not the snapshot of the pass's first read.
        endBatchRead();
        execKept(QStringLiteral("BEGIN IMMEDIATE")).finish();
        return;
    }
    if (!db_.transaction()) throw DbError(err::Database, errorText(db_.lastError()));
}

void Database::savepoint(KeptText& statement) {
    // PostgreSQL prepares no savepoint statement.
    if (engine_ == Engine::SQLite) execKept(statement, std::span<const BoundValue>()).finish();
    else exec(statement.sql);
}

void Database::begin() {
    if (batch_) {
        if (!batchOpen_) {
            beginWrite();
            batchOpen_ = true;
        }
        savepoint(savepointBegin_);
        return;
    }
    beginWrite();
}
void Database::commit() {
    if (batch_) {
        savepoint(savepointRelease_);
        return;
    }
    if (!db_.commit()) throw DbError(err::Database, errorText(db_.lastError()));
}
void Database::rollback() {
    if (batch_) {
        try {
            savepoint(savepointRollback_);
            savepoint(savepointRelease_);
        } catch (const DbError&) {
            batchLost_ = true;   // the transaction is beyond repair: nothing of the batch holds
        }
        return;
    }
    db_.rollback();
}

bool Database::usable() {
    if (!isOpen() || (batch_ && batchLost_)) return false;
    try {
        exec(QStringLiteral("SELECT 1"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Database::beginBatch() {
    batch_ = true;
    batchOpen_ = batchLost_ = batchRead_ = false;
}

void Database::readInBatch() {
    // A transaction already open (a statement's own) is not nested into.
    if (!batch_ || batchOpen_ || batchRead_ || !raw_ || !sqlite3_get_autocommit(raw_)) return;
    execKept(QStringLiteral("BEGIN")).finish();
    batchRead_ = true;
}

void Database::endBatchRead() {
    if (!batchRead_) return;
    batchRead_ = false;
    // Ending a transaction that wrote nothing cannot fail for want of a lock; should it fail all
    // the same, the rollback ends it.
    try {
        execKept(QStringLiteral("COMMIT")).finish();
    } catch (const DbError&) {
        if (raw_ && !sqlite3_get_autocommit(raw_)) sqlite3_exec(raw_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool Database::commitBatch(std::string* error) {
    endBatchRead();
    const bool open = batchOpen_;
    bool ok = !batchLost_;
    batch_ = batchOpen_ = batchLost_ = false;
    if (!open) {
        if (!ok && error) *error = "The connection was lost";
        return ok;
    }
    if (!ok) {
        db_.rollback();
        if (error) *error = "The batch's transaction failed";
        return false;
    }
    try {
        if (raw_) execKept(QStringLiteral("COMMIT")).finish();
        else if (!db_.commit()) throw DbError(err::Database, errorText(db_.lastError()));
    } catch (const DbError& e) {
        if (error) *error = e.what();
        db_.rollback();
        return false;
    }
    return true;
}

std::vector<std::string> Database::baseTables() {
    QSqlQuery q = engine_ == Engine::SQLite
                      ? exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))
                      : exec(QStringLiteral(
                            "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            "WHERE c.relkind IN ('r', 'p') AND n.nspname = ANY (pg_catalog.current_schemas(false))"));
    std::vector<std::string> names;
    while (q.next()) names.push_back(FromQ(q.value(0).toString()));
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::codepage::toUtf8(a) < platform::codepage::toUtf8(b);
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool Database::hasTable(std::string_view name) {
    for (const auto& t : baseTables())
        if (t == name) return true;
    return false;
}

Database::Columns Database::sharedColumns(std::string_view table) {
    if (!cacheColumns_) return std::make_shared<const std::vector<ColumnInfo>>(readColumns(table));
    if (layoutChanged_) {
        layoutChanged_ = false;
        columnCache_.clear();
    }
    auto it = columnCache_.find(table);
    if (it != columnCache_.end()) return it->second;
    auto cols = std::make_shared<const std::vector<ColumnInfo>>(readColumns(table));
    // An absence is not kept: no statement runs on a table that is not there, so none would see
    // it come back (renamed back, made again by an import).
    if (!cols->empty()) columnCache_.emplace(std::string(table), cols);
    return cols;
}

std::vector<ColumnInfo> Database::columns(std::string_view table) {
    return cacheColumns_ ? *sharedColumns(table) : readColumns(table);
}

std::vector<ColumnInfo> Database::readColumns(std::string_view table) {
    QSqlQuery q = engine_ == Engine::SQLite
                      ? exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), {ToQ(table)})
                      : exec(QStringLiteral(
                                 "SELECT a.attname, t.typname FROM pg_catalog.pg_attribute a "
                                 "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                                 "WHERE a.attrelid = pg_catalog.to_regclass(pg_catalog.quote_ident(?)) AND a.attnum > 0 "
                                 "AND NOT a.attisdropped ORDER BY a.attnum"),
                             {ToQ(table)});
    std::vector<ColumnInfo> cols;
    while (q.next()) {
        ColumnInfo c;
        c.name = FromQ(q.value(0).toString());
        c.declaredType = q.value(1).toString().toStdString();
        c.adoType = AdoTypeOfDeclared(c.declaredType);
        c.primaryKey = engine_ == Engine::SQLite && q.value(2).toInt() > 0;
        cols.push_back(std::move(c));
    }
    return cols;
}

namespace {
// Each thread has its own connection (a Qt SQL connection serves the thread that opened it). Kept
// for the process's life unless the thread releases it.
thread_local Database* threadDatabase = nullptr;
} // namespace

Database& CurrentDatabase() {
    // Made after the hook was set: request after request, only this test.
    if (threadDatabase) return *threadDatabase;
    static std::once_flag hook;
    std::call_once(hook, [] { SetCloseDatabaseHook([] { CloseCurrentDatabase(); }); });
    if (!threadDatabase) threadDatabase = new Database();
    return *threadDatabase;
}

void ReleaseThreadDatabase() {
    delete threadDatabase;
    threadDatabase = nullptr;
}

Database& OpenCurrentDatabase(const std::string& connectionString, bool mustExist) {
    auto& db = CurrentDatabase();
    if (db.isOpen() && !connectionString.empty() && db.matchedString() == connectionString) return db;
    auto spec = ParseConnectionString(connectionString);
    if (!spec) throw DbError(err::Database, "Not a connection string of SQLite or PostgreSQL");
    const auto& s = db.spec();
    const bool same = db.isOpen() && s.engine == spec->engine && s.dataSource == spec->dataSource &&
                      s.host == spec->host && s.port == spec->port && s.database == spec->database && s.user == spec->user;
    if (!same) {
        std::string error;
        if (!db.open(*spec, &error, mustExist)) throw DbError(err::Database, error);
    }
    db.setMatchedString(connectionString);
    return db;
}

void CloseCurrentDatabase() { CurrentDatabase().close(); }

} // namespace dbm
