// Host bytes through the telnet layer into the 5250 engine, with keys between the blocks: the first
// byte picks the host language (bits 0-2) and a local name with or without the byte 255 (bit 3);
// each 0xFE 0xFE pair hands the next byte to the keyboard instead. Every answer is whole telnet:
// option commands, and subnegotiations whose 255s are doubled and that end with IAC SE.
#include <cstddef>
#include <cstdint>
#include <span>

#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/telnet.h"
#include "tests/support/FuzzInput.h"

using namespace emucfg::tn5250;

namespace {
bool wholeTelnet(std::span<const std::uint8_t> r) {
    bool inside = false;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i] != kIac) {
            if (!inside) return false;   // a data byte outside a subnegotiation
            continue;
        }
        if (++i == r.size()) return false;
        const std::uint8_t c = r[i];
        if (inside) {
            if (c == kSe) inside = false;
            else if (c != kIac) return false;   // a 255 of the subnegotiation not doubled
        } else if (c == kSb) {
            if (++i == r.size()) return false;   // the option code
            inside = true;
        } else if (c >= kWill && c <= kDont) {
            if (++i == r.size()) return false;
        } else if (c != kSe) {
            return false;
        }
    }
    return !inside;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int language = data[0] % 8;
    struct Sink : ReplySink {
        void sendRecord(std::span<const std::uint8_t>) override {}
    } sink;
    Tn5250Engine engine(&sink);
    engine.hostLanguage = [&] { return language; };
    engine.reset();
    Keyboard keyboard(engine);
    keyboard.send = [](std::span<const std::uint8_t>, std::span<const std::uint8_t>) {};
    TelnetLayer telnet;
    telnet.hostLanguage = engine.hostLanguage;
    const std::string name = data[0] & 8 ? std::string("FUZZ\xFFTERM") : std::string("FUZZTERMINAL");
    telnet.localName = [&] { return name; };
    telnet.send = [](std::span<const std::uint8_t> r) { CORVANE_FUZZ_CHECK(wholeTelnet(r)); };
    telnet.data = [&](std::uint8_t b) { engine.Tn5250RecordByteIn(b); };
    telnet.reset();
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFE && i + 2 < size && data[i + 1] == 0xFE) {
            const int k = data[i + 2];
            if (k == 27) engine.screen().keyboardLocked = false;
            keyboard.KeyToHost(k);
            i += 2;
            continue;
        }
        telnet.TelnetByteIn(data[i]);
    }
    return 0;
}
