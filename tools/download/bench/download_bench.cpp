// Download time through the paced pseudo-terminal against the wire time of every byte on the line
// both ways at 10 bits a byte (the baud-rate limit). The counter "efficiency" is wire time over
// elapsed time, from the first handshake byte to the end reply; the goal is 0.9 or better.
#include "tools/download/core/basic_download.h"
#include "tools/download/core/links.h"
#include "tools/download/core/program_download.h"

#include "tests/peers/download_terminal.h"

#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

using namespace download;

namespace {

// Builds one S3 record as a text line. The count byte covers the four address bytes, the data and
// the checksum, so 32 data bytes give 5 + 32 = 37, written "25". The checksum is the one's
// complement of the low byte of the sum of everything after "S3".
std::string srec(std::uint32_t address, const std::string& data) {
    std::string body;
    body.push_back(static_cast<char>(5 + data.size()));
    for (int s = 24; s >= 0; s -= 8) body.push_back(static_cast<char>(address >> s));
    body += data;
    unsigned sum = 0;
    for (char c : body) sum += static_cast<unsigned char>(c);
    body.push_back(static_cast<char>(~sum));
    std::string line = "S3";
    char hex[4];
    for (char c : body) {
        // Without the unsigned char cast, a byte of 0x80 or more could be sign-extended and print
        // as a run of F digits instead of its own two.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        line += hex;
    }
    return line + "\r\n";
}

// Covers the range from 0x100000 in full 32-byte records, so 1024 bytes make 32 records; a size
// that is not a multiple of 32 is rounded up. The S7 line ends the file, its checksum FA being the
// complement of its count 05.
std::string programFile(std::size_t bytes) {
    std::string file;
    for (std::size_t a = 0; a < bytes; a += 32) file += srec(0x100000 + static_cast<std::uint32_t>(a), std::string(32, static_cast<char>(a)));
    return file + "S70500000000FA\r\n";
}

// Builds a file whose counts match its blocks: a = 8 gives 8 + 4 = 12 blocks, then a second count
// of 2 with 128 bytes. The high byte of the first count is fixed at zero, so a must stay below
// 256.
std::string basicFile(unsigned a) {
    std::string f(8, 'h');
    f += static_cast<char>(a);
    f += '\0';
    f += std::string(64 * (a + (a + 1) / 2), 'b');
    f += '\x02';
    f += '\0';
    f += std::string(128, 'c');
    return f;
}

enum Kind { ConfiguratorTmx, QuenbyTmx, BasicPlain, BasicChecked };

void BM_Download(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const auto baud = static_cast<unsigned>(state.range(1));
    const std::size_t size = baud >= 100000 ? 8192 : 1024;
    const std::string tmx = programFile(size);
    const std::string tbo = basicFile(baud >= 100000 ? 60 : 8);
    // Summed over the iterations, so the efficiency is a ratio of totals and not a mean of ratios.
    double wire = 0, elapsed = 0;
    for (auto _ : state) {
        int master = -1, slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        auto terminal = peers::DownloadTerminal::onPty(master);
        terminal->setCheckedMode(kind == BasicChecked);
        terminal->start();
        auto opened = platform::serial::openDevice(name);
        opened.port->apply({.baud = baud});
        SerialLink link(*opened.port);
        const Policy policy = kind == ConfiguratorTmx ? Policy::configurator() : Policy::quenbySerial();
        LinkExchange exchange(link, policy.replyRule());
        const auto start = std::chrono::steady_clock::now();
        const int result = kind == ConfiguratorTmx || kind == QuenbyTmx
                               ? programDownload(exchange, tmx, policy)
                               : basicDownload(exchange, tbo, "header", policy);
        // Read before the terminal is stopped, so its shutdown does not count as download time.
        const auto took = std::chrono::steady_clock::now() - start;
        terminal->stop();
        if (result != 1) state.SkipWithError("download failed");
        // Manual time leaves the making of the pseudo-terminal and the opening of the port out of
        // the reported figure.
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        elapsed += std::chrono::duration<double>(took).count();
        wire += std::chrono::duration<double>(terminal->wireTime()).count();
        close(master);
        close(slave);
    }
    state.counters["efficiency"] = elapsed > 0 ? wire / elapsed : 0;
    state.counters["wire_s"] = wire / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_Download)
    ->ArgNames({"kind", "baud"})
    ->ArgsProduct({{ConfiguratorTmx, QuenbyTmx, BasicPlain, BasicChecked}, {115200, 9600}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
