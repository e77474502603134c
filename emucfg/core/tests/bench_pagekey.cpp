// The page key search over 100 screens that differ only where the search looks last: the last
// column of the vertical runs.
#include <benchmark/benchmark.h>

#include "emucfg/core/screenpages.h"

namespace {

void BM_PageKeyFoundLast(benchmark::State& state) {
    std::vector<emucfg::KeyScreen> screens(100);
    for (std::size_t i = 0; i < screens.size(); ++i) {
        screens[i].fill('.');
        screens[i][std::size_t((2 + int(i % 20)) * emucfg::kKeyColumns + 23)] = std::uint8_t('A' + i / 20);
    }
    for (auto _ : state) benchmark::DoNotOptimize(emucfg::FindPageKey(screens, 20));
}
BENCHMARK(BM_PageKeyFoundLast);

} // namespace

BENCHMARK_MAIN();
