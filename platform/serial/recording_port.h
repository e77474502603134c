#pragma once
// A port that logs what a link does to the line (rates, RTS, DTR, bytes written and read) on a
// timeline of a virtual clock, and answers through a function of the test's choosing (an IR
// cradle, a terminal). Waits and reads cost no real time: a read with nothing to answer moves the
// clock to its deadline.
#include "platform/serial/port.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform::serial {

class RecordingPort : public Port {
public:
    // Called with each written byte and the line state at that moment; the bytes it returns can be
    // read at once.
    using Responder = std::function<std::string(std::uint8_t written, const LineState& line)>;

    explicit RecordingPort(VirtualClock& clock, Responder responder = {});

    Clock& clock() override { return clock_; }
    bool apply(const LineState& state) override;
    bool write(std::string_view bytes) override;
    std::optional<std::uint8_t> readByte(Clock::time_point deadline) override;
    void purge() override;
    bool failed() const override { return false; }

    // One line per event: "<ms> rate 19200", "<ms> RTS off", "<ms> DTR on", "<ms> write 0F",
    // "<ms> read 0F", "<ms> purge". Only changes of the line state are logged.
    const std::vector<std::string>& timeline() const { return timeline_; }
    void clearTimeline() { timeline_.clear(); }
    // The line state last applied.
    const LineState& line() const { return line_; }
    // Bytes the far end sends unasked.
    void queueInput(std::string_view bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }

private:
    void log(const std::string& what);

    VirtualClock& clock_;
    Responder responder_;
    LineState line_;
    bool applied_ = false;
    std::deque<char> input_;
    std::vector<std::string> timeline_;
};

} // namespace platform::serial
