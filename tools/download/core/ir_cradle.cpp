/*
 * Finds the rate at which an IR cradle answers, commands it to the chosen rate and leaves the port
 * there with RTS on. Both set-ups edit the caller's line state and apply it as a whole, so
 * settings carry over from one step to the next.
 */
#include "tools/download/core/ir_cradle.h"

#include <chrono>

namespace download {

using namespace std::chrono_literals;
using platform::serial::Clock;
using platform::serial::LineState;
using platform::serial::Port;

char cradleRateDigit(unsigned baud) {
    switch (baud) {
    case 115200: return '6';
    case 57600: return '5';
    case 38400: return '4';
    case 19200: return '3';
    case 9600: return '2';
    default: return 0;
    }
}

Clock::duration cradleSettleTime(unsigned baud) {
    switch (baud) {
    case 115200: return 40ms;
    case 57600: return 50ms;
    case 38400: return 70ms;
    case 19200: return 90ms;
    default: return 170ms;
    }
}

namespace {

// Writes 0x0F and reads for up to 100 ms; the first byte decides.
bool probeAnswered(Port& port, Clock::duration before) {
    if (!port.write("\x0F")) return false;
    port.clock().sleepFor(before);
    const auto b = port.readByte(port.clock().now() + 100ms);
    // Silence and a wrong first byte both count as no answer at this rate.
    return b && *b == 0x0F;
}

// Applies the whole line state, so a baud rate or flow setting changed just before takes effect in
// the same call.
bool setRts(Port& port, LineState& line, bool on) {
    line.rts = on;
    return port.apply(line);
}

} // namespace

bool setUpCradleForConfigurator(Port& port, LineState& line, unsigned chosenBaud) {
    const char digit = cradleRateDigit(chosenBaud);
    if (!digit) return false;
    Clock& clock = port.clock();
    line.dtr = true;
    line.rts = true;
    if (!port.apply(line)) return false;
    clock.sleepFor(100ms);

    bool answered = false;
    // A silent rate costs about 400 ms, so five of them take about 2 seconds. The loop stops with
    // line.baud at the answering rate, which the command below needs.
    for (unsigned rate : {115200u, 38400u, 57600u, 19200u, 9600u}) {
        line.baud = rate;
        if (!setRts(port, line, false)) return false;
        clock.sleepFor(100ms);
        answered = probeAnswered(port, 100ms);
        if (!setRts(port, line, true)) return false;
        clock.sleepFor(100ms);
        if (answered) break;
    }
    if (!answered) return false;

    if (!setRts(port, line, false)) return false;
    clock.sleepFor(100ms);
    for (const char c : {'\x07', digit, 'Q'}) {
        if (!port.write(std::string_view(&c, 1))) return false;
        clock.sleepFor(100ms);
    }
    // Changed only after 'Q' has gone out, because the command must be sent at the rate the cradle
    // still listens on.
    line.baud = chosenBaud;
    line.ctsOutputFlow = false;
    line.xonXoffOutput = false;
    if (!setRts(port, line, true)) return false;
    clock.sleepFor(100ms);
    return true;
}

bool setUpCradleForQuenby(Port& port, LineState& line, unsigned chosenBaud, unsigned& rememberedRate) {
    const char digit = cradleRateDigit(chosenBaud);
    if (!digit) return false;
    Clock& clock = port.clock();
    // A remembered value that is not one of the five known rates counts as nothing remembered.
    const unsigned remembered = cradleRateDigit(rememberedRate) ? rememberedRate : 0;
    line.baud = remembered ? remembered : 38400;
    line.dtr = true;
    line.rts = true;
    line.ctsOutputFlow = false;
    line.xonXoffOutput = false;
    if (!port.apply(line)) return false;

    // Leaves RTS on and line.baud at the probed rate. A port error when dropping RTS reads as no
    // answer, so the next rate is still tried.
    auto probe = [&](unsigned rate) {
        line.baud = rate;
        if (!setRts(port, line, false)) return false;
        const bool ok = probeAnswered(port, cradleSettleTime(rate));
        setRts(port, line, true);
        clock.sleepFor(cradleSettleTime(rate));
        return ok;
    };
    bool answered = false;
    bool atRememberedAtOnce = false;
    if (remembered) atRememberedAtOnce = answered = probe(remembered);
    if (!answered) {
        // The remembered rate comes up again here; an answer on this second try leaves
        // atRememberedAtOnce false, so the digit and 'Q' are sent.
        for (unsigned rate : {9600u, 115200u, 38400u, 57600u, 19200u})
            if ((answered = probe(rate))) break;
    }
    if (!answered) return false;

    const unsigned at = line.baud;
    if (!setRts(port, line, false)) return false;
    if (!port.write("\x07")) return false;
    clock.sleepFor(cradleSettleTime(at));
    // With 57600 remembered, answering at once and chosen, only 0x07 goes out; with 115200 chosen,
    // '6' and 'Q' follow it.
    if (!(atRememberedAtOnce && remembered == chosenBaud)) {
        for (const char c : {digit, 'Q'}) {
            if (!port.write(std::string_view(&c, 1))) return false;
            clock.sleepFor(cradleSettleTime(at));
        }
        // Reached only when both writes succeeded, so a failed switch keeps the old remembered
        // rate.
        rememberedRate = chosenBaud;
    }
    line.baud = chosenBaud;
    return setRts(port, line, true);
}

} // namespace download
