// Feeds random bytes to the 5250 engine as a host's data stream, then reads what a view and a
// capture would read. The first byte picks the host language; the rest is the stream. The last
// bytes also drive the keyboard afterwards. In a host language with double-byte characters no
// half of a pair is ever alone (its other half follows or precedes it in reading order), after each
// key a field's reply parses (every run closed by its shift-in, a pair's bytes only inside one), is
// never longer than the field's cells on the screen, keeps a signed-numeric field's minus and sends
// each pair as the host bytes the screen keeps for it, and the capture holds no lead byte that a
// reader would pair with its neighbour.
#include <algorithm>
#include <array>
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

// A field's reply, in each of its forms, parses: a run opens only outside one and is closed by its
// shift-in inside the field, the bytes between in pairs. It is never longer than the field's cells
// on the screen (a field that starts there ends on its last cell at the latest), and a
// signed-numeric field whose sign cell holds a minus sends it (the last byte's zone D). Each pair
// inside a run comes back as the host bytes the screen keeps for it, and those give the character
// the screen shows (an unknown pair "XX"), but for a last pair that gave its cells to the run's
// shift-in.
void checkReplies(const Tn5250Engine& e, int language) {
    const int lastCell = e.screen().rows * e.screen().columns - 1;
    for (const auto& f : e.formatTable().entries) {
        const int start = e.position(f.StartColumn, f.StartRow);
        int ec = 0, er = 0;
        e.fieldEnd(f, false, ec, er);
        const int end = e.position(ec, er);
        CORVANE_FUZZ_CHECK(start > lastCell || end <= lastCell);
        const std::size_t cells = static_cast<std::size_t>(std::max(0, end - start + 1));
        const bool minus = IsSignedNumeric(f) && cells > 1 && e.screen().charAt(ec, er) == '-';
        for (const auto& [trimmed, zeroAsBlank] : {std::pair{false, true}, {true, true}, {true, false}}) {
            const auto data = e.fieldData(f, trimmed, zeroAsBlank);
            CORVANE_FUZZ_CHECK(data.size() <= f.length() && data.size() <= cells);
            if (minus) CORVANE_FUZZ_CHECK(!data.empty() && (data.back() & 0xF0) == 0xD0);
            bool open = false;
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
                }
            }
            CORVANE_FUZZ_CHECK(!open);
        }
        if (IsSignedNumeric(f)) continue;   // a sign may take a pair's cells
        std::vector<int> runs;
        const auto roles = e.cellRoles(f, &runs);
        const auto data = e.fieldData(f, false, true);
        std::size_t at = 0;   // the reply's byte of the cell
        int c = f.StartColumn, r = f.StartRow;
        for (std::size_t i = 0; i < roles.size(); ++i, e.advance(c, r)) {
            if (roles[i] == CellRole::ShiftOutAgain) continue;
            CORVANE_FUZZ_CHECK(at < data.size());
            const bool givenUp = i + 2 >= roles.size() && roles.back() == CellRole::PairSecond &&
                                 data[at - (roles[i] == CellRole::PairSecond ? 1 : 0)] == 0x0F;
            if ((roles[i] == CellRole::PairFirst || roles[i] == CellRole::PairSecond) && !givenUp) {
                const auto& s = e.screen();
                CORVANE_FUZZ_CHECK(data[at] == s.hostByteAt(c, r));
                if (roles[i] == CellRole::PairFirst) {
                    int nc = c, nr = r;
                    e.advance(nc, nr);
                    const auto pc = HostPairToPc(language, s.hostByteAt(c, r), s.hostByteAt(nc, nr));
                    const std::array<std::uint8_t, 2> shown{s.charAt(c, r), s.charAt(nc, nr)};
                    CORVANE_FUZZ_CHECK(pc ? *pc == shown : shown == (std::array<std::uint8_t, 2>{'X', 'X'}));
                }
            }
            ++at;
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
        checkReplies(e, language);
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
            checkReplies(e, language);
        }
    }
    if (doubleByte) checkCapture(e, language);
    e.nullInputFields(true);
    e.resetMdt(false);
    if (doubleByte) checkHalves(e);
    sink = n;
    return 0;
}
