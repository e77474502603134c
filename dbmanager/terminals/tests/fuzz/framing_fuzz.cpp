// Random terminal bytes through the request framing, with and without the pair rule, at a bound the
// input chooses, whole and cut in two: every record must be the one a plain reference cutter makes
// of the whole stream, and a cut record must never pass as a whole request.
#include "dbmanager/terminals/link.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string bytes;
    bool whole;
    bool operator==(const Record&) const = default;
};

// The contract, written plainly: a CR ends a request unless it is a pair's second byte (pairs are
// marked over the whole stream, cuts do not break them); a line that would pass `bound` bytes is
// cut at `bound` bytes, one less when the last of them would be a CR.
std::vector<Record> reference(std::string_view s, bool pairs, std::size_t bound) {
    if (bound < 2) bound = 2;
    std::vector<bool> ends(s.size(), false);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (pairs && dbm::PairLeadByte(b)) ++i;
        else if (b == '\r') ends[i] = true;
    }
    std::vector<Record> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = start;
        while (end < s.size() && !ends[end] && end - start + 1 < bound) ++end;
        if (end == s.size()) break;   // unfinished: waits for more
        if (ends[end]) {
            out.push_back({std::string(s.substr(start, end - start + 1)), true});
        } else {
            if (s[end] == '\r') --end;
            out.push_back({std::string(s.substr(start, end - start + 1)), false});
        }
        start = end + 1;
    }
    return out;
}

std::vector<Record> run(std::string_view a, std::string_view b, bool pairs, std::size_t bound) {
    platform::net::Framer framer(std::make_unique<dbm::RequestFraming>(pairs, bound), bound + 1);
    std::vector<Record> seen;
    auto take = [&](std::string_view r) { seen.push_back({std::string(r), dbm::IsWholeRequest(r)}); };
    framer.feed(a, take);
    framer.feed(b, take);
    return seen;
}

} // namespace

// Byte 0: bit 0 the pair rule, bits 1-7 the bound less one (1-128); then the stream, fed whole and
// cut in two at every place (a long stream at a few).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool pairs = data[0] & 1;
    const std::size_t bound = std::size_t(data[0] >> 1) + 1;
    const std::vector<Record> expected = reference(bytes, pairs, bound);
    if (run(bytes, {}, pairs, bound) != expected) std::abort();
    const std::size_t step = bytes.size() <= 64 ? 1 : bytes.size() / 7;
    for (std::size_t cut = 0; cut <= bytes.size(); cut += step)
        if (run(bytes.substr(0, cut), bytes.substr(cut), pairs, bound) != expected) std::abort();
    return 0;
}
