// Ostrel's settings: Ostrel.ini as read from any bytes, the command line and single settings set
// from any text. Whatever they leave must be a setting the file can hold: written and read back,
// it comes back the same (text settings with their CR and LF as blanks, as the writer stores them).
//
// Input: a mode byte, then
//   0: the file (rest)
//   1: the command line (rest)
//   otherwise: pairs of a setting number byte (taken modulo 31, so 0 and 30 are out of range)
//              and its text (a piece)
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "tools/wlanread/settings.h"

namespace {

std::string blanked(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

void checkSetting(const ostrel::Settings& s) {
    CORVANE_FUZZ_CHECK(s.localPort >= 1);
    CORVANE_FUZZ_CHECK(s.supportedClients >= 1 && s.supportedClients <= ostrel::kMaxClients);
    CORVANE_FUZZ_CHECK(s.stampPosition >= 0 && s.stampPosition <= 1);
    CORVANE_FUZZ_CHECK(s.delimiterIndex >= 0 && s.delimiterIndex <= 4);
    CORVANE_FUZZ_CHECK(s.yearDigits >= 0 && s.yearDigits <= 1);
    CORVANE_FUZZ_CHECK(s.dateStyle >= 0 && s.dateStyle <= 2);
    const int mode = static_cast<int>(s.fileMode);
    CORVANE_FUZZ_CHECK(mode >= 0 && mode <= 2);

    ostrel::Settings expected = s;
    expected.directory = blanked(s.directory);
    expected.fileName = blanked(s.fileName);
    const std::string bytes = ostrel::toIni(s);
    ostrel::Settings back = ostrel::defaults("/elsewhere");
    back.localPort = 1;
    back.fileMode = ostrel::FileMode::NewName;
    ostrel::readIni(bytes, back);
    CORVANE_FUZZ_CHECK(back == expected);
    // Exactly one line a setting.
    std::size_t lines = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    CORVANE_FUZZ_CHECK(lines == 29);

    (void)ostrel::outputPath(s);
    (void)ostrel::lineOptions(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    const std::uint8_t mode = in.byte();
    ostrel::Settings s = ostrel::defaults("/home/user/.config/corvane/ostrel");
    if (mode == 0) {
        ostrel::readIni(in.rest(), s);
    } else if (mode == 1) {
        const std::string before = s.fileName;
        const auto effect = ostrel::applyCommandLine(in.rest(), s);
        if (!effect.applied) CORVANE_FUZZ_CHECK(s.fileName == before);
    } else {
        while (!in.empty()) {
            const int number = in.byte() % 31;
            const ostrel::Settings before = s;
            if (!ostrel::setField(s, number, in.piece())) CORVANE_FUZZ_CHECK(s == before);
        }
    }
    checkSetting(s);
    return 0;
}
