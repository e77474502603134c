#pragma once
// The simulated download terminal on a line to the PC: a pseudo-terminal whose slave side the PC
// has open as its serial port (at the given rate, which paces the terminal), or loopback TCP where
// the PC listens on `tcpPort` and the terminal connects. The PC's program on top (its exchange) is
// the caller's. Shared by tests and benchmarks.
#include "platform/serial/port.h"
#include "tests/peers/download_terminal.h"
#include "tests/support/FreePort.h"
#include "tests/support/Pty.h"

#include <memory>
#include <stdexcept>

namespace peers {

struct DownloadLine {
    enum class Via { Pty, Tcp };

    Via via;
    corvane::test::Pty pty;
    std::uint16_t tcpPort = 0;
    std::unique_ptr<DownloadTerminal> terminal;
    std::unique_ptr<platform::serial::Port> port;   // the PC's end of the pseudo-terminal

    // `settingsRecord`, when not 0: the terminal takes "KXSCPD" as a settings download of a record
    // of that many bytes.
    DownloadLine(Via v, std::size_t settingsRecord, unsigned baud = 115200) : via(v) {
        if (via == Via::Pty) {
            terminal = DownloadTerminal::onPty(pty.master);
        } else {
            tcpPort = corvane::test::freeListenPort();
            terminal = DownloadTerminal::onTcp(tcpPort);
        }
        if (settingsRecord) terminal->expectSettings(settingsRecord);
        terminal->start();
        if (via == Via::Pty) {
            auto opened = platform::serial::openDevice(pty.path);
            if (!opened.port) throw std::runtime_error(opened.error);
            port = std::move(opened.port);
            port->apply({.baud = baud});
        }
    }
    // What the PC runs over the line must be gone by now.
    ~DownloadLine() { terminal->stop(); }
    DownloadLine(const DownloadLine&) = delete;
    DownloadLine& operator=(const DownloadLine&) = delete;
};

} // namespace peers
