// The record framer of a reading connection, fed a stream cut at positions the input chooses.
// However the bytes arrive it must cut the same records, and those must be what the framing
// rules give: each CR-ended run of bytes that fits the 1,024-byte buffer, CR included; a longer
// one dropped up to its CR.
//
// Input: two seed bytes for the cuts, then the stream (rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "tools/wlanread/record.h"

namespace {

struct Outcome {
    std::vector<std::string> records;
    std::size_t buffered = 0;
    bool discarding = false;
    bool operator==(const Outcome&) const = default;
};

Outcome feedPieces(const std::vector<std::string_view>& pieces) {
    ostrel::RecordFramer framer;
    Outcome out;
    for (std::string_view p : pieces) {
        framer.feed(p, [&](std::string_view r) { out.records.emplace_back(r); });
        CORVANE_FUZZ_CHECK(framer.buffered() < ostrel::kReceiveBuffer);
    }
    out.buffered = framer.buffered();
    out.discarding = framer.discarding();
    return out;
}

// The rules, over the whole stream at once.
Outcome expected(std::string_view stream) {
    Outcome out;
    while (!stream.empty()) {
        const std::size_t cr = stream.find('\r');
        if (cr == std::string_view::npos) {
            if (stream.size() < ostrel::kReceiveBuffer) out.buffered = stream.size();
            else out.discarding = true;
            break;
        }
        if (cr + 1 <= ostrel::kReceiveBuffer) out.records.emplace_back(stream.substr(0, cr + 1));
        stream.remove_prefix(cr + 1);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    std::uint32_t seed = in.u16() | 0x10000u;
    const std::string_view stream = in.rest();

    const Outcome whole = feedPieces({stream});
    CORVANE_FUZZ_CHECK(whole == expected(stream));

    // Cut at pseudo-random places: mostly short pieces, now and then an empty or a long one.
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < stream.size();) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const std::size_t len = seed % 8 == 0 ? seed % 2048 : seed % 17;
        pieces.push_back(stream.substr(at, len));
        at += pieces.back().size();
    }
    CORVANE_FUZZ_CHECK(feedPieces(pieces) == whole);

    if (stream.size() <= 4096) {
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < stream.size(); ++i) bytes.push_back(stream.substr(i, 1));
        CORVANE_FUZZ_CHECK(feedPieces(bytes) == whole);
    }
    return 0;
}
