/*
 * Separates the host's data from its telnet commands. The reader calls a sink built afresh for
 * each call, which passes data runs to the engine and commands to the option handling; parsing
 * state therefore has to live in the reader between calls.
 */
#include "emucfg/vt/telnet.h"

#include "emucfg/vt/engine.h"

namespace emucfg::vt {

namespace {
constexpr std::uint8_t kTerminalType = 24, kSend = 1;
} // namespace

struct VtTelnetSink {
    VtTelnet& t;
    void data(std::span<const std::uint8_t> run) { t.engine_.feed(run); }
    void negotiate(std::uint8_t verb, std::uint8_t option) { t.negotiate(verb, option); }
    void subnegotiation(std::span<const std::uint8_t> body) { t.subnegotiation(body); }
};

void VtTelnet::reset() {
    reader_.reset();
    options_.reset();
}

void VtTelnet::feed(std::span<const std::uint8_t> bytes) {
    VtTelnetSink sink{*this};
    reader_.read(bytes, sink);
}

void VtTelnet::VtByteIn(std::uint8_t byte) {
    VtTelnetSink sink{*this};
    reader_.readByte(byte, sink);
}

void VtTelnet::transmit(std::span<const std::uint8_t> bytes) {
    // With no send callback set, the answer is dropped.
    if (send) send(bytes);
}

void VtTelnet::subnegotiation(std::span<const std::uint8_t> body) {
    // One answer to a terminal-type SEND; every other subnegotiation is read past.
    if (body.size() < 2 || body[0] != kTerminalType || body[1] != kSend) return;
    // The 0 is IS, the telnet reply to SEND; the name follows without a length, ended by IAC SE.
    const std::uint8_t r[] = {kTelnetIac, kTelnetSb, kTerminalType, 0, 'v', 't', '1', '0', '0', kTelnetIac, kTelnetSe};
    transmit(r);
}

void VtTelnet::negotiate(std::uint8_t verb, std::uint8_t option) {
    options_.negotiate(verb, option,
                       {engine_.screen().remoteEcho, false, static_cast<std::uint8_t>(kColumns),
                        static_cast<std::uint8_t>(kRows), send});
}

} // namespace emucfg::vt
