// The configurator's settings download (598 blocks of 103 bytes, each acknowledged) to the simulated
// terminal: over the paced pseudo-terminal at 115,200 and 9,600 bit/s against the wire time of its
// bytes both ways ("efficiency", wire over elapsed; 1 means the line is the only limit), and unpaced
// over loopback TCP, where only the two programs' own work remains. "pc_cpu" is the CPU time of the
// thread that runs the download over the elapsed time: the share of it that the PC side is busy.
#include "emucfg/download/serial_exchange.h"
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tcp_link.h"
#include "tests/peers/download_line.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

using emucfg::EditionKind;
using Via = peers::DownloadLine::Via;

// The configurator's exchange over the line: on its serial port, or listening for the terminal.
std::unique_ptr<::download::Exchange> exchangeOver(peers::DownloadLine& line, EditionKind edition) {
    using emucfg::download::TcpTerminalLink;
    if (line.via == Via::Pty) return std::make_unique<emucfg::download::SerialTerminalExchange>(*line.port, edition);
    auto listened = TcpTerminalLink::listen(line.tcpPort, std::chrono::seconds(5));
    if (listened.result != TcpTerminalLink::kConnected) return nullptr;
    return std::move(listened.link);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_SettingsDownload(benchmark::State& state) {
    const auto via = static_cast<Via>(state.range(0));
    const auto baud = static_cast<unsigned>(state.range(1));
    const auto edition = EditionKind::TN5250;
    std::string record(emucfg::Tn5250Edition().recordSize, '\0');
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 31 + 7);
    double wire = 0, elapsed = 0, cpu = 0;
    for (auto _ : state) {
        peers::DownloadLine line(via, record.size(), baud);
        auto exchange = exchangeOver(line, edition);
        if (!exchange) {
            state.SkipWithError("no terminal connected");
            break;
        }
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const int result = emucfg::download::settingsDownload(*exchange, [&] { return record; }, edition, {});
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += threadCpuSeconds() - cpuStart;
        if (result != 1 || line.terminal->settingsRecord() != record) state.SkipWithError("download failed");
        state.SetIterationTime(took);
        elapsed += took;
        wire += std::chrono::duration<double>(line.terminal->wireTime()).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (via == Via::Pty) {
        state.counters["efficiency"] = elapsed > 0 ? wire / elapsed : 0;
        state.counters["wire_s"] = wire / n;
    }
    state.counters["pc_cpu"] = elapsed > 0 ? cpu / elapsed : 0;
    state.counters["blocks_per_s"] = elapsed > 0 ? 598.0 * n / elapsed : 0;
}

} // namespace

BENCHMARK(BM_SettingsDownload)
    ->ArgNames({"tcp", "baud"})
    ->Args({static_cast<int>(Via::Pty), 115200})
    ->Args({static_cast<int>(Via::Tcp), 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
// 9,600 bit/s: about 67 s a download.
BENCHMARK(BM_SettingsDownload)
    ->ArgNames({"tcp", "baud"})
    ->Args({static_cast<int>(Via::Pty), 9600})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
