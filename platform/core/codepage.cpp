#include "platform/core/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/core/utf8.h"

namespace platform::codepage {
namespace {

enum class Cp { Auto, W1252, W932, W936, W949, W950, W1253 };

struct Known {
    const char* name;
    Cp cp;
    const char* iconvName;
};
constexpr std::array<Known, 6> kKnown{{
    {"cp1252", Cp::W1252, "CP1252"},
    {"cp1253", Cp::W1253, "CP1253"},
    {"cp932", Cp::W932, "CP932"},
    {"cp936", Cp::W936, "CP936"},
    {"cp949", Cp::W949, "CP949"},
    {"cp950", Cp::W950, "CP950"},
}};

std::atomic<Cp> g_pinned{Cp::Auto};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

Cp parseName(std::string_view name) {
    std::string n = lower(name);
    if (n.rfind("windows-", 0) == 0) n = "cp" + n.substr(8);
    else if (!n.empty() && n.find_first_not_of("0123456789") == std::string::npos) n = "cp" + n;
    for (const auto& k : kKnown)
        if (n == k.name) return k.cp;
    return Cp::Auto;
}

const Known& info(Cp cp) {
    for (const auto& k : kKnown)
        if (k.cp == cp) return k;
    return kKnown[0];
}

Cp localeCp(const char* value);

// The locale that governs character types, as POSIX orders the variables.
Cp fromLocale() {
    const char* value = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) { value = v; break; }
    }
    if (!value) return Cp::W1252;
    // The environment is read on every call (it may change); an unchanged value's parse is kept.
    thread_local std::string lastValue;
    thread_local Cp lastCp = Cp::W1252;
    if (lastValue == value) return lastCp;
    lastValue = value;
    return lastCp = localeCp(value);
}

Cp localeCp(const char* value) {
    std::string loc = lower(value);
    std::string lang = loc.substr(0, loc.find_first_of("_.@"));
    std::string territory;
    if (auto us = loc.find('_'); us != std::string::npos)
        territory = loc.substr(us + 1, loc.find_first_of(".@", us) - us - 1);
    if (lang == "ja") return Cp::W932;
    if (lang == "ko") return Cp::W949;
    if (lang == "zh") return (territory == "tw" || territory == "hk" || territory == "mo") ? Cp::W950 : Cp::W936;
    return Cp::W1252;
}

Cp active() {
    if (Cp pinned = g_pinned.load(); pinned != Cp::Auto) return pinned;
    if (const char* env = std::getenv("CORVANE_CODEPAGE"); env && *env) {
        thread_local std::string lastEnv;
        thread_local Cp lastCp = Cp::Auto;
        if (lastEnv != env) {
            lastEnv = env;
            lastCp = parseName(env);
        }
        if (lastCp != Cp::Auto) return lastCp;
    }
    return fromLocale();
}

// Windows fills the five holes of its Latin code page (0x81, 0x8D, 0x8F, 0x90, 0x9D) with the
// C1 controls of the same value, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t cp1252ToUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kCp1252High[b - 0x80];
    return b;
}

int unicodeToCp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<int>(u);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == u) return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence at s[pos]; returns its length, 1 with U+FFFD for a bad one.
std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& u) {
    auto b = static_cast<unsigned char>(s[pos]);
    std::size_t len;
    char32_t min;
    if (b < 0x80) { u = b; return 1; }
    if ((b & 0xE0) == 0xC0) { len = 2; u = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; u = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; u = b & 0x07; min = 0x10000; }
    else { u = 0xFFFD; return 1; }
    if (pos + len > s.size()) { u = 0xFFFD; return 1; }
    for (std::size_t i = 1; i < len; ++i) {
        auto c = static_cast<unsigned char>(s[pos + i]);
        if ((c & 0xC0) != 0x80) { u = 0xFFFD; return 1; }
        u = (u << 6) | (c & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) { u = 0xFFFD; return 1; }
    return len;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { if (ok()) iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts in[0, n) fully; false when the input is invalid or incomplete.
    bool convert(const char* in, std::size_t n, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        std::size_t left = n;
        char buf[64];
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string current() { return info(active()).name; }

void setCurrent(const std::string& name) {
    Cp cp = name.empty() ? Cp::Auto : parseName(name);
    g_pinned.store(cp);
}

bool isDoubleByte() { return active() != Cp::W1252 && active() != Cp::W1253; }

namespace {
bool leadByteIn(Cp cp, unsigned char b) {
    switch (cp) {
    case Cp::W932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case Cp::W936:
    case Cp::W949:
    case Cp::W950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

bool trailByteIn(Cp cp, unsigned char b) {
    switch (cp) {
    case Cp::W932: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
    case Cp::W936: return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
    case Cp::W949: return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
    case Cp::W950: return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
    default: return false;
    }
}

// The one pair rule: 2 when text[pos] is a lead byte and the byte after it a real second byte of
// the code page; 1 otherwise (a lead byte before a CR, a delimiter or the end stands alone).
std::size_t pairLen(Cp cp, std::string_view text, std::size_t pos) {
    return pos + 1 < text.size() && leadByteIn(cp, static_cast<unsigned char>(text[pos])) &&
                   trailByteIn(cp, static_cast<unsigned char>(text[pos + 1]))
               ? 2
               : 1;
}

// `unreadable`, when given, is set when a byte or pair had no character (each became U+FFFD).
std::string toUtf8In(Cp cp, std::string_view ansi, bool* unreadable = nullptr) {
    std::string out;
    out.reserve(ansi.size());
    if (cp == Cp::W1252) {
        for (char c : ansi) platform::utf8::append(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
        return out;
    }
    Iconv conv("UTF-8", info(cp).iconvName);
    for (std::size_t pos = 0; pos < ansi.size();) {
        auto b = static_cast<unsigned char>(ansi[pos]);
        if (b < 0x80) { out += static_cast<char>(b); ++pos; continue; }
        const std::size_t len = pairLen(cp, ansi, pos);
        if (!conv.ok() || !conv.convert(ansi.data() + pos, len, out)) {
            platform::utf8::append(out, 0xFFFD);
            if (unreadable) *unreadable = true;
        }
        pos += len;
    }
    return out;
}

} // namespace

bool isLeadByte(unsigned char b) {
    if (b < 0x81) return false;   // no code page leads with these: no need to look it up
    return leadByteIn(active(), b);
}

bool allAscii(std::string_view s) {
    // Eight bytes at a time, the last eight read over the eight before them where the size is no
    // multiple of eight (the same for four): the keys and fields this sees are short and mostly
    // ASCII, and are looked at several times per request.
    const char* p = s.data();
    const std::size_t n = s.size();
    if (n >= 8) {
        std::uint64_t any = 0, w;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&w, p + i, 8);
            any |= w;
        }
        std::memcpy(&w, p + n - 8, 8);
        return ((any | w) & 0x8080808080808080ull) == 0;
    }
    if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return ((a | b) & 0x80808080u) == 0;
    }
    unsigned char any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

bool isLeadByte(unsigned char b, std::string_view codePage) {
    const Cp cp = parseName(codePage);
    return cp != Cp::Auto && leadByteIn(cp, b);
}

bool isTrailByte(unsigned char b, std::string_view codePage) {
    const Cp cp = parseName(codePage);
    return cp != Cp::Auto && trailByteIn(cp, b);
}

std::string toUtf8(std::string_view bytes, std::string_view codePage) {
    const Cp cp = parseName(codePage);
    return toUtf8In(cp == Cp::Auto ? Cp::W1252 : cp, bytes);
}

std::size_t charLen(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (static_cast<unsigned char>(text[pos]) < 0x81) return 1;   // no code page leads with these
    return pairLen(active(), text, pos);
}

std::size_t wholeCharsWithin(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    const Cp cp = active();   // once: the code page is read from the environment
    std::size_t keep = 0;
    while (keep < text.size()) {
        const std::size_t len = pairLen(cp, text, keep);
        if (keep + len > limit) break;
        keep += len;
    }
    return keep;
}

CellRun wholeCharacters(std::span<const std::uint8_t> halves, std::size_t from, std::size_t to) {
    to = std::min(to, halves.size());
    from = std::min(from, to);
    if (from == to) return {from, to};
    if (from > 0 && halves[from] == kSecondHalf && halves[from - 1] == kFirstHalf) --from;
    if (to < halves.size() && halves[to - 1] == kFirstHalf && halves[to] == kSecondHalf) ++to;
    return {from, to};
}

std::size_t findChar(std::string_view text, std::string_view delimiters, std::size_t from) {
    if (from >= text.size() || delimiters.empty()) return std::string_view::npos;
    // No such byte at all (a line's last field): nothing to step over.
    const std::size_t any = delimiters.size() == 1 ? text.find(delimiters[0], from) : text.find_first_of(delimiters, from);
    if (any == std::string_view::npos) return any;
    // Every lead byte is above ASCII: up to the first such byte a delimiter stands on its own.
    if (allAscii(text.substr(from, any - from + 1))) return any;
    const Cp cp = active();
    // Bytes that neither lead nor follow in a pair are found wherever they stand (every byte of a
    // single-byte code page; ",", ":", ";" and "/" in all of ours).
    bool hidden = false;
    for (char d : delimiters) {
        const auto b = static_cast<unsigned char>(d);
        hidden = hidden || leadByteIn(cp, b) || trailByteIn(cp, b);
    }
    if (!hidden) return any;
    for (std::size_t i = from; i < text.size();) {
        const std::size_t len = pairLen(cp, text, i);
        if (len == 1 && delimiters.find(text[i]) != std::string_view::npos) return i;
        i += len;
    }
    return std::string_view::npos;
}

std::size_t findChar(std::string_view text, char delimiter, std::size_t from) {
    // The common case in short: the byte, and only ASCII before it (every record's CR).
    if (from >= text.size()) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + from, static_cast<unsigned char>(delimiter), text.size() - from);
    if (!hit) return std::string_view::npos;
    const auto any = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (allAscii(text.substr(from, any - from + 1))) return any;
    return findChar(text, std::string_view(&delimiter, 1), from);
}

std::string toUtf8(std::string_view ansi) {
    if (allAscii(ansi)) return std::string(ansi);
    return toUtf8In(active(), ansi);
}

bool isReadable(std::string_view ansi) {
    if (allAscii(ansi)) return true;
    const Cp cp = active();
    if (cp == Cp::W1252) return true;   // every byte is a character
    bool unreadable = false;
    toUtf8In(cp, ansi, &unreadable);
    return !unreadable;
}

std::string fromUtf8(std::string_view utf8, char replacement) {
    if (allAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Cp cp = active();
    Iconv conv(cp == Cp::W1252 ? "UTF-8" : info(cp).iconvName, "UTF-8");
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t u;
        std::size_t len = decodeUtf8(utf8, pos, u);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (cp == Cp::W1252) {
            int b = unicodeToCp1252(u);
            out += b < 0 ? replacement : static_cast<char>(b);
        } else {
            std::string piece;
            if (u != 0xFFFD && conv.ok() && conv.convert(utf8.data() + pos, len, piece) && !piece.empty())
                out += piece;
            else
                out += replacement;
        }
        pos += len;
    }
    return out;
}

std::optional<std::string> fromUtf8Exact(std::string_view utf8) {
    if (allAscii(utf8)) return std::string(utf8);
    // Read back: a character the code page lacks comes back as '?', and one the converter maps to a
    // look-alike by best fit (cp932's 5C for a yen sign, which reads back as a backslash) comes back
    // as that look-alike. Either way the name would not be what was typed.
    std::string ansi = fromUtf8(utf8);
    if (toUtf8(ansi) != utf8) return std::nullopt;
    return ansi;
}

std::filesystem::path pathFromAnsi(std::string_view ansi) { return std::filesystem::path(toUtf8(ansi)); }

std::filesystem::path pathFromText(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

} // namespace platform::codepage
