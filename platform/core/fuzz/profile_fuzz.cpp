// The profile reader and writer. Reading takes any file; writing a section/key/value into any
// file must either be refused or read back as the value written under the names written (after
// the rules the reader applies to every value), and must not disturb a value written before it.
//
// Input: a mode byte, then pieces (FuzzInput.h). The mode's high half picks the code page:
// 0 to 4 (and on, modulo 5) cp1252, cp932, cp936, cp949, cp950.
//   mode 0, 16, 32, 48, 64: read (the cut at maxBytes never splits a double-byte character):
//              section, key, default, maxBytes byte, the file (rest)
//   otherwise: write: section, key, value, second key, second value, the file (rest); odd modes
//              go through the file functions as well as the in-memory ones
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "platform/core/codepage.h"
#include "platform/core/ini.h"

namespace {

namespace ini = platform::ini;
constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();

bool blank(char c) { return c == ' ' || c == '\t'; }

// What the reader gives for a value the writer was given.
std::string expectedValue(std::string_view v) {
    if (auto nul = v.find('\0'); nul != std::string_view::npos) v = v.substr(0, nul);
    std::string s(v);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    std::string_view t = s;
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
    return std::string(t);
}

std::string trimmedLower(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A default the reader cannot confuse with a value: values hold no line break.
constexpr std::string_view kMissing = "\n";

void readAnything(corvane::fuzz::Input& in) {
    const std::string_view section = in.piece(), key = in.piece(), def = in.piece();
    const std::size_t maxBytes = in.byte();
    const std::string_view file = in.rest();
    const std::string got = ini::getFromText(file, section, key, def, maxBytes);
    CORVANE_FUZZ_CHECK(got.size() <= maxBytes);
    CORVANE_FUZZ_CHECK(got.find('\0') == std::string::npos);
    const std::string whole = ini::getFromText(file, section, key, def, kWhole);
    CORVANE_FUZZ_CHECK(whole.compare(0, got.size(), got) == 0);
    CORVANE_FUZZ_CHECK(got.size() == std::min(whole.size(), platform::codepage::wholeCharsWithin(whole, maxBytes)));
}

void writeAndReadBack(corvane::fuzz::Input& in, bool throughFile) {
    const std::string_view section = in.piece(), key = in.piece(), value = in.piece();
    const std::string_view key2 = in.piece(), value2 = in.piece();
    std::string text(in.rest());

    const std::string before = text;
    if (!ini::putToText(text, section, key, value)) {
        CORVANE_FUZZ_CHECK(text == before);
        return;
    }
    CORVANE_FUZZ_CHECK(ini::getFromText(text, section, key, kMissing, kWhole) == expectedValue(value));

    // A second key of the same section leaves the first one's value alone.
    if (ini::putToText(text, section, key2, value2)) {
        CORVANE_FUZZ_CHECK(ini::getFromText(text, section, key2, kMissing, kWhole) == expectedValue(value2));
        const bool sameKey = trimmedLower(key) == trimmedLower(key2);
        CORVANE_FUZZ_CHECK(ini::getFromText(text, section, key, kMissing, kWhole) ==
                           expectedValue(sameKey ? value2 : value));
    }

    if (throughFile) {
        const auto path = corvane::fuzz::freshScratchFolder() / "profile.ini";
        std::ofstream(path, std::ios::binary) << before;
        CORVANE_FUZZ_CHECK(ini::putString(path, section, key, value));
        CORVANE_FUZZ_CHECK(ini::getString(path, section, key, kMissing, kWhole) == expectedValue(value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    static const char* const kPages[] = {"cp1252", "cp932", "cp936", "cp949", "cp950"};
    platform::codepage::setCurrent(kPages[mode / 16 % 5]);
    if (mode % 16 == 0) readAnything(in);
    else writeAndReadBack(in, mode & 1);
    return 0;
}
