#pragma once
// A telnet host that acknowledges every option command it receives, whatever it asked or agreed
// before: WILL with DO, WONT with DONT, DO with WILL, DONT with WONT. Against a terminal that does
// the same, the two would echo each other for ever. No socket: the test carries the bytes both ways.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace peers {

class AcknowledgingHost {
public:
    // The host's acknowledgments of the option commands in what the terminal sent. Data bytes and
    // subnegotiations are read past; a command cut at the end of `fromTerminal` is completed by the
    // next call.
    std::vector<std::uint8_t> answer(std::span<const std::uint8_t> fromTerminal);

    // Option commands the terminal sent, per option: about the host's side (its DO and DONT) and
    // about its own side (its WILL and WONT).
    struct Count {
        int hostSide = 0;
        int terminalSide = 0;
    };
    const std::array<Count, 256>& received() const { return received_; }

private:
    std::array<Count, 256> received_{};
    int state_ = 0;   // 0 data, 1 after IAC, 2 after a verb, 3 in a subnegotiation, 4 there after IAC
    std::uint8_t verb_ = 0;
};

} // namespace peers
