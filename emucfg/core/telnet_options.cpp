#include "emucfg/core/telnet_options.h"

#include <vector>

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
    const bool answersUs = side == Side::Asked;
    if (answersUs) side = wanted;

    std::vector<std::vector<std::uint8_t>> replies;
    table(verb, option, answer,
          [&](std::span<const std::uint8_t> b) { replies.emplace_back(b.begin(), b.end()); });

    bool acknowledged = false;
    for (const auto& reply : replies) {
        std::vector<std::uint8_t> kept;
        for (std::size_t i = 0; i < reply.size();) {
            // Option commands are filtered one by one; a subnegotiation goes as it is.
            if (reply.size() - i < 3 || reply[i] != kTelnetIac || !isOptionVerb(reply[i + 1])) {
                kept.insert(kept.end(), reply.begin() + static_cast<std::ptrdiff_t>(i), reply.end());
                break;
            }
            const std::uint8_t v = reply[i + 1], o = reply[i + 2];
            i += 3;
            // Our DO and DONT speak of the host's side, our WILL and WONT of ours.
            const bool replyHostSide = v == kTelnetDo || v == kTelnetDont;
            Side& s = (replyHostSide ? hostSide : ourSide)[o];
            const Side result = asksOn(v) ? Side::On : Side::Off;
            if (replyHostSide == hostVerb && o == option) {
                // The agreement or refusal of what the host asked; none for an answer to our own request.
                if (answersUs) continue;
                s = result;
                acknowledged = true;
            } else {
                // A request of ours riding along: not repeated for what is in force or already asked.
                if (s == Side::Asked || s == result) continue;
                s = Side::Asked;
            }
            kept.insert(kept.end(), {kTelnetIac, v, o});
        }
        if (!kept.empty() && answer.transmit) answer.transmit(kept);
    }
    // A request the table lets pass in silence stands as asked (WONT and DONT cannot be refused).
    if (!answersUs && !acknowledged) side = wanted;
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
