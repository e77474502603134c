// MakeTPK of the largest project that the project record holds (10 forms of 8 lines, 10 menus of
// 10 items, 3 lookup tables of 8 fields), repeated in one process: with the recording table-file
// double, and with the table-file builder over lookup sources of many thousands of lines. Reports
// the time per run, the bytes written per run and the growth of the resident set after the first
// runs (it should stay near 0).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TempDir.h"
#include "generator/maketpk.h"
#include "generator/project.h"
#include "generator/tests/kelsodb_double.h"

namespace {

namespace fs = std::filesystem;
using generator::kit;

// The second number in statm is the resident size in pages, counted here as 4 KB each; the first
// is read only to get past it. If the file cannot be read, the result is 0.
long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * 4;
}

// The directory must exist, or the iterator throws; run creates the three it measures beforehand.
uintmax_t bytesUnder(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

// Fills the one shared project in place and writes a source file for each lookup under root. The
// caller must hold kitMutex from before this call until the last MakeTPK.
void largestProject(const fs::path& root, int sourceLines) {
    using namespace generator;
    KitProject& k = kit();
    // Starts from an empty project, so nothing set by an earlier benchmark remains.
    k = KitProject{};
    k.AppPath = (root / "Quorn").string();
    k.Setting.W_Save_into_Different_Table = 1;
    k.Setting.Selection = 1023;
    k.Startup.Delimiter = 1;
    k.Startup.Delimiter_ASCII[0] = ',';
    for (int f = 0; f < kForms; ++f) {
        KitForm& form = k.Forms[f];
        form.FormName = "Form" + std::to_string(f);
        form.Lookup = int16_t(f % 4);
        form.Record = int16_t(f % 3 == 1 ? 2 : 0);
        // The forms make a ring numbered from 1: form 0 gives 2, form 8 gives 10 and form 9 goes
        // back to 1.
        form.Next_Screen = int16_t((f + 1) % 10 + 1);
        form.DateStamp = 2;
        form.TimeStamp = 6;
        for (int l = 0; l < kFormLines; ++l) {
            form.Lines[l].Data_Type = int16_t(l == 7 ? 6 : 1);
            form.Lines[l].Max_Len = 12;
            form.Lines[l].Lookup = int16_t(l + 1);
        }
    }
    for (int m = 0; m < kMenus; ++m)
        for (int i = 0; i < kMenuItems; ++i)
            k.Menus[m].Items[i] = {"Item " + std::to_string(i), int16_t((i + m) % 20 + 1)};
    for (int l = 0; l < kLookups; ++l) {
        KitLookup& t = k.Lookups[l];
        t.TableName = "Table" + std::to_string(l);
        t.Number_of_Fields = kLookupFields;
        t.Action_When_No_Match = int16_t(l + 1);
        // Table 2 has fixed-width columns, the other two are separated by commas; the source
        // written below must follow the same choice.
        t.Delimiter = l == 2 ? 0 : 1;
        t.DelimiterASCII[0] = ',';
        for (int i = 0; i < kLookupFields; ++i) t.Fields[i] = {"F" + std::to_string(i), 10};
        const fs::path source = root / ("source" + std::to_string(l) + ".txt");
        std::ofstream out(source, std::ios::binary);
        for (int n = 0; n < sourceLines; ++n) {
            for (int i = 0; i < kLookupFields; ++i) {
                const std::string v = "v" + std::to_string(n) + "-" + std::to_string(i);
                // A fixed column is cut or padded to 10 characters, the width given to the fields
                // above: "v12-3" gets 5 blanks. The min keeps the unsigned subtraction from
                // wrapping when a value is longer.
                if (l == 2) out << v.substr(0, 10) << std::string(10 - std::min<std::size_t>(v.size(), 10), ' ');
                else out << (i ? "," : "") << v;
            }
            out << "\r\n";
        }
        t.SourceFilePath = source.string();
    }
}

// The lock is held for the whole measurement because the project is shared by the process. The
// directories have to be in place before the first run.
void run(benchmark::State& state, int sourceLines) {
    corvane::test::TempDir dir;
    for (auto sub : {"Quorn/wrk/proj", "Quorn/wrk/xdb", "out/packages", "Halverdun Simulator"})
        fs::create_directories(dir.path() / sub);
    const fs::path main = dir.path() / "out" / "main.tpk";
    std::lock_guard lock(generator::kitMutex());
    largestProject(dir.path(), sourceLines);
    long baseline = 0;
    int64_t runs = 0;
    uintmax_t bytes = 0;
    for (auto _ : state) {
        if (!generator::makeTpk(main.string())) state.SkipWithError("MakeTPK failed");
        // The baseline is taken after the third run, so that memory allocated once at the start
        // does not count as growth.
        if (++runs == 3) baseline = residentKb();
        state.PauseTiming();
        // Left to pile up, this record would itself appear as growth of the resident set.
        generator::test::kelsoRecord().calls.clear();   // the double's own record of the calls
        // Counted with the clock stopped. The lookup sources lie directly in the temporary
        // directory, outside these three trees, so they are not included. The value is replaced
        // each time and the counter shows the last run.
        bytes = bytesUnder(dir.path() / "out") + bytesUnder(dir.path() / "Quorn" / "wrk") +
                bytesUnder(dir.path() / "Halverdun Simulator");
        state.ResumeTiming();
    }
    state.counters["bytes_per_run"] = double(bytes);
    // With fewer than three runs there is no baseline, so the growth is reported as 0.
    state.counters["rss_growth_kb"] = runs >= 3 ? double(residentKb() - baseline) : 0.0;
}

// The double and the registry setting must outlive run; being locals, they are undone in reverse
// order, the temporary directory last.
void BM_MakeTpkRecordingDouble(benchmark::State& state) {
    corvane::test::TempDir reg;
    corvane::test::ScopedEnv env("CORVANE_COM_REGISTRY", (reg.path() / "reg.ini").string());
    generator::test::ScopedKelsoDb kelso;
    run(state, 10);
}
BENCHMARK(BM_MakeTpkRecordingDouble)->Unit(benchmark::kMillisecond);

#ifdef KELSODB_PATH
void BM_MakeTpkTableBuilder(benchmark::State& state) {
    corvane::test::TempDir reg;
    corvane::test::ScopedEnv env("CORVANE_COM_REGISTRY", (reg.path() / "reg.ini").string());
    void* lib = dlopen(KELSODB_PATH, RTLD_NOW | RTLD_LOCAL);
    auto registerServer = lib ? reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer")) : nullptr;
    // A library that did not load leaves the pointer null, so the call is made only when the entry
    // point was found.
    if (!registerServer || registerServer() != S_OK) {
        state.SkipWithError("the table-file builder cannot be registered");
        return;
    }
    CoInitialize(nullptr);
    // The argument is the number of lines in each of the three lookup sources, so 5000 means 15000
    // lines in all.
    run(state, int(state.range(0)));
    CoUninitialize();
    // The library is unloaded only after COM has been shut down, since COM may still call into its
    // code until then.
    dlclose(lib);
}
BENCHMARK(BM_MakeTpkTableBuilder)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
