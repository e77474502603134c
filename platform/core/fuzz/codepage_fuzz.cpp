// Code page conversion of texts read from files and the wire, in each of the suite's code pages.
// A cut by whole characters never splits one; conversion to UTF-8 gives valid UTF-8; what came
// from the code page goes back to the same bytes in cp1252, which maps all 256 of them.
//
// Cutting at a delimiter finds exactly the delimiter bytes that stand as characters of their own.
//
// Input: a code page byte, a limit byte, a delimiter byte, then the text (rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/core/codepage.h"

namespace {

namespace cp = platform::codepage;

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kPages[] = {"cp1252", "cp932", "cp936", "cp949", "cp950"};
    corvane::fuzz::Input in(data, size);
    const std::string page = kPages[in.byte() % 5];
    const std::size_t limit = in.byte();
    const char delimiter = static_cast<char>(in.byte());
    const std::string_view text = in.rest();
    cp::setCurrent(page);
    CORVANE_FUZZ_CHECK(cp::current() == page);

    // Walking by characters reaches the end exactly, and the cut lands on one of the steps.
    const std::size_t cut = cp::wholeCharsWithin(text, limit);
    CORVANE_FUZZ_CHECK(cut <= limit && cut <= text.size());
    bool cutOnStep = cut == 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t n = cp::charLen(text, pos);
        CORVANE_FUZZ_CHECK(n == 1 || n == 2);
        pos += n;
        if (pos == cut) cutOnStep = true;
        if (pos <= limit && pos > cut) CORVANE_FUZZ_CHECK(false);   // a longer whole front fits
    }
    CORVANE_FUZZ_CHECK(pos == text.size());
    CORVANE_FUZZ_CHECK(cutOnStep);

    // The delimiters that stand alone, walking by pairs of a lead and a second byte.
    std::vector<std::size_t> alone;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (i + 1 < text.size() && cp::isLeadByte(b, page) && cp::isTrailByte(static_cast<unsigned char>(text[i + 1]), page)) ++i;
        else if (text[i] == delimiter) alone.push_back(i);
    }
    std::vector<std::size_t> found;
    for (std::size_t from = 0;;) {
        const std::size_t at = cp::findChar(text, delimiter, from);
        if (at == std::string_view::npos) break;
        CORVANE_FUZZ_CHECK(at >= from && at < text.size());
        found.push_back(at);
        from = at + 1;
    }
    CORVANE_FUZZ_CHECK(found == alone);
    if (page == "cp1252") CORVANE_FUZZ_CHECK(cp::findChar(text, delimiter) == text.find(delimiter));

    const std::string utf8 = cp::toUtf8(text);
    CORVANE_FUZZ_CHECK(validUtf8(utf8));
    const std::string back = cp::fromUtf8(utf8);
    if (page == "cp1252") CORVANE_FUZZ_CHECK(back == text);

    // Any bytes handed over as UTF-8 come out as some bytes, never a crash.
    (void)cp::fromUtf8(text, '?');
    return 0;
}
