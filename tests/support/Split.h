#pragma once
// Stream framers and parsers must give the same result however the bytes arrive. feedAtEverySplit
// runs a fresh parser over the bytes whole, then cut at every position (and, for inputs up to 64
// bytes, at every pair of positions), and checks that each run gives the whole run's result.
//
//   corvane::test::feedAtEverySplit(bytes, [](const std::vector<std::string_view>& pieces) {
//       Framer f;                       // fresh state each run
//       std::string seen;
//       for (auto p : pieces) f.feed(p, [&](std::string_view rec) { seen += rec; seen += '|'; });
//       return seen;                    // what the parser made of the input
//   });
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {

using SplitRun = std::function<std::string(const std::vector<std::string_view>& pieces)>;

inline void feedAtEverySplit(std::string_view bytes, const SplitRun& run, std::size_t pairLimit = 64) {
    const std::string whole = run({bytes});
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i <= n; ++i) {
        const std::string got = run({bytes.substr(0, i), bytes.substr(i)});
        if (got != whole) {
            ADD_FAILURE() << "cut at " << i << " of " << n << " gives\n  " << got << "\ninstead of\n  " << whole;
            return;
        }
    }
    if (n > pairLimit) return;
    for (std::size_t i = 0; i <= n; ++i)
        for (std::size_t j = i; j <= n; ++j) {
            const std::string got = run({bytes.substr(0, i), bytes.substr(i, j - i), bytes.substr(j)});
            if (got != whole) {
                ADD_FAILURE() << "cuts at " << i << " and " << j << " of " << n << " give\n  " << got
                              << "\ninstead of\n  " << whole;
                return;
            }
        }
}

// Byte at a time: the worst case for a framer that looks ahead.
inline std::vector<std::string_view> bytewise(std::string_view bytes) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) out.push_back(bytes.substr(i, 1));
    return out;
}

} // namespace corvane::test
