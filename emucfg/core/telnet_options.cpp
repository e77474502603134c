#include "emucfg/core/telnet_options.h"

#include <algorithm>

namespace emucfg {

namespace {
constexpr std::uint8_t kEcho = 1, kSga = 3, kTerminalType = 24, kEndOfRecord = 25, kNaws = 31, kNewEnviron = 39;

bool asksOn(std::uint8_t verb) { return verb == kTelnetWill || verb == kTelnetDo; }
bool isOptionVerb(std::uint8_t verb) { return verb >= kTelnetWill && verb <= kTelnetDont; }
} // namespace

void TelnetOptions::negotiate(std::uint8_t verb, std::uint8_t option, const Answer& answer) {
    if (!isOptionVerb(verb)) return;
    // WILL and WONT speak of the host's side (we answer DO or DONT), DO and DONT of ours.
    const bool hostVerb = verb == kTelnetWill || verb == kTelnetWont;
    Side& side = (hostVerb ? hostSide : ourSide)[option];
    const Side wanted = asksOn(verb) ? Side::On : Side::Off;
    if (side == wanted) return;   // already in force: acknowledging it again is what loops
    if (side == Side::AskedOff && wanted == Side::On) {
        // We asked for it off and the answer asks for it on: the two crossed. The option ends off
        // and the request goes unanswered; taking it as agreement would ask for it on again.
        side = Side::Off;
        return;
    }
    const bool answersUs = side == Side::AskedOn || side == Side::AskedOff;
    if (answersUs) side = wanted;

    // Each reply of the table as it comes, sent whole: its option commands filtered one by one, a
    // subnegotiation as it is.
    bool acknowledged = false;
    const auto filter = [&](std::span<const std::uint8_t> reply) {
        std::array<std::uint8_t, 32> kept;
        std::size_t length = 0;
        const auto keep = [&](std::span<const std::uint8_t> b) {
            if (length + b.size() > kept.size()) {   // longer than any reply of the table
                if (length && answer.transmit) answer.transmit(std::span(kept.data(), length));
                length = 0;
                if (answer.transmit) answer.transmit(b);
                return;
            }
            std::copy(b.begin(), b.end(), kept.begin() + static_cast<std::ptrdiff_t>(length));
            length += b.size();
        };
        for (std::size_t i = 0; i < reply.size();) {
            if (reply.size() - i < 3 || reply[i] != kTelnetIac || !isOptionVerb(reply[i + 1])) {
                keep(reply.subspan(i));
                break;
            }
            const std::uint8_t v = reply[i + 1], o = reply[i + 2];
            i += 3;
            // Our DO and DONT speak of the host's side, our WILL and WONT of ours.
            const bool replyHostSide = v == kTelnetDo || v == kTelnetDont;
            if (replyHostSide == hostVerb && o == option) {
                // The agreement or refusal of what the host asked; none for an answer to our own request.
                if (answersUs) continue;
                (replyHostSide ? hostSide : ourSide)[o] = asksOn(v) ? Side::On : Side::Off;
                acknowledged = true;
                keep(reply.subspan(i - 3, 3));
            } else {
                // A request of ours riding along.
                request(v, o, [&keep](std::span<const std::uint8_t> b) { keep(b); });
            }
        }
        if (length && answer.transmit) answer.transmit(std::span(kept.data(), length));
    };
    // (One reference captured: the function object needs no allocation.)
    table(verb, option, answer, [&filter](std::span<const std::uint8_t> reply) { filter(reply); });
    // A request the table lets pass in silence stands as asked (WONT and DONT cannot be refused).
    if (!answersUs && !acknowledged) side = wanted;
}

bool TelnetOptions::request(std::uint8_t verb, std::uint8_t option,
                            const std::function<void(std::span<const std::uint8_t>)>& transmit) {
    if (!isOptionVerb(verb)) return false;
    // Our DO and DONT speak of the host's side, our WILL and WONT of ours.
    Side& s = (verb == kTelnetDo || verb == kTelnetDont ? hostSide : ourSide)[option];
    // Not repeated for what is in force or already asked.
    const bool on = asksOn(verb);
    if (s == Side::AskedOn || s == Side::AskedOff || s == (on ? Side::On : Side::Off)) return false;
    s = on ? Side::AskedOn : Side::AskedOff;
    const std::uint8_t r[3] = {kTelnetIac, verb, option};
    if (transmit) transmit(r);
    return true;
}

std::vector<std::uint8_t> telnetSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> out = {kTelnetIac, kTelnetSb, option};
    for (const std::uint8_t b : body) {
        out.push_back(b);
        if (b == kTelnetIac) out.push_back(b);
    }
    out.insert(out.end(), {kTelnetIac, kTelnetSe});
    return out;
}

void TelnetOptions::table(std::uint8_t verb, std::uint8_t option, const Answer& answer,
                          std::function<void(std::span<const std::uint8_t>)> const& transmit) {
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
    case kTelnetBinary:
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
            // The echo stays as the ECHO negotiation left it: a host that goes ahead may still echo.
            if (suppressGoAhead) {
                suppressGoAhead = false;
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
            const std::uint8_t size[4] = {0, answer.columns, 0, answer.rows};
            transmit(telnetSubnegotiation(kNaws, size));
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
