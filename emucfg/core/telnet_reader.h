#pragma once
// The byte-level reading of a host's telnet stream, shared by both host connections: data apart
// from commands, the option commands, and subnegotiations read whole.
//
// Inside a subnegotiation IAC IAC is one byte 255 of it and IAC SE ends it. Any other command ends
// it too and is then read as the command it is: a host that leaves out its IAC SE loses neither
// the negotiation nor the data that follow. Each subnegotiation is handed on once, as it ends.
//
// Data comes out in runs (everything up to the next IAC at once), so that a sink that can take a
// run whole does not pay a call per byte.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "emucfg/core/telnet_options.h"

namespace emucfg {

class TelnetReader {
public:
    // The bytes of a subnegotiation kept (the option code first); the rest are dropped.
    static constexpr std::size_t kSubnegotiationBytes = 100;

    // Data state, nothing collected.
    void reset() {
        state_ = State::Data;
        verb_ = kTelnetSb;
        length_ = 0;
    }

    // Reads `bytes`, the next of the stream, however it was cut. `sink` takes:
    //   data(std::span<const std::uint8_t>)                   a run of data bytes (IAC IAC as one 255)
    //   negotiate(std::uint8_t verb, std::uint8_t option)    IAC WILL, WONT, DO or DONT and its option
    //   subnegotiation(std::span<const std::uint8_t> body)   the option code and what followed, never empty
    // Other commands (SE outside a subnegotiation, NOP, EOR, GA, ...) carry nothing and are dropped.
    template <class Sink>
    void read(std::span<const std::uint8_t> bytes, Sink& sink) {
        const std::uint8_t* p = bytes.data();
        const std::uint8_t* const end = p + bytes.size();
        while (p != end) {
            switch (state_) {
            case State::Data: {
                const auto* iac = static_cast<const std::uint8_t*>(std::memchr(p, kTelnetIac, static_cast<std::size_t>(end - p)));
                const std::uint8_t* runEnd = iac ? iac : end;
                if (runEnd != p) sink.data(std::span<const std::uint8_t>(p, static_cast<std::size_t>(runEnd - p)));
                if (!iac) return;
                p = iac + 1;
                state_ = State::Command;
                continue;
            }
            case State::Command: {
                const std::uint8_t b = *p++;
                state_ = State::Data;
                if (b == kTelnetIac) {
                    sink.data(std::span<const std::uint8_t>(&kIacByte, 1));
                } else if (b == kTelnetSb) {
                    length_ = 0;
                    state_ = State::Subnegotiation;
                } else if (b > kTelnetSb) {
                    verb_ = b;
                    state_ = State::Option;
                }
                continue;
            }
            case State::Option:
                state_ = State::Data;
                sink.negotiate(verb_, *p++);
                continue;
            case State::Subnegotiation: {
                // Up to the next IAC, kept while there is room.
                const auto* iac = static_cast<const std::uint8_t*>(std::memchr(p, kTelnetIac, static_cast<std::size_t>(end - p)));
                const std::uint8_t* runEnd = iac ? iac : end;
                keep(p, runEnd);
                if (!iac) return;
                p = iac + 1;
                state_ = State::SubnegotiationCommand;
                continue;
            }
            case State::SubnegotiationCommand: {
                if (*p == kTelnetIac) {
                    // A 255 of the subnegotiation, doubled by the host.
                    keep(p, p + 1);
                    ++p;
                    state_ = State::Subnegotiation;
                    continue;
                }
                // SE ends it; any other command ends it too and is read next as the command it is.
                state_ = State::Command;
                const std::size_t length = length_;
                length_ = 0;
                if (length) sink.subnegotiation(std::span<const std::uint8_t>(sub_.data(), length));
                continue;
            }
            }
        }
    }

    // One byte, for a caller that has no more at hand.
    template <class Sink>
    void readByte(std::uint8_t b, Sink& sink) {
        if (state_ == State::Data && b != kTelnetIac) sink.data(std::span<const std::uint8_t>(&b, 1));
        else read(std::span<const std::uint8_t>(&b, 1), sink);
    }

private:
    enum class State : std::uint8_t {
        Data,
        Command,                 // after IAC
        Option,                  // after WILL, WONT, DO or DONT
        Subnegotiation,          // after IAC SB
        SubnegotiationCommand,   // after an IAC inside a subnegotiation
    };

    void keep(const std::uint8_t* from, const std::uint8_t* to) {
        const std::size_t n = std::min(static_cast<std::size_t>(to - from), sub_.size() - length_);
        std::memcpy(sub_.data() + length_, from, n);
        length_ += n;
    }

    static constexpr std::uint8_t kIacByte = kTelnetIac;

    State state_ = State::Data;
    std::uint8_t verb_ = kTelnetSb;
    std::array<std::uint8_t, kSubnegotiationBytes> sub_{};
    std::size_t length_ = 0;
};

} // namespace emucfg
