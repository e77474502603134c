// Host bytes through the VT telnet layer into the engine, with typed characters between them: each
// 0xFE 0xFE pair echoes the next byte locally instead. The cursor and the region stay in bounds.
#include <cstddef>
#include <cstdint>

#include "emucfg/vt/signon.h"
#include "emucfg/vt/telnet.h"
#include "tests/support/FuzzInput.h"

using namespace emucfg::vt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VtEngine engine;
    VtTelnet telnet(engine);
    std::size_t answered = 0;
    telnet.send = [&](std::span<const std::uint8_t> b) { answered += b.size(); };
    engine.reply = telnet.send;
    telnet.reset();
    AutoSignOn signOn;
    signOn.namePrompt = "login:";
    signOn.loginName = "ops";
    signOn.passwordPrompt = "Password:";
    signOn.password = "pw";
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE && i + 2 < size && data[i + 1] == 0xFE) {
            engine.localEcho(data[i + 2]);
            i += 2;
        } else {
            telnet.VtByteIn(data[i]);
        }
        const VtScreen& s = engine.screen();
        CORVANE_FUZZ_CHECK(s.cursorRow >= 0 && s.cursorRow < kRows);
        CORVANE_FUZZ_CHECK(s.cursorColumn >= 0 && s.cursorColumn <= kColumns);
        CORVANE_FUZZ_CHECK(s.regionTop >= 0 && s.regionBottom <= kRows);
        if (i % 64 == 0) (void)signOn.check(s, telnet.sendsBinary());
    }
    (void)signOn.check(engine.screen(), telnet.sendsBinary());
    (void)engine.captureSnapshot();
    return 0;
}
