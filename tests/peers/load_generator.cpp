/*
 * Drives a terminal server over loopback TCP and measures its replies. runLoad() cuts the
 * terminals into contiguous ranges, runs runTerminals() on each range in its own thread, with the
 * calling thread taking the first, and merges the partial results. Within a range all connections
 * are made before the clock starts; each terminal then sends one request, and the arrival of its
 * reply triggers the next. The threads share only the options, which they read, and write to
 * separate result slots, so no lock is needed until the joins.
 */
#include "tests/peers/load_generator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace peers {

namespace {

using Clock = std::chrono::steady_clock;

struct Terminal {
    int fd = -1;
    // Goes up when a reply arrives, so while `waiting` is set it is the index of the request that
    // is out.
    int next = 0;              // requests sent so far
    bool waiting = false;      // a request is out
    std::string request;       // the one out
    std::string received;      // bytes of the reply so far
    Clock::time_point sentAt;
};

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write
        // to a closed connection into an error return; otherwise SIGPIPE would end the whole
        // process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A request is a few dozen bytes into an empty send buffer: a full one means trouble.
        return false;
    }
    return true;
}

} // namespace

double LoadResult::perSecond() const {
    const double s = std::chrono::duration<double>(elapsed).count();
    return s > 0 ? static_cast<double>(okReplies) / s : 0.0;
}

std::uint32_t LoadResult::latencyAt(double q) const {
    if (latenciesUs.empty()) return 0;
    q = std::clamp(q, 0.0, 1.0);
    // Relies on runLoad() having sorted the values. The position is rounded down: with 200
    // latencies, q = 0.99 gives 0.99 * 199 = 197.01, so index 197.
    return latenciesUs[static_cast<std::size_t>(q * static_cast<double>(latenciesUs.size() - 1))];
}

std::string loopbackSource(int t) { return "127.0.0." + std::to_string(2 + t); }

std::string loadReading(int t, int r, std::size_t size) {
    char head[32];
    const int n = std::snprintf(head, sizeof head, "T%05dR%06d", t, r);
    std::string s(head, static_cast<std::size_t>(n));
    // The head takes 13 characters, so size 20 adds seven dots: "T00003R000012.......".
    if (s.size() < size) s.append(size - s.size(), '.');
    return s;
}

namespace {

// Terminals first to first + count - 1 on this thread; `began` and `lastReply` say when its first
// request went out and its last reply came.
LoadResult runTerminals(const LoadOptions& o, std::size_t first, std::size_t count, Clock::time_point& began,
                        Clock::time_point& lastReply) {
    LoadResult result;
    began = lastReply = Clock::now();   // a thread that cannot start counts no time
    std::vector<Terminal> terms(count);
    // Reserving keeps reallocations out of the measured run. With a duration set, requestsEach is
    // only an upper limit and may be far above what is sent, so nothing is reserved.
    if (o.duration.count() == 0) result.latenciesUs.reserve(count * static_cast<std::size_t>(std::max(o.requestsEach, 0)));
    // The default request is formatted in place: the generator must cost the server little.
    auto request = [&o](int t, int r, std::string& out) {
        if (o.makeRequest) {
            out = o.makeRequest(t, r);
            return;
        }
        char head[40];
        const int n = std::snprintf(head, sizeof head, "I41T%05dR%06d", t, r);
        out.assign(head, static_cast<std::size_t>(n));
        // The 3 is the length of "I41": readingSize 20 pads to 23 bytes, and the CR makes 24. The
        // middle part equals loadReading(t, r, readingSize).
        if (out.size() < o.readingSize + 3) out.append(o.readingSize + 3 - out.size(), '.');
        out.push_back('\r');
    };
    auto check = [&o](int t, int r, std::string_view reply) {
        if (o.checkReply) return o.checkReply(t, r, reply);
        return reply == "I41OK\r";
    };

    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    if (ep < 0) {
        result.errors.push_back("epoll_create1 failed");
        return result;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(o.port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (std::size_t i = 0; i < count; ++i) {
        Terminal& t = terms[i];
        t.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (t.fd >= 0 && o.sourceAddress) {
            // The port stays 0, so the kernel picks one and only the address is fixed.
            sockaddr_in from{};
            from.sin_family = AF_INET;
            if (::inet_pton(AF_INET, o.sourceAddress(static_cast<int>(first + i)).c_str(), &from.sin_addr) != 1 ||
                ::bind(t.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
                result.errors.push_back("terminal " + std::to_string(first + i) + " cannot bind its address: " + std::to_string(errno));
                ::close(t.fd);
                t.fd = -1;
                continue;
            }
        }
        if (t.fd < 0 || ::connect(t.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            result.errors.push_back("terminal " + std::to_string(first + i) + " cannot connect: " + std::to_string(errno));
            if (t.fd >= 0) ::close(t.fd);
            // An fd of -1 takes the terminal out of the run: no first request is sent for it, and
            // without a duration its whole quota ends up in `unanswered`.
            t.fd = -1;
            continue;
        }
        // Nagle's algorithm can hold back a small segment until earlier data is acknowledged, and
        // that delay would show up as server latency.
        const int one = 1;
        ::setsockopt(t.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        // Events carry the index into `terms`, which also yields the terminal's number as first +
        // i.
        ev.data.u64 = i;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, t.fd, &ev);
        ++result.connected;
    }

    // Equals the number of terminals with `waiting` set. The two must change together: the main
    // loop ends when this reaches zero, so a missed decrement would hold the run until the
    // deadline.
    long outstanding = 0;
    // Declared here so that sendNext can capture it; it is set again once the lambdas exist, just
    // before the first request.
    auto start = Clock::now();
    // Needs an open fd and no request out. When the quota or the duration is used up it sends
    // nothing, the terminal falls idle, and `outstanding` drains to zero.
    auto sendNext = [&](std::size_t i) {
        Terminal& t = terms[i];
        if (t.next >= o.requestsEach) return;
        if (o.duration.count() > 0 && Clock::now() - start >= o.duration) return;
        request(static_cast<int>(first + i), t.next, t.request);
        // Read before the send, so the latency includes the time spent in send().
        t.sentAt = Clock::now();
        if (!sendAll(t.fd, t.request)) {
            result.errors.push_back("terminal " + std::to_string(first + i) + " cannot send");
            return;
        }
        t.waiting = true;
        ++outstanding;
    };
    auto finish = [&](Terminal& t) {
        if (t.fd >= 0) ::close(t.fd);
        t.fd = -1;
    };

    start = Clock::now();
    began = start;
    // Counted from after the connects, so time spent connecting does not use up the deadline.
    const auto end = start + o.deadline;
    auto last = start;
    for (std::size_t i = 0; i < count; ++i)
        if (terms[i].fd >= 0) sendNext(i);

    std::vector<epoll_event> ready(1024);
    char buf[4096];
    while (outstanding > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        // The cap of 1000 ms also keeps the value within int for a very long deadline.
        const int n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), static_cast<int>(std::min<long long>(left, 1000)));
        // After EINTR n is -1, so the loop below does nothing and the deadline is checked again.
        if (n < 0 && errno != EINTR) break;
        for (int k = 0; k < n; ++k) {
            const std::size_t i = ready[static_cast<std::size_t>(k)].data.u64;
            Terminal& t = terms[i];
            if (t.fd < 0) continue;
            for (;;) {
                // The sockets are blocking, so MSG_DONTWAIT is what stops this loop from hanging
                // on a drained one. A read that fills the buffer is repeated; after a short one,
                // level-triggered epoll reports whatever arrives later.
                const ssize_t got = ::recv(t.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (got > 0) {
                    t.received.append(buf, static_cast<std::size_t>(got));
                    if (static_cast<std::size_t>(got) == sizeof buf) continue;
                    break;
                }
                if (got < 0 && errno == EINTR) continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                // Closed by the server.
                if (t.waiting) {
                    result.errors.push_back("terminal " + std::to_string(first + i) + " closed by the server");
                    --outstanding;
                    t.waiting = false;
                }
                ::epoll_ctl(ep, EPOLL_CTL_DEL, t.fd, nullptr);
                finish(t);
                break;
            }
            // A read may end in the middle of a reply. From "I41OK\rI41" the loop takes six bytes,
            // sets `from` to 6, and leaves "I41" for the next read to complete.
            std::size_t from = 0, cr;
            while ((cr = t.received.find('\r', from)) != std::string::npos) {
                const std::string_view reply(t.received.data() + from, cr + 1 - from);
                from = cr + 1;
                if (!t.waiting) {
                    ++result.otherReplies;   // a reply nobody asked for: answered twice?
                    continue;
                }
                const auto now = Clock::now();
                last = now;
                t.waiting = false;
                --outstanding;
                // 32 bits of microseconds last about 71 minutes, well above the default deadline
                // of 120 s.
                result.latenciesUs.push_back(static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(now - t.sentAt).count()));
                // The check needs the index of the request just answered, so it comes before the
                // increment; sendNext then uses the new index.
                if (check(static_cast<int>(first + i), t.next, reply)) ++result.okReplies;
                else ++result.otherReplies;
                ++t.next;
                if (t.fd >= 0) sendNext(i);
            }
            // Erased only after the loop, because `reply` points into this string.
            t.received.erase(0, from);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        Terminal& t = terms[i];
        finish(t);
    }
    // With a duration, only requests still out when the loop ended count. Otherwise the whole
    // quota was due: 200 requests with 150 answered leave 50.
    if (o.duration.count() > 0) result.unanswered = outstanding;
    else
        for (const Terminal& t : terms) result.unanswered += std::max(o.requestsEach - t.next, 0);
    ::close(ep);
    lastReply = last;
    return result;
}

} // namespace

LoadResult runLoad(const LoadOptions& o) {
    const std::size_t count = static_cast<std::size_t>(std::max(o.terminals, 0));
    // No more threads than terminals, so no thread is left without one unless there are no
    // terminals at all.
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(o.threads, 1)), std::max<std::size_t>(count, 1));
    std::vector<LoadResult> parts(threads);
    std::vector<Clock::time_point> begans(threads), lasts(threads);
    {
        std::vector<std::thread> running;
        for (std::size_t k = 1; k < threads; ++k) {
            // Each range starts where the one before ends, whatever the remainder: 10 terminals on
            // 4 threads give 0-1, 2-4, 5-6 and 7-9.
            const std::size_t first = count * k / threads, next = count * (k + 1) / threads;
            // k, first and next are copied because they change or go out of scope while the thread
            // runs; the rest outlives the joins.
            running.emplace_back([&, k, first, next] { parts[k] = runTerminals(o, first, next - first, begans[k], lasts[k]); });
        }
        parts[0] = runTerminals(o, 0, count / threads, begans[0], lasts[0]);
        for (auto& t : running) t.join();
    }
    LoadResult result = std::move(parts[0]);
    auto began = begans[0], last = lasts[0];
    for (std::size_t k = 1; k < threads; ++k) {
        LoadResult& p = parts[k];
        result.connected += p.connected;
        result.okReplies += p.okReplies;
        result.otherReplies += p.otherReplies;
        result.unanswered += p.unanswered;
        result.latenciesUs.insert(result.latenciesUs.end(), p.latenciesUs.begin(), p.latenciesUs.end());
        result.errors.insert(result.errors.end(), p.errors.begin(), p.errors.end());
        began = std::min(began, begans[k]);
        last = std::max(last, lasts[k]);
    }
    // From the first request of any thread to the last reply of any.
    result.elapsed = last - began;
    // Each part is in order of arrival, and latencyAt() needs one sorted list.
    std::sort(result.latenciesUs.begin(), result.latenciesUs.end());
    return result;
}

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // atoi gives 0, not the fallback, for text that does not start with a number.
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace peers
