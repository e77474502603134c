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
#include "tools/wlanread/server.h"

namespace {

using namespace std::chrono_literals;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

const int kTerminals = envInt("CORVANE_BENCH_TERMINALS", 512);
const int kRecords = envInt("CORVANE_BENCH_RECORDS", 200);
constexpr std::size_t kReadingSize = 20;

std::filesystem::path scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

ostrel::Settings benchSettings() {
    ostrel::Settings s = ostrel::defaults("");
    s.localPort = 0;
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
        ++seen[comma == std::string::npos ? line : line.substr(comma + 1)];
        ++lines;
    }
    if (lines != okReplies) return std::to_string(lines) + " lines for " + std::to_string(okReplies) + " OK answers";
    for (int t = 0; t < kTerminals; ++t)
        for (int r = 0; r < kRecords; ++r) {
            auto it = seen.find(peers::loadReading(t, r, kReadingSize));
            if (it == seen.end() || it->second != 1) return "reading " + peers::loadReading(t, r, kReadingSize) + " not once";
        }
    return {};
}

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

// The baseline: one epoll loop; per batch of ready sockets: receive, cut at CR, build the line,
// write(2) it; then one fdatasync; then the answers.
class PlainServer {
public:
    // `path` empty: no file at all, every record is answered "OK" at once.
    PlainServer(const std::string& path, const ostrel::Settings& s) : settings_(s) {
        if (!path.empty()) file_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, kTerminals + 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        add(listen_, -1);
        thread_ = std::thread([this] { loop(); });
    }
    ~PlainServer() {
        stop_ = true;
        thread_.join();
        for (auto& [fd, c] : conns_) ::close(fd);
        ::close(ep_);
        ::close(listen_);
        if (file_ >= 0) ::close(file_);
    }
    std::uint16_t port() const { return port_; }

private:
    struct Conn {
        std::string in, out;
    };
    void add(int fd, int) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
    }
    void loop() {
        const rfline::LineOptions options = ostrel::lineOptions(settings_);
        const char delimiter = ostrel::delimiterChar(settings_.delimiterIndex);
        std::vector<epoll_event> ready(1024);
        std::vector<int> answered;
        struct Pending {
            int fd;
            std::size_t at;
            char form;
        };
        std::vector<Pending> written;
        char buf[4096];
        off_t end = 0;
        while (!stop_) {
            const int n = ::epoll_wait(ep_, ready.data(), static_cast<int>(ready.size()), 20);
            const off_t batchStart = end;
            for (int k = 0; k < n; ++k) {
                const int fd = ready[static_cast<std::size_t>(k)].data.fd;
                if (fd == listen_) {
                    int c;
                    while ((c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
                        const int one = 1;
                        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                        conns_[c];
                        add(c, 0);
                    }
                    continue;
                }
                Conn& c = conns_[fd];
                const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
                if (got <= 0) {
                    if (got < 0 && errno == EAGAIN) continue;
                    ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
                    ::close(fd);
                    conns_.erase(fd);
                    continue;
                }
                c.in.append(buf, static_cast<std::size_t>(got));
                std::size_t cr;
                while ((cr = c.in.find('\r')) != std::string::npos) {
                    const std::string_view rec(c.in.data(), cr + 1);
                    if (file_ < 0 && rec.size() >= 4) {
                        if (c.out.empty()) answered.push_back(fd);
                        c.out += ostrel::answer(rec[2], true);
                    } else if (rec.size() >= 4 && rec[0] == 'I' && rec[1] == '4') {
                        const std::string line =
                            rfline::buildLine(rec.substr(3, rec.size() - 4), delimiter, options, rfline::localNow());
                        const bool ok = ::write(file_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
                        if (ok) end += static_cast<off_t>(line.size());
                        if (c.out.empty()) answered.push_back(fd);
                        if (ok) written.push_back({fd, c.out.size(), rec[2]});
                        c.out += ostrel::answer(rec[2], ok);
                    }
                    c.in.erase(0, cr + 1);
                }
            }
            if (!written.empty() && ::fdatasync(file_) != 0) {
                if (::ftruncate(file_, batchStart) != 0) { /* nothing more to do */ }
                ::lseek(file_, batchStart, SEEK_SET);
                end = batchStart;
                for (const Pending& p : written) conns_[p.fd].out.replace(p.at, 6, ostrel::answer(p.form, false));
            }
            written.clear();
            for (int fd : answered) {
                Conn& c = conns_[fd];
                (void)!::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                c.out.clear();
            }
            answered.clear();
        }
    }
    ostrel::Settings settings_;
    int file_ = -1, listen_ = -1, ep_ = -1;
    std::uint16_t port_ = 0;
    std::unordered_map<int, Conn> conns_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_PlainEpoll(benchmark::State& state) {
    const ostrel::Settings s = benchSettings();
    for (auto _ : state) {
        const auto path = scratch("plain.TXT");
        peers::LoadResult r;
        {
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
        Totals ignored;
        report(state, r, ignored, {});
        generatorCeiling = r.perSecond();
        state.SetIterationTime(std::chrono::duration<double>(r.elapsed).count());
    }
}

BENCHMARK(BM_GeneratorCeiling)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlainEpoll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OstrelOnCore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 8192) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ostrelTotals.records > 0 && plainTotals.records > 0) {
        std::printf("\n%d terminals x %d records, %zu-byte readings, %u cores\n", kTerminals, kRecords, kReadingSize,
                    std::thread::hardware_concurrency());
        std::printf("plain epoll server : %9.0f records/s  p50 %6u us  p99 %6u us\n", plainTotals.perSecond(),
                    plainTotals.at(0.5), plainTotals.at(0.99));
        std::printf("ostrel on the core : %9.0f records/s  p50 %6u us  p99 %6u us\n", ostrelTotals.perSecond(),
                    ostrelTotals.at(0.5), ostrelTotals.at(0.99));
        if (generatorCeiling > 0)
            std::printf("load generator     : %9.0f records/s against the same server without a file\n", generatorCeiling);
        std::printf("ratio ostrel/plain : %.2f records/s, %.2f p99\n", ostrelTotals.perSecond() / plainTotals.perSecond(),
                    plainTotals.at(0.99) ? static_cast<double>(ostrelTotals.at(0.99)) / plainTotals.at(0.99) : 0.0);
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid())), ec);
    return 0;
}
