// DataLoomcraft's requests through the terminal server end to end, on SQLite and on PostgreSQL: a
// hundred terminals, each from its own 127.0.0.x, with queries, adds, inserts and RF Reading
// records against one table; malformed lines; an RF Reading file that cannot be written.
#include "dbmanager/terminals/service.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/tests/DbFixture.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "Files.h"
#include "tests/peers/load_generator.h"
#include "tests/peers/wireless_terminal.h"
#include "tests/support/HeldBytes.h"

#include <QSqlQuery>

#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <set>


namespace dbm {
namespace {

using namespace std::chrono_literals;
using peers::WirelessTerminal;

using corvane::test::heldBytes;

std::string code(int t) {
    char b[8];
    std::snprintf(b, sizeof b, "K%03d", t);
    return b;
}

// Lookup 1 "Stock": Code (text 8, key), Qty (integer 6). Form 1 queries Code and Qty, form 2 adds
// to Qty, form 3 inserts Code and Qty, form 5 is the RF Reading form.
class Served : public test::DbEngineTest {
protected:
    static constexpr int kTerminals = 100;
    RFReading rf{[] { return rfline::DateTime{2024, 3, 5, 14, 7, 9}; }};
    std::unique_ptr<DbmTerminalService> service;
    std::unique_ptr<TerminalServer> server;
    int port = 0;

    // RF Reading into `fileName` in the user's folder, appending.
    bool startReadings(const char* fileName) {
        RFReadingSettingsRecord s;
        s.Directory = userDir.str();
        s.FileName = fileName;
        s.FileMode = 1;
        rf.configure(s, RFReadingTemplate::FromModel());
        return rf.Start(ErrorOrigin::Notice);
    }

    void SetUp() override {
        DbEngineTest::SetUp();
        if (IsSkipped()) return;
        stockCodeQty();
        M().Atf.AtfRFReadingForm = true;
        InDatabasetoCreateTable(1, "Stock");
        for (int t = 0; t < kTerminals; ++t)
            db().exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\") VALUES (?, ?)", {QString::fromStdString(code(t)), 0});
        form(1, 1, {{1, 1, 1}, {2, 2, 1}});
        form(2, 1, {{1, 1, 1}, {2, 2, 2}});
        form(3, 1, {{1, 1, 1}, {2, 2, 1}});
        form(5, 4, {{1, 0, 0}});
        CloseCurrentDatabase();

        ASSERT_TRUE(startReadings("Readings.txt"));

        service = std::make_unique<DbmTerminalService>(rf);
        service->publish(TemplateSnapshot::FromModel());
        server = std::make_unique<TerminalServer>(*service);
        port = test::freeLinkPort();
        ASSERT_TRUE(server->Connect(port, kTerminals, ErrorOrigin::Notice));
        Notices().take();
    }
    void TearDown() override {
        server.reset();
        service.reset();
        rf.Stop();
        DbEngineTest::TearDown();
    }
    std::string readings() { return corvane::test::readText(user("Readings.txt")); }
    std::unique_ptr<WirelessTerminal> terminal(const std::string& address) {
        auto t = std::make_unique<WirelessTerminal>(10s);
        t->setSourceAddress(address);
        EXPECT_TRUE(t->connect(static_cast<std::uint16_t>(port)));
        return t;
    }
};

// Terminal t's request r: a query, an add of 3, an RF Reading record and an insert, in turn.
std::string requestOf(int t, int r) {
    switch (r % 4) {
    case 0: return "Q11" + code(t) + "\r";
    case 1: return "U12" + code(t) + ",3\r";
    case 2: return "I45T" + std::to_string(t) + "R" + std::to_string(r) + "\r";
    default: return "I13N" + std::to_string(t) + "_" + std::to_string(r) + ",7\r";
    }
}

std::string replyOf(int t, int r) {
    switch (r % 4) {
    case 0: return "D11" + code(t) + "," + std::to_string(3 * (r / 4)) + "\r";   // its own adds so far
    case 1: return "U12OK\r";
    case 2: return "I45OK\r";
    default: return "I13OK\r";
    }
}

TEST_P(Served, HundredTerminalsEachFromItsOwnAddress) {
    constexpr int kEach = 40;
    peers::LoadOptions o;
    o.port = static_cast<std::uint16_t>(port);
    o.terminals = kTerminals;
    o.requestsEach = kEach;
    o.deadline = 120s;
    o.sourceAddress = peers::loopbackSource;
    o.makeRequest = requestOf;
    std::mutex mutex;
    std::vector<std::string> wrong;
    o.checkReply = [&](int t, int r, std::string_view reply) {
        if (reply == replyOf(t, r)) return true;
        std::lock_guard lock(mutex);
        if (wrong.size() < 10) wrong.push_back(std::to_string(t) + "/" + std::to_string(r) + ": " + std::string(reply));
        return false;
    };
    const auto result = peers::runLoad(o);
    EXPECT_EQ(result.connected, kTerminals);
    EXPECT_EQ(result.okReplies, kTerminals * kEach) << (wrong.empty() ? "" : wrong.front());
    EXPECT_EQ(result.otherReplies, 0);
    EXPECT_EQ(result.unanswered, 0);
    EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.front());

    // The adds are in the table, every insert once.
    QSqlQuery q = db().exec("SELECT \"Code\", \"Qty\" FROM \"Stock\"");
    int rows = 0, added = 0;
    while (q.next()) {
        ++rows;
        const std::string c = q.value(0).toString().toStdString();
        if (c[0] == 'K') EXPECT_EQ(q.value(1).toInt(), 3 * (kEach / 4)) << c;
        else {
            EXPECT_EQ(q.value(1).toInt(), 7) << c;
            ++added;
        }
    }
    EXPECT_EQ(added, kTerminals * kEach / 4);
    EXPECT_EQ(rows, kTerminals + added);
    // One whole line per "OK", each record once.
    const std::string file = readings();
    std::set<std::string> lines;
    std::size_t from = 0, end;
    while ((end = file.find("\r\n", from)) != std::string::npos) {
        lines.insert(file.substr(from, end - from));
        from = end + 2;
    }
    EXPECT_EQ(from, file.size());
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kTerminals * kEach / 4));
    EXPECT_EQ(rf.recordCount(), kTerminals * kEach / 4);
    EXPECT_EQ(lines.count("T7R2"), 1u);

    // The window's side heard of every line, a pass's lines in one event, and of the lookup the
    // requests went to.
    auto linesIn = [](const std::vector<LinkEvent>& events) {
        std::size_t n = 0;
        for (const auto& e : events)
            if (e.kind == LinkEvent::Kind::RFReadingLines) ForEachLine(e.text, [&](std::string_view) { ++n; });
        return n;
    };
    const auto events = test::eventsUntil(*server, [&](const auto& e) { return linesIn(e) == kTerminals * kEach / 4; });
    EXPECT_EQ(linesIn(events), static_cast<std::size_t>(kTerminals * kEach / 4));
    EXPECT_EQ(test::countOf(events, LinkEvent::Kind::SlotConnected), kTerminals);
    for (const auto& e : events)
        if (e.kind == LinkEvent::Kind::EarlyRefresh) ASSERT_EQ(e.count, 1);
    // The terminals connected one after the other: terminal i on slot i + 1.
    for (const auto& e : events)
        if (e.kind == LinkEvent::Kind::SlotConnected) EXPECT_EQ(e.text, peers::loopbackSource(e.slot - 1));
    EXPECT_TRUE(Notices().take().empty());
}

TEST_P(Served, MalformedLinesAndAnUnwritableFileWhileOthersAreServed) {
    auto good = terminal("127.0.0.2");
    auto bad = terminal("127.0.0.3");
    struct Case {
        std::string line;
        std::optional<std::string> reply;   // none: no reply
    } cases[] = {
        {"", std::nullopt},
        {"X", std::nullopt},
        {"Q", std::nullopt},
        {"Q1", std::nullopt},
        {"I4", std::nullopt},
        {"I49data", std::nullopt},
        {"I41data", std::nullopt},          // a table form: refused with a notice
        {"U11", std::nullopt},
        {"Q91K000", std::nullopt},
        {std::string("Q11\0\xff", 5), "D11\r"},
        {"Q11" + std::string(3000, 'z'), "D11\r"},
        {"U12ZZZ,1", "U12NG\r"},
        {"I13K000,1", "I13NG\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 20));
        ASSERT_TRUE(bad->send(c.line + "\r"));
        if (c.reply) EXPECT_EQ(bad->readAnswer(), *c.reply);
        EXPECT_EQ(good->request("Q11K001"), "D11K001,0\r");
        if (!c.reply) EXPECT_TRUE(bad->silentFor(20ms));
    }
    // Each refusal is told with the slot of the terminal that sent the line.
    const auto refusals = Notices().take();
    EXPECT_FALSE(refusals.empty());
    for (const auto& n : refusals) EXPECT_EQ(n.slot, 2) << n.text;
    // The RF Reading file becomes unwritable: no "OK", a notice, RF Reading goes on.
    EXPECT_EQ(good->request("I45first"), "I45OK\r");
    rf.Stop();
    std::filesystem::remove(user("Readings.txt"));
    std::filesystem::create_symlink("/dev/full", user("Readings.txt"));
    ASSERT_TRUE(rf.Start(ErrorOrigin::Notice));
    Notices().take();
    ASSERT_TRUE(bad->send("I45lost\r"));
    EXPECT_TRUE(bad->silentFor(100ms));
    const auto lost = Notices().take();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].slot, 2);
    EXPECT_EQ(good->request("U12K001,2"), "U12OK\r");
    EXPECT_EQ(good->request("Q11K001"), "D11K001,2\r");
    EXPECT_TRUE(rf.running());
}

// One pass as the server runs it, without sockets: its replies in the order they were queued, and
// the events it posts.
struct OnePass final : TerminalPass {
    std::vector<platform::net::Reply> replies;
    std::vector<LinkEvent> events;
    std::size_t SendCommand(int slot, std::string_view reply) override {
        replies.push_back({static_cast<platform::net::ConnectionId>(slot), std::string(reply)});
        return replies.size() - 1;
    }
    void post(LinkEvent e) override { events.push_back(std::move(e)); }
};

// The output file changes within a pass (the settings name another file) and the sync of one of
// the two files fails: only that file's lines lose their "OK"; the other file's lines are on disk
// and answered, and the window hears of them in one event.
TEST_P(Served, APassWritingTwoFilesAnswersEachLineByItsOwnFile) {
    for (const char* failing : {"Readings.txt", "Other.txt"}) {
        SCOPED_TRACE(std::string("the sync of ") + failing + " fails");
        rf.Stop();
        for (const char* f : {"Readings.txt", "Other.txt"}) std::filesystem::remove(user(f));
        ASSERT_TRUE(startReadings("Readings.txt"));
        const long long before = rf.recordCount();
        const std::filesystem::path failingPath = user(failing);
        rf.setSyncFunction([&](int fd) {
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(failingPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev) {
                errno = EIO;
                return -1;
            }
            return ::fdatasync(fd);
        });
        OnePass pass;
        service->request(pass, 1, "I45A1");
        service->request(pass, 2, "I45A2");
        // The window lets go of the file and opens the other one while the pass runs.
        rf.Stop();
        ASSERT_TRUE(startReadings("Other.txt"));
        service->request(pass, 3, "I45B1");
        service->request(pass, 1, "I45B2");
        ASSERT_EQ(pass.replies.size(), 4u);
        service->commit(pass, pass.replies);
        rf.setSyncFunction({});

        const bool firstFails = std::string(failing) == "Readings.txt";
        const std::string ok = "I45OK\r";
        std::vector<std::string> answers;
        for (const auto& r : pass.replies) answers.push_back(r.bytes);
        EXPECT_EQ(answers, (firstFails ? std::vector<std::string>{"", "", ok, ok} : std::vector<std::string>{ok, ok, "", ""}));
        EXPECT_EQ(corvane::test::readText(user("Readings.txt")), firstFails ? "" : "A1\r\nA2\r\n");
        EXPECT_EQ(corvane::test::readText(user("Other.txt")), firstFails ? "B1\r\nB2\r\n" : "");
        EXPECT_EQ(rf.recordCount(), before + 2);
        // The window hears of the lines on disk, all of the pass's in one event.
        std::vector<LinkEvent> shown;
        for (const auto& e : pass.events)
            if (e.kind == LinkEvent::Kind::RFReadingLines) shown.push_back(e);
        ASSERT_EQ(shown.size(), 1u);
        std::vector<std::string> lines;
        ForEachLine(shown[0].text, [&](std::string_view l) { lines.emplace_back(l); });
        EXPECT_EQ(lines, (firstFails ? std::vector<std::string>{"B1\r\n", "B2\r\n"} : std::vector<std::string>{"A1\r\n", "A2\r\n"}));
        EXPECT_EQ(shown[0].count, before + 2);
        // The failed file is told of.
        EXPECT_FALSE(Notices().take().empty());
    }
}

TEST_P(Served, ClosedWorkAreaAnswersWithoutTheDatabase) {
    service->publish(nullptr);
    auto t = terminal("127.0.0.2");
    EXPECT_EQ(t->request("Q11K000"), "D11\r");
    EXPECT_EQ(t->request("U12K000,1"), "U12NG\r");
    EXPECT_EQ(t->request("I45data"), "I45NG\r");
    EXPECT_EQ(readings(), "");
}

// The work area closed and opened again while a terminal keeps asking: each request is answered
// by the template published last.
TEST_P(Served, EachRequestFollowsTheTemplatePublishedLast) {
    auto t = terminal("127.0.0.2");
    EXPECT_EQ(t->request("Q11K000"), "D11K000,0\r");
    service->publish(nullptr);
    EXPECT_EQ(t->request("Q11K000"), "D11\r");
    EXPECT_EQ(t->request("U12K000,1"), "U12NG\r");
    service->publish(TemplateSnapshot::FromModel());
    EXPECT_EQ(t->request("U12K000,1"), "U12OK\r");
    EXPECT_EQ(t->request("Q11K000"), "D11K000,1\r");
}

// What a query answers follows the template published last, however many queries the one before
// answered: another form's fields, then another table mapped to the lookup.
TEST_P(Served, AQueryAnswersByTheTemplatePublishedLast) {
    auto t = terminal("127.0.0.2");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->request("Q11K001"), "D11K001,0\r");
    form(1, 1, {{2, 2, 1}, {1, 1, 1}});
    service->publish(TemplateSnapshot::FromModel());
    EXPECT_EQ(t->request("Q11K001"), "D110,K001\r");
    InDatabasetoCreateTable(1, "Other");
    db().exec("INSERT INTO \"Other\" (\"Code\", \"Qty\") VALUES ('K001', 42)");
    CloseCurrentDatabase();
    M().Lookup[1].TableName = "Other";
    service->publish(TemplateSnapshot::FromModel());
    EXPECT_EQ(t->request("Q11K001"), "D1142,K001\r");
    EXPECT_EQ(t->request("Q11K002"), "D11\r");
}

// An update or insert goes to the table the template published last maps, however many writes
// went to the one before.
TEST_P(Served, AWriteGoesToTheTablePublishedLast) {
    auto t = terminal("127.0.0.2");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t->request("U11K001,5"), "U11OK\r");
    InDatabasetoCreateTable(1, "Other");
    db().exec("INSERT INTO \"Other\" (\"Code\", \"Qty\") VALUES ('K001', 42)");
    M().Lookup[1].TableName = "Other";
    service->publish(TemplateSnapshot::FromModel());
    EXPECT_EQ(t->request("U11K001,7"), "U11OK\r");
    EXPECT_EQ(t->request("I11K777,1"), "I11OK\r");
    EXPECT_EQ(t->request("Q11K001"), "D11K001,7\r");
    EXPECT_EQ(t->request("Q11K777"), "D11K777,1\r");
}

// The start-up reload relinks the terminals while the start-up phase lasts: a request that fails then
// is told as a notice and the program goes on.
TEST_P(Served, FailingRequestDuringStartUpEndsNothing) {
    std::atomic<bool> ended{false};
    SetEndProgram([&](int) -> void {
        ended = true;
        throw std::runtime_error("the program ended");
    });
    SetStartupPhase(true);
    M().Lookup[1].TableName = "Missing";
    service->publish(TemplateSnapshot::FromModel());
    auto t = terminal("127.0.0.2");
    // No table to answer from: the empty result, at once.
    EXPECT_EQ(t->request("Q11K000"), "D11\r");
    EXPECT_EQ(t->request("I45still"), "I45OK\r");
    SetStartupPhase(false);
    SetEndProgram({});
    EXPECT_FALSE(ended);
    EXPECT_EQ(Notices().size(), 1u);
}

// Many operations in one batch: one commit for all, a rolled-back one left out, and nothing at all
// when the connection is lost before the commit.
TEST_P(Served, BatchSharesOneCommitAndLosesAllWithItsConnection) {
    auto rows = [&] {
        QSqlQuery q = db().exec("SELECT COUNT(*) FROM \"Stock\"");
        return q.next() ? q.value(0).toInt() : -1;
    };
    auto insert = [&](const char* c) { db().exec("INSERT INTO \"Stock\" (\"Code\") VALUES (?)", {QString(c)}); };
    Database& d = db();
    d.beginBatch();
    d.begin();
    insert("B1");
    d.commit();
    d.begin();
    insert("B2");
    d.rollback();
    d.begin();
    insert("B3");
    d.commit();
    EXPECT_TRUE(d.commitBatch());
    EXPECT_EQ(rows(), kTerminals + 2);
    d.beginBatch();
    d.begin();
    insert("B4");
    d.commit();
    CloseCurrentDatabase();
    std::string error;
    EXPECT_FALSE(CurrentDatabase().commitBatch(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rows(), kTerminals + 2);
}


// The replies of one pass of `requests` (slot, line) through `service`, in order.
std::vector<std::string> passReplies(DbmTerminalService& service, const std::vector<std::pair<int, std::string>>& requests) {
    OnePass pass;
    for (const auto& [slot, line] : requests) service.request(pass, slot, line);
    service.commit(pass, pass.replies);
    std::vector<std::string> out;
    for (const auto& r : pass.replies) out.push_back(r.bytes);
    return out;
}

// In one pass, a terminal updates a table that another program has just dropped, between other
// terminals' updates of a good table: only its own request fails; the others commit and get OK.
TEST_P(Served, ATableDroppedByAnotherProgramFailsOnlyItsOwnRequestInThePass) {
    // Lookup 2 "Gone": Stock's layout in a table of its own.
    M().Lookup[2] = M().Lookup[1];
    M().Lookup[2].TableName = "Gone";
    M().Atf.AtfLookupEnabled[2] = true;
    M().Atf.AtfLookupCount = 2;
    InDatabasetoCreateTable(2, "Gone");
    db().exec("INSERT INTO \"Gone\" (\"Code\", \"Qty\") VALUES ('K000', 0)");
    CloseCurrentDatabase();
    service->publish(TemplateSnapshot::FromModel());
    // A first pass: both tables answer (their statements and layouts are kept).
    EXPECT_EQ(passReplies(*service, {{1, "U12K000,1"}, {2, "U22K000,1"}}), (std::vector<std::string>{"U12OK\r", "U22OK\r"}));
    {
        Database other;
        ASSERT_TRUE(other.open(connection));
        other.exec("DROP TABLE \"Gone\"");
    }
    Notices().take();
    EXPECT_EQ(passReplies(*service, {{1, "U12K000,2"}, {2, "U22K000,2"}, {3, "U12K001,5"}, {4, "I13NEW,9"}}),
              (std::vector<std::string>{"U12OK\r", "U22NG\r", "U12OK\r", "I13OK\r"}));
    // The failure is told (and logged); the good writes are in the table.
    EXPECT_EQ(Notices().size(), 1u);
    CloseCurrentDatabase();
    std::map<std::string, int> rows;
    QSqlQuery q = db().exec("SELECT \"Code\", \"Qty\" FROM \"Stock\" WHERE \"Code\" IN ('K000', 'K001', 'NEW')");
    while (q.next()) rows[q.value(0).toString().toStdString()] = q.value(1).toInt();
    EXPECT_EQ(rows, (std::map<std::string, int>{{"K000", 3}, {"K001", 5}, {"NEW", 9}}));
}

// The queries of a pass share one read of the database: another program writes meanwhile without
// waiting for the pass, a write of the pass starts from what that program wrote, and once the
// pass is committed the next one reads what was written since.
TEST_P(Served, APassReadsWithoutHoldingUpAnotherProgramsWrites) {
    Database::SetBusyTimeoutMs(0);   // a write held up fails at once
    Database other;
    ASSERT_TRUE(other.open(connection));
    OnePass pass;
    service->request(pass, 1, "Q11K000");
    service->request(pass, 2, "Q11K001");
    other.exec("UPDATE \"Stock\" SET \"Qty\" = 7 WHERE \"Code\" = 'K000'");
    service->request(pass, 3, "U12K000,1");
    service->request(pass, 4, "Q11K000");
    service->commit(pass, pass.replies);
    std::vector<std::string> replies;
    for (const auto& r : pass.replies) replies.push_back(r.bytes);
    EXPECT_EQ(replies, (std::vector<std::string>{"D11K000,0\r", "D11K001,0\r", "U12OK\r", "D11K000,8\r"}));
    QSqlQuery q = other.exec("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = 'K000'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 8);
    q.finish();
    // A pass of queries alone ends its read too: the next pass sees what was written since.
    EXPECT_EQ(passReplies(*service, {{1, "Q11K000"}, {2, "Q11K002"}}), (std::vector<std::string>{"D11K000,8\r", "D11K002,0\r"}));
    other.exec("UPDATE \"Stock\" SET \"Qty\" = 9 WHERE \"Code\" = 'K000'");
    EXPECT_EQ(passReplies(*service, {{1, "Q11K000"}}), (std::vector<std::string>{"D11K000,9\r"}));
    EXPECT_TRUE(Notices().take().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Served, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), test::engineName);

} // namespace
} // namespace dbm

namespace dbm {
namespace {

// Waits until the window's side has heard of `closes` closed slots in all (the server's side of the
// connection is gone then), draining the events as the window does.
void drainUntilClosed(TerminalServer& server, long long& seen, long long closes) {
    const auto events = test::eventsUntil(server, [&](const std::vector<LinkEvent>& e) {
        return seen + test::countOf(e, LinkEvent::Kind::SlotClosed) >= closes;
    });
    seen += test::countOf(events, LinkEvent::Kind::SlotClosed);
    ASSERT_EQ(seen, closes);
}

TEST_P(Served, ConnectionsLeaveNoMemoryBehind) {
    // 5,000 terminals connect and close, then 5,000 more each with one query: after the first
    // rounds the memory held stays where it was.
    constexpr int kRounds = 50, kEach = 100;
    long long closed = 0;
    for (const bool withRecord : {false, true}) {
        SCOPED_TRACE(withRecord ? "a query each" : "nothing sent");
        long long atRound10 = 0;
        for (int round = 1; round <= kRounds; ++round) {
            for (int i = 0; i < kEach; ++i) {
                auto t = terminal(peers::loopbackSource(i));
                if (withRecord) ASSERT_EQ(t->request("Q11" + code(i)), "D11" + code(i) + ",0\r");
                t->close();
            }
            drainUntilClosed(*server, closed, closed + kEach);
            if (round == 10) atRound10 = heldBytes();
        }
        const long long growth = heldBytes() - atRound10;
        EXPECT_LT(growth, 1 << 20) << "bytes kept after 4,000 more connections";
    }
}

TEST_P(Served, TerminalsThatNeverReadAreCutOffAndTheirMemoryGoes) {
    // A small bound, so that each holds a few thousand replies rather than tens of thousands
    // before its requests wait; it is cut once it has taken none for the unread bound (shortened).
    server->Disconnect();
    server->setUnsentBound(1024);
    ::setenv("CORVANE_DBM_UNREAD_MS", "500", 1);
    const bool connected = server->Connect(port, kTerminals, ErrorOrigin::Notice);
    ::unsetenv("CORVANE_DBM_UNREAD_MS");
    ASSERT_TRUE(connected);
    auto good = terminal("127.0.0.200");
    ASSERT_EQ(good->request("Q11K001"), "D11K001,0\r");
    long long closed = 0;
    // Twenty terminals that send queries and never read a reply; each is cut off, while the others
    // keep being answered.
    constexpr int kSlow = 20;
    std::vector<std::unique_ptr<WirelessTerminal>> slow;
    for (int i = 0; i < kSlow; ++i) {
        auto t = std::make_unique<WirelessTerminal>(60s);   // a loaded machine answers slowly
        t->setSourceAddress(peers::loopbackSource(i));
        ASSERT_TRUE(t->connect(static_cast<std::uint16_t>(port), 1024));
        slow.push_back(std::move(t));
    }
    drainUntilClosed(*server, closed, 0);
    const long long before = heldBytes();
    std::string chunk;
    for (int r = 0; r < 1000; ++r) chunk += "Q11" + code(r % kTerminals) + "\r";
    for (int i = 0; i < kSlow; ++i) {
        SCOPED_TRACE(i);
        // 200,000 queries: their replies would fit in the system's buffers were they left at their
        // size; it sends until its requests wait, and its sending fails once it is cut off.
        auto& t = *slow[static_cast<std::size_t>(i)];
        for (int sent = 0; sent < 200 && t.send(chunk); ++sent) {
        }
        EXPECT_TRUE(t.waitHangUpWithoutReading());
        drainUntilClosed(*server, closed, i + 1);
        EXPECT_EQ(good->request("Q11K002"), "D11K002,0\r");
    }
    slow.clear();
    drainUntilClosed(*server, closed, kSlow);
    EXPECT_LT(heldBytes() - before, 4 << 20) << "bytes kept after the slow terminals went";
}

} // namespace
} // namespace dbm
