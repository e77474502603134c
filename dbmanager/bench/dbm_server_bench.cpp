// Requests per second and latency of DataLoomcraft's terminal server as a user runs the program:
// its main window shown (offscreen, through the same Qt bridge), the template's files saved and read
// back, the table shown in the work area, Connect from the RF Link command, the link's events and
// the refresh timer on the window's event loop; 100 terminals on 127.0.0.2 to 127.0.0.101, closed
// loop for a fixed time, on a 100,000-row SQLite table. Beside it, a bare epoll server of our own
// doing the same statements on the same schema through the SQLite C API, each prepared once
// (WAL with synchronous=FULL, the reads of one pass before its first write in one read
// transaction, the writes of one pass under one commit, a savepoint around each write; RF Reading
// lines synced once per pass). Profiles: queries only; queries, adds and inserts (2:1:1); RF
// Reading records. One more run, the bare server answering at once without any work, shows how
// fast the load generator can go. After each run every update and insert that was answered "OK" is
// looked for in the table. For every run the server process's CPU (all its threads) per answered
// request is printed beside the rate (less swayed by the machine's other work than the rate is),
// and for the program's runs the window thread's share of the process's CPU. Each profile runs in
// rounds, the bare server and the program one after the other (which goes first alternates), and
// the ratios are the median of the rounds': on a shared machine one run's rate swings by a third.
// Each run's server runs in a process of its own (this program started again with --serve, which
// a person can run alone, under a profiler say), and its terminals in another (--load): no server
// meets what another's run left in its process, and the load generator takes no CPU of the
// server's.
// Not a test: the goal (at least 0.95 of the baseline's requests per second, p99 no worse than 1.05
// times the baseline's) is read from the table and the ratios, which go to standard error; the
// standard output holds only what the benchmark library reports (--benchmark_format=json: one JSON
// document).
//
//   dbm_server_bench       CORVANE_BENCH_SECONDS (5), CORVANE_BENCH_TERMINALS (100), CORVANE_BENCH_ROUNDS (5),
//                          CORVANE_BENCH_PORT (the program's first port to try; by default one from its
//                          process id): a port that is taken, the next is tried, kPortTries in all
//   dbm_server_bench --serve dataloomcraft|plain|generator mix|queries|rfreading   one run
#include <QApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <mutex>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/core/startup.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/window/main_controller.h"
#include "dbmanager/window/main_window.h"
#include "dbmanager/window/server_link.h"
#include "dbmanager/tables/work_area.h"
#include "platform/forms/qt/bridge.h"
#include "platform/forms/qt/desktop.h"
#include "tests/peers/load_generator.h"
#include "tests/peers/plain_server.h"

namespace {

using namespace std::chrono_literals;

using peers::envInt;

const int kSeconds = envInt("CORVANE_BENCH_SECONDS", 5);
const int kTerminals = std::clamp(envInt("CORVANE_BENCH_TERMINALS", 100), 1, 100);
const int kRounds = std::clamp(envInt("CORVANE_BENCH_ROUNDS", 5), 1, 50);
// Ports the program tries, one after the other, while the one it tried is taken.
constexpr int kPortTries = 20;
constexpr int kRows = 100000;

enum class Profile { Queries, Mix, RFReading };
const char* name(Profile p) { return p == Profile::Queries ? "queries" : p == Profile::Mix ? "mix" : "rfreading"; }

std::string key(int t, int r) {
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", (t * 1009 + r * 7) % kRows);
    return b;
}

std::string requestOf(Profile p, int t, int r) {
    if (p == Profile::Queries) return "Q11" + key(t, r) + "\r";
    if (p == Profile::RFReading) return "I45" + peers::loadReading(t, r, 20) + "\r";
    switch (r % 4) {
    case 0:
    case 1: return "Q11" + key(t, r) + "\r";
    case 2: return "U12" + key(t, r) + ",1\r";
    default: return "I13N" + std::to_string(t) + "_" + std::to_string(r) + ",1\r";
    }
}

// The updates and inserts answered "OK" in one run (the load generator's threads check replies;
// the table is read after they ended).
struct Answered {
    std::mutex mutex;
    std::map<std::string, long> updates; // key -> updates answered OK (each adds 1)
    std::vector<std::string> inserts;    // keys inserted with Qty 1
    void clear() {
        updates.clear();
        inserts.clear();
    }
} answered;

// The reply's shape: the right kind, and OK where one is due.
bool replyFits(Profile p, int t, int r, std::string_view reply) {
    const std::string req = requestOf(p, t, r);
    if (req[0] == 'Q') return reply.substr(0, 10) == "D11" + key(t, r) && reply.size() > 11 && reply[10] == ',' && reply.back() == '\r';
    if (reply != req.substr(0, 3) + "OK\r") return false;
    if (req[0] == 'I' && req[1] == '4') return true;   // a reading: no row
    std::lock_guard lock(answered.mutex);
    if (req[0] == 'U') ++answered.updates[key(t, r)];
    else answered.inserts.push_back(req.substr(3, req.find(',') - 3));
    return true;
}

// ---- the world: folders, texts, the model and the table ----

std::filesystem::path scratch() {
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("corvane-dbm-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "program");
        std::filesystem::create_directories(d / "user");
        return d;
    }();
    return dir;
}

void setUpWorld() {
    ::setenv("CORVANE_PROGRAM_DIR", (scratch() / "program").c_str(), 1);
    ::setenv("CORVANE_USER_DIR", (scratch() / "user").c_str(), 1);
    std::string texts;
    for (int k = 1; k <= dbm::kUiTextCount; ++k) texts += std::to_string(k) + " \"T" + std::to_string(k) + "\"\r\n";
    FILE* f = std::fopen((scratch() / "program" / "Resource.mst").c_str(), "wb");
    std::fwrite(texts.data(), 1, texts.size(), f);
    std::fclose(f);
    dbm::ResetGlobals();
    dbm::InitialIniFile();
    dbm::InitialParameter();
    dbm::ResetModel();
    dbm::InitialAtfProperty();
    dbm::InitialFormProperty();
    dbm::InitialDatabasePropery();
    dbm::SetStartupPhase(false);
}

void form(int n, int table, std::vector<std::array<int, 3>> fields) {
    auto& f = dbm::M().Form[n];
    f = {};
    f.Table = static_cast<std::uint8_t>(table);
    f.FieldCount = static_cast<std::uint8_t>(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        f.DataType[i + 1] = static_cast<std::uint8_t>(fields[i][0]);
        f.LookupField[i + 1] = static_cast<std::uint8_t>(fields[i][1]);
        f.UpdateAction[i + 1] = static_cast<std::uint8_t>(fields[i][2]);
    }
    dbm::M().Atf.AtfFormEnabled[n] = true;
}

// A fresh table "Stock" of kRows rows (Code text 12 key, Qty integer 9; K000000 holds 0, K000001
// holds 1, ...) in the SQLite file `file`, made the way the program makes it.
void makeTable(const std::filesystem::path& file) {
    const std::string connection = dbm::SqliteConnectionString(file);
    auto& a = dbm::M().Atf;
    a.ConnectionString = connection;
    dbm::G().DatabaseReady = true;
    a.AtfLookupCount = 1;
    a.AtfLookupEnabled[1] = true;
    a.AtfRFReadingForm = true;
    auto& l = dbm::M().Lookup[1];
    l.FieldCount = 2;
    l.KeyField = 1;
    l.FieldName = {"", "Code", "Qty"};
    l.FieldLength = {0, 12, 9};
    l.FieldType = {0, 0, 1};
    l.TableName = "Stock";
    l.SelectList = dbm::SelectSpec::everything();
    form(1, 1, {{1, 1, 1}, {2, 2, 1}});
    form(2, 1, {{1, 1, 1}, {2, 2, 2}});
    form(3, 1, {{1, 1, 1}, {2, 2, 1}});
    form(5, 4, {{1, 0, 0}});
    auto& db = dbm::OpenCurrentDatabase(connection);
    if (db.hasTable("Stock")) db.exec("DROP TABLE " + db.quote("Stock"));
    dbm::InDatabasetoCreateTable(1, "Stock");
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO `Stock` (`Code`, `Qty`) SELECT printf('K%06d', i), i FROM n")
                .arg(kRows - 1));
    dbm::CloseCurrentDatabase();
}

// Every update and insert answered "OK" is in the table: a key's Qty is its start value plus its
// answered updates, an inserted key holds Qty 1. Returns the faults found (empty when none).
std::string checkTable(const std::filesystem::path& file, Profile p) {
    if (p != Profile::Mix) return {};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open the table";
    }
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT `Qty` FROM `Stock` WHERE `Code` = ?", -1, &q, nullptr);
    long lost = 0, extra = 0, checked = 0;
    auto qtyOf = [&](const std::string& code, long long& qty) {
        sqlite3_reset(q);
        sqlite3_bind_text(q, 1, code.c_str(), static_cast<int>(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(q) != SQLITE_ROW) return false;
        qty = sqlite3_column_int64(q, 0);
        return true;
    };
    // Every key that was updated, and every key the run could have updated without an answer.
    for (const auto& [code, n] : answered.updates) {
        long long qty = 0;
        ++checked;
        if (!qtyOf(code, qty)) {
            ++lost;
            continue;
        }
        const long long want = std::atoll(code.c_str() + 1) + n;
        if (qty < want) ++lost;
        else if (qty > want) ++extra;
    }
    for (const auto& code : answered.inserts) {
        long long qty = 0;
        ++checked;
        if (!qtyOf(code, qty) || qty != 1) ++lost;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    std::fprintf(stderr, "table check: %ld keys checked (%zu updated, %zu inserted)\n", checked, answered.updates.size(),
                 answered.inserts.size());
    std::string faults;
    if (lost) faults += std::to_string(lost) + " answered writes missing";
    if (extra) faults += (faults.empty() ? "" : ", ") + std::to_string(extra) + " keys updated more often than answered";
    return faults;
}

// ---- the baseline ----

// peers::PlainServer's loop; per pass: run each request's statements (prepared once; the writes
// of the pass in one transaction, each in a savepoint) or write the RF Reading line; then one
// commit (or one fdatasync); then the replies.
class PlainServer : public peers::PlainServer {
public:
    // `file` empty: every request is answered at once with a fitting reply, no work.
    PlainServer(const std::filesystem::path& file, const std::filesystem::path& readings) : file_(file) {
        if (!readings.empty()) lines_ = ::open(readings.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        start();
    }
    ~PlainServer() override {
        stop();
        if (lines_ >= 0) ::close(lines_);
    }

private:
    enum Stmt { Find, Update, Insert, Begin, Commit, Savepoint, Release, Rollback, BeginRead, kStmts };
    bool run(Stmt s) {
        sqlite3_stmt* st = stmts_[s];
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    bool open() {
        if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        const char* sql[kStmts] = {
            // Names quoted as the program quotes them.
            "SELECT rowid, `Code`, `Qty` FROM `Stock` WHERE `Code` = ? ORDER BY rowid LIMIT 1",
            "UPDATE `Stock` SET `Qty` = ? WHERE rowid = ? AND `Code` IS ? AND `Qty` IS ?",
            "INSERT INTO `Stock` (`Code`, `Qty`) VALUES (?, ?)",
            "BEGIN IMMEDIATE",
            "COMMIT",
            "SAVEPOINT w",
            "RELEASE w",
            "ROLLBACK TO w",
            "BEGIN",
        };
        for (int i = 0; i < kStmts; ++i)
            if (sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i], nullptr) != SQLITE_OK) return false;
        return true;
    }
    std::string handle(bool& inTransaction, std::string_view req, bool& wroteLine) {
        if (!db_) {
            if (req[0] == 'Q') return "D11" + std::string(req.substr(3)) + ",0\r";
            return std::string(req.substr(0, 3)) + "OK\r";
        }
        if (req.size() >= 3 && req[0] == 'I' && req[1] == '4') {
            std::string line(req.substr(3));
            line += "\r\n";
            wroteLine = ::write(lines_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            return wroteLine ? std::string(req.substr(0, 3)) + "OK\r" : std::string();
        }
        const std::string body(req.substr(3));
        const std::size_t comma = body.find(',');
        const std::string k = body.substr(0, comma);
        const char head[4] = {req[0] == 'Q' ? 'D' : req[0], req[1], req[2], 0};
        if (req[0] != 'Q') {
            if (!inTransaction) {
                if (reading_) run(Commit);
                reading_ = false;
                inTransaction = run(Begin);
            }
            run(Savepoint);
        } else if (!inTransaction && !reading_) {
            reading_ = run(BeginRead);
        }
        sqlite3_stmt* f = stmts_[Find];
        sqlite3_bind_text(f, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        const bool found = sqlite3_step(f) == SQLITE_ROW;
        const sqlite3_int64 id = found ? sqlite3_column_int64(f, 0) : 0;
        const sqlite3_int64 qty = found ? sqlite3_column_int64(f, 2) : 0;
        std::string reply = head;
        if (req[0] == 'Q') {
            if (found) {
                reply.append(reinterpret_cast<const char*>(sqlite3_column_text(f, 1)), static_cast<std::size_t>(sqlite3_column_bytes(f, 1)));
                reply += ',';
                reply += std::to_string(qty);
            }
            sqlite3_reset(f);
            return reply + "\r";
        }
        sqlite3_reset(f);
        const sqlite3_int64 value = std::atoll(body.c_str() + comma + 1);
        bool ok = false;
        if (req[0] == 'U' && found) {
            sqlite3_stmt* u = stmts_[Update];
            sqlite3_bind_int64(u, 1, qty + value);
            sqlite3_bind_int64(u, 2, id);
            sqlite3_bind_text(u, 3, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int64(u, 4, qty);
            ok = run(Update) && sqlite3_changes(db_) == 1;
        } else if (req[0] == 'I' && !found) {
            sqlite3_stmt* i = stmts_[Insert];
            sqlite3_bind_text(i, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
            sqlite3_bind_int64(i, 2, value);
            ok = run(Insert);
        }
        if (!ok) run(Rollback);
        run(Release);
        return reply + (ok ? "OK\r" : "NG\r");
    }
    void begin() override {
        if (!file_.empty() && !open()) std::fprintf(stderr, "plain: cannot open %s: %s\n", file_.c_str(), sqlite3_errmsg(db_));
    }
    void end() override {
        for (sqlite3_stmt*& st : stmts_) sqlite3_finalize(st);
        if (db_) sqlite3_close(db_);
    }
    void record(int fd, std::string& out, std::string_view rec) override {
        const std::string_view req = rec.substr(0, rec.size() - 1);
        if (req.size() < 3) return;
        bool line = false;
        const std::string reply = handle(inTransaction_, req, line);
        wroteLines_ = wroteLines_ || line;
        if (req[0] != 'Q') writes_.emplace_back(fd, out.size());
        out += reply;
    }
    void endPass() override {
        bool ok = true;
        if (inTransaction_) ok = run(Commit);
        else if (reading_) run(Commit);
        reading_ = false;
        if (wroteLines_ && ::fdatasync(lines_) != 0) ok = false;
        if (!ok)
            for (const auto& [fd, at] : writes_) out(fd).replace(at + 3, 2, "NG");
        inTransaction_ = wroteLines_ = false;
        writes_.clear();
    }
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmts_[kStmts] = {};
    int lines_ = -1;
    bool inTransaction_ = false, wroteLines_ = false;
    bool reading_ = false;   // the pass's reads before its first write share one transaction
    std::vector<std::pair<int, std::size_t>> writes_;   // replies that wait for the commit
};

// ---- DataLoomcraft as the program runs it (the one place that uses its API) ----

// The program's own pieces (the controller on the real link, its main window shown through the Qt
// bridge, offscreen) with the template's files saved and read back, the table shown in the work
// area and Connect from the RF Link command. The calling thread is the window's: run() is its event
// loop, as the program's, until `done` is set.
class Program {
public:
    // Empty when it runs, else why not.
    std::string start(const std::filesystem::path& table) {
        auto& m = dbm::M();
        app_ = dbm::MakeApp("");
        auto& main = app_->controller;
        for (int i = 0; i < 1000 && main.loading(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        makeTable(table);
        m.RFReading.Directory = (scratch() / "user").string();
        m.RFReading.FileName = "Readings.txt";
        m.RFReading.FileMode = 0;
        main.SaveAllFileProperties();
        main.ConnectDatabase(false);
        auto& work = dbm::frmRFManager();
        if (work.FormLoaded && !work.shown() && work.rowCount() > 0) work.selectRow(0);
        if (!work.FormLoaded || !work.shown()) return "the work area does not show the table";
        dbm::G().WinsockSettingsLoaded = true;
        // No one reads a box here: a port that cannot be listened on is a notice, and its reason
        // comes from the server.
        dbm::UnattendedScope unattended;
        const int first = std::clamp(envInt("CORVANE_BENCH_PORT", 20000 + static_cast<int>((::getpid() + 5000) % 10000)), 1,
                                     32766 - kPortTries);
        std::string why = "none tried";
        int tries = 0;
        for (port_ = first; port_ < first + kPortTries; ++port_) {
            ++tries;
            m.Winsock = {static_cast<std::int16_t>(port_), static_cast<std::int16_t>(kTerminals)};
            main.mnuRFLinkConnect_Click();
            if (main.rfLinkVisible) break;
            dbm::Notices().take();
            const std::error_code error = app_->link.server().listenError();
            why = "port " + std::to_string(port_) + ": " + (error ? error.message() : std::string("not listened on"));
            // Taken by another program: the next one. Anything else would fail on every port.
            if (error != std::errc::address_in_use) break;
        }
        if (!main.rfLinkVisible)
            return "no port to listen on from " + std::to_string(first) + " (" + std::to_string(tries) + " tried; the last, " +
                   why + ")";
        auto& window = app_->window;
        auto tick = std::move(window.tmrRFManager.Tick);
        window.tmrRFManager.Tick = [this, tick = std::move(tick)] {
            ++ticks;
            tick();
        };
        window.sync();
        window.Show();
        QCoreApplication::processEvents();
        return {};
    }
    std::uint16_t port() const { return static_cast<std::uint16_t>(port_); }
    // The window's event loop while `load` runs on a thread of its own; its result. The loop is
    // woken once, when the load has ended: a timer looking for the end would add wakes of its own
    // to the window thread's CPU.
    template <typename Load>
    auto run(Load load) {
        QEventLoop loop;
        auto done = std::async(std::launch::async, [&] {
            auto r = load();
            QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
            return r;
        });
        loop.exec();
        return done.get();
    }
    void stop() {
        auto& main = app_->controller;
        main.mnuRFLinkDisconnect_Click();
        app_->link.CloseRFReadingFile();
        dbm::frmRFManager().Form_Unload();
        // The grid lets go of the rows before they go.
        app_->window.sync();
        app_->window.Hide();
        forms::qt::closeWindows();
        app_.reset();
        forms::resetInstances();
        dbm::CloseCurrentDatabase();
        // What the program told its user during the run (nothing, in a good one).
        for (const dbm::Notice& n : dbm::Notices().take()) std::fprintf(stderr, "notice: %s: %s\n", n.title.c_str(), n.text.c_str());
    }
    long long ticks = 0;

private:
    std::unique_ptr<dbm::DataLoomcraftApp> app_;
    int port_ = 0;
};

// ---- runs ----

peers::LoadOptions load(std::uint16_t port, Profile p) {
    peers::LoadOptions o;
    o.port = port;
    o.terminals = kTerminals;
    o.requestsEach = 1 << 30;
    o.duration = std::chrono::seconds(kSeconds);
    o.deadline = std::chrono::seconds(kSeconds + 30);
    o.sourceAddress = peers::loopbackSource;
    // Two threads: the generator's ceiling stays well above the bare server's rate.
    o.threads = 2;
    o.makeRequest = [p](int t, int r) { return requestOf(p, t, r); };
    o.checkReply = [p](int t, int r, std::string_view reply) { return replyFits(p, t, r, reply); };
    return o;
}

// ---- each run in processes of its own ----

// What one run found, as it crosses from a child process to its parent in lines of text: the
// load's result and, from the server's process, its CPU, the window's share and the table's check.
struct Outcome {
    peers::LoadResult load;
    double cpu = 0;        // the server process's CPU seconds over the run (all its threads)
    double share = -1;     // the window thread's share of it
    long long ticks = -1;  // the window's refresh timer
    std::string faults;    // answered writes not in the table
    std::string skip;      // why the run could not be made
};

// `o` and the answered writes, as text.
std::string toText(const Outcome& o) {
    const peers::LoadResult& r = o.load;
    std::string out;
    out += "connected " + std::to_string(r.connected) + "\n";
    out += "ok " + std::to_string(r.okReplies) + "\n";
    out += "other " + std::to_string(r.otherReplies) + "\n";
    out += "unanswered " + std::to_string(r.unanswered) + "\n";
    out += "elapsed " + std::to_string(r.elapsed.count()) + "\n";
    char figures[96];
    std::snprintf(figures, sizeof figures, "cpu %.9g\nshare %.9g\nticks %lld\n", o.cpu, o.share, o.ticks);
    out += figures;
    for (const std::string& e : r.errors) out += "error " + e + "\n";
    if (!o.faults.empty()) out += "faults " + o.faults + "\n";
    if (!o.skip.empty()) out += "skip " + o.skip + "\n";
    for (const auto& [code, n] : answered.updates) out += "update " + code + " " + std::to_string(n) + "\n";
    for (const auto& code : answered.inserts) out += "insert " + code + "\n";
    out += "latencies";
    for (std::uint32_t l : r.latenciesUs) out += " " + std::to_string(l);
    out += "\n";
    return out;
}

// The outcome `text` holds; its answered writes go to `answered`.
Outcome fromText(const std::string& text) {
    Outcome o;
    peers::LoadResult& r = o.load;
    std::istringstream in(text);
    std::string word;
    auto rest = [&in] {
        std::string s;
        std::getline(in, s);
        return s.empty() ? s : s.substr(1);
    };
    std::lock_guard lock(answered.mutex);
    while (in >> word) {
        if (word == "connected") in >> r.connected;
        else if (word == "ok") in >> r.okReplies;
        else if (word == "other") in >> r.otherReplies;
        else if (word == "unanswered") in >> r.unanswered;
        else if (word == "elapsed") {
            long long ns = 0;
            in >> ns;
            r.elapsed = std::chrono::nanoseconds(ns);
        } else if (word == "cpu") in >> o.cpu;
        else if (word == "share") in >> o.share;
        else if (word == "ticks") in >> o.ticks;
        else if (word == "error") r.errors.push_back(rest());
        else if (word == "faults") o.faults = rest();
        else if (word == "skip") o.skip = rest();
        else if (word == "update") {
            std::string code;
            long n = 0;
            in >> code >> n;
            answered.updates[code] += n;
        } else if (word == "insert") {
            std::string code;
            in >> code;
            answered.inserts.push_back(code);
        } else if (word == "latencies") {
            std::istringstream ls(rest());
            for (std::uint32_t l; ls >> l;) r.latenciesUs.push_back(l);
        }
    }
    return o;
}

// This program started again with `args`; what it wrote to its standard output, or nothing when
// it could not be started or did not end well.
std::optional<std::string> runSelf(std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // By its own name rather than /proc/self/exe, which a tool that runs this program (callgrind)
    // cannot start.
    std::error_code ec;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec || self.empty()) self = "/proc/self/exe";
    args.insert(args.begin(), self);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    if (spawned != 0) return std::nullopt;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

Outcome runOutside(std::vector<std::string> args, const char* what) {
    if (auto text = runSelf(std::move(args))) return fromText(*text);
    Outcome o;
    o.load.errors.push_back(std::string("the ") + what + " process failed");
    return o;
}

// The terminals: the load on `port`, its answered writes in `answered`.
peers::LoadResult runLoadOutside(std::uint16_t port, Profile p) {
    return runOutside({"--load", std::to_string(port), name(p)}, "load").load;
}

// CPU seconds of this process (every thread: the server's, the window's) so far.
double processCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One run of the program, in this process: its window on this thread.
Outcome serveProgram(Profile p) {
    Outcome o;
    setUpWorld();
    {
        Program program;
        if (const std::string why = program.start(dbm::G().paths.DbfMdbPath); !why.empty()) {
            o.skip = why;
            return o;
        }
        // This thread is the window's event loop.
        const double cpu0 = threadCpuSeconds(), all0 = processCpuSeconds();
        o.load = program.run([&] { return runLoadOutside(program.port(), p); });
        const double window = threadCpuSeconds() - cpu0;
        o.cpu = processCpuSeconds() - all0;
        o.share = o.cpu > 0 ? window / o.cpu : 0;
        o.ticks = program.ticks;
        program.stop();
    }
    o.faults = checkTable(dbm::G().paths.DbfMdbPath, p);
    return o;
}

// One run of the bare server, in this process; without a table (`work` false) it answers at once.
Outcome servePlain(Profile p, bool work) {
    Outcome o;
    std::filesystem::path file, readings;
    if (work) {
        setUpWorld();
        file = scratch() / "user" / "Plain.db";
        readings = scratch() / "user" / "Plain.txt";
        makeTable(file);
    }
    {
        PlainServer server(file, readings);
        const double all0 = processCpuSeconds();
        o.load = runLoadOutside(server.port(), p);
        o.cpu = processCpuSeconds() - all0;
    }
    if (work) o.faults = checkTable(file, p);
    return o;
}

// The child that runs one server for one run (`--serve <server> <profile>`); what it found goes to
// its standard output. A person can run it alone (under a profiler, say).
int runServerChild(int argc, char** argv, std::string_view server, Profile p) {
    Outcome o;
    if (server == "dataloomcraft") {
        // The program's window, shown as the program shows it, on a screen of its own.
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        forms::qt::QtServices services;
        forms::qt::QtDesktop desktop;
        forms::SetWaitPump([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        o = serveProgram(p);
        dbm::CloseCurrentDatabase();
    } else if (server == "plain" || server == "generator") {
        o = servePlain(p, server == "plain");
    } else {
        return 2;
    }
    // The writes were checked here; the parent needs only the figures.
    answered.clear();
    const std::string out = toText(o);
    std::error_code ec;
    std::filesystem::remove_all(scratch(), ec);
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

struct Figures {
    double perSecond = 0;
    std::uint32_t p50 = 0, p99 = 0, max = 0;
    long bad = 0;
    double windowShare = -1;    // the window thread's share of the process's CPU
    double cpuPerRequest = 0;   // the server process's CPU (all its threads) per answered request, µs
};
std::map<std::string, std::vector<Figures>> figures;   // "<profile> <server>": one per round

// A run that could not be made or did not get its replies: the program says so in its exit status.
bool anyRunFailed = false;

void failRun(benchmark::State& state, const char* why) {
    anyRunFailed = true;
    state.SkipWithError(why);
}

void record(benchmark::State& state, const std::string& label, const Outcome& o) {
    const peers::LoadResult& r = o.load;
    Figures f{r.perSecond(), r.latencyAt(0.5), r.latencyAt(0.99), r.latenciesUs.empty() ? 0 : r.latenciesUs.back(),
              r.otherReplies + r.unanswered, o.share,
              r.okReplies > 0 ? o.cpu * 1e6 / static_cast<double>(r.okReplies) : 0};
    figures[label].push_back(f);
    state.counters["req/s"] = f.perSecond;
    state.counters["p50_us"] = f.p50;
    state.counters["p99_us"] = f.p99;
    state.counters["max_us"] = f.max;
    if (o.share >= 0) state.counters["window_cpu_share"] = o.share;
    if (o.ticks >= 0) state.counters["timer_ticks"] = static_cast<double>(o.ticks);
    if (f.cpuPerRequest > 0) state.counters["cpu_us_per_req"] = f.cpuPerRequest;
    for (std::size_t i = 0; i < r.errors.size() && i < 5; ++i) std::fprintf(stderr, "load: %s\n", r.errors[i].c_str());
    if (f.bad)
        std::fprintf(stderr, "%s: %ld replies that did not fit, %ld requests unanswered\n", label.c_str(), r.otherReplies,
                     r.unanswered);
    if (!o.faults.empty()) std::fprintf(stderr, "%s: %s\n", label.c_str(), o.faults.c_str());
    if (r.connected != kTerminals || f.bad) failRun(state, "not every request got a fitting reply");
    else if (!o.faults.empty()) failRun(state, "answered writes are not in the table");
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
}

// Every run starts a process for its server, which starts one for the terminals: no server
// meets what another's run left in its process (its heap, its caches, the window's threads).
void BM_Server(benchmark::State& state, const std::string& server, Profile p) {
    for (auto _ : state) {
        const Outcome o = runOutside({"--serve", server, name(p)}, "server");
        if (!o.skip.empty()) {
            std::fprintf(stderr, "%s %s: %s\n", server.c_str(), name(p), o.skip.c_str());
            failRun(state, o.skip.c_str());
            break;
        }
        record(state, server == "generator" ? server : std::string(name(p)) + " " + server, o);
    }
}

void registerAll() {
    auto add = [](const std::string& title, const std::string& server, Profile p) {
        benchmark::RegisterBenchmark(title.c_str(), BM_Server, server, p)
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    add("generator_ceiling", "generator", Profile::Mix);
    for (Profile p : {Profile::Mix, Profile::Queries, Profile::RFReading})
        for (int round = 1; round <= kRounds; ++round) {
            const std::string suffix = std::string(name(p)) + "/round:" + std::to_string(round);
            // Which server goes first changes from round to round: the one that runs second would
            // otherwise always meet what the first left behind (the disk's queue, the caches).
            for (const char* server : round % 2 ? std::array{"plain", "dataloomcraft"} : std::array{"dataloomcraft", "plain"})
                add(std::string(server) + "/" + suffix, server, p);
        }
}

// The 1, 5 and 15 minute load averages, as the system gives them.
std::string loadAverage() {
    std::string text;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, f)) text = line;
        std::fclose(f);
    }
    std::istringstream in(text);
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 8192) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    if (argc == 4 && (std::string_view(argv[1]) == "--load" || std::string_view(argv[1]) == "--serve")) {
        for (Profile p : {Profile::Mix, Profile::Queries, Profile::RFReading}) {
            if (std::string_view(argv[3]) != name(p)) continue;
            if (std::string_view(argv[1]) == "--serve") return runServerChild(argc, argv, argv[2], p);
            Outcome o;
            o.load = peers::runLoad(load(static_cast<std::uint16_t>(std::atoi(argv[2])), p));
            const std::string out = toText(o);
            return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
        }
        return 2;
    }
    registerAll();
    benchmark::Initialize(&argc, argv);
    // The machine's load is part of the figures: the ratios hold for the load they were taken at.
    const std::string loadBefore = loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "\n%d terminals on 127.0.0.2 up, closed loop for %d s, %d-row SQLite table, %u cores; load average %s before, %s after\n",
                 kTerminals, kSeconds, kRows, std::thread::hardware_concurrency(), loadBefore.c_str(), loadAverage().c_str());
    std::fprintf(stderr, "%-28s %10s %8s %8s %8s %10s %8s\n", "", "req/s", "p50 us", "p99 us", "max us", "cpu us/req", "window");
    for (const auto& [label, runs] : figures)
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Figures& f = runs[i];
            const std::string line = runs.size() > 1 ? label + " #" + std::to_string(i + 1) : label;
            std::fprintf(stderr, "%-28s %10.0f %8u %8u %8u %10.1f", line.c_str(), f.perSecond, f.p50, f.p99, f.max, f.cpuPerRequest);
            if (f.windowShare >= 0) std::fprintf(stderr, " %8.3f", f.windowShare);
            std::fprintf(stderr, "%s\n", f.bad ? "  (bad replies)" : "");
        }
    const auto g = figures.find("generator");
    for (Profile p : {Profile::Mix, Profile::Queries, Profile::RFReading}) {
        const std::string base = name(p);
        const auto d = figures.find(base + " dataloomcraft"), b = figures.find(base + " plain");
        if (d == figures.end() || b == figures.end()) continue;
        // Each round's program run against the bare server's run of the same round.
        std::vector<double> rates, p99s, baseRates, cpus, shares;
        std::string each;
        for (std::size_t i = 0; i < d->second.size() && i < b->second.size(); ++i) {
            const Figures &x = d->second[i], &y = b->second[i];
            if (y.perSecond <= 0 || y.p99 == 0) continue;
            rates.push_back(x.perSecond / y.perSecond);
            p99s.push_back(static_cast<double>(x.p99) / y.p99);
            if (y.cpuPerRequest > 0) cpus.push_back(x.cpuPerRequest / y.cpuPerRequest);
            baseRates.push_back(y.perSecond);
            if (x.windowShare >= 0) shares.push_back(x.windowShare);
            char one[16];
            std::snprintf(one, sizeof one, " %.2f", rates.back());
            each += one;
        }
        if (rates.empty()) continue;
        std::fprintf(stderr, "ratio %-10s %.2f of the baseline's req/s (median of%s); p99 %.2f x the baseline's", base.c_str(),
                    median(rates), each.c_str(), median(p99s));
        if (!cpus.empty()) std::fprintf(stderr, "; CPU per request %.2f x the baseline's", median(cpus));
        if (!shares.empty()) std::fprintf(stderr, "; window thread %.3f of the process's CPU", median(shares));
        if (g != figures.end() && !g->second.empty())
            std::fprintf(stderr, "; generator ceiling %.1f x the baseline", g->second.front().perSecond / median(baseRates));
        std::fprintf(stderr, "\n");
    }
    if (anyRunFailed) std::fprintf(stderr, "Not every run could be made or got fitting replies (see above).\n");
    return anyRunFailed ? 1 : 0;
}
