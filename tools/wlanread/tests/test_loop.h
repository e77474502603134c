#pragma once
// Event-loop helpers for the tests that run the server or the program on this thread while
// simulated terminals talk to it from others.
#include <chrono>
#include <future>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/WaitUntil.h"

namespace ostrel_test {

// Runs `client` on its own thread while the server goes on on this one's event loop. What the
// window hears of the exchange (counts, boxes, closes) may come after the client is done: a test
// waits for it with corvane::test::waitUntil.
template <class F>
auto withClient(F client) {
    using namespace std::chrono_literals;
    auto done = std::async(std::launch::async, std::move(client));
    EXPECT_TRUE(corvane::test::waitUntil("the simulated terminal ends",
                                         [&] { return done.wait_for(0ms) == std::future_status::ready; }, 60s));
    return done.get();
}

} // namespace ostrel_test
