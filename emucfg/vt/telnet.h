#pragma once
// The telnet layer of a VT connection (VtByteIn): strips telnet commands from the host's bytes,
// answers the option negotiations (those of the TN5250 layer, NEW-ENVIRON refused, the terminal
// type "vt100") and hands every data byte to the VT engine. The echo flag is the engine's.
#include <cstdint>
#include <functional>
#include <span>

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

    bool suppressGoAhead() const { return suppressGoAhead_; }
    bool remoteEor() const { return remoteEor_; }
    bool localEor() const { return localEor_; }

private:
    enum class Handler { Engine, TerminalType, Drop };
    void data(std::uint8_t b);
    void negotiate(std::uint8_t verb, std::uint8_t option);
    void reply(std::uint8_t verb, std::uint8_t option);
    void transmit(std::span<const std::uint8_t> bytes);

    VtEngine& engine_;
    int state_ = 0;
    std::uint8_t verb_ = 250;
    Handler handler_ = Handler::Engine;
    bool suppressGoAhead_ = true;
    bool remoteEor_ = false;
    bool localEor_ = false;
};

} // namespace emucfg::vt
