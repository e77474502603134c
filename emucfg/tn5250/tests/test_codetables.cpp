#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <string>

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
    };
    for (const Case& c : {Case{1, "IBM937", "BIG5"}, Case{2, "IBM935", "GB2312"}, Case{3, "IBM933", "CP949"},
                          Case{4, "IBM930", "SHIFT_JIS"}}) {
        Iconv conv(c.host, c.pc);
        ASSERT_TRUE(conv.ok()) << c.host;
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

} // namespace
} // namespace emucfg::tn5250
