// A harness over a function whose faults can be brought back, for the test of the replay driver.
// CORVANE_PROBE_FAULT names the fault: "overflow" (copies past its buffer), "overread" (reads a
// byte past the input), "wrong" (forgets its cut), "leak" (loses memory); anything else, none. Each shows only on a record longer than a key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzInput.h"

namespace {

constexpr std::size_t kKeyBytes = 8;
char* volatile g_lost = nullptr;

// The key of a record: its first eight bytes.
std::string keyOf(const std::uint8_t* data, std::size_t size) {
    const char* set = std::getenv("CORVANE_PROBE_FAULT");
    const std::string_view fault = set ? set : "";
    std::size_t n = std::min(size, kKeyBytes);
    if (fault == "overflow") {
        char* buf = new char[kKeyBytes];
        if (size) std::memcpy(buf, data, size);
        std::string key(buf, n);
        delete[] buf;
        return key;
    }
    if (fault == "overread" && size > kKeyBytes) {
        volatile char past = static_cast<char>(data[size]);
        (void)past;
    }
    if (fault == "wrong") n = size;
    if (fault == "leak" && size > kKeyBytes) {
        g_lost = new char[size];
        g_lost = nullptr;
    }
    return std::string(reinterpret_cast<const char*>(data), n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string key = keyOf(data, size);
    CORVANE_FUZZ_CHECK(key.size() <= kKeyBytes);
    CORVANE_FUZZ_CHECK(key.size() == 0 || std::memcmp(key.data(), data, key.size()) == 0);
    return 0;
}
