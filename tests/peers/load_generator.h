#pragma once
// The suite's load generator for terminal servers: many terminals on one epoll thread (or a few,
// each with its share of them), each sending one request, waiting for its reply, then sending the
// next (stop-and-wait, as the terminals do). Fast enough that the server, not the generator, sets
// the pace. No Qt.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

struct LoadOptions {
    std::uint16_t port = 0;          // on loopback
    int terminals = 512;
    int requestsEach = 200;
    std::size_t readingSize = 20;    // bytes of each default reading
    std::chrono::milliseconds deadline = std::chrono::seconds(120);
    // The request `request` of terminal `terminal`, its end included. Empty: a reading record
    // 'I' '4' '1' <reading(terminal, request)> CR.
    std::function<std::string(int terminal, int request)> makeRequest;
    // Whether `reply` (its CR included) is the right one. Empty: the reading record's "OK" answer.
    std::function<bool(int terminal, int request, std::string_view reply)> checkReply;
    // The loopback address terminal `terminal` connects from ("127.0.0.2"), bound before it
    // connects (servers that tell terminals apart by address). Empty: the system's choice.
    std::function<std::string(int terminal)> sourceAddress;
    // Closed loop for a fixed time: above zero, terminals send until it has passed (at most
    // requestsEach each) and the run ends once the replies then awaited are in.
    std::chrono::milliseconds duration{0};
    // Threads that share the terminals out; above 1, makeRequest and checkReply are called from
    // each of them at once.
    int threads = 1;
};

struct LoadResult {
    int connected = 0;
    long okReplies = 0;        // replies that passed the check
    long otherReplies = 0;     // replies that did not, and replies nobody asked for
    long unanswered = 0;       // requests without a reply when the run ended
    std::chrono::nanoseconds elapsed{0};   // from the first request to the last reply
    std::vector<std::uint32_t> latenciesUs;   // request's last byte sent to its reply, sorted
    std::vector<std::string> errors;

    double perSecond() const;
    // Latency at quantile q (0..1) in microseconds; 0 without replies.
    std::uint32_t latencyAt(double q) const;
};

// "127.0.0.<2 + t>" for t = 0 to 252: one address per terminal, as a hundred terminals have.
std::string loopbackSource(int t);

// The default reading of terminal `t`'s request `r`: unique, exactly `size` bytes (at least 12).
std::string loadReading(int t, int r, std::size_t size);

// Connects every terminal, then runs them until each has had all its replies or the deadline.
LoadResult runLoad(const LoadOptions& options);

// A benchmark's setting from the environment (CORVANE_BENCH_...), `fallback` when unset or empty.
int envInt(const char* name, int fallback);

} // namespace peers
