// Bytes per second through our VT engine and through libvterm on the same fixed corpora (committed
// beside this file): plain scrolling text, full-screen redraws, a mixed corpus of partial updates
// and a colour corpus (listings and editor screens with SGR changes on most lines). Change notices
// go to no-op callbacks on both sides. After the runs, one line per corpus gives ours / libvterm
// (of the medians when repeated): libvterm's figures vary most between runs, so the ratio within
// one run is the figure to compare.
#include <benchmark/benchmark.h>

extern "C" {
#include <vterm.h>
}

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "emucfg/vt/engine.h"

namespace {

std::string corpus(const char* name) {
    const std::string path = std::string(EMUCFG_VT_BENCH_CORPUS) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_vt: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct NoOp : emucfg::vt::VtObserver {
    void cellsChanged(int, int, int) override {}
    void cursorMoved(int, int) override {}
    void screenChanged() override {}
};

void ours(benchmark::State& state, const char* name) {
    const auto bytes = corpus(name);
    NoOp observer;
    emucfg::vt::VtEngine e(&observer);
    e.reply = [](std::span<const std::uint8_t>) {};
    const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        e.feed(data);
        benchmark::DoNotOptimize(e.screen().characters.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

int noDamage(VTermRect, void*) { return 1; }
int noMove(VTermPos, VTermPos, int, void*) { return 1; }

void theirs(benchmark::State& state, const char* name) {
    const auto bytes = corpus(name);
    VTerm* vt = vterm_new(emucfg::vt::kRows, emucfg::vt::kColumns);
    vterm_set_utf8(vt, 0);
    VTermScreen* screen = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.damage = noDamage;
    callbacks.movecursor = noMove;
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        vterm_input_write(vt, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    vterm_free(vt);
}

constexpr const char* kCorpora[] = {"scrolling", "redraw", "mixed", "colour"};

// The console's report, keeping each benchmark's bytes per second (its median when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto rate = run.counters.find("bytes_per_second");
            if ((single || median) && rate != run.counters.end())
                bytesPerSecond_[run.run_name.function_name] = rate->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* corpus : kCorpora) {
            const auto ours = bytesPerSecond_.find(std::string("ours/") + corpus);
            const auto theirs = bytesPerSecond_.find(std::string("libvterm/") + corpus);
            if (ours == bytesPerSecond_.end() || theirs == bytesPerSecond_.end() || theirs->second <= 0) continue;
            std::printf("%-10s ours %7.1f MB/s  libvterm %7.1f MB/s  ours / libvterm %5.2f\n", corpus, ours->second / 1e6,
                        theirs->second / 1e6, ours->second / theirs->second);
        }
    }

private:
    std::map<std::string, double> bytesPerSecond_;
};

} // namespace

int main(int argc, char** argv) {
    for (const char* corpus : kCorpora) {
        const std::string file = std::string(corpus) + ".txt";
        benchmark::RegisterBenchmark((std::string("ours/") + corpus).c_str(), [file](benchmark::State& s) { ours(s, file.c_str()); });
        benchmark::RegisterBenchmark((std::string("libvterm/") + corpus).c_str(), [file](benchmark::State& s) { theirs(s, file.c_str()); });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
