/*
 * Builds and takes down the path to the terminal: a port, a link over it and an exchange over the
 * link; a network link has no port. Each upper object holds a reference to the one below, so
 * `open` works upwards and `close` downwards. The policy is chosen with the link, so the waits fit
 * its kind.
 */
#include "tools/download/core/quenby_link.h"

#include "tools/download/core/ir_cradle.h"

namespace download {

// The range is tested after each digit, so a long number cannot overflow `value`: "256" is refused
// at its third digit, 25 x 10 + 6. Two separators in a row leave a part without digits, which
// refuses the address.
std::optional<std::array<std::uint8_t, 4>> readTargetAddress(std::string_view ip) {
    std::array<std::uint8_t, 4> out{};
    std::size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= ip.size() || (ip[pos] >= '0' && ip[pos] <= '9')) return std::nullopt;
            ++pos;   // one separator
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (pos < ip.size() && ip[pos] >= '0' && ip[pos] <= '9') {
            value = value * 10 + static_cast<unsigned>(ip[pos] - '0');
            if (value > 255) return std::nullopt;
            ++pos;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        out[part] = static_cast<std::uint8_t>(value);
    }
    return out;
}

int QuenbyLink::open(const QuenbyLinkSettings& settings, unsigned& rememberedIrRate, const PortOpener& opener) {
    close();
    if (settings.commType == QuenbyCommType::Network) {
        const auto address = readTargetAddress(settings.targetIp);
        // The port is checked while still an `int`; the cast below would turn 65536 into 0.
        if (!address || settings.port < 1 || settings.port > 65535) return kCantConnect;
        auto opened = UdpLink::connect(*address, static_cast<std::uint16_t>(settings.port));
        if (opened.error == UdpLink::OpenError::NoSocket) return kCantCreateSocket;
        if (!opened.link) return kCantConnect;
        link_ = std::move(opened.link);
        policy_ = Policy::quenbyNetwork();
    } else {
        auto opened = opener(settings.comPort);
        if (!opened.port) return kCantOpenComPort;
        port_ = std::move(opened.port);
        // An index out of range falls back to 115200.
        const int index = settings.rateIndex >= 0 && settings.rateIndex < 5 ? settings.rateIndex : 0;
        const unsigned baud = kQuenbyRates[index];
        platform::serial::LineState line{.baud = baud, .dtr = true, .rts = true};
        // The cradle is set up before the line state is applied. The port is already held here, so
        // each failure from now on must close it.
        if (settings.commType == QuenbyCommType::SerialIr &&
            !setUpCradleForQuenby(*port_, line, baud, rememberedIrRate)) {
            close();
            return kCantConfigureIr;
        }
        if (!port_->apply(line)) {
            close();
            return kCantSetState;
        }
        link_ = std::make_unique<SerialLink>(*port_);
        policy_ = Policy::quenbySerial();
    }
    // Made last, so `isOpen` turns true only after every step has worked.
    exchange_ = std::make_unique<LinkExchange>(*link_, quenbyReply);
    return 0;
}

void QuenbyLink::close() {
    exchange_.reset();
    link_.reset();
    if (port_) port_->purge();
    port_.reset();
}

} // namespace download
