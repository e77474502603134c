#pragma once
// Save As: the tables selected in the work area's list written to a new SQLite database (a copy of
// each table) or to one text file (a line per record, delimited or in fixed-length fields). Both
// are built under a temporary name in the target's folder and renamed over the target only when
// complete.
#include "dbmanager/model/model.h"
#include "dbmanager/tables/database.h"

#include <QVariant>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dbm {

inline constexpr char kSaveAsFilter[] = "SQLite (.DB)|*.DB|Text Files(.TXT)|*.TXT";
inline constexpr int kExportWidthCap = 100;

// The text layout (the program-wide values G().TextFieldDelimiter, TextFieldFixed, TextFieldDelSpace).
struct TextLayout {
    int delimiter = 0; // character code between fields; 0 = fixed-length fields
    int fixed = 0;     // 0 spaces after, 1 spaces before, 2 zeros after, 3 zeros before
    int delSpace = 0;  // not 0: trailing spaces removed (delimited layout)
};
TextLayout CurrentTextLayout();

// A value as the text file holds it (ANSI bytes): "" for a null, numbers with "." whatever the locale.
std::string ExportValueText(const QVariant& v);
// The same value as a window or a report shows it (UTF-8): a text with every character it holds.
std::string ShownValueText(const QVariant& v);
// Width of ANSI text: a double-byte character counts 2; at most 100.
int ExportTextWidth(std::string_view ansi);
// The width of a column found by its name (mapped names or the lookup's own, exactly); -1 when no
// name matches. At most 100.
int ExportColumnWidth(const AtfLookupPropertyRecord& lookup, std::string_view column, bool mappedNames);
// One record's line, without its CR LF.
std::string ExportLine(const std::vector<std::string>& columns, const std::vector<QVariant>& values,
                       const AtfLookupPropertyRecord& lookup, bool mappedNames, const TextLayout& layout);

// The delimiter codes the layout dialog offers: each lookup's code in lookup order, 0 skipped, a
// code equal to the one before skipped, and a third equal to the first dropped.
std::vector<int> OfferedDelimiters();

// True when `path` names the program's own database: the file name "DBF.DB" in any case, or the
// file the current connection uses.
bool IsOwnDatabase(const std::filesystem::path& path);
// True when the extension is DB or TXT (any case).
bool IsExportExtension(const std::filesystem::path& path, bool* text = nullptr);

// The table of a lookup as it is exported.
struct ExportTable {
    std::string name;
    SelectSpec select;
    SortSpec sort;
};
ExportTable ExportTableOf(int lookup);

// The column type a new SQLite table gets for a source column: SQLite's own declared type as it
// is; a PostgreSQL type as the nearest of INTEGER, DOUBLE, VARCHAR(n), TEXT and BLOB.
std::string ExportColumnType(Engine source, const std::string& declaredType);

// Copies the tables from `source` into a new SQLite database at `target` (any file there is
// replaced only when the copy is complete). Throws RuntimeError; the target is then untouched.
void ExportDatabaseFile(Database& source, const std::filesystem::path& target, const std::vector<ExportTable>& tables);
// Writes `bytes` as the text file at `target` (atomically). Throws RuntimeError.
void WriteExportText(const std::filesystem::path& target, std::string_view bytes);

// The Save As command over the work area: `rows` are the selected rows of its table list (in list
// order); `layoutDialog` shows the text layout dialog with the caption given and leaves its answer
// in the layout values. Errors go to the reporter; the list's current row is selected again after.
void SaveDatabaseAs(const std::vector<int>& rows, const std::function<void(const std::string& caption)>& layoutDialog);

} // namespace dbm
