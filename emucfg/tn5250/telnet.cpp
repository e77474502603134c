#include "emucfg/tn5250/telnet.h"

#include <cstring>
#include <vector>

namespace emucfg::tn5250 {

namespace {
constexpr std::uint8_t kTerminalType = 24, kNewEnviron = 39;
constexpr std::uint8_t kSend = 1, kIs = 0, kVar = 3, kValue = 1;

void append(std::vector<std::uint8_t>& out, const char* text) {
    out.insert(out.end(), text, text + std::strlen(text));
}
} // namespace

void TelnetLayer::reset() {
    state_ = 0;
    verb_ = kSb;
    subLength_ = 0;
    echo_ = false;
    options_.reset();
}

const char* TelnetLayer::TerminalType(int language) {
    return language >= 1 && language <= 4 ? "IBM-5555-B01" : "IBM-3179-2";
}

void TelnetLayer::TelnetByteIn(std::uint8_t b) {
    switch (state_) {
    case 0:
        if (b == kIac) state_ = 1;
        else if (data) data(b);
        return;
    case 1:
        state_ = 0;
        if (b == kIac) {
            if (data) data(b);
        } else if (b >= kSb) {
            verb_ = b;
            state_ = 2;
        }
        // SE, EOR and every other command carry nothing for us.
        return;
    case 2:
        if (verb_ == kSb) {
            if (b == kIac) state_ = 3;
            else keep(b);
            return;
        }
        state_ = 0;
        negotiate(verb_, b);
        return;
    default:
        // After an IAC inside a subnegotiation. A host doubles the 255s of what it sends there.
        if (b == kIac) {
            keep(b);
            state_ = 2;
            return;
        }
        subnegotiation();
        subLength_ = 0;
        // SE ends it; any other command ends it too and is read as the command it is.
        state_ = 1;
        TelnetByteIn(b);
        return;
    }
}

void TelnetLayer::keep(std::uint8_t b) {
    if (subLength_ < static_cast<int>(sub_.size())) sub_[static_cast<std::size_t>(subLength_++)] = b;
}

void TelnetLayer::transmit(std::span<const std::uint8_t> bytes) {
    if (send) send(bytes);
}

void TelnetLayer::negotiate(std::uint8_t verb, std::uint8_t option) {
    options_.negotiate(verb, option, {echo_, true, 80, 24, send});
}

void TelnetLayer::subnegotiation() {
    if (subLength_ < 1) return;
    const std::uint8_t option = sub_[0];
    const bool sendAsked = subLength_ >= 2 && sub_[1] == kSend;
    const int language = hostLanguage ? hostLanguage() : 0;
    std::vector<std::uint8_t> out;   // the body of the answer
    if (option == kTerminalType) {
        if (!sendAsked) return;
        out = {kIs};
        append(out, TerminalType(language));
    } else if (option == kNewEnviron) {
        if (!sendAsked) {
            const std::uint8_t end[2] = {kIac, kSe};
            transmit(end);
            return;
        }
        out = {kIs, kVar};
        append(out, "IBMRSEED");
        out.push_back(0);
        out.push_back(kVar);
        append(out, "DEVNAME");
        out.push_back(kValue);
        std::string name = localName ? localName() : std::string();
        if (const auto z = name.find('\0'); z != std::string::npos) name.resize(z);
        if (name.size() > 10) name.resize(10);
        out.insert(out.end(), name.begin(), name.end());
        const auto entry = [&](const char* n, const char* v) {
            out.push_back(kVar);
            append(out, n);
            out.push_back(kValue);
            append(out, v);
        };
        switch (language) {
        case 1: entry("CODEPAGE", "937"); entry("CHARSET", "1175"); break;
        case 2: entry("CODEPAGE", "935"); entry("CHARSET", "1174"); break;
        case 3: entry("CODEPAGE", "933"); entry("CHARSET", "1173"); break;
        case 4: entry("KBDTYPE", "JKB"); entry("CODEPAGE", "930"); entry("CHARSET", "1172"); break;
        default: break;
        }
    } else {
        return;
    }
    transmit(telnetSubnegotiation(option, out));
}

} // namespace emucfg::tn5250
