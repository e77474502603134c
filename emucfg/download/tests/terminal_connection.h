#pragma once
// The simulated download terminal and the configurator's exchange to it, over a pseudo-terminal
// (the PC's serial port at 115,200 bit/s, paced by the terminal) or over loopback TCP (the PC
// listens, the terminal connects).
#include "emucfg/download/serial_exchange.h"
#include "emucfg/download/tcp_link.h"

#include "tests/peers/download_line.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace emucfg::download::test {

using Via = peers::DownloadLine::Via;

inline std::size_t recordSizeOf(EditionKind e) {
    return (e == EditionKind::VT ? VtEdition() : Tn5250Edition()).recordSize;
}

struct TerminalConnection : peers::DownloadLine {
    EditionKind edition;
    std::unique_ptr<::download::Exchange> exchange;   // SerialTerminalExchange or TcpTerminalLink

    // `settings`: the terminal takes "KXSCPD" as a settings download of the edition's record.
    TerminalConnection(Via v, EditionKind e, bool settings = true, unsigned baud = 115200)
        : DownloadLine(v, settings ? recordSizeOf(e) : 0, baud), edition(e) {
        connect();
    }

    // A fresh exchange on the open port, or a new listener that the terminal connects to.
    void connect() {
        exchange.reset();
        if (via == Via::Pty) {
            exchange = std::make_unique<SerialTerminalExchange>(*port, edition);
        } else {
            auto listened = TcpTerminalLink::listen(tcpPort, std::chrono::seconds(5));
            if (listened.result != TcpTerminalLink::kConnected) throw std::runtime_error("no terminal connected");
            exchange = std::move(listened.link);
        }
    }
};

} // namespace emucfg::download::test
