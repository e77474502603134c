// Random terminal bytes through the request framing, with and without the pair rule, whole and
// cut in two: the same requests both ways, each within the bound.
#include "dbmanager/terminals/link.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string run(std::string_view a, std::string_view b, bool pairs) {
    constexpr std::size_t bound = 64;
    platform::net::Framer framer(std::make_unique<dbm::RequestFraming>(pairs, bound), bound + 1);
    std::string seen;
    auto take = [&](std::string_view r) {
        if (r.empty() || r.size() > bound) std::abort();
        seen.append(r) += '\n';
    };
    framer.feed(a, take);
    framer.feed(b, take);
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool pairs = data[0] & 1;
    const std::size_t cut = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);
    if (run(bytes, {}, pairs) != run(bytes.substr(0, cut), bytes.substr(cut), pairs)) std::abort();
    return 0;
}
