#include "emucfg/vt/telnet.h"

#include "emucfg/vt/engine.h"

namespace emucfg::vt {

namespace {
constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSga = 3, kTerminalType = 24, kEndOfRecord = 25, kNaws = 31;
} // namespace

void VtTelnet::reset() {
    state_ = 0;
    verb_ = kSb;
    handler_ = Handler::Engine;
    suppressGoAhead_ = true;
    remoteEor_ = false;
    localEor_ = false;
}

void VtTelnet::transmit(std::span<const std::uint8_t> bytes) {
    if (send) send(bytes);
}

void VtTelnet::reply(std::uint8_t verb, std::uint8_t option) {
    const std::uint8_t r[3] = {kIac, verb, option};
    transmit(r);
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
    auto& echo = engine_.screen().remoteEcho;
    const auto agree = [&] {
        reply(verb == kWill ? kDo : verb == kWont ? kDont : verb == kDo ? kWill : kWont, option);
    };
    const auto refuse = [&] {
        if (verb == kWill) reply(kDont, option);
        else if (verb == kDo) reply(kWont, option);
    };
    switch (option) {
    case kBinary:
        if (verb == kWill || verb == kDo) agree();
        return;
    case kEcho:
        if (verb == kWill) {
            echo = true;
            agree();
        } else if (verb == kWont) {
            if (echo) {
                echo = false;
                agree();
            }
        } else if (verb == kDo) {
            refuse();
        } else {
            agree();
        }
        return;
    case kSga:
        if (verb == kWill) {
            echo = suppressGoAhead_ = true;
            const std::uint8_t r[9] = {kIac, kDo, kSga, kIac, kWill, kSga, kIac, kDo, kEcho};
            transmit(r);
        } else if (verb == kWont) {
            if (suppressGoAhead_) {
                echo = suppressGoAhead_ = false;
                const std::uint8_t r[6] = {kIac, kDont, kSga, kIac, kWont, kSga};
                transmit(r);
            }
        } else if (verb == kDo) {
            if (!suppressGoAhead_) reply(kDo, kSga);
        } else if (suppressGoAhead_) {
            reply(kDont, kSga);
        }
        return;
    case kEndOfRecord:
        if (verb == kWill) remoteEor_ = true;
        else if (verb == kWont) remoteEor_ = false;
        else if (verb == kDo) localEor_ = true;
        else localEor_ = false;
        agree();
        return;
    case kTerminalType:
        if (verb == kDo) agree();
        else refuse();
        return;
    case kNaws:
        if (verb == kDo) {
            agree();
            const std::uint8_t r[9] = {kIac, kSb, kNaws, 0, kColumns, 0, kRows, kIac, kSe};
            transmit(r);
        } else {
            refuse();
        }
        return;
    default:   // NEW-ENVIRON (39) among them
        refuse();
        return;
    }
}

} // namespace emucfg::vt
