#pragma once
// The database behind the lookup tables, on Qt SQL: SQLite (the default database Dbf.db, or any
// SQLite file a data link names) or a PostgreSQL server.
//
// Every value is bound; every table and column name is quoted with quote(), in a form the engine
// never reads as a text. The connection keeps the engine's defaults otherwise, so that triggers and
// views other programs wrote run as they wrote them.
// Names and texts cross this API as bytes of the ANSI code page (as the model holds them).
#include "dbmanager/core/errors.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dbm {

enum class Engine { SQLite, PostgreSQL };

struct ConnectionSpec {
    Engine engine = Engine::SQLite;
    std::string dataSource;            // SQLite: the file
    std::string host, database, user;  // PostgreSQL (host may be a socket folder)
    int port = 5432;
    // A password to try in place of the session password (a data link being tested); never part
    // of a connection string.
    std::optional<std::string> password = std::nullopt;
};

// "Provider=SQLite;Data Source=<path>" or "Provider=PostgreSQL;Host=..;Port=..;Database=..;User ID=..".
// Keys in any case; nothing for any other provider. A password is never part of it.
std::optional<ConnectionSpec> ParseConnectionString(std::string_view s);
std::string SqliteConnectionString(const std::filesystem::path& file);
std::string PostgresConnectionString(const ConnectionSpec& spec);
// True when the upper-cased string holds "PROVIDER=" and names a provider this program serves.
bool CheckConnectionString(std::string_view s);
// True when the string's Data Source (up to ";") names an existing file.
bool CheckDatabaseFile(std::string_view s);

// The PostgreSQL password given in the data link dialog: kept in memory for this run only. Without
// one, libpq's password file (~/.pgpass) serves.
void SetSessionPassword(std::string password);

// A failed statement or connection.
inline constexpr long kConcurrencyViolation = static_cast<long>(static_cast<std::int32_t>(0x80040E38u));
class DbError : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};
// A statement the table as it stands cannot answer: the table is gone, or a name the statement
// holds (a column, the row id) is not in it.
class LayoutError : public DbError {
public:
    using DbError::DbError;
};
class ConcurrencyError : public DbError {
public:
    ConcurrencyError() : DbError(kConcurrencyViolation, "The row was changed since it was read") {}
};

// ADO type codes of declared column types.
int AdoTypeOfDeclared(std::string_view declaredType);

struct ColumnInfo {
    std::string name;          // ANSI bytes
    std::string declaredType;  // as the engine reports it
    int adoType = 132;
    bool primaryKey = false;   // part of the primary key (SQLite: an INTEGER one is the rowid)
};

// A value bound to a kept statement without Qt's types where it is plain: a null, an integer, a
// real or a text given as UTF-8 (bound as the QVariant of the same value would be); else the
// QVariant itself.
struct BoundValue {
    enum class Kind { Null, Integer, Real, Text, Variant } kind = Kind::Null;
    long long integer = 0;
    double real = 0;
    std::string_view text;              // UTF-8, kept by the caller until the statement is finished
    const QVariant* variant = nullptr;  // Kind::Variant
    QVariant toVariant() const;
    static BoundValue ofNull() { return {}; }
    static BoundValue ofInteger(long long v) {
        BoundValue b;
        b.kind = Kind::Integer;
        b.integer = v;
        return b;
    }
    static BoundValue ofReal(double v) {
        BoundValue b;
        b.kind = Kind::Real;
        b.real = v;
        return b;
    }
    static BoundValue ofText(std::string_view utf8) {
        BoundValue b;
        b.kind = Kind::Text;
        b.text = utf8;
        return b;
    }
    static BoundValue ofVariant(const QVariant& v) {
        BoundValue b;
        b.kind = Kind::Variant;
        b.variant = &v;
        return b;
    }
};

// A statement kept prepared on its connection, as its last run left it: read its rows with next()
// and value(), then let it go with finish() (it holds no lock once finished). On SQLite it runs on
// the driver's connection handle itself, without the Qt SQL layer's work per run; its values are
// those Qt SQL would give (an integer, a double, a text, a blob, or a null text).
class KeptQuery {
public:
    KeptQuery() = default;
    ~KeptQuery();
    KeptQuery(const KeptQuery&) = delete;
    KeptQuery& operator=(const KeptQuery&) = delete;
    bool next();
    QVariant value(int i) const;
    // Column i of the row without Qt's types, where that is quick: on SQLite a null, an integer,
    // a real or a text of ASCII alone (valid until the statement moves on). Other: value() tells.
    struct Plain {
        enum class Kind { Null, Integer, Real, Ascii, Other } kind = Kind::Other;
        long long integer = 0;
        double real = 0;
        std::string_view text;
    };
    Plain plain(int i) const;
    void finish();

private:
    friend class Database;
    // Binds the values and runs the statement up to its first row; false with `error` set when
    // it fails.
    bool run(sqlite3* db, const std::vector<QVariant>& values, std::string& error);
    bool run(sqlite3* db, std::span<const BoundValue> values, std::string& error);
    // The same with one text value given as UTF-8.
    bool runText(sqlite3* db, std::string_view utf8, std::string& error);
    // run's work on SQLite: `count` values, the n-th (from 1) bound by bind(stmt, n).
    template <class Bind>
    bool runWith(sqlite3* db, std::size_t count, Bind&& bind, std::string& error);
    // Ready to be bound and run again: reset when it was run since.
    void rewind();
    // Steps to the first row after the values were bound with `rc`.
    bool start(sqlite3* db, int rc, std::string& error);

    std::unique_ptr<QSqlQuery> query_;   // PostgreSQL
    sqlite3_stmt* stmt_ = nullptr;       // SQLite
    enum class At { Done, FirstRow, Row } at_ = At::Done;
    int columns_ = 0;                    // of the row the run is on
    bool held_ = false;                  // run and not yet finished: a caller reads it
    int reprepared_ = 0;                 // times SQLite made it again for a changed schema
    int parameters_ = 0;                 // its values to bind
    bool stepped_ = false;               // run and not reset since
    int failure_ = 0;                    // SQLite: the result code of the last run that failed
    std::string bound_;                  // runText's value, bound without a copy of SQLite's
};

// Code-page bytes (settings, templates, the wire) <-> the database's text.
QString ToQ(std::string_view ansi);
std::string FromQ(const QString& s);
// The database's text as a window shows it (UTF-8): every character as stored, none through the
// code page.
std::string ShownText(const QString& s);
// A value read from a table as the grid and the record dialogs show it: ShownText of its text, a
// null empty.
std::string ShownCellText(const QVariant& v);

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database; false with `error` set when it cannot. A SQLite file that must exist and
    // does not is refused.
    bool open(const ConnectionSpec& spec, std::string* error = nullptr, bool mustExist = false);
    bool open(std::string_view connectionString, std::string* error = nullptr, bool mustExist = false);
    void close();
    bool isOpen() const;
    Engine engine() const { return engine_; }
    const ConnectionSpec& spec() const { return spec_; }
    // The connection string OpenCurrentDatabase last found this open connection to match (empty
    // once it closes): the same string needs no parse.
    const std::string& matchedString() const { return matched_; }
    void setMatchedString(std::string s) { matched_ = std::move(s); }
    // How long a statement waits for a lock held by another connection (SQLite).
    static void SetBusyTimeoutMs(int ms);

    // A table or column name as a statement names it: SQLite `name` (a backtick inside doubled),
    // which SQLite never takes for a text; PostgreSQL "name" (a quote inside doubled).
    QString quote(std::string_view ansiName) const { return QuoteName(engine_, ansiName); }
    static QString QuoteName(Engine engine, std::string_view ansiName);
    // Base tables only (no views, no system tables), by name in ordinal order.
    std::vector<std::string> baseTables();
    bool hasTable(std::string_view name);
    std::vector<ColumnInfo> columns(std::string_view table);
    using Columns = std::shared_ptr<const std::vector<ColumnInfo>>;
    // columns() shared with the cache while it is on (no copy per request). A table that is not
    // there (no columns) is not kept: it is looked for again at the next call.
    Columns sharedColumns(std::string_view table);

    // Runs `sql` with its values bound in order; throws DbError.
    QSqlQuery exec(const QString& sql, const std::vector<QVariant>& values = {});
    // Runs `sql` as a statement kept prepared on this connection: made once, then reused with the
    // values bound in order; throws DbError, a LayoutError when a name it holds is not there. The
    // query stays the connection's: read it, then let it go with finish() (it holds no lock once
    // finished). Up to kKeptStatements are kept; one that is run and not yet finished is never let
    // go while more are made.
    static constexpr std::size_t kKeptStatements = 256;
    KeptQuery& execKept(const QString& sql, const std::vector<QVariant>& values = {});
    // execKept with one text value given as UTF-8 (a lookup's key): on SQLite bound as it is,
    // without a QString on the way.
    KeptQuery& execKeptText(const QString& sql, std::string_view utf8);
    // Forgets the kept statements (the tables, their mapping or the data link changed), with the
    // texts and table layouts they were made from.
    void forgetStatements() {
        kept_.clear();
        ++keptGeneration_;
        texts_.clear();
        columnCache_.clear();
        renewEpoch();
    }
    // Counts up whenever a KeptText& that keptText() gave, or a layout that sharedColumns() gave,
    // may no longer be what a new call would give (statements forgotten, texts let go, a table's
    // layout changed, the connection closed): a caller that keeps them uses them while it stays.
    // A table's layout is seen to change when SQLite makes a kept statement again, or when a kept
    // statement fails for a name it holds (a column or table gone, which another program may have
    // renamed or dropped): a caller that finds it moved during its work made that work from a
    // layout that may be gone, and does it again.
    // Never the same for two connections, so one that replaces another is not taken for it.
    std::uint64_t keptEpoch() const { return keptEpoch_; }
    // A statement's text built by `build` once per `key` (which names all it is built from) and
    // kept with the statements, so that a request does not quote and join the names again. The
    // statement made for it is found again without looking its text up, while none was let go.
    struct KeptText {
        QString sql;
        KeptQuery* kept = nullptr;
        std::uint64_t generation = 0;
    };
    template <class Build>
    KeptText& keptText(const std::string& key, Build&& build) {
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            if (texts_.size() >= 256) {
                texts_.clear();
                renewEpoch();
            }
            it = texts_.emplace(key, KeptText{build()}).first;
        }
        return it->second;
    }
    KeptQuery& execKept(KeptText& text, const std::vector<QVariant>& values);
    // The same with values bound without Qt's types; a text value is not copied (see BoundValue).
    KeptQuery& execKept(KeptText& text, std::span<const BoundValue> values);
    KeptQuery& execKeptText(KeptText& text, std::string_view utf8);
    std::size_t keptStatements() const { return kept_.size(); }
    // SQLite: the rows the last insert, update or delete changed, and the rowid of the last row
    // inserted on this connection.
    long long changes() const;
    long long lastInsertRowid() const;
    void begin();
    void commit();
    void rollback();
    // A batch: until commitBatch(), begin/commit/rollback work on savepoints inside one transaction
    // (opened at the first begin), so that many operations share one durable commit. commitBatch()
    // is false when none of them holds: the commit failed, or the connection was closed meanwhile.
    void beginBatch();
    bool commitBatch(std::string* error = nullptr);
    // The batch is not to hold: commitBatch() rolls it back and is false.
    void abandonBatch() { batchLost_ = batch_; }
    bool inBatch() const { return batch_; }
    // The batch's transaction is open (a write of the batch has begun).
    bool batchOpen() const { return batchOpen_; }
    // SQLite: the batch's reads before its first write share one read transaction, ended by the
    // first write or by commitBatch(). Each statement on its own would take and drop the file's
    // locks (system calls that cost a pass of queries more than the lookups do); the reads of a
    // pass see the database as of its first one. Nothing outside a batch or on PostgreSQL.
    void readInBatch();
    // After a failed statement: true when the connection still answers and the batch (if one runs)
    // still holds, so that only the failed operation is lost.
    bool usable();
    // While on, columns() reads each table's columns once (a run of requests that change no table
    // layout). Off forgets them on PostgreSQL; SQLite keeps them until a kept statement finds the
    // schema changed (SQLite then makes it again), the statements are forgotten or the connection
    // closes.
    void cacheColumns(bool on) {
        cacheColumns_ = on;
        if (!on && engine_ != Engine::SQLite) {
            columnCache_.clear();
            renewEpoch();
        }
    }
    bool cachingColumns() const { return cacheColumns_; }
    // The next columns() of `table` reads it from the database again (a layout that lacks what
    // its caller looks for: the next request finds the table as it stands then).
    void forgetColumns(std::string_view table) {
        if (auto it = columnCache_.find(table); it != columnCache_.end()) {
            columnCache_.erase(it);
            renewEpoch();
        }
    }
    QSqlDatabase& handle() { return db_; }

private:
    // Opens the write transaction (a batch's, or one operation's outside a batch), with its write
    // lock taken at the start where the engine can.
    void beginWrite();
    // Ends readInBatch's transaction, if open.
    void endBatchRead();
    // A kept statement failed or could not be made: when a name it holds may be gone, the layouts
    // read are let go.
    // True when it was such a failure.
    bool failedStatement(int sqliteCode, const QString& sqlState);
    // execKept's work; `run(KeptQuery&, std::string& error)` binds and runs. `text`, when given,
    // remembers the statement.
    template <class Run>
    KeptQuery& runKept(const QString& sql, Run&& run, KeptText* text = nullptr);
    // The table's columns as the database gives them now.
    std::vector<ColumnInfo> readColumns(std::string_view table);
    // The operation's savepoint in a batch: begun, released, rolled back to. Their statements are
    // found again without looking their texts up.
    void savepoint(KeptText& statement);

    QString name_;
    bool batch_ = false, batchOpen_ = false, batchLost_ = false;
    bool batchRead_ = false;   // readInBatch's transaction is open
    bool cacheColumns_ = false;
    std::map<std::string, Columns, std::less<>> columnCache_;
    std::unordered_map<QString, std::unique_ptr<KeptQuery>> kept_;
    std::uint64_t keptGeneration_ = 1;   // counts up whenever a kept statement is let go
    sqlite3* raw_ = nullptr;   // the SQLite driver's handle while open
    bool layoutChanged_ = false;   // a kept statement found the schema changed
    std::uint64_t keptEpoch_ = 0;
    void renewEpoch();
    std::unordered_map<std::string, KeptText> texts_;
    KeptText savepointBegin_{QStringLiteral("SAVEPOINT dbm_operation")};
    KeptText savepointRelease_{QStringLiteral("RELEASE SAVEPOINT dbm_operation")};
    KeptText savepointRollback_{QStringLiteral("ROLLBACK TO SAVEPOINT dbm_operation")};
    QSqlDatabase db_;
    Engine engine_ = Engine::SQLite;
    ConnectionSpec spec_;
    std::string matched_;
};

// The calling thread's connection (the UI thread's, or the terminal server's network thread's):
// opened from the Atf.ini ConnectionString on demand. Closing the UI thread's is also what the
// set-aside routine does before it moves the database; the terminal link is off by then.
Database& CurrentDatabase();
// Closes and forgets the calling thread's connection (a thread that ends).
void ReleaseThreadDatabase();
// Opens CurrentDatabase() from `connectionString` unless it is already open on it; throws DbError.
Database& OpenCurrentDatabase(const std::string& connectionString, bool mustExist = false);
void CloseCurrentDatabase();

} // namespace dbm
