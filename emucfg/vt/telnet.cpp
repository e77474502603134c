#include "emucfg/vt/telnet.h"

#include "emucfg/vt/engine.h"

namespace emucfg::vt {

namespace {
constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr std::uint8_t kTerminalType = 24;
} // namespace

void VtTelnet::reset() {
    state_ = 0;
    verb_ = kSb;
    handler_ = Handler::Engine;
    options_.reset();
}

void VtTelnet::transmit(std::span<const std::uint8_t> bytes) {
    if (send) send(bytes);
}

void VtTelnet::data(std::uint8_t b) {
    switch (handler_) {
    case Handler::Engine: engine_.VtCsiDispatch(b); return;
    case Handler::TerminalType:
        if (b == 1) {   // SEND
            const std::uint8_t r[] = {kIac, kSb, kTerminalType, 0, 'v', 't', '1', '0', '0', kIac, kSe};
            transmit(r);
        }
        return;
    case Handler::Drop: return;
    }
}

void VtTelnet::VtByteIn(std::uint8_t b) {
    switch (state_) {
    case 0:
        if (b == kIac) state_ = 1;
        else data(b);
        return;
    case 1:
        state_ = 0;
        if (b == kSe) handler_ = Handler::Engine;
        else if (b >= kSb && b <= kDont) {
            verb_ = b;
            state_ = 2;
        } else if (b == kIac) {
            data(b);
        }
        return;
    default:
        state_ = 0;
        if (verb_ == kSb) handler_ = b == kTerminalType ? Handler::TerminalType : Handler::Drop;
        else negotiate(verb_, b);
        return;
    }
}

void VtTelnet::negotiate(std::uint8_t verb, std::uint8_t option) {
    options_.negotiate(verb, option,
                       {engine_.screen().remoteEcho, false, static_cast<std::uint8_t>(kColumns),
                        static_cast<std::uint8_t>(kRows), send});
}

} // namespace emucfg::vt
