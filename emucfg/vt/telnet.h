#pragma once
// The telnet layer of a VT connection (VtByteIn): strips telnet commands from the host's bytes,
// answers the option negotiations (those of the TN5250 layer, NEW-ENVIRON refused, the terminal
// type "vt100") and hands the data to the VT engine. The echo flag is the engine's.
#include <cstdint>
#include <functional>
#include <span>

#include "emucfg/core/telnet_options.h"
#include "emucfg/core/telnet_reader.h"

namespace emucfg::vt {

class VtEngine;

class VtTelnet {
public:
    explicit VtTelnet(VtEngine& engine) : engine_(engine) {}

    // Each answer, whole.
    std::function<void(std::span<const std::uint8_t>)> send;

    // The start of a connection: data state, suppress-go-ahead on, end-of-record off. (The echo
    // flag belongs to the engine's reset.)
    void reset();
    void VtByteIn(std::uint8_t byte);
    // The host's bytes as received: each run of data between telnet commands goes to the engine at once.
    void feed(std::span<const std::uint8_t> bytes);

    bool suppressGoAhead() const { return options_.suppressGoAhead; }
    bool remoteEor() const { return options_.remoteEor; }
    bool localEor() const { return options_.localEor; }
    // We answered the host's DO BINARY: what we send reaches its terminal line as it is.
    bool sendsBinary() const { return options_.sendsBinary(); }

private:
    friend struct VtTelnetSink;
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void subnegotiation(std::span<const std::uint8_t> body);
    void transmit(std::span<const std::uint8_t> bytes);

    VtEngine& engine_;
    TelnetReader reader_;
    TelnetOptions options_;
};

} // namespace emucfg::vt
