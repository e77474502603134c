// BSTR, VARIANT, text conversions and GUID texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/com/com.h"
#include "platform/core/utf8.h"

extern "C" {
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = IUnknown::iid;
const IID IID_IClassFactory = IClassFactory::iid;
const IID IID_IDispatch = IDispatch::iid;
}

namespace {

constexpr std::size_t kPrefix = sizeof(uint32_t);
// The byte length must fit the 32-bit prefix, with room for the terminator.
constexpr UINT kMaxChars = (UINT32_MAX - kPrefix - sizeof(OLECHAR)) / sizeof(OLECHAR);

} // namespace

// The block holds the byte length, the characters and a terminator, and the result points just
// past the length. Three characters take 4 + 6 + 2 = 12 bytes, with 6 in the prefix. Null text
// gives a zeroed string of the asked length.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > kMaxChars) return nullptr;
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const uint32_t prefix = static_cast<uint32_t>(bytes);
    std::memcpy(block, &prefix, kPrefix);
    BSTR b = reinterpret_cast<BSTR>(block + kPrefix);
    if (text) std::memcpy(b, text, bytes);
    else std::memset(b, 0, bytes);
    b[length] = 0;
    return b;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    std::size_t n = 0;
    while (text[n]) ++n;
    if (n > kMaxChars) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(n));
}

void SysFreeString(BSTR text) {
    // malloc returned the address of the prefix, so free must get that address and not the one of
    // the characters.
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    return prefix;
}

UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

void VariantInit(VARIANT* v) {
    if (!v) return;
    // Zeroing the whole variant also clears the value, so no stale pointer remains behind
    // VT_EMPTY.
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

// Releases what the variant owns by its exact type. A type with VT_BYREF matches no case, so the
// storage it refers to stays as it is. The variant ends as VT_EMPTY, which makes a second clear
// harmless.
HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_UNKNOWN: if (v->punkVal) v->punkVal->Release(); break;
    case VT_DISPATCH: if (v->pdispVal) v->pdispVal->Release(); break;
    default: break;
    }
    VariantInit(v);
    return S_OK;
}

namespace com {

BSTR allocUtf16(std::u16string_view text) {
    // Checked before the cast to UINT, which would silently cut a larger size.
    if (text.size() > kMaxChars) return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::string utf8FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate on its own is no character and has no valid UTF-8 form.
            c = 0xFFFD;
        }
        platform::utf8::append(out, c);
    }
    return out;
}

std::u16string utf16FromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = 0xFFFD;
        // len stays 1 unless a whole sequence proves valid, so decoding resumes at the very next
        // byte and each bad byte yields its own U+FFFD.
        std::size_t len = 1, need = 0;
        char32_t min = 0;
        // The lead byte sets the number of continuation bytes and the smallest value that length
        // may encode. Bytes 80-C1 and F5-FF match no branch and keep U+FFFD.
        if (b < 0x80) { c = b; }
        else if (b >= 0xC2 && b <= 0xDF) { need = 1; c = b & 0x1F; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { need = 2; c = b & 0x0F; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { need = 3; c = b & 0x07; min = 0x10000; }
        if (need) {
            // The last continuation byte must lie inside the text, so a sequence cut off at the
            // end is never read past it.
            bool ok = i + need < s.size();
            for (std::size_t k = 1; ok && k <= need; ++k) {
                const unsigned char t = static_cast<unsigned char>(s[i + k]);
                if ((t & 0xC0) != 0x80) ok = false;
                else c = (c << 6) | (t & 0x3F);
            }
            // min refuses overlong forms: E0 80 80 decodes to 0, below 0x800, and becomes three
            // U+FFFD. Encoded surrogates and values above 10FFFF are refused too.
            if (ok && c >= min && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) len = need + 1;
            else c = 0xFFFD;
        }
        if (c >= 0x10000) {
            // 0x1F600 leaves 0xF600; its upper bits 0x3D give D83D and its lower ten bits 0x200
            // give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

std::string toString(const GUID& g) {
    // The text takes 38 characters and a terminator.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

std::optional<GUID> guidFromString(std::string_view t) {
    // The length is tested first, so front, back and the fixed positions below all lie inside the
    // text.
    if (t.size() != 38 || t.front() != '{' || t.back() != '}') return std::nullopt;
    // Reads n hex digits from pos, four bits each: "1F" gives 1, then 16 + 15 = 31. The callers
    // ask for at most 8 digits, which just fills 32 bits.
    auto hex = [&](std::size_t pos, std::size_t n, uint32_t& out) {
        out = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const char c = t[pos + k];
            int v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            else return false;
            out = (out << 4) | uint32_t(v);
        }
        return true;
    };
    if (t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-') return std::nullopt;
    GUID g{};
    uint32_t v;
    if (!hex(1, 8, v)) return std::nullopt;
    g.Data1 = v;
    if (!hex(10, 4, v)) return std::nullopt;
    g.Data2 = uint16_t(v);
    if (!hex(15, 4, v)) return std::nullopt;
    g.Data3 = uint16_t(v);
    // Start of each two-digit byte; the step from 22 to 25 skips the dash at 24.
    static constexpr std::size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int k = 0; k < 8; ++k) {
        if (!hex(pos[k], 2, v)) return std::nullopt;
        g.Data4[k] = uint8_t(v);
    }
    return g;
}

} // namespace com
