// Host bytes through the VT telnet layer into the engine of a cp1252 and of a cp932 session, with
// typed characters between them: each 0xFE 0xFE pair echoes the next byte locally instead. The cursor and the region stay in bounds, and
// a second session, handed the same host bytes as runs between the typed characters, ends with the
// same screen and the same answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "emucfg/vt/signon.h"
#include "emucfg/vt/telnet.h"
#include "tests/support/FuzzInput.h"

using namespace emucfg::vt;

namespace {

void run(const std::uint8_t* data, std::size_t size, const char* codePage) {
    VtEngine engine;
    engine.setCodePage(codePage);
    VtTelnet telnet(engine);
    std::string answered;
    telnet.send = [&](std::span<const std::uint8_t> b) { answered.append(b.begin(), b.end()); };
    engine.reply = telnet.send;
    telnet.reset();
    VtEngine runEngine;
    runEngine.setCodePage(codePage);
    VtTelnet runTelnet(runEngine);
    std::string runAnswered;
    runTelnet.send = [&](std::span<const std::uint8_t> b) { runAnswered.append(b.begin(), b.end()); };
    runEngine.reply = runTelnet.send;
    runTelnet.reset();
    std::size_t runStart = 0;
    AutoSignOn signOn;
    signOn.namePrompt = "login:";
    signOn.loginName = "ops";
    signOn.passwordPrompt = "Password:";
    signOn.password = "pw";
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFE && i + 2 < size && data[i + 1] == 0xFE) {
            engine.localEcho(data[i + 2]);
            runTelnet.feed(std::span(data + runStart, i - runStart));
            runEngine.localEcho(data[i + 2]);
            i += 2;
            runStart = i + 1;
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
    if (runStart < size) runTelnet.feed(std::span(data + runStart, size - runStart));
    const VtScreen &s = engine.screen(), &r = runEngine.screen();
    CORVANE_FUZZ_CHECK(s.characters == r.characters && s.reverse == r.reverse && s.lineDrawn == r.lineDrawn &&
                       s.halves == r.halves);
    // Every half of a double-byte character has its other half beside it.
    for (int row = 0; row < kRows; ++row)
        for (int c = 0; c < kColumns; ++c) {
            if (s.halfAt(row, c) == kFirstHalf)
                CORVANE_FUZZ_CHECK(c + 1 < kColumns && s.halfAt(row, c + 1) == kSecondHalf);
            if (s.halfAt(row, c) == kSecondHalf) CORVANE_FUZZ_CHECK(c > 0 && s.halfAt(row, c - 1) == kFirstHalf);
        }
    CORVANE_FUZZ_CHECK(s.cursorRow == r.cursorRow && s.cursorColumn == r.cursorColumn && s.remoteEcho == r.remoteEcho);
    CORVANE_FUZZ_CHECK(answered == runAnswered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A single-byte session, and a double-byte one where lead bytes wait for their trail.
    run(data, size, "cp1252");
    run(data, size, "cp932");
    return 0;
}
