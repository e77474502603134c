#pragma once
// The telnet layer of a TN5250 connection: strips telnet commands from the host's bytes, answers
// option negotiations and subnegotiations, and hands every data byte on to the 5250 engine.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "emucfg/core/telnet_options.h"
#include "emucfg/core/telnet_reader.h"

namespace emucfg::tn5250 {

using emucfg::TelnetOptions;
using emucfg::TelnetReader;

inline constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240,
                              kEor = 239;

class TelnetLayer {
public:
    // Each data byte, in order.
    std::function<void(std::uint8_t)> data;
    // Each reply, whole.
    std::function<void(std::span<const std::uint8_t>)> send;
    // The host language (EmulationType) and the terminal's local name, asked when answered.
    std::function<int()> hostLanguage;
    std::function<std::string()> localName;

    // Back to the start of a connection: data state, empty subnegotiation, suppress-go-ahead on,
    // echo and end-of-record off.
    void reset();
    void TelnetByteIn(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes);

    bool echo() const { return echo_; }
    bool suppressGoAhead() const { return options_.suppressGoAhead; }
    bool remoteEor() const { return options_.remoteEor; }
    bool localEor() const { return options_.localEor; }

    // The terminal type name sent for a host language.
    static const char* TerminalType(int language);

private:
    friend struct TelnetLayerSink;
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void subnegotiation(std::span<const std::uint8_t> body);
    void transmit(std::span<const std::uint8_t> bytes);

    TelnetReader reader_;
    bool echo_ = false;
    TelnetOptions options_;
};

} // namespace emucfg::tn5250
