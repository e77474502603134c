// Resource.mst reader over random bytes: any file gives at most 500 texts, each a piece of its line.
#include "dbmanager/core/texts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto r = dbm::ReadResourceTexts(bytes);
    if (r.linesRead < 0 || r.linesRead > 500) std::abort();
    for (int k = 1; k <= r.linesRead; ++k)
        if (r.texts[static_cast<std::size_t>(k)].size() > size) std::abort();
    (void)dbm::ResourceLineText(bytes);
    return 0;
}
