// A terminal's update while another program holds SQLite's write lock: a short lock is waited out
// and both changes are stored; a lock held past the busy time-out gives "NG" and stores nothing.
#include "dbmanager/terminals/service.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/tests/DbFixture.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace dbm {
namespace {

using namespace std::chrono_literals;
using peers::WirelessTerminal;

// Lookup 1 "Stock": Code (text 8, key), Qty (integer 6); form 2 adds to Qty.
class WriteLock : public test::DbEngineTest {
protected:
    RFReading rf;
    std::unique_ptr<DbmTerminalService> service;
    std::unique_ptr<TerminalServer> server;
    std::unique_ptr<WirelessTerminal> terminal;
    QSqlDatabase other;   // another program on the same file

    void SetUp() override {
        DbEngineTest::SetUp();
        stockCodeQty();
        InDatabasetoCreateTable(1, "Stock");
        for (const char* code : {"A2", "B7"}) db().exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\") VALUES (?, 10)", {QString(code)});
        form(2, 1, {{1, 1, 1}, {1, 2, 2}});
        CloseCurrentDatabase();

        other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other program"));
        other.setDatabaseName(QString::fromStdString(user("Dbf.db").string()));
        ASSERT_TRUE(other.open());
    }
    void TearDown() override {
        terminal.reset();
        server.reset();
        service.reset();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other program"));
        DbEngineTest::TearDown();
    }
    // The server's connection opens at its first request, with the busy time-out set now.
    void serve(int busyTimeoutMs) {
        Database::SetBusyTimeoutMs(busyTimeoutMs);
        service = std::make_unique<DbmTerminalService>(rf);
        service->publish(TemplateSnapshot::FromModel());
        server = std::make_unique<TerminalServer>(*service);
        const int port = test::freeLinkPort();
        ASSERT_TRUE(server->Connect(port, 2, ErrorOrigin::Notice));
        terminal = std::make_unique<WirelessTerminal>(30s);
        ASSERT_TRUE(terminal->connect(static_cast<std::uint16_t>(port)));
        // A query first, so that the server's connection is open before the lock is taken.
        ASSERT_EQ(terminal->request("Q12A2"), "D12A2,10\r");
    }
    void otherExec(const char* sql) {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
    }
    int qty(const char* code) {
        QSqlQuery q(other);
        q.prepare(QStringLiteral("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = ?"));
        q.addBindValue(QString(code));
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
};

TEST_P(WriteLock, ShortLockIsWaitedOutAndBothChangesAreStored) {
    // A time-out far beyond the lock, so that only the lock's release decides the answer.
    serve(30000);
    otherExec("BEGIN IMMEDIATE");
    otherExec("UPDATE \"Stock\" SET \"Qty\" = 50 WHERE \"Code\" = 'B7'");
    ASSERT_TRUE(terminal->send("U12A2,322\r"));
    // While the lock is held the update waits: no answer, not even "NG".
    EXPECT_TRUE(terminal->silentFor(500ms));
    otherExec("COMMIT");
    EXPECT_EQ(terminal->readAnswer(), "U12OK\r");
    EXPECT_EQ(qty("A2"), 332);
    EXPECT_EQ(qty("B7"), 50);
}

TEST_P(WriteLock, LockHeldPastTheTimeOutGivesNgAndStoresNothing) {
    serve(300);
    otherExec("BEGIN IMMEDIATE");
    otherExec("UPDATE \"Stock\" SET \"Qty\" = 50 WHERE \"Code\" = 'B7'");
    // The lock is held until the answer has come.
    EXPECT_EQ(terminal->request("U12A2,322"), "U12NG\r");
    otherExec("COMMIT");
    EXPECT_EQ(qty("A2"), 10);
    EXPECT_EQ(qty("B7"), 50);
    // The lock gone, the next update goes through.
    EXPECT_EQ(terminal->request("U12A2,5"), "U12OK\r");
    EXPECT_EQ(qty("A2"), 15);
}

INSTANTIATE_TEST_SUITE_P(Engines, WriteLock, ::testing::Values(Engine::SQLite), test::engineName);

} // namespace
} // namespace dbm
