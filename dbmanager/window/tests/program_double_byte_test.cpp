// The real program in a Japanese (cp932) session keeps a double-byte character whole where a field
// delimiter cuts a line: 表 (95 5C), ソ (83 5C) and 能 (94 5C) end in the byte of "\", ポ (83 7C) in
// that of "|". Terminal requests with the template delimiter "\" (the last of the five a template
// offers; "|" is not among them) and lookup text imports with "\" and "|" keep every key whole, in
// what the terminals are answered and in what the table stores.
//
// A first run of the controller in this process (in cp932) saves the settings of a user who opened
// the template, imported the lookups, connected the terminals and asked for the start-up reload;
// then the real program starts on those settings (offscreen, cp932) and serves by itself.
#include "ControllerFixture.h"
#include "RunningProgram.h"

#include "Files.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "tests/peers/wireless_terminal.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace dbm {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using peers::WirelessTerminal;

// cp932 bytes and the UTF-8 the table keeps.
#define HYO "\x95\x5C"   // 表
#define SO "\x83\x5C"    // ソ
#define NO "\x94\x5C"    // 能
#define PO "\x83\x7C"    // ポ
#define YO "\x97\x5C"    // 予

class ProgramDoubleByte : public test::ControllerTest {
protected:
    int port = 0;

    void SetUp() override {
        ControllerTest::SetUp();
        platform::codepage::setCurrent("cp932");
    }

    // Forms 1 and 2 on lookups 1 and 2 (Code key of 5 characters, Qty integer); requests cut at
    // "\" (delimiter index 4); lookup k's text file cut at `importDelimiter[k - 1]`.
    std::filesystem::path templateFile(std::array<char, 2> importDelimiter) {
        test::TemplateBytes t;
        t.b[236] = 4;
        for (int k = 1; k <= 2; ++k) {
            t.useForm(k, k, {1, 2});
            t.useLookup(k, {5, 6});
            t.lookup(k, 2) = static_cast<std::uint8_t>(importDelimiter[static_cast<std::size_t>(k - 1)]);
            t.setText(&t.lookup(k, 21), "Code");
            t.setText(&t.lookup(k, 41), "Qty");
            t.lookup(k, 14) = 1;
        }
        const auto path = userDir / "app.crw";
        test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
        return path;
    }

    // Opens the template, imports lookup 1 as "Stock" and lookup 2 as "Bins", connects, exits.
    void saveSettingsOfALinkedRun(std::array<char, 2> importDelimiter, const std::string& stock, const std::string& bins) {
        dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
        load();
        openTemplate(templateFile(importDelimiter));
        ASSERT_TRUE(MainController::TemplateOpen());
        ASSERT_EQ(M().Atf.AtfDelimiterIndex, 4);
        importLookup("Stock", stock, [&] { c->mnuFileConvertDB_Click(1); });
        ASSERT_EQ(M().Lookup[1].TableName, "Stock") << "the import of lookup 1 failed: " << testing::PrintToString(prompts());
        importLookup("Bins", bins, [&] { c->mnuFileConvertDB_Click(2); });
        ASSERT_EQ(M().Lookup[2].TableName, "Bins") << "the import of lookup 2 failed: " << testing::PrintToString(prompts());
        c->mnuRFLinkConnect_Click();
        exitForTheProgram();
    }

    // Once the program has reloaded and answers `query` with `answer`.
    void waitServing(test::RunningProgram& program, WirelessTerminal& t, const std::string& query, const std::string& answer) {
        bool serving = false;
        for (const auto deadline = Clock::now() + 90s; !serving && Clock::now() < deadline && program.running();) {
            if (t.connected() || t.connect(static_cast<std::uint16_t>(port))) serving = t.request(query) == answer;
            if (!serving) {
                t.close();
                std::this_thread::sleep_for(100ms);
            }
        }
        ASSERT_TRUE(serving) << "the program did not reload and answer " << query << ":\n" << errorLog();
    }

    // Code -> Qty of a table of the default database, as UTF-8 (after the program has ended).
    std::map<std::string, int> rows(const std::string& table) {
        std::map<std::string, int> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(user("Dbf.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "the database does not open: " << sqlite3_errmsg(db);
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* q = nullptr;
        const std::string sql = "SELECT \"Code\", \"Qty\" FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db);
        while (q && sqlite3_step(q) == SQLITE_ROW)
            out[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
        sqlite3_finalize(q);
        sqlite3_close(db);
        return out;
    }
};

TEST_F(ProgramDoubleByte, RequestsCutAtBackslashKeepEveryCharacterWhole) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun({',', ','}, YO ",1\r\n", PO ",3\r\n");
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    program.codePage = "cp932";
    ASSERT_TRUE(program.start());
    WirelessTerminal t(60s);   // a loaded machine answers slowly
    waitServing(program, t, "Q11" YO, "D11" YO "\\1\r");
    if (HasFatalFailure()) return;

    const struct {
        std::string request, reply;
    } exchanges[] = {
        {"I11" HYO "\\5", "I11OK\r"},
        {"Q11" HYO, "D11" HYO "\\5\r"},
        {"I11" SO NO "\\6", "I11OK\r"},
        {"Q11" SO NO, "D11" SO NO "\\6\r"},
        {"U11" SO NO "\\7", "U11OK\r"},
        {"Q11" SO NO, "D11" SO NO "\\7\r"},
        {"I22" PO HYO "\\8", "I22OK\r"},
        {"Q22" PO HYO, "D22" PO HYO "\\8\r"},
        {"U22" PO "\\9", "U22OK\r"},
        {"Q22" PO, "D22" PO "\\9\r"},
        // A key longer than its five characters is still refused, counted by characters.
        {"I11" HYO SO NO PO YO HYO "\\1", "I11NG\r"},
    };
    for (const auto& e : exchanges)
        EXPECT_EQ(t.request(e.request), std::optional<std::string>(e.reply)) << e.request;
    ASSERT_TRUE(program.kill9());

    EXPECT_EQ(rows("Stock"), (std::map<std::string, int>{{"予", 1}, {"表", 5}, {"ソ能", 7}}));
    EXPECT_EQ(rows("Bins"), (std::map<std::string, int>{{"ポ", 9}, {"ポ表", 8}}));
}

TEST_F(ProgramDoubleByte, LookupTextImportCutAtBackslashAndBarKeepsKeysWhole) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    saveSettingsOfALinkedRun({'\\', '|'},
                             YO "\\1\r\n" HYO SO "\\2\r\n" NO "\\3\r\n",
                             PO "|4\r\n" PO SO "|5\r\n" "\xB1\xDF|6\r\n");
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    program.codePage = "cp932";
    ASSERT_TRUE(program.start());
    WirelessTerminal t(60s);
    waitServing(program, t, "Q11" YO, "D11" YO "\\1\r");
    if (HasFatalFailure()) return;
    const struct {
        std::string request, reply;
    } exchanges[] = {
        {"Q11" HYO SO, "D11" HYO SO "\\2\r"},
        {"Q11" NO, "D11" NO "\\3\r"},
        {"Q22" PO, "D22" PO "\\4\r"},
        {"Q22" PO SO, "D22" PO SO "\\5\r"},
        {"Q22\xB1\xDF", "D22\xB1\xDF\\6\r"},
    };
    for (const auto& e : exchanges)
        EXPECT_EQ(t.request(e.request), std::optional<std::string>(e.reply)) << e.request;
    ASSERT_TRUE(program.kill9());

    EXPECT_EQ(rows("Stock"), (std::map<std::string, int>{{"予", 1}, {"表ソ", 2}, {"能", 3}}));
    EXPECT_EQ(rows("Bins"), (std::map<std::string, int>{{"ポ", 4}, {"ポソ", 5}, {"ｱﾟ", 6}}));
}

// A terminal whose field cut a kanji after its lead byte: on a Japanese system the lone lead byte
// takes neither the CR after it nor a delimiter. The reading is answered on its own and written as
// sent; a query with such a key finds nothing; an insert whose value holds one is refused and
// stores nothing.
TEST_F(ProgramDoubleByte, ALoneLeadByteTakesNeitherTheCrNorTheDelimiterAfterIt) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    dialogs.onRFReading = [this](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
    };
    dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
    load();
    openTemplate(writeTemplate("app.crw", {1}, true));   // form 1 on lookup 1 (Code, Qty), form 2 RF Reading
    importLookup("Stock", "X1,1\r\n", [&] { c->mnuFileConvertDB_Click(1); });
    ASSERT_EQ(M().Lookup[1].TableName, "Stock");
    c->mnuRFLinkConnect_Click();
    exitForTheProgram();
    if (HasFatalFailure()) return;

    test::RunningProgram program;
    program.codePage = "cp932";
    program.language = "Japanese";
    ASSERT_TRUE(program.start());
    WirelessTerminal t(60s);
    waitServing(program, t, "Q11X1", "D11X1,1\r");
    if (HasFatalFailure()) return;

    const std::string reading = "\x93\xFA\x96\x7B\x8C";   // 日本 and the lead byte of a third kanji
    const struct {
        std::string request, reply;
    } exchanges[] = {
        {"I42" + reading, "I42OK\r"},
        {"I42NEXT", "I42OK\r"},
        {"Q11X\x8C", "D11\r"},
        {"Q11X1", "D11X1,1\r"},
        {"I11Z\x93,5", "I11NG\r"},
    };
    for (const auto& e : exchanges)
        EXPECT_EQ(t.request(e.request), std::optional<std::string>(e.reply)) << e.request;
    ASSERT_TRUE(program.kill9());

    EXPECT_EQ(corvane::test::readText(userDir / "out.txt"), reading + "\r\nNEXT\r\n");
    EXPECT_EQ(rows("Stock"), (std::map<std::string, int>{{"X1", 1}}));
}

#undef HYO
#undef SO
#undef NO
#undef PO
#undef YO

} // namespace
} // namespace dbm
