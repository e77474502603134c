#include "dbmanager/terminals/requests.h"

#include "platform/core/codepage.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/tests/DbFixture.h"
#include "dbmanager/tables/work_area.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace dbm {
namespace {

// Lookup 1 "Stock": Code (text 5, key), Qty (integer 3), Big (integer 12), a date stamp after the
// fields. Form 1 queries Code, a prompt, Qty; form 2 adds to Qty and Big; form 3 subtracts from Qty and
// sets Big; form 4 inserts Code, Qty (set) and Big (subtract).
class Requests : public test::DbEngineTest {
protected:
    WorkArea work;
    std::unique_ptr<RequestHandler> handler;
    RequestOutcome last;

    void SetUp() override {
        DbEngineTest::SetUp();
        if (IsSkipped()) return;
        auto& l = oneLookup();
        l.FieldCount = 3;
        l.KeyField = 1;
        l.FieldName = {"", "Code", "Qty", "Big"};
        l.FieldLength = {0, 5, 3, 12};
        l.FieldType = {0, 0, 1, 1};
        l.DateStamp = 1;
        l.DateLength = 10;
        l.TableName = "Stock";
        l.SelectList = SelectSpec::everything();
        InDatabasetoCreateTable(1, "Stock");
        startTable();
        // The request handler reads no form's table: these leave it 0.
        form(1, 0, {{1, 1, 1}, {7, 0, 0}, {2, 2, 1}});
        form(2, 0, {{1, 1, 1}, {2, 2, 2}, {2, 3, 2}});
        form(3, 0, {{1, 1, 1}, {2, 2, 3}, {2, 3, 1}});
        form(4, 0, {{1, 1, 1}, {2, 2, 1}, {2, 3, 3}});
        handler = std::make_unique<RequestHandler>();
        work.Form_Load();
        Notices().take();
    }
    // The rows of kStart, and no other.
    void startTable() {
        auto& d = db();
        d.exec("DELETE FROM \"Stock\"");
        d.exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\", \"Big\") VALUES (?, ?, ?)", {QString("A1"), 990, 2147483640LL});
        d.exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\") VALUES (?, ?)", {QString("B'2"), 5});
        d.exec("INSERT INTO \"Stock\" (\"Code\", \"Big\") VALUES (?, ?)", {QString("C[3]"), 7});
    }
    // "Code|Qty|Big|date stamp" of every row (the stamp column is UI text 1: "T1" here), in rowid/ctid-independent order (by Code).
    std::string table() {
        QSqlQuery q = db().exec("SELECT \"Code\", \"Qty\", \"Big\", \"T1\" FROM \"Stock\" ORDER BY \"Code\"");
        std::string out;
        while (q.next()) {
            for (int i = 0; i < 4; ++i) out += (q.value(i).isNull() ? "-" : q.value(i).toString().toStdString()) + (i < 3 ? "|" : "");
            out += ";";
        }
        return out;
    }
    // Lookup 1 mapped to `table`, of two fields: the key "Code" (text 5), then `second`.
    void twoFieldLookup(const std::string& table, const std::string& second, std::uint8_t length, std::uint8_t type) {
        auto& l = M().Lookup[1];
        l.TableName = table;
        l.FieldCount = 2;
        l.FieldName = {"", "Code", second};
        l.FieldLength = {0, 5, length};
        l.FieldType = {0, 0, type};
        l.DateStamp = 0;
    }
    // The request against the template as the model has it now (null: the work area is closed).
    std::vector<std::string> sent(std::string_view line, bool open = true) {
        last = handler->handle(open ? TemplateSnapshot::FromModel() : nullptr, line);
        if (last.reply.empty()) return {};
        return {last.reply};
    }
};

using Lines = std::vector<std::string>;
const std::string kStart = "A1|990|2147483640|-;B'2|5|-|-;C[3]|-|7|-;";

TEST_P(Requests, QueriesAndRefusals) {
    struct Case {
        std::string line;
        Lines replies;
        std::vector<int> notices;
    } cases[] = {
        {"Q11A1", {"D11A1,990\r"}, {}},
        {"Q11C[3]", {"D11C[3],\r"}, {}},
        {"Q11B'2", {"D11B'2,5\r"}, {}},
        {"Q11ZZ", {"D11\r"}, {}},
        {"Q11ABCDEF", {"D11\r"}, {}},
        {"Q11", {}, {440}},
        {"q11A1", {}, {}},
        {"Q41A1", {}, {}},
        {"U41X", {}, {}},
        {"QA1A1", {}, {438}},
        {"Q16A1", {}, {438}},
        {"Q21A1", {}, {439}},
        {"X11A1", {}, {}},
        {"", {}, {}},
        {std::string("Q11\0\xff", 5), {"D11\r"}, {}},
        {"Q11" + std::string(5000, 'x'), {"D11\r"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sent(c.line), c.replies);
        std::vector<int> got;
        for (const auto& n : Notices().take()) {
            EXPECT_EQ(n.title, "T434");
            got.push_back(std::stoi(n.text.substr(1)));
        }
        EXPECT_EQ(got, c.notices);
    }
    EXPECT_EQ(table(), kStart);
    EXPECT_TRUE(ui->messages.empty()); // nothing waits for the operator
}

TEST_P(Requests, UpdatesAndInsertsChangeTheTable) {
    struct Case {
        std::string line, reply, table;
    } cases[] = {
        // Add, capped at the field's digits (3) and at 2147483646 (length 12); the stamp is written.
        {"U12A1,20,100", "U12OK", "A1|999|2147483646|2026/03/05;B'2|5|-|-;C[3]|-|7|-;"},
        // Subtract below 0 stores 0; an empty value is not written.
        {"U13B'2,8,", "U13OK", "A1|990|2147483640|-;B'2|0|-|2026/03/05;C[3]|-|7|-;"},
        // Set above 2147483646; subtract on a Null counts it as 0.
        {"U13C[3],1,9999999999", "U13OK", "A1|990|2147483640|-;B'2|5|-|-;C[3]|0|2147483646|2026/03/05;"},
        // The data A1,,7: Qty keeps its value, Big adds 7.
        {"U12A1,,7", "U12OK", "A1|990|2147483646|2026/03/05;B'2|5|-|-;C[3]|-|7|-;"},
        // Refused: unknown key, a value longer than its field, a letter for an integer column.
        {"U13ZZ,1,1", "U13NG", kStart},
        {"U13A1,1234,1", "U13NG", kStart},
        {"U13B'2,1,abc", "U13NG", kStart},
        // Inserts: a new key; an existing key refused; empty values; a subtract field stores 0.
        {"I14D4,5,9", "I14OK", kStart + "D4|5|0|2026/03/05;"},
        {"I14A1,1,1", "I14NG", kStart},
        {"I14E5,,", "I14OK", kStart + "E5|0|0|2026/03/05;"},
        {"I14F6,x,1", "I14NG", kStart},
        {"I14,1,1", "I14NG", kStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        startTable();   // each case starts from the same table
        EXPECT_EQ(sent(c.line), Lines{c.reply + "\r"});
        EXPECT_EQ(table(), c.table);
        // The window is told the lookup's table and, after an "OK", the record written.
        EXPECT_EQ(last.lookup, 1);
        const bool ok = c.reply.substr(3) == "OK";
        EXPECT_EQ(last.touch, ok ? Touch::Row : Touch::Keep);
        EXPECT_EQ(last.replyIfLost, ok ? c.reply.substr(0, 3) + "NG\r" : "");
        if (ok) {
            QSqlQuery q = db().exec(QStringLiteral("SELECT \"Code\" FROM \"Stock\" WHERE CAST(") +
                                        (pg() ? "ctid" : "rowid") + " AS TEXT) = ?",
                                    {QString::fromStdString(last.row)});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString().toStdString(), c.line.substr(3, c.line.find(',') - 3));
        }
    }
}

// In a Japanese (cp932) session a value the code page cannot read (a lone lead byte, a pair without
// a character) is no value: the update or insert that holds one is answered NG and changes
// nothing, a query for such a key finds nothing and leaves the current record. Whole characters
// are taken.
TEST_P(Requests, ValuesTheCodePageCannotReadAreRefused) {
    struct Cp932 {
        Cp932() { platform::codepage::setCurrent("cp932"); }
        ~Cp932() { platform::codepage::setCurrent(""); }
    } session;
    struct Case {
        std::string line, reply, table;
    } cases[] = {
        {"Q11A1\x93", "D11", kStart},
        {"Q11\x85\x40", "D11", kStart},
        {"U12A1,\x93,7", "U12NG", kStart},   // the lone lead byte would add 0
        {"I14G\x93,5,9", "I14NG", kStart},
        {"I14G\x85\x40,5,9", "I14NG", kStart},
        {"I14\x93\xFA,5,9", "I14OK", kStart + "\xE6\x97\xA5|5|0|2026/03/05;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        startTable();
        EXPECT_EQ(sent(c.line), Lines{c.reply + "\r"});
        EXPECT_EQ(table(), c.table);
        EXPECT_EQ(last.touch, c.reply.substr(3) == "OK" ? Touch::Row : Touch::Keep);
    }
}

TEST_P(Requests, AnUpdateThatSetsTheRowsOwnKeyTouchesTheRowItMoved) {
    if (pg()) GTEST_SKIP() << "a PostgreSQL row's ctid changes with every update";
    // "Id" is SQLite's rowid under another name: setting it moves the row.
    db().exec("CREATE TABLE \"Items\" (\"Id\" INTEGER PRIMARY KEY, \"Code\" TEXT)");
    db().exec("INSERT INTO \"Items\" (\"Id\", \"Code\") VALUES (5, 'X'), (6, 'Y')");
    twoFieldLookup("Items", "Id", 6, 1);
    form(5, 0, {{1, 1, 1}, {2, 2, 1}});
    struct Case {
        std::string line, reply, row;
    } cases[] = {
        {"U15X,9", "U15OK\r", "9"},    // the rowid follows the key set
        {"U15Y,6", "U15OK\r", "6"},    // set to what it holds: nothing written
        {"U15X,6", "U15NG\r", ""},     // another row holds it: refused, nothing touched
        {"I15Z,12", "I15OK\r", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(sent(c.line), Lines{c.reply});
        EXPECT_EQ(last.row, c.row);
    }
    QSqlQuery q = db().exec("SELECT group_concat(rowid || ':' || \"Code\", ',') FROM (SELECT rowid, \"Code\" FROM \"Items\" ORDER BY rowid)");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "6:Y,9:X,12:Z");
    Notices().take();
}

// Adding to or subtracting from a text counts the number it starts with (blanks, a sign, digits
// and one point), whatever follows; nothing to count is 0.
TEST_P(Requests, AddAndSubtractCountTheNumberATextStartsWith) {
    db().exec("CREATE TABLE \"Notes\" (\"Code\" TEXT, \"Note\" TEXT)");
    twoFieldLookup("Notes", "Note", 20, 0);
    form(2, 0, {{1, 1, 1}, {2, 2, 2}});   // adds
    form(3, 0, {{1, 1, 1}, {2, 2, 3}});   // subtracts, never below 0
    struct Case {
        const char* note;   // null: NULL
        std::string line, stored;
    } cases[] = {
        {"12.5", "U13K,0.25", "12.25"},
        {" 7abc", "U13K,2", "5"},
        {"+3", "U13K,1", "2"},
        {"-", "U12K,5", "5"},
        {"-0", "U12K,-0", "-0"},
        {"abc", "U12K,2", "2"},
        {"1e5", "U12K,1", "2"},
        {".5", "U12K,1", "1.5"},
        {"123456789012345", "U13K,5", "123456789012340"},
        {"1234567890123456", "U13K,6", "1.23456789012345e+15"},
        {"99999999999999999", "U13K,1", "1e+17"},
        {"\xC3\x9C" "7", "U12K,1", "1"},
        {nullptr, "U13K,1", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " on " + (c.note ? c.note : "NULL"));
        db().exec("DELETE FROM \"Notes\"");
        db().exec("INSERT INTO \"Notes\" (\"Code\", \"Note\") VALUES ('K', ?)",
                  {c.note ? QVariant(QString::fromUtf8(c.note)) : QVariant(QMetaType::fromType<QString>())});
        EXPECT_EQ(sent(c.line), Lines{c.line.substr(0, 3) + "OK\r"});
        QSqlQuery q = db().exec("SELECT \"Note\" FROM \"Notes\"");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString().toStdString(), c.stored);
    }
    Notices().take();
}

TEST_P(Requests, ClosedAreaRefreshAndTouchedRecord) {
    EXPECT_EQ(sent("Q12ABC", false), Lines{"D12\r"});
    EXPECT_EQ(sent("U21X", false), Lines{"U21NG\r"});
    EXPECT_EQ(sent("I43data", false), Lines{"I43NG\r"});
    EXPECT_EQ(sent("Q", false), Lines{"D\r"});
    EXPECT_EQ(last.kind, RequestOutcome::Kind::Closed);
    EXPECT_FALSE(last.refresh);

    struct Case {
        std::string line;
        RequestOutcome::Kind kind;
        bool refresh;
        int lookup;
        Touch touch;
    } cases[] = {
        {"Q11A1", RequestOutcome::Kind::Query, true, 1, Touch::Row},
        {"Q11ZZ", RequestOutcome::Kind::Query, true, 1, Touch::None},       // no match: no current record
        {"Q11ABCDEF", RequestOutcome::Kind::Query, true, 1, Touch::Keep},   // longer than its field
        {"Q21A1", RequestOutcome::Kind::Ignored, true, 0, Touch::Keep},     // refused
        {"I41data", RequestOutcome::Kind::RFReading, false, 0, Touch::Keep},
        {"x", RequestOutcome::Kind::Ignored, false, 0, Touch::Keep},
        {"I61x", RequestOutcome::Kind::Ignored, false, 0, Touch::Keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sent(c.line);
        EXPECT_EQ(last.kind, c.kind);
        EXPECT_EQ(last.refresh, c.refresh);
        EXPECT_EQ(last.lookup, c.lookup);
        EXPECT_EQ(last.touch, c.touch);
    }
    sent("I41data");
    EXPECT_EQ(last.rfRest, "41data");
    Notices().take();
}

TEST_P(Requests, StatementsArePreparedOnceAndForgottenWithTheTemplate) {
    // A mix of requests, then the same mix again with other values: no statement more.
    auto mix = [&](int round) {
        const std::string q = round % 2 ? "A1" : "B'2";
        EXPECT_EQ(sent("Q11" + q).size(), 1u);
        EXPECT_EQ(sent("U12" + q + ",1,1"), Lines{"U12OK\r"});
        EXPECT_EQ(sent("I14N" + std::to_string(round) + ",1,1"), Lines{"I14OK\r"});
        EXPECT_EQ(sent("Q11ZZ"), Lines{"D11\r"});
    };
    mix(0);
    mix(1);
    const std::size_t kept = CurrentDatabase().keptStatements();
    EXPECT_GT(kept, 0u);
    for (int round = 2; round < 20; ++round) mix(round);
    EXPECT_EQ(CurrentDatabase().keptStatements(), kept);
    // Another mapping (a new snapshot): the statements made for the old one go.
    M().Lookup[1].SortOrder = {"Qty", true};
    EXPECT_EQ(sent("Q11A1").size(), 1u);
    EXPECT_EQ(CurrentDatabase().keptStatements(), 1u);
}

TEST_P(Requests, AKeyHeldTwiceUpdatesOnlyTheFirstInTheShownOrder) {
    db().exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\", \"Big\") VALUES (?, ?, ?)", {QString("A1"), 1, 1});
    M().Lookup[1].SortOrder = {"Qty", false};
    EXPECT_EQ(sent("U12A1,1,1"), Lines{"U12OK\r"});
    QSqlQuery q = db().exec("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = 'A1' ORDER BY \"Qty\"");
    std::vector<int> qty;
    while (q.next()) qty.push_back(q.value(0).toInt());
    EXPECT_EQ(qty, (std::vector<int>{2, 990}));
    // An insert with a sort order: the record at the new record's position (the last) is current.
    EXPECT_EQ(sent("I14Z9,500,1"), Lines{"I14OK\r"});
    EXPECT_EQ(last.touch, Touch::Last);
}

TEST_P(Requests, AFailureIsNoticedAndTheNextRequestIsAnswered) {
    if (pg()) {
        auto& cluster = test::PgCluster::instance();
        ASSERT_TRUE(cluster.stop());
        EXPECT_TRUE(sent("Q11A1").empty());
        EXPECT_EQ(sent("U12A1,1,1"), Lines{"U12NG\r"});
        EXPECT_EQ(sent("I14Q1,1,1"), Lines{"I14NG\r"});
        ASSERT_TRUE(cluster.start());
    } else {
        Database other;
        ASSERT_TRUE(other.open(connection));
        // Readers of a WAL database wait only for a connection that holds it in exclusive mode.
        CloseCurrentDatabase();
        other.exec("PRAGMA locking_mode=EXCLUSIVE");
        other.exec("BEGIN EXCLUSIVE");
        EXPECT_TRUE(sent("Q11A1").empty());
        EXPECT_EQ(sent("U12A1,1,1"), Lines{"U12NG\r"});
        EXPECT_EQ(sent("I14Q1,1,1"), Lines{"I14NG\r"});
        other.exec("COMMIT");
    }
    const auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[0].text.find("InDatabasetoQuery(1)"), std::string::npos);
    EXPECT_NE(notices[1].text.find("InDatabasetoUpdate(1)"), std::string::npos);
    EXPECT_NE(corvane::test::readText(user("Error.lst")).find("T67DataArrival"), std::string::npos);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(table(), kStart);
    EXPECT_EQ(sent("Q11A1"), Lines{"D11A1,990\r"});
    EXPECT_EQ(sent("U12A1,1,1"), Lines{"U12OK\r"});
}

TEST_P(Requests, TheTableListKeepsLookupOrder) {
    auto& a = M().Atf;
    a.AtfLookupCount = 2;
    a.AtfLookupEnabled[2] = true;
    auto& l2 = M().Lookup[2];
    l2 = M().Lookup[1];
    l2.TableName = "Alpha";
    l2.SortOrder = {"Qty", true};
    InDatabasetoCreateTable(2, "Alpha");
    db().exec("INSERT INTO \"Alpha\" (\"Code\", \"Qty\") VALUES ('a', 1), ('b', 2)");
    // The schema lists Alpha (lookup 2) before Stock (lookup 1): the rows follow the lookups.
    work.DatabaseConnection();
    ASSERT_EQ(work.rowCount(), 2);
    EXPECT_EQ(work.rowText(0), "Stock");
    EXPECT_EQ(work.lookupOfRow(1), 2);
    work.selectRow(1);
    EXPECT_EQ(work.shownLookup(), 2);
    EXPECT_EQ(work.shown()->value(work.shown()->fieldIndex("Code")).toString(), "b"); // lookup 2's sort

    // Imports: lookup 2 first, then lookup 1, whose row goes first and is selected alone.
    WorkArea fresh;
    fresh.EnableRFManagerComponents(2);
    fresh.EnableRFManagerComponents(1);
    EXPECT_EQ(fresh.lookupOfRow(0), 1);
    EXPECT_EQ(fresh.lookupOfRow(1), 2);
    EXPECT_EQ(fresh.selectedRow(), 0);
    EXPECT_EQ(M().Lookup[1].TableIndex, 1);
}

TEST_P(Requests, RefreshKeepsThePositionAndTheRFReadingTextIsBounded) {
    work.selectRow(0);
    work.shown()->setAbsolutePosition(2);
    db().exec("UPDATE \"Stock\" SET \"Qty\" = 6 WHERE \"Code\" = 'B''2'");
    work.TimerTick();
    EXPECT_EQ(work.timer.Interval, 5000);
    EXPECT_TRUE(work.timer.Enabled);
    EXPECT_EQ(work.shown()->absolutePosition(), 2);
    work.showPage(1);
    EXPECT_FALSE(work.timer.Enabled);
    work.appendRFReading(std::string(39990, 'r'));
    work.appendRFReading("0123456789");
    EXPECT_EQ(work.rfReadingText.size(), 40000u);
    work.appendRFReading("x");
    EXPECT_EQ(work.rfReadingText, "x");

    // The limit counts characters: 40,000 kanji fit, the next one empties the text.
    work.clearRFReading();
    std::string kanji;
    for (int i = 0; i < 39999; ++i) kanji += "\xE8\xA1\xA8"; // 表
    work.appendRFReading(kanji);
    work.appendRFReading("\xE8\xA1\xA8");
    EXPECT_EQ(work.rfReadingText.size(), 3u * 40000u);
    work.appendRFReading("\xE8\xA1\xA8");
    EXPECT_EQ(work.rfReadingText, "\xE8\xA1\xA8");
}

// A terminal's requests on a thread of its own, as the server's network thread makes them: one pass
// per request (the table's layout read once per pass, the writes committed at its end), its
// connection, plans and statements kept from request to request.
class TerminalThread {
public:
    TerminalThread() : thread_([this] { loop(); }) {}
    ~TerminalThread() {
        run([this] {
            handler_.reset();
            ReleaseThreadDatabase();
        });
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    // The reply to `line` ("" for none; "lost" when its pass's commit failed).
    std::string ask(const TemplateSnapshotPtr& snapshot, const std::string& line) {
        std::string reply;
        run([&] { reply = Pass(handler_, snapshot, line); });
        return reply;
    }
    // One pass of one request on the calling thread's connection, as the server's service runs it.
    static std::string Pass(std::unique_ptr<RequestHandler>& handler, const TemplateSnapshotPtr& snapshot, const std::string& line) {
        if (!handler) handler = std::make_unique<RequestHandler>();
        auto& db = CurrentDatabase();
        db.cacheColumns(true);
        if (!db.inBatch()) db.beginBatch();
        std::string reply = handler->handle(snapshot, line).reply;
        db.cacheColumns(false);
        if (db.inBatch() && !db.commitBatch()) reply = "lost";
        return reply;
    }
    // The reply of a program started afresh: a connection and a handler of their own.
    static std::string Afresh(const TemplateSnapshotPtr& snapshot, const std::string& line) {
        std::string reply;
        std::thread([&] {
            {
                std::unique_ptr<RequestHandler> handler;
                reply = Pass(handler, snapshot, line);
            }
            ReleaseThreadDatabase();
        }).join();
        return reply;
    }

private:
    void run(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        pending_ = true;
        wake_.notify_all();
        wake_.wait(lock, [&] { return !pending_; });
    }
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || pending_; });
            if (!pending_) return;
            lock.unlock();
            job_();
            lock.lock();
            pending_ = false;
            wake_.notify_all();
        }
    }
    std::unique_ptr<RequestHandler> handler_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;
    bool pending_ = false, stop_ = false;
    std::thread thread_;
};

// Every row of `table` as text ("-" for a null), sorted: two tables compare by their contents alone.
std::vector<std::string> rowsOf(Database& d, const std::string& table) {
    QSqlQuery q = d.exec("SELECT * FROM " + d.quote(table));
    std::vector<std::string> rows;
    while (q.next()) {
        std::string row;
        for (int i = 0; i < q.record().count(); ++i) row += (q.value(i).isNull() ? "-" : q.value(i).toString().toStdString()) + "|";
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST_P(Requests, AnotherProgramChangesTheTableAndEachAnswerIsAFreshProgramsAnswer) {
    // "Twin" holds what "Stock" holds and goes through the same changes: a program started afresh
    // for each request, on Twin, gives each answer the terminal must give on Stock, and leaves
    // Twin as the terminal's writes must leave Stock.
    InDatabasetoCreateTable(1, "Twin");
    db().exec("INSERT INTO \"Twin\" SELECT * FROM \"Stock\"");
    const TemplateSnapshotPtr onStock = TemplateSnapshot::FromModel();
    auto twin = std::make_shared<TemplateSnapshot>(*onStock);
    twin->Lookup[1].TableName = "Twin";
    const TemplateSnapshotPtr onTwin = twin;
    Database other;   // another program
    ASSERT_TRUE(other.open(connection));
    work.selectRow(0);
    ASSERT_NE(work.shown(), nullptr);
    TerminalThread terminal;

    // Each column's declared type, for a table made again with its columns in another order.
    auto reorder = [&](const std::string& table) {
        auto cols = other.columns(table);
        std::reverse(cols.begin(), cols.end());
        QStringList defs, names;
        for (const auto& c : cols) {
            defs << other.quote(c.name) + " " + QString::fromStdString(c.declaredType);
            names << other.quote(c.name);
        }
        const std::string made = table + " made";
        other.exec("CREATE TABLE " + other.quote(made) + " (" + defs.join(", ") + ")");
        other.exec("INSERT INTO " + other.quote(made) + " (" + names.join(", ") + ") SELECT " + names.join(", ") + " FROM " +
                   other.quote(table));
        other.exec("DROP TABLE " + other.quote(table));
        other.exec("ALTER TABLE " + other.quote(made) + " RENAME TO " + other.quote(table));
    };
    // Made again from `from` (its rows, its columns in the other order) as `table`; `from` goes.
    auto madeAgain = [&](const std::string& from, const std::string& table) {
        auto cols = other.columns(from);
        std::reverse(cols.begin(), cols.end());
        QStringList defs, names;
        for (const auto& c : cols) {
            defs << other.quote(c.name) + " " + QString::fromStdString(c.declaredType);
            names << other.quote(c.name);
        }
        other.exec("CREATE TABLE " + other.quote(table) + " (" + defs.join(", ") + ")");
        other.exec("INSERT INTO " + other.quote(table) + " (" + names.join(", ") + ") SELECT " + names.join(", ") + " FROM " +
                   other.quote(from));
        other.exec("DROP TABLE " + other.quote(from));
    };
    struct Step {
        std::string change;   // %1: the table, %2: its name while it is away; empty: none
        bool reordered = false;
        bool gone = false;    // the table is away after the change
        bool madeAgain = false;   // made again from its copy while away, with its columns reversed
    } steps[] = {
        {""},
        {"ALTER TABLE %1 RENAME COLUMN \"Qty\" TO \"Amount\""},
        {"ALTER TABLE %1 RENAME COLUMN \"Amount\" TO \"Qty\""},   // back, between two inserts
        {"ALTER TABLE %1 DROP COLUMN \"Big\""},
        {"ALTER TABLE %1 ADD COLUMN \"Big\" INTEGER DEFAULT 9"},
        {"", true},
        {"ALTER TABLE %1 ADD COLUMN \"Extra\" TEXT"},
        {"ALTER TABLE %1 RENAME COLUMN \"Code\" TO \"Key\""},
        {"ALTER TABLE %1 RENAME COLUMN \"Key\" TO \"Code\""},
        // Gone for a moment, with requests meanwhile: renamed away and back; then dropped and made
        // again with its rows (an import, a migration in two steps), its columns in another order.
        {"ALTER TABLE %1 RENAME TO %2", false, true},
        {"ALTER TABLE %2 RENAME TO %1"},
        {"CREATE TABLE %2 AS SELECT * FROM %1", false, false},
        {"DROP TABLE %1", false, true},
        {"", false, false, true},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change.empty() ? std::string(step.reordered ? "reordered" : "as made") : step.change);
        for (const char* table : {"Stock", "Twin"}) {
            if (!step.change.empty())
                other.exec(QString::fromStdString(step.change)
                               .replace("%2", other.quote(std::string(table) + " away"))
                               .replace("%1", other.quote(table)));
            if (step.reordered) reorder(table);
            if (step.madeAgain) madeAgain(std::string(table) + " away", table);
        }
        ++n;
        const std::string code = "N" + std::to_string(n);
        const std::vector<std::string> lines = {
            "Q11A1", "Q11B'2", "Q11ZZ", "Q11Code", "U12A1,1,1", "I14" + code + ",5,3", "Q11" + code, "U13" + code + ",2,4", "Q11" + code,
        };
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            const std::string afresh = TerminalThread::Afresh(onTwin, line);
            EXPECT_EQ(terminal.ask(onStock, line), afresh);
            // Every write answered OK stored every value, as the fresh program stored it.
            if (!step.gone) EXPECT_EQ(rowsOf(other, "Stock"), rowsOf(other, "Twin"));
        }
        if (step.gone) {
            // Answered at once: an empty result for a query, NG for a write; each in Error.lst.
            EXPECT_EQ(terminal.ask(onStock, "Q11A1"), "D11\r");
            for (const auto& notice : Notices().take()) EXPECT_NE(notice.text.find("No table"), std::string::npos) << notice.text;
            continue;
        }
        // The grid shows at its next refresh what a grid opened afresh on the changed table shows.
        work.RefreshDataBase();
        Database freshDb;
        ASSERT_TRUE(freshDb.open(connection));
        Recordset fresh(freshDb, "Stock", M().Lookup[1].SelectList, M().Lookup[1].SortOrder);
        Recordset& shown = *work.shown();
        ASSERT_EQ(shown.fields().size(), fresh.fields().size());
        for (std::size_t c = 0; c < fresh.fields().size(); ++c) EXPECT_EQ(shown.fields()[c].name, fresh.fields()[c].name);
        ASSERT_EQ(shown.recordCount(), fresh.recordCount());
        for (long r = 0; r < fresh.recordCount(); ++r)
            for (int c = 0; c < static_cast<int>(fresh.fields().size()); ++c)
                EXPECT_EQ(ShownCellText(shown.valueAt(r, c)), ShownCellText(fresh.valueAt(r, c))) << r << " " << c;
    }
    // The changed layouts were answered without a failure.
    for (const auto& notice : Notices().take()) ADD_FAILURE() << notice.text;
    EXPECT_TRUE(ui->messages.empty());
}

// Another program wrote a trigger on the lookup's table and a view as a lookup's table, with texts
// in double quotes where SQLite takes them for strings (as its shell long did); on PostgreSQL the
// trigger is a function of its own. Inserts, updates and queries are answered and stored as ever,
// and the trigger writes its rows.
TEST_P(Requests, TriggersAndViewsAnotherProgramWroteRunAsWritten) {
    if (pg()) {
        Database other;
        ASSERT_TRUE(other.open(connection));
        other.exec("CREATE TABLE log (what TEXT, code TEXT)");
        other.exec("CREATE FUNCTION logged() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                   "INSERT INTO log VALUES (CASE TG_OP WHEN 'INSERT' THEN 'added' ELSE 'changed' END, NEW.\"Code\"); "
                   "RETURN NEW; END $$");
        other.exec("CREATE TRIGGER tin AFTER INSERT OR UPDATE ON \"Stock\" FOR EACH ROW EXECUTE FUNCTION logged()");
        other.exec("CREATE VIEW \"Shelf\" AS SELECT \"Code\", \"Qty\" FROM \"Stock\" WHERE \"Code\" <> 'B''2'");
    } else {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(user("Dbf.db").c_str(), &raw), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(raw,
                                    "CREATE TABLE log (what TEXT, code TEXT);"
                                    "CREATE TRIGGER tin AFTER INSERT ON Stock BEGIN INSERT INTO log VALUES (\"added\", new.Code); END;"
                                    "CREATE TRIGGER tup AFTER UPDATE ON Stock BEGIN INSERT INTO log VALUES (\"changed\", new.Code); END;"
                                    "CREATE VIEW Shelf AS SELECT Code, Qty FROM Stock WHERE Code <> \"B'2\";",
                                    nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(raw);
    }
    TerminalThread terminal;   // the server's way: layouts and statements kept between requests
    const TemplateSnapshotPtr onStock = TemplateSnapshot::FromModel();
    twoFieldLookup("Shelf", "Qty", 3, 1);
    form(5, 0, {{1, 1, 1}, {2, 2, 1}});
    const TemplateSnapshotPtr onShelf = TemplateSnapshot::FromModel();
    const struct {
        const TemplateSnapshotPtr& on;
        std::string line, reply;
    } cases[] = {
        // (On PostgreSQL a view has no row id: its queries are answered as the next test shows.)
        {onStock, "I14D4,5,9", "I14OK\r"},
        {onStock, "U12A1,1,1", "U12OK\r"},
        {onStock, "U13D4,2,4", "U13OK\r"},
        {onStock, "Q11D4", "D11D4,3\r"},
        {onStock, "Q11A1", "D11A1,991\r"},
        {onShelf, "Q15A1", "D15A1,991\r"},
        {onShelf, "Q15D4", "D15D4,3\r"},
        {onShelf, "Q15B'2", "D15\r"},   // not in the view
    };
    for (const auto& c : cases)
        if (!pg() || c.on == onStock) EXPECT_EQ(terminal.ask(c.on, c.line), c.reply) << c.line;
    EXPECT_EQ(table(), "A1|991|2147483641|2026/03/05;B'2|5|-|-;C[3]|-|7|-;D4|3|4|2026/03/05;");
    QSqlQuery q = db().exec("SELECT what, code FROM log");
    std::vector<std::string> log;
    while (q.next()) log.push_back(q.value(0).toString().toStdString() + " " + q.value(1).toString().toStdString());
    EXPECT_EQ(log, (std::vector<std::string>{"added D4", "changed A1", "changed D4"}));
    for (const auto& notice : Notices().take()) ADD_FAILURE() << notice.text;
}

// A query that the table as it stands cannot answer (the table gone, no row id: a WITHOUT ROWID
// table or, on PostgreSQL, a view in the table's place) is answered the empty result at once, as
// a key that matches nothing; a write is NG. The table back, the same requests are answered.
TEST_P(Requests, AQueryTheTableCannotAnswerAsItStandsGetsTheEmptyResult) {
    Database other;
    ASSERT_TRUE(other.open(connection));
    if (pg()) {
        other.exec("CREATE VIEW \"Shelf\" AS SELECT \"Code\", \"Qty\" FROM \"Stock\"");
    } else {
        other.exec("CREATE TABLE \"Shelf\" (\"Code\" TEXT PRIMARY KEY, \"Qty\" INTEGER) WITHOUT ROWID");
        other.exec("INSERT INTO \"Shelf\" VALUES ('A1', 4)");
    }
    TerminalThread terminal;
    const TemplateSnapshotPtr onStock = TemplateSnapshot::FromModel();
    twoFieldLookup("Shelf", "Qty", 3, 1);
    form(5, 0, {{1, 1, 1}, {2, 2, 1}});
    const TemplateSnapshotPtr onShelf = TemplateSnapshot::FromModel();
    EXPECT_EQ(terminal.ask(onStock, "Q11A1"), "D11A1,990\r");   // the plans are made and kept
    other.exec("ALTER TABLE " + other.quote("Stock") + " RENAME TO " + other.quote("Away"));
    const struct {
        const TemplateSnapshotPtr& on;
        std::string line, reply;
    } gone[] = {
        {onStock, "Q11A1", "D11\r"},
        {onStock, "U12A1,1,1", "U12NG\r"},
        {onStock, "I14Z1,1,1", "I14NG\r"},
        {onStock, "Q11A1", "D11\r"},
        {onShelf, "Q15A1", "D15\r"},
        {onShelf, "U15A1,1", "U15NG\r"},
    };
    for (const auto& c : gone) EXPECT_EQ(terminal.ask(c.on, c.line), c.reply) << c.line;
    // Each is in Error.lst: the operator learns why the terminals find nothing.
    EXPECT_EQ(Notices().take().size(), std::size(gone));
    other.exec("ALTER TABLE " + other.quote("Away") + " RENAME TO " + other.quote("Stock"));
    EXPECT_EQ(terminal.ask(onStock, "Q11A1"), "D11A1,990\r");
    EXPECT_EQ(terminal.ask(onStock, "U12A1,1,1"), "U12OK\r");
    EXPECT_TRUE(Notices().take().empty());
}

// A write is answered OK only when every value its form stores has its column: with the key
// column or a value column renamed away by another program, inserts and updates are NG and
// change nothing, and a query passes over the missing value column. The stamps are still passed
// over when theirs is missing. With the column back, the same requests are OK and stored.
TEST_P(Requests, AWriteIsRefusedWhileAColumnItStoresIsGone) {
    Database other;
    ASSERT_TRUE(other.open(connection));
    TerminalThread terminal;
    const TemplateSnapshotPtr s = TemplateSnapshot::FromModel();
    const Lines writes = {"I14N1,5,3", "U12A1,1,1", "U13B'2,1,4"};
    const struct {
        std::string column;
        bool writesOk;
        std::string query;   // the reply to Q11A1 while it is gone
    } cases[] = {
        {"Code", false, "D11\r"},
        {"Qty", false, "D11A1,\r"},
        {"Big", false, "D11A1,990\r"},
        {"T1", true, "D11A1,991\r"},   // the date stamp's column (the writes went through)
    };
    const std::vector<std::string> written = {"A1|991|2147483641|", "B'2|4|4|", "C[3]|-|7|", "N1|5|0|"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        startTable();
        EXPECT_EQ(terminal.ask(s, "Q11A1"), "D11A1,990\r");   // plans made on the whole table
        const auto before = rowsOf(other, "Stock");
        auto rename = [&](const std::string& from, const std::string& to) {
            other.exec("ALTER TABLE " + other.quote("Stock") + " RENAME COLUMN " + other.quote(from) + " TO " + other.quote(to));
        };
        rename(c.column, "Gone");
        for (const auto& line : writes)
            EXPECT_EQ(terminal.ask(s, line), line.substr(0, 3) + (c.writesOk ? "OK\r" : "NG\r")) << line;
        if (!c.writesOk) EXPECT_EQ(rowsOf(other, "Stock"), before);
        EXPECT_EQ(terminal.ask(s, "Q11A1"), c.query);
        rename("Gone", c.column);
        if (c.writesOk) continue;
        for (const auto& line : writes) EXPECT_EQ(terminal.ask(s, line), line.substr(0, 3) + "OK\r") << line;
        // Every value stored (the date stamp, the last column, cut off: it is the day's).
        std::vector<std::string> rows;
        for (const auto& row : rowsOf(other, "Stock")) {
            std::size_t end = 0;
            for (int i = 0; i < 3; ++i) end = row.find('|', end) + 1;
            rows.push_back(row.substr(0, end));
        }
        EXPECT_EQ(rows, written);
    }
    for (const auto& notice : Notices().take()) ADD_FAILURE() << notice.text;
}

INSTANTIATE_TEST_SUITE_P(Engines, Requests, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm
