#pragma once
// The download driver of the configurator's two transfer commands: 1210 sends the settings record,
// 1220 a ".TMX" program. It asks for the program file and the link, opens the link (a COM port,
// the same port through the IR cradle, or TCP where the terminal connects to us), runs attempts and
// offers a retry after a failed one.
//
// Everything the user sees goes through DownloadUi, which the main window implements and tests
// script; its members are called on the calling (UI) thread only. The blocking parts (the cradle
// set-up, the wait for a terminal, each attempt) run on a worker thread while the UI thread applies
// what the worker hands over and calls DownloadUi::pump between waits.
#include "emucfg/core/edition.h"
#include "platform/serial/port.h"
#include "tools/download/core/exchange.h"
#include "tools/download/core/policy.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace emucfg::download {

inline constexpr int kDownloadSettings = 1210;
inline constexpr int kDownloadProgram = 1220;

// LinkChoice, ComPortIndex (0-8: COM1-COM9) and BaudChoice (115200, 57600, 38400, 9600).
enum LinkKind : int { kCradleIr = 0, kRs232 = 1, kIrda = 2, kRf = 3 };
struct LinkSelection {
    int link = kCradleIr;
    int comPort = 0;
    int baud = 0;
    bool operator==(const LinkSelection&) const = default;
};
unsigned baudOf(int baudChoice);   // out of range: 115200

class DownloadUi {
public:
    virtual ~DownloadUi() = default;
    // The program file of command 1220; none on Cancel.
    virtual std::optional<std::string> chooseProgramFile() = 0;
    // The link dialog; none on Cancel.
    virtual std::optional<LinkSelection> chooseLink() = 0;
    // A message box with the driver's text and caption (exclamation icon).
    virtual void showMessage(const ::download::Message& message) = 0;
    // "Failed to download, would you like to retry?" with the caption given (Yes/No, question icon).
    virtual bool askRetry(const ::download::Message& question) = 0;

    // One attempt's windows. attemptStarting comes before the handshake (nothing shows yet); the
    // progress dialog shows at transferStarting with its range and, over TCP, the terminal's
    // address, and goes at attemptEnded, which always comes.
    virtual void attemptStarting(int range, const std::string& peer) = 0;
    virtual void transferStarting() = 0;
    virtual void progress(int value) = 0;
    virtual void eraseStarted() = 0;
    virtual void eraseEnded() = 0;
    virtual void attemptEnded() = 0;

    // Called between waits while a worker runs: repaint without taking user input.
    virtual void pump() {}
};

// How the driver reaches its links and files; tests put pseudo-terminals, recording ports and
// other ports in place.
struct DriverSetup {
    // Opens COM port n (1-9).
    std::function<platform::serial::OpenResult(int comNumber)> openPort = platform::serial::openComPort;
    std::uint16_t tcpPort = 0;                                 // 0: downloadPort()
    std::chrono::milliseconds listenWait = std::chrono::seconds(10);
    // The record sent by command 1210, taken on the UI thread at each attempt; empty: State().Record.
    std::function<std::string()> record;
    std::optional<EditionKind> edition;                        // none: the running edition
};

// What an attempt runs over: the exchange, and the terminal's address on TCP.
struct AttemptLink {
    ::download::Exchange& exchange;
    std::string peer;
};

// The retry question of a failed attempt: caption "Download", on TCP "Error" in the TN5250 edition.
::download::Message retryQuestion(EditionKind edition, bool tcp);


// Runs command 1210 or 1220. 1 after a successful download, otherwise 0 or a listen failure (-1 to -4).
int DownloadToTerminal(int command, DownloadUi& ui, const DriverSetup& setup = {});

// One attempt on an open link: the handshake, then the progress dialog and a 2-second pause, the
// transfer, and "Downloaded completely!" on success. `program` is the file's content (1220).
// Positive on success, 0 on failure.
int RunDownloadAttempt(int command, const AttemptLink& link, const std::string& program, DownloadUi& ui,
                       const DriverSetup& setup = {});

} // namespace emucfg::download
