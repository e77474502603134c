#include "emucfg/core/telnet_options.h"

namespace emucfg {

namespace {
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSga = 3, kTerminalType = 24, kEndOfRecord = 25, kNaws = 31,
                       kNewEnviron = 39;
} // namespace

void TelnetOptions::negotiate(std::uint8_t verb, std::uint8_t option, const Answer& answer) {
    const auto transmit = [&](std::span<const std::uint8_t> bytes) {
        if (answer.transmit) answer.transmit(bytes);
    };
    const auto reply = [&](std::uint8_t v, std::uint8_t o) {
        const std::uint8_t r[3] = {kTelnetIac, v, o};
        transmit(r);
    };
    const auto agree = [&] {
        reply(verb == kTelnetWill   ? kTelnetDo
              : verb == kTelnetWont ? kTelnetDont
              : verb == kTelnetDo   ? kTelnetWill
                                    : kTelnetWont,
              option);
    };
    const auto refuse = [&] {
        if (verb == kTelnetWill) reply(kTelnetDont, option);
        else if (verb == kTelnetDo) reply(kTelnetWont, option);
    };
    bool& echo = answer.echo;
    switch (option) {
    case kBinary:
        if (verb == kTelnetWill || verb == kTelnetDo) agree();
        return;
    case kEcho:
        if (verb == kTelnetWill) {
            echo = true;
            agree();
        } else if (verb == kTelnetWont) {
            if (echo) {
                echo = false;
                agree();
            }
        } else if (verb == kTelnetDo) {
            refuse();
        } else {
            agree();
        }
        return;
    case kSga:
        if (verb == kTelnetWill) {
            echo = suppressGoAhead = true;
            const std::uint8_t r[9] = {kTelnetIac, kTelnetDo, kSga, kTelnetIac, kTelnetWill, kSga, kTelnetIac, kTelnetDo, kEcho};
            transmit(r);
        } else if (verb == kTelnetWont) {
            if (suppressGoAhead) {
                echo = suppressGoAhead = false;
                const std::uint8_t r[6] = {kTelnetIac, kTelnetDont, kSga, kTelnetIac, kTelnetWont, kSga};
                transmit(r);
            }
        } else if (verb == kTelnetDo) {
            if (!suppressGoAhead) reply(kTelnetDo, kSga);
        } else if (suppressGoAhead) {
            reply(kTelnetDont, kSga);
        }
        return;
    case kEndOfRecord:
        if (verb == kTelnetWill) remoteEor = true;
        else if (verb == kTelnetWont) remoteEor = false;
        else if (verb == kTelnetDo) localEor = true;
        else localEor = false;
        agree();
        return;
    case kNewEnviron:
        if (!answer.agreeNewEnviron) {
            refuse();
            return;
        }
        [[fallthrough]];
    case kTerminalType:
        if (verb == kTelnetDo) agree();
        else refuse();
        return;
    case kNaws:
        if (verb == kTelnetDo) {
            agree();
            const std::uint8_t r[9] = {kTelnetIac, kTelnetSb, kNaws, 0, answer.columns, 0, answer.rows, kTelnetIac, kTelnetSe};
            transmit(r);
        } else {
            refuse();
        }
        return;
    default:
        refuse();
        return;
    }
}

} // namespace emucfg
