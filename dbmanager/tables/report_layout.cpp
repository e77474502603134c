/*
 * Holds the part of the report that needs no painter: measures to and from text, the SQL, the rows
 * as texts, and the place of every control. ReadReportData runs the query that ReportQuery builds,
 * and the field names it returns go with the print settings into MakeReportLayout. That last step
 * touches no database, so a layout can be worked out again for another page width from data
 * already read.
 */
#include "dbmanager/tables/report_layout.h"

#include "dbmanager/tables/export.h"
#include "dbmanager/tables/recordset.h"
#include "platform/core/codepage.h"
#include "platform/forms/vb.h"

#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dbm {

std::string MillimetreText(int twips) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(twips) / kTwipsPerMillimetre);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Two decimals are always printed, so the zeros stop at the point: 5670 twips go "100.00",
    // "100.", "100".
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

int TwipsOfMillimetreText(std::string_view text) {
    const double mm = forms::Val(text);
    const double twips = mm * 567.0 / 10.0; // 56.7 as 567 / 10: 12.5 mm is 708.75 exactly
    // Must come before the cast, as converting NaN or an out-of-range double to int is undefined.
    // Infinity gives 0, not the maximum.
    if (!std::isfinite(twips) || twips <= 0) return 0;
    if (twips >= kMaxTwips) return kMaxTwips;
    // 5 mm is 283.5 and becomes 284; 15 mm is 850.5 and becomes 850.
    return static_cast<int>(std::nearbyint(twips)); // the default rounding: half to even
}

QString ReportQuery(const Database& db, const std::string& table, const SelectSpec& select, const SortSpec& sort) {
    QString cols;
    if (select.empty() || select.all) {
        cols = QStringLiteral("*");
    } else {
        QStringList l;
        for (const auto& c : select.columns) l << db.quote(c);
        cols = l.join(QStringLiteral(", "));
    }
    QString sql = QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + db.quote(table);
    if (!sort.empty()) sql += QStringLiteral(" ORDER BY ") + db.quote(sort.column) + (sort.descending ? " DESC" : " ASC");
    return sql;
}

ReportData ReadReportData(const std::string& connectionString, int lookup, const std::string& table) {
    Database db;
    std::string error;
    if (!db.open(connectionString, &error, true)) throw DbError(err::Database, error);
    const auto* l = LookupAt(lookup);
    const SelectSpec select = l ? l->SelectList : SelectSpec::everything();
    const SortSpec sort = l ? l->SortOrder : SortSpec{};
    QSqlQuery q = db.exec(ReportQuery(db, table, select, sort));
    ReportData d;
    // Taken from the query before the first row is fetched, so an empty table still gives its
    // headings.
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) d.fields.push_back(ShownText(rec.fieldName(i)));
    while (q.next()) {
        std::vector<std::string> row;
        for (int i = 0; i < rec.count(); ++i) row.push_back(ShownValueText(q.value(i)));
        d.rows.push_back(std::move(row));
    }
    return d;
}

ReportLayout MakeReportLayout(const PrintSettingsRecord& s, const std::vector<std::string>& fields, int pageWidth) {
    auto clamp = [](int v) { return std::clamp(v, 0, kMaxTwips); };
    const int field = clamp(s.Field), width = clamp(s.Width), height = clamp(s.Height);
    ReportLayout r;
    r.title = s.Title.empty() ? UiText(173) : s.Title;
    r.person = UiText(kReportPersonLabel) + s.Person;
    r.personVisible = !s.Person.empty();
    r.lineHeight = clamp(s.Line);
    r.top = clamp(s.Top);
    r.bottom = clamp(s.Bottom);
    r.left = clamp(s.Left);
    r.right = clamp(s.Right);
    // With a page of 11900 and both margins 567, the report is 11333 wide, the rules are 10766
    // long and the page label starts at 9266.
    r.reportWidth = pageWidth - r.left;
    r.ruleWidth = std::abs(r.reportWidth - r.right);
    r.pageLabelLeft = r.ruleWidth - kPageLabelWidth;
    const int n = std::min<int>(static_cast<int>(fields.size()), kReportColumns);
    for (int i = 1; i <= kReportColumns; ++i) {
        auto& h = r.headings[static_cast<std::size_t>(i - 1)];
        auto& v = r.values[static_cast<std::size_t>(i - 1)];
        if (i <= n) {
            // Columns beyond the page are placed all the same; the page cuts them.
            const long left = static_cast<long>(i - 1) * (field + width);
            // `field` is the gap between columns: with a gap of 200 and a width of 1500, column 3
            // starts at 3400, counted from the left margin.
            h.left = v.left = static_cast<int>(std::min<long>(left, kMaxTwips));
            h.width = v.width = width;
            v.height = height;
            h.field = v.field = i;
            h.caption = fields[static_cast<std::size_t>(i - 1)];
            h.visible = v.visible = true;
        } else {
            // Unused controls stay bound to a field that exists, hidden.
            h.field = v.field = n > 0 ? (i - n - 1) % n + 1 : 0;
            // The fields repeat in turn: with 3 fields, controls 4 to 7 take 1, 2, 3, 1. Without
            // fields the index would be -1, hence the check.
            h.caption = n > 0 ? fields[static_cast<std::size_t>(h.field - 1)] : std::string();
            h.visible = v.visible = false;
        }
    }
    return r;
}

} // namespace dbm
