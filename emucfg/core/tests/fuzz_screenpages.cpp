// A capture file of any bytes loaded into the pages of either edition: no crash, and either the
// pages change whole or nothing changes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "emucfg/core/accessors.h"
#include "emucfg/core/screenpages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = std::filesystem::temp_directory_path() / ("fuzz-screens-" + std::to_string(::getpid()) + ".SCR");
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    for (const emucfg::Edition* e : {&emucfg::Tn5250Edition(), &emucfg::VtEdition()}) {
        emucfg::ScopedState state(*e);
        auto& s = state.get();
        s.byte(emucfg::Field::ScreenOption) = size ? data[0] : 20;
        const auto before = s.Record;
        const auto r = emucfg::LoadCapturedScreens(s, path);
        if (r.status != emucfg::LoadScreensResult::Loaded && s.Record != before) __builtin_trap();
        const int pages = emucfg::ScreenPageCount(s);
        for (int p = 0; p < pages; ++p) (void)emucfg::PreviewText(s, p);
        if (pages) emucfg::DeleteScreenPage(s, pages - 1);
    }
    std::filesystem::remove(path);
    return 0;
}
