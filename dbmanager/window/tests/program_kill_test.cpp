// The real program killed (SIGKILL) while terminals load it: every update and insert it answered
// "OK" is in the table afterwards, for a SQLite data link and a PostgreSQL one.
//
// A first run of the controller in this process saves the settings of a user who linked the table,
// connected the terminals and asked for the start-up reload; then the real program starts on those
// settings (offscreen), reloads and listens by itself, and is killed in the middle of the load.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "dbmanager/tables/tests/DbFixture.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <QSqlQuery>


#include <atomic>
#include <iostream>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace dbm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

constexpr int kTerminals = 8;
constexpr int kAnsweredBeforeKill = 600;   // updates and inserts answered "OK" before the kill

using Program = test::RunningProgram;

enum class Link { SQLite, PostgreSQL };

class ProgramKill : public test::ControllerTest, public ::testing::WithParamInterface<Link> {
protected:
    std::string connection;
    int port = 0;

    void SetUp() override {
        ControllerTest::SetUp();
        if (GetParam() == Link::PostgreSQL) {
            test::newPostgresDatabase(connection);
        } else {
            connection = SqliteConnectionString(userDir / "linked.db");
        }
    }

    // Lookup 1 (Code key, Qty); form 1 queries it and adds field 2 to Qty (an update adds, an
    // insert sets).
    std::filesystem::path templateFile() {
        test::TemplateBytes t;
        t.useForm(1, 1, {1, 2});
        t.form(1, 5) = 18;
        t.useLookup(1, {5, 6});
        t.lookup(1, 2) = ',';
        t.setText(&t.lookup(1, 21), "Code");
        t.setText(&t.lookup(1, 41), "Qty");
        t.lookup(1, 14) = 1;
        const auto path = userDir / "app.crw.1042";
        test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
        return path;
    }

    // The user folder's settings files, for a program that did not come up.
    std::string userFolderText() const {
        std::string out;
        for (const auto& e : std::filesystem::directory_iterator(userDir.path()))
            if (e.path().extension() != ".db")
                out += "--- " + e.path().filename().string() + "\n" + corvane::test::readText(e.path()) + "\n";
        return out;
    }

    // Code -> Qty of the linked table, read through a connection of its own.
    std::map<std::string, long long> tableRows() {
        Database db;
        std::map<std::string, long long> rows;
        if (!db.open(connection)) {
            ADD_FAILURE() << "the linked table does not open after the kill";
            return rows;
        }
        QSqlQuery q = db.exec("SELECT \"Code\", \"Qty\" FROM \"Goods\"");
        while (q.next()) rows[q.value(0).toString().toStdString()] = q.value(1).toLongLong();
        db.close();
        return rows;
    }

    // The settings of a user who linked the table, connected the terminals and asked for the
    // start-up reload, saved at exit by the program's own code.
    void saveSettingsOfALinkedRun() {
        {
            Database db;
            ASSERT_TRUE(db.open(connection));
            db.exec("CREATE TABLE \"Goods\" (\"Code\" VARCHAR(20), \"Qty\" INTEGER)");
            for (int i = 0; i < kTerminals; ++i)
                db.exec("INSERT INTO \"Goods\" (\"Code\", \"Qty\") VALUES (?, 0)", {QString("K%1").arg(i)});
            db.close();
        }
        dialogs.onDataLink = [&] {
            M().Atf.ConnectionString = connection;
            return 1;
        };
        dialogs.onMap = test::mapLookupToGoods;
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), kTerminals + 2}; };
        load(templateFile().string());
        ASSERT_TRUE(MainController::TemplateOpen());
        c->mnuFileDataLink_Click();
        ASSERT_EQ(M().Lookup[1].TableName, "Goods");
        c->tlbCmdBtn_ButtonClick("ConnectRF");
        ASSERT_EQ(link.calls.back(), "Connect " + std::to_string(port) + " " + std::to_string(kTerminals + 2));
        exitForTheProgram();
    }
};

// What one terminal had answered "OK", and what it had sent without an answer when the link broke.
struct TerminalRecord {
    long long updatesAnswered = 0;
    bool updateInFlight = false;
    std::vector<std::pair<std::string, int>> insertsAnswered;   // key, Qty
    std::string insertInFlight;
    std::string failure;
};

// The table's Code holds 5 characters and Qty 6: an insert's key is "N", the terminal's digit and
// its insert number in three base-36 digits, whatever the number and however far ahead of the
// others the terminal is served.
constexpr int kInsertsEach = 36 * 36 * 36;
std::string insertKey(int terminal, int insert) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string key = "N" + std::to_string(terminal) + "000";
    for (std::size_t at = key.size(); insert > 0; insert /= 36) key[--at] = digits[insert % 36];
    return key;
}
static_assert(kTerminals <= 10, "one digit names the terminal in its keys");

TEST_P(ProgramKill, EveryAnsweredUpdateAndInsertIsInTheTable) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun();
    if (HasFatalFailure()) return;

    Program program;
    ASSERT_TRUE(program.start());
    // The program reloads and listens by itself: up to 60 s for a query to be answered.
    bool serving = false;
    for (const auto deadline = Clock::now() + 60s; !serving && Clock::now() < deadline && program.running();) {
        WirelessTerminal t(2s);
        if (t.connect(static_cast<std::uint16_t>(port))) serving = t.request("Q11K0") == std::optional<std::string>("D11K0,0\r");
        if (!serving) std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(serving) << "the program did not reload and serve the table on port " << port << ":\n" << errorLog()
                         << userFolderText();

    // Each terminal adds 1 to its own row and inserts rows of its own, one request at a time.
    std::atomic<bool> killing{false};
    std::atomic<int> answered{0};
    std::vector<TerminalRecord> records(kTerminals);
    std::vector<std::thread> threads;
    for (int i = 0; i < kTerminals; ++i) {
        threads.emplace_back([&, i] {
            auto& r = records[static_cast<std::size_t>(i)];
            WirelessTerminal t(10s);
            t.setSourceAddress("127.0.0." + std::to_string(i + 2));   // one address holds one slot: a new connection from it drops the old
            if (!t.connect(static_cast<std::uint16_t>(port))) {
                r.failure = "no connection";
                return;
            }
            // Each ends when the program is gone (a bound on the count besides).
            for (int k = 0; k < 2 * kInsertsEach; ++k) {
                if (k % 2 == 0) {
                    r.updateInFlight = true;
                    const auto reply = t.request("U11K" + std::to_string(i) + ",1");
                    if (!reply) return void(r.failure = killing ? "" : "update unanswered");
                    if (*reply != "U11OK\r") return void(r.failure = "update answered " + *reply);
                    r.updateInFlight = false;
                    ++r.updatesAnswered;
                } else {
                    const std::string key = insertKey(i, k / 2);
                    r.insertInFlight = key;
                    const auto reply = t.request("I11" + key + "," + std::to_string(k));
                    if (!reply) return void(r.failure = killing ? "" : "insert unanswered");
                    if (*reply != "I11OK\r") return void(r.failure = "insert " + key + " answered " + *reply);
                    r.insertInFlight.clear();
                    r.insertsAnswered.emplace_back(key, k);
                }
                ++answered;
            }
        });
    }
    // Killed after a count of answers, not after a time.
    for (const auto deadline = Clock::now() + 120s; answered < kAnsweredBeforeKill && Clock::now() < deadline;)
        std::this_thread::sleep_for(5ms);
    const int beforeKill = answered;
    killing = true;
    const bool killed = program.kill9();
    for (auto& t : threads) t.join();
    for (int i = 0; i < kTerminals; ++i)
        EXPECT_EQ(records[static_cast<std::size_t>(i)].failure, "") << "terminal " << i << " after "
                                                                    << records[static_cast<std::size_t>(i)].updatesAnswered << " updates";
    ASSERT_GE(beforeKill, kAnsweredBeforeKill) << "the load was not answered in 120 s\n" << errorLog();
    ASSERT_TRUE(killed);

    const auto rows = tableRows();
    long long updates = 0;
    std::size_t inserts = 0;
    for (int i = 0; i < kTerminals; ++i) {
        const auto& r = records[static_cast<std::size_t>(i)];
        updates += r.updatesAnswered;
        inserts += r.insertsAnswered.size();
        // Every answered add is in; the one sent when the program died may be in or not.
        const auto row = rows.find("K" + std::to_string(i));
        ASSERT_NE(row, rows.end()) << "terminal " << i;
        EXPECT_GE(row->second, r.updatesAnswered) << "terminal " << i;
        EXPECT_LE(row->second, r.updatesAnswered + (r.updateInFlight ? 1 : 0)) << "terminal " << i;
        std::string missing;
        for (const auto& [key, qty] : r.insertsAnswered) {
            const auto inserted = rows.find(key);
            if (inserted == rows.end() || inserted->second != qty) missing += " " + key;
        }
        EXPECT_EQ(missing, "") << "answered inserts of terminal " << i << " not in the table";
    }
    // Nothing but the rows at the start, the answered inserts and at most one unanswered insert per
    // terminal.
    std::size_t inFlight = 0;
    for (const auto& r : records) inFlight += r.insertInFlight.empty() ? 0 : 1;
    EXPECT_GE(rows.size(), kTerminals + inserts);
    EXPECT_LE(rows.size(), kTerminals + inserts + inFlight);
    EXPECT_GE(updates + static_cast<long long>(inserts), kAnsweredBeforeKill);
    long long updatesInFlightIn = 0;
    for (int i = 0; i < kTerminals; ++i)
        updatesInFlightIn += rows.at("K" + std::to_string(i)) - records[static_cast<std::size_t>(i)].updatesAnswered;
    std::cout << "killed after " << beforeKill << " answers: " << updates << " answered updates and " << inserts
              << " answered inserts all in the table; of the requests unanswered at the kill, " << updatesInFlightIn
              << " updates and " << rows.size() - kTerminals - inserts << " of " << inFlight << " inserts are in\n";
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramKill, ::testing::Values(Link::SQLite, Link::PostgreSQL),
                         [](const auto& info) { return info.param == Link::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
} // namespace dbm
