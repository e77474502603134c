// Bytes per second on the same fixed corpora (in corpus/ beside this file: plain scrolling text,
// full-screen redraws, a mixed corpus of partial updates, a colour corpus of listings and editor
// screens with SGR changes on most lines, and a Japanese corpus of the same kinds in cp932 with
// wrapped lines, read by a cp932 session), three ways:
//   libvterm/<corpus>  libvterm, as an independent engine; it knows no cp932, so it reads the
//                      Japanese session as a UTF-8 host would send it (its characters double-width
//                      as ours), its rate counted in the corpus's own bytes;
//   engine/<corpus>    our engine alone (VtEngine::feed, the whole corpus in one call);
//   session/<corpus>   what a session runs: the host's bytes in the blocks the connection reads,
//                      each through the telnet layer into the engine.
// Change notices go to no-op callbacks everywhere. The standard reporter prints the runs (so
// --benchmark_format, --benchmark_out and --benchmark_filter work as usual); after them, one line
// per corpus on standard error gives session / libvterm and session / engine, of the medians when
// repeated. libvterm's figures vary most between runs, so the ratios within one run are the figures
// to compare.
#include <benchmark/benchmark.h>

extern "C" {
#include <vterm.h>
}

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "emucfg/vt/engine.h"
#include "emucfg/vt/telnet.h"

namespace {

// The most the host connection reads from its socket at once.
constexpr std::size_t kReadBlock = 1024;

constexpr const char* kCorpora[] = {"scrolling", "redraw", "mixed", "colour", "japanese"};

std::string corpus(const std::string& name) {
    const std::string path = std::string(EMUCFG_VT_BENCH_CORPUS) + "/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_vt: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The code page a corpus is read in (libvterm reads its bytes as they are).
const char* codePageOf(const std::string& name) { return name == "japanese" ? "cp932" : "cp1252"; }

// The corpus as UTF-8 (an unknown code page gives it as it is).
std::string toUtf8(const std::string& bytes, const char* codePage) {
    if (std::string(codePage) == "cp1252") return bytes;
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(bytes.size() * 3 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) {
        std::fprintf(stderr, "bench_vt: the %s corpus does not read as UTF-8\n", codePage);
        std::exit(1);
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct NoOp : emucfg::vt::VtObserver {
    void cellsChanged(int, int, int) override {}
    void cursorMoved(int, int) override {}
    void screenChanged() override {}
};

void engine(benchmark::State& state, const std::string& name) {
    const auto bytes = corpus(name);
    NoOp observer;
    emucfg::vt::VtEngine e(&observer);
    e.setCodePage(codePageOf(name));
    e.reply = [](std::span<const std::uint8_t>) {};
    const auto data = bytesOf(bytes);
    for (auto _ : state) {
        e.feed(data);
        benchmark::DoNotOptimize(e.screen().characters.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void session(benchmark::State& state, const std::string& name) {
    const auto bytes = corpus(name);
    NoOp observer;
    emucfg::vt::VtEngine e(&observer);
    e.setCodePage(codePageOf(name));
    emucfg::vt::VtTelnet telnet(e);
    telnet.send = [](std::span<const std::uint8_t>) {};
    e.reply = telnet.send;
    telnet.reset();
    const auto data = bytesOf(bytes);
    for (auto _ : state) {
        for (std::size_t at = 0; at < data.size(); at += kReadBlock)
            telnet.feed(data.subspan(at, std::min(kReadBlock, data.size() - at)));
        benchmark::DoNotOptimize(e.screen().characters.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

int noDamage(VTermRect, void*) { return 1; }
int noMove(VTermPos, VTermPos, int, void*) { return 1; }

void libvterm(benchmark::State& state, const std::string& name) {
    const auto original = corpus(name);
    const bool single = std::string(codePageOf(name)) == "cp1252";
    const auto bytes = toUtf8(original, codePageOf(name));
    VTerm* vt = vterm_new(emucfg::vt::kRows, emucfg::vt::kColumns);
    vterm_set_utf8(vt, single ? 0 : 1);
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * original.size()));
    vterm_free(vt);
}

// The standard display reporter, as the flags chose it, with each benchmark's bytes per second
// (its median when repeated) kept on the side.
class KeepingReporter : public benchmark::BenchmarkReporter {
public:
    KeepingReporter() : display_(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        display_->ReportRuns(runs);
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto rate = run.counters.find("bytes_per_second");
            if ((single || median) && !run.error_occurred && rate != run.counters.end())
                bytesPerSecond_[run.run_name.function_name] = rate->second.value;
        }
    }
    void Finalize() override { display_->Finalize(); }

    double rate(const std::string& name) const {
        const auto it = bytesPerSecond_.find(name);
        return it == bytesPerSecond_.end() ? 0 : it->second;
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::map<std::string, double> bytesPerSecond_;
};

} // namespace

int main(int argc, char** argv) {
    for (const char* c : kCorpora) {
        const std::string name = c;
        benchmark::RegisterBenchmark(("libvterm/" + name).c_str(), [name](benchmark::State& s) { libvterm(s, name); });
        benchmark::RegisterBenchmark(("engine/" + name).c_str(), [name](benchmark::State& s) { engine(s, name); });
        benchmark::RegisterBenchmark(("session/" + name).c_str(), [name](benchmark::State& s) { session(s, name); });
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Beside the report, never in it: standard output may be a JSON document.
    for (const char* c : kCorpora) {
        const std::string name = c;
        const double theirs = reporter.rate("libvterm/" + name), alone = reporter.rate("engine/" + name),
                     ours = reporter.rate("session/" + name);
        if (ours <= 0 || (theirs <= 0 && alone <= 0)) continue;   // filtered out
        std::fprintf(stderr, "%-10s session %7.1f MB/s", c, ours / 1e6);
        if (theirs > 0) std::fprintf(stderr, "  libvterm %7.1f MB/s  session / libvterm %5.2f", theirs / 1e6, ours / theirs);
        if (alone > 0) std::fprintf(stderr, "  engine %7.1f MB/s  session / engine %5.2f", alone / 1e6, ours / alone);
        std::fputc('\n', stderr);
    }
    return 0;
}
