// Random ".TBO" files and companion headers: a refused file sends nothing; an accepted one is cut
// into pieces that carry its bytes in order, after a 100-byte header.
#include "tools/download/core/basic_download.h"

#include "fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    // The first byte says how long the companion file is; the rest is the ".TBO".
    const std::size_t iniSize = size ? std::min<std::size_t>(bytes[0], size - 1) : 0;
    const std::string_view ini = size ? input.substr(1, iniSize) : std::string_view();
    const std::string_view tbo = size ? input.substr(1 + iniSize) : std::string_view();

    const download::BasicParse parsed = download::parseBasicProgram(tbo, ini);
    if (!parsed.program) {
        download::fuzz::CountingExchange ex;
        FUZZ_CHECK(download::basicDownload(ex, tbo, ini, download::Policy::quenbySerial()) ==
                   download::kBasicTransferFailed);
        FUZZ_CHECK(ex.sends == 0);
        return 0;
    }
    const auto& program = *parsed.program;
    FUZZ_CHECK(program.header.size() == download::kBasicHeaderSize);
    FUZZ_CHECK(program.header.substr(0, ini.size()) == ini.substr(0, download::kBasicHeaderSize));
    std::string joined;
    for (const auto& p : program.pieces) {
        joined += p.bytes;
        FUZZ_CHECK(p.sentTo == joined.size());
        FUZZ_CHECK(!p.block || p.bytes.size() == download::kBasicBlockSize);
    }
    FUZZ_CHECK(tbo.substr(0, joined.size()) == joined);
    return 0;
}
