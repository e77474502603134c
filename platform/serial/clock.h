#pragma once
// The time source of line I/O. Real links use the monotonic clock and wait in poll; tests put a
// virtual clock in its place, so that long protocol waits cost no real time and every deadline
// can be checked.
#include <chrono>

namespace platform::serial {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point now() = 0;
    // A fixed wait (settle times of a line). Returns when `d` has passed on this clock.
    virtual void sleepFor(duration d) = 0;
};

// The monotonic clock (std::chrono::steady_clock), shared by all real links.
Clock& steadyClock();

// Time moves only when someone waits on it. Not thread-safe: one test thread owns it.
class VirtualClock : public Clock {
public:
    time_point now() override { return now_; }
    void sleepFor(duration d) override {
        if (d > duration::zero()) now_ += d;
    }
    void advanceTo(time_point t) {
        if (t > now_) now_ = t;
    }
    // Milliseconds since the clock was made: what timelines print.
    long long elapsedMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now_ - start_).count();
    }

private:
    time_point start_ = time_point{} + std::chrono::hours(1);
    time_point now_ = start_;
};

} // namespace platform::serial
