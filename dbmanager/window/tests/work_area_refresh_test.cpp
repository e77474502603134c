// The work area's refresh on SQLite and PostgreSQL: a tick of the refresh timer shows what other
// connections (a terminal's, another program's) and the program's own connection wrote, keeps the
// current position, and on SQLite leaves the rows as read when nothing was written.
#include "dbmanager/tables/tests/DbFixture.h"
#include "dbmanager/tables/work_area.h"

#include <map>

namespace dbm {
namespace {

class WorkAreaRefresh : public test::DbEngineTest {
protected:
    void SetUp() override {
        DbEngineTest::SetUp();
        if (IsSkipped()) return;
        db().exec("CREATE TABLE \"Stock\" (\"Code\" VARCHAR(10), \"Qty\" INTEGER)");
        db().exec("INSERT INTO \"Stock\" VALUES ('A1', 5), ('B2', 6)");
        auto& a = M().Atf;
        a.ConnectionString = connection;
        a.AtfLookupCount = 1;
        a.AtfLookupEnabled[1] = true;
        M().Lookup[1].TableName = "Stock";
        M().Lookup[1].SelectList = SelectSpec::everything();
        G().DatabaseReady = true;
    }
    void TearDown() override {
        frmRFManager().Form_Unload();
        DbEngineTest::TearDown();
    }
    // What the grid shows: code -> quantity, read through the rows it asks for.
    static std::map<QString, int> shown() {
        std::map<QString, int> rows;
        Recordset* rs = frmRFManager().shown();
        if (!rs) return rows;
        for (long r = 0; r < rs->recordCount(); ++r) rows[rs->valueAt(r, 0).toString()] = rs->valueAt(r, 1).toInt();
        return rows;
    }
};

TEST_P(WorkAreaRefresh, ATickShowsWhatAnyConnectionWrote) {
    auto& w = frmRFManager();
    w.Form_Load();
    ASSERT_NE(w.shown(), nullptr);
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kRefreshMs, true}));
    EXPECT_EQ(shown(), (std::map<QString, int>{{"A1", 5}, {"B2", 6}}));
    w.shown()->setAbsolutePosition(2);

    // Nothing written: SQLite's sign says so and the rows stand; PostgreSQL reads them again.
    const auto before = w.shown()->generation();
    w.TimerTick();
    EXPECT_EQ(w.shown()->generation() == before, !pg());
    EXPECT_EQ(w.shown()->absolutePosition(), 2);

    // A terminal's insert and another program's change, each on a connection of its own.
    Database terminal, program;
    ASSERT_TRUE(terminal.open(connection));
    ASSERT_TRUE(program.open(connection));
    terminal.exec("INSERT INTO \"Stock\" VALUES ('C3', 7)");
    program.exec("UPDATE \"Stock\" SET \"Qty\" = 42 WHERE \"Code\" = 'A1'");
    w.TimerTick();
    EXPECT_EQ(shown(), (std::map<QString, int>{{"A1", 42}, {"B2", 6}, {"C3", 7}}));
    EXPECT_EQ(w.shown()->absolutePosition(), 2);
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kRefreshMs, true}));

    // The program's own connection (a record dialog writes there) shows too.
    db().exec("UPDATE \"Stock\" SET \"Qty\" = 1 WHERE \"Code\" = 'B2'");
    w.TimerTick();
    EXPECT_EQ(shown().at("B2"), 1);

    // A terminal's request asks for the early refresh; its tick puts the 5 s back.
    terminal.exec("DELETE FROM \"Stock\" WHERE \"Code\" = 'C3'");
    w.requestEarlyRefresh();
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kEarlyRefreshMs, true}));
    w.TimerTick();
    EXPECT_EQ(shown().count("C3"), 0u);
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kRefreshMs, true}));
}

TEST_P(WorkAreaRefresh, AnotherProgramsChangeOfTheColumnsShowsAtTheNextTick) {
    // More rows than one page, so that a row far down is read after the change.
    db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
              "INSERT INTO \"Stock\" (\"Code\", \"Qty\") SELECT 'R' || i, i FROM n");
    auto& w = frmRFManager();
    w.Form_Load();
    ASSERT_NE(w.shown(), nullptr);
    EXPECT_EQ(w.shown()->valueAt(0, 1).toInt(), 5);
    Database program;
    ASSERT_TRUE(program.open(connection));
    program.exec("ALTER TABLE \"Stock\" RENAME COLUMN \"Qty\" TO \"Amount\"");
    program.exec("ALTER TABLE \"Stock\" ADD COLUMN \"Note\" VARCHAR(10) DEFAULT 'n'");
    // Until the tick the rows are read as laid out before: a name that is gone is an error, never
    // a value.
    EXPECT_THROW(w.shown()->valueAt(250, 1), DbError);
    w.TimerTick();
    Recordset& rs = *w.shown();
    ASSERT_EQ(rs.fields().size(), 3u);
    EXPECT_EQ(rs.fields()[1].name, "Amount");
    EXPECT_EQ(rs.fields()[2].name, "Note");
    EXPECT_EQ(rs.valueAt(250, 0).toString(), "R249");
    EXPECT_EQ(rs.valueAt(250, 1).toInt(), 249);
    EXPECT_EQ(rs.valueAt(250, 2).toString(), "n");
    // A dropped column goes from the grid at the next tick too.
    program.exec("ALTER TABLE \"Stock\" DROP COLUMN \"Amount\"");
    w.TimerTick();
    ASSERT_EQ(w.shown()->fields().size(), 2u);
    EXPECT_EQ(w.shown()->fields()[1].name, "Note");
    EXPECT_EQ(w.shown()->valueAt(290, 1).toString(), "n");
    Notices().take();

    // A column the select list names and sorts by goes: every row stands, with the columns that are
    // there and in the table's order, and the notice says which column is gone, until it is back.
    M().Lookup[1].SelectList = SelectSpec::of({"Code", "Note"});
    M().Lookup[1].SortOrder = {"Note", true};
    program.exec("UPDATE \"Stock\" SET \"Note\" = 'z' WHERE \"Code\" = 'R7'");
    w.dropShown();
    w.selectRow(0);
    ASSERT_NE(w.shown(), nullptr);
    EXPECT_EQ(w.shown()->valueAt(0, 0).toString(), "R7");
    EXPECT_EQ(Notices().take(), std::vector<Notice>{});
    program.exec("ALTER TABLE \"Stock\" RENAME COLUMN \"Note\" TO \"Remark\"");
    w.TimerTick();
    ASSERT_EQ(w.shown()->fields().size(), 1u);
    EXPECT_EQ(w.shown()->fields()[0].name, "Code");
    EXPECT_EQ(w.shown()->recordCount(), 302);
    EXPECT_EQ(w.shown()->valueAt(0, 0).toString(), "A1");
    EXPECT_EQ(Notices().take(), (std::vector<Notice>{{"Stock", "no column Note; other columns shown, unsorted"}}));
    // Told once, not at every tick.
    program.exec("DELETE FROM \"Stock\" WHERE \"Code\" = 'R300'");
    w.TimerTick();
    EXPECT_EQ(w.shown()->recordCount(), 301);
    EXPECT_EQ(Notices().take(), std::vector<Notice>{});
    program.exec("ALTER TABLE \"Stock\" RENAME COLUMN \"Remark\" TO \"Note\"");
    w.TimerTick();
    ASSERT_EQ(w.shown()->fields().size(), 2u);
    EXPECT_EQ(w.shown()->recordCount(), 301);
    EXPECT_EQ(w.shown()->valueAt(0, 0).toString(), "R7");
    EXPECT_EQ(w.shown()->valueAt(1, 1).toString(), "n");
    EXPECT_EQ(Notices().take(), (std::vector<Notice>{{"Stock", "every column is back"}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, WorkAreaRefresh, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm
