#pragma once
// One of our option cores as a telnet peer with no socket: it reads the other side's option
// commands (subnegotiations are read past) and keeps what it sends until the other side reads it.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "emucfg/core/telnet_options.h"

namespace emucfg::test {

struct OptionPeer {
    explicit OptionPeer(bool agreeNewEnviron) : environ(agreeNewEnviron) {
        out.reserve(256);
        in.reserve(256);
    }
    OptionPeer(const OptionPeer&) = delete;
    OptionPeer& operator=(const OptionPeer&) = delete;

    // A fresh connection.
    void reset() {
        options.reset();
        echo = false;
        out.clear();
        in.clear();
    }

    TelnetOptions options;
    bool echo = false;
    bool environ;
    std::vector<std::uint8_t> out;   // sent, not yet read by the other side
    std::vector<std::uint8_t> in;    // what it reads this round
    const std::function<void(std::span<const std::uint8_t>)> transmit = [this](std::span<const std::uint8_t> b) {
        out.insert(out.end(), b.begin(), b.end());
    };

    void read(const std::vector<std::uint8_t>& in) {
        for (std::size_t i = 0; i + 2 < in.size();) {
            if (in[i] != kTelnetIac) {
                ++i;
                continue;
            }
            if (in[i + 1] == kTelnetSb) {
                i += 3;
                while (i + 1 < in.size() && !(in[i] == kTelnetIac && in[i + 1] == kTelnetSe)) i += in[i] == kTelnetIac ? 2 : 1;
                i += 2;
                continue;
            }
            options.negotiate(in[i + 1], in[i + 2], {echo, environ, 80, 24, transmit});
            i += 3;
        }
    }
};

// Both sides read what the other sent, round by round, until neither sends anything: the rounds
// that took, or limit + 1 when they were still talking after `limit` rounds.
inline int exchange(OptionPeer& a, OptionPeer& b, int limit) {
    int rounds = 0;
    while (!a.out.empty() || !b.out.empty()) {
        if (rounds == limit) return limit + 1;
        a.in.swap(b.out);
        b.in.swap(a.out);
        a.out.clear();
        b.out.clear();
        a.read(a.in);
        b.read(b.in);
        ++rounds;
    }
    return rounds;
}

} // namespace emucfg::test
