// The real program on an X server of its own (Xvfb, driven with xdotool) leaves one database file
// that holds everything: a lookup imported into Dbf.db, the program started on it (the start-up
// reload relinks the terminals), a terminal's update and insert answered "OK", then the program or
// its database ended by File > Exit, the window's close box, File > Close, SIGTERM or SIGHUP.
// Afterwards a copy of Dbf.db alone, opened with the sqlite3 library, holds every answered row, and
// no -wal or -shm file is left beside it. The same when the end comes while five terminals add and
// query rows and the grid shows the table. Skips without Xvfb or xdotool.
#include "ControllerFixture.h"

#include "Files.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros would clash with names in the headers above.
#include "tests/x11/x_session.h"

namespace dbm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using peers::WirelessTerminal;

enum class End { Exit, CloseBox, Close, Sigterm, Sighup };

class ProgramExit : public test::ControllerTest, public ::testing::WithParamInterface<End> {
protected:
    int port = 0;

    // A run of the program's own code: lookup 1 (Code key, Qty) imported from 25 lines into Dbf.db,
    // the terminals linked, the start-up reload asked for, then Exit.
    void saveSettingsOfAnImportedRun() {
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 8}; };
        load();
        openTemplate(writeTemplate("app.crw", {1}, false));
        std::string lines;
        for (int i = 1; i <= 25; ++i) lines += "K" + std::to_string(i) + "," + std::to_string(i) + "\r\n";
        importLookup("Stock", lines, [&] { c->mnuFileConvertDB_Click(1); });
        ASSERT_EQ(M().Lookup[1].TableName, "Stock");
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
        if (HasFatalFailure()) return;
        // The program reads its own texts (the menus' access keys among them).
        fs::copy_file(DBM_RESOURCE_FILE, programDir / "Resource.mst", fs::copy_options::overwrite_existing);
    }

    // Code -> Qty of a copy of Dbf.db alone, read with the sqlite3 library.
    std::map<std::string, int> rowsOfACopy() {
        corvane::test::TempDir elsewhere;
        const fs::path copy = elsewhere / "Dbf.db";
        fs::copy_file(user("Dbf.db"), copy);
        std::map<std::string, int> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "the copy does not open: " << sqlite3_errmsg(db);
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT \"Code\", \"Qty\" FROM \"Stock\"", -1, &q, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "no table in the copy: " << sqlite3_errmsg(db);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
        sqlite3_finalize(q);
        sqlite3_close(db);
        return rows;
    }
    std::vector<std::string> logFiles() const {
        std::vector<std::string> out;
        for (const char* side : {"Dbf.db-wal", "Dbf.db-shm", "Dbf.db-journal"})
            if (fs::exists(user(side))) out.push_back(side);
        return out;
    }

    std::unique_ptr<corvane::x11::Program> startProgram(const corvane::x11::XServer& x) {
        return std::make_unique<corvane::x11::Program>(
            DATALOOMCRAFT_PROGRAM, std::vector<std::string>{},
            std::map<std::string, std::string>{{"DISPLAY", x.name()}, {"QT_QPA_PLATFORM", "xcb"}, {"CORVANE_CODEPAGE", "cp1252"},
                                               {"ASAN_OPTIONS", corvane::x11::programAsanOptions()}});
    }
    // The program reloads and listens by itself: true once `t` is answered from the table.
    bool serving(corvane::x11::Program& program, WirelessTerminal& t) {
        for (const auto deadline = corvane::x11::Clock::now() + 90s; corvane::x11::Clock::now() < deadline && !program.exited();) {
            if ((t.connected() || t.connect(static_cast<std::uint16_t>(port))) &&
                t.request("Q11K1") == std::optional<std::string>("D11K1,1\r"))
                return true;
            t.close();
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    static bool toolsMissing() {
        return !corvane::x11::onPath("Xvfb") || !corvane::x11::onPath("xdotool") || !corvane::x11::onPath("timeout");
    }
    // Xvfb up, the settings of an imported run saved, the program started and answering `t` from
    // its table; null, with the failure recorded, when a step fails.
    std::unique_ptr<corvane::x11::Program> startServing(corvane::x11::XServer& x, WirelessTerminal& t) {
        if (!x.start()) {
            ADD_FAILURE() << "Xvfb did not start";
            return nullptr;
        }
        port = test::freeLinkPort();
        if (port == 0) {
            ADD_FAILURE() << "no free port";
            return nullptr;
        }
        saveSettingsOfAnImportedRun();
        if (HasFailure()) return nullptr;
        auto program = startProgram(x);
        if (!serving(*program, t)) {
            ADD_FAILURE() << "the program did not reload and serve the table:\n" << errorLog();
            return nullptr;
        }
        return program;
    }
    // Ends the program (or, for Close, its database) as the test's parameter says, and checks that
    // it ended with status 0 within the bound (Close: that nothing holds the database any more).
    void endAndCheck(corvane::x11::XServer& x, corvane::x11::Program& program, WirelessTerminal& t) {
        unsigned long main = 0;
        if (GetParam() != End::Sigterm && GetParam() != End::Sighup) {
            ASSERT_TRUE(corvane::x11::waitFor([&] { return (main = x.windowNamed(program.pid(), "DataLoomcraft")) != 0; }, 60s))
                << "no main window";
        }
        switch (GetParam()) {
        case End::Exit:
        case End::Close: {
            // The File menu by its access key, then the entry by its own.
            const bool done = corvane::x11::waitFor([&] {
                x.keys(main, "alt+f");
                std::this_thread::sleep_for(300ms);
                x.grab().save(QString::fromStdString((corvane::x11::pictureDir() / "dataloomcraft_file_menu.png").string()));
                // "&Close database" shares its key with "&Convert Lookup Text..." (disabled by now): the
                // menu opens on Close, the key moves the mark to Convert, again back to Close, and
                // Return takes it.
                x.xdo(GetParam() == End::Exit ? std::string("key x") : std::string("key c c Return"));
                const auto until = corvane::x11::Clock::now() + 3s;
                while (corvane::x11::Clock::now() < until) {
                    if (program.exited()) return true;
                    if (GetParam() == End::Close && t.request("Q11K1") == std::optional<std::string>("D11\r")) return true;
                    std::this_thread::sleep_for(100ms);
                }
                x.xdo("key Escape Escape");
                return false;
            }, 60s);
            ASSERT_TRUE(done) << "File > " << (GetParam() == End::Exit ? "Exit" : "Close") << " did not happen";
            break;
        }
        case End::CloseBox: x.askToClose(main); break;
        case End::Sigterm: ::kill(program.pid(), SIGTERM); break;
        case End::Sighup: ::kill(program.pid(), SIGHUP); break;   // the session ends
        }
        if (GetParam() == End::Close) {
            // The program runs on without a template: nothing of it holds the database now.
            EXPECT_TRUE(corvane::x11::waitFor([&] { return logFiles().empty(); }, 30s)) << "left: " << logFiles().size();
            EXPECT_FALSE(program.exited());
        } else {
            ASSERT_TRUE(corvane::x11::waitFor([&] { return program.exited(); }, 60s)) << "the program did not end";
            EXPECT_EQ(program.exitCode(), 0);
        }
        EXPECT_EQ(logFiles(), std::vector<std::string>{});
    }
};

TEST_P(ProgramExit, DbfDbAloneHoldsEveryAnsweredRowAndNoLogIsLeft) {
    if (toolsMissing()) GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    corvane::x11::XServer x;
    WirelessTerminal t(5s);
    auto program = startServing(x, t);
    if (!program) return;
    EXPECT_EQ(t.request("U11K7,70"), "U11OK\r");
    EXPECT_EQ(t.request("I11N1,99"), "I11OK\r");
    EXPECT_EQ(t.request("Q11K7"), "D11K7,70\r");

    endAndCheck(x, *program, t);
    if (HasFatalFailure()) return;
    const auto rows = rowsOfACopy();
    EXPECT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows.count("K7") ? rows.at("K7") : -1, 70);
    EXPECT_EQ(rows.count("N1") ? rows.at("N1") : -1, 99);
    EXPECT_EQ(rows.count("K25") ? rows.at("K25") : -1, 25);
    EXPECT_EQ(errorLog(), "");
}

// Five terminals add up to 750 rows and query each while the grid shows the table (every answer
// brings the table to the front and refreshes it), and the end comes in the middle of it: the grid
// lets go of the rows it shows before they are freed, the program ends with status 0 (under the
// address checker in the test preset) and Dbf.db alone holds every row answered "OK".
TEST_P(ProgramExit, InTheMiddleOfTerminalTrafficWhileTheGridShowsTheTable) {
    if (toolsMissing()) GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup)";
    corvane::x11::XServer x;
    WirelessTerminal t(5s);
    auto program = startServing(x, t);
    if (!program) return;

    constexpr int kTerminals = 5, kRowsEach = 150;
    // Code holds 5 characters: "L", the terminal and the row's number.
    const auto key = [](int terminal, int n) {
        char k[8];
        std::snprintf(k, sizeof k, "L%d%03d", terminal, n);
        return std::string(k);
    };
    struct Terminal {
        int answered = 0;          // rows 0 to answered - 1 were added ("OK") and read back
        bool inFlight = false;     // the next one was sent when the answers stopped
        std::string failure;
    };
    std::vector<Terminal> terminals(kTerminals);
    std::atomic<int> answered{0};
    std::atomic<bool> ending{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kTerminals; ++i) {
        threads.emplace_back([&, i] {
            auto& me = terminals[static_cast<std::size_t>(i)];
            WirelessTerminal own(30s);
            own.setSourceAddress("127.0.0." + std::to_string(i + 2));
            if (!own.connect(static_cast<std::uint16_t>(port))) return void(me.failure = "no connection");
            for (int n = 0; n < kRowsEach; ++n) {
                const std::string qty = std::to_string(n);
                me.inFlight = true;
                const auto added = own.request("I11" + key(i, n) + "," + qty);
                // From the end on, a row is answered "OK", "NG" (Close) or not at all.
                if (added != "I11OK\r") return void(me.failure = ending ? "" : key(i, n) + " added: " + added.value_or("no answer"));
                me.inFlight = false;
                ++me.answered;
                ++answered;
                const auto read = own.request("Q11" + key(i, n));
                if (read != "D11" + key(i, n) + "," + qty + "\r" && !ending)
                    return void(me.failure = key(i, n) + " queried: " + read.value_or("no answer"));
            }
        });
    }
    // The end comes once half the rows were answered.
    const bool half = corvane::x11::waitFor([&] { return answered >= kTerminals * kRowsEach / 2; }, 120s);
    ending = true;
    endAndCheck(x, *program, t);
    for (auto& th : threads) th.join();
    ASSERT_TRUE(half) << "the terminals were not answered in 120 s";
    if (HasFatalFailure()) return;

    const auto rows = rowsOfACopy();
    std::size_t expected = 25, inFlight = 0;
    std::string missing;
    for (int i = 0; i < kTerminals; ++i) {
        const auto& me = terminals[static_cast<std::size_t>(i)];
        EXPECT_EQ(me.failure, "") << "terminal " << i;
        expected += static_cast<std::size_t>(me.answered);
        inFlight += me.inFlight ? 1 : 0;
        for (int n = 0; n < me.answered; ++n)
            if (!rows.count(key(i, n)) || rows.at(key(i, n)) != n) missing += " " + key(i, n);
    }
    EXPECT_EQ(missing, "");
    // Nothing else but, perhaps, a row sent as the program ended.
    EXPECT_GE(rows.size(), expected);
    EXPECT_LE(rows.size(), expected + inFlight);
    EXPECT_EQ(errorLog(), "");
}

std::string endName(const ::testing::TestParamInfo<End>& info) {
    static const char* const names[] = {"Exit", "CloseBox", "Close", "Sigterm", "Sighup"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramExit, ::testing::Values(End::Exit, End::CloseBox, End::Close, End::Sigterm, End::Sighup),
                         endName);

} // namespace
} // namespace dbm
