#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "emucfg/tn5250/codetables.h"

namespace emucfg::tn5250 {
namespace {

TEST(CodeTables, Examples) {
    for (int lang : {0, 5, 6}) {
        EXPECT_EQ(HostToPc(lang, 0xC1), 'A') << lang;
        EXPECT_EQ(HostToPc(lang, 0xF0), '0') << lang;
    }
    EXPECT_EQ(HostToPc(4, 0x81), 0xB1);   // half-width Katakana "a", not the letter
    EXPECT_EQ(HostToPc(0, 0x81), 'a');
    EXPECT_EQ(HostToPc(9, 0xC1), 'A');    // any other language: CCSID 500
    EXPECT_EQ(PcToHost(0, 'A'), 0xC1);
    EXPECT_EQ(PcToHost(0, ' '), 0x40);    // the first match (0x41 also gives a blank)
    EXPECT_EQ(PcToHost(0, 0), 0xFF);
    EXPECT_EQ(PcToHost(6, 'A'), 0xC1);
    EXPECT_EQ(HostPairToPc(4, 0x40, 0x40), (std::array<std::uint8_t, 2>{0x81, 0x40}));
    EXPECT_EQ(HostPairToPc(1, 0x40, 0x40), (std::array<std::uint8_t, 2>{0xA1, 0x40}));
    EXPECT_EQ(HostPairToPc(2, 0x40, 0x40), (std::array<std::uint8_t, 2>{0xA1, 0xA1}));
    EXPECT_EQ(HostPairToPc(3, 0x40, 0x40), (std::array<std::uint8_t, 2>{0xA1, 0xA1}));
    EXPECT_FALSE(HostPairToPc(0, 0x40, 0x40));
    EXPECT_FALSE(HostPairToPc(5, 0x44, 0x5A));
    EXPECT_FALSE(HostPairToPc(4, 0xFF, 0xFF));
    // The emulator's own departures from CCSID 500.
    const std::pair<int, int> cp500[] = {{0x41, 0x20}, {0x8E, 0xDE}, {0xAE, 0xFE}, {0xB4, 0xD7},
                                         {0xBF, 0xA9}, {0x9F, 0x80}, {0xFF, 0xA0}, {0x00, 0x00}, {0x1C, 0x1C}};
    for (auto [h, p] : cp500) EXPECT_EQ(HostToPc(0, static_cast<std::uint8_t>(h)), p) << h;
    EXPECT_EQ(HostToPc(5, 0xFF), 0xFF);
    EXPECT_EQ(HostToPc(5, 0xCE), 0x91);
}

// One iconv conversion per call, on one descriptor.
class Iconv {
public:
    Iconv(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    std::optional<std::string> operator()(std::string in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char out[32];
        char* ip = in.data();
        size_t il = in.size();
        char* op = out;
        size_t ol = sizeof out;
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1))
            return std::nullopt;
        return std::string(out, static_cast<size_t>(op - out));
    }

private:
    iconv_t cd_;
};

TEST(CodeTables, SingleByteTablesFollowIconvExceptTheEmulatorsChanges) {
    struct Case {
        int lang;
        const char* host;
        const char* pc;
        std::set<int> changed;
    };
    const Case cases[] = {
        {0, "IBM500", "ISO-8859-1", {0x41, 0x8E, 0xAE, 0xB4, 0xBF, 0x9F, 0xFF, 0x00, 0x1C}},
        {6, "IBM297", "ISO-8859-1", {0x00, 0x1C}},
        {5, "IBM875", "ISO-8859-7",
         {0x5A, 0x5F, 0x71, 0x80, 0xA0, 0xCE, 0xDC, 0xDD, 0xDE, 0xE1, 0xEC, 0xED, 0xFC, 0xFD, 0xFF, 0x00, 0x1C}},
    };
    for (const Case& c : cases) {
        Iconv conv(c.host, c.pc);
        ASSERT_TRUE(conv.ok()) << c.host;
        const auto table = SingleByteTable(c.lang);
        for (int b = 0; b < 256; ++b) {
            if (c.changed.count(b)) continue;
            const auto r = conv(std::string(1, static_cast<char>(b)));
            const int want = r && r->size() == 1 ? static_cast<std::uint8_t>((*r)[0]) : 0x20;
            EXPECT_EQ(table[static_cast<std::size_t>(b)], want) << c.host << " byte " << b;
        }
    }
    // CCSID 290: iconv's full-width Katakana fold to half-width codes; bytes without a character
    // give a blank; everything else is iconv's single byte.
    Iconv toSjis("IBM290", "SHIFT_JIS");
    Iconv toUtf8("IBM290", "UTF-8");
    const auto table = SingleByteTable(4);
    for (int b = 0; b < 256; ++b) {
        if (b == 0x00 || b == 0x1C) continue;
        const std::string in(1, static_cast<char>(b));
        const auto sjis = toSjis(in);
        const auto utf8 = toUtf8(in);
        const std::uint8_t got = table[static_cast<std::size_t>(b)];
        if (!sjis) {
            EXPECT_EQ(got, 0x20) << b;
        } else if (sjis->size() == 1) {
            EXPECT_EQ(got, static_cast<std::uint8_t>((*sjis)[0])) << b;
        } else if (got >= 0xA1 && got <= 0xDF) {
            // JIS X 0201 half-width Katakana 0xA1-0xDF, by their full-width forms.
            static const char* const fullWidth[] = {
                "。", "「", "」", "、", "・", "ヲ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ", "ッ", "ー",
                "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ",
                "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ",
                "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ン", "゛", "゜"};
            ASSERT_TRUE(utf8);
            EXPECT_EQ(*utf8, fullWidth[got - 0xA1]) << b;
        } else {
            EXPECT_EQ(got, 0x20) << b;   // a double-byte character that is no Katakana
        }
    }
}

TEST(CodeTables, DoubleByteTablesFollowIconvAndAreSorted) {
    struct Case {
        int lang;
        const char* host;
        const char* pc;
        bool cp932Extensions;   // pairs iconv lacks may give the NEC and IBM extensions of cp932
    };
    for (const Case& c : {Case{1, "IBM937", "BIG5", false}, Case{2, "IBM935", "GB2312", false},
                          Case{3, "IBM933", "CP949", false}, Case{4, "IBM930", "SHIFT_JIS", true}}) {
        Iconv conv(c.host, c.pc);
        Iconv cp932("CP932", "UTF-8");
        ASSERT_TRUE(conv.ok()) << c.host;
        ASSERT_TRUE(cp932.ok());
        const auto table = DoubleByteTable(c.lang);
        ASSERT_GT(table.size(), 1000u) << c.host;
        EXPECT_EQ(table[0].host1, 0x40);
        EXPECT_EQ(table[0].host2, 0x40);
        int previous = -1;
        std::size_t converted = 0;
        for (const auto& e : table) {
            const int key = (e.host1 << 8) | e.host2;
            EXPECT_GT(key, previous) << c.host;
            previous = key;
            if (key == 0x4040) continue;   // the blank as the emulator gives it
            const auto r = conv(std::string{'\x0E', static_cast<char>(e.host1), static_cast<char>(e.host2), '\x0F'});
            if (!r && c.cp932Extensions) {
                // A character of cp932 outside its user-defined rows 0xF0-0xF9.
                EXPECT_FALSE(e.pc1 >= 0xF0 && e.pc1 <= 0xF9) << key;
                const auto u = cp932(std::string{static_cast<char>(e.pc1), static_cast<char>(e.pc2)});
                EXPECT_TRUE(u && u->size() >= 2 && u->size() <= 3) << key;
                continue;
            }
            ASSERT_TRUE(r && r->size() == 2) << c.host << " " << key;
            EXPECT_EQ(static_cast<std::uint8_t>((*r)[0]), e.pc1);
            EXPECT_EQ(static_cast<std::uint8_t>((*r)[1]), e.pc2);
            ++converted;
        }
        // Every pair iconv converts is in the table.
        std::size_t all = 0;
        for (int a = 0x40; a <= 0xFE; ++a)
            for (int b = 0x40; b <= 0xFE; ++b) {
                if (a == 0x40 && b == 0x40) continue;
                const auto r = conv(std::string{'\x0E', static_cast<char>(a), static_cast<char>(b), '\x0F'});
                if (r && r->size() == 2) ++all;
            }
        EXPECT_EQ(converted, all) << c.host;
        // The binary search finds every entry.
        for (const auto& e : table) ASSERT_TRUE(HostPairToPc(c.lang, e.host1, e.host2)) << c.host;
    }
}

TEST(CodeTables, DoubleByteTablesHoldTheirCodePages) {
    // Japanese: every CCSID 930 pair whose character cp932 has outside the user-defined areas. The
    // others keep the standard mappings they were built from; none of these gives 14,061, 7,476 or
    // 17,048 pairs.
    const std::pair<int, std::size_t> counts[] = {
        {1, 14043},   // glibc's IBM937 to Big5 (400 of them user-defined codes); IBM's own Big5 gives 14,055
        {2, 7445},    // every character of GB 2312, which has 7,445; cp936's additions would give 7,473
        {3, 8488},    // CCSID 933 has 2,620 of cp949's 11,172 hangul; cp949 has 17,048 codes in all
        {4, 7265},
    };
    for (auto [lang, count] : counts) EXPECT_EQ(DoubleByteTable(lang).size(), count) << lang;

    struct Sample {
        int lang;
        std::uint8_t host1, host2, pc1, pc2;
        const char* character;
        std::uint8_t back1, back2;   // the host pair the PC code goes back as
    };
    std::vector<Sample> samples = {
        {4, 0x45, 0x65, 0x8E, 0x52, "山", 0x45, 0x65},
        {4, 0x59, 0x80, 0xFA, 0xB1, "﨑", 0x59, 0x80},
        {4, 0x67, 0x6B, 0xFB, 0xFC, "髙", 0x67, 0x6B},
        {4, 0x44, 0x6E, 0x87, 0x82, "№", 0x44, 0x6E},
        {4, 0x44, 0x6D, 0x87, 0x8A, "㈱", 0x44, 0x6D},
        // Dashes and bars that JIS and cp932 give different Unicode code points.
        {4, 0x43, 0xA1, 0x81, 0x60, "～", 0x43, 0xA1},
        {4, 0x44, 0x4A, 0x81, 0x5C, "―", 0x44, 0x4A},
        {4, 0x42, 0x6A, 0xFA, 0x55, "￤", 0x42, 0x6A},
        {1, 0x4C, 0x41, 0xA4, 0x40, "一", 0x48, 0x41},   // two host pairs; the first goes back
        {1, 0x4C, 0xC5, 0xA4, 0xE5, "文", 0x48, 0x83},
        {2, 0x59, 0xBA, 0xD2, 0xBB, "一", 0x59, 0xBA},
        {3, 0xD0, 0x65, 0xC7, 0xD1, "한", 0xD0, 0x65},
    };
    // Small and capital Roman numerals one to ten.
    const char* const small[] = {"ⅰ", "ⅱ", "ⅲ", "ⅳ", "ⅴ", "ⅵ", "ⅶ", "ⅷ", "ⅸ", "ⅹ"};
    const char* const capital[] = {"Ⅰ", "Ⅱ", "Ⅲ", "Ⅳ", "Ⅴ", "Ⅵ", "Ⅶ", "Ⅷ", "Ⅸ", "Ⅹ"};
    for (std::uint8_t i = 0; i < 10; ++i) {
        samples.push_back({4, 0x41, static_cast<std::uint8_t>(0xB1 + i), 0xFA, static_cast<std::uint8_t>(0x40 + i),
                           small[i], 0x41, static_cast<std::uint8_t>(0xB1 + i)});
        samples.push_back({4, 0x41, static_cast<std::uint8_t>(0xF1 + i), 0x87, static_cast<std::uint8_t>(0x54 + i),
                           capital[i], 0x41, static_cast<std::uint8_t>(0xF1 + i)});
    }
    for (const Sample& s : samples) {
        SCOPED_TRACE(std::string(s.character) + " in language " + std::to_string(s.lang));
        EXPECT_EQ(HostPairToPc(s.lang, s.host1, s.host2), (std::array<std::uint8_t, 2>{s.pc1, s.pc2}));
        EXPECT_EQ(PcPairToHost(s.lang, s.pc1, s.pc2), (std::array<std::uint8_t, 2>{s.back1, s.back2}));
        // The PC code is that character in the code page the screen shows it in.
        Iconv toUtf8(DoubleBytePcCodePage(s.lang), "UTF-8");
        ASSERT_TRUE(toUtf8.ok());
        EXPECT_EQ(toUtf8(std::string{static_cast<char>(s.pc1), static_cast<char>(s.pc2)}), s.character);
    }

    // Each Japanese PC code has one host pair, so a typed character goes back as the pair it shows.
    for (const auto& e : DoubleByteTable(4))
        EXPECT_EQ(PcPairToHost(4, e.pc1, e.pc2), (std::array<std::uint8_t, 2>{e.host1, e.host2}));
}

} // namespace
} // namespace emucfg::tn5250
