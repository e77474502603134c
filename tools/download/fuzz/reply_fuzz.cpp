// Both reply readers on random byte streams: replies never hold more than the rule keeps, and
// cutting the stream anywhere gives the same replies.
#include "tools/download/core/exchange.h"

#include "fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string replies(download::ReplyRule rule, const std::vector<std::string_view>& pieces) {
    std::string out;
    download::ReplyReader reader(rule);
    for (std::string_view p : pieces) {
        while (!p.empty()) {
            const std::size_t used = reader.feed(p);
            FUZZ_CHECK(used > 0 && used <= p.size());
            p.remove_prefix(used);
            if (reader.complete()) {
                const std::string t = reader.text();
                FUZZ_CHECK(t.size() <= rule.keep);
                out += t;
                out += '\n';
                reader = download::ReplyReader(rule);
            }
        }
    }
    return out + reader.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(bytes), size);
    for (auto rule : {download::configuratorReply, download::quenbyReply}) {
        const std::string whole = replies(rule, {stream});
        // Cut where the bytes say (their low 3 bits + 1 as piece lengths).
        std::vector<std::string_view> pieces;
        for (std::size_t pos = 0; pos < size;) {
            const std::size_t n = std::min<std::size_t>((bytes[pos] & 7) + 1, size - pos);
            pieces.push_back(stream.substr(pos, n));
            pos += n;
        }
        FUZZ_CHECK(replies(rule, pieces) == whole);

        // The same bytes as datagrams.
        download::ReplyReader reader(rule);
        for (std::string_view p : pieces) {
            if (!reader.feedDatagram(p)) break;
            FUZZ_CHECK(reader.text().size() <= rule.keep);
        }
        FUZZ_CHECK(!reader.feedDatagram(std::string(rule.largestDatagram + 1, 'x')));
    }
    return 0;
}
