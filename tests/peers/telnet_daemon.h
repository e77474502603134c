#pragma once
// A real telnet server as an independent peer: the system's telnetd run by tcpserver on 127.0.0.1
// at a free port, with a small login program in place of the system's login. The program writes
// what it sees into a record file, one "NAME=value" line each:
//   TERM=<the terminal type the daemon negotiated>   SIZE=<rows> <columns> (from stty size)
// then, as a system login does, asks "login: " and "password: " (ASKED=login, ASKED=password each
// time) and records each answer as LOGIN= and PASSWORD=; an empty name is asked again, an empty
// password gets "Login incorrect" and the name is asked again. After a password it shows a screen of
// plain text ending in the prompt "$ ", records READY=1 and every further line as LINE=. The
// terminal line keeps its default settings: CR and LF each end a line, as on a real host.
//
// The test starts and stops the daemon itself; nothing is left listening after it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/process.h"

namespace peers {

class TelnetDaemon {
public:
    // Empty when the daemon can run here; otherwise why not (a test skips with it).
    static std::string unavailable();

    // Starts tcpserver with telnetd on a free 127.0.0.1 port; files go into `dir`. Null when it
    // could not be started or does not accept connections in time.
    static std::unique_ptr<TelnetDaemon> start(const std::filesystem::path& dir);
    TelnetDaemon(const TelnetDaemon&) = delete;
    TelnetDaemon& operator=(const TelnetDaemon&) = delete;
    ~TelnetDaemon();

    std::uint16_t port() const { return port_; }
    // What the login program has recorded so far.
    std::string record() const;
    // How many "NAME=" lines there are.
    int count(const std::string& name) const;
    // The value of the first "NAME=" line, or empty.
    std::string value(const std::string& name) const;
    // Polls the record until `ready` holds or the time runs out.
    bool waitFor(const std::function<bool(const std::string&)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    TelnetDaemon() = default;
    std::filesystem::path recordPath_;
    std::uint16_t port_ = 0;
    platform::process::Child server_;
};

} // namespace peers
