// The record framer on any byte stream: whatever the pieces, the same records come out, each
// ending with the delimiter and no longer than the bound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/framer.h"

namespace {

std::vector<std::string> frame(std::string_view bytes, std::size_t bound, std::size_t piece) {
    platform::net::Framer f('\r', bound);
    std::vector<std::string> out;
    while (!bytes.empty()) {
        const std::size_t n = piece < bytes.size() ? piece : bytes.size();
        f.feed(bytes.substr(0, n), [&](std::string_view r) { out.emplace_back(r); });
        bytes.remove_prefix(n);
    }
    if (f.buffered() >= bound) std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t bound = 1 + data[0] % 64;
    const std::size_t piece = 1 + data[1] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto whole = frame(bytes, bound, bytes.size() + 1);
    for (const auto& r : whole)
        if (r.empty() || r.size() > bound || r.back() != '\r' || r.find('\r') != r.size() - 1) std::abort();
    if (frame(bytes, bound, piece) != whole) std::abort();
    return 0;
}
