// A cp932 session keeps a double-byte character as one unit over two cells: a pair never splits
// over two rows, and whatever changes one half blanks the other, as a double-width terminal does.
// A lead byte that no trail byte follows stands alone in its cell. The screen's captures read back
// as what it shows.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cerrno>
#include <random>
#include <set>

#include "emucfg/vt/tests/script.h"
#include "tests/support/Split.h"

namespace emucfg::vt {
namespace {

// The same name goes to setCodePage and to toUtf8, since the session and the expected text have to
// agree on one code page.
constexpr const char* kCp = "cp932";
// Three bytes in UTF-8, which is why marksAsQuestion replaces by the string's size and not a
// single char.
const std::string kReplacement = "\uFFFD";

// The span borrows the view's storage, so it may be used only while the string behind s is alive.
std::span<const std::uint8_t> bytesOf(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// One cp932 engine together with its notices and answers. The recorder is declared before the
// engine because the engine is built with its address. The reply callback holds this, so a copied
// or moved Session would still append to the old object's replies; use it in place.
struct Session {
    test::Recorder notices;
    VtEngine engine{&notices};
    std::string replies;
    Session() {
        // Set before the first byte is fed, because the code page decides whether a byte such as
        // 0x93 waits for a trail byte or stands by itself.
        engine.setCodePage(kCp);
        engine.reply = [this](std::span<const std::uint8_t> b) { replies.append(b.begin(), b.end()); };
    }
    void feed(std::string_view bytes) { engine.feed(bytesOf(bytes)); }
};

// Has the form feedAtEverySplit calls. Each call starts from a new Session, so no waiting lead
// byte, mode or answer carries over from the cut tried before.
std::string runPieces(const std::vector<std::string_view>& pieces) {
    Session s;
    for (auto p : pieces) s.feed(p);
    return test::describe(s.engine, test::printable(s.replies));
}

// Expected text for n empty cells. An empty cell reads as '.', while a half that was blanked reads
// as a space, so the expectations tell the two apart.
std::string dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }

// The capture's row read as a reader of capture files reads it (pairs from the left), empty cells
// as '.', trailing ones left out.
std::string capturedRow(const ScreenSnapshot& snap, int row) {
    // The snapshot holds its cells row after row: with 80 columns, row 1 is bytes 80 to 159.
    std::string bytes(snap.characters.begin() + row * kColumns, snap.characters.begin() + (row + 1) * kColumns);
    while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    // Done after the trailing zeros are dropped, or the row would end in dots. A '.' is 0x2E,
    // below the range of cp932 trail bytes, so it cannot pair with a lone lead byte in the cell
    // before it.
    for (char& c : bytes)
        if (c == 0) c = '.';
    // The row is decoded as one string, not cell by cell, so a stray half would pair with its
    // neighbour and shift what follows, which the comparison then shows.
    return platform::codepage::toUtf8(bytes, kCp);
}

// U+FFFD, the screen's replacement mark, as the "?" that a capture holds.
std::string marksAsQuestion(std::string text) {
    // Searching again from the start ends, because each round removes one mark and the "?" put in
    // its place holds none.
    for (std::size_t at; (at = text.find(kReplacement)) != std::string::npos;)
        text.replace(at, kReplacement.size(), "?");
    return text;
}

// No second half without its first, no first half without its second; the capture reads back as the
// screen shows, a lead byte alone as "?".
void expectWholePairsAndCapture(const VtEngine& e) {
    const VtScreen& s = e.screen();
    // Nothing is fed between reading the screen and taking the snapshot, so both describe the same
    // state.
    const ScreenSnapshot snap = e.captureSnapshot();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (s.halfAt(r, c) == kFirstHalf) {
                // The bound comes first, so at the last column the check fails without asking for
                // a cell past the row.
                EXPECT_TRUE(c + 1 < kColumns && s.halfAt(r, c + 1) == kSecondHalf)
                    << "first half alone at " << r << "," << c;
            }
            if (s.halfAt(r, c) == kSecondHalf) {
                EXPECT_TRUE(c > 0 && s.halfAt(r, c - 1) == kFirstHalf) << "second half alone at " << r << "," << c;
            }
        }
        // Both sides go through marksAsQuestion because a lone lead byte is "?" in the capture and
        // U+FFFD on the screen. A "?" sent by the host passes unchanged on both sides.
        EXPECT_EQ(marksAsQuestion(capturedRow(snap, r)), marksAsQuestion(test::shownRow(s, r, kCp))) << "row " << r;
    }
}

TEST(VtDoubleByte, EdgesShowWhatADoubleWidthTerminalShows) {
    const std::string NI = "\x93\xFA", HON = "\x96\x7B", GO = "\x8C\xEA";   // 日 本 語
    const std::string nihongo = NI + HON + GO;                               // cells 0-1, 2-3, 4-5
    // Expected text is counted in cells. In "EL 1 from a first half" the cursor is at cell 2, so
    // cells 0 to 2 are erased; cell 3 held the second half of the same pair and goes too, which
    // gives four dots before the last character. In "DCH 1 at a first half" cell 2 is removed, and
    // the second half that moves into its place becomes a space.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> rows;   // from row 0; the rows after them are empty
        // Both count from 0. Column 80 stands for a cursor past the last cell, as after a
        // character written in column 79.
        int cursorRow, cursorColumn;
    } cases[] = {
        // A pair at the last column.
        {"wrap on: the pair goes whole to the next row, the last cell blank", "\x1b[?7h\x1b[1;80H" + NI + HON,
         {dots(79) + " ", "\u65E5\u672C"}, 1, 4},
        {"wrap on: the last cell's old character is blanked", "\x1b[?7h\x1b[1;80Hx\x1b[1;80H" + NI,
         {dots(79) + " ", "\u65E5"}, 1, 2},
        {"wrap on: a pair after a full row", "\x1b[?7h\x1b[1;79Hab" + NI, {dots(78) + "ab", "\u65E5"}, 1, 2},
        {"wrap off: written into the last two columns", "\x1b[1;80H" + NI + HON, {dots(78) + "\u672C"}, 0, 80},
        {"wrap off: a single over the pair's second half", "\x1b[1;79H" + NI + "x", {dots(78) + " x"}, 0, 80},
        // Writes over one half.
        {"X over a second half", NI + HON + "\x1b[1;2HX", {" X\u672C"}, 0, 2},
        {"X over a first half", NI + HON + "\x1b[1;1HX", {"X \u672C"}, 0, 1},
        {"AB from a second half", nihongo + "\x1b[1;2HAB", {" AB \u8A9E"}, 0, 3},
        {"BS then X", NI + HON + "\bX", {"\u65E5 X"}, 0, 4},
        {"a pair over two halves", NI + HON + "\x1b[1;2H" + GO, {" \u8A9E "}, 0, 3},
        {"a pair over singles", "abc\x1b[1;2H" + NI, {"a\u65E5"}, 0, 3},
        {"insert mode: a single at a second half", NI + HON + "\x1b[1;2H\x1b[4hX", {" X \u672C"}, 0, 2},
        {"insert mode: a pair", HON + "\x1b[1;1H\x1b[4h" + NI, {"\u65E5\u672C"}, 0, 2},
        // Erasing.
        {"EL 0 from a second half", nihongo + "\x1b[1;4H\x1b[K", {"\u65E5"}, 0, 3},
        {"EL 0 from a first half", nihongo + "\x1b[1;3H\x1b[K", {"\u65E5"}, 0, 2},
        {"EL 1 from a first half", nihongo + "\x1b[1;3H\x1b[1K", {"....\u8A9E"}, 0, 0},
        {"EL 1 from a second half", nihongo + "\x1b[1;4H\x1b[1K", {"....\u8A9E"}, 0, 0},
        {"ED 0 from a second half", nihongo + "\r\nx\x1b[1;4H\x1b[J", {"\u65E5"}, 0, 3},
        {"ED 1 from a first half", nihongo + "\x1b[1;3H\x1b[1J", {"....\u8A9E"}, 0, 0},
        {"ECH 1 on a second half", nihongo + "\x1b[1;4H\x1b[X", {"\u65E5..\u8A9E"}, 0, 3},
        {"ECH 1 on a first half", nihongo + "\x1b[1;3H\x1b[X", {"\u65E5..\u8A9E"}, 0, 2},
        {"ECH 2 from a second half", nihongo + "\x1b[1;2H\x1b[2X", {"....\u8A9E"}, 0, 1},
        // Deleting and inserting.
        {"DCH 1 at a first half", nihongo + "\x1b[1;3H\x1b[P", {"\u65E5 \u8A9E"}, 0, 2},
        {"DCH 1 at a second half", nihongo + "\x1b[1;4H\x1b[P", {"\u65E5 \u8A9E"}, 0, 3},
        {"DCH 2 at a first half", nihongo + "\x1b[1;3H\x1b[2P", {"\u65E5\u8A9E"}, 0, 2},
        {"DCH 2 at a second half", nihongo + "\x1b[1;2H\x1b[2P", {"  \u8A9E"}, 0, 1},
        {"ICH 1 at a first half", nihongo + "\x1b[1;3H\x1b[@", {"\u65E5 \u672C\u8A9E"}, 0, 2},
        {"ICH 1 at a second half", nihongo + "\x1b[1;4H\x1b[@", {"\u65E5   \u8A9E"}, 0, 3},
        {"ICH pushes a pair's second half off the row", "\x1b[1;79H" + NI + "\x1b[1;1H\x1b[@",
         {" " + dots(78) + " "}, 0, 0},
        // A lead byte that no trail byte follows.
        {"lead before BEL", "a\x93\x07" "b", {"a\uFFFDb"}, 0, 3},
        {"lead before DEL", "a\x93\x7F" "b", {"a\uFFFDb"}, 0, 3},
        {"lead before CAN", "a\x93\x18" "b", {"a\uFFFDb"}, 0, 3},
        {"lead before ESC", "a\x93\x1b" "7b", {"a\uFFFDb"}, 0, 3},
        {"lead before a CSI", "a\x93\x1b[Cb", {"a\uFFFD.b"}, 0, 4},
        {"lead before ESC [ K", "a\x93\x1b[K" "b", {"a\uFFFDb"}, 0, 3},
        {"lead before a blank", "a\x93 b", {"a\uFFFD b"}, 0, 4},
        {"lead before a lead that pairs on", "a\x93\x1b[m" + NI, {"a\uFFFD\u65E5"}, 0, 4},
        {"0x9B alone is CSI", "ab\x9B" "2Dx", {"xb"}, 0, 1},
        {"lead at the end of what came waits", "a\x93", {"a"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.feed(c.bytes);
        // All rows are compared, those after the listed ones with "", so a character that lands in
        // a wrong row fails the case.
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(test::shownRow(s.engine.screen(), r, kCp),
                      r < static_cast<int>(c.rows.size()) ? c.rows[static_cast<std::size_t>(r)] : "")
                << "row " << r;
        EXPECT_EQ(s.engine.screen().cursorRow, c.cursorRow);
        EXPECT_EQ(s.engine.screen().cursorColumn, c.cursorColumn);
        expectWholePairsAndCapture(s.engine);
        // The whole run above is checked against the table; here the same bytes go to runPieces
        // cut up, where a pair or an escape sequence may be divided between two feeds.
        corvane::test::feedAtEverySplit(c.bytes, runPieces);
    }
}

// The characters iconv reads from the stream, a byte it cannot read skipped.
std::set<std::string> hostCharacters(std::string_view bytes) {
    // iconv_open takes the target first, then the source, and reports failure as -1 cast to its
    // handle type.
    iconv_t cd = iconv_open("UTF-8", "CP932");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // A character takes at least one input byte and at most four UTF-8 bytes, so this size holds
    // the whole output.
    std::string out(bytes.size() * 4 + 16, '\0');
    // iconv's signature asks for a non-const pointer, though the conversion leaves the input bytes
    // as they are.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        // Any result but -1 means that the input was used up. On an error, in points at the byte
        // that could not be read.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1)) break;
        // Skipping input would not help when the output is full, so this error ends the loop.
        if (errno == E2BIG) break;
        // One byte is skipped, not two: the byte after a bad lead may be a character itself, as
        // ESC is in 0x93 0x1B.
        ++in;   // EILSEQ or EINVAL
        --inLeft;
        // Puts the converter back in its initial state before it goes on after the skipped byte.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    // outLeft is what iconv did not use; without the cut, the zero bytes behind the text would
    // count as characters.
    out.resize(out.size() - outLeft);
    std::set<std::string> chars;
    for (std::size_t i = 0; i < out.size();) {
        const auto lead = static_cast<unsigned char>(out[i]);
        // The first byte gives the length of a UTF-8 sequence: 0x41 is one byte, 0xC2 starts two,
        // 0xE6 three. This relies on iconv's well-formed output, where i always stands on a first
        // byte.
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        chars.insert(out.substr(i, n));
        i += n;
    }
    return chars;
}

// Every character of the screen, as shown: pairs whole, single cells read alone.
std::vector<std::string> shownCharacters(const VtScreen& s) {
    std::vector<std::string> out;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const auto ch = static_cast<char>(s.charAt(r, c));
            // Relies on the second half being in the next cell of the same row.
            if (s.halfAt(r, c) == kFirstHalf) {
                const char pair[2] = {ch, static_cast<char>(s.charAt(r, c + 1))};
                out.push_back(platform::codepage::toUtf8(std::string_view(pair, 2), kCp));
                // Steps over the second half, which would otherwise be read as a character alone.
                ++c;
            } else if (ch != 0) {
                out.push_back(platform::codepage::toUtf8(std::string_view(&ch, 1), kCp));
            }
        }
    return out;
}

// Random cp932 host streams: kanji (0x9B leads, 0x5C and 0x7C trails among them), half-width kana,
// ASCII, cursor moves, erases, inserts and deletes, insert mode, wrap on and off, lone lead bytes.
std::string randomStream(std::mt19937& rng, const std::vector<std::string>& kanji) {
    // Gives 0 to n - 1, so n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto anyKanji = [&] { return kanji[static_cast<std::size_t>(pick(static_cast<int>(kanji.size())))]; };
    std::string out;
    // Between 20 and 49 tokens, a token being one round of the switch below.
    const int tokens = 20 + pick(30);
    for (int t = 0; t < tokens; ++t) {
        // Six of the twenty values add kanji, so pairs fill much of the rows that the other tokens
        // then cut into.
        switch (pick(20)) {
        case 0: case 1: case 2: case 3: case 4: case 5:
            for (int n = 1 + pick(6); n > 0; --n) out += anyKanji();
            break;
        // 0xA1 to 0xDF, the 63 single-byte katakana of cp932. They have the top bit set but are
        // not lead bytes.
        case 6: for (int n = 1 + pick(4); n > 0; --n) out += static_cast<char>(0xA1 + pick(0xDF - 0xA1 + 1)); break;
        case 7: for (int n = 1 + pick(5); n > 0; --n) out += static_cast<char>('a' + pick(26)); break;
        // Rows 1 to 3 only, so that later writes often land on earlier pairs.
        case 8: out += "\x1b[" + std::to_string(1 + pick(3)) + ";" + std::to_string(1 + pick(80)) + "H"; break;
        // Columns 70 to 80, close enough to the right edge for pairs to meet the last cell, with
        // wrap on or off.
        case 9: out += "\x1b[" + std::to_string(70 + pick(11)) + "G"; break;
        case 10: out += pick(2) ? "\b" : (pick(2) ? "\x1b[2D" : "\x1b[C"); break;
        case 11: out += "\x1b[" + std::to_string(pick(3)) + "K"; break;
        // Three times in four ED 0 or ED 1, else a new line. ED 2 is left out, as it would clear
        // all that was built up.
        case 12: out += pick(4) ? "\x1b[" + std::to_string(pick(2)) + "J" : "\r\n"; break;
        // Here and in the two cases below, a count of 1 or 3 moves or erases an odd number of
        // cells and so can cut through a pair.
        case 13: out += "\x1b[" + std::to_string(1 + pick(3)) + "@"; break;
        case 14: out += "\x1b[" + std::to_string(1 + pick(3)) + "P"; break;
        case 15: out += "\x1b[" + std::to_string(1 + pick(3)) + "X"; break;
        case 16: out += pick(2) ? "\x1b[4h" : "\x1b[4l"; break;
        case 17: out += pick(2) ? "\x1b[?7h" : "\x1b[?7l"; break;
        case 18: out += pick(2) ? "\x1b[7m" : "\x1b[m"; break;
        case 19: {
            // Each entry begins with a byte that cannot be a trail byte. The literal "\x1b" "7" is
            // split because a hex escape would take the 7 as one more digit.
            static const char* const after[] = {"\x07", "\x7F", "\x18", "\x1b" "7", "\x1b[C", " ", "\r"};
            // Takes the lead byte alone. When that byte is 0x9B it opens a control sequence
            // instead of showing as a lone lead.
            out += anyKanji()[0];
            out += after[pick(static_cast<int>(std::size(after)))];
            break;
        }
        }
    }
    return out;
}

// Lead and trail bytes that make a character iconv knows.
std::vector<std::string> someKanji(std::mt19937& rng) {
    // Always included, because their bytes mean something else when read singly: 0x5C is a
    // backslash, 0x7C a vertical bar, and 0x9B followed by J or @ a control sequence.
    std::vector<std::string> out = {"\x95\x5C", "\x83\x5C", "\x94\x5C", "\x83\x7C", "\x9B\x4A", "\x9B\x40", "\x81\x9B"};
    while (out.size() < 120) {
        // Leads from 0x81 to 0x9F or from 0xE0 to 0xEA; the gap between them holds the single-byte
        // katakana.
        const auto lead = static_cast<char>(rng() % 2 ? 0x81 + rng() % 31 : 0xE0 + rng() % 11);
        const auto trail = static_cast<char>(0x40 + rng() % (0xFC - 0x40 + 1));
        const std::string pair{lead, trail};
        // 0x7F lies inside the drawn range but is DEL, not a trail byte.
        if (trail == 0x7F) continue;
        const auto chars = hostCharacters(pair);
        // When iconv refuses a pair, its second byte may still come out as ASCII, such as "A" for
        // 0x41. That is one character of one byte, and the size test drops it.
        if (chars.size() == 1 && chars.begin()->size() > 1) out.push_back(pair);
    }
    return out;
}

TEST(VtDoubleByte, RandomStreamsShowOnlyWhatTheHostSentWholeAndAtEverySplit) {
    // The fixed seed lets a failing stream be met again in the next run under the same number.
    std::mt19937 rng(932);
    const auto kanji = someKanji(rng);
    // One engine serves all cuts and is reset before each. Its code page is set only here, in the
    // constructor, so ResetSessionState has to keep it for the comparison to hold.
    Session split;
    for (int n = 0; n < 300; ++n) {
        const std::string bytes = randomStream(rng, kanji);
        SCOPED_TRACE("stream " + std::to_string(n) + ": " + test::printable(bytes));
        Session s;
        s.feed(bytes);
        const auto sent = hostCharacters(bytes);
        // Looks for characters the host did not send, not for lost or misplaced ones. A space may
        // come from a blanked half and the replacement mark from a lone lead byte.
        for (const std::string& ch : shownCharacters(s.engine.screen()))
            EXPECT_TRUE(sent.count(ch) || ch == " " || ch == kReplacement) << "invented: " << ch;
        expectWholePairsAndCapture(s.engine);
        // Cut at every byte: the same screen, compared plane by plane (describe only to report).
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            split.engine.ResetSessionState();
            split.replies.clear();
            split.feed(std::string_view(bytes).substr(0, cut));
            split.feed(std::string_view(bytes).substr(cut));
            const VtScreen &a = s.engine.screen(), &b = split.engine.screen();
            if (a.characters != b.characters || a.halves != b.halves || a.reverse != b.reverse ||
                a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn || s.replies != split.replies) {
                ADD_FAILURE() << "cut at " << cut << " gives\n" << test::describe(split.engine) << "instead of\n"
                              << test::describe(s.engine);
                // The first cut that differs is enough; the remaining ones would mostly repeat the
                // report.
                break;
            }
        }
        if (testing::Test::HasFailure()) break;
    }
}

// A typed double-byte character, echoed locally, is one character like the host's.
TEST(VtDoubleByte, LocalEchoKeepsATypedPairWhole) {
    // Cursor on the last cell of row 0, then wrap on, so that the first typed pair does not fit in
    // the row.
    Session s;
    s.feed("\x1b[1;80H\x1b[?7h");
    // Typed bytes come one per call, so the lead byte must wait between calls. The first pair
    // leaves cell 79 blank and goes to row 1; the second 0x93 is followed by CR, so it is written
    // alone before the CR returns the cursor.
    for (const char b : std::string("\x93\xFA" "a\x93\r")) s.engine.localEcho(static_cast<std::uint8_t>(b));
    EXPECT_EQ(test::shownRow(s.engine.screen(), 0, kCp), dots(79) + " ");
    EXPECT_EQ(test::shownRow(s.engine.screen(), 1, kCp), "\u65E5a\uFFFD");
    EXPECT_EQ(s.engine.screen().cursorColumn, 0);
}

} // namespace
} // namespace emucfg::vt
