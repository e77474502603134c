// Requests per second and latency of DataLoomcraft's terminal server with 100 terminals on
// 127.0.0.2 to 127.0.0.101, closed loop for a fixed time, on a 10,000-row table, beside a plain
// epoll line server of our own doing the same SQL work with the same durability (WAL with
// synchronous=FULL, the updates and inserts of one pass in one transaction, RF Reading lines synced
// once per pass). Profiles: queries only; queries, adds and inserts; RF Reading records. Both
// servers run on SQLite and, where a PostgreSQL cluster can be started here, on PostgreSQL. One
// more run, the plain server answering at once without any work, shows how fast the load
// generator can go. The "controller" runs put the same server behind the main window's controller:
// the template's files saved and read back, the table shown in the work area, Connect from the RF
// Link command, the link's events handed to the controller and the refresh timer firing as the
// window's timer would. Not a test: the goal (at least 0.8 of the baseline's requests per second, p99
// under 10 ms) is read from the output.
//
//   dbm_server_bench       CORVANE_BENCH_SECONDS (5), CORVANE_BENCH_TERMINALS (100)
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include <unistd.h>
#include <unordered_map>

#include "dbmanager/core/globals.h"
#include "dbmanager/core/startup.h"
#include "dbmanager/model/settings.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/database.h"
#include "dbmanager/tables/tests/PgCluster.h"
#include "dbmanager/terminals/service.h"
#include "dbmanager/window/main_controller.h"
#include "dbmanager/window/server_link.h"
#include "dbmanager/window/work_area.h"
#include "tests/peers/load_generator.h"

namespace {

using namespace std::chrono_literals;

// An unset or empty variable gives the fallback; text that does not start with a number gives 0,
// as atoi does.
int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

const int kSeconds = envInt("CORVANE_BENCH_SECONDS", 5);
const int kTerminals = std::clamp(envInt("CORVANE_BENCH_TERMINALS", 100), 1, 100);
constexpr int kRows = 10000;

enum class Profile { Queries, Mix, RFReading };
const char* name(Profile p) { return p == Profile::Queries ? "queries" : p == Profile::Mix ? "mix" : "rfreading"; }

// Terminals start 100 rows apart and step by 7, which shares no factor with 10,000, so a terminal
// passes through every row before it repeats one. Terminal 3 in round 5 asks for row 335,
// "K00335". The remainder keeps the key within the rows makeTable inserts.
std::string key(int t, int r) {
    char b[16];
    std::snprintf(b, sizeof b, "K%05d", (t * 100 + r * 7) % kRows);
    return b;
}

// Builds the request from terminal and round alone, with no random part, so that replyFits can
// build the same one again to judge the reply. A request is a kind letter, two digits, the body
// and a CR.
std::string requestOf(Profile p, int t, int r) {
    if (p == Profile::Queries) return "Q11" + key(t, r) + "\r";
    if (p == Profile::RFReading) return "I45" + peers::loadReading(t, r, 20) + "\r";
    // Of four rounds two are queries, one is an add and one an insert, so half of the mixed load
    // writes.
    switch (r % 4) {
    case 0:
    case 1: return "Q11" + key(t, r) + "\r";
    case 2: return "U12" + key(t, r) + ",1\r";
    // The underscore keeps new codes apart: terminal 1 in round 23 gives N1_23 and terminal 12 in
    // round 3 gives N12_3. The leading N keeps them clear of the K keys, so an insert is not
    // refused as a duplicate.
    default: return "I13N" + std::to_string(t) + "_" + std::to_string(r) + ",1\r";
    }
}

// The reply's shape: the right kind, and OK where one is due.
bool replyFits(Profile p, int t, int r, std::string_view reply) {
    const std::string req = requestOf(p, t, r);
    // "D11" and the six-character key fill the first 9 characters, the comma is at index 9, and at
    // least one character must stand between it and the CR. The quantity itself is not compared,
    // because the adds of other terminals change it.
    if (req[0] == 'Q') return reply.substr(0, 9) == "D11" + key(t, r) && reply.size() > 10 && reply[9] == ',' && reply.back() == '\r';
    // A write is answered with its own first three characters and OK, so "U12K00335,1" expects
    // "U12OK".
    return reply == req.substr(0, 3) + "OK\r";
}

// ---- the world: folders, texts, the model and the table ----

std::filesystem::path scratch() {
    // Made on the first call and kept for the whole process. The process id in the name keeps two
    // benchmarks running at once out of each other's files; main removes the folder at the end.
    static const auto dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("corvane-dbm-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d / "program");
        std::filesystem::create_directories(d / "user");
        return d;
    }();
    return dir;
}

// Puts globals and model back to their starting state before a run, so that settings from one
// profile or server do not carry over into the next. The folders and the text file are in place
// before the start-up calls.
void setUpWorld() {
    ::setenv("CORVANE_PROGRAM_DIR", (scratch() / "program").c_str(), 1);
    ::setenv("CORVANE_USER_DIR", (scratch() / "user").c_str(), 1);
    std::string texts;
    // Each line is a number and its quoted text, such as 173 "T173", so every text the program can
    // ask for exists.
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

// Each triple is data type, lookup field and update action. The model's arrays count from 1, so
// entry 0 of the vector goes to index 1.
void form(int n, int table, std::vector<std::array<int, 3>> fields) {
    auto& f = dbm::M().Form[n];
    f = {};
    f.Table = static_cast<std::uint8_t>(table);
    f.FieldCount = static_cast<std::uint8_t>(fields.size());
    // f was cleared above, so entries beyond these fields hold no values from an earlier run.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        f.DataType[i + 1] = static_cast<std::uint8_t>(fields[i][0]);
        f.LookupField[i + 1] = static_cast<std::uint8_t>(fields[i][1]);
        f.UpdateAction[i + 1] = static_cast<std::uint8_t>(fields[i][2]);
    }
    dbm::M().Atf.AtfFormEnabled[n] = true;
}

// A fresh 10,000-row table "Stock" (Code text 8 key, Qty integer 9) behind `connection`.
void makeTable(const std::string& connection) {
    auto& a = dbm::M().Atf;
    a.ConnectionString = connection;
    dbm::G().DatabaseReady = true;
    a.AtfLookupCount = 1;
    a.AtfLookupEnabled[1] = true;
    a.AtfRFReadingForm = true;
    auto& l = dbm::M().Lookup[1];
    l.FieldCount = 2;
    l.KeyField = 1;
    // Index 0 is a placeholder in all three lists, because fields count from 1.
    l.FieldName = {"", "Code", "Qty"};
    l.FieldLength = {0, 8, 9};
    l.FieldType = {0, 0, 1};
    l.TableName = "Stock";
    l.SelectList = dbm::SelectSpec::everything();
    // The digits in requestOf name a table and a form set up here: Q11, U12 and I13 use table 1
    // with forms 1, 2 and 3, and I45 goes with form 5 on table 4. Form 2 differs from the other
    // two only in the action for Qty, where the baseline adds the value to the stored quantity.
    form(1, 1, {{1, 1, 1}, {2, 2, 1}});
    form(2, 1, {{1, 1, 1}, {2, 2, 2}});
    form(3, 1, {{1, 1, 1}, {2, 2, 1}});
    form(5, 4, {{1, 0, 0}});
    auto& db = dbm::OpenCurrentDatabase(connection);
    // The database outlives a single run, and the mixed profile leaves changed quantities and new
    // rows in it. Starting from a new table gives each server the same 10,000 rows.
    if (db.hasTable("Stock")) db.exec("DROP TABLE \"Stock\"");
    dbm::InDatabasetoCreateTable(1, "Stock");
    // One transaction for all the rows; committed one by one, 10,000 inserts would take far longer
    // than the run they prepare.
    db.begin();
    for (int i = 0; i < kRows; ++i) {
        char k[16];
        std::snprintf(k, sizeof k, "K%05d", i);
        db.exec("INSERT INTO \"Stock\" (\"Code\", \"Qty\") VALUES (?, ?)", {QString(k), i});
    }
    db.commit();
    // The set-up connection is closed here, so that it does not stay open beside the one a server
    // uses during its run.
    dbm::CloseCurrentDatabase();
}

// ---- the baseline ----

// One epoll loop; per pass over the ready sockets: receive, cut at CR, run the request's SQL (the
// writes in one transaction for the pass) or write the RF Reading line; then one commit, one
// fdatasync; then the replies.
class PlainServer {
public:
    // `connection` empty: every request is answered at once with a fitting reply, no work.
    PlainServer(const std::string& connection, const std::string& file) : connection_(connection) {
        // Truncated on opening, so each run appends to an empty file. With an empty name file_
        // stays -1 and the destructor leaves it alone.
        if (!file.empty()) file_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // The port is left at 0, so the system picks a free one. getsockname reads it back below,
        // and port() hands it to the load generator.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 128);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        add(listen_);
        // Started last, because the loop uses the listening socket and the epoll descriptor from
        // its first pass on.
        thread_ = std::thread([this] { loop(); });
    }
    ~PlainServer() {
        // The loop looks at the flag at least every 20 ms, even without traffic. The descriptors
        // may be closed only after the join, since until then the loop still uses them.
        stop_ = true;
        thread_.join();
        for (auto& [fd, c] : conns_) ::close(fd);
        ::close(ep_);
        ::close(listen_);
        if (file_ >= 0) ::close(file_);
    }
    std::uint16_t port() const { return port_; }

private:
    // `in` keeps an unfinished request until its CR arrives; `out` gathers the replies of one
    // pass, which leave only after the commit.
    struct Conn {
        std::string in, out;
    };
    void add(int fd) {
        epoll_event ev{};
        // Level-triggered: data that one recv does not take is reported again on the next pass, so
        // the loop need not read a socket until it is empty.
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
    }
    // Answers one request without its CR; the caller has made sure that it has at least three
    // characters. inTransaction is shared by all requests of a pass, so the first write opens the
    // transaction and later ones join it.
    std::string handle(QSqlDatabase& db, bool& inTransaction, std::string_view req, bool& wroteLine) {
        if (connection_.empty()) {
            // "Q11K00335" becomes "D11K00335,0" with a CR, just enough for replyFits to accept it,
            // so the generator's own checking is part of the ceiling it measures.
            if (req[0] == 'Q') return "D11" + std::string(req.substr(3)) + ",0\r";
            return std::string(req.substr(0, 3)) + "OK\r";
        }
        if (req.size() >= 3 && req[0] == 'I' && req[1] == '4') {
            std::string line(req.substr(3));
            line += "\r\n";
            wroteLine = ::write(file_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            return wroteLine ? std::string(req.substr(0, 3)) + "OK\r" : std::string();
        }
        const std::string body(req.substr(3));
        // A query has no comma. find then returns npos and substr takes the whole body as the key;
        // "K00335,1" gives the key K00335 and, further down, the value 1.
        const std::size_t comma = body.find(',');
        const QString k = QString::fromStdString(body.substr(0, comma));
        // The row's own identifier on each engine. Ordering by it with LIMIT 1 settles which row
        // is meant if a code occurs twice, and the update then addresses that row alone.
        const QString id = db.driverName() == "QSQLITE" ? "rowid" : "ctid";
        QSqlQuery q(db);
        q.prepare("SELECT " + id + ", \"Code\", \"Qty\" FROM \"Stock\" WHERE \"Code\" = ? ORDER BY " + id + " LIMIT 1");
        q.addBindValue(k);
        q.exec();
        const bool found = q.next();
        if (req[0] == 'Q') return "D11" + (found ? q.value(1).toString().toStdString() + "," + q.value(2).toString().toStdString() : "") + "\r";
        // Opened only when the first add or insert of the pass comes, so a pass of queries alone
        // has nothing to commit and no sync to wait for.
        if (!inTransaction) inTransaction = db.transaction();
        const qlonglong value = std::atoll(body.substr(comma + 1).c_str());
        QSqlQuery w(db);
        if (req[0] == 'U') {
            if (!found) return "U12NG\r";
            w.prepare("UPDATE \"Stock\" SET \"Qty\" = ? WHERE " + id + " = ? AND \"Qty\" = ?");
            w.addBindValue(q.value(2).toLongLong() + value);
            w.addBindValue(q.value(0));
            w.addBindValue(q.value(2));
            return w.exec() ? "U12OK\r" : "U12NG\r";
        }
        // The code is the key, so an insert for one that exists is refused and changes nothing.
        if (found) return "I13NG\r";
        w.prepare("INSERT INTO \"Stock\" (\"Code\", \"Qty\") VALUES (?, ?)");
        w.addBindValue(k);
        w.addBindValue(value);
        return w.exec() ? "I13OK\r" : "I13NG\r";
    }
    void loop() {
        // The connection is made inside the thread because Qt allows a database connection to be
        // used only from the thread that created it.
        QSqlDatabase db;
        if (!connection_.empty()) {
            const auto spec = dbm::ParseConnectionString(connection_);
            db = QSqlDatabase::addDatabase(spec->engine == dbm::Engine::SQLite ? "QSQLITE" : "QPSQL", "plain");
            if (spec->engine == dbm::Engine::SQLite) {
                db.setDatabaseName(QString::fromStdString(spec->dataSource));
            } else {
                db.setHostName(QString::fromStdString(spec->host));
                db.setPort(spec->port);
                db.setDatabaseName(QString::fromStdString(spec->database));
                db.setUserName(QString::fromStdString(spec->user));
            }
            db.open();
            if (spec->engine == dbm::Engine::SQLite) {
                QSqlQuery(db).exec("PRAGMA journal_mode=WAL");
                QSqlQuery(db).exec("PRAGMA synchronous=FULL");
            }
        }
        std::vector<epoll_event> ready(1024);
        std::vector<int> answered;
        char buf[4096];
        while (!stop_) {
            // Returns after 20 ms without events so that stop_ is looked at. On an error n is -1,
            // the loop over events does not run, and the pass ends with nothing to send.
            const int n = ::epoll_wait(ep_, ready.data(), static_cast<int>(ready.size()), 20);
            bool inTransaction = false, lines = false;
            std::vector<std::pair<int, std::size_t>> writes;   // replies that wait for the commit
            for (int k = 0; k < n; ++k) {
                const int fd = ready[static_cast<std::size_t>(k)].data.fd;
                if (fd == listen_) {
                    int c;
                    // One event may stand for several waiting connections. The listening socket
                    // does not block, so accepting goes on until none is left.
                    while ((c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
                        const int one = 1;
                        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        conns_[c];
                        add(c);
                    }
                    continue;
                }
                Conn& c = conns_[fd];
                const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
                // 0 means that the terminal closed the connection and EAGAIN only that nothing is
                // there yet; any other error drops the connection with its unfinished input.
                if (got <= 0) {
                    if (got < 0 && errno == EAGAIN) continue;
                    ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
                    ::close(fd);
                    conns_.erase(fd);
                    continue;
                }
                c.in.append(buf, static_cast<std::size_t>(got));
                std::size_t cr;
                // One read can bring several requests or only part of one. Each complete one is
                // answered in order, and the rest stays in c.in for the next read.
                while ((cr = c.in.find('\r')) != std::string::npos) {
                    const std::string req = c.in.substr(0, cr);
                    c.in.erase(0, cr + 1);
                    // Too short to hold the kind and its two digits, which handle reads without
                    // checking again, so it is dropped without a reply.
                    if (req.size() < 3) continue;
                    bool line = false;
                    const std::string reply = handle(db, inTransaction, req, line);
                    lines = lines || line;
                    // The connection is noted when its first reply of the pass is added, so
                    // several requests in one read still lead to one send.
                    if (c.out.empty()) answered.push_back(fd);
                    // Remembers where this reply starts in the output, since the outcome of a
                    // write is known only after the commit.
                    if (req[0] != 'Q') writes.emplace_back(fd, c.out.size());
                    c.out += reply;
                }
            }
            // The replies are sent only after this point, so an OK never leaves before its write
            // is durable. If the commit or the sync fails, the two characters after the
            // three-character prefix are overwritten: "U12OK" becomes "U12NG". The length stays
            // the same, so the remembered positions of later replies still hold.
            bool ok = true;
            if (inTransaction) ok = db.commit();
            if (lines && ::fdatasync(file_) != 0) ok = false;
            if (!ok)
                for (const auto& [fd, at] : writes) conns_[fd].out.replace(at + 3, 2, "NG");
            for (int fd : answered) {
                Conn& c = conns_[fd];
                (void)!::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                c.out.clear();
            }
            answered.clear();
        }
        if (db.isValid()) db.close();
        // Qt expects no handle to a connection to be left when it is removed, so the local one is
        // emptied first. The name "plain" is then free for the next server.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("plain");
    }
    std::string connection_;
    int file_ = -1, listen_ = -1, ep_ = -1;
    std::uint16_t port_ = 0;
    std::unordered_map<int, Conn> conns_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// ---- runs ----

peers::LoadOptions load(std::uint16_t port, Profile p) {
    peers::LoadOptions o;
    o.port = port;
    o.terminals = kTerminals;
    // More requests than a run can reach, so that the duration ends it. The deadline of 30 seconds
    // beyond that is for a server that stops answering.
    o.requestsEach = 1 << 30;
    o.duration = std::chrono::seconds(kSeconds);
    o.deadline = std::chrono::seconds(kSeconds + 30);
    o.sourceAddress = peers::loopbackSource;
    o.makeRequest = [p](int t, int r) { return requestOf(p, t, r); };
    // Checks each reply against the request rebuilt from the same terminal and round, so no list
    // of sent requests has to be kept.
    o.checkReply = [p](int t, int r, std::string_view reply) { return replyFits(p, t, r, reply); };
    return o;
}

// The latencies are in microseconds; the output turns p99 into milliseconds only in the ratio
// lines.
struct Figures {
    double perSecond = 0;
    std::uint32_t p50 = 0, p99 = 0, max = 0;
    long bad = 0;
};
std::map<std::string, Figures> figures;   // "<engine> <profile> <server>"

void record(benchmark::State& state, const std::string& label, const peers::LoadResult& r) {
    // Taking the last latency as the largest relies on the list being in ascending order; a run
    // without any reply gives 0.
    Figures f{r.perSecond(), r.latencyAt(0.5), r.latencyAt(0.99), r.latenciesUs.empty() ? 0 : r.latenciesUs.back(),
              r.otherReplies + r.unanswered};
    figures[label] = f;
    state.counters["req/s"] = f.perSecond;
    state.counters["p50_us"] = f.p50;
    state.counters["p99_us"] = f.p99;
    state.counters["max_us"] = f.max;
    for (std::size_t i = 0; i < r.errors.size() && i < 5; ++i) std::fprintf(stderr, "load: %s\n", r.errors[i].c_str());
    // The figures were stored before this check, so a failed run still appears in the final table,
    // marked as having bad replies if there were any.
    if (r.connected != kTerminals || f.bad) state.SkipWithError("not every request got a fitting reply");
    // Reports the time the load itself took. Creating the table and starting the server stay out
    // of it because the benchmarks are registered with manual time.
    state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
}

// Gives an empty string where no PostgreSQL cluster can be had, which the benchmarks turn into a
// skipped run.
std::string connectionOf(dbm::Engine engine) {
    if (engine == dbm::Engine::SQLite) return dbm::SqliteConnectionString(scratch() / "user" / "Bench.db");
    auto& pg = dbm::test::PgCluster::instance();
    if (!pg.available()) return {};
    // Runs once per process, so all PostgreSQL runs share one database. It is created through the
    // existing "postgres" database, since a new one can only be made from a connection to another.
    static std::string connection = [&] {
        dbm::ConnectionSpec admin{dbm::Engine::PostgreSQL, "", pg.socketDir(), "postgres", pg.superuser(), pg.port()};
        dbm::Database a;
        a.open(admin);
        dbm::ConnectionSpec mine = admin;
        mine.database = pg.newDatabaseName();
        a.exec(QStringLiteral("CREATE DATABASE ") + a.quote(mine.database));
        return dbm::PostgresConnectionString(mine);
    }();
    return connection;
}

void BM_DataLoomcraft(benchmark::State& state, dbm::Engine engine, Profile p) {
    const std::string connection = connectionOf(engine);
    if (connection.empty()) {
        state.SkipWithError("no PostgreSQL cluster here");
        return;
    }
    for (auto _ : state) {
        setUpWorld();
        makeTable(connection);
        dbm::RFReadingSettingsRecord s;
        s.Directory = (scratch() / "user").string();
        s.FileName = "Readings.txt";
        s.FileMode = 0;
        dbm::RFReading rf;
        rf.configure(s, dbm::RFReadingTemplate::FromModel());
        rf.CreateRFReadingFile(dbm::ErrorOrigin::Notice);
        rf.Start(dbm::ErrorOrigin::Notice);
        dbm::DbmTerminalService service(rf);
        service.setWorkAreaOpen(true);
        peers::LoadResult r;
        {
            dbm::TerminalServer server(service);
            // Starts from a port between 20000 and 29999 taken from the process id, so that two
            // benchmarks at once seldom try the same one. Connect is tried on the next port until
            // it succeeds.
            int port = 20000 + static_cast<int>(::getpid() % 10000);
            while (!server.Connect(port, kTerminals, dbm::ErrorOrigin::Notice) && port < 32766) ++port;
            // The load runs on its own thread; this one drains the link events as the window would.
            auto done = std::async(std::launch::async, [&] { return peers::runLoad(load(static_cast<std::uint16_t>(port), p)); });
            while (done.wait_for(5ms) != std::future_status::ready) server.poll();
            // get() waits for the load thread and passes on an exception from it. Only then is the
            // server disconnected, so no terminal is cut off in the middle of a run.
            r = done.get();
            server.Disconnect();
        }
        rf.Stop();
        // Empties the notices gathered during the run, so they do not pile up over the profiles.
        dbm::Notices().take();
        record(state, std::string(engine == dbm::Engine::SQLite ? "SQLite" : "PostgreSQL") + " " + name(p) + " dataloomcraft", r);
    }
}

// The controller's dialogs: none is expected during the run.
struct NoDialogs : dbm::DialogHost {
    // If a password were asked for after all, the answer would be a refusal and not a wait for
    // input.
    void frmPassword() override { dbm::G().PasswordAccepted = false; }
    void frmPreferences() override {}
    void frmRFReading(bool) override {}
    void frmWinsockProperties() override {}
    int DataLinkProperties() override { return 0; }
    void frmMapLookupFile() override {}
    void recordDialog(dbm::RecordCommand) override {}
    void SaveDatabaseAs() override {}
    void frmPrintAdoDB() override {}
    void frmAtfFileProperties() override {}
    void frmAbout() override {}
};

// SQLite only: the program's own database file is SQLite.
void BM_Controller(benchmark::State& state, dbm::Engine engine, Profile p) {
    const std::string connection = connectionOf(engine);
    if (connection.empty()) {
        state.SkipWithError("no PostgreSQL cluster here");
        return;
    }
    for (auto _ : state) {
        setUpWorld();
        auto& m = dbm::M();
        // Shifted by 5000 against BM_DataLoomcraft, so the two do not start on the same port:
        // process 1234 gives 21234 there and 26234 here.
        int port = 20000 + static_cast<int>((::getpid() + 5000) % 10000);
        peers::LoadResult r;
        long long ticks = 0;
        {
            dbm::ServerLink link;
            NoDialogs dialogs;
            dbm::MainController main(link, dialogs);
            // Runs posted work at once, since no Qt event loop is started in this program to
            // deliver it later.
            main.post = [](std::function<void()> f) { f(); };
            main.MDIForm_Load("");
            // The program's own database, where an imported table lands.
            makeTable(engine == dbm::Engine::SQLite ? dbm::SqliteConnectionString(dbm::G().paths.DbfMdbPath) : connection);
            m.RFReading.Directory = (scratch() / "user").string();
            m.RFReading.FileName = "Readings.txt";
            m.RFReading.FileMode = 0;
            main.SaveAllFileProperties();
            main.ConnectDatabase(false);
            auto& work = dbm::frmRFManager();
            // If connecting left no table shown, the first row is selected, because the run is
            // meant to include the cost of a shown table.
            if (work.FormLoaded && !work.shown() && work.rowCount() > 0) work.selectRow(0);
            if (!work.FormLoaded || !work.shown()) {
                state.SkipWithError("the work area does not show the table");
                break;
            }
            dbm::G().WinsockSettingsLoaded = true;
            // The port goes in through the settings and the menu command, as a user would do it,
            // and rfLinkVisible tells whether the link came up. The notice of a failed try is
            // thrown away before the next port. The limit keeps the number within the 16-bit
            // signed setting.
            while (port < 32766) {
                m.Winsock = {static_cast<std::int16_t>(port), static_cast<std::int16_t>(kTerminals)};
                main.mnuRFLinkConnect_Click();
                if (main.rfLinkVisible) break;
                dbm::Notices().take();
                ++port;
            }
            if (!main.rfLinkVisible) {
                state.SkipWithError("no port to listen on");
                break;
            }
            // This thread is the window's event loop: link events and the refresh timer, which
            // starts again whenever its interval or state is set anew (as a QTimer does).
            auto done = std::async(std::launch::async, [&] { return peers::runLoad(load(static_cast<std::uint16_t>(port), p)); });
            // `armed` is the timer state last seen and armedAt the time it began, which together
            // take the place of a window timer.
            dbm::RefreshTimer armed = work.timer;
            auto armedAt = std::chrono::steady_clock::now();
            while (done.wait_for(0ms) != std::future_status::ready) {
                // Waits for link events for 5 ms at most, so the timer is also looked at when no
                // terminal sends anything.
                link.server().waitFor(5ms);
                link.pollInto(main);
                const auto now = std::chrono::steady_clock::now();
                // A changed interval or state starts the count anew, for example when the 5-second
                // refresh is replaced by the early one of 500 ms.
                if (!(work.timer == armed)) {
                    armed = work.timer;
                    armedAt = now;
                }
                if (armed.Enabled && now - armedAt >= std::chrono::milliseconds(armed.Interval)) {
                    main.tmrRFManager_Timer();
                    ++ticks;
                    // A regular tick leaves the timer at the same 5000 ms and enabled, which the
                    // comparison above would not notice, so the next period is started here. Its
                    // time is taken after the tick, so a slow refresh does not shorten the pause
                    // that follows.
                    armed = work.timer;
                    armedAt = std::chrono::steady_clock::now();
                }
            }
            r = done.get();
            main.mnuRFLinkDisconnect_Click();
            link.CloseRFReadingFile();
            // The work area is one object for the whole process and outlives this block. Unloading
            // it frees the recordset and stops the timer before the next run resets the model.
            work.Form_Unload();
        }
        dbm::Notices().take();
        state.counters["timer_ticks"] = static_cast<double>(ticks);
        record(state, std::string(engine == dbm::Engine::SQLite ? "SQLite" : "PostgreSQL") + " " + name(p) + " controller", r);
    }
}

void BM_Plain(benchmark::State& state, dbm::Engine engine, Profile p) {
    const std::string connection = connectionOf(engine);
    if (connection.empty()) {
        state.SkipWithError("no PostgreSQL cluster here");
        return;
    }
    for (auto _ : state) {
        setUpWorld();
        makeTable(connection);
        peers::LoadResult r;
        {
            // Writes to a file of its own, apart from the Readings.txt of the other servers. The
            // server's destructor joins its thread at the end of the block, before the result is
            // recorded.
            PlainServer server(connection, (scratch() / "user" / "Plain.txt").string());
            r = peers::runLoad(load(server.port(), p));
        }
        record(state, std::string(engine == dbm::Engine::SQLite ? "SQLite" : "PostgreSQL") + " " + name(p) + " plain", r);
    }
}

void BM_GeneratorCeiling(benchmark::State& state) {
    for (auto _ : state) {
        peers::LoadResult r;
        {
            // Without a connection there is no database work and without a file no sync, so the
            // result is bounded by the sockets and the generator alone.
            PlainServer server("", "");
            r = peers::runLoad(load(server.port(), Profile::Queries));
        }
        record(state, "generator", r);
    }
}

void registerAll() {
    // One iteration, because a run already lasts a fixed number of seconds; left to itself the
    // library would choose how often to repeat it.
    benchmark::RegisterBenchmark("generator_ceiling", BM_GeneratorCeiling)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (dbm::Engine e : {dbm::Engine::SQLite, dbm::Engine::PostgreSQL})
        for (Profile p : {Profile::Queries, Profile::Mix, Profile::RFReading}) {
            const std::string suffix = std::string(e == dbm::Engine::SQLite ? "sqlite/" : "postgresql/") + name(p);
            benchmark::RegisterBenchmark(("plain/" + suffix).c_str(), BM_Plain, e, p)
                ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("dataloomcraft/" + suffix).c_str(), BM_DataLoomcraft, e, p)
                ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
            // The controller's runs use the program's own database file, so they are registered
            // for SQLite only.
            if (e == dbm::Engine::SQLite)
                benchmark::RegisterBenchmark(("controller/" + suffix).c_str(), BM_Controller, e, p)
                    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv) {
    // Both ends of each connection live in this process, so 100 terminals alone take 200
    // descriptors. The soft limit may be raised without special rights, but only up to the hard
    // one, hence the minimum.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 8192) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    // Has to exist before the first run, because Qt finds its database driver plugins through the
    // application object.
    QCoreApplication app(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d terminals on 127.0.0.2 up, closed loop for %d s, %d-row table, %u cores\n", kTerminals, kSeconds, kRows,
                std::thread::hardware_concurrency());
    std::printf("%-36s %10s %8s %8s %8s\n", "", "req/s", "p50 us", "p99 us", "max us");
    for (const auto& [label, f] : figures)
        std::printf("%-36s %10.0f %8u %8u %8u%s\n", label.c_str(), f.perSecond, f.p50, f.p99, f.max, f.bad ? "  (bad replies)" : "");
    for (const char* engine : {"SQLite", "PostgreSQL"})
        for (Profile p : {Profile::Queries, Profile::Mix, Profile::RFReading}) {
            const std::string base = std::string(engine) + " " + name(p);
            const auto d = figures.find(base + " dataloomcraft"), b = figures.find(base + " plain");
            // Either side may be absent, for example when a filter on the command line left it out
            // or no cluster was found. A baseline of 0 is skipped as well, as the ratio divides by
            // it.
            if (d == figures.end() || b == figures.end() || b->second.perSecond <= 0) continue;
            // 8,000 requests per second against 10,000 print as 0.80, and a p99 of 9,500
            // microseconds as 9.5 ms.
            std::printf("ratio %-30s %.2f of the baseline's req/s, p99 %.1f ms\n", base.c_str(),
                        d->second.perSecond / b->second.perSecond, d->second.p99 / 1000.0);
            const auto c = figures.find(base + " controller");
            if (c != figures.end())
                std::printf("ratio %-30s %.2f of the baseline's req/s, p99 %.1f ms (controller)\n", base.c_str(),
                            c->second.perSecond / b->second.perSecond, c->second.p99 / 1000.0);
        }
    std::error_code ec;
    // The database file lies in the scratch folder, so the connection is closed before the folder
    // goes. The error code keeps a failed removal from throwing at the very end.
    dbm::CloseCurrentDatabase();
    std::filesystem::remove_all(scratch(), ec);
    return 0;
}
