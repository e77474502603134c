/*
 * Builds the database table of a lookup and fills it from a text file the user picks.
 * ConvertTexttoDatabase drives the work: it takes the table's name from the file's name, has
 * InDatabasetoCreateTable make the table from LookupTableLayout, then reads the file in blocks,
 * checks the lines with a LineChecker and inserts their values in one transaction. The layout and
 * the checker use the same order: leading stamps, fields, trailing stamps. The functions share the
 * lookup record and the stored connection string, which DataLinkProperties replaces once another
 * data source has answered.
 */
#include "dbmanager/tables/convert.h"

#include "dbmanager/core/datetime.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/startup.h"
#include "dbmanager/tables/database.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <QSqlQuery>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

namespace dbm {

namespace {

// The running progress total is clamped to this, so it stays within a 32-bit signed integer
// however long the file is.
constexpr long long kProgressCap = 2147483646;
// At most this many lines are read and checked before the first of them is inserted.
constexpr int kBlockLines = 100;
// Stands in for a text column's length of 0, both in the declared VARCHAR and in the length check,
// which must agree.
constexpr int kDefaultTextLength = 255;

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Characters of the ANSI code page (a double-byte character is one).
std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < s.size(); p += platform::codepage::charLen(s, p)) ++n;
    return n;
}
// Up to `n` characters from byte `p`; p moves past them.
std::string takeChars(std::string_view s, std::size_t& p, std::size_t n) {
    // A position at or past the end gives an empty text. With "ABCDE", p = 3 and n = 4 the result
    // is "DE" and p becomes 5, so a short fixed-width line yields short or empty pieces rather
    // than an error.
    const std::size_t from = std::min(p, s.size());
    std::size_t end = from;
    for (std::size_t i = 0; i < n && end < s.size(); ++i) end += platform::codepage::charLen(s, end);
    // A double-byte lead at the very end of the text could carry the end past it; this pulls it
    // back.
    end = std::min(end, s.size());
    p = end;
    return std::string(s.substr(from, end - from));
}
std::string firstChars(std::string_view s, std::size_t n) {
    std::size_t p = 0;
    return takeChars(s, p, n);
}

// Stamp columns are neither long nor double whatever their fieldType, so they become VARCHAR of
// the stamp's length.
std::string sqlType(const LayoutColumn& c, Engine engine) {
    if (c.isLong()) return "INTEGER";
    if (c.isDouble()) return engine == Engine::SQLite ? "DOUBLE" : "DOUBLE PRECISION";
    return "VARCHAR(" + std::to_string(c.length > 0 ? c.length : kDefaultTextLength) + ")";
}

// Digits only, so a sign or a blank is refused. The limit of 12 characters keeps the sum far from
// overflowing a long long; the last test then passes 2147483647 and refuses 2147483648.
bool fitsLong(const std::string& v) {
    if (v.empty() || v.size() > 12) return false;
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return n <= std::numeric_limits<std::int32_t>::max();
}

bool fitsDouble(const std::string& v) {
    // strtod alone would also take signs, exponents, hexadecimal, "inf" and "nan"; this test keeps
    // them out. "1.5", ".5" and "5." pass, while "1.2.3" and "." fail on the next line.
    if (v.empty() || v.find_first_not_of("0123456789.") != std::string::npos) return false;
    if (v.find('.') != v.rfind('.') || v == ".") return false;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    return end && *end == '\0' && errno == 0 && std::isfinite(d);
}

// One line's values: date, time and fields 1-n.
struct LineValues {
    std::string date, time;
    std::vector<std::string> fields;
};

// Ok must stay 0: check() tests a stamp's outcome as a condition and returns early on any other
// value. Refused means that one of the property checks said no.
enum Outcome { Ok = 0, BadLine = 1, EmptyFile = 2, Refused = 3 };

// Splits and checks one line after another by the lookup's settings. It keeps a reference to the
// lookup record, which must outlive it.
class LineChecker {
public:
    LineChecker(const AtfLookupPropertyRecord& l, const std::string& title, bool stampsFromFile)
        : l_(l), title_(title), fromFile_(stampsFromFile) {}

    // A delimiter of 0 means fixed-width pieces, cut by length from byte p; otherwise the walk
    // hands out the delimited pieces. Either way pieces are used up in file order, so the order of
    // the blocks below is the file's format. With DateStamp 8, TimeStamp 2 and two fields, a line
    // holds date, field 1, field 2, time.
    Outcome check(const std::string& line, LineValues& out) {
        const unsigned char c = l_.Delimiter;
        FieldWalk walk(line, c);
        std::size_t p = 0;
        const int d = l_.DateStamp, t = l_.TimeStamp;
        out = {};
        out.fields.assign(static_cast<std::size_t>(kFields + 1), {});
        auto stamp = [&](bool date, std::string& into) -> Outcome {
            const std::size_t len = date ? l_.DateLength : l_.TimeLength;
            std::string v;
            if (c != 0) {
                v = walk.next();
                // A delimited stamp must have exactly the set number of characters. A fixed-width
                // one is cut to that length, and may be shorter at the end of the line.
                if (v.empty() || charCount(v) != len) return BadLine;
            } else {
                v = takeChars(line, p, len);
            }
            const bool ok = date ? CheckDateProperty(title_, d, v) : CheckTimeProperty(title_, t, v);
            if (!ok) return Refused;
            into = v;
            return Ok;
        };
        // Date codes 7-12 and time codes 5-8 put the stamp before the fields; the lower codes are
        // handled after the field loop.
        if (fromFile_ && d >= 7 && d <= 12)
            if (auto o = stamp(true, out.date)) return o;
        if (fromFile_ && t >= 5 && t <= 8)
            if (auto o = stamp(false, out.time)) return o;
        for (int f = 1; f <= l_.FieldCount && f <= kFields; ++f) {
            const std::size_t len = l_.FieldLength[f];
            const int type = l_.FieldType[f];
            std::string v;
            if (c != 0) {
                v = walk.next();
                if (v.empty()) return BadLine;
            } else {
                v = takeChars(line, p, len);
            }
            // Type 0 is cut to its length instead of being refused: with length 3, "ABCDE" becomes
            // "ABC".
            if (type == 0) v = firstChars(v, len);
            // Tested before the trailing blanks go, so a field of blanks only gets past this line
            // and becomes an empty text. As a type 1 or 2 value it then fails the number test.
            if (v.empty()) return BadLine;
            while (!v.empty() && v.back() == ' ') v.pop_back();
            if (!CheckFieldDataProperty(title_, type, platform::codepage::toUtf8(l_.FieldName[f]), v)) return Refused;
            // A value its column cannot hold.
            if (type == 1 && !fitsLong(v)) return BadLine;
            if (type == 2 && !fitsDouble(v)) return BadLine;
            // Matters for delimited values of types other than 0, 1 and 2, which nothing above has
            // cut. The limit is the column's declared length, in characters rather than bytes.
            if (type != 1 && type != 2 && charCount(v) > (len > 0 ? len : kDefaultTextLength)) return BadLine;
            out.fields[static_cast<std::size_t>(f)] = v;
        }
        if (fromFile_ && d >= 1 && d <= 6)
            if (auto o = stamp(true, out.date)) return o;
        if (fromFile_ && t >= 1 && t <= 4)
            if (auto o = stamp(false, out.time)) return o;
        // The file holds no stamps in this case, so none were taken from the line above. The clock
        // is asked for every line, so the times within one import can differ.
        if (!fromFile_) {
            if (d != 0) out.date = GetSystemDate(d);
            if (t != 0) out.time = GetSystemTime(t);
        }
        return Ok;
    }

private:
    const AtfLookupPropertyRecord& l_;
    std::string title_;
    bool fromFile_;
};

} // namespace

// A stamp code of 0, or one outside both of its ranges, adds no column. The field loop is bounded
// by kFields as well as FieldCount, which keeps the index within the lookup's arrays.
std::vector<LayoutColumn> LookupTableLayout(const AtfLookupPropertyRecord& l) {
    std::vector<LayoutColumn> cols;
    const auto& g = G();
    auto date = [&] { cols.push_back({LayoutColumn::Date, g.DefaultDateColumnName, 0, l.DateLength, 0}); };
    auto time = [&] { cols.push_back({LayoutColumn::Time, g.DefaultTimeColumnName, 0, l.TimeLength, 0}); };
    if (l.DateStamp >= 7 && l.DateStamp <= 12) date();
    if (l.TimeStamp >= 5 && l.TimeStamp <= 8) time();
    for (int f = 1; f <= l.FieldCount && f <= kFields; ++f)
        cols.push_back({LayoutColumn::Field, l.FieldName[f], f, l.FieldLength[f], l.FieldType[f]});
    if (l.DateStamp >= 1 && l.DateStamp <= 6) date();
    if (l.TimeStamp >= 1 && l.TimeStamp <= 4) time();
    return cols;
}

// The name and column checks come before the transaction, so a bad layout is told in plain words
// and leaves nothing to undo.
void InDatabasetoCreateTable(int k, const std::string& name) {
    const auto* l = LookupAt(k);
    if (!l) throw RuntimeError(err::SubscriptOutOfRange, "No lookup " + std::to_string(k));
    auto& g = G();
    if (!g.DatabaseReady) {
        // A new default database; the old one is kept aside, never deleted.
        CloseCurrentDatabase();
        // The connection is closed first, since it may be open on the very file that is about to
        // be set aside.
        SetAsideAndTell({g.paths.DbfMdbPath});
        M().Atf.ConnectionString = SqliteConnectionString(g.paths.DbfMdbPath);
    }
    // The connected database (the default one, or a data link's server).
    Database& db = OpenCurrentDatabase(M().Atf.ConnectionString);
    // A table already there is taken as it is: its columns are not compared with the layout, and
    // an import adds to its rows.
    if (db.hasTable(name)) return;
    if (name.empty()) throw RuntimeError(err::Database, "A table needs a name");
    const auto layout = LookupTableLayout(*l);
    std::vector<std::string> seen;
    using platform::codepage::toUtf8;
    for (const auto& c : layout) {
        if (c.name.empty()) throw RuntimeError(err::Database, "A column of table " + toUtf8(name) + " has no name");
        // Compared without regard to case because SQLite treats "Code" and "CODE" as the same
        // column. The rule is applied to PostgreSQL too, where quoted names could differ by case
        // alone.
        const std::string key = lowerAscii(c.name);
        for (const auto& s : seen)
            if (s == key)
                throw RuntimeError(err::Database, "Table " + toUtf8(name) + " would have two columns named " + toUtf8(c.name));
        seen.push_back(key);
    }
    QStringList defs;
    for (const auto& c : layout) defs << db.quote(c.name) + QLatin1Char(' ') + QString::fromStdString(sqlType(c, db.engine()));
    // Table and index are made together or not at all; both engines can roll back a CREATE.
    db.begin();
    try {
        db.exec(QStringLiteral("CREATE TABLE ") + db.quote(name) + QStringLiteral(" (") + defs.join(", ") + ")");
        // A KeyField outside the fields means no index. For table PARTS the index is named "PARTS
        // key"; it is not unique, so several rows may share a key.
        if (l->KeyField >= 1 && l->KeyField <= l->FieldCount && l->KeyField <= kFields)
            db.exec(QStringLiteral("CREATE INDEX ") + db.quote(name + " key") + QStringLiteral(" ON ") + db.quote(name) +
                    QStringLiteral(" (") + db.quote(l->FieldName[l->KeyField]) + ")");
        db.commit();
    } catch (...) {
        // Undone first, then passed on, so the caller still learns the cause.
        db.rollback();
        throw;
    }
}

// Returns before the table is made leave the lookup untouched. Once TableName is set, any
// unsuccessful end goes through the resets at the bottom. The table itself stays in the database
// even then, as its creation was committed separately.
bool ConvertTexttoDatabase(int k, ImportTarget& target) {
    auto* lp = LookupAt(k);
    if (!lp) return false;
    auto& l = *lp;
    const std::string title = UiText(194) + std::to_string(k);
    // Carries the dialog's filter in and the chosen path out.
    std::string s = "Text Files(.TXT)|*.TXT";
    const std::string fileName = OpenDialog(title + UiText(195), s);
    if (fileName.empty() || s.empty()) return false;
    const std::string path = s;
    if (fileName.size() >= 3 && lowerAscii(fileName.substr(fileName.size() - 3)) == "crw") return false;
    // The table takes the characters of the file's name; the lookup keeps them as the settings'
    // code-page bytes, so a name the code page cannot hold is refused.
    const std::string shownName = fileName.substr(0, fileName.find('.'));
    // The name ends at the first dot, so "parts.old.txt" gives table "parts". A name that starts
    // with a dot gives an empty one, which InDatabasetoCreateTable refuses.
    const auto held = platform::codepage::fromUtf8Exact(shownName);
    if (!held) {
        forms::MsgBox(fileName + UiText(kTextNotInCodePage), forms::mb::Exclamation, title);
        return false;
    }
    const std::string N = *held;
    // The loop includes lookup k itself, so a table that any enabled lookup already uses, this one
    // too, is not imported into again.
    for (int n = 1; n <= kLookups; ++n)
        if (M().Atf.AtfLookupEnabled[static_cast<std::size_t>(n)] && M().Lookup[n].TableName == N) return false;

    const std::string procedure = "ConvertTexttoDatabase(" + std::to_string(k) + ")";
    if (!Trap("FileIO", "InDatabasetoCreateTable(" + std::to_string(k) + ":" + shownName + ")",
              [&] { InDatabasetoCreateTable(k, N); }))
        return false;
    l.TableName = N;
    l.TableIndex = static_cast<std::uint8_t>(k);

    // Two results are kept apart: Trap's return tells whether the import threw, while this tells
    // what was found in the file.
    Outcome outcome = Ok;
    long long records = 0;
    const bool done = Trap("FileIO", procedure, [&] {
        Database& db = OpenCurrentDatabase(M().Atf.ConnectionString);
        // Read from the table rather than from the layout, because the table may have been there
        // before with other columns.
        const auto columns = db.columns(N);
        // Binary mode keeps the length in bytes true; the carriage returns it lets through are
        // removed line by line below.
        std::ifstream in(platform::codepage::pathFromText(path), std::ios::binary);
        if (!in) throw RuntimeError(err::FileNotFound, "Cannot read " + path);
        in.seekg(0, std::ios::end);
        const long long length = static_cast<long long>(in.tellg());
        in.seekg(0);
        if (length <= 0) {
            outcome = EmptyFile;
        } else {
            // Each line counts three times: when read, when checked and when inserted. A line of
            // 10 bytes moves the bar by 30 in all.
            target.SetProgressMax(std::min(3 * length, std::numeric_limits<long long>::max() / 2));
            long long progress = 0;
            auto advance = [&](std::size_t n) {
                progress = std::min(progress + static_cast<long long>(n), kProgressCap);
                target.SetProgress(progress);
            };
            bool stampsFromFile = true;
            if (l.DateStamp != 0 || l.TimeStamp != 0) {
                const int answer = forms::MsgBox(UiText(196) + "\r\n\r\n" + UiText(197) + "\r\n",
                                                 forms::mb::YesNo | forms::mb::Question, title);
                // Yes means that the stamps come from the system clock; any other answer means
                // that the file holds them. The question is asked once for the whole file, and not
                // at all when the lookup has no stamps.
                stampsFromFile = answer != forms::mb::Yes;
            }
            LineChecker checker(l, title, stampsFromFile);
            // All of the import is one transaction: a failure leaves the table as it was.
            db.begin();
            try {
                std::string line;
                bool more = true;
                while (more && outcome == Ok) {
                    std::vector<std::string> block;
                    while (static_cast<int>(block.size()) < kBlockLines) {
                        if (!std::getline(in, line)) {
                            more = false;
                            break;
                        }
                        if (!line.empty() && line.back() == '\r') line.pop_back();
                        advance(line.size());
                        // A blank line ends only this block, as `more` stays true. Three lines, a
                        // blank and two lines make blocks of three and two, and a run of blank
                        // lines makes empty blocks that do nothing.
                        if (line.empty()) break;
                        block.push_back(line);
                    }
                    std::vector<LineValues> values(block.size());
                    // The whole block is checked before any of it is inserted. Blocks inserted
                    // earlier are undone by the rollback below when a later line fails.
                    for (std::size_t i = 0; i < block.size() && outcome == Ok; ++i) {
                        outcome = checker.check(block[i], values[i]);
                        advance(block[i].size());
                    }
                    if (outcome != Ok) break;
                    for (std::size_t i = 0; i < block.size(); ++i) {
                        QStringList names, marks;
                        std::vector<QVariant> binds;
                        for (const auto& col : columns) {
                            std::optional<std::string> v;
                            // Values are matched to columns by exact name, with the stamp columns
                            // tried before the fields.
                            if (col.name == G().DefaultDateColumnName && l.DateStamp != 0) v = values[i].date;
                            else if (col.name == G().DefaultTimeColumnName && l.TimeStamp != 0) v = values[i].time;
                            else
                                for (int f = 1; f <= l.FieldCount && f <= kFields; ++f)
                                    if (l.FieldName[f] == col.name) {
                                        v = values[i].fields[static_cast<std::size_t>(f)];
                                        break;
                                    }
                            // A column the lookup does not know is left out of the INSERT, so the
                            // database gives it its default.
                            if (!v) continue;
                            names << db.quote(col.name);
                            marks << QStringLiteral("?");
                            // The table's own type decides how a value is bound. These codes come
                            // from AdoTypeOfDeclared: INTEGER gives 3, SMALLINT 2 and BIGINT 20;
                            // the next group is REAL, DOUBLE and NUMERIC. The rest goes as text,
                            // converted from the code page.
                            if (col.adoType == 3 || col.adoType == 2 || col.adoType == 20)
                                binds.emplace_back(static_cast<qlonglong>(std::strtoll(v->c_str(), nullptr, 10)));
                            else if (col.adoType == 4 || col.adoType == 5 || col.adoType == 131)
                                binds.emplace_back(std::strtod(v->c_str(), nullptr));
                            else
                                binds.emplace_back(ToQ(*v));
                        }
                        db.exec(QStringLiteral("INSERT INTO ") + db.quote(N) + QStringLiteral(" (") + names.join(", ") +
                                    QStringLiteral(") VALUES (") + marks.join(", ") + ")",
                                binds);
                        advance(block[i].size());
                    }
                }
                if (outcome == Ok) db.commit();
                else db.rollback();
            } catch (...) {
                db.rollback();
                throw;
            }
            // Line ends and carriage returns were never counted, so the bar is filled here.
            target.SetProgress(std::min(3 * length, kProgressCap));
        }
        // Counts the whole table, including rows from before this import.
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db.quote(N));
        records = q.next() ? q.value(0).toLongLong() : 0;
    });
    if (done && outcome == Ok && records >= 1) {
        l.SelectList = SelectSpec::everything();
        target.EnableRFManagerComponents(k);
        return true;
    }
    if (done) {
        // Refused gets no message here; an empty file and a table without records share one.
        if (outcome == BadLine) forms::MsgBox(fileName + UiText(198), forms::mb::Exclamation, title);
        else if (outcome == Ok || outcome == EmptyFile) forms::MsgBox(fileName + UiText(217), forms::mb::Exclamation, title);
    }
    // Takes back the name and index set before the import, so the lookup does not point at a table
    // that was not filled.
    l.SelectList = {};
    l.TableName.clear();
    l.TableIndex = 0;
    return false;
}

// Uses a connection of its own, so the current one stays open until OpenCurrentDatabase sees a
// different string. The string is stored only after the tables were counted. A database that opens
// but has no tables also returns 0, with the string stored.
int DataLinkProperties(const std::string& connectionString) {
    if (connectionString.empty()) return 0;
    Database probe;
    if (!probe.open(connectionString, nullptr, true)) return 0;
    int count = 0;
    if (!Trap("FileIO", "DataLinkProperties", [&] { count = static_cast<int>(probe.baseTables().size()); })) return 0;
    probe.close();
    M().Atf.ConnectionString = connectionString;
    return count;
}

} // namespace dbm
