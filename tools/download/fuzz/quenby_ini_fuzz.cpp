// Any bytes as "Quenby.ini": settings within their ranges, and a file written from them reads back
// the same (an empty IP included).
#include "tools/download/app/settings.h"

#include "fuzz_check.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const quenby::Settings s = quenby::readSettings(std::string_view(reinterpret_cast<const char*>(bytes), size));
    FUZZ_CHECK(s.programPath.size() <= 255);
    FUZZ_CHECK(s.commType >= 0 && s.commType <= 2);
    FUZZ_CHECK(s.comPort >= 1 && s.comPort <= 255);
    FUZZ_CHECK(s.rateIndex >= 0 && s.rateIndex <= 4);
    FUZZ_CHECK(s.targetIp.size() <= 15);
    FUZZ_CHECK(s.port >= 1 && s.port <= 65535);
    FUZZ_CHECK(s.fileType == 0 || s.fileType == 1);
    FUZZ_CHECK(quenby::readSettings(quenby::settingsText(s)) == s);
    return 0;
}
