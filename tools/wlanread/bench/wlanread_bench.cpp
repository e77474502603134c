// Records per second and answer latency with 512 stop-and-wait terminals and 20-byte readings,
// side by side: Ostrel's record path on the network core (the program's Qt loop draining the
// events meanwhile), and a plain epoll server of our own doing the same receive, cut at CR, line,
// one write(2) per line, one fdatasync per batch and answer. One load generator drives both.
// Both runs check that every record answered "OK" is in the file exactly once. A third run, the
// same epoll server answering without touching a file, shows how fast the load generator can go.
//
//   wlanread_bench [--benchmark_repetitions=N]     CORVANE_BENCH_TERMINALS, CORVANE_BENCH_RECORDS
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "tests/peers/load_generator.h"
#include "tests/peers/plain_server.h"
#include "tools/wlanread/server.h"

namespace {

using namespace std::chrono_literals;

using peers::envInt;

// Read once at program start, so the same two values size the load, the servers and the file
// check.
const int kTerminals = envInt("CORVANE_BENCH_TERMINALS", 512);
const int kRecords = envInt("CORVANE_BENCH_RECORDS", 200);
constexpr std::size_t kReadingSize = 20;

std::filesystem::path scratch(const char* name) {
    // The process id in the folder name keeps benchmarks running side by side out of each other's
    // files; main builds the same path again to remove it.
    auto dir = std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

ostrel::Settings benchSettings() {
    ostrel::Settings s = ostrel::defaults("");
    // Port 0 lets the system pick a free port, so the load must ask the started server for the
    // real one.
    s.localPort = 0;
    // A terminal count set above kMaxClients is capped here, though the load still opens
    // kTerminals connections.
    s.supportedClients = std::min(kTerminals, ostrel::kMaxClients);
    s.addStamps = true;
    s.showMessages = false;
    s.viewAtEnd = false;
    return s;
}

peers::LoadOptions load(std::uint16_t port) {
    peers::LoadOptions o;
    o.port = port;
    o.terminals = kTerminals;
    o.requestsEach = kRecords;
    o.readingSize = kReadingSize;
    return o;
}

// Every reading answered "OK" is in the file once; nothing else is.
std::string checkFile(const std::filesystem::path& path, long okReplies) {
    std::ifstream in(path, std::ios::binary);
    std::unordered_map<std::string, int> seen;
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t comma = line.rfind(',');
        // Only the text after the last comma counts as the reading: "stamp,0001" is filed under
        // "0001", and a line without a comma is taken whole.
        ++seen[comma == std::string::npos ? line : line.substr(comma + 1)];
        ++lines;
    }
    // The count catches surplus lines; the loop below then wants each terminal's every reading
    // exactly once, so a lost and a doubled line cannot cancel out.
    if (lines != okReplies) return std::to_string(lines) + " lines for " + std::to_string(okReplies) + " OK answers";
    for (int t = 0; t < kTerminals; ++t)
        for (int r = 0; r < kRecords; ++r) {
            auto it = seen.find(peers::loadReading(t, r, kReadingSize));
            if (it == seen.end() || it->second != 1) return "reading " + peers::loadReading(t, r, kReadingSize) + " not once";
        }
    return {};
}

// Sums over all repetitions of one benchmark, so the closing summary weighs each run by its time
// instead of averaging rates.
struct Totals {
    long records = 0;
    std::chrono::nanoseconds elapsed{0};
    std::vector<std::uint32_t> latencies;
    double perSecond() const {
        const double s = std::chrono::duration<double>(elapsed).count();
        return s > 0 ? static_cast<double>(records) / s : 0;
    }
    std::uint32_t at(double q) const {
        if (latencies.empty()) return 0;
        // Sorts a copy, leaving the collected order alone. The rank is rounded down: with 5
        // latencies, q 0.5 gives index 2 and q 0.99 gives 3.96, so index 3.
        std::vector<std::uint32_t> l = latencies;
        std::sort(l.begin(), l.end());
        return l[static_cast<std::size_t>(q * static_cast<double>(l.size() - 1))];
    }
};
Totals ostrelTotals, plainTotals;
double generatorCeiling = 0;

void report(benchmark::State& state, const peers::LoadResult& r, Totals& totals, const std::string& fileProblem) {
    totals.records += r.okReplies;
    totals.elapsed += r.elapsed;
    totals.latencies.insert(totals.latencies.end(), r.latenciesUs.begin(), r.latenciesUs.end());
    state.counters["records/s"] = r.perSecond();
    state.counters["p50_us"] = r.latencyAt(0.5);
    state.counters["p99_us"] = r.latencyAt(0.99);
    for (const auto& e : r.errors) std::fprintf(stderr, "load: %s\n", e.c_str());
    // Widened before multiplying so that large environment values do not overflow int; 512
    // terminals with 200 records give 102400.
    const long expected = static_cast<long>(kTerminals) * kRecords;
    if (r.okReplies != expected || r.otherReplies != 0 || r.unanswered != 0)
        state.SkipWithError("not every record was answered OK exactly once");
    else if (!fileProblem.empty())
        state.SkipWithError(fileProblem.c_str());
}

void BM_OstrelOnCore(benchmark::State& state) {
    const ostrel::Settings s = benchSettings();
    for (auto _ : state) {
        const auto path = scratch("ostrel.TXT");
        peers::LoadResult r;
        std::string problem;
        {
            // The run lives in this inner block so that it is finished and destroyed before
            // checkFile reads its output.
            ostrel::ReadingRun run(s, nullptr);
            run.openOutput(path.string());
            if (!run.start()) {
                state.SkipWithError("ostrel did not start");
                return;
            }
            const std::uint16_t port = run.server().serverPort();
            // The load runs on its own thread; this one is the program's, spinning the Qt loop.
            auto done = std::async(std::launch::async, [port] { return peers::runLoad(load(port)); });
            QEventLoop loop;
            QTimer poll;
            // Looks every 5 ms, without blocking, whether the load thread is done. The delay in
            // noticing it stays out of the result, because the time reported is the one the load
            // measured itself.
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (done.wait_for(0ms) == std::future_status::ready) loop.quit();
            });
            poll.start(5);
            loop.exec();
            r = done.get();
            run.finish();
        }
        problem = checkFile(path, r.okReplies);
        report(state, r, ostrelTotals, problem);
        state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    }
}

// The baseline: peers::PlainServer's loop; per pass: build each record's line and write(2) it;
// then one fdatasync; then the answers.
class PlainServer : public peers::PlainServer {
public:
    // `path` empty: no file at all, every record is answered "OK" at once.
    PlainServer(const std::string& path, const ostrel::Settings& s)
        : peers::PlainServer(kTerminals + 1), options_(ostrel::lineOptions(s)), delimiter_(ostrel::delimiterChar(s.delimiterIndex)) {
        // O_TRUNC empties the file left by an earlier repetition, whose readings would otherwise
        // be counted again.
        if (!path.empty()) file_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The file has to be open before the server starts: with file_ still -1, record() would
        // answer OK without writing anything.
        start();
    }
    ~PlainServer() override {
        // Stopping comes first, while the overrides and the descriptor they write to still exist.
        stop();
        if (file_ >= 0) ::close(file_);
    }

private:
    // An OK already placed in a connection's output but not yet backed by a sync. `at` is the
    // offset of its first byte there: after two earlier 6-byte answers it is 12.
    struct Pending {
        int fd;
        std::size_t at;
        char form;
    };
    void record(int fd, std::string& out, std::string_view rec) override {
        // The shortest record is two header bytes, the form byte and the closing CR; checking this
        // first keeps the indexing and the size() - 4 below in range.
        if (rec.size() < 4) return;
        if (file_ < 0) {
            out += ostrel::answer(rec[2], true);
        } else if (rec[0] == 'I' && rec[1] == '4') {
            // Drops the three leading bytes and the CR: a 24-byte record yields the 20 bytes from
            // offset 3.
            const std::string line = rfline::buildLine(rec.substr(3, rec.size() - 4), delimiter_, options_, rfline::localNow());
            const bool ok = ::write(file_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            if (ok) {
                end_ += static_cast<off_t>(line.size());
                // Noted before the answer is appended, so out.size() is the place where that
                // answer will begin.
                written_.push_back({fd, out.size(), rec[2]});
            }
            out += ostrel::answer(rec[2], ok);
        }
    }
    // Settles the whole batch with one sync. If that fails, the file is cut back to where the pass
    // began and each OK noted in written_ becomes NG, so this must run before the pass's answers
    // are sent.
    void endPass() override {
        if (!written_.empty() && ::fdatasync(file_) != 0) {
            // Cutting the file does not move the write position, so the seek must follow; without
            // it the next line would land beyond the end and leave a gap of zero bytes.
            if (::ftruncate(file_, passStart_) != 0) { /* nothing more to do */ }
            ::lseek(file_, passStart_, SEEK_SET);
            end_ = passStart_;
            // Both answers are 6 bytes long, so replacing one in place leaves the offsets of the
            // later ones valid.
            for (const Pending& p : written_) out(p.fd).replace(p.at, 6, ostrel::answer(p.form, false));
        }
        written_.clear();
        // After a failed sync end_ has already been set back, so this holds for both outcomes: the
        // next pass starts at the end of the kept lines.
        passStart_ = end_;
    }
    const rfline::LineOptions options_;
    const char delimiter_;
    int file_ = -1;
    off_t end_ = 0, passStart_ = 0;
    std::vector<Pending> written_;
};

void BM_PlainEpoll(benchmark::State& state) {
    const ostrel::Settings s = benchSettings();
    for (auto _ : state) {
        const auto path = scratch("plain.TXT");
        peers::LoadResult r;
        {
            // Destroyed at the end of the block, which stops the server and closes the file before
            // it is checked.
            PlainServer server(path.string(), s);
            r = peers::runLoad(load(server.port()));
        }
        report(state, r, plainTotals, checkFile(path, r.okReplies));
        state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    }
}

void BM_GeneratorCeiling(benchmark::State& state) {
    const ostrel::Settings s = benchSettings();
    for (auto _ : state) {
        peers::LoadResult r;
        {
            PlainServer server("", s);
            r = peers::runLoad(load(server.port()));
        }
        // Thrown away, since this run belongs to neither side of the comparison; only its rate is
        // kept, and a later repetition overwrites it.
        Totals ignored;
        report(state, r, ignored, {});
        generatorCeiling = r.perSecond();
        state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    }
}

// With manual time the reported duration is what SetIterationTime gets, which leaves out server
// setup, shutdown and the file check. One iteration is already a complete load.
BENCHMARK(BM_GeneratorCeiling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainEpoll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OstrelOnCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 8192) {
        // Client and server ends share this process, so 512 terminals take 1024 sockets before any
        // other file. The soft limit can be raised only as far as the hard one.
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    // Must exist before BM_OstrelOnCore spins its event loop and timer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The side-by-side summary goes to standard error: standard output is the reporter's alone, so
    // --benchmark_format=json stays one JSON document.
    if (ostrelTotals.records > 0 && plainTotals.records > 0) {
        // Printed only when both servers have records, so a run filtered down to one of them gives
        // no comparison.
        std::fprintf(stderr, "\n%d terminals x %d records, %zu-byte readings, %u cores\n", kTerminals, kRecords,
                     kReadingSize, std::thread::hardware_concurrency());
        std::fprintf(stderr, "plain epoll server : %9.0f records/s  p50 %6u us  p99 %6u us\n", plainTotals.perSecond(),
                     plainTotals.at(0.5), plainTotals.at(0.99));
        std::fprintf(stderr, "ostrel on the core : %9.0f records/s  p50 %6u us  p99 %6u us\n", ostrelTotals.perSecond(),
                     ostrelTotals.at(0.5), ostrelTotals.at(0.99));
        if (generatorCeiling > 0)
            std::fprintf(stderr, "load generator     : %9.0f records/s against the same server without a file\n",
                         generatorCeiling);
        // Above 1 is better for the first ratio and worse for the second: 80000 against 100000
        // records/s prints 0.80, while a p99 of 300 us against 200 us prints 1.50.
        std::fprintf(stderr, "ratio ostrel/plain : %.2f records/s, %.2f p99\n",
                     ostrelTotals.perSecond() / plainTotals.perSecond(),
                     plainTotals.at(0.99) ? static_cast<double>(ostrelTotals.at(0.99)) / plainTotals.at(0.99) : 0.0);
    }
    // With an error code, a failed removal does not throw and the exit status stays 0.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid())), ec);
    return 0;
}
