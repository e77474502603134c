// Random request lines (cut at CR) to Parse and the table operations on a small SQLite table, in a
// Japanese (cp932) session: no crash, only the replies a request may get, a key the code page
// cannot read finds nothing, and no value the code page cannot read is ever stored (as U+FFFD).
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/terminals/requests.h"
#include "platform/core/codepage.h"
#include "platform/forms/test.h"

#include <QSqlQuery>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// "D" t n result CR, or "U"/"I" t n OK|NG CR, with t and n single digits.
void check(const dbm::RequestOutcome& o, std::string_view request) {
    const std::string& r = o.reply;
    if (r.empty()) return;
    {
        if (r.size() < 4 || r.back() != '\r') std::abort();
        if (r[1] < '0' || r[1] > '9' || r[2] < '0' || r[2] > '9') std::abort();
        const std::string body = r.substr(3, r.size() - 4);
        if (r[0] == 'D') {
            if (!body.empty() && !platform::codepage::isReadable(request.substr(3))) std::abort();
            return;
        }
        if ((r[0] == 'U' || r[0] == 'I') && (body == "OK" || body == "NG")) return;
        std::abort();
    }
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    static auto* services = new forms::test::ScriptedServices();
    (void)services;
    platform::codepage::setCurrent("cp932");
    std::string t = (std::filesystem::temp_directory_path() / "dbm-request-fuzz-XXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    auto& g = dbm::G();
    g.paths.userDir = t;
    g.paths.DbfMdbPath = std::filesystem::path(t) / "Dbf.db";
    g.paths.ErrorLstPath = std::filesystem::path(t) / "Error.lst";
    g.DefaultDateColumnName = "Date";
    g.DefaultTimeColumnName = "Time";
    auto& m = dbm::M();
    m.Atf.AtfLookupCount = 1;
    m.Atf.AtfLookupEnabled[1] = true;
    auto& l = m.Lookup[1];
    l.FieldCount = 3;
    l.KeyField = 1;
    l.FieldName = {"", "Code", "Qty", "Price"};
    l.FieldLength = {0, 6, 4, 8};
    l.FieldType = {0, 0, 1, 2};
    l.DateStamp = 4;
    l.DateLength = 8;
    l.TimeStamp = 1;
    l.TimeLength = 8;
    l.TableName = "Stock";
    l.SelectList = dbm::SelectSpec::everything();
    for (int n = 1; n <= 5; ++n) {
        auto& f = m.Form[n];
        f.FieldCount = 3;
        for (int j = 1; j <= 3; ++j) {
            f.DataType[j] = static_cast<std::uint8_t>(j == 1 ? 1 : (n % 2 ? 2 : 3));
            f.LookupField[j] = static_cast<std::uint8_t>(j);
            f.UpdateAction[j] = static_cast<std::uint8_t>((n + j) % 4);
        }
        if (n == 5) f.DataType[2] = 7;
    }
    m.Atf.ConnectionString = dbm::SqliteConnectionString(g.paths.DbfMdbPath);
    g.DatabaseReady = false;
    dbm::InDatabasetoCreateTable(1, "Stock");
    g.DatabaseReady = true;
    auto& db = dbm::OpenCurrentDatabase(m.Atf.ConnectionString);
    db.exec(QStringLiteral("INSERT INTO \"Stock\" (\"Code\", \"Qty\", \"Price\") VALUES ('A1', 5, 1.5), ('B2', NULL, 2)"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setUp();
    static dbm::RequestHandler handler;
    static const dbm::TemplateSnapshotPtr snapshot = dbm::TemplateSnapshot::FromModel();
    std::string_view all(reinterpret_cast<const char*>(data), size);
    // Half the inputs run as the server runs a pass: the tables' layouts kept, so that writes keep
    // their statements, record and values from one to the next.
    dbm::CurrentDatabase().cacheColumns(size % 2 == 1);
    std::size_t pos = 0;
    while (pos <= all.size()) {
        std::size_t cr = all.find('\r', pos);
        if (cr == std::string_view::npos) cr = all.size();
        check(handler.handle(snapshot, all.substr(pos, cr - pos)), all.substr(pos, cr - pos));
        pos = cr + 1;
    }
    dbm::CurrentDatabase().cacheColumns(false);
    QSqlQuery stored = dbm::CurrentDatabase().exec(QStringLiteral("SELECT COUNT(*) FROM \"Stock\" WHERE instr(\"Code\", char(65533)) > 0"));
    if (!stored.next() || stored.value(0).toInt() != 0) std::abort();
    dbm::Notices().take();
    return 0;
}
