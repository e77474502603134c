#pragma once
// Record dialogs over a SQLite table of lookup 1 (and 2): the work area open on it, the dialogs
// shown through the windows' dialog host and driven by scripts.
#include "dbmanager/tables/record_dialogs.h"
#include "dbmanager/window/main_window.h"
#include "dbmanager/window/tests/ControllerFixture.h"

#include <QSqlRecord>

#include <string>
#include <vector>

namespace dbm::test {

class RecordTest : public ControllerTest {
protected:
    WindowDialogs windows;
    std::string connection;

    void SetUp() override {
        ControllerTest::SetUp();
        connection = SqliteConnectionString(user("Dbf.db"));
        M().Atf.ConnectionString = connection;
        M().Atf.DatabaseSource = 1;
        G().DefaultDateColumnName = UiText(1);
        G().DefaultTimeColumnName = UiText(2);
    }
    void TearDown() override {
        forms::resetInstances();
        ControllerTest::TearDown();
    }

    Database& db() { return OpenCurrentDatabase(connection); }

    // Lookup k with fields of (name, type code, length); the key is field `key`.
    AtfLookupPropertyRecord& useLookup(int k, const std::string& table,
                                       std::vector<std::tuple<std::string, int, int>> fields, int key = 1) {
        auto& l = M().Lookup[static_cast<std::size_t>(k)];
        l = {};
        l.TableName = table;
        l.FieldCount = static_cast<std::uint8_t>(fields.size());
        l.KeyField = static_cast<std::uint8_t>(key);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            l.FieldName[i + 1] = std::get<0>(fields[i]);
            l.FieldType[i + 1] = static_cast<std::uint8_t>(std::get<1>(fields[i]));
            l.FieldLength[i + 1] = static_cast<std::uint8_t>(std::get<2>(fields[i]));
        }
        l.SelectList = SelectSpec::everything();
        M().Atf.AtfLookupEnabled[static_cast<std::size_t>(k)] = true;
        M().Atf.AtfLookupCount = std::max<std::int16_t>(M().Atf.AtfLookupCount, static_cast<std::int16_t>(k));
        return l;
    }
    void sql(const std::string& statement) { db().exec(QString::fromStdString(statement)); }
    // The work area open on the database, showing lookup k.
    void openWorkArea(int k = 1) {
        G().DatabaseReady = true;
        auto& w = frmRFManager();
        w.FormLoaded = 1;
        w.DatabaseConnection();
        w.selectRow(w.rowOfLookup(k));
        G().CurrentTable = k;
    }
    Recordset& shown() { return *frmRFManager().shown(); }
    // Rows of a table in rowid order, values joined by "|" (null: "~").
    std::vector<std::string> rowsOf(const std::string& table) {
        std::vector<std::string> out;
        auto q = db().exec(QStringLiteral("SELECT * FROM ") + db().quote(table) + QStringLiteral(" ORDER BY rowid"));
        while (q.next()) {
            std::string r;
            for (int i = 0; i < q.record().count(); ++i) {
                if (i) r += "|";
                r += q.value(i).isNull() ? std::string("~") : q.value(i).toString().toStdString();
            }
            out.push_back(r);
        }
        return out;
    }
    // The current record's first value in the shown table.
    std::string currentKey() {
        auto& rs = shown();
        return rs.hasCurrent() ? rs.value(0).toString().toStdString() : std::string("(none)");
    }

    static forms::TextBox& field(forms::Form& f, int row) { return f.get<forms::TextBox>("txtField", row - 1); }
    static forms::Label& label(forms::Form& f, int row) { return f.get<forms::Label>("lblField", row - 1); }
    static void typeInto(forms::Form& f, forms::TextBox& box, const std::string& text) {
        forms::test::focus(box);
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        forms::test::type(f, text);
    }
    static void click(forms::Form& f, const char* name) { forms::test::click(*f.control(name)); }
    // Runs a record command's dialog with `script`; answers whether it showed.
    bool run(RecordCommand c, std::function<void(forms::Form&)> script) {
        static const char* names[] = {"frmAddAdoDB", "frmEditAdoDB", "frmDeleteAdoDB", "frmFindAdoDB", "frmSortAdoDB"};
        const std::string name = names[static_cast<int>(c)];
        const auto before = ui->modalForms.size();
        ui->onModal(name, std::move(script));
        windows.recordDialog(c);
        return ui->modalForms.size() > before && ui->modalForms.back() == name;
    }
};

} // namespace dbm::test
