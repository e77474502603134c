// The real program serves a lookup table that another program took away for a moment: renamed
// away and back, or dropped and made again with its rows (an import, a migration in two steps).
// While it is gone a query is answered the empty result and a write NG, at once; once it is back,
// the program answers every request as a program started afresh on a copy of the file answers it,
// and leaves the same rows.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "Files.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dbm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

// Runs `sql` on the file as another program does (the library's defaults); its error, "" when none.
std::string otherProgram(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string failure;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        failure = sqlite3_errmsg(db);
    } else {
        sqlite3_busy_timeout(db, 10000);
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) failure = error ? error : "failed";
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return failure;
}

// Every row of Stock as "Code|Qty", sorted.
std::vector<std::string> stockRows(const fs::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Code, Qty FROM Stock ORDER BY Code", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) {
                auto text = [&](int i) {
                    const auto* t = sqlite3_column_text(q, i);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string("-");
                };
                rows.push_back(text(0) + "|" + text(1));
            }
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return rows;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

class ProgramTableGone : public test::ControllerTest {
protected:
    int port = 0;

    // Once `program` has reloaded and answers `query` with `answer`.
    void waitServing(test::RunningProgram& program, WirelessTerminal& t, int on, const std::string& query,
                     const std::string& answer, const std::string& log) {
        bool serving = false;
        for (const auto deadline = Clock::now() + 90s; !serving && Clock::now() < deadline && program.running();) {
            if (t.connected() || t.connect(static_cast<std::uint16_t>(on))) serving = t.request(query) == answer;
            if (!serving) {
                t.close();
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(serving) << "the program did not reload and answer " << query << ":\n" << log;
    }
};

TEST_F(ProgramTableGone, ATableGoneForAMomentIsServedAsAFreshProgramServesIt) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
    load();
    openTemplate(writeTemplate("app.crw", {1}, false));   // form 1 on lookup 1: Code (key), Qty
    importLookup("Stock", "X1,5\r\nX2,7\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    ASSERT_EQ(M().Lookup[1].TableName, "Stock");
    c->mnuRFLinkConnect_Click();
    exitForTheProgram();
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    ASSERT_TRUE(program.start());
    WirelessTerminal t(60s);   // a loaded machine answers slowly
    waitServing(program, t, port, "Q11X1", "D11X1,5\r", errorLog());
    if (HasFatalFailure()) return;
    const fs::path file = user("Dbf.db");

    const struct {
        const char* name;
        std::string away, back;
    } cases[] = {
        {"renamed away and back", "ALTER TABLE Stock RENAME TO Away", "ALTER TABLE Away RENAME TO Stock"},
        {"dropped and made again with its rows", "CREATE TABLE Kept AS SELECT * FROM Stock; DROP TABLE Stock",
         "CREATE TABLE Stock (Code TEXT, Qty INTEGER); INSERT INTO Stock SELECT Code, Qty FROM Kept; DROP TABLE Kept"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        ASSERT_EQ(otherProgram(file, c.away), "");
        // Answered, not left to the terminal's time-out; a write is refused.
        const auto asked = Clock::now();
        EXPECT_EQ(t.request("Q11X1"), std::optional<std::string>("D11\r"));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        RecordProperty("gone_query_ms_" + std::to_string(round), static_cast<int>(took.count()));
        EXPECT_EQ(t.request("U11X1,9"), std::optional<std::string>("U11NG\r"));
        EXPECT_EQ(t.request("I11N0,1"), std::optional<std::string>("I11NG\r"));
        ASSERT_EQ(otherProgram(file, c.back), "");

        // A program started afresh on a copy of the file as it stands now, in a folder of its own.
        corvane::test::TempDir freshDir;
        for (const char* ini : {"Atf.ini", "Form.ini", "Dbf.ini", "Rfreading.ini"})
            if (fs::exists(user(ini)))
                test::writeFile(freshDir.path() / ini,
                                         replaced(corvane::test::readText(user(ini)), userDir.str(), freshDir.str()));
        const int freshPort = test::freeLinkPort();
        ASSERT_NE(freshPort, 0);
        ASSERT_NE(freshPort, port);
        test::writeFile(freshDir.path() / "Winsock.ini", WinsockIniText({static_cast<std::int16_t>(freshPort), 4}));
        fs::copy_file(user("app.crw"), freshDir.path() / "app.crw");
        ASSERT_EQ(otherProgram(file, "VACUUM INTO '" + (freshDir.path() / "Dbf.db").string() + "'"), "");
        test::RunningProgram fresh;
        {
            corvane::test::ScopedEnv freshUser{"CORVANE_USER_DIR", freshDir.str()};
            ASSERT_TRUE(fresh.start());
        }
        WirelessTerminal f(60s);
        waitServing(fresh, f, freshPort, "Q11X2", "D11X2,7\r", corvane::test::readText(freshDir.path() / "Error.lst"));
        if (HasFatalFailure()) return;

        const std::string key = "N" + std::to_string(round);
        const std::vector<std::string> next = {"Q11X1", "Q11X2", "U11X1," + std::to_string(round), "Q11X1",
                                               "I11" + key + ",3", "Q11" + key, "I11X2,1", "Q11ZZ"};
        for (const auto& line : next) {
            const auto expected = f.request(line);
            ASSERT_TRUE(expected.has_value()) << line << ": the fresh program did not answer";
            EXPECT_EQ(t.request(line), expected) << line;
        }
        EXPECT_EQ(stockRows(file), stockRows(freshDir.path() / "Dbf.db"));
        EXPECT_EQ(stockRows(file).size(), 2u + static_cast<std::size_t>(round));
    }
    ASSERT_TRUE(program.running()) << errorLog();
    ASSERT_TRUE(program.kill9());
}

} // namespace
} // namespace dbm
