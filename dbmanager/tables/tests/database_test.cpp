#include "DbFixture.h"
#include "Files.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/recordset.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace dbm {
namespace {

using test::DbEngineTest;

TEST(ConnectionStrings, Checks) {
    corvane::test::TempDir dir;
    test::writeFile(dir / "Dbf.db", "x");
    const std::string there = SqliteConnectionString(dir / "Dbf.db");
    struct Case {
        std::string s;
        bool provider, file;
    } cases[] = {
        {there, true, true},
        {"provider=sqlite;data source=" + (dir / "Dbf.db").string() + ";Other=1", true, true},
        {SqliteConnectionString(dir / "gone.db"), true, false},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / "Dbf.db").string() + ";Persist Security Info=False", false, true},
        {"Data Source=" + (dir / "Dbf.db").string(), false, true},
        {"Provider=PostgreSQL;Host=/run/pg;Port=5432;Database=stock;User ID=me", true, false},
        {"Provider=PostgreSQL;Host=h;Port=99999;Database=stock", false, false},
        {"Provider=SQLite", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckConnectionString(c.s), c.provider) << c.s;
        EXPECT_EQ(CheckDatabaseFile(c.s), c.file) << c.s;
    }
    auto pg = ParseConnectionString("Provider=PostgreSQL;Host=/run/pg;Port=6000;Database=stock;User ID=me");
    ASSERT_TRUE(pg);
    EXPECT_EQ(pg->port, 6000);
    EXPECT_EQ(PostgresConnectionString(*pg), "Provider=PostgreSQL;Host=/run/pg;Port=6000;Database=stock;User ID=me");
    EXPECT_EQ(there, "Provider=SQLite;Data Source=" + (dir / "Dbf.db").string());
}

TEST(ConnectionStrings, TypeCodes) {
    struct Case {
        const char* declared;
        int code;
    } cases[] = {
        {"INT", 3}, {"integer", 3}, {"INT4", 3}, {"SMALLINT", 2}, {"int2", 2}, {"BIGINT", 20}, {"INT8", 20},
        {"REAL", 4}, {"float4", 4}, {"DOUBLE", 5}, {"double precision", 5}, {"FLOAT", 5}, {"FLOAT8", 5},
        {"NUMERIC(10,2)", 131}, {"Decimal", 131}, {"BOOLEAN", 11}, {"bool", 11}, {"CHAR(3)", 130},
        {"CHARACTER", 130}, {"bpchar", 130}, {"NCHAR(2)", 130}, {"VARCHAR(20)", 202}, {"character varying", 202},
        {"NVARCHAR", 202}, {"TEXT", 203}, {"DATE", 133}, {"TIME", 134}, {"TIMESTAMP", 135}, {"DATETIME", 135},
        {"BLOB", 205}, {"BYTEA", 205}, {"", 132}, {"UNSIGNED BIG INT", 132}, {"timestamptz", 132}, {"json", 132},
    };
    for (const auto& c : cases) EXPECT_EQ(AdoTypeOfDeclared(c.declared), c.code) << c.declared;
}

TEST_P(DbEngineTest, SchemaListsBaseTablesInNameOrder) {
    auto& d = db();
    d.exec("CREATE TABLE \"b\" (x INTEGER)");
    d.exec("CREATE TABLE \"a\" (x INTEGER)");
    d.exec("CREATE TABLE \"B2\" (x INTEGER)");
    d.exec("CREATE VIEW \"v\" AS SELECT x FROM \"a\"");
    if (!pg()) d.exec("CREATE TABLE \"seq\" (id INTEGER PRIMARY KEY AUTOINCREMENT)"); // makes sqlite_sequence
    if (!pg()) d.exec("INSERT INTO \"seq\" DEFAULT VALUES");
    std::vector<std::string> expected{"B2", "a", "b"};
    if (!pg()) expected.push_back("seq");
    EXPECT_EQ(d.baseTables(), expected);
    EXPECT_TRUE(d.hasTable("a"));
    EXPECT_FALSE(d.hasTable("v"));
}

TEST_P(DbEngineTest, ColumnsAndTheirTypeCodes) {
    auto& d = db();
    d.exec(QStringLiteral("CREATE TABLE \"t\" (i INTEGER, s SMALLINT, b BIGINT, r REAL, d DOUBLE PRECISION, "
                          "n NUMERIC(10,2), f BOOLEAN, c CHAR(3), v VARCHAR(20), x TEXT, dt DATE, tm TIME, ts TIMESTAMP, "
                          "bl %1)")
               .arg(pg() ? "BYTEA" : "BLOB"));
    std::vector<int> codes;
    for (const auto& c : d.columns("t")) codes.push_back(c.adoType);
    EXPECT_EQ(codes, (std::vector<int>{3, 2, 20, 4, 5, 131, 11, 130, 202, 203, 133, 134, 135, 205}));
}

TEST_P(DbEngineTest, TableLayoutForEachStampPositionAndAwkwardNames) {
    M().Atf.ConnectionString = connection;
    G().DatabaseReady = true;
    struct Case {
        int date, time;
        std::vector<std::string> columns;
    } cases[] = {
        {0, 0, {"Co\"de", "a]b", "with blank"}},
        {7, 5, {"T1", "T2", "Co\"de", "a]b", "with blank"}},
        {1, 1, {"Co\"de", "a]b", "with blank", "T1", "T2"}},
        {12, 4, {"T1", "Co\"de", "a]b", "with blank", "T2"}},
        {6, 8, {"T2", "Co\"de", "a]b", "with blank", "T1"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto& l = M().Lookup[1];
        l = {};
        l.FieldCount = 3;
        l.KeyField = 1;
        l.FieldName[1] = "Co\"de";
        l.FieldName[2] = "a]b";
        l.FieldName[3] = "with blank";
        l.FieldLength = {0, 5, 4, 8};
        l.FieldType = {0, 0, 1, 2};
        l.DateStamp = static_cast<std::uint8_t>(c.date);
        l.TimeStamp = static_cast<std::uint8_t>(c.time);
        l.DateLength = 10;
        l.TimeLength = 8;
        const std::string table = "Tab \"x] " + std::to_string(++n);
        InDatabasetoCreateTable(1, table);
        std::vector<std::string> names;
        for (const auto& col : db().columns(table)) names.push_back(col.name);
        EXPECT_EQ(names, c.columns) << table;
        auto cols = db().columns(table);
        std::map<std::string, int> types;
        for (const auto& col : cols) types[col.name] = col.adoType;
        EXPECT_EQ(types["a]b"], 3);
        EXPECT_EQ(types["with blank"], 5);
        EXPECT_EQ(types["Co\"de"], 202);
        // Created again: the table is there, nothing happens.
        InDatabasetoCreateTable(1, table);
    }
}

class Records : public DbEngineTest {
protected:
    void SetUp() override {
        DbEngineTest::SetUp();
        if (IsSkipped()) return;
        auto& d = db();
        d.exec("CREATE TABLE \"Stock\" (\"Code\" VARCHAR(10), \"Qty\" INTEGER, \"Price\" DOUBLE PRECISION)");
        const char* codes[] = {"A1", "B'2", "C[3]", "A1", "D\"4"};
        for (int i = 0; i < 5; ++i)
            d.exec("INSERT INTO \"Stock\" VALUES (?, ?, ?)", {QString(codes[i]), i * 10, i + 0.5});
    }
};

TEST_P(Records, FindCases) {
    Recordset rs(db(), "Stock");
    ASSERT_EQ(rs.recordCount(), 5);
    // Mode 1: the first match in the shown order.
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "A1", rs.absolutePosition()));
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Mode 2: the next match; at the last match it is False and the start position comes back.
    EXPECT_TRUE(InDatabasetoFindData(2, rs, "Code", 0, "A1", rs.absolutePosition()));
    EXPECT_EQ(rs.absolutePosition(), 4);
    EXPECT_FALSE(InDatabasetoFindData(2, rs, "Code", 0, "A1", 4));
    EXPECT_EQ(rs.absolutePosition(), 4);
    // Mode 3 backward.
    EXPECT_TRUE(InDatabasetoFindData(3, rs, "Code", 0, "A1", 4));
    EXPECT_EQ(rs.absolutePosition(), 1);
    // Keys holding a quote or brackets match exactly.
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "B'2", 1));
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "C[3]", 1));
    EXPECT_EQ(rs.absolutePosition(), 3);
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "D\"4", 1));
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "Code", 0, "C[3", 1));
    // Mode 1 without a match: the last record is current.
    rs.moveFirst();
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "Code", 0, "ZZ", 1));
    EXPECT_EQ(rs.absolutePosition(), 5);
    // Numbers compare as numbers; a non-number matches no numeric column.
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Qty", 1, "20", 1));
    EXPECT_EQ(rs.absolutePosition(), 3);
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Price", 2, "1.5", 1));
    EXPECT_EQ(rs.absolutePosition(), 2);
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "Qty", 1, "2x", 1));
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "Qty", 1, "' OR 1=1 --", 1));
    // Modes 2 and 3 without a current record move nothing.
    rs.setAbsolutePosition(0);
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(InDatabasetoFindData(2, rs, "Code", 0, "A1", 0));
    EXPECT_TRUE(rs.bof());
    rs.setAbsolutePosition(99);
    EXPECT_FALSE(InDatabasetoFindData(3, rs, "Code", 0, "A1", 0));
    EXPECT_TRUE(rs.eof());
    // Any other mode with a current record: True, nothing moves.
    rs.setAbsolutePosition(2);
    EXPECT_TRUE(InDatabasetoFindData(7, rs, "Code", 0, "A1", 2));
    EXPECT_EQ(rs.absolutePosition(), 2);
}

TEST_P(Records, SortedOrderAndSelectedColumns) {
    Recordset rs(db(), "Stock", SelectSpec::of({"Qty", "Code"}), SortSpec{"Qty", true});
    ASSERT_EQ(rs.fields().size(), 2u);
    EXPECT_EQ(rs.fields()[0].name, "Qty");
    EXPECT_EQ(rs.value(0).toInt(), 40);
    EXPECT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "A1", 1));
    EXPECT_EQ(rs.value(0).toInt(), 30); // first A1 in the shown (descending) order
    rs.setSort({});
    EXPECT_EQ(rs.value(0).toInt(), 0);
    // A column the table lacks is left out and named; without its sort column the rows stand in
    // the table's order.
    Recordset partial(db(), "Stock", SelectSpec::of({"Nope", "Code"}), SortSpec{"Gone", true});
    ASSERT_EQ(partial.fields().size(), 1u);
    EXPECT_EQ(partial.fields()[0].name, "Code");
    EXPECT_EQ(partial.missingColumns(), (std::vector<std::string>{"Nope", "Gone"}));
    EXPECT_TRUE(partial.sortColumnMissing());
    EXPECT_EQ(partial.recordCount(), rs.recordCount());
    EXPECT_EQ(partial.value(0), rs.value(1));
    EXPECT_FALSE(rs.sortColumnMissing());
    EXPECT_TRUE(rs.missingColumns().empty());
}

TEST_P(Records, AddUpdateDelete) {
    Recordset rs(db(), "Stock");
    rs.addNew({{"Code", QString("E5")}, {"Qty", 7}});
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_EQ(rs.absolutePosition(), 6);
    EXPECT_EQ(rs.value(0).toString(), "E5");
    EXPECT_TRUE(rs.value(2).isNull());
    rs.update({{"Qty", 8}, {"Price", 2.25}});
    EXPECT_EQ(rs.value(1).toInt(), 8);
    rs.update({{"Qty", 9}}); // a second change of the same row (PostgreSQL gives it a new identity)
    rs.requery();
    ASSERT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "E5", 1));
    EXPECT_EQ(rs.value(1).toInt(), 9);
    EXPECT_DOUBLE_EQ(rs.value(2).toDouble(), 2.25);
    rs.remove();
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_TRUE(rs.eof());
    rs.requery();
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "Code", 0, "E5", 1));
}

TEST_P(Records, ARowChangedByAnotherConnectionGivesTheConcurrencyError) {
    Recordset rs(db(), "Stock");
    rs.setAbsolutePosition(2);
    EXPECT_EQ(rs.value(1).toInt(), 10); // read, as the grid shows it
    Database other;
    ASSERT_TRUE(other.open(connection));
    other.exec("UPDATE \"Stock\" SET \"Qty\" = 99 WHERE \"Code\" = ?", {QString("B'2")});
    EXPECT_THROW(rs.update({{"Qty", 1}}), ConcurrencyError);
    EXPECT_THROW(rs.remove(), ConcurrencyError);
    // A row changed to the same values is still the row read (SQLite), or a new version (PostgreSQL).
    rs.requery();
    ASSERT_TRUE(InDatabasetoFindData(1, rs, "Code", 0, "B'2", 1));
    EXPECT_EQ(rs.value(1).toInt(), 99);
    rs.update({{"Qty", 1}});
    QSqlQuery q = other.exec("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = ?", {QString("B'2")});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_P(DbEngineTest, AnEmptyTableIsAtBofAndEof) {
    db().exec("CREATE TABLE \"e\" (x INTEGER)");
    Recordset rs(db(), "e");
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.hasCurrent());
    EXPECT_EQ(rs.absolutePosition(), 0);
    EXPECT_FALSE(InDatabasetoFindData(1, rs, "x", 1, "1", 0));
    EXPECT_THROW(rs.update({{"x", 1}}), DbError);
    EXPECT_THROW(Recordset(db(), "missing"), DbError);
}

TEST(SqliteLocks, ALockedDatabaseIsAnErrorNotACrash) {
    corvane::test::TempDir dir;
    Database::SetBusyTimeoutMs(200);
    const std::string cs = SqliteConnectionString(dir / "l.db");
    Database a, b;
    ASSERT_TRUE(a.open(cs));
    a.exec("CREATE TABLE \"t\" (x INTEGER)");
    a.exec("INSERT INTO \"t\" VALUES (1)");
    ASSERT_TRUE(b.open(cs));
    Recordset rs(b, "t");
    a.exec("BEGIN EXCLUSIVE");
    EXPECT_THROW(rs.update({{"x", 2}}), DbError);
    EXPECT_THROW(rs.addNew({{"x", 3}}), DbError);
    a.exec("COMMIT");
    rs.update({{"x", 2}});
    EXPECT_EQ(rs.value(0).toInt(), 2);
    Database::SetBusyTimeoutMs(5000);
}

TEST_P(DbEngineTest, DataLinkCountsBaseTables) {
    {
        Database d;
        ASSERT_TRUE(d.open(connection));
        d.exec("CREATE TABLE \"one\" (x INTEGER)");
        d.exec("CREATE TABLE \"two\" (x INTEGER)");
        d.exec("CREATE VIEW \"three\" AS SELECT x FROM \"one\"");
    }
    M().Atf.ConnectionString = "before";
    EXPECT_EQ(DataLinkProperties(connection), 2);
    EXPECT_EQ(M().Atf.ConnectionString, connection);
    M().Atf.ConnectionString = "before";
    const std::string bad = pg() ? connection.substr(0, connection.find("Database=")) + "Database=nosuchdb;User ID=x"
                                 : SqliteConnectionString(user("nothere.db"));
    EXPECT_EQ(DataLinkProperties(bad), 0);
    EXPECT_EQ(DataLinkProperties(""), 0);
    EXPECT_EQ(M().Atf.ConnectionString, "before");
    EXPECT_FALSE(std::filesystem::exists(user("nothere.db")));
}

// A table of many pages, with Nulls and equal values in the sort column.
class ManyRows : public DbEngineTest {
protected:
    static constexpr int kRows = 1000;
    void SetUp() override {
        DbEngineTest::SetUp();
        if (IsSkipped()) return;
        auto& d = db();
        d.exec("CREATE TABLE \"Big\" (\"Code\" VARCHAR(10), \"Grp\" INTEGER)");
        d.begin();
        for (int i = 0; i < kRows; ++i)
            d.exec("INSERT INTO \"Big\" VALUES (?, ?)",
                   {QString::asprintf("C%04d", i), i % 7 == 0 ? QVariant() : QVariant((i * 37) % 11)});
        d.commit();
    }
    // The codes and groups in the engine's own order for `sort`, read whole.
    std::vector<std::pair<QString, QVariant>> wholeOrder(const SortSpec& sort) {
        const QString id = pg() ? "ctid" : "rowid";
        QString order = sort.empty() ? id : QStringLiteral("\"Grp\"") + (sort.descending ? " DESC, " : " ASC, ") + id;
        QSqlQuery q = db().exec("SELECT \"Code\", \"Grp\" FROM \"Big\" ORDER BY " + order);
        std::vector<std::pair<QString, QVariant>> rows;
        while (q.next()) rows.emplace_back(q.value(0).toString(), q.value(1));
        return rows;
    }
};

TEST_P(ManyRows, PagesPositionsAndFindsFollowTheShownOrder) {
    for (const SortSpec& sort : {SortSpec{}, SortSpec{"Grp", false}, SortSpec{"Grp", true}}) {
        SCOPED_TRACE(sort.empty() ? "table order" : sort.descending ? "Grp descending" : "Grp ascending");
        const auto want = wholeOrder(sort);
        ASSERT_EQ(want.size(), static_cast<std::size_t>(kRows));
        Recordset rs(db(), "Big", SelectSpec::everything(), sort);
        ASSERT_EQ(rs.recordCount(), kRows);
        // Read on page after page, then here and there backwards.
        for (long r = 0; r < kRows; ++r) ASSERT_EQ(rs.valueAt(r, 0).toString(), want[static_cast<std::size_t>(r)].first) << r;
        for (long r = kRows - 1; r >= 0; r -= 37) ASSERT_EQ(rs.valueAt(r, 0).toString(), want[static_cast<std::size_t>(r)].first) << r;
        EXPECT_TRUE(rs.valueAt(kRows, 0).isNull());
        // A row found by its identity stands at its place in the order.
        for (long r : {0L, 1L, 127L, 128L, 129L, 500L, kRows - 1L}) {
            rs.setAbsolutePosition(r + 1);
            const QVariant id = rs.currentId();
            rs.moveFirst();
            Recordset fresh(db(), "Big", SelectSpec::everything(), sort);
            ASSERT_TRUE(fresh.moveToId(id));
            EXPECT_EQ(fresh.absolutePosition(), r + 1);
            // Its page is read from the row outwards: every row of it, and those beyond, where they stand.
            const long first = r - r % 128;
            for (long o : {first - 1, first, r - 1, r, r + 1, first + 127, first + 128})
                if (o >= 0 && o < kRows)
                    EXPECT_EQ(fresh.valueAt(o, 0).toString(), want[static_cast<std::size_t>(o)].first) << r << " " << o;
        }
        // Find first, then next to the end, then previous back to the start: every match in order.
        std::vector<long> matches;
        for (long r = 0; r < kRows; ++r) {
            const QVariant& g = want[static_cast<std::size_t>(r)].second;
            if (!g.isNull() && g.toInt() == 3) matches.push_back(r + 1);
        }
        ASSERT_GT(matches.size(), 10u);
        ASSERT_TRUE(InDatabasetoFindData(1, rs, "Grp", 1, "3", rs.absolutePosition()));
        std::vector<long> seen{rs.absolutePosition()};
        while (InDatabasetoFindData(2, rs, "Grp", 1, "3", rs.absolutePosition())) seen.push_back(rs.absolutePosition());
        EXPECT_EQ(seen, matches);
        EXPECT_EQ(rs.absolutePosition(), matches.back()); // the start position comes back
        std::vector<long> back{rs.absolutePosition()};
        while (InDatabasetoFindData(3, rs, "Grp", 1, "3", rs.absolutePosition())) back.insert(back.begin(), rs.absolutePosition());
        EXPECT_EQ(back, matches);
        // Next and previous from a row whose group is Null.
        std::vector<long> nulls;
        for (long r = 0; r < kRows; ++r)
            if (want[static_cast<std::size_t>(r)].second.isNull()) nulls.push_back(r);
        ASSERT_FALSE(nulls.empty());
        const long nullRow = nulls[nulls.size() / 2];
        rs.setAbsolutePosition(nullRow + 1);
        const auto after = std::upper_bound(matches.begin(), matches.end(), nullRow + 1);
        if (after != matches.end()) {
            EXPECT_TRUE(InDatabasetoFindData(2, rs, "Grp", 1, "3", nullRow + 1));
            EXPECT_EQ(rs.absolutePosition(), *after);
        }
        rs.setAbsolutePosition(nullRow + 1);
        const auto before = std::lower_bound(matches.begin(), matches.end(), nullRow + 1);
        if (before != matches.begin()) {
            EXPECT_TRUE(InDatabasetoFindData(3, rs, "Grp", 1, "3", nullRow + 1));
            EXPECT_EQ(rs.absolutePosition(), *std::prev(before));
        }
    }
}

// One recordset, as the work area keeps it, asked for row after row by identity (a terminal's
// touched record at each refresh): each row stands at its place in the order, also once rows
// went, by another connection or by this one, before the rows were counted again.
TEST_P(ManyRows, RowsFoundOneAfterAnotherStandWhereTheOrderPutsThem) {
    int gone = 0;
    for (const SortSpec& sort : {SortSpec{}, SortSpec{"Grp", true}}) {
        SCOPED_TRACE(sort.empty() ? "table order" : "Grp descending");
        Recordset rs(db(), "Big", SelectSpec::everything(), sort);
        const QString id = pg() ? "ctid" : "rowid";
        auto idsInOrder = [&] {
            const QString order = sort.empty() ? id : QStringLiteral("\"Grp\" DESC, ") + id;
            QSqlQuery q = db().exec("SELECT " + id + ", \"Code\" FROM \"Big\" ORDER BY " + order);
            std::vector<std::pair<QVariant, QString>> rows;
            while (q.next()) rows.emplace_back(q.value(0), q.value(1).toString());
            return rows;
        };
        // `pages`: the rows read are of the order as it stands (no write since the last count).
        auto expectEachInPlace = [&](const std::vector<std::pair<QVariant, QString>>& want, const std::vector<long>& asked,
                                     bool pages) {
            for (long r : asked) {
                const auto& [rowId, code] = want[static_cast<std::size_t>(r)];
                ASSERT_TRUE(rs.moveToId(rowId)) << r;
                EXPECT_EQ(rs.absolutePosition(), r + 1) << r;
                if (!pages) continue;
                EXPECT_EQ(rs.value(0).toString(), code) << r;
                // The page before the row's own, read from it backwards.
                if (const long before = r - r % 128 - 1; before >= 0)
                    EXPECT_EQ(rs.valueAt(before, 0).toString(), want[static_cast<std::size_t>(before)].second) << r;
            }
        };
        auto all = idsInOrder();
        const long last = static_cast<long>(all.size()) - 1;
        // Far apart, then near the rows found before, on both sides, and the same row again.
        expectEachInPlace(all, {500, 10, last, 499, 501, 11, 9, 0, last - 1, 250, 750, 500, 260, 740, 128, 127}, true);
        // Another connection takes rows away: the rows found before no longer say where others stand.
        // (The pages held are those of the first rows, read before it: the rows asked for below are
        // looked for in the database.)
        for (long r : {0L, 128L, 256L, 384L}) rs.valueAt(r, 0);
        {
            Database other;
            ASSERT_TRUE(other.open(connection));
            other.exec("DELETE FROM \"Big\" WHERE \"Code\" IN (?, ?, ?)",
                       {all[3].second, all[300].second, all[static_cast<std::size_t>(last - 5)].second});
            gone += 3;
        }
        all = idsInOrder();
        ASSERT_EQ(all.size(), static_cast<std::size_t>(kRows - gone));
        expectEachInPlace(all, {600, 745, 760, 980, 700, static_cast<long>(all.size()) - 2}, false);
        rs.requery();
        expectEachInPlace(all, {500, 10, 400, 2, 3, 299, 300, 0, 250}, true);
        // This connection takes one: the same.
        rs.setAbsolutePosition(400);
        rs.remove();
        ++gone;
        all = idsInOrder();
        expectEachInPlace(all, {500, 10, 397, 398, 399, 400, 0}, false);
    }
}

// Every row found by its identity stands where the table's own order puts it, whatever gaps its
// row identities have: none, the first or last rows gone, one between, rows that another
// connection added or took after the count, one far beyond the rest, rows at both ends of the
// range of identities.
TEST_P(DbEngineTest, ARowFoundByItsIdStandsAtItsPlaceWhateverGapsTheIdsHave) {
    constexpr int kRows = 300;
    struct Case {
        const char* name;
        std::vector<QString> before;   // run by another connection before the rows are counted
        std::vector<QString> after;    // and after, before any row is found
        bool sqliteOnly;
    } cases[] = {
        {"no gap", {}, {}, false},
        {"the first rows gone", {"DELETE FROM \"t\" WHERE \"n\" < 3"}, {}, false},
        {"the last row gone", {"DELETE FROM \"t\" WHERE \"n\" = 299"}, {}, false},
        {"one row between gone", {"DELETE FROM \"t\" WHERE \"n\" = 150"}, {}, false},
        {"rows added after the count", {}, {"INSERT INTO \"t\" VALUES (300)", "INSERT INTO \"t\" VALUES (301)"}, false},
        {"one row far beyond", {"INSERT INTO \"t\" (rowid, \"n\") VALUES (1000000, 300)"}, {}, true},
        {"rows at both ends of the ids' range",
         {"INSERT INTO \"t\" (rowid, \"n\") VALUES (-9223372036854775808, -1)",
          "INSERT INTO \"t\" (rowid, \"n\") VALUES (9223372036854775807, 300)"},
         {},
         true},
        {"the first rows gone after the count", {}, {"DELETE FROM \"t\" WHERE \"n\" < 2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sqliteOnly && pg()) continue;
        auto& d = db();
        d.exec("DROP TABLE IF EXISTS \"t\"");
        d.exec("CREATE TABLE \"t\" (\"n\" INTEGER)");
        d.begin();
        for (int i = 0; i < kRows; ++i) d.exec("INSERT INTO \"t\" VALUES (?)", {i});
        d.commit();
        Database other;
        ASSERT_TRUE(other.open(connection));
        for (const QString& sql : c.before) other.exec(sql);
        // One recordset asked for row after row, as the work area asks, and one for each row, which
        // holds no page that could tell the row's place without working it out.
        Recordset rs(d, "t");
        std::vector<std::unique_ptr<Recordset>> each;
        for (int i = 0; i < kRows + 2; ++i) each.push_back(std::make_unique<Recordset>(d, "t"));
        for (const QString& sql : c.after) other.exec(sql);
        const QString id = pg() ? "ctid" : "rowid";
        QSqlQuery q = d.exec("SELECT " + id + ", \"n\" FROM \"t\" ORDER BY " + id);
        std::vector<std::pair<QVariant, int>> want;
        while (q.next()) want.emplace_back(q.value(0), q.value(1).toInt());
        ASSERT_LE(want.size(), each.size());
        // Far apart first, then every row.
        std::vector<long> asked{static_cast<long>(want.size()) - 1, 0, static_cast<long>(want.size()) / 2};
        for (long r = 0; r < static_cast<long>(want.size()); ++r) asked.push_back(r);
        for (long r : asked) {
            const auto& [rowId, n] = want[static_cast<std::size_t>(r)];
            ASSERT_TRUE(rs.moveToId(rowId)) << r;
            EXPECT_EQ(rs.absolutePosition(), r + 1) << r;
            EXPECT_EQ(rs.value(0).toInt(), n) << r;
        }
        for (std::size_t r = 0; r < want.size(); ++r) {
            ASSERT_TRUE(each[r]->moveToId(want[r].first)) << r;
            EXPECT_EQ(each[r]->absolutePosition(), static_cast<long>(r) + 1) << r;
        }
    }
}

TEST_P(DbEngineTest, WritesShowInTheChangeSignWhereTheDatabaseGivesOne) {
    db().exec("CREATE TABLE \"t\" (x INTEGER)");
    db().exec("INSERT INTO \"t\" VALUES (1)");
    Recordset rs(db(), "t");
    if (pg()) {
        // No such sign: the shown rows are read on every tick.
        EXPECT_TRUE(rs.changedSinceRead());
        return;
    }
    EXPECT_FALSE(rs.changedSinceRead());
    EXPECT_FALSE(rs.changedSinceRead());
    // Another connection: a terminal's, another program's.
    Database other;
    ASSERT_TRUE(other.open(connection));
    other.exec("INSERT INTO \"t\" VALUES (2)");
    EXPECT_TRUE(rs.changedSinceRead());
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_FALSE(rs.changedSinceRead());
    // This connection: a record dialog, an import.
    db().exec("UPDATE \"t\" SET x = 5 WHERE x = 1");
    EXPECT_TRUE(rs.changedSinceRead());
    rs.requery();
    EXPECT_FALSE(rs.changedSinceRead());
    const auto before = rs.generation();
    rs.update({{"x", 6}});
    EXPECT_NE(rs.generation(), before);
    EXPECT_TRUE(rs.changedSinceRead());
}

TEST_P(DbEngineTest, KeptStatementsGiveAndBindValuesAsQtSqlDoes) {
    auto& d = db();
    d.exec(QStringLiteral("CREATE TABLE \"t\" (k INTEGER, v %1)").arg(pg() ? "TEXT" : ""));
    // SQLite keeps each value's own type; PostgreSQL's column is text.
    struct Case {
        QVariant value;
    } cases[] = {
        {QVariant(static_cast<qlonglong>(-9000000000LL))}, {QVariant(2.5)}, {QVariant(QStringLiteral("ab'c"))},
        {QVariant(QStringLiteral(""))}, {QVariant(QString())}, {QVariant(QStringLiteral("\u00e9\u20ac\U0001F600"))},
        {QVariant(QByteArray("\0\1x", 3))}, {QVariant()}, {QVariant(7)},
    };
    if (pg()) {
        // A blob and a number do not go into a text column as they are.
        cases[0].value = QStringLiteral("-9000000000");
        cases[1].value = QStringLiteral("2.5");
        cases[6].value = QStringLiteral("x");
        cases[8].value = QStringLiteral("7");
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        d.exec("INSERT INTO \"t\" (k, v) VALUES (?, ?)", {static_cast<qlonglong>(i), cases[i].value});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        QSqlQuery plain = d.exec("SELECT v FROM \"t\" WHERE k = ?", {static_cast<qlonglong>(i)});
        ASSERT_TRUE(plain.next());
        const QVariant want = plain.value(0);
        KeptQuery& kept = d.execKept("SELECT v FROM \"t\" WHERE k = ?", {static_cast<qlonglong>(i)});
        ASSERT_TRUE(kept.next());
        const QVariant got = kept.value(0);
        EXPECT_EQ(got.typeId(), want.typeId());
        EXPECT_EQ(got.isNull(), want.isNull());
        EXPECT_EQ(got, want);
        EXPECT_FALSE(kept.next());
        kept.finish();
        // The value read, bound again, finds its own row (a Null by IS, as the update's checks do).
        KeptQuery& found = d.execKept(pg() ? "SELECT k FROM \"t\" WHERE k = ? AND v IS NOT DISTINCT FROM CAST(? AS TEXT)"
                                           : "SELECT k FROM \"t\" WHERE k = ? AND v IS ?",
                                      {static_cast<qlonglong>(i), got});
        ASSERT_TRUE(found.next());
        EXPECT_EQ(found.value(0).toLongLong(), static_cast<qlonglong>(i));
        found.finish();
    }
}

// Text that is not valid UTF-8 (a cp1252 file imported by another tool) reads as Qt SQL reads it,
// so that the grid and the terminal see the same value.
TEST_P(DbEngineTest, KeptStatementsReadTextThatIsNotUtf8AsQtSqlDoes) {
    if (pg()) GTEST_SKIP() << "PostgreSQL keeps no text that is not valid in its encoding";
    auto& d = db();
    d.exec("CREATE TABLE \"t\" (k INTEGER, v TEXT)");
    const char* bytes[] = {
        "3235B043",       // "25", a lone B0 (cp1252 degree sign), "C"
        "80", "BF", "41BF80",   // lone continuation bytes
        "41E282",         // a three-byte sequence cut at the end
        "E28241",         // ... and cut before an ASCII letter
        "F09F98",         // a four-byte sequence cut
        "C080", "41C08042",     // an overlong NUL
        "EDA080",         // an encoded surrogate
        "C3A9E282AC",     // valid: e acute, euro sign
    };
    for (std::size_t i = 0; i < std::size(bytes); ++i)
        d.exec(QStringLiteral("INSERT INTO \"t\" (k, v) VALUES (?, CAST(X'%1' AS TEXT))").arg(bytes[i]),
               {static_cast<qlonglong>(i)});
    for (std::size_t i = 0; i < std::size(bytes); ++i) {
        SCOPED_TRACE(bytes[i]);
        QSqlQuery plain = d.exec("SELECT v FROM \"t\" WHERE k = ?", {static_cast<qlonglong>(i)});
        ASSERT_TRUE(plain.next());
        KeptQuery& kept = d.execKept("SELECT v FROM \"t\" WHERE k = ?", {static_cast<qlonglong>(i)});
        ASSERT_TRUE(kept.next());
        EXPECT_EQ(kept.value(0), plain.value(0));
        EXPECT_EQ(kept.value(0).toString().toStdU16String(), plain.value(0).toString().toStdU16String());
        kept.finish();
    }
}

// A full cache lets go of statements no caller holds: one held meanwhile still reads its rows.
TEST_P(DbEngineTest, AKeptQueryHeldWhileManyOthersAreKeptStillRuns) {
    // Qt's PostgreSQL driver reads one query's results at a time on a connection.
    if (pg()) GTEST_SKIP() << "PostgreSQL queries are not read interleaved";
    auto& d = db();
    d.exec("CREATE TABLE \"t\" (x INTEGER)");
    for (int i = 1; i <= 3; ++i) d.exec("INSERT INTO \"t\" VALUES (?)", {i});
    KeptQuery& held = d.execKept("SELECT x FROM \"t\" WHERE x >= ? ORDER BY x", {1});
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.value(0).toInt(), 1);
    for (std::size_t i = 0; i < Database::kKeptStatements + 50; ++i) {
        KeptQuery& other = d.execKept(QStringLiteral("SELECT x + %1 FROM \"t\" WHERE x = ?").arg(i), {2});
        ASSERT_TRUE(other.next());
        EXPECT_EQ(other.value(0).toLongLong(), static_cast<qlonglong>(i + 2));
        other.finish();
    }
    EXPECT_LE(d.keptStatements(), Database::kKeptStatements + 1);
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.value(0).toInt(), 2);
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.value(0).toInt(), 3);
    EXPECT_FALSE(held.next());
    held.finish();
    // Once finished it may go like any other.
    for (std::size_t i = 0; i < Database::kKeptStatements; ++i)
        d.execKept(QStringLiteral("SELECT x - %1 FROM \"t\"").arg(i)).finish();
    EXPECT_LE(d.keptStatements(), Database::kKeptStatements);
}

// A kept text remembers its statement: it runs again after that statement was let go for others,
// after a failed run (a dropped table) and after the statements were forgotten.
TEST_P(DbEngineTest, AKeptTextRunsAgainAfterItsStatementWasLetGo) {
    auto& d = db();
    d.exec("CREATE TABLE \"t\" (x INTEGER)");
    d.exec("INSERT INTO \"t\" VALUES (5)");
    auto text = [&]() -> Database::KeptText& {
        return d.keptText("x of t", [] { return QStringLiteral("SELECT x FROM \"t\" WHERE x = ?"); });
    };
    auto runs = [&](const char* step) {
        SCOPED_TRACE(step);
        KeptQuery& q = d.execKeptText(text(), "5");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 5);
        q.finish();
    };
    runs("first");
    runs("remembered");
    for (std::size_t i = 0; i < Database::kKeptStatements + 10; ++i)
        d.execKept(QStringLiteral("SELECT x + %1 FROM \"t\"").arg(i)).finish();
    runs("after the statements were let go for others");
    d.exec("DROP TABLE \"t\"");
    EXPECT_THROW(d.execKeptText(text(), "5"), DbError);
    d.exec("CREATE TABLE \"t\" (x INTEGER)");
    d.exec("INSERT INTO \"t\" VALUES (5)");
    runs("after a failed run");
    d.forgetStatements();
    runs("after the statements were forgotten");
}

// A SQLite connection that cannot close (a statement left open on it) says so in Error.lst.
TEST_P(DbEngineTest, AConnectionThatCannotCloseSaysSoInErrorLst) {
    if (pg()) GTEST_SKIP() << "a PostgreSQL connection always closes";
    Database d;
    ASSERT_TRUE(d.open(connection));
    sqlite3* raw = *static_cast<sqlite3* const*>(d.handle().driver()->handle().constData());
    sqlite3_stmt* stray = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT 1", -1, &stray, nullptr), SQLITE_OK);
    d.close();
    const std::string log = corvane::test::readText(user("Error.lst"));
    EXPECT_NE(log.find("could not be closed"), std::string::npos) << log;
    EXPECT_NE(log.find(user("Dbf.db").string()), std::string::npos) << log;
    EXPECT_EQ(Notices().take().size(), 1u);
    sqlite3_finalize(stray);
    EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
    // A connection that closes says nothing.
    Database clean;
    ASSERT_TRUE(clean.open(connection));
    clean.execKept("SELECT 1").finish();
    clean.close();
    EXPECT_EQ(corvane::test::readText(user("Error.lst")), log);
}

TEST_P(DbEngineTest, AKeptWriteRunsOnceHoweverOftenItsRowsAreAskedFor) {
    auto& d = db();
    d.exec("CREATE TABLE \"t\" (x INTEGER)");
    d.exec("INSERT INTO \"t\" VALUES (1)");
    KeptQuery& q = d.execKept("UPDATE \"t\" SET x = x + ? RETURNING x", {10});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 11);
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(q.value(0).isValid());
    q.finish();
    QSqlQuery x = d.exec("SELECT x FROM \"t\"");
    ASSERT_TRUE(x.next());
    EXPECT_EQ(x.value(0).toInt(), 11);
    // A failing statement is an error and is not kept; the next run prepares it again.
    EXPECT_THROW(d.execKept("SELECT nothere FROM \"t\""), DbError);
    if (!pg()) EXPECT_THROW(d.execKept("SELECT x FROM \"t\" WHERE x = ?", {}), DbError);
    const std::size_t kept = d.keptStatements();
    d.execKept("SELECT x FROM \"t\" WHERE x = ?", {11}).finish();
    EXPECT_EQ(d.keptStatements(), kept + 1);
}

TEST_P(DbEngineTest, CachedColumnsFollowALayoutThatAnotherProgramChanged) {
    auto& d = db();
    d.exec("CREATE TABLE \"t\" (a INTEGER)");
    d.cacheColumns(true);
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& c : *d.sharedColumns("t")) n.push_back(c.name);
        return n;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    d.execKept("SELECT a FROM \"t\"").finish();
    Database other;
    ASSERT_TRUE(other.open(connection));
    other.exec("ALTER TABLE \"t\" ADD COLUMN b INTEGER");
    // A pass ends and the next begins: SQLite keeps the layout until a statement finds the
    // schema changed; PostgreSQL reads it again each pass.
    d.cacheColumns(false);
    d.cacheColumns(true);
    if (!pg()) EXPECT_EQ(names(), std::vector<std::string>{"a"});
    d.execKept("SELECT a FROM \"t\"").finish();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    d.cacheColumns(false);
}

TEST_P(DbEngineTest, ANameThatIsGoneIsAnErrorAndTheKeptLayoutsGo) {
    auto& d = db();
    auto q = [&](const char* name) { return d.quote(name); };
    d.exec("CREATE TABLE " + q("t") + " (" + q("a") + " INTEGER, " + q("b") + " INTEGER)");
    d.exec("INSERT INTO " + q("t") + " VALUES (1, 2)");
    d.cacheColumns(true);
    ASSERT_EQ(d.sharedColumns("t")->size(), 2u);
    // Plain statements and kept ones alike: a quoted name that names nothing is no text.
    EXPECT_THROW(d.exec("SELECT " + q("nothing") + " FROM " + q("t")), DbError);
    EXPECT_THROW(d.execKept("SELECT " + q("a") + " FROM " + q("t") + " WHERE " + q("nothing") + " = 1"), LayoutError);
    const QString kept = "SELECT " + q("a") + ", " + q("b") + " FROM " + q("t");
    d.execKept(kept).finish();
    Database other;
    ASSERT_TRUE(other.open(connection));
    other.exec("ALTER TABLE " + q("t") + " RENAME COLUMN " + q("b") + " TO " + q("c"));
    // The kept statement made again (SQLite) or run again (PostgreSQL) fails; the layouts read
    // before go with it.
    const auto epoch = d.keptEpoch();
    EXPECT_THROW(d.execKept(kept), LayoutError);
    EXPECT_NE(d.keptEpoch(), epoch);
    std::vector<std::string> names;
    for (const auto& c : *d.sharedColumns("t")) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
    // A failure of another kind (a value the table refuses) keeps them.
    d.exec("CREATE TABLE " + q("u") + " (" + q("k") + " INTEGER PRIMARY KEY)");
    d.execKept("INSERT INTO " + q("u") + " VALUES (?)", {1}).finish();
    const auto before = d.keptEpoch();
    try {
        d.execKept("INSERT INTO " + q("u") + " VALUES (?)", {1});
        ADD_FAILURE() << "a second row of key 1 was taken";
    } catch (const LayoutError& e) {
        ADD_FAILURE() << "a refused value taken for a gone name: " << e.what();
    } catch (const DbError&) {
    }
    EXPECT_EQ(d.keptEpoch(), before);
    d.cacheColumns(false);
}

TEST_P(DbEngineTest, ATableThatIsNotThereIsLookedForAgainAtTheNextCall) {
    auto& d = db();
    d.cacheColumns(true);
    EXPECT_TRUE(d.sharedColumns("later")->empty());
    Database other;
    ASSERT_TRUE(other.open(connection));
    other.exec("CREATE TABLE " + other.quote("later") + " (" + other.quote("a") + " INTEGER)");
    // No statement of this connection ran meanwhile: nothing else would tell it.
    ASSERT_EQ(d.sharedColumns("later")->size(), 1u);
    EXPECT_EQ(d.sharedColumns("later")->front().name, "a");
    d.cacheColumns(false);
}

// Another program wrote, where a double-quoted text is a string (the library's default and the
// shell's habit), a DEFAULT, a CHECK, a trigger and a view: this connection runs them as written,
// and its own quoted names still never become texts.
TEST(SqliteQuotes, DefinitionsAnotherProgramWroteWithQuotedTextsRunAsWritten) {
    corvane::test::TempDir dir;
    const auto file = dir.path() / "legacy.db";
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE t (a TEXT DEFAULT \"none\", b TEXT CHECK (b <> \"bad\"));"
                           "CREATE TABLE log (what TEXT, b TEXT);"
                           "CREATE TRIGGER tin AFTER INSERT ON t BEGIN INSERT INTO log VALUES (\"added\", new.b); END;"
                           "CREATE TRIGGER tup AFTER UPDATE ON t BEGIN INSERT INTO log VALUES (\"changed\", new.b); END;"
                           "CREATE VIEW shown AS SELECT a, b FROM t WHERE b <> \"hidden\";",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    Database d;
    std::string error;
    ASSERT_TRUE(d.open(SqliteConnectionString(file), &error)) << error;
    auto q = [&](const char* name) { return d.quote(name); };
    d.exec("INSERT INTO " + q("t") + " (" + q("b") + ") VALUES (?)", {QString("ok")});
    d.execKept("INSERT INTO " + q("t") + " (" + q("b") + ") VALUES (?)", {QString("hidden")}).finish();
    EXPECT_THROW(d.exec("INSERT INTO " + q("t") + " (" + q("b") + ") VALUES (?)", {QString("bad")}), DbError);
    d.execKept("UPDATE " + q("t") + " SET " + q("a") + " = ? WHERE " + q("b") + " = ?", {QString("set"), QString("ok")}).finish();
    {
        // The record dialogs' Add and Edit, through the work area's recordset.
        Recordset rs(d, "t");
        ASSERT_EQ(rs.recordCount(), 2);
        rs.addNew({{"b", QString("rec")}});
        rs.update({{"a", QString("edited")}});
        EXPECT_EQ(rs.value(0).toString(), "edited");
    }
    auto rows = [&](const QString& sql) {
        std::vector<std::string> out;
        KeptQuery& k = d.execKept(sql);
        while (k.next()) out.push_back(k.value(0).toString().toStdString() + "|" + k.value(1).toString().toStdString());
        k.finish();
        return out;
    };
    EXPECT_EQ(rows("SELECT " + q("a") + ", " + q("b") + " FROM " + q("t") + " ORDER BY rowid"),
              (std::vector<std::string>{"set|ok", "none|hidden", "edited|rec"}));
    EXPECT_EQ(rows("SELECT " + q("what") + ", " + q("b") + " FROM " + q("log") + " ORDER BY rowid"),
              (std::vector<std::string>{"added|ok", "added|hidden", "changed|ok", "added|rec", "changed|rec"}));
    EXPECT_EQ(rows("SELECT " + q("a") + ", " + q("b") + " FROM " + q("shown") + " ORDER BY " + q("b")),
              (std::vector<std::string>{"set|ok", "edited|rec"}));
    // A name with a backtick in it is still that name.
    d.exec("CREATE TABLE " + q("odd`name") + " (" + q("x`y") + " INTEGER)");
    d.exec("INSERT INTO " + q("odd`name") + " (" + q("x`y") + ") VALUES (3)");
    EXPECT_EQ(d.columns("odd`name").front().name, "x`y");
    EXPECT_THROW(d.execKept("SELECT " + q("nothing") + " FROM " + q("t")), LayoutError);
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyRows, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DbEngineTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, Records, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm
