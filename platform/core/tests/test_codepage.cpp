#include "platform/core/codepage.h"

#include "CharacterCuts.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace platform::codepage;
using corvane::test::ScopedEnv;

namespace {

// Pins the code page for one test and returns to automatic detection afterwards.
struct Pinned {
    explicit Pinned(const std::string& cp) { setCurrent(cp); }
    ~Pinned() { setCurrent(""); }
};

TEST(Codepage, FollowsTheLocale) {
    struct Case { const char* lcAll; const char* lcCtype; const char* lang; const char* expected; };
    const Case cases[] = {
        {"ja_JP.UTF-8", "", "", "cp932"},
        {"", "ja_JP.eucJP", "", "cp932"},
        {"", "", "ja_JP", "cp932"},
        {"zh_CN.UTF-8", "", "", "cp936"},
        {"zh_SG", "", "", "cp936"},
        {"zh_TW.UTF-8", "", "", "cp950"},
        {"zh_HK.Big5-HKSCS", "", "", "cp950"},
        {"ko_KR.UTF-8", "", "", "cp949"},
        {"de_DE.UTF-8", "", "", "cp1252"},
        {"C", "", "", "cp1252"},
        {"", "", "", "cp1252"},
        // LC_ALL wins over LC_CTYPE, which wins over LANG.
        {"en_US.UTF-8", "ja_JP.UTF-8", "ko_KR", "cp1252"},
        {"", "ko_KR.UTF-8", "ja_JP.UTF-8", "cp949"},
        // Only the language counts, not a territory that happens to match.
        {"en_JP.UTF-8", "", "", "cp1252"},
    };
    ScopedEnv noOverride("CORVANE_CODEPAGE", "");
    for (const auto& c : cases) {
        ScopedEnv a("LC_ALL", c.lcAll), b("LC_CTYPE", c.lcCtype), l("LANG", c.lang);
        EXPECT_EQ(current(), c.expected) << c.lcAll << "|" << c.lcCtype << "|" << c.lang;
    }
}

TEST(Codepage, EnvironmentAndPinOverrideTheLocale) {
    ScopedEnv lcAll("LC_ALL", "ja_JP.UTF-8");
    {
        ScopedEnv over("CORVANE_CODEPAGE", "cp1252");
        EXPECT_EQ(current(), "cp1252");
        EXPECT_FALSE(isDoubleByte());
    }
    {
        ScopedEnv over("CORVANE_CODEPAGE", "CP949");
        EXPECT_EQ(current(), "cp949");
    }
    {
        ScopedEnv over("CORVANE_CODEPAGE", "950");
        EXPECT_EQ(current(), "cp950");
    }
    {
        // An unknown name is ignored rather than guessed at.
        ScopedEnv over("CORVANE_CODEPAGE", "cp-nonsense");
        EXPECT_EQ(current(), "cp932");
    }
    ScopedEnv over("CORVANE_CODEPAGE", "cp936");
    {
        Pinned pin("cp1252");
        EXPECT_EQ(current(), "cp1252");
    }
    EXPECT_EQ(current(), "cp936");
}

TEST(Codepage, Cp1252RoundTripsEveryByte) {
    Pinned pin("cp1252");
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = toUtf8(all);
    EXPECT_EQ(fromUtf8(utf8), all);
    // The well-known assignments and the five holes, which carry the C1 control of their value.
    struct Case { unsigned char byte; const char* utf8; };
    const Case cases[] = {
        {0x41, "A"},          {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8D, "\u008D"},
        {0x8F, "\u008F"},     {0x90, "\u0090"}, {0x9D, "\u009D"}, {0x9F, "\u0178"},
        {0xA0, "\u00A0"},     {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
    };
    for (const auto& c : cases) {
        std::string one(1, static_cast<char>(c.byte));
        std::string expected = c.utf8;
        EXPECT_EQ(toUtf8(one), expected) << int(c.byte);
        EXPECT_EQ(fromUtf8(expected), one) << int(c.byte);
    }
    EXPECT_FALSE(isDoubleByte());
    EXPECT_FALSE(isLeadByte(0x82));
}

TEST(Codepage, Cp932ThroughIconv) {
    Pinned pin("cp932");
    const std::string sjis = "\x83\x65\x83\x58\x83\x67" "A";   // katakana te-su-to, then A
    const std::string utf8 = "\u30C6\u30B9\u30C8" "A";
    EXPECT_TRUE(isDoubleByte());
    EXPECT_EQ(toUtf8(sjis), utf8);
    EXPECT_EQ(fromUtf8(utf8), sjis);
    // Half-width katakana are single bytes.
    EXPECT_EQ(toUtf8("\xB1"), "\uFF71");
    EXPECT_FALSE(isLeadByte(0xB1));
    EXPECT_TRUE(isLeadByte(0x81));
    EXPECT_TRUE(isLeadByte(0xFC));
    EXPECT_FALSE(isLeadByte(0xA0));
    EXPECT_FALSE(isLeadByte(0xFD));
}

TEST(Codepage, CharLenNeverRunsPastTheText) {
    Pinned pin("cp932");
    const std::string s = "A\x83\x65" "\x83";   // A, one double-byte character, a lone lead byte
    EXPECT_EQ(charLen(s, 0), 1u);
    EXPECT_EQ(charLen(s, 1), 2u);
    EXPECT_EQ(charLen(s, 3), 1u);
    EXPECT_EQ(charLen(s, 4), 0u);
}

TEST(Codepage, CutsKeepDoubleByteCharactersWhole) {
    Pinned pin("cp932");
    const std::string s = "A\x83\x65" "\x83";   // A, one double-byte character, a lone lead byte
    const std::size_t expected[] = {0, 1, 1, 3, 4, 4};   // for limits 0 to 5
    for (std::size_t limit = 0; limit < std::size(expected); ++limit)
        EXPECT_EQ(wholeCharsWithin(s, limit), expected[limit]) << limit;
}

// A run of screen cells widened over the halves of the characters it cuts, never over a mark that
// is no half (a screen's own marks, here 3) nor past the line.
TEST(Codepage, WholeCharactersWidenOverCutPairs) {
    // Cells:                         0  1  2  3  4  5  6  7
    const std::uint8_t halves[] = {1, 2, 0, 1, 2, 3, 1, 2};
    struct Case {
        std::size_t from, to, wantFrom, wantTo;
    } cases[] = {
        {2, 3, 2, 3},   // a character of its own
        {1, 2, 0, 2},   // a second half: its first half joins
        {3, 4, 3, 5},   // a first half: its second half joins
        {1, 4, 0, 5},   // both ends cut
        {4, 6, 3, 6},   // a mark of the screen's own stays out
        {7, 8, 6, 8},   // at the line's end
        {0, 1, 0, 2},   // at its start
        {3, 5, 3, 5},   // a whole character cuts nothing
        {5, 5, 5, 5},   // an empty run
        {6, 99, 6, 8},  // clamped to the line
    };
    for (const Case& c : cases) {
        const CellRun r = wholeCharacters(halves, c.from, c.to);
        EXPECT_EQ(r.from, c.wantFrom) << c.from << "-" << c.to;
        EXPECT_EQ(r.to, c.wantTo) << c.from << "-" << c.to;
    }
}

// The fields findChar cuts `text` into: each from just after the last delimiter found.
std::vector<std::string> fields(std::string_view text, char delimiter) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = findChar(text, delimiter, from);
        if (at == std::string_view::npos) break;
        EXPECT_GE(at, from);
        out.emplace_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.emplace_back(text.substr(std::min(from, text.size())));
    return out;
}

TEST(Codepage, FindCharStepsOverSecondBytes) {
    for (const auto& c : corvane::test::characterCuts()) {
        Pinned pin(c.cp);
        EXPECT_EQ(fields(c.text, c.delimiter), c.fields) << c.cp << " delimiter " << int(static_cast<unsigned char>(c.delimiter));
    }
}

TEST(Codepage, FindCharIsFindWhereNoSecondByteCanHideIt) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    all += all;
    struct Case {
        const char* cp;
        std::string delimiters;
    };
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const Case cases[] = {
        {"cp1252", everyByte}, {"cp1253", everyByte},
        {"cp932", ",:;/\r"}, {"cp936", ",:;/\r"}, {"cp949", ",:;/\\|\r"}, {"cp950", ",:;/\r"},
    };
    for (const auto& c : cases) {
        Pinned pin(c.cp);
        for (char d : c.delimiters)
            for (std::size_t from = 0; from <= all.size() + 1; ++from)
                ASSERT_EQ(findChar(all, d, from), std::string_view(all).find(d, from))
                    << c.cp << " " << int(static_cast<unsigned char>(d)) << " from " << from;
    }
}

// A pair is seen wherever it stands in a longer text, at every place within a word of eight
// bytes: its second byte is no delimiter, and a lone first byte is not readable.
TEST(Codepage, APairIsSeenAtEveryPlaceInALongText) {
    Pinned pin("cp932");
    for (std::size_t k = 0; k <= 17; ++k) {
        const std::string ascii(k, 'a');
        // 95 5C is one character; its second byte is the backslash.
        EXPECT_EQ(findChar(ascii + "\x95\x5C" + "b\\c", '\\'), k + 3) << k;
        EXPECT_FALSE(isReadable(ascii + "\x81")) << k;   // a first byte with no second
        EXPECT_TRUE(isReadable(ascii + "\x95\x5C" + ascii)) << k;
    }
}

// One byte of 0x80 or above, at any place of a text of any length up to three words, is seen;
// its neighbours in the text are ASCII.
TEST(Codepage, AllAsciiSeesAHighByteAtEveryPlace) {
    EXPECT_TRUE(allAscii(""));
    for (std::size_t n = 1; n <= 24; ++n) {
        std::string text(n, '\x7f');
        EXPECT_TRUE(allAscii(text)) << n;
        for (std::size_t at = 0; at < n; ++at)
            for (char high : {'\x80', '\xff'}) {
                text[at] = high;
                EXPECT_FALSE(allAscii(text)) << n << " " << at;
                // Also when the text is a view within a longer one whose other bytes are high.
                const std::string around = "\xff" + text + "\xff";
                EXPECT_FALSE(allAscii(std::string_view(around).substr(1, n))) << n << " " << at;
                text[at] = '\x7f';
            }
        const std::string around = "\xff" + text + "\xff";
        EXPECT_TRUE(allAscii(std::string_view(around).substr(1, n))) << n;
    }
}

// What the code page can read: every byte of cp1252; in cp932 no lone lead byte, no unassigned
// pair (85 40) and no byte without a character.
TEST(Codepage, ReadableWhenEveryCharacterIsTheCodePages) {
    const struct {
        const char* cp;
        std::string text;
        bool readable;
    } cases[] = {
        {"cp932", "", true},
        {"cp932", "X1,5", true},
        {"cp932", "\x93\xFA\x96\x7B", true},
        {"cp932", "\x95\x5C\\5\xB1", true},
        {"cp932", "\x93\xFA\x96\x7B\x8C", false},
        {"cp932", "Z\x93,5", false},
        {"cp932", "X\x8C", false},
        {"cp932", "\x85\x40", false},
        {"cp936", "\x81\x40", true},
        {"cp936", "\x81", false},
        {"cp1252", "Z\x93,5\x81\xFF", true},
        {"cp1253", "\xE1", true},
        {"cp1253", "\xAA", false},
    };
    for (const auto& c : cases) {
        Pinned pin(c.cp);
        EXPECT_EQ(isReadable(c.text), c.readable) << c.cp << " " << testing::PrintToString(c.text);
        EXPECT_EQ(toUtf8(c.text).find("\uFFFD") == std::string::npos, c.readable) << c.cp;
    }
}

TEST(Codepage, BadInputIsReplacedNotDropped) {
    {
        Pinned pin("cp932");
        EXPECT_EQ(toUtf8("A\x83"), "A\uFFFD");          // lead byte cut off at the end
        EXPECT_EQ(toUtf8("Z\x93,5"), "Z\uFFFD,5");       // a lone lead byte takes no delimiter
        EXPECT_EQ(toUtf8("\x93\xFA\x8C\r"), "\u65E5\uFFFD\r");
        EXPECT_EQ(fromUtf8("\u00E9x"), "?x");            // no e-acute in cp932
        EXPECT_EQ(fromUtf8("\u00E9x", '_'), "_x");
    }
    Pinned pin("cp1252");
    EXPECT_EQ(fromUtf8("a\xC3"), "a?");                 // truncated UTF-8
    EXPECT_EQ(fromUtf8("\xFF\xFE"), "??");
    EXPECT_EQ(fromUtf8("\u30C6"), "?");
    EXPECT_EQ(fromUtf8("\xED\xA0\x80"), "???");          // encoded surrogate
}

TEST(Codepage, OtherDoubleByteCodePages) {
    struct Case { const char* cp; std::string ansi; std::string utf8; };
    const Case cases[] = {
        {"cp936", "\xD6\xD0\xCE\xC4", "\u4E2D\u6587"},
        {"cp950", "\xA4\xA4\xA4\xE5", "\u4E2D\u6587"},
        {"cp949", "\xC7\xD1\xB1\xDB", "\uD55C\uAE00"},
    };
    for (const auto& c : cases) {
        Pinned pin(c.cp);
        EXPECT_EQ(current(), c.cp);
        EXPECT_EQ(toUtf8(c.ansi), c.utf8) << c.cp;
        EXPECT_EQ(fromUtf8(c.utf8), c.ansi) << c.cp;
        EXPECT_TRUE(isLeadByte(static_cast<unsigned char>(c.ansi[0]))) << c.cp;
    }
}

// Host screens carry their own code page: converting from a named one ignores the current one.
TEST(Codepage, FromANamedCodePage) {
    struct Case { const char* cp; std::string bytes; std::string utf8; bool lead; };
    const Case cases[] = {
        {"cp1252", "caf\xE9 \x80", "caf\u00E9 \u20AC", false},
        {"cp1253", "\xC1\xE8\xDE\xED\xE1", "\u0391\u03B8\u03AE\u03BD\u03B1", false},
        {"1253", "\xE1", "\u03B1", false},
        {"windows-1253", "\xE1", "\u03B1", false},
        {"cp932", "\x93\xFA\x96\x7B\xB1", "\u65E5\u672C\uFF71", true},
        {"cp950", "\xA4\xA4\xA4\xE5", "\u4E2D\u6587", true},
        {"cp936", "\xD6\xD0\xCE\xC4", "\u4E2D\u6587", true},
        {"cp949", "\xC7\xD1\xB1\xDB", "\uD55C\uAE00", true},
        {"no-such-page", "\xE9", "\u00E9", false},
    };
    for (const bool pinDoubleByte : {false, true}) {
        Pinned pin(pinDoubleByte ? "cp932" : "cp1252");
        for (const auto& c : cases) {
            EXPECT_EQ(toUtf8(c.bytes, c.cp), c.utf8) << c.cp;
            EXPECT_EQ(isLeadByte(static_cast<unsigned char>(c.bytes[0]), c.cp), c.lead) << c.cp;
        }
    }
    // A lead byte at the end stands alone.
    EXPECT_EQ(toUtf8("a\x93", "cp932"), "a\uFFFD");
}

TEST(Codepage, Cp1253IsSingleByte) {
    Pinned pin("cp1253");
    EXPECT_EQ(current(), "cp1253");
    EXPECT_FALSE(isDoubleByte());
    EXPECT_EQ(toUtf8("\xE1"), "\u03B1");
    EXPECT_EQ(fromUtf8("\u03B1"), "\xE1");
}

TEST(Codepage, ExactConversionAndPaths) {
    struct Case {
        const char* cp;
        const char* utf8;
        std::optional<std::string> ansi;
    };
    const Case cases[] = {
        {"cp1252", "rf-\u00E9\u20AC.txt", std::string("rf-\xE9\x80.txt")},
        {"cp1252", "a?b*c", std::string("a?b*c")},
        {"cp1252", "\u8868", std::nullopt},           // no kanji in cp1252
        {"cp1252", "bad\xFF", std::nullopt},           // not UTF-8
        {"cp932", "\u7D50\u679C\u30BD.txt", std::string("\x8C\x8B\x89\xCA\x83\x5C.txt")},
        {"cp932", "\u20AC", std::nullopt},             // no euro in cp932
    };
    for (const auto& c : cases) {
        Pinned pin(c.cp);
        EXPECT_EQ(fromUtf8Exact(c.utf8), c.ansi) << c.cp << " " << c.utf8;
        if (c.ansi) {
            // The file system gets the UTF-8 name from either side of the boundary.
            EXPECT_EQ(pathFromAnsi(*c.ansi).native(), c.utf8) << c.cp;
            EXPECT_EQ(pathFromText(c.utf8).native(), c.utf8) << c.cp;
        }
    }
}

// cp932's converter maps nine characters the code page lacks to look-alikes; a name holding one
// would be made other than typed (a yen sign becomes a backslash, a path separator), so it is
// refused. Every character cp932 holds is taken and reads back as itself.
TEST(Codepage, ExactConversionTakesOnlyWhatReadsBackAsTyped) {
    Pinned pin("cp932");
    const struct {
        const char* utf8;
        const char* lookAlike;   // what the look-alike's bytes read back as
    } bestFit[] = {
        {"\u00A5", "\\"},       {"\u301C", "\uFF5E"}, {"\u00A2", "\uFFE0"},
        {"\u00A3", "\uFFE1"},    {"\u00AC", "\uFFE2"}, {"\u2014", "\u2015"},
        {"\u2016", "\u2225"},    {"\u203E", "~"},      {"\u2212", "\uFF0D"},
    };
    for (const auto& c : bestFit) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(toUtf8(fromUtf8(c.utf8)), c.lookAlike) << "the converter's best fit, which the check must catch";
        EXPECT_EQ(fromUtf8Exact(c.utf8), std::nullopt);
        EXPECT_EQ(fromUtf8Exact(std::string("\u58F2\u4E0A") + c.utf8 + "2024"), std::nullopt);
    }
    // The look-alikes themselves are held.
    EXPECT_EQ(fromUtf8Exact("\u58F2\u4E0A\uFF5E2024"), std::string("\x94\x84\x8F\xE3\x81\x60" "2024"));

    // Every byte sequence cp932 gives a character for: single bytes and lead-trail pairs.
    std::vector<std::string> sequences;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (!isLeadByte(static_cast<unsigned char>(b))) sequences.emplace_back(1, static_cast<char>(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
            if (trail != 0x7F) sequences.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
    int held = 0;
    std::vector<std::string> refused;
    for (const std::string& bytes : sequences) {
        const std::string utf8 = toUtf8(bytes);
        if (utf8.find("\uFFFD") != std::string::npos) continue;   // no character at these bytes
        ++held;
        const auto exact = fromUtf8Exact(utf8);
        if (!exact || toUtf8(*exact) != utf8) refused.push_back(utf8);
    }
    EXPECT_GT(held, 7000);
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first " << refused.front();
}

} // namespace
