// Generates codetables_data.inc, the host code tables of the 5250 engine, from glibc iconv and, for
// the Japanese double-byte table, ICU, then applies the emulator's own departures from the standard
// mappings. Built on demand, where ICU is installed (the programs themselves do not link it):
//   cmake --build <build> --target emucfg_gen_codetables
//   <build>/bin/emucfg_gen_codetables > emucfg/tn5250/codetables_data.inc
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Converts `in` from `from` to `to`; nothing when iconv refuses it.
std::optional<std::string> convert(const char* from, const char* to, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "iconv cannot convert %s to %s\n", from, to);
        std::exit(1);
    }
    std::string src = in;
    char out[64];
    char* ip = src.data();
    size_t il = src.size();
    char* op = out;
    size_t ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Flush any shift state.
    size_t r2 = iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || r2 == static_cast<size_t>(-1) || il != 0) return std::nullopt;
    return std::string(out, static_cast<size_t>(op - out));
}

// Half-width Katakana of JIS X 0201 (0xA1-0xDF) by their full-width equivalents, in code order.
const char* const kHalfWidthAsFullWidth[] = {
    "。", "「", "」", "、", "・", "ヲ", "ァ", "ィ", "ゥ", "ェ", "ォ", "ャ", "ュ", "ョ", "ッ", "ー",
    "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ", "サ", "シ", "ス", "セ", "ソ", "タ",
    "チ", "ツ", "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ", "ハ", "ヒ", "フ", "ヘ", "ホ", "マ", "ミ",
    "ム", "メ", "モ", "ヤ", "ユ", "ヨ", "ラ", "リ", "ル", "レ", "ロ", "ワ", "ン", "゛", "゜"};
static_assert(sizeof kHalfWidthAsFullWidth / sizeof *kHalfWidthAsFullWidth == 0xDF - 0xA1 + 1);

std::vector<std::uint8_t> singleByte(const char* host, const char* pc, bool katakana) {
    std::vector<std::uint8_t> t(256, 0x20);
    for (int b = 0; b < 256; ++b) {
        const std::string in(1, static_cast<char>(b));
        if (katakana) {
            const auto u = convert(host, "UTF-8", in);
            if (!u) continue;   // no character: a blank
            bool folded = false;
            for (int k = 0; k <= 0xDF - 0xA1; ++k)
                if (*u == kHalfWidthAsFullWidth[k]) {
                    t[b] = static_cast<std::uint8_t>(0xA1 + k);
                    folded = true;
                }
            if (folded) continue;
            const auto r = convert(host, pc, in);
            if (r && r->size() == 1) t[b] = static_cast<std::uint8_t>((*r)[0]);
            continue;
        }
        const auto r = convert(host, pc, in);
        if (r && r->size() == 1) t[b] = static_cast<std::uint8_t>((*r)[0]);
    }
    return t;
}

struct Pair {
    std::uint8_t h1, h2, p1, p2;
};

std::vector<Pair> doubleByte(const char* host, const char* pc) {
    std::vector<Pair> out;
    for (int a = 0x40; a <= 0xFE; ++a)
        for (int b = 0x40; b <= 0xFE; ++b) {
            const std::string in = {'\x0E', static_cast<char>(a), static_cast<char>(b), '\x0F'};
            const auto r = convert(host, pc, in);
            if (r && r->size() == 2)
                out.push_back({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                               static_cast<std::uint8_t>((*r)[0]), static_cast<std::uint8_t>((*r)[1])});
        }
    return out;
}

void emitSingle(const char* name, const std::vector<std::uint8_t>& t) {
    std::printf("constexpr std::uint8_t %s[256] = {\n", name);
    for (int i = 0; i < 256; i += 16) {
        std::printf("   ");
        for (int j = 0; j < 16; ++j) std::printf(" 0x%02X,", t[i + j]);
        std::printf("\n");
    }
    std::printf("};\n\n");
}

void emitDouble(const char* name, const std::vector<Pair>& t) {
    std::printf("constexpr DoubleByteEntry %s[%zu] = {\n", name, t.size());
    for (size_t i = 0; i < t.size(); i += 6) {
        std::printf("   ");
        for (size_t j = i; j < t.size() && j < i + 6; ++j)
            std::printf(" {0x%02X,0x%02X,0x%02X,0x%02X},", t[j].h1, t[j].h2, t[j].p1, t[j].p2);
        std::printf("\n");
    }
    std::printf("};\n\n");
}

// One ICU converter that fails on any byte or character without a mapping, rather than substituting.
class IcuConverter {
public:
    explicit IcuConverter(const char* name) {
        UErrorCode e = U_ZERO_ERROR;
        cnv_ = ucnv_open(name, &e);
        if (U_SUCCESS(e)) ucnv_setToUCallBack(cnv_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
        if (U_SUCCESS(e)) ucnv_setFromUCallBack(cnv_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
        if (U_FAILURE(e)) {
            std::fprintf(stderr, "ICU cannot open %s: %s\n", name, u_errorName(e));
            std::exit(1);
        }
    }
    ~IcuConverter() { ucnv_close(cnv_); }
    IcuConverter(const IcuConverter&) = delete;
    IcuConverter& operator=(const IcuConverter&) = delete;

    std::optional<std::u16string> toUnicode(const std::string& in) {
        UErrorCode e = U_ZERO_ERROR;
        ucnv_reset(cnv_);
        UChar out[16];
        const int32_t n = ucnv_toUChars(cnv_, out, 16, in.data(), static_cast<int32_t>(in.size()), &e);
        if (U_FAILURE(e)) return std::nullopt;
        return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(n));
    }
    std::optional<std::string> fromUnicode(const std::u16string& in) {
        UErrorCode e = U_ZERO_ERROR;
        ucnv_reset(cnv_);
        char out[16];
        const int32_t n = ucnv_fromUChars(cnv_, out, sizeof out, reinterpret_cast<const UChar*>(in.data()),
                                          static_cast<int32_t>(in.size()), &e);
        if (U_FAILURE(e)) return std::nullopt;
        return std::string(out, static_cast<size_t>(n));
    }

private:
    UConverter* cnv_ = nullptr;
};

// CCSID 930 to code page 932: every host pair whose character cp932 has, outside the user-defined
// areas of both (host rows 0x69-0x7F and cp932 0xF040-0xF9FC, which ICU gives as private use), the
// NEC and IBM extension kanji and symbols included. glibc's IBM930 to SHIFT_JIS lacks the extensions.
std::vector<Pair> japanese() {
    IcuConverter host("ibm-930");
    IcuConverter pc("windows-932");
    // Five characters the host mapping gives by their JIS X 0208 code points and cp932 by others.
    const std::pair<char16_t, char16_t> cp932Form[] = {
        {u'\u2212', u'\uFF0D'},   // minus sign
        {u'\u301C', u'\uFF5E'},   // wave dash
        {u'\u2016', u'\u2225'},   // double vertical line
        {u'\u2014', u'\u2015'},   // em dash
        {u'\u00A6', u'\uFFE4'},   // broken bar
    };
    std::vector<Pair> out;
    for (int a = 0x40; a <= 0xFE; ++a)
        for (int b = 0x40; b <= 0xFE; ++b) {
            const auto u = host.toUnicode({'\x0E', static_cast<char>(a), static_cast<char>(b), '\x0F'});
            if (!u || u->size() != 1) continue;
            const char16_t c = (*u)[0];
            if (c >= 0xE000 && c <= 0xF8FF) continue;   // a user-defined pair
            auto r = pc.fromUnicode(std::u16string(1, c));
            for (auto [jis, ms] : cp932Form)
                if (!r && c == jis) r = pc.fromUnicode(std::u16string(1, ms));
            if (!r || r->size() != 2) continue;
            const auto p1 = static_cast<std::uint8_t>((*r)[0]);
            const auto p2 = static_cast<std::uint8_t>((*r)[1]);
            if (p1 >= 0xF0 && p1 <= 0xF9) {
                std::fprintf(stderr, "host pair %02X %02X gives the cp932 user-defined code %02X %02X\n", a, b, p1, p2);
                std::exit(1);
            }
            out.push_back({static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), p1, p2});
        }
    return out;
}

// The double-byte blank 0x40 0x40 leads each table with the PC blank of its code.
void setBlank(std::vector<Pair>& t, std::uint8_t p1, std::uint8_t p2) {
    if (!t.empty() && t[0].h1 == 0x40 && t[0].h2 == 0x40) t.erase(t.begin());
    t.insert(t.begin(), Pair{0x40, 0x40, p1, p2});
}

} // namespace

int main() {
    auto cp500 = singleByte("IBM500", "ISO-8859-1", false);
    // The emulator's departures from CCSID 500.
    cp500[0x41] = 0x20;   // required space shows as a blank
    cp500[0x8E] = 0xDE;
    cp500[0xAE] = 0xFE;
    cp500[0xB4] = 0xD7;
    cp500[0xBF] = 0xA9;
    cp500[0x9F] = 0x80;
    cp500[0xFF] = 0xA0;

    auto cp297 = singleByte("IBM297", "ISO-8859-1", false);

    auto cp875 = singleByte("IBM875", "ISO-8859-7", false);
    // The emulator's departures from CCSID 875.
    const std::uint8_t greek[][2] = {{0x5A, 0x21}, {0x5F, 0xAC}, {0x71, 0xA2}, {0x80, 0xA1}, {0xA0, 0xB5},
                                     {0xCE, 0x91}, {0xDC, 0x90}, {0xDD, 0xB7}, {0xDE, 0x92}, {0xE1, 0xF7},
                                     {0xEC, 0x88}, {0xED, 0x8A}, {0xFC, 0xD2}, {0xFD, 0x97}, {0xFF, 0xFF}};
    for (auto [h, p] : greek) cp875[h] = p;

    auto cp290 = singleByte("IBM290", "SHIFT_JIS", true);

    // 0x00 and 0x1C reach the tables as characters and give themselves.
    for (auto* t : {&cp500, &cp297, &cp875, &cp290}) {
        (*t)[0x00] = 0x00;
        (*t)[0x1C] = 0x1C;
    }

    auto big5 = doubleByte("IBM937", "BIG5");
    setBlank(big5, 0xA1, 0x40);
    auto gb = doubleByte("IBM935", "GB2312");
    setBlank(gb, 0xA1, 0xA1);
    auto ks = doubleByte("IBM933", "CP949");
    setBlank(ks, 0xA1, 0xA1);
    auto sjis = japanese();
    setBlank(sjis, 0x81, 0x40);

    std::printf("// Generated by emucfg/tn5250/tools/gen_codetables.cpp from glibc iconv and ICU. Do not edit.\n\n");
    emitSingle("kCcsid500", cp500);
    emitSingle("kCcsid297", cp297);
    emitSingle("kCcsid875", cp875);
    emitSingle("kCcsid290", cp290);
    emitDouble("kCcsid937", big5);
    emitDouble("kCcsid935", gb);
    emitDouble("kCcsid933", ks);
    emitDouble("kCcsid930", sjis);
    return 0;
}
