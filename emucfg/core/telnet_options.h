#pragma once
// The option answers both host connections give (TN5250 and VT): binary, echo, suppress-go-ahead,
// end-of-record, terminal type and window size agreed as a host asks; every other option refused.
#include <cstdint>
#include <functional>
#include <span>

namespace emucfg {

inline constexpr std::uint8_t kTelnetIac = 255, kTelnetDont = 254, kTelnetDo = 253, kTelnetWont = 252,
                              kTelnetWill = 251, kTelnetSb = 250, kTelnetSe = 240;

struct TelnetOptions {
    bool suppressGoAhead = true;
    bool remoteEor = false;
    bool localEor = false;

    struct Answer {
        bool& echo;               // the connection's remote-echo flag
        bool agreeNewEnviron;     // NEW-ENVIRON agreed like the terminal type, or refused
        std::uint8_t columns, rows;   // the window size sent after DO NAWS
        const std::function<void(std::span<const std::uint8_t>)>& transmit;
    };

    void reset() { *this = TelnetOptions{}; }
    // Answers IAC `verb` `option`.
    void negotiate(std::uint8_t verb, std::uint8_t option, const Answer& answer);
};

} // namespace emucfg
