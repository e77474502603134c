// The configurator's settings download to the simulated terminal: over the paced pseudo-terminal
// the time against the wire time of every byte both ways at 10 bits a byte ("efficiency", wire time
// over elapsed time); over loopback TCP unpaced, the protocol's own cost. The driver's 2-second
// pause before the blocks is not part of the transfer and is left out.
#include "emucfg/core/edition.h"
#include "emucfg/download/serial_exchange.h"
#include "emucfg/download/settings_download.h"
#include "emucfg/download/tcp_link.h"

#include "tests/peers/download_terminal.h"
#include "tests/support/FreePort.h"

#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

#include <stdexcept>

namespace {

using emucfg::EditionKind;
using namespace emucfg::download;

std::string record(std::size_t size) {
    std::string r(size, '\0');
    // The i / 97 term keeps the pattern from repeating every 256 bytes, as i * 13 alone would, so
    // a block repeated or out of place is likely to show in the comparison. Byte 97 is 1261 + 1 =
    // 1262, which the cast cuts to EE.
    for (std::size_t i = 0; i < size; ++i) r[i] = static_cast<char>(i * 13 + i / 97);
    return r;
}

void BM_SettingsOverPty(benchmark::State& state) {
    const auto baud = static_cast<unsigned>(state.range(0));
    const std::string bytes = record(emucfg::Tn5250Edition().recordSize);
    double wire = 0, elapsed = 0;
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        auto terminal = peers::DownloadTerminal::onPty(master);
        terminal->expectSettings(bytes.size());
        terminal->start();
        // The port is opened by name, on a descriptor of its own; `slave` stays open beside it
        // until the iteration ends.
        auto opened = platform::serial::openDevice(name);
        opened.port->apply({.baud = baud});
        SerialTerminalExchange exchange(*opened.port, EditionKind::TN5250);
        const auto start = std::chrono::steady_clock::now();
        const int result = settingsDownload(exchange, [&] { return bytes; }, EditionKind::TN5250, {});
        const auto took = std::chrono::steady_clock::now() - start;
        // Stopped before its record and wire time are read, but after `took` is taken, so that the
        // shutdown does not count.
        terminal->stop();
        if (result != 1 || terminal->settingsRecord() != bytes) state.SkipWithError("download failed");
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        elapsed += std::chrono::duration<double>(took).count();
        wire += std::chrono::duration<double>(terminal->wireTime()).count();
        opened.port.reset();
        close(master);
        close(slave);
    }
    // Totals over all iterations: 5 s of wire time in 5.5 s elapsed would give about 0.91.
    state.counters["efficiency"] = elapsed > 0 ? wire / elapsed : 0;
    state.counters["wire_s"] = wire / static_cast<double>(state.iterations());
}

void BM_SettingsOverTcp(benchmark::State& state) {
    const std::string bytes = record(emucfg::Tn5250Edition().recordSize);
    for (auto _ : state) {
        const std::uint16_t port = corvane::test::freeListenPort();
        auto terminal = peers::DownloadTerminal::onTcp(port);
        terminal->expectSettings(bytes.size());
        terminal->start();
        // Unlike over the pseudo-terminal, the clock starts before the link exists, so the time
        // includes the terminal's connecting.
        const auto start = std::chrono::steady_clock::now();
        auto listened = TcpTerminalLink::listen(port, std::chrono::seconds(5));
        int result = 0;
        // Without a connection the result stays 0 and the iteration is reported as failed.
        if (listened.link) result = settingsDownload(*listened.link, [&] { return bytes; }, EditionKind::TN5250, {});
        const auto took = std::chrono::steady_clock::now() - start;
        listened.link.reset();
        terminal->stop();
        if (result != 1 || terminal->settingsRecord() != bytes) state.SkipWithError("download failed");
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
}

} // namespace

// UseManualTime takes the time given to SetIterationTime, which leaves setup and shutdown out. The
// fixed iteration count keeps the library from repeating a slow download to fill its minimum time.
BENCHMARK(BM_SettingsOverPty)->ArgName("baud")->Arg(115200)->Arg(9600)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsOverTcp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
