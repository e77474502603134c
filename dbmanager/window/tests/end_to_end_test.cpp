// The controller on the real terminal server over loopback: a template from the command line, a
// lookup imported, Connect, a hundred terminals each on its own address, faults among them, Exit,
// and a second start that relinks and serves the same table; commands that return while the
// output file's sync or a database lock holds the network thread.
#include "ControllerFixture.h"

#include "dbmanager/terminals/tests/LinkFixture.h"
#include "dbmanager/tables/recordset.h"
#include "dbmanager/window/server_link.h"
#include "dbmanager/tables/work_area.h"
#include "tests/peers/wireless_terminal.h"

#include <QSqlQuery>
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace dbm {
namespace {

using peers::WirelessTerminal;

class EndToEnd : public test::ControllerTest {
protected:
    std::unique_ptr<ServerLink> real;
    std::unique_ptr<MainController> main;
    int port = 0;

    void TearDown() override {
        main.reset();
        real.reset();
        ControllerTest::TearDown();
    }
    // A run of the program on the real link (the files stay from the last one).
    void start(const std::string& commandLine) {
        main.reset();
        real.reset();
        fresh();
        real = std::make_unique<ServerLink>([] { return test::fixedTime(); });
        real->setListenAddress("127.0.0.1");
        main = std::make_unique<MainController>(*real, dialogs);
        main->post = [this](std::function<void()> f) { pending.push_back(std::move(f)); };
        main->MDIForm_Load(commandLine);
        runPending();
    }
    // Lookup 1 (Code, Qty) with form 1 querying it and adding to Qty; form 2 an RF Reading form.
    std::filesystem::path templateFile() {
        test::TemplateBytes t;
        t.useForm(1, 1, {1, 2});
        t.form(1, 5) = 18; // field 2 adds to column 2
        t.useLookup(1, {5, 6});
        t.lookup(1, 2) = ',';
        t.setText(&t.lookup(1, 21), "Code");
        t.setText(&t.lookup(1, 41), "Qty");
        t.lookup(1, 14) = 1;
        t.useForm(2, 4, {1});
        const auto path = userDir / "app.crw.1042";
        test::writeFile(path, std::string_view(reinterpret_cast<const char*>(t.b.data()), t.b.size()));
        return path;
    }
    // A free link port, and the template's copy; the dialogs answer with RF Reading into out.txt
    // and the link on that port for `terminals` terminals.
    std::filesystem::path prepareRun(std::int16_t terminals) {
        port = test::freeLinkPort();
        dialogs.onRFReading = [this](bool) {
            M().RFReading.Directory = userDir.str();
            M().RFReading.FileName = "out.txt";
        };
        dialogs.onWinsock = [this, terminals] { M().Winsock = {static_cast<std::int16_t>(port), terminals}; };
        return templateFile();
    }
    // A run on the template's copy with Stock (A1 5, B2 6) imported and the link on.
    void startLinkedWithStock() {
        const auto copy = prepareRun(4);
        ASSERT_NE(port, 0);
        start(copy.string());
        importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { main->tlbCmdBtn_ButtonClick("Convert"); });
        main->tlbCmdBtn_ButtonClick("ConnectRF");
        ASSERT_TRUE(main->rfLinkVisible);
    }
    std::string queryA1() {
        WirelessTerminal t;
        t.setSourceAddress("127.0.0.250");
        if (!t.connect(static_cast<std::uint16_t>(port))) return "no connection";
        return t.request("Q11A1").value_or("no reply");
    }
    std::string outputFile() const {
        std::ifstream in(userDir / "out.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The window shows the terminals' passes at a reader's pace: a pass after a quiet interval is
// shown at once; the passes that come within one show interval of a show are shown together at
// its end, once, the panels with the last request and reply, and the refresh they ask for is one,
// which makes the last touched record current.
TEST_F(EndToEnd, PassesWithinAShowIntervalAreShownOnce) {
    using namespace std::chrono_literals;
    startLinkedWithStock();
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    real->setPaceClock([&] { return now; });
    int shows = 0;
    real->attach(*main, [&] { ++shows; });
    EXPECT_EQ(real->wake(), 0ms);
    EXPECT_EQ(shows, 1);

    WirelessTerminal t;
    t.setSourceAddress("127.0.0.250");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    // One pass each: the terminal waits for each answer.
    for (const char* key : {"A1", "B2", "A1", "B2"}) {
        const std::string answer = t.request(std::string("Q11") + key).value_or("none");
        EXPECT_EQ(answer.substr(0, 5), std::string("D11") + key);
        now += 1ms;
        EXPECT_GT(real->wake(), 0ms);
    }
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(main->panels["Receive"].text, "");
    const auto interval = ServerLink::kShowInterval;
    now = now - 4ms + interval - 7ms;
    EXPECT_EQ(real->wake(), 7ms);   // the interval's end
    EXPECT_EQ(shows, 1);

    now += 7ms;
    EXPECT_EQ(real->wake(), 0ms);
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(main->panels["Receive"].text, "Q11B2");
    EXPECT_EQ(main->panels["Send"].text, "D11B2,6");
    auto& w = frmRFManager();
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kEarlyRefreshMs, true}));
    main->tmrRFManager_Timer();
    ASSERT_NE(w.shown(), nullptr);
    EXPECT_EQ(w.shown()->absolutePosition(), 2);   // B2
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kRefreshMs, true}));

    // A wake at the end of an interval shows whatever came, even early by the clock.
    EXPECT_EQ(t.request("Q11A1").value_or("none"), "D11A1,5\r");
    EXPECT_EQ(real->wake(true), 0ms);
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(main->panels["Receive"].text, "Q11A1");
}

TEST_F(EndToEnd, AHundredTerminalsThenARelinkAtTheNextStart) {
    const auto copy = prepareRun(100);
    ASSERT_NE(port, 0);
    start(copy.string());
    ASSERT_TRUE(MainController::TemplateOpen());
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { main->tlbCmdBtn_ButtonClick("Convert"); });
    ASSERT_EQ(M().Lookup[1].TableName, "Stock");
    main->tlbCmdBtn_ButtonClick("ConnectRF");
    ASSERT_TRUE(main->rfLinkVisible);
    EXPECT_EQ(main->panels["LocalPort"].text, "T127" + std::to_string(port));

    // 100 terminals, each on its own address: a query, an add and an RF Reading record. One drops
    // in the middle of a line first, another sends malformed lines first.
    constexpr int kTerminals = 100;
    std::atomic<int> good{0};
    std::vector<std::string> failures(kTerminals);
    std::vector<std::thread> threads;
    for (int i = 0; i < kTerminals; ++i) {
        threads.emplace_back([&, i] {
            const std::string address = "127.0.0." + std::to_string(i + 2);
            auto fail = [&](const std::string& what) { failures[static_cast<std::size_t>(i)] = what; };
            if (i == 0) {
                WirelessTerminal dropper;
                dropper.setSourceAddress(address);
                if (!dropper.connect(static_cast<std::uint16_t>(port))) return fail("drop: no connection");
                dropper.send("U11A1,5");
                dropper.drop();
            }
            WirelessTerminal t;
            t.setSourceAddress(address);
            if (!t.connect(static_cast<std::uint16_t>(port))) return fail("no connection");
            if (i == 1) {
                for (const char* bad : {"Q11\r", "Z\r", "U1\r", "I49x\r", "\x01\x02\r"}) t.send(bad);
                if (!t.silentFor(std::chrono::milliseconds(200))) return fail("a malformed line was answered");
            }
            const auto q = t.request("Q11A1");
            if (!q || q->rfind("D11A1,", 0) != 0) return fail("query: " + q.value_or("none"));
            if (t.request("U11A1,1") != "U11OK\r") return fail("add");
            if (t.request("I42R" + std::to_string(i)) != "I42OK\r") return fail("RF Reading");
            ++good;
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kTerminals; ++i) EXPECT_EQ(failures[static_cast<std::size_t>(i)], "") << "terminal " << i;
    EXPECT_EQ(good.load(), kTerminals);
    // The dropped half line never reached a table.
    EXPECT_EQ(queryA1(), "D11A1,105\r");

    // What the window hears: the panels and the RF Reading lines.
    for (int i = 0; i < 50 && main->rfRecordCount < kTerminals; ++i) {
        real->pollInto(*main);
        real->server().waitFor(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(main->rfRecordCount, kTerminals);
    const std::string lines = outputFile();
    for (int i = 0; i < kTerminals; ++i) EXPECT_NE(lines.find("R" + std::to_string(i) + "\r\n"), std::string::npos) << i;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), kTerminals);

    // An output that cannot be written: no "OK", the others are served on.
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = "/dev";
        M().RFReading.FileName = "full";
    };
    main->tlbCmdBtn_ButtonClick("Setting");
    {
        WirelessTerminal t;
        t.setSourceAddress("127.0.0.2");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        t.send("I42lost\r");
        EXPECT_TRUE(t.silentFor(std::chrono::milliseconds(300)));
        EXPECT_EQ(t.request("Q11B2"), "D11B2,6\r");
    }
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = userDir.str();
        M().RFReading.FileName = "out.txt";
        M().RFReading.FileMode = 1;
    };
    main->tlbCmdBtn_ButtonClick("Setting");

    M().Atf.LoadAtStartup = 1;
    main->mnuFileExit_Click();
    EXPECT_TRUE(main->ended);
    EXPECT_FALSE(real->server().connected());

    // The next start reloads the template's settings, relinks and serves the same table.
    dialogs.shown.clear();
    start("");
    EXPECT_TRUE(main->rfLinkVisible);
    EXPECT_EQ(main->progress.values.back(), 100);
    EXPECT_EQ(main->commands.at("mnuFileClose").caption, "T220(1)");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(queryA1(), "D11A1,105\r");
    {
        WirelessTerminal t;
        t.setSourceAddress("127.0.0.3");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("I42again"), "I42OK\r");
    }
    EXPECT_NE(outputFile().find("again\r\n"), std::string::npos);
    main->mnuFileExit_Click();
}

TEST_F(EndToEnd, TheGridShowsATerminalsInsertAtTheEarlyRefresh) {
    startLinkedWithStock();
    if (HasFatalFailure()) return;
    auto& w = frmRFManager();
    ASSERT_NE(w.shown(), nullptr);
    ASSERT_EQ(w.shown()->recordCount(), 2);
    w.TimerTick();

    WirelessTerminal t;
    t.setSourceAddress("127.0.0.2");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    EXPECT_EQ(t.request("I11C3,7"), "I11OK\r");
    // The link's events reach the window: the timer is set for the early refresh, whose tick
    // shows the new row.
    for (int i = 0; i < 100 && !(w.timer == RefreshTimer{WorkArea::kEarlyRefreshMs, true}); ++i) {
        real->server().waitFor(std::chrono::milliseconds(20));
        real->pollInto(*main);
    }
    EXPECT_EQ(w.timer, (RefreshTimer{WorkArea::kEarlyRefreshMs, true}));
    main->tmrRFManager_Timer();
    Recordset* rs = w.shown();
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->valueAt(2, 0).toString(), "C3");
    EXPECT_EQ(rs->valueAt(2, 1).toInt(), 7);
    main->mnuFileExit_Click();
}

// While the program runs, nothing holds a read transaction open (so that SQLite's checkpoints keep
// the log short); once the template is closed, or the program exits, Dbf.db stands alone.
TEST_F(EndToEnd, NothingHoldsTheDatabaseOpenOnceItsTemplateOrTheProgramEnds) {
    for (const bool exit : {false, true}) {
        SCOPED_TRACE(exit ? "Exit" : "Close");
        for (const auto& e : std::filesystem::directory_iterator(userDir.path())) std::filesystem::remove_all(e.path());
        startLinkedWithStock();
        if (HasFatalFailure()) return;
        WirelessTerminal t;
        t.setSourceAddress("127.0.0.2");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("U11A1,1"), "U11OK\r");
        EXPECT_EQ(t.request("I11C3,7"), "I11OK\r");
        EXPECT_EQ(t.request("Q11C3"), "D11C3,7\r");
        main->tmrRFManager_Timer();   // the grid reads the table
        ASSERT_NE(frmRFManager().shown(), nullptr);
        {
            // Another program's checkpoint finds no reader in its way.
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(user("Dbf.db").c_str(), &other), SQLITE_OK);
            sqlite3_stmt* q = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(other, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &q, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(q, 0), 0) << "a connection holds a read transaction";
            sqlite3_finalize(q);
            sqlite3_close(other);
        }
        if (exit) main->mnuFileExit_Click();
        else main->mnuFileClose_Click();
        // The link is still on after Close: its terminals are answered without the database.
        if (!exit) EXPECT_EQ(t.request("Q11C3"), "D11\r");
        EXPECT_EQ(userFiles("Dbf.db"), std::vector<std::string>{"Dbf.db"});
        EXPECT_EQ(errorLog(), "");
    }
}

// A template closed and opened again, its lookup imported anew: the earlier Dbf.db is set aside, and
// the terminals' writes go to the new one (the network thread let go of the old file at Close).
TEST_F(EndToEnd, AfterCloseTerminalsWriteToTheNewDatabaseNotToTheOneSetAside) {
    startLinkedWithStock();
    if (HasFatalFailure()) return;
    WirelessTerminal t;
    t.setSourceAddress("127.0.0.2");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    EXPECT_EQ(t.request("U11A1,1"), "U11OK\r");
    main->mnuFileClose_Click();
    ui->answerFile(templateFile().string());
    main->mnuFileOpenATF_Click();
    ASSERT_TRUE(MainController::TemplateOpen());
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { main->tlbCmdBtn_ButtonClick("Convert"); });
    EXPECT_EQ(userFiles("Dbf.db.").size(), 1u);
    EXPECT_EQ(t.request("U11A1,100"), "U11OK\r");
    main->mnuFileExit_Click();
    Database db;
    ASSERT_TRUE(db.open(SqliteConnectionString(user("Dbf.db"))));
    QSqlQuery q = db.exec("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = 'A1'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 105);
}

// The start-up reload runs unattended: a step that fails is told as a notice (and logged), never in
// a box that waits for a click, and the rest comes up as the settings say. An RF Reading output
// folder that is gone: the database and the link come up, terminals get answers from the table at
// once, RF Reading stays stopped. A port that is taken: the database comes up without the link.
TEST_F(EndToEnd, ReloadWithAFailingStepServesWithoutAClick) {
    port = test::freeLinkPort();
    ASSERT_NE(port, 0);
    const auto rfFolder = userDir / "readings";
    std::filesystem::create_directories(rfFolder);
    dialogs.onRFReading = [&](bool) {
        M().RFReading.Directory = rfFolder.string();
        M().RFReading.FileName = "out.txt";
    };
    dialogs.onWinsock = [&] { M().Winsock = {static_cast<std::int16_t>(port), 4}; };
    start(templateFile().string());
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { main->tlbCmdBtn_ButtonClick("Convert"); });
    main->tlbCmdBtn_ButtonClick("ConnectRF");
    ASSERT_TRUE(main->rfLinkVisible);
    M().Atf.LoadAtStartup = 1;
    main->mnuFileExit_Click();
    ASSERT_TRUE(main->ended);

    // The output folder is gone before the next start.
    std::filesystem::remove_all(rfFolder);
    std::filesystem::remove(G().paths.ErrorLstPath);
    ui->messages.clear();
    Notices().take();
    start("");
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(main->rfLinkVisible);
    EXPECT_EQ(main->commands.at("mnuFileClose").caption, "T220(1)");
    EXPECT_FALSE(G().RFReadingStarted);
    EXPECT_EQ(queryA1(), "D11A1,5\r");
    {
        WirelessTerminal t;
        t.setSourceAddress("127.0.0.3");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        EXPECT_EQ(t.request("U11A1,2"), "U11OK\r");
        // RF Reading stays stopped: its record is not taken.
        ASSERT_TRUE(t.send("I42lost\r"));
        EXPECT_TRUE(t.silentFor(std::chrono::milliseconds(200)));
    }
    EXPECT_NE(errorLog().find("CreateRFReadingFile"), std::string::npos) << errorLog();
    const auto noticeWith = [](const std::string& what) {
        for (const auto& n : Notices().take())
            if (n.text.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(noticeWith("CreateRFReadingFile"));
    main->mnuFileExit_Click();

    // The port is taken by another program at the next start.
    std::filesystem::create_directories(rfFolder);
    const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    std::filesystem::remove(G().paths.ErrorLstPath);
    ui->messages.clear();
    start("");
    ::close(taken);
    EXPECT_TRUE(prompts().empty());
    EXPECT_FALSE(main->rfLinkVisible);
    EXPECT_EQ(main->commands.at("mnuFileClose").caption, "T220(1)");
    EXPECT_TRUE(G().RFReadingStarted);
    EXPECT_NE(errorLog().find("sckConnectListen"), std::string::npos) << errorLog();
    EXPECT_TRUE(noticeWith("Port " + std::to_string(port)));
    main->mnuFileExit_Click();
}

TEST_F(EndToEnd, TheTemplateChangesWhileTerminalsSend) {
    // Terminals keep sending while the window converts a lookup, closes the template, opens it
    // again, maps a data link and closes it: each request sees one whole template or none (run
    // under ThreadSanitizer, no report).
    const auto copy = prepareRun(100);
    ASSERT_NE(port, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0}, closedAnswers{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            const char* lines[] = {"Q11A1", "U11A1,1", "I11Z", "I42R", "Q11B2"};
            int n = 0;
            while (!stop) {
                WirelessTerminal t(std::chrono::seconds(2));
                t.setSourceAddress("127.0.0." + std::to_string(i + 2));
                if (!t.connect(static_cast<std::uint16_t>(port))) {
                    std::this_thread::yield();
                    continue;
                }
                while (!stop) {
                    const int k = n++;
                    std::string line = lines[k % 5];
                    if (k % 5 == 2) line += std::to_string(i) + "_" + std::to_string(k) + ",1";   // a new key each time
                    const auto r = t.request(line);
                    if (!r) break;
                    ++answered;
                    if (*r == "D11\r" || r->find("NG") != std::string::npos) ++closedAnswers;
                }
            }
        });
    }
    auto pump = [&](int rounds) {
        const int until = answered + rounds;
        for (int k = 0; k < 500 && answered < until; ++k) {
            real->pollInto(*main);
            real->server().waitFor(std::chrono::milliseconds(10));
        }
    };

    start(copy.string());
    main->tlbCmdBtn_ButtonClick("ConnectRF");
    ASSERT_TRUE(main->rfLinkVisible);
    pump(20);
    importLookup("Stock", "A1,5\r\nB2,6\r\n", [&] { main->tlbCmdBtn_ButtonClick("Convert"); });
    ASSERT_EQ(M().Lookup[1].TableName, "Stock");
    pump(50);
    main->mnuFileClose_Click();
    pump(20);

    const auto linked = userDir / "linked.db";
    dialogs.onDataLink = [&] {
        Database db;
        EXPECT_TRUE(db.open(SqliteConnectionString(linked)));
        db.exec("CREATE TABLE IF NOT EXISTS \"Goods\" (\"Code\" TEXT, \"Qty\" INTEGER)");
        db.exec("INSERT INTO \"Goods\" VALUES ('A1', 1), ('B2', 2)");
        db.close();
        M().Atf.ConnectionString = SqliteConnectionString(linked);
        return 1;
    };
    dialogs.onMap = test::mapLookupToGoods;
    start(copy.string());
    main->tlbCmdBtn_ButtonClick("ConnectRF");
    pump(20);
    main->mnuFileDataLink_Click();
    ASSERT_EQ(M().Lookup[1].TableName, "Goods");
    pump(50);
    main->mnuFileClose_Click();
    pump(20);
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_GT(answered.load(), closedAnswers.load());   // some reached the tables
    EXPECT_GT(closedAnswers.load(), 0);
}

// The RF Reading output's sync held by the disk (a test hook in its place) with a record in it:
// Stop, Close, Disconnect and Exit return to the user while the sync is still held, with the link
// on or off, and every record answered "OK" is in the file once the sync returns.
class HeldSync {
public:
    // Every sync from hold() on waits until release() (or, should a command never return, until
    // a watchdog lets go, which the check below then tells).
    platform::SyncedLines::SyncFn function() {
        return [this](int fd) {
            std::unique_lock lock(mutex_);
            if (holding_) {
                entered_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
            return ::fdatasync(fd);
        };
    }
    void hold() {
        std::lock_guard lock(mutex_);
        holding_ = true;
    }
    bool waitEntered(std::chrono::seconds bound) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [this] { return entered_; });
    }
    // True when the sync is still held (no one let go of it yet).
    bool held() {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            holding_ = false;
        }
        changed_.notify_all();
    }
    // Lets go after `bound` unless released before.
    void watch(std::chrono::seconds bound) {
        watchdog_ = std::thread([this, bound] {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, bound, [this] { return !holding_; })) {
                holding_ = false;
                changed_.notify_all();
            }
        });
    }
    ~HeldSync() {
        release();
        if (watchdog_.joinable()) watchdog_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false, entered_ = false;
    std::thread watchdog_;
};

TEST_F(EndToEnd, StopCloseDisconnectAndExitReturnWhileTheOutputSyncIsHeld) {
    enum class Command { Stop, Close, Exit, DisconnectThenClose, DisconnectThenExit };
    const struct {
        const char* name;
        Command command;
        const char* logged;   // in Error.lst afterwards ("" for nothing)
    } cases[] = {
        {"Stop", Command::Stop, ""},
        {"Close", Command::Close, "did not let go of the database within 1 second"},
        {"Exit", Command::Exit, "did not end within 1 second"},
        {"Disconnect, then Close", Command::DisconnectThenClose, "did not end within 1 second"},
        {"Disconnect, then Exit", Command::DisconnectThenExit, "did not end within 1 second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.reset();
        real.reset();
        for (const auto& e : std::filesystem::directory_iterator(userDir.path())) std::filesystem::remove_all(e.path());
        startLinkedWithStock();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(G().RFReadingStarted);
        real->server().setReleaseBound(std::chrono::seconds(1));
        HeldSync sync;
        real->rfReading().setSyncFunction(sync.function());
        WirelessTerminal t(std::chrono::seconds(60));
        t.setSourceAddress("127.0.0.2");
        ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
        ASSERT_EQ(t.request("I42before"), "I42OK\r");

        sync.hold();
        sync.watch(std::chrono::seconds(60));
        ASSERT_TRUE(t.send("I42held\r"));
        ASSERT_TRUE(sync.waitEntered(std::chrono::seconds(60))) << "the record's sync did not begin";
        switch (c.command) {
        case Command::Stop: main->tlbCmdBtn_ButtonClick("Stop"); break;
        case Command::Close: main->mnuFileClose_Click(); break;
        case Command::Exit: main->mnuFileExit_Click(); break;
        case Command::DisconnectThenClose:
        case Command::DisconnectThenExit:
            main->mnuRFLinkDisconnect_Click();
            EXPECT_TRUE(sync.held()) << "Disconnect returned only once the sync was let go";
            EXPECT_FALSE(main->rfLinkVisible);
            if (c.command == Command::DisconnectThenClose) main->mnuFileClose_Click();
            else main->mnuFileExit_Click();
            break;
        }
        EXPECT_TRUE(sync.held()) << "the command returned only once the sync was let go";
        EXPECT_FALSE(G().RFReadingStarted);
        if (*c.logged) {
            EXPECT_NE(errorLog().find(c.logged), std::string::npos) << errorLog();
        } else {
            EXPECT_EQ(errorLog(), "");
        }
        sync.release();

        // The held record is answered once its line is on disk (unless its connection went first).
        const auto answer = t.readAnswer();
        EXPECT_EQ(answer.value_or("I42OK\r"), "I42OK\r");
        main.reset();
        real.reset();   // the network thread has ended: nothing holds the file
        const std::string lines = outputFile();
        EXPECT_NE(lines.find("before\r\n"), std::string::npos) << lines;
        if (answer) {
            EXPECT_NE(lines.find("held\r\n"), std::string::npos) << lines;
        }
    }
}

// A pass waiting for a lock while Close gives up on the release: once Error.lst has said that the
// database was closed without the network thread, that pass answers its write as failed and the
// table does not keep it.
TEST_F(EndToEnd, APassThatOutlastsTheReleaseAtCloseAnswersNotOk) {
    Database::SetBusyTimeoutMs(60000);
    struct Back {
        ~Back() { Database::SetBusyTimeoutMs(5000); }
    } back;
    startLinkedWithStock();
    if (HasFatalFailure()) return;
    real->server().setReleaseBound(std::chrono::seconds(1));
    WirelessTerminal t(std::chrono::seconds(60));
    t.setSourceAddress("127.0.0.2");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    ASSERT_EQ(t.request("U11A1,1"), "U11OK\r");

    // Another program holds the write lock: the next update waits for it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(user("Dbf.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(t.send("U11A1,100\r"));
    EXPECT_TRUE(t.silentFor(std::chrono::milliseconds(300)));
    main->mnuFileClose_Click();
    EXPECT_NE(errorLog().find("the database is closed without it"), std::string::npos) << errorLog();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(t.readAnswer(), "U11NG\r");
    main.reset();
    real.reset();
    Database db;
    ASSERT_TRUE(db.open(SqliteConnectionString(user("Dbf.db"))));
    QSqlQuery q = db.exec("SELECT \"Qty\" FROM \"Stock\" WHERE \"Code\" = 'A1'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
}

} // namespace
} // namespace dbm
