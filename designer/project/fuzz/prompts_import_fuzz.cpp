// Random files offered to the prompts import: a refused file leaves the project as it was; an
// accepted one is a whole batch project and leaves every prompt line fitted (last byte NUL).
#include "designer/project/prompts_batch.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::filesystem::path scratchFile() {
    static const std::filesystem::path path = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "prompts-import-XXXXXX").string();
        const int fd = mkstemp(tmpl.data());
        if (fd >= 0) close(fd);
        return std::filesystem::path(tmpl);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace designer;
    const auto path = scratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes),
                                                                   std::streamsize(size));
    auto s = std::make_unique<DesignerState>();
    s->TerminalType = size % 2 ? kTypeS : kTypeR;
    s->LineWidth = size % 2 ? std::array<std::int16_t, 2>{16, 12} : std::array<std::int16_t, 2>{20, 15};
    s->LangFile = "/nonexistent.lng";
    auto before = std::make_unique<SXProjectRecord>(s->SX);

    int width = 0;
    const PromptsImport r = ImportPrompts(*s, path, width);
    if (!r.ok) {
        if (std::memcmp(before.get(), &s->SX, sizeof s->SX) != 0) std::abort();
        return 0;
    }
    if (size < sizeof(SXProjectRecord)) std::abort();
    for (const auto& line : s->SX.Prompts.MainMenu)
        if (line.bytes[20] != '\0') std::abort();
    return 0;
}
