// Feeds random bytes to the 5250 engine as a host's data stream, then reads what a view and a
// capture would read. The first byte picks the host language; the rest is the stream. The last
// bytes also drive the keyboard afterwards. In a host language with double-byte characters no
// half of a pair is ever alone (its other half follows or precedes it in reading order), a reply
// never holds a pair's byte outside shift-out and shift-in, and the capture holds no lead byte that
// a reader would pair with its neighbour.
#include <cstddef>
#include <cstdint>

#include "emucfg/core/screens.h"
#include "emucfg/tn5250/codetables.h"
#include "emucfg/tn5250/keyboard.h"
#include "platform/core/codepage.h"
#include "tests/support/FuzzInput.h"

namespace {

using namespace emucfg::tn5250;

struct Sink : ReplySink {
    std::size_t bytes = 0;
    void sendRecord(std::span<const std::uint8_t> wire) override { bytes += wire.size(); }
};

volatile std::size_t sink;

void checkHalves(const Tn5250Engine& e) {
    const auto& m = e.screen().marks;
    for (int p = 0; p < kMarkedCells; ++p) {
        if (m[p] == kFirstHalf) CORVANE_FUZZ_CHECK(p + 1 < kMarkedCells && m[p + 1] == kSecondHalf);
        if (m[p] == kSecondHalf) CORVANE_FUZZ_CHECK(p > 0 && m[p - 1] == kFirstHalf);
        if (m[p] == kShiftOutCell || m[p] == kShiftInCell)
            CORVANE_FUZZ_CHECK(e.screen().charAt(p % kScreenColumns, p / kScreenColumns) == 0x20);
    }
}

// Every pair the field holds goes between shift-out and shift-in, two bytes each, and nothing else
// does.
void checkReplies(const Tn5250Engine& e) {
    for (const auto& f : e.formatTable().entries) {
        int pairs = 0;
        int c = f.StartColumn, r = f.StartRow;
        int ec = 0, er = 0;
        e.fieldEnd(f, true, ec, er);
        const int last = e.position(ec, er);
        while (e.position(c, r) < last) {
            if (e.screen().markAt(c, r) == kFirstHalf) {
                int nc = c, nr = r;
                e.advance(nc, nr);
                if (e.screen().markAt(nc, nr) == kSecondHalf) ++pairs;
            }
            e.advance(c, r);
        }
        for (const bool trimmed : {false, true}) {
            const auto data = e.fieldData(f, trimmed, !trimmed);
            bool open = false;
            int sent = 0;
            for (std::size_t i = 0; i < data.size(); ++i) {
                if (data[i] == 0x0E) {
                    CORVANE_FUZZ_CHECK(!open);
                    open = true;
                } else if (data[i] == 0x0F) {
                    CORVANE_FUZZ_CHECK(open);
                    open = false;
                } else if (open) {
                    CORVANE_FUZZ_CHECK(i + 1 < data.size() && data[i + 1] != 0x0E && data[i + 1] != 0x0F);
                    ++i;
                    ++sent;
                }
            }
            CORVANE_FUZZ_CHECK(!open);
            if (!trimmed) CORVANE_FUZZ_CHECK(sent == pairs);
        }
    }
}

void checkCapture(const Tn5250Engine& e, int language) {
    const auto snap = e.captureSnapshot();
    const auto record = emucfg::BuildTnHostScreen(snap);
    const char* codePage = DoubleBytePcCodePage(language);
    if (!codePage) return;
    for (std::size_t i = 0; i < snap.characters.size(); ++i) {
        if (snap.halves[i] == kFirstHalf) {
            ++i;
            continue;
        }
        CORVANE_FUZZ_CHECK(!platform::codepage::isLeadByte(record.Characters[i], codePage));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int language = size > 0 ? data[0] % 8 : 0;
    Sink replies;
    Tn5250Engine e(&replies);
    e.hostLanguage = [language] { return language; };
    if (size > 0) e.feed({data + 1, size - 1});
    e.findFieldAtCursor();
    e.positionCursor();
    std::size_t n = replies.bytes + (e.fieldExitCheck() ? 1 : 0) + (e.anyFieldModified() ? 1 : 0);
    for (const auto& f : e.formatTable().entries) n += e.fieldData(f, true, false).size();
    const auto record = emucfg::BuildTnHostScreen(e.captureSnapshot());
    n += record.Characters[0];
    const bool doubleByte = language >= 1 && language <= 4;
    if (doubleByte) {
        checkHalves(e);
        checkReplies(e);
        checkCapture(e, language);
    }
    // The keyboard over what the host wrote: the last bytes as keys.
    Keyboard keyboard(e);
    keyboard.send = [&](std::span<const std::uint8_t> w, std::span<const std::uint8_t>) { n += w.size(); };
    static constexpr int kKeys[] = {'Z', key::Delete, key::Backspace, key::FieldPlus, key::FieldMinus, key::Right,
                                    key::Left, key::Tab, key::End, key::Down, key::Enter, '5'};
    for (std::size_t i = size > 16 ? size - 16 : 1; i < size; ++i) {
        e.screen().keyboardLocked = false;
        keyboard.KeyToHost(kKeys[data[i] % std::size(kKeys)]);
        if (doubleByte) {
            checkHalves(e);
            checkReplies(e);
        }
    }
    if (doubleByte) checkCapture(e, language);
    e.nullInputFields(true);
    e.resetMdt(false);
    if (doubleByte) checkHalves(e);
    sink = n;
    return 0;
}
