/*
 * Exports lookup tables chosen in the list either as a new SQLite database or as one text file.
 * SaveDatabaseAs drives the work: it asks for a path, then hands the tables to ExportDatabaseFile,
 * or builds the lines with ExportLine and passes the bytes to WriteExportText. The database copy
 * goes into a reserved temporary file beside the target, which is closed and synced before it is
 * renamed into place. Both routes depend on program-wide state: the lookups and connection string
 * from M(), and the layout values from G(), which must be set before CurrentTextLayout reads them.
 */
#include "dbmanager/tables/export.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/recordset.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "platform/forms/forms.h"

#include <QByteArray>
#include <QSqlError>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbm {

namespace fs = std::filesystem;

namespace {
constexpr char kModule[] = "mdlFileIO";

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 would give where char is signed. lower does the same.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

TextLayout CurrentTextLayout() {
    const auto& g = G();
    return {g.TextFieldDelimiter, g.TextFieldFixed, g.TextFieldDelSpace};
}

std::string ExportValueText(const QVariant& v) {
    // Nulls must leave before the switch: a null of type double would otherwise convert to 0 and
    // be written as "0".
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same number, with "." as the import reads it.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toStdString();
    case QMetaType::Bool:
        return v.toBool() ? "True" : "False";
    case QMetaType::QByteArray:
        return v.toByteArray().toStdString();
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toStdString();
    case QMetaType::QTime:
        return v.toTime().toString(Qt::ISODate).toStdString();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    default:
        return FromQ(v.toString());
    }
}

std::string ShownValueText(const QVariant& v) {
    // A string goes straight from its Unicode form to the shown text, so characters outside the
    // ANSI code page are not lost on the way. Other types take the export text and convert it to
    // UTF-8.
    if (v.isValid() && !v.isNull() && v.typeId() == QMetaType::QString) return ShownText(v.toString());
    return platform::codepage::toUtf8(ExportValueText(v));
}

int ExportTextWidth(std::string_view ansi) {
    // In the ANSI code page a double-byte character is two bytes: the byte count is the width.
    return static_cast<int>(std::min<std::size_t>(ansi.size(), kExportWidthCap));
}

int ExportColumnWidth(const AtfLookupPropertyRecord& l, std::string_view column, bool mapped) {
    // -1 stands for "no width found yet" and is also the answer when no name matches; ExportLine
    // then adds no padding.
    int width = -1;
    const std::string& dateName = mapped ? l.DateColumn : G().DefaultDateColumnName;
    const std::string& timeName = mapped ? l.TimeColumn : G().DefaultTimeColumnName;
    // The date and time names are tested before the field names, so a field with the same name as
    // the date column gets DateLength.
    if (column == dateName) width = l.DateLength;
    else if (column == timeName) width = l.TimeLength;
    else {
        // Field entries count from 1, and FieldCount is limited to kFields to keep the index
        // within the arrays. The loop stops at the first match whose length is not negative.
        const int n = std::min<int>(l.FieldCount, kFields);
        for (int f = 1; f <= n && width < 0; ++f)
            if (column == (mapped ? l.MappedName[f] : l.FieldName[f])) width = l.FieldLength[f];
    }
    return width < 0 ? -1 : std::min(width, kExportWidthCap);
}

std::string ExportLine(const std::vector<std::string>& columns, const std::vector<QVariant>& values,
                       const AtfLookupPropertyRecord& lookup, bool mapped, const TextLayout& layout) {
    std::string line;
    // With lists of different lengths, only the columns that have both a name and a value are
    // written.
    const std::size_t n = std::min(columns.size(), values.size());
    for (std::size_t c = 0; c < n; ++c) {
        std::string text = ExportValueText(values[c]);
        // A non-zero delimiter selects the delimited layout, where widths play no part. The rest
        // of the loop body handles fixed-length fields.
        if (layout.delimiter != 0) {
            if (layout.delSpace != 0) {
                while (!text.empty() && text.back() == ' ') text.pop_back();
            }
            line += text;
            // The delimiter goes between fields and not after the last. With code 44 and the
            // values "a", null and "c", the line is "a,,c".
            if (c + 1 < n) line += static_cast<char>(static_cast<unsigned char>(layout.delimiter));
            continue;
        }
        const int width = ExportTextWidth(text);
        const int target = ExportColumnWidth(lookup, columns[c], mapped);
        // Text is padded but never cut: one as wide as its target or wider is written whole. The
        // test also keeps the subtraction below from going negative, and covers a target of -1.
        if (target > width) {
            const std::string pad(static_cast<std::size_t>(target - width), layout.fixed >= 2 ? '0' : ' ');
            // For "42" and a target of 6, fixed 0 gives "42    ", 1 gives "    42", 2 gives
            // "420000" and 3 gives "000042".
            text = (layout.fixed == 1 || layout.fixed == 3) ? pad + text : text + pad;
        }
        line += text;
    }
    return line;
}

std::vector<int> OfferedDelimiters() {
    std::vector<int> codes;
    // The clamp keeps the index within the lookup table even if the stored count is negative or
    // too large.
    const int count = std::clamp<int>(M().Atf.AtfLookupCount, 0, kLookups);
    for (int k = 1; k <= count; ++k) {
        const int code = M().Lookup[static_cast<std::size_t>(k)].Delimiter;
        if (code != 0 && (codes.empty() || codes.back() != code)) codes.push_back(code);
    }
    // Only neighbours are compared in the loop, so the codes 9, 0, 9, 44, 9 give {9, 44, 9}; this
    // step drops the last and leaves {9, 44}. It applies only when exactly three codes were
    // collected.
    if (codes.size() == 3 && codes[2] == codes[0]) codes.pop_back();
    return codes;
}

bool IsOwnDatabase(const fs::path& path) {
    if (upper(path.filename().string()) == "DBF.DB") return true;
    std::error_code ec;
    // Both sides are made absolute and canonical before they are compared, so a relative path or a
    // symbolic link to the same file still matches. weakly_canonical also accepts a path whose
    // last parts do not exist yet.
    const fs::path mine = fs::weakly_canonical(fs::absolute(path, ec), ec);
    std::vector<fs::path> own{G().paths.DbfMdbPath};
    if (auto spec = ParseConnectionString(M().Atf.ConnectionString); spec && spec->engine == Engine::SQLite)
        own.push_back(spec->dataSource);
    for (const auto& o : own) {
        if (o.empty()) continue;
        std::error_code e2;
        if (fs::weakly_canonical(fs::absolute(o, e2), e2) == mine) return true;
    }
    return false;
}

bool IsExportExtension(const fs::path& path, bool* text) {
    const std::string ext = upper(path.extension().string());
    // The flag is set even when the extension is refused, so it has meaning only after a true
    // result.
    if (text) *text = ext == ".TXT";
    return ext == ".DB" || ext == ".TXT";
}

ExportTable ExportTableOf(int lookup) {
    const auto* l = LookupAt(lookup);
    if (!l) return {};
    // An empty select list means the whole table is exported. An unknown lookup has already
    // returned an entry with an empty name.
    return {l->TableName, l->SelectList.empty() ? SelectSpec::everything() : l->SelectList, l->SortOrder};
}

std::string ExportColumnType(Engine source, const std::string& declared) {
    if (source == Engine::SQLite) return declared;
    const std::string t = lower(declared);
    auto starts = [&](std::string_view p) { return t.rfind(p, 0) == 0; };
    // Types with a length come first, and the bracketed part is carried over: "character
    // varying(40)" becomes "VARCHAR(40)". Without brackets the same type falls through to TEXT at
    // the end.
    if ((starts("character varying(") || starts("varchar(") || starts("character(") || starts("char(") ||
         starts("bpchar(")) && t.find(')') != std::string::npos) {
        const auto open = t.find('(');
        return "VARCHAR" + t.substr(open, t.find(')') - open + 1);
    }
    if (starts("integer") || starts("smallint") || starts("bigint") || starts("int") || starts("boolean") ||
        starts("bool") || starts("serial") || starts("bigserial") || starts("smallserial"))
        return "INTEGER";
    if (starts("double") || starts("real") || starts("numeric") || starts("decimal") || starts("float") ||
        starts("money"))
        return "DOUBLE";
    if (starts("bytea")) return "BLOB";
    return "TEXT";
}

namespace {

// The declared types of a table's columns by name, with a PostgreSQL type's length.
std::vector<std::pair<std::string, std::string>> declaredTypes(Database& db, const std::string& table) {
    std::vector<std::pair<std::string, std::string>> out;
    if (db.engine() == Engine::SQLite) {
        for (const auto& c : db.columns(table)) out.emplace_back(c.name, c.declaredType);
        return out;
    }
    // format_type puts the length back into the type name, as in "character varying(40)".
    // quote_ident keeps a mixed-case table name intact for to_regclass, which gives null for an
    // unknown table, so the result is then empty. Positive attnum values leave out the system
    // columns.
    QSqlQuery q = db.exec(QStringLiteral("SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) "
                                         "FROM pg_catalog.pg_attribute a "
                                         "WHERE a.attrelid = pg_catalog.to_regclass(pg_catalog.quote_ident(?)) "
                                         "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                          {ToQ(table)});
    while (q.next()) out.emplace_back(FromQ(q.value(0).toString()), q.value(1).toString().toStdString());
    return out;
}

// A new file in the target's folder, reserved (empty) so that no other writer takes its name. It
// gets the old file's permission bits, or those of any new file of the user's (0666 less the umask,
// which the kernel applies).
fs::path reserveTemporary(const fs::path& target) {
    auto fail = [&](int e) {
        return RuntimeError(err::PathFileAccess, "Cannot write \"" + target.string() + "\": " + std::strerror(e));
    };
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Only a regular file may be replaced; a folder, pipe or device is refused before anything is
    // created.
    if (exists && !S_ISREG(old.st_mode)) throw fail(EISDIR);
    // Renaming over a file needs write permission on the folder, not on the file, so without this
    // test a read-only target would be replaced.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw fail(errno);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path temp = target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid()) +
                                                     "-" + std::to_string(++counter) + ".tmp");
        // O_EXCL makes creation fail if the name exists, so the name is tested and taken in one
        // step. On EEXIST the loop tries the next counter value, up to 100 times.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw fail(errno);
        }
        // The mode given to open is reduced by the umask, while fchmod sets the old bits exactly.
        if (exists) ::fchmod(fd, old.st_mode & 07777);
        ::close(fd);
        return temp;
    }
    throw fail(EEXIST);
}

// Also used on a folder, which can be opened read-only and synced to make a rename in it durable.
// A failure is ignored, so syncing is best effort.
void syncFile(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void ExportDatabaseFile(Database& source, const fs::path& targetIn, const std::vector<ExportTable>& tables) {
    // An absolute path guarantees a parent folder, which is needed for the folder sync even when
    // the caller gives a bare file name.
    const fs::path target = fs::absolute(targetIn);
    const fs::path temp = reserveTemporary(target);
    auto removeTemp = [&] {
        std::error_code ec;
        // SQLite may leave side files named after the database, so they are removed along with it.
        // Errors are ignored because this runs while another exception is being passed on.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(temp.string() + suffix, ec);
    };
    try {
        {
            // The inner block ends the connection's life before the file is checked, synced and
            // renamed.
            Database out;
            std::string error;
            ConnectionSpec spec;
            spec.engine = Engine::SQLite;
            spec.dataSource = temp.string();
            if (!out.open(spec, &error, true)) throw DbError(err::Database, error);
            // One plain file, no write-ahead log beside it.
            out.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            // One transaction spans all the tables, so the copy is committed as a whole, and
            // SQLite need not commit after each insert.
            out.begin();
            try {
                for (const auto& t : tables) {
                    Recordset rs(source, t.name, t.select, t.sort);
                    const auto types = declaredTypes(source, t.name);
                    QStringList defs, marks, names;
                    for (const auto& f : rs.fields()) {
                        // The recordset's own type is the fallback; a type found by name in the
                        // catalogue replaces it, since that one carries the length.
                        std::string type = f.declaredType;
                        for (const auto& [n, d] : types)
                            if (n == f.name) type = d;
                        type = ExportColumnType(source.engine(), type);
                        defs << out.quote(f.name) + (type.empty() ? QString() : QLatin1Char(' ') + QString::fromStdString(type));
                        names << out.quote(f.name);
                        marks << QStringLiteral("?");
                    }
                    out.exec(QStringLiteral("CREATE TABLE ") + out.quote(t.name) + QStringLiteral(" (") +
                             defs.join(QStringLiteral(", ")) + QLatin1Char(')'));
                    // Names and marks are built in the same order as the recordset's fields, so
                    // position f means the same column in the insert and in valueAt. Two columns a
                    // and b give "(a, b) VALUES (?, ?)", with names quoted.
                    const QString insert = QStringLiteral("INSERT INTO ") + out.quote(t.name) + QStringLiteral(" (") +
                                           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                           marks.join(QStringLiteral(", ")) + QLatin1Char(')');
                    // The query lives inside the loop body, so it is gone before the commit and
                    // the close.
                    QSqlQuery q(out.handle());
                    if (!q.prepare(insert)) throw DbError(err::Database, q.lastError().text().toStdString());
                    const int n = static_cast<int>(rs.fields().size());
                    for (long r = 0; r < rs.recordCount(); ++r) {
                        for (int f = 0; f < n; ++f) q.bindValue(f, rs.valueAt(r, f));
                        if (!q.exec()) throw DbError(err::Database, q.lastError().text().toStdString());
                    }
                }
                out.commit();
            } catch (...) {
                out.rollback();
                throw;
            }
            out.close();
        }
        std::error_code ec;
        // In DELETE mode SQLite removes the journal when a transaction ends. One still present
        // means the file may be incomplete, so it must not replace the target.
        if (fs::exists(temp.string() + "-journal", ec))
            throw RuntimeError(err::PathFileAccess, "Cannot write \"" + target.string() + "\": the database was not completed");
        // The contents are synced before the rename, so that after a crash the target name does
        // not point to data that never reached the disk.
        syncFile(temp);
        fs::rename(temp, target, ec);
        if (ec) throw RuntimeError(err::PathFileAccess, "Cannot write \"" + target.string() + "\": " + ec.message());
        syncFile(target.parent_path());
    } catch (...) {
        removeTemp();
        throw;
    }
}

void WriteExportText(const fs::path& target, std::string_view bytes) {
    auto r = platform::writeFileAtomically(fs::absolute(target), bytes);
    if (!r) throw RuntimeError(err::PathFileAccess, r.error);
}

void SaveDatabaseAs(const std::vector<int>& rows, const std::function<void(const std::string&)>& layoutDialog) {
    fs::path path;
    std::string name;
    bool text = false;
    for (;;) {
        // The filter string is passed in, and the same variable is read back after the call as the
        // name shown in messages. It is set again on each pass for that reason.
        std::string s = kSaveAsFilter;
        const std::string chosen = SaveAsDialog(UiText(316), s);
        if (chosen.empty()) return;
        path = platform::codepage::pathFromText(chosen);
        name = s;
        if (IsOwnDatabase(path)) {
            forms::MsgBox(name + UiText(317), forms::mb::Exclamation, UiText(316));
            continue;
        }
        // Any other extension brings the dialog up again without a message; only a cancelled
        // dialog leaves the loop without a path.
        if (IsExportExtension(path, &text)) break;
    }
    auto& w = frmRFManager();
    // Taken before the export, because the text route moves the selection from row to row.
    const int current = w.selectedRow();
    std::vector<int> chosen;
    for (int r : rows)
        if (w.lookupOfRow(r) != 0) chosen.push_back(r);
    std::sort(chosen.begin(), chosen.end());
    // unique removes only neighbouring duplicates, so the sort must come first: rows 3, 1, 3
    // become 1, 3.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());

    if (!text) {
        Trap(kModule, "SaveDatabaseAsxxxMDB", [&] {
            std::vector<ExportTable> tables;
            for (int r : chosen) tables.push_back(ExportTableOf(w.lookupOfRow(r)));
            ExportDatabaseFile(OpenCurrentDatabase(M().Atf.ConnectionString), path, tables);
        });
    } else {
        if (layoutDialog) layoutDialog(UiText(316) + name);
        // Read after the dialog has returned, so its answers count, and read once, so every table
        // gets the same layout.
        const TextLayout layout = CurrentTextLayout();
        Trap(kModule, "SaveDatabaseAsxxxTXT", [&] {
            std::string bytes;
            for (int r : chosen) {
                const int k = w.lookupOfRow(r);
                w.selectRow(r);
                auto& rs = w.showLookup(k);
                // The text route reads through the work area's own recordset, not a separate one
                // as the database route does, so it queries again before reading the rows.
                rs.requery();
                std::vector<std::string> cols;
                for (const auto& f : rs.fields()) cols.push_back(f.name);
                const auto& lookup = M().Lookup[static_cast<std::size_t>(k)];
                for (long row = 0; row < rs.recordCount(); ++row) {
                    std::vector<QVariant> values;
                    for (std::size_t f = 0; f < cols.size(); ++f) values.push_back(rs.valueAt(row, static_cast<int>(f)));
                    bytes += ExportLine(cols, values, lookup, M().Atf.MappedNamesInUse, layout);
                    bytes += "\r\n";
                }
            }
            // The target is touched only once all lines are built, so an exception while reading
            // leaves it as it was. With no rows chosen, an empty file is written.
            WriteExportText(path, bytes);
        });
    }

    // The list shows the current table again, selected alone.
    w.SetProgressMax(w.rowCount());
    w.SetProgress(0);
    for (int r = 0; r < w.rowCount(); ++r) w.SetProgress(r + 1);
    // A negative row means nothing was selected at the start, and the current table is then left
    // as it is.
    if (current >= 0) {
        G().CurrentTable = w.lookupOfRow(current);
        w.selectRow(current);
    }
    w.SetProgress(w.rowCount());
}

} // namespace dbm
