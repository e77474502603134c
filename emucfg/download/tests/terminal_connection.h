#pragma once
// The simulated download terminal and the configurator's exchange to it, over a pseudo-terminal
// (the PC's serial port at 115,200 bit/s, paced by the terminal) or over loopback TCP (the PC
// listens, the terminal connects).
#include "emucfg/download/serial_exchange.h"
#include "emucfg/download/tcp_link.h"

#include "tests/peers/download_terminal.h"

#include "FreePort.h"
#include "Pty.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace emucfg::download::test {

enum class Via { Pty, Tcp };

inline std::size_t recordSizeOf(EditionKind e) {
    return (e == EditionKind::VT ? VtEdition() : Tn5250Edition()).recordSize;
}

struct TerminalConnection {
    Via via;
    EditionKind edition;
    corvane::test::Pty pty;
    std::uint16_t tcpPort = 0;
    std::unique_ptr<peers::DownloadTerminal> terminal;
    std::unique_ptr<platform::serial::Port> port;
    std::unique_ptr<::download::Exchange> exchange;   // SerialTerminalExchange or TcpTerminalLink

    // `settings`: the terminal takes "KXSCPD" as a settings download of the edition's record.
    TerminalConnection(Via v, EditionKind e, bool settings = true, unsigned baud = 115200) : via(v), edition(e) {
        if (via == Via::Pty) {
            terminal = peers::DownloadTerminal::onPty(pty.master);
        } else {
            tcpPort = corvane::test::freeListenPort();
            terminal = peers::DownloadTerminal::onTcp(tcpPort);
        }
        if (settings) terminal->expectSettings(recordSizeOf(edition));
        terminal->start();
        if (via == Via::Pty) {
            auto opened = platform::serial::openDevice(pty.path);
            if (!opened.port) throw std::runtime_error(opened.error);
            port = std::move(opened.port);
            port->apply({.baud = baud});
        }
        connect();
    }
    ~TerminalConnection() {
        exchange.reset();
        terminal->stop();
    }
    TerminalConnection(const TerminalConnection&) = delete;
    TerminalConnection& operator=(const TerminalConnection&) = delete;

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
