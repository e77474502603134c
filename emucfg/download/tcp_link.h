#pragma once
// The TCP link: the configurator listens and the terminal connects to it. One terminal is taken and
// the listener is closed at once, so that no second peer can queue behind it. The protocol cannot
// tell who connected, so the caller shows the peer's address while the record goes out.
//
// Replies: each receive takes up to 256 bytes and all of them are held, bytes past the 10th
// dropped; the reply ends when the last byte received is CR, 10 bytes are held or the deadline
// passes. Nothing is kept for the next reply.
#include "emucfg/core/edition.h"
#include "tools/download/core/exchange.h"
#include "tools/download/core/policy.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace emucfg::download {

inline constexpr std::uint16_t kDefaultDownloadPort = 3000;
// 3000, or the port that CORVANE_EMUCFG_DOWNLOAD_PORT names (1-65535; anything else is ignored).
std::uint16_t downloadPort();

class TcpTerminalLink final : public ::download::Exchange {
public:
    ~TcpTerminalLink() override;
    TcpTerminalLink(const TcpTerminalLink&) = delete;
    TcpTerminalLink& operator=(const TcpTerminalLink&) = delete;

    // ListenForTerminal's results.
    static constexpr int kConnected = 1, kNoTerminal = 0, kNoLibrary = -1, kNoSocket = -2, kNoBind = -3,
                         kNoListen = -4;
    struct Listened {
        int result = kNoTerminal;
        std::unique_ptr<TcpTerminalLink> link;   // set when result is kConnected
    };
    // Listens on `port` on all addresses, waits at most `wait` for one terminal.
    static Listened listen(std::uint16_t port, std::chrono::milliseconds wait = std::chrono::seconds(10));

    // The terminal's address as "a.b.c.d:port".
    const std::string& peer() const { return peer_; }

    ::download::Clock& clock() override;
    // False once the terminal has closed the connection or the socket failed; never raises a signal.
    bool send(std::string_view bytes) override;
    ::download::Reply read(::download::Clock::time_point deadline) override;

private:
    TcpTerminalLink(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {}
    int fd_;
    bool closed_ = false;
    std::string peer_;
};

// The message for a listen failure (-1 to -4) in the edition's words; empty text otherwise.
::download::Message listenFailureMessage(int result, EditionKind edition);

} // namespace emucfg::download
