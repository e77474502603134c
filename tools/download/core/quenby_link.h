#pragma once
// Quenby's links: a COM port (straight, or through the IR cradle) or a UDP socket connected to the
// terminal. Opening gives 0 or one of Quenby's link errors.
#include "tools/download/core/links.h"
#include "tools/download/core/policy.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace download {

enum class QuenbyCommType { Serial = 0, SerialIr = 1, Network = 2 };

// Rate index 0 to 4 of the settings.
inline constexpr unsigned kQuenbyRates[5] = {115200, 57600, 38400, 19200, 9600};

struct QuenbyLinkSettings {
    QuenbyCommType commType = QuenbyCommType::Serial;
    int comPort = 1;          // 1 to 255
    int rateIndex = 0;        // 0 to 4
    std::string targetIp;
    int port = 3000;          // 1 to 65535
};

inline constexpr int kCantOpenComPort = -100;       // "Can't open the COM port!"
inline constexpr int kCantConfigureIr = -101;       // "Can not configure the IR device!"
inline constexpr int kCantSetState = -102;          // "Failed to set communication state"
inline constexpr int kNoSocketLibrary = -103;       // never on this system
inline constexpr int kCantCreateSocket = -104;      // "Can not create socket"
inline constexpr int kCantConnect = -105;           // "Can not establish connection"

// The target address: the first four decimal numbers of `ip`, each 0 to 255, separated by single
// non-digit characters ("127.0.0.1.9" gives 127.0.0.1). None when there are fewer than four.
std::optional<std::array<std::uint8_t, 4>> readTargetAddress(std::string_view ip);

class QuenbyLink {
public:
    // Opens COM port n; tests put a recording port or a pseudo-terminal in its place.
    using PortOpener = std::function<platform::serial::OpenResult(int comPort)>;

    // Opens the link; 0, or -100 to -105. `rememberedIrRate` is the IR cradle's last rate (0: none),
    // updated by the cradle set-up.
    int open(const QuenbyLinkSettings& settings, unsigned& rememberedIrRate,
             const PortOpener& opener = platform::serial::openComPort);
    // Purges and closes whatever is open.
    void close();
    bool isOpen() const { return exchange_ != nullptr; }

    // Valid while open.
    Exchange& exchange() { return *exchange_; }
    Policy policy() const { return policy_; }

private:
    std::unique_ptr<platform::serial::Port> port_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<Exchange> exchange_;
    Policy policy_ = Policy::quenbySerial();
};

} // namespace download
