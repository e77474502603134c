// The five settings readers over random bytes (the first byte picks the file): a file that reads
// must write and read back to the same values; a damaged one throws SettingsDamaged, nothing else.
#include "dbmanager/model/settings.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("CORVANE_DBM_HASH_ITERATIONS", "1000", 1); // a clear password line is hashed when read
    return 0;
}

namespace {
template <class Parse, class Text> void roundTrip(std::string_view bytes, Parse parse, Text text) {
    try {
        auto first = parse(bytes);
        auto again = parse(text(first));
        if (!(again == first)) std::abort();
    } catch (const dbm::SettingsDamaged&) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 5) {
    case 0:
        roundTrip(bytes, dbm::ParseAtfIni, dbm::AtfIniText);
        break;
    case 1:
        roundTrip(bytes, dbm::ParseFormIni, dbm::FormIniText);
        break;
    case 2:
        roundTrip(bytes, dbm::ParseDbfIni, [&](const auto& l) { return dbm::DbfIniText(l, data[0] & 8); });
        break;
    case 3:
        roundTrip(bytes, dbm::ParseRFReadingIni, dbm::RFReadingIniText);
        break;
    default:
        roundTrip(bytes, dbm::ParseWinsockIni, dbm::WinsockIniText);
    }
    return 0;
}
