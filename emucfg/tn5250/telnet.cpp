/*
 * Splits the host's bytes into data and telnet commands and answers the commands. Bytes enter
 * through feed or TelnetByteIn; reader_ sorts them and calls back through TelnetLayerSink. Data
 * goes to the data callback, while option commands go to options_ and subnegotiations are answered
 * here, both replying through send.
 */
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

struct TelnetLayerSink {
    TelnetLayer& t;
    // Without a data callback the whole run is dropped.
    void data(std::span<const std::uint8_t> run) {
        if (t.data)
            for (const std::uint8_t b : run) t.data(b);
    }
    void negotiate(std::uint8_t verb, std::uint8_t option) { t.negotiate(verb, option); }
    void subnegotiation(std::span<const std::uint8_t> body) { t.subnegotiation(body); }
};

// Only connection state is cleared; the callbacks stay set, so a layer can be reused.
void TelnetLayer::reset() {
    reader_.reset();
    echo_ = false;
    options_.reset();
}

const char* TelnetLayer::TerminalType(int language) {
    return language >= 1 && language <= 4 ? "IBM-5555-B01" : "IBM-3179-2";
}

void TelnetLayer::feed(std::span<const std::uint8_t> bytes) {
    // The sink holds nothing but a reference, so it can be made anew for each call; what must last
    // between calls lives in reader_.
    TelnetLayerSink sink{*this};
    reader_.read(bytes, sink);
}

void TelnetLayer::TelnetByteIn(std::uint8_t byte) {
    TelnetLayerSink sink{*this};
    reader_.readByte(byte, sink);
}

void TelnetLayer::transmit(std::span<const std::uint8_t> bytes) {
    if (send) send(bytes);
}

void TelnetLayer::negotiate(std::uint8_t verb, std::uint8_t option) {
    options_.negotiate(verb, option, {echo_, true, 80, 24, send});
}

void TelnetLayer::subnegotiation(std::span<const std::uint8_t> body) {
    const std::uint8_t option = body[0];
    // The size test comes first, so a body with the option byte alone counts as no request.
    const bool sendAsked = body.size() >= 2 && body[1] == kSend;
    const int language = hostLanguage ? hostLanguage() : 0;
    std::vector<std::uint8_t> out;   // the body of the answer
    if (option == kTerminalType) {
        if (!sendAsked) return;
        out = {kIs};
        append(out, TerminalType(language));
    } else if (option == kNewEnviron) {
        // Anything but SEND for this option is answered with a bare IAC SE.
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
        // The name ends at its first zero byte and then at ten bytes, so "FUZZTERMINAL" goes out
        // as "FUZZTERMIN".
        if (const auto z = name.find('\0'); z != std::string::npos) name.resize(z);
        if (name.size() > 10) name.resize(10);
        out.insert(out.end(), name.begin(), name.end());
        const auto entry = [&](const char* n, const char* v) {
            out.push_back(kVar);
            append(out, n);
            out.push_back(kValue);
            append(out, v);
        };
        // Other languages add nothing, so their answer ends with the device name.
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
