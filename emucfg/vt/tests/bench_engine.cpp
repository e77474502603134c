// Bytes per second through our VT engine and through libvterm on the same fixed corpora (committed
// beside this file): plain scrolling text, full-screen redraws and a mixed corpus of partial
// updates. Change notices go to no-op callbacks on both sides.
#include <benchmark/benchmark.h>

extern "C" {
#include <vterm.h>
}

#include <fstream>
#include <iterator>
#include <string>

#include "emucfg/vt/engine.h"

namespace {

std::string corpus(const char* name) {
    std::ifstream in(std::string(EMUCFG_VT_BENCH_CORPUS) + "/" + name, std::ios::binary);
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

void OursScrolling(benchmark::State& s) { ours(s, "scrolling.txt"); }
void OursRedraw(benchmark::State& s) { ours(s, "redraw.txt"); }
void OursMixed(benchmark::State& s) { ours(s, "mixed.txt"); }
void LibvtermScrolling(benchmark::State& s) { theirs(s, "scrolling.txt"); }
void LibvtermRedraw(benchmark::State& s) { theirs(s, "redraw.txt"); }
void LibvtermMixed(benchmark::State& s) { theirs(s, "mixed.txt"); }

BENCHMARK(OursScrolling);
BENCHMARK(LibvtermScrolling);
BENCHMARK(OursRedraw);
BENCHMARK(LibvtermRedraw);
BENCHMARK(OursMixed);
BENCHMARK(LibvtermMixed);

} // namespace
