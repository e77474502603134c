/*
 * Keeps the table list, the one shown recordset and the refresh timer's requests in step. Filling
 * the list selects its first row, and selectRow goes through showLookup, which opens a recordset
 * on the current database or keeps the one already shown. Timer ticks then read that recordset
 * again through RefreshDataBase. A recordset is let go through dropShown, which tells a view
 * first. Errors are trapped in selectRow and in the refresh, while a direct caller of showLookup
 * gets the exception. The RF Reading text is kept apart from all this, with its own limit.
 */
#include "dbmanager/tables/work_area.h"

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "platform/core/codepage.h"

#include <algorithm>

namespace dbm {

WorkArea& frmRFManager() {
    static WorkArea w;
    return w;
}

void WorkArea::Form_Load() {
    FormLoaded = 1;
    // Until the database is ready only the loaded flag changes; font and timer stay as they were.
    if (!G().DatabaseReady) return;
    const bool lookups = M().Atf.AtfLookupCount > 0;
    if (lookups) DatabaseConnection();
    dataFont = {G().DisplayFontName, G().DisplayFontCharset};
    if (lookups) timer = {kRefreshMs, true};
}

void WorkArea::Form_Unload() {
    FormLoaded = 0;
    dataFont = {};
    timer.Enabled = false;
    dropShown();
    rows_.clear();
    selected_ = -1;
}

// Lookups count from 1, so 0 can stand for "no lookup"; an empty list puts that 0 into
// G().CurrentTable.
int WorkArea::lookupOfRow(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)] : 0;
}

int WorkArea::rowOfLookup(int lookup) const {
    auto it = std::find(rows_.begin(), rows_.end(), lookup);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

std::string WorkArea::rowText(int row) const {
    const auto* l = LookupAt(lookupOfRow(row));
    return l ? l->TableName : std::string();
}

void WorkArea::insertRow(int lookup) {
    if (rowOfLookup(lookup) >= 0) return;
    // Needs rows_ in ascending order, which the loops over k below provide: with rows 1 and 4,
    // lookup 3 goes between them.
    rows_.insert(std::upper_bound(rows_.begin(), rows_.end(), lookup), lookup);
}

void WorkArea::selectRow(int row) {
    // A row out of range clears the selection but leaves the shown table as it is.
    selected_ = row >= 0 && row < rowCount() ? row : -1;
    if (selected_ < 0) return;
    Trap("frmRFManager", "listDB_Click", [&] { showLookup(lookupOfRow(selected_)); });
}

void WorkArea::DatabaseConnection() {
    rows_.clear();
    selected_ = -1;
    dropShown();
    const auto& cs = M().Atf.ConnectionString;
    if (cs.empty()) return;
    page = 0;
    std::vector<std::string> tables;
    // When the tables cannot be read, the list stays empty and G().CurrentTable keeps its former
    // value.
    if (!Trap("frmRFManager", "DatabaseConnection", [&] { tables = OpenCurrentDatabase(cs).baseTables(); })) return;
    // The lookups in use need not be 1 to n: a template may use lookup 2 alone.
    for (int k = 1; k <= kLookups; ++k) {
        if (!M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)]) continue;
        const auto& name = M().Lookup[k].TableName;
        if (!name.empty() && std::find(tables.begin(), tables.end(), name) != tables.end()) rows_.push_back(k);
    }
    G().CurrentTable = lookupOfRow(0);
    selectRow(rows_.empty() ? -1 : 0);
}

// Unlike DatabaseConnection, this lists every enabled lookup without asking the database whether
// its table exists.
void WorkArea::InitialRFManagerComponents() {
    G().DatabaseReady = true;
    page = 0;
    rows_.clear();
    dropShown();
    for (int k = 1; k <= kLookups; ++k) {
        if (!M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)]) continue;
        M().Lookup[k].TableIndex = static_cast<std::uint8_t>(k);
        rows_.push_back(k);
    }
    G().CurrentTable = lookupOfRow(0);
    selectRow(rows_.empty() ? -1 : 0);
}

void WorkArea::EnableRFManagerComponents(int k) {
    if (!LookupAt(k)) return;
    page = 0;
    G().DatabaseReady = true;
    insertRow(k);
    const int row = rowOfLookup(k);
    M().Lookup[k].TableIndex = static_cast<std::uint8_t>(row + 1);
    selected_ = -1;
    selectRow(row);
}

void WorkArea::dropShown() {
    if (shown_ && releasingShown) releasingShown();
    shown_.reset();
    shownLookup_ = 0;
    // A table shown again is told of afresh.
    toldTable_.clear();
    toldMissing_.clear();
}

Recordset& WorkArea::showLookup(int k) {
    const auto* l = LookupAt(k);
    if (!l || l->TableName.empty()) throw DbError(err::Database, "Lookup " + std::to_string(k) + " has no table");
    page = 0;
    if (const int row = rowOfLookup(k); row >= 0) selected_ = row;
    // The name is compared as well as the number, since a lookup can be given another table while
    // it is shown.
    if (!shown_ || shownLookup_ != k || shown_->table() != l->TableName) {
        dropShown();
        auto& db = OpenCurrentDatabase(M().Atf.ConnectionString);
        shown_ = std::make_unique<Recordset>(db, l->TableName, l->SelectList.empty() ? SelectSpec::everything() : l->SelectList,
                                             l->SortOrder);
        // Set only once the recordset has been built: if that throws, dropShown has already left
        // both members saying that nothing is shown.
        shownLookup_ = k;
        tellMissingColumns();
    }
    return *shown_;
}

std::string MissingColumnsText(const Recordset& rs) {
    using platform::codepage::toUtf8;
    // Short, so that it shows whole in the status bar of a window of the usual size; the
    // column's name comes first.
    const auto& missing = rs.missingColumns();
    if (missing.empty()) return {};
    // A missing sort column is the last entry of the list. {Qty} with sort gives "no column Qty;
    // rows shown unsorted"; {Code, Qty} names both; {Code, Qty, Qty} names Qty once, as it is also
    // a shown column.
    const bool sort = rs.sortColumnMissing();
    const auto shownEnd = missing.end() - (sort ? 1 : 0);
    const std::size_t shown = static_cast<std::size_t>(shownEnd - missing.begin());
    if (shown == 0) return "no column " + toUtf8(missing.back()) + "; rows shown unsorted";
    // A sort column that is also shown is named once.
    const bool sortNamedApart = sort && std::find(missing.begin(), shownEnd, missing.back()) == shownEnd;
    std::string t = shown > 1 || sortNamedApart ? "no columns " : "no column ";
    for (std::size_t i = 0; i < shown; ++i) t += (i ? ", " : "") + toUtf8(missing[i]);
    if (sortNamedApart) t += ", " + toUtf8(missing.back());
    return t + (sort ? "; other columns shown, unsorted" : "; other columns shown");
}

void WorkArea::tellMissingColumns() {
    const std::string table = shown_ ? shown_->table() : std::string();
    const std::vector<std::string> missing = shown_ ? shown_->missingColumns() : std::vector<std::string>();
    // This runs after every re-read, so an unchanged state must stay silent or the notice would
    // return with each refresh.
    if (table == toldTable_ && missing == toldMissing_) return;
    const bool wasMissing = table == toldTable_ && !toldMissing_.empty();
    toldTable_ = table;
    toldMissing_ = missing;
    // The table's name is the title: the notice reads "Stock: no column Qty; rows shown unsorted".
    if (!missing.empty()) LogNotice({platform::codepage::toUtf8(table), MissingColumnsText(*shown_)});
    else if (wasMissing) Notices().post({platform::codepage::toUtf8(table), "every column is back"});
}

void WorkArea::RefreshDataBase() {
    if (!shown_) return;
    Trap("mdlFileIO", "RefreshDataBase", [&] {
        // Nothing written since the last read (SQLite says so; PostgreSQL cannot): the rows stand.
        if (!shown_->changedSinceRead()) return;
        const long p = shown_->absolutePosition();
        shown_->requery();
        // The table may have shrunk since: position 7 with 5 rows left becomes 5. Without a
        // current record there is nothing to restore.
        if (p > 0) shown_->setAbsolutePosition(std::min<long>(p, shown_->recordCount()));
        tellMissingColumns();
    }, ErrorOrigin::Notice);
}

void WorkArea::TimerTick() {
    // Off while the table is read, then set to the slow interval, so an early refresh of 500 ms
    // happens once. On the RF Reading page the timer stays off.
    timer.Enabled = false;
    RefreshDataBase();
    timer.Interval = kRefreshMs;
    timer.Enabled = page == 0;
}

void WorkArea::showPage(int p) {
    // Any value but 1 means the Database page, and going there asks for an early refresh, as none
    // ran meanwhile.
    page = p == 1 ? 1 : 0;
    if (page == 1) timer.Enabled = false;
    else requestEarlyRefresh();
}

void WorkArea::appendRFReading(std::string_view line) {
    std::size_t chars = 0;
    // Counts every byte that does not continue a UTF-8 character: C3 A9 counts once, for the C3.
    for (unsigned char b : line) chars += (b & 0xC0) != 0x80;
    // With 39,990 characters held, a line of 10 still fits and one of 11 empties the text first. A
    // line above the limit is still added whole.
    if (rfReadingChars + chars > kRFReadingTextLimit) clearRFReading();
    rfReadingText += line;
    rfReadingChars += chars;
}

void WorkArea::clearRFReading() {
    rfReadingText.clear();
    rfReadingChars = 0;
    ++rfReadingEmptied;
}

} // namespace dbm
