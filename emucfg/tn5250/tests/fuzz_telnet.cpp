// Host bytes through the telnet layer into the 5250 engine, with keys between the blocks: the first
// byte picks the host language; each 0xFE 0xFE pair hands the next byte to the keyboard instead.
#include <cstddef>
#include <cstdint>

#include "emucfg/tn5250/keyboard.h"
#include "emucfg/tn5250/telnet.h"

using namespace emucfg::tn5250;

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
    telnet.localName = [] { return std::string("FUZZTERMINAL"); };
    telnet.send = [](std::span<const std::uint8_t>) {};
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
