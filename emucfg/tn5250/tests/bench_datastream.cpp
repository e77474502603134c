// Records per second through the 5250 engine for three fixed record corpora (committed beside this
// file): a sign-on-like screen, a Write To Display with twenty fields, and a full-screen repaint by
// RA and TD.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emucfg/tn5250/engine.h"

namespace {

std::vector<std::uint8_t> corpus(const char* name) {
    std::ifstream in(std::string(EMUCFG_BENCH_CORPUS) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct NullSink : emucfg::tn5250::ReplySink {
    void sendRecord(std::span<const std::uint8_t>) override {}
};

void run(benchmark::State& state, const char* name) {
    const auto bytes = corpus(name);
    NullSink sink;
    emucfg::tn5250::Tn5250Engine e(&sink);
    for (auto _ : state) {
        e.feed(bytes);
        benchmark::DoNotOptimize(e.screen().characters.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void SignOnScreen(benchmark::State& s) { run(s, "signon.bin"); }
void TwentyFields(benchmark::State& s) { run(s, "twenty_fields.bin"); }
void FullRepaint(benchmark::State& s) { run(s, "repaint.bin"); }

BENCHMARK(SignOnScreen);
BENCHMARK(TwentyFields);
BENCHMARK(FullRepaint);

} // namespace
