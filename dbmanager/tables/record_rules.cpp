/*
 * Decides which texts may go into the shown table and carries out the record commands on it.
 * RowRuleOf gives each column a date, time, field or other rule, and CheckRowText applies that
 * rule to a text in code-page bytes. RecordTable::load must come first: it fixes the lookup, the
 * rows, the column names and the id of the current record that the other methods rely on. Those
 * that touch records fetch the recordset through ReselectTable, which shows the lookup again if
 * another one has taken its place. Texts arrive as UTF-8, are converted for the checks and are
 * written as typed.
 */
#include "dbmanager/tables/record_rules.h"

#include "dbmanager/core/datetime.h"
#include "dbmanager/core/fileio.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/tables/work_area.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dbm {

namespace {

std::string utf8(std::string_view ansi) { return platform::codepage::toUtf8(ansi); }

void tell(std::string_view title, const std::string& prompt) {
    forms::MsgBox(prompt, forms::mb::Exclamation, title);
}

// The code-page bytes of a text the user typed into a row; a text the code page cannot hold is
// refused with a message rather than stored with a '?' in place of what was typed.
bool typedBytes(std::string_view title, std::string_view columnAnsi, std::string_view text, std::string& ansi) {
    // The exact conversion gives no value when a character has no place in the code page; ansi is
    // set only on success.
    auto held = platform::codepage::fromUtf8Exact(text);
    if (!held) {
        tell(title, utf8(columnAnsi) + UiText(kValueNotInCodePage));
        return false;
    }
    ansi = std::move(*held);
    return true;
}

bool numericType(int typeCode) { return typeCode == 1 || typeCode == 2; }

} // namespace

std::string StampColumnName(const AtfLookupPropertyRecord& l, bool date) {
    if (M().Atf.MappedNamesInUse) return date ? l.DateColumn : l.TimeColumn;
    return date ? G().DefaultDateColumnName : G().DefaultTimeColumnName;
}

// Counts the stamps that stand before the fields, from 0 to 2. With DateStamp 8 and TimeStamp 2
// only the date counts, so the result is 1 and the first field is in row 2.
int LeadingStampCount(const AtfLookupPropertyRecord& l) {
    return (l.DateStamp >= 7 && l.DateStamp <= 12 ? 1 : 0) + (l.TimeStamp >= 5 && l.TimeStamp <= 8 ? 1 : 0);
}

// Reads the size out of a declared text type: "varchar(50)" gives 50. "INTEGER", "TEXT" and
// "CHAR(10,2)" give 0, which callers take as no known size.
int DeclaredTextSize(std::string_view declaredType) {
    std::string t;
    for (char c : declaredType) t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.find("CHAR") == std::string::npos && t.find("TEXT") == std::string::npos) return 0;
    const auto open = t.find('('), close = t.find(')');
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return 0;
    const std::string digits = t.substr(open + 1, close - open - 1);
    // At most nine digits are accepted, so the number fits an int and atoi cannot overflow.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::atoi(digits.c_str());
}

RowRule RowRuleOf(const AtfLookupPropertyRecord& l, int row, const ColumnInfo& column) {
    RowRule r;
    // A stamp the lookup does not keep has no column: a field of that name is a field.
    if (l.DateStamp != 0 && column.name == StampColumnName(l, true)) {
        r.kind = RowRule::Kind::Date;
        r.limit = l.DateLength;
        return r;
    }
    if (l.TimeStamp != 0 && column.name == StampColumnName(l, false)) {
        r.kind = RowRule::Kind::Time;
        r.limit = l.TimeLength;
        return r;
    }
    // Rows count from 1. With one leading stamp, row 3 is field 2. A result outside the lookup's
    // fields leaves the rule at its default kind, and both upper bounds are tested before k is
    // used as an index.
    const int k = std::abs(row - LeadingStampCount(l));
    if (k >= 1 && k <= l.FieldCount && k <= kFields) {
        r.kind = RowRule::Kind::Field;
        r.field = k;
        r.typeCode = l.FieldType[k];
        r.limit = l.FieldLength[k];
    }
    // A field of length 0 was made as a text of the default size: the column's size holds then.
    if (r.limit == 0) r.limit = DeclaredTextSize(column.declaredType);
    return r;
}

// Steps by whole characters, so three double-byte characters count as 3 although they take 6
// bytes.
std::size_t AnsiCharCount(std::string_view ansi) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < ansi.size(); p += platform::codepage::charLen(ansi, p)) ++n;
    return n;
}

// Stops at the first rule broken: empty, too many characters, too many bytes, then the check of
// the kind. An empty text is refused for every kind, also for a column without a rule. A limit of
// 0 switches off both size checks.
bool CheckRowText(std::string_view title, const AtfLookupPropertyRecord& l, const RowRule& r,
                  std::string_view columnAnsi, std::string_view textAnsi) {
    const std::string column = utf8(columnAnsi);
    if (textAnsi.empty()) {
        tell(title, column + UiText(357));
        return false;
    }
    const std::string tooLong = column + UiText(358) + std::to_string(r.limit) + UiText(359);
    // With a limit of 5, three double-byte characters pass here as 3, but a field then refuses
    // them below for their 6 bytes.
    if (r.limit > 0 && AnsiCharCount(textAnsi) > static_cast<std::size_t>(r.limit)) {
        tell(title, tooLong);
        return false;
    }
    // A double-byte character takes two bytes of a field's size.
    if (r.limit > 0 && r.kind == RowRule::Kind::Field && textAnsi.size() > static_cast<std::size_t>(r.limit)) {
        tell(title, tooLong);
        return false;
    }
    switch (r.kind) {
    case RowRule::Kind::Date: return CheckDateProperty(title, l.DateStamp, textAnsi);
    case RowRule::Kind::Time: return CheckTimeProperty(title, l.TimeStamp, textAnsi);
    case RowRule::Kind::Field: return CheckFieldDataProperty(title, r.typeCode, column, textAnsi);
    case RowRule::Kind::Other: return true;
    }
    return true;
}

// Computes the three measures from each other, so each further row adds kRowPitch to all of them.
// For 0 rows with the values of RowDialog (200, 400, 470) the frame is 550 high, the buttons start
// at 1010 and the window is 2090 high.
RowDialogFit FitRowDialog(int rows, int frameTop, int firstTextTop, int buttonHeight) {
    RowDialogFit f;
    f.frameHeight = firstTextTop + kRowPitch * rows + 150;
    f.buttonTop = 2 * frameTop + f.frameHeight + 60;
    f.windowHeight = 2 * buttonHeight + f.buttonTop + std::abs(frameTop - 60);
    return f;
}

// A lookup that is already current and shown is returned as it stands, with its current record
// unmoved. Otherwise it is shown first and the ShownChanged callback runs. The window owns the
// recordset, so callers fetch the reference anew for each operation instead of keeping it.
Recordset& ReselectTable(int lookup) {
    auto& w = frmRFManager();
    if (G().CurrentTable != lookup || w.shownLookup() != lookup || !w.shown()) {
        G().CurrentTable = lookup;
        // Selects the lookup's row of the table list (through its row map) and shows its table.
        w.showLookup(lookup);
        if (const auto& changed = ShownChanged()) changed();
    }
    return *w.shown();
}

// One callback for the whole program, created at first use. Empty means that nobody listens, so
// test it before calling.
std::function<void()>& ShownChanged() {
    static std::function<void()> f;
    return f;
}

// ---- RecordTable ------------------------------------------------------------------------------

const AtfLookupPropertyRecord& RecordTable::lookupRecord() const {
    const auto* l = LookupAt(lookup_);
    // A lookup number without a record becomes a runtime error here, so callers can use the
    // reference without a test.
    if (!l) throw RuntimeError(err::SubscriptOutOfRange, "Subscript out of range");
    return *l;
}

Recordset& RecordTable::table() { return ReselectTable(lookup_); }

void RecordTable::load(bool current) {
    // Keeps the number, so later operations stay with this lookup even if the current table
    // changes while the dialog is open.
    lookup_ = G().CurrentTable;
    const auto& l = lookupRecord();
    Recordset& rs = table();
    rows_.clear();
    names_.clear();
    const auto& fields = rs.fields();
    // All column names are kept, while the rows stop at kRecordRows. Find and Sort can therefore
    // reach columns that the row dialogs do not show.
    for (const auto& f : fields) names_.push_back(f.name);
    const int n = std::min<int>(static_cast<int>(fields.size()), kRecordRows);
    for (int i = 0; i < n; ++i) {
        Row row;
        row.column = fields[static_cast<std::size_t>(i)].name;
        row.rule = RowRuleOf(l, i + 1, fields[static_cast<std::size_t>(i)]);
        // Without a current record only the stamps are filled, with the system's date and time;
        // the other rows start empty.
        if (current) {
            const QVariant v = rs.value(i);
            row.wasNull = v.isNull();
            row.text = ShownCellText(v);
        } else if (row.rule.kind == RowRule::Kind::Date) {
            row.text = utf8(GetSystemDate(l.DateStamp));
        } else if (row.rule.kind == RowRule::Kind::Time) {
            row.text = utf8(GetSystemTime(l.TimeStamp));
        }
        rows_.push_back(std::move(row));
    }
    // The id lets edit and remove find the same record again after the grid has moved; for a new
    // record it is null.
    recordId_ = current ? rs.currentId() : QVariant();
}

// Gives the index in rows_, or -1 when no loaded row holds the key field. No row index equals -1,
// so add and edit then skip their duplicate check.
int RecordTable::keyRow() const {
    const auto& l = lookupRecord();
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].rule.kind == RowRule::Kind::Field && rows_[i].rule.field == l.KeyField) return static_cast<int>(i);
    return -1;
}

RecordTable::Result RecordTable::add(std::string_view title, const std::vector<std::string>& texts) {
    const auto& l = lookupRecord();
    Recordset& rs = table();
    const int key = keyRow();
    // Every row is checked before anything is written, so a refusal leaves the table's contents as
    // they were. A missing text counts as empty and is refused by CheckRowText.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const std::string& text = i < texts.size() ? texts[i] : std::string();
        std::string ansi;
        if (!typedBytes(title, row.column, text, ansi) || !CheckRowText(title, l, row.rule, row.column, ansi))
            return {Outcome::Refused, static_cast<int>(i), {}};
        // The search makes the record that holds the key current (the last record when none does).
        if (static_cast<int>(i) == key &&
            InDatabasetoFindData(1, rs, row.column, row.rule.typeCode, QString::fromStdString(text), rs.absolutePosition())) {
            tell(title, utf8(row.column) + UiText(360));
            return {Outcome::Refused, static_cast<int>(i), {}};
        }
    }
    std::vector<std::pair<std::string, QVariant>> values;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        values.emplace_back(rows_[i].column, QString::fromStdString(i < texts.size() ? texts[i] : std::string()));
    // Only a failure of the insert becomes an outcome here; a database error from the key search
    // above goes on to the caller.
    try {
        rs.addNew(values);
    } catch (const DbError& e) {
        return {Outcome::Failed, -1, e.what()};
    }
    // Applies the kept sort again now that a record has been added, then makes the last record in
    // that order current.
    if (!l.SortOrder.empty()) {
        rs.setSort(l.SortOrder);
        rs.moveLast();
    }
    return {Outcome::Written, -1, {}};
}

RecordTable::Result RecordTable::edit(std::string_view title, const std::vector<std::string>& texts) {
    const auto& l = lookupRecord();
    Recordset& rs = table();
    // The current record may have moved since load. The ids are compared as text, and the loaded
    // record is made current again; if it cannot be found, the edit stops before anything is
    // written.
    if (rs.currentId().toString() != recordId_.toString() && !rs.moveToId(recordId_)) throw ConcurrencyError();
    const int key = keyRow();
    std::vector<std::pair<std::string, QVariant>> values;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const std::string& text = i < texts.size() ? texts[i] : std::string();
        const QVariant now = rs.value(static_cast<int>(i));
        // Compares with the value stored now, not with the one seen at load. A null always counts
        // as changed, so a box left empty over it is refused by CheckRowText.
        const bool changed = now.isNull() || ShownCellText(now) != text;
        // A value left as stored is never written, so only a changed one must fit the code page;
        // the checks count a kept one as the terminals get it.
        std::string ansi;
        if (!changed) ansi = platform::codepage::fromUtf8(text);
        else if (!typedBytes(title, row.column, text, ansi)) return {Outcome::Refused, static_cast<int>(i), {}};
        if (!CheckRowText(title, l, row.rule, row.column, ansi)) return {Outcome::Refused, static_cast<int>(i), {}};
        // Two records of one key: the terminals would see one of them and update either.
        if (changed && static_cast<int>(i) == key) {
            const auto holders = rs.matching(row.column, QString::fromStdString(text), numericType(row.rule.typeCode));
            // absolutePosition counts from 1 and the matches from 0: for the third record, here is
            // 2. The record being edited may be among the matches and is not a duplicate of
            // itself.
            const long here = rs.absolutePosition() - 1;
            if (std::any_of(holders.begin(), holders.end(), [&](long p) { return p != here; })) {
                tell(title, utf8(row.column) + UiText(360));
                return {Outcome::Refused, static_cast<int>(i), {}};
            }
        }
        if (changed) values.emplace_back(row.column, QString::fromStdString(text));
    }
    // With no changed value there is nothing to write, and the update is skipped.
    if (values.empty()) return {Outcome::Unchanged, -1, {}};
    rs.update(values);
    return {Outcome::Written, -1, {}};
}

// Finds the loaded record again as edit does, so that a moved grid cannot make this delete another
// one. Afterwards the first record is made current.
void RecordTable::remove() {
    Recordset& rs = table();
    if (rs.currentId().toString() != recordId_.toString() && !rs.moveToId(recordId_)) throw ConcurrencyError();
    rs.remove();
    rs.moveFirst();
}

void RecordTable::reread() {
    auto& w = frmRFManager();
    // If another lookup is shown by now, its recordset is left alone.
    if (w.shownLookup() != lookup_ || !w.shown()) return;
    try {
        w.shown()->requery();
    } catch (const DbError&) {
        // The next refresh tells; the grid shows nothing meanwhile.
        w.dropShown();
        if (const auto& changed = ShownChanged()) changed();
    }
}

// Refuses an empty value and checks the others by the column's kind, but not against its size.
// typeCode stays 0 unless the column is a field.
bool RecordTable::checkFind(std::string_view title, int position, std::string_view value, int& typeCode) const {
    const auto& l = lookupRecord();
    const std::string& name = names_.at(static_cast<std::size_t>(position));
    typeCode = 0;
    // The search compares the characters typed; the checks see them as the code page writes them.
    const std::string valueAnsi = platform::codepage::fromUtf8(value);
    if (valueAnsi.empty()) {
        tell(title, utf8(name) + UiText(371));
        return false;
    }
    ColumnInfo column;
    column.name = name;
    // Positions count from 0 and rows from 1, so position 2 is row 3. Only the name is filled in,
    // which is enough because the limit is not used here.
    const RowRule r = RowRuleOf(l, position + 1, column);
    switch (r.kind) {
    case RowRule::Kind::Date: return CheckDateProperty(title, l.DateStamp, valueAnsi);
    case RowRule::Kind::Time: return CheckTimeProperty(title, l.TimeStamp, valueAnsi);
    case RowRule::Kind::Field: typeCode = r.typeCode; return CheckFieldDataProperty(title, r.typeCode, utf8(name), valueAnsi);
    case RowRule::Kind::Other: return true;
    }
    return true;
}

bool RecordTable::find(bool forward, int position, int typeCode, std::string_view value) {
    Recordset& rs = table();
    // The search starts from the current position, so repeated calls step from one match to the
    // next.
    const bool found = InDatabasetoFindData(forward ? 2 : 3, rs, names_.at(static_cast<std::size_t>(position)), typeCode,
                                            QString::fromStdString(std::string(value)), rs.absolutePosition());
    // The grid shows the found record now, not at the next refresh.
    if (const auto& changed = ShownChanged()) changed();
    return found;
}

void RecordTable::sort(int position, bool descending) {
    // An invalid position throws here, before the recordset is touched.
    SortSpec spec{names_.at(static_cast<std::size_t>(position)), descending};
    Recordset& rs = table();
    rs.setSort(spec);
    // Stored only after setSort has succeeded, so a sort that fails is not kept. add reads it from
    // here to put the order back after an insert.
    M().Lookup[static_cast<std::size_t>(lookup_)].SortOrder = spec;
}

} // namespace dbm
