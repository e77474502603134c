// OpenATF over random template files: no crash, and an opened template keeps its counts in range.
#include "dbmanager/model/model.h"
#include "dbmanager/model/template_reader.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// mkstemp fills in the XXXXXX of p and creates the file, so parallel processes do not share one;
// later inputs reuse the name.
std::string scratchFile() {
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "dbm-template-fuzz-XXXXXX").string();
        int fd = mkstemp(p.data());
        if (fd >= 0) close(fd);
        return p;
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = scratchFile();
    {
        // The inner scope closes the stream, so the bytes are in the file before OpenATF reads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The model is global; without the reset an input could depend on the one before it.
    dbm::ResetModel();
    const std::string opened = dbm::OpenATF(path);
    const auto& a = dbm::M().Atf;
    if (!opened.empty()) {
        if (a.AtfFormCount < 1 || a.AtfFormCount > 5 || a.AtfLookupCount < 0 || a.AtfLookupCount > 3) std::abort();
        if (a.AtfDelimiterIndex > 4) std::abort();
    }
    return 0;
}
