#pragma once
// The telnet layer of a VT connection (VtByteIn): strips telnet commands from the host's bytes,
// answers the option negotiations (those of the TN5250 layer, NEW-ENVIRON refused, the terminal
// type "vt100") and hands every data byte to the VT engine. The echo flag is the engine's.
#include <cstdint>
#include <functional>
#include <span>

#include "emucfg/core/telnet_options.h"

namespace emucfg::vt {

class VtEngine;

class VtTelnet {
public:
    explicit VtTelnet(VtEngine& engine) : engine_(engine) {}

    // Each answer, whole.
    std::function<void(std::span<const std::uint8_t>)> send;

    // The start of a connection: data state, bytes to the engine, suppress-go-ahead on,
    // end-of-record off. (The echo flag belongs to the engine's reset.)
    void reset();
    void VtByteIn(std::uint8_t byte);
    void feed(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) VtByteIn(b);
    }

    bool suppressGoAhead() const { return options_.suppressGoAhead; }
    bool remoteEor() const { return options_.remoteEor; }
    bool localEor() const { return options_.localEor; }
    // We answered the host's DO BINARY: what we send reaches its terminal line as it is.
    bool sendsBinary() const { return options_.sendsBinary(); }

private:
    enum class Handler { Engine, TerminalType, Drop };
    void data(std::uint8_t b);
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void transmit(std::span<const std::uint8_t> bytes);

    VtEngine& engine_;
    int state_ = 0;
    std::uint8_t verb_ = 250;
    Handler handler_ = Handler::Engine;
    TelnetOptions options_;
};

} // namespace emucfg::vt
