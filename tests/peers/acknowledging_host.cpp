/*
 * Walks the terminal's bytes through a five-state parser whose state and pending verb stay in the
 * object, counting each WILL, WONT, DO and DONT by option and appending a three-byte reply to the
 * output.
 */
#include "tests/peers/acknowledging_host.h"

namespace peers {

namespace {
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
} // namespace

std::vector<std::uint8_t> AcknowledgingHost::answer(std::span<const std::uint8_t> fromTerminal) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : fromTerminal) {
        switch (state_) {
        case 0:
            if (b == IAC) state_ = 1;
            break;
        case 1:
            if (b == SB) state_ = 3;
            else if (b >= WILL && b <= DONT) {
                verb_ = b;
                state_ = 2;
            } else {
                state_ = 0;
            }
            break;
        case 2: {
            state_ = 0;
            const bool aboutHost = verb_ == DO || verb_ == DONT;
            ++(aboutHost ? received_[b].hostSide : received_[b].terminalSide);
            const std::uint8_t ack = verb_ == WILL ? DO : verb_ == WONT ? DONT : verb_ == DO ? WILL : WONT;
            out.insert(out.end(), {IAC, ack, b});
            break;
        }
        case 3:
            if (b == IAC) state_ = 4;
            break;
        default:
            // Only SE after IAC ends a subnegotiation. Another byte there, such as the second of a
            // doubled 255, returns to state 3 and the skipping goes on.
            state_ = b == SE ? 0 : 3;
            break;
        }
    }
    return out;
}

} // namespace peers
