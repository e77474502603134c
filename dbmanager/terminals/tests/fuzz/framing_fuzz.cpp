// Random terminal bytes through the request framing, in a single-byte and a double-byte code page,
// at a bound the input chooses, whole and cut in two: every record must be the one a plain
// reference cutter makes of the whole stream, and a cut record must never pass as a whole request.
#include "dbmanager/terminals/link.h"
#include "platform/core/codepage.h"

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

// The contract, written plainly: every CR ends a request (no code page has CR as the second byte
// of a pair, so a lead byte before it stands alone); a line that would pass `bound` bytes is cut
// at `bound` bytes, before its CR.
std::vector<Record> reference(std::string_view s, std::size_t bound) {
    if (bound < 2) bound = 2;
    std::vector<Record> out;
    std::size_t start = 0;
    while (start < s.size()) {
        std::size_t end = start;
        while (end < s.size() && s[end] != '\r' && end - start + 1 < bound) ++end;
        if (end == s.size()) break;   // unfinished: waits for more
        if (s[end] == '\r') {
            out.push_back({std::string(s.substr(start, end - start + 1)), true});
        } else {
            out.push_back({std::string(s.substr(start, end - start + 1)), false});
        }
        start = end + 1;
    }
    return out;
}

std::vector<Record> run(std::string_view a, std::string_view b, std::size_t bound) {
    platform::net::Framer framer(std::make_unique<dbm::RequestFraming>(bound), bound + 1);
    std::vector<Record> seen;
    auto take = [&](std::string_view r) { seen.push_back({std::string(r), dbm::IsWholeRequest(r)}); };
    framer.feed(a, take);
    framer.feed(b, take);
    return seen;
}

} // namespace

// Byte 0: bit 0 the code page (cp1252 or cp932), bits 1-7 the bound less one (1-128); then the
// stream, fed whole and cut in two at every place (a long stream at a few).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    platform::codepage::setCurrent(data[0] & 1 ? "cp932" : "cp1252");
    const std::size_t bound = std::size_t(data[0] >> 1) + 1;
    const std::vector<Record> expected = reference(bytes, bound);
    if (run(bytes, {}, bound) != expected) std::abort();
    const std::size_t step = bytes.size() <= 64 ? 1 : bytes.size() / 7;
    for (std::size_t cut = 0; cut <= bytes.size(); cut += step)
        if (run(bytes.substr(0, cut), bytes.substr(cut), bound) != expected) std::abort();
    return 0;
}
