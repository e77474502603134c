// Two of our option cores back to back, each opening with requests of its own: whatever the two
// open with, the exchange comes to an end within a few rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "emucfg/core/telnet_options.h"
#include "emucfg/core/tests/telnet_peer.h"
#include "tests/support/Hex.h"

namespace emucfg {
namespace {

using test::OptionPeer;
struct Command {
    std::uint8_t verb = 0, option = 0;
};
using Opening = std::array<Command, 2>;   // one or two requests; a verb 0 is none

// Every opening of up to two requests over the options the table knows, each asked on or off. A
// request for what is already asked goes out once, so a request twice over is the request once.
std::vector<Opening> everyOpening() {
    std::vector<Command> commands;
    for (const std::uint8_t verb : {kTelnetWill, kTelnetWont, kTelnetDo, kTelnetDont})
        for (const std::uint8_t option : {0, 1, 3, 24, 25, 31, 39}) commands.push_back({verb, option});
    std::vector<Opening> out = {Opening{}};
    for (const Command& a : commands) {
        out.push_back({a, {}});
        for (const Command& b : commands)
            if (a.verb != b.verb || a.option != b.option) out.push_back({a, b});
    }
    return out;
}

std::string describe(const Opening& o) {
    std::string s;
    for (const Command& c : o)
        if (c.verb) s += corvane::test::hex({kTelnetIac, c.verb, c.option});
    return s.empty() ? "nothing " : s;
}

TEST(TelnetOptions, TwoCoresBackToBackGoQuietFromEveryOpening) {
    const std::vector<Opening> openings = everyOpening();
    constexpr int kLimit = 10;
    // The TN5250 edition agrees to NEW-ENVIRON, the VT edition refuses it. Two cores of one edition
    // are the same pair either way round.
    for (const auto& [leftEnviron, rightEnviron] : {std::pair{true, true}, {false, false}, {true, false}}) {
        SCOPED_TRACE(std::string(leftEnviron ? "TN5250" : "VT") + " against " + (rightEnviron ? "TN5250" : "VT"));
        const bool mirrored = leftEnviron == rightEnviron;
        struct Result {
            int loops = 0, longest = 0;
            std::vector<std::string> examples;
        };
        constexpr unsigned kThreads = 4;
        std::array<Result, kThreads> results;
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                Result& r = results[t];
                OptionPeer left(leftEnviron), right(rightEnviron);
                for (std::size_t i = t; i < openings.size(); i += kThreads)
                    for (std::size_t j = mirrored ? i : 0; j < openings.size(); ++j) {
                        left.reset();
                        right.reset();
                        for (const Command& c : openings[i])
                            if (c.verb) left.options.request(c.verb, c.option, left.transmit);
                        for (const Command& c : openings[j])
                            if (c.verb) right.options.request(c.verb, c.option, right.transmit);
                        const int rounds = test::exchange(left, right, kLimit);
                        if (rounds > kLimit) {
                            if (++r.loops <= 3)
                                r.examples.push_back(describe(openings[i]) + "against " + describe(openings[j]));
                        } else {
                            r.longest = std::max(r.longest, rounds);
                        }
                    }
            });
        for (auto& t : threads) t.join();
        int loops = 0, longest = 0;
        for (const Result& r : results) {
            loops += r.loops;
            longest = std::max(longest, r.longest);
            for (const auto& e : r.examples) ADD_FAILURE() << "no end: " << e;
        }
        EXPECT_EQ(loops, 0);
        EXPECT_LE(longest, 4);
    }
}

} // namespace
} // namespace emucfg
