// Two of our option cores back to back. The first byte picks each side's edition (bit 0, bit 1:
// NEW-ENVIRON agreed as the TN5250 edition does, or refused as the VT edition does); then come
// pieces of (verb, option) pairs, one for each side in turn, that the side asks as requests of its
// own before a round of the exchange: the first two are the openings, the rest are asked while
// the two are still talking. Whatever they ask, the two go quiet within a few rounds of the last.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emucfg/core/tests/telnet_peer.h"
#include "tests/support/FuzzInput.h"

using emucfg::test::OptionPeer;

namespace {
void ask(OptionPeer& p, std::string_view pairs) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto verb = static_cast<std::uint8_t>(emucfg::kTelnetWill + static_cast<std::uint8_t>(pairs[i]) % 4);
        p.options.request(verb, static_cast<std::uint8_t>(pairs[i + 1]), p.transmit);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    const std::uint8_t editions = in.byte();
    OptionPeer left(editions & 1), right(editions & 2);
    while (!in.empty()) {
        ask(left, in.piece());
        ask(right, in.piece());
        (void)emucfg::test::exchange(left, right, 1);   // one round, or none when both are quiet
    }
    CORVANE_FUZZ_CHECK(emucfg::test::exchange(left, right, 10) <= 10);
    return 0;
}
