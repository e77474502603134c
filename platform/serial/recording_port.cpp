/*
 * Stands in for a serial device by keeping everything in memory: line changes, bytes and purges
 * become text entries stamped with the virtual clock's milliseconds. A write hands each byte to
 * the responder, whose answer joins the input queue that later reads drain. Time moves here only
 * when a read finds that queue empty.
 */
#include "platform/serial/recording_port.h"

#include <cstdio>

namespace platform::serial {

namespace {
std::string hexByte(std::uint8_t b) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", b);
    return buf;
}
const char* onOff(bool on) { return on ? "on" : "off"; }
} // namespace

RecordingPort::RecordingPort(VirtualClock& clock, Responder responder)
    : clock_(clock), responder_(std::move(responder)) {}

void RecordingPort::log(const std::string& what) {
    timeline_.push_back(std::to_string(clock_.elapsedMs()) + " " + what);
}

bool RecordingPort::apply(const LineState& state) {
    if (!supportedRate(state.baud)) return false;
    // The first apply logs all five settings, even those equal to the defaults in line_, so that a
    // timeline starts with the full state. Later calls compare with line_, which is why it is
    // replaced only after the logging.
    if (!applied_ || state.baud != line_.baud) log("rate " + std::to_string(state.baud));
    if (!applied_ || state.dtr != line_.dtr) log(std::string("DTR ") + onOff(state.dtr));
    if (!applied_ || state.rts != line_.rts) log(std::string("RTS ") + onOff(state.rts));
    if (!applied_ || state.ctsOutputFlow != line_.ctsOutputFlow)
        log(std::string("CTS flow ") + onOff(state.ctsOutputFlow));
    if (!applied_ || state.xonXoffOutput != line_.xonXoffOutput)
        log(std::string("XON/XOFF ") + onOff(state.xonXoffOutput));
    line_ = state;
    applied_ = true;
    return true;
}

bool RecordingPort::write(std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        log("write " + hexByte(b));
        if (responder_) queueInput(responder_(b, line_));
    }
    return true;
}

std::optional<std::uint8_t> RecordingPort::readByte(Clock::time_point deadline) {
    if (input_.empty()) {
        clock_.advanceTo(deadline);
        return std::nullopt;
    }
    const auto b = static_cast<std::uint8_t>(input_.front());
    input_.pop_front();
    log("read " + hexByte(b));
    return b;
}

void RecordingPort::purge() {
    input_.clear();
    log("purge");
}

} // namespace platform::serial
