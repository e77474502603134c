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
    void TearDown() override {
        CloseCurrentDatabase();
        Database::SetBusyTimeoutMs(5000);
        DbmTest::TearDown();
    }
    Database& db() { return OpenCurrentDatabase(connection); }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }
};

} // namespace dbm::test
