// Records per second and answer latency with 512 terminals, for the reading server and for a
// plain poll-based server of our own that does the same receive, line, write and answer.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "tests/peers/wireless_terminal.h"
#include "tools/wlanread/server.h"

namespace {

using namespace std::chrono_literals;
constexpr int kClients = 512;

std::filesystem::path scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

std::string reading(int c, int r) { return "client" + std::to_string(c) + ",record" + std::to_string(r); }

void report(benchmark::State& state, const peers::SwarmResult& total, long records) {
    std::vector<std::chrono::microseconds> lat = total.latencies;
    std::sort(lat.begin(), lat.end());
    auto at = [&lat](double q) {
        return lat.empty() ? 0.0 : static_cast<double>(lat[static_cast<std::size_t>(q * (lat.size() - 1))].count());
    };
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = at(1.0);
    if (total.okAnswers != records) state.SkipWithError("not every record was answered OK");
}

// The swarm runs on its own thread; this one spins the Qt event loop meanwhile.
peers::SwarmResult swarmWithEventLoop(quint16 port, int records) {
    auto done = std::async(std::launch::async,
                           [port, records] { return peers::runSwarm(port, kClients, records, 120s, reading); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.wait_for(0ms) == std::future_status::ready) loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done.get();
}

void BM_ReadingServer(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    ostrel::Settings s = ostrel::defaults("");
    s.localPort = 0;
    s.supportedClients = kClients;
    s.addStamps = true;
    s.showMessages = false;
    peers::SwarmResult all;
    long answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ostrel::ReadingRun run(s, nullptr);
        run.openOutput(scratch("ostrel.TXT").string());
        run.start();
        state.ResumeTiming();
        peers::SwarmResult r = swarmWithEventLoop(run.server().serverPort(), records);
        answered += r.okAnswers;
        all.okAnswers += r.okAnswers;
        all.latencies.insert(all.latencies.end(), r.latencies.begin(), r.latencies.end());
    }
    report(state, all, answered);
}

// The baseline: one poll loop, a buffer per connection cut at CR, the same line, one write(2)
// per line, then the answer.
class PlainServer {
public:
    PlainServer(const std::string& path, const ostrel::Settings& s) : settings_(s) {
        file_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, kClients + 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~PlainServer() {
        stop_ = true;
        thread_.join();
        for (auto& c : conns_) ::close(c.fd);
        ::close(listen_);
        ::close(file_);
    }
    quint16 port() const { return port_; }

private:
    struct Conn {
        int fd;
        std::string buf;
    };
    void loop() {
        const rfline::LineOptions options = ostrel::lineOptions(settings_);
        std::vector<pollfd> fds;
        char in[4096];
        while (!stop_) {
            fds.assign(1, pollfd{listen_, POLLIN, 0});
            for (auto& c : conns_) fds.push_back({c.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            for (std::size_t i = fds.size(); i-- > 1;) {
                if (!fds[i].revents) continue;
                Conn& c = conns_[i - 1];
                ssize_t n = ::recv(c.fd, in, sizeof in, 0);
                if (n <= 0) {
                    ::close(c.fd);
                    conns_.erase(conns_.begin() + static_cast<long>(i - 1));
                    continue;
                }
                c.buf.append(in, static_cast<std::size_t>(n));
                std::size_t cr;
                while ((cr = c.buf.find('\r')) != std::string::npos) {
                    const std::string rec = c.buf.substr(0, cr + 1);
                    c.buf.erase(0, cr + 1);
                    if (rec.size() < 4 || rec[0] != 'I' || rec[1] != '4') continue;
                    const std::string line = rfline::buildLine(std::string_view(rec).substr(3, rec.size() - 4), ',',
                                                               options, rfline::localNow());
                    const bool ok = ::write(file_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
                    const std::string answer = ostrel::answer(rec[2], ok);
                    (void)!::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                }
            }
            if (fds[0].revents) {
                int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) conns_.push_back({fd, {}});
            }
        }
    }
    ostrel::Settings settings_;
    int file_ = -1, listen_ = -1;
    quint16 port_ = 0;
    std::vector<Conn> conns_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_PlainBaseline(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    ostrel::Settings s = ostrel::defaults("");
    s.addStamps = true;
    peers::SwarmResult all;
    long answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<PlainServer>(scratch("plain.TXT").string(), s);
        state.ResumeTiming();
        peers::SwarmResult r = peers::runSwarm(server->port(), kClients, records, 120s, reading);
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
        answered += r.okAnswers;
        all.okAnswers += r.okAnswers;
        all.latencies.insert(all.latencies.end(), r.latencies.begin(), r.latencies.end());
    }
    report(state, all, answered);
}

BENCHMARK(BM_ReadingServer)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainBaseline)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < 4096) {
        lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &lim);
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("corvane-bench-" + std::to_string(::getpid())), ec);
    return 0;
}
