#pragma once
// A harness's own check: a failed one aborts, which the fuzzer and the corpus replay report.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                              \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                             \
        }                                                                             \
    } while (0)

#include "tools/download/core/exchange.h"
#include "platform/serial/clock.h"

namespace download::fuzz {

// Counts what is sent and answers nothing.
class CountingExchange : public Exchange {
public:
    Clock& clock() override { return clock_; }
    bool send(std::string_view) override {
        ++sends;
        return true;
    }
    Reply read(Clock::time_point deadline) override {
        clock_.advanceTo(deadline);
        return {};
    }
    int sends = 0;

private:
    platform::serial::VirtualClock clock_;
};

} // namespace download::fuzz
