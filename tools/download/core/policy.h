#pragma once
// The two programs speak one download protocol with their own waits, retries and results.
//
// Configurator: replies are read with `configuratorReply` for up to 2,500 ms; an attempt returns 1
// on success and 0 on failure, and a failure also hands its message text and caption to the
// caller ("Terminal is not ready!" / "Download", ...).
// Quenby: replies are read with `quenbyReply`; a wait of n units is n seconds on a serial link and
// 3 x n seconds over the network; an attempt returns 1 or one of the codes below.
#include "tools/download/core/exchange.h"

#include <chrono>
#include <functional>
#include <string>

namespace download {

enum class Program { Configurator, Quenby };

struct Policy {
    Program program = Program::Configurator;
    Clock::duration unit = std::chrono::seconds(1);   // Quenby's reply unit

    static Policy configurator() { return {Program::Configurator, std::chrono::milliseconds(2500)}; }
    static Policy quenbySerial() { return {Program::Quenby, std::chrono::seconds(1)}; }
    static Policy quenbyNetwork() { return {Program::Quenby, std::chrono::seconds(3)}; }
    ReplyRule replyRule() const { return program == Program::Quenby ? quenbyReply : configuratorReply; }
};

// Quenby's attempt results.
inline constexpr int kDownloaded = 1;
inline constexpr int kProgramTransferFailed = -106;   // "Error on downloading!"
inline constexpr int kEraseFailed = -108;             // "Can not erase the flash memory!"
inline constexpr int kBasicTransferFailed = -109;     // "Error on downloading!" + "Please reset ..."
inline constexpr int kTerminalNotReady = -111;        // "Terminal is not ready!"

// A message the configurator shows for a failure.
struct Message {
    std::string text;
    std::string caption;
    bool operator==(const Message&) const = default;
};

// What a running download tells its window. Called on the thread that runs the download; callers
// carry them over to their user interface thread (see handover.h). Any of them may be empty.
struct Events {
    std::function<void()> eraseStarted;       // the terminal is erasing: show the erase notice
    std::function<void()> eraseEnded;         // take the notice down
    std::function<void()> transferStarting;   // handshake (and erase) done: show the progress
    std::function<void(int percent)> progress;
    std::function<void(const Message&)> failed;   // the configurator's failure texts
};

} // namespace download
