#pragma once
// Database tests run on SQLite and on PostgreSQL alike: each test gets a database of its own (a
// SQLite file in its user folder, or a fresh database of the throwaway cluster).
#include "PgCluster.h"
#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/model/model.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/database.h"

#include <gtest/gtest.h>

namespace dbm::test {

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

// A fresh database of the throwaway PostgreSQL cluster: its connection string goes into
// `connection`. Skips the test when there is no cluster.
inline void newPostgresDatabase(std::string& connection) {
    auto& pg = PgCluster::instance();
    if (!pg.available()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg.whyNot();
    ConnectionSpec admin{Engine::PostgreSQL, "", pg.socketDir(), "postgres", pg.superuser(), pg.port()};
    Database a;
    std::string error;
    ASSERT_TRUE(a.open(admin, &error)) << error;
    ConnectionSpec mine = admin;
    mine.database = pg.newDatabaseName();
    a.exec(QStringLiteral("CREATE DATABASE ") + a.quote(mine.database));
    connection = PostgresConnectionString(mine);
}

class DbEngineTest : public DbmTest, public ::testing::WithParamInterface<Engine> {
protected:
    std::string connection;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        ResetModel();
        InitialAtfProperty();
        InitialFormProperty();
        InitialDatabasePropery();
        Database::SetBusyTimeoutMs(300);
        if (GetParam() == Engine::SQLite) {
            connection = SqliteConnectionString(user("Dbf.db"));
            return;
        }
        newPostgresDatabase(connection);
    }
    void TearDown() override {
        CloseCurrentDatabase();
        Database::SetBusyTimeoutMs(5000);
        DbmTest::TearDown();
    }
    Database& db() { return OpenCurrentDatabase(connection); }
    // The template's one lookup, on this test's database: lookup 1, enabled; its fields are the caller's.
    auto& oneLookup() {
        auto& a = M().Atf;
        a.ConnectionString = connection;
        G().DatabaseReady = true;
        a.AtfLookupCount = 1;
        a.AtfLookupEnabled[1] = true;
        return M().Lookup[1];
    }
    // Lookup 1 "Stock": Code (text 8, key), Qty (integer 6).
    void stockCodeQty() {
        auto& l = oneLookup();
        l.FieldCount = 2;
        l.KeyField = 1;
        l.FieldName = {"", "Code", "Qty"};
        l.FieldLength = {0, 8, 6};
        l.FieldType = {0, 0, 1};
        l.TableName = "Stock";
        l.SelectList = SelectSpec::everything();
    }
    // Form `n` on lookup `table`, enabled, with a field (data type, lookup field, update action) each.
    struct FormField {
        int type, field, action;
    };
    void form(int n, int table, std::vector<FormField> fields) {
        auto& f = M().Form[n];
        f = {};
        f.Table = static_cast<std::uint8_t>(table);
        f.FieldCount = static_cast<std::uint8_t>(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            f.DataType[i + 1] = static_cast<std::uint8_t>(fields[i].type);
            f.LookupField[i + 1] = static_cast<std::uint8_t>(fields[i].field);
            f.UpdateAction[i + 1] = static_cast<std::uint8_t>(fields[i].action);
        }
        M().Atf.AtfFormEnabled[n] = true;
    }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }
};

} // namespace dbm::test
