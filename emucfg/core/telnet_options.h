#pragma once
// The option answers both host connections give (TN5250 and VT): binary, echo, suppress-go-ahead,
// end-of-record, terminal type and window size agreed as a host asks; every other option refused.
//
// Beside the flags the answers set, each option keeps the telnet protocol's state per direction, so
// that a request for what is already in force, or an answer to our own request, is not answered
// again: two sides that acknowledge everything would otherwise echo each other for ever.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace emucfg {

inline constexpr std::uint8_t kTelnetIac = 255, kTelnetDont = 254, kTelnetDo = 253, kTelnetWont = 252,
                              kTelnetWill = 251, kTelnetSb = 250, kTelnetSe = 240;
inline constexpr std::uint8_t kTelnetBinary = 0;

struct TelnetOptions {
    // One direction of one option. `Unsettled` is off as the connection starts: the first WONT or
    // DONT for it is still answered (it settles the option); a later one for a side already off is
    // not. `AskedOn`, `AskedOff`: we asked for it on or off and the host has not answered yet.
    enum class Side : std::uint8_t { Unsettled, Off, On, AskedOn, AskedOff };

    bool suppressGoAhead = true;
    bool remoteEor = false;
    bool localEor = false;
    std::array<Side, 256> hostSide{};   // the host's side: its WILL and WONT, our DO and DONT
    std::array<Side, 256> ourSide{};    // our side: its DO and DONT, our WILL and WONT

    struct Answer {
        bool& echo;               // the connection's remote-echo flag
        bool agreeNewEnviron;     // NEW-ENVIRON agreed like the terminal type, or refused
        std::uint8_t columns, rows;   // the window size sent after DO NAWS
        const std::function<void(std::span<const std::uint8_t>)>& transmit;
    };

    void reset() { *this = TelnetOptions{}; }
    // Answers IAC `verb` `option`.
    void negotiate(std::uint8_t verb, std::uint8_t option, const Answer& answer);
    // Asks the other side for IAC `verb` `option` and remembers the request, so that the answer is
    // read as one. False, and nothing sent, when it is in force or already asked.
    bool request(std::uint8_t verb, std::uint8_t option,
                 const std::function<void(std::span<const std::uint8_t>)>& transmit);

    // We agreed to send binary: the protocol's end-of-line convention no longer holds for what we send.
    bool sendsBinary() const { return ourSide[kTelnetBinary] == Side::On; }

private:
    // The replies of the option table, each inner list sent whole.
    void table(std::uint8_t verb, std::uint8_t option, const Answer& answer,
               std::function<void(std::span<const std::uint8_t>)> const& out);
};

// IAC SB `option`, `body` with every 255 doubled (a 255 alone would end it), IAC SE.
std::vector<std::uint8_t> telnetSubnegotiation(std::uint8_t option, std::span<const std::uint8_t> body);

} // namespace emucfg
