/*
 * Gives a test a real telnet login to talk to and a record of what the host side saw. start() runs
 * tcpserver on a free loopback port, which launches telnetd for each connection, which in turn
 * runs the login script. The script appends NAME=value lines to a record file, and that file is
 * the only channel back: count(), value() and waitFor() read it afresh on each call. The object
 * owns the tcpserver process and ends it in its destructor.
 */
#include "tests/peers/telnet_daemon.h"
#include "tests/support/FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace peers {

namespace {

constexpr const char* kTelnetd = "/usr/sbin/telnetd";

std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string d;
    while (std::getline(dirs, d, ':')) {
        // An empty PATH entry means the current directory, as in a shell: in "/usr/bin::/bin" the
        // middle entry gives "./" and the name.
        const auto p = std::filesystem::path(d.empty() ? "." : d) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// The login program: records what the session looks like from the host's side.
constexpr const char* kLoginScript = R"sh(#!/bin/sh
rec="$1"
# The daemon may start this before the client's window size has reached the line: wait for it
# (30 s at most), so that the record holds what the client sent.
size=$(stty size); n=0
while [ "$size" = "0 0" ] && [ $n -lt 300 ]; do sleep 0.1; size=$(stty size); n=$((n + 1)); done
{ echo "TERM=$TERM"; echo "SIZE=$size"; } >> "$rec"
# The terminal line keeps the settings the daemon gave it, as for a system login: CR and LF each
# end a line. As login does, the password is read without echo, an empty name asks for the name
# again, and an empty password is refused and starts over with the name.
printf 'Corvane test host\r\n\r\n'
while :; do
    echo "ASKED=login" >> "$rec"
    printf 'login: '
    IFS= read -r name || exit 0
    [ -n "$name" ] || continue
    echo "LOGIN=$name" >> "$rec"
    echo "ASKED=password" >> "$rec"
    printf 'password: '
    stty -echo
    IFS= read -r pw || exit 0
    stty echo
    echo "PASSWORD=$pw" >> "$rec"
    [ -n "$pw" ] && break
    printf '\r\nLogin incorrect\r\n'
done
printf '\r\nWelcome %s\r\nline two\r\nline three\r\n$ ' "$name"
echo "READY=1" >> "$rec"
while IFS= read -r line; do echo "LINE=$line" >> "$rec"; done
)sh";

std::uint16_t freePort() { return corvane::test::freeListenPort(); }

// Whether something listens on 127.0.0.1:`port`, read from the kernel's table: a probe connection
// would start a telnetd whose login script could write into the record after it was emptied.
bool listening(std::uint16_t port) {
    std::ifstream f("/proc/net/tcp");
    std::string line;
    char want[32];
    std::snprintf(want, sizeof want, "0100007F:%04X", port);
    while (std::getline(f, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        // State 0A is LISTEN; without that test an established connection on the same port would
        // match too. The table's heading line fails the address comparison.
        if (fields >> slot >> local >> remote >> state && local == want && state == "0A") return true;
    }
    return false;
}

} // namespace

// An empty result means both programs were found; start() refuses to run on anything else.
std::string TelnetDaemon::unavailable() {
    if (::access(kTelnetd, X_OK) != 0)
        return std::string(kTelnetd) + " is not installed (scripts/setup installs inetutils-telnetd)";
    if (onPath("tcpserver").empty()) return "tcpserver is not installed (scripts/setup installs ucspi-tcp)";
    return {};
}

std::unique_ptr<TelnetDaemon> TelnetDaemon::start(const std::filesystem::path& dir) {
    if (!unavailable().empty()) return nullptr;
    std::unique_ptr<TelnetDaemon> d(new TelnetDaemon);
    const auto script = dir / "login.sh";
    {
        // The block closes the stream, so the whole script is written out before a session can run
        // it.
        std::ofstream f(script, std::ios::binary | std::ios::trunc);
        f << kLoginScript;
    }
    ::chmod(script.c_str(), 0700);
    d->recordPath_ = dir / "record";
    // Emptied once, before any session. The script only appends, so later sessions add to the same
    // record.
    std::ofstream(d->recordPath_, std::ios::trunc).close();
    // A port can be taken between the probe and tcpserver's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        d->port_ = freePort();
        if (d->port_ == 0) continue;
        platform::process::Child server;
        // The last argument is a single string, the script and then the record's path, which the
        // script receives as $1. A failure to start at all ends the attempts, since another port
        // would not help.
        if (!server.start({onPath("tcpserver"), "-q", "-R", "-H", "-l", "localhost", "-c", "8", "127.0.0.1",
                           std::to_string(d->port_), kTelnetd, "-h", "-E",
                           script.string() + " " + d->recordPath_.string()}))
            return nullptr;
        // tcpserver listens once it has started, however long a loaded machine takes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Ends early when tcpserver exits, as it does when it cannot bind the port; the next
        // attempt then picks another.
        while (server.running() && std::chrono::steady_clock::now() < end) {
            if (listening(d->port_)) {
                // From here the destructor of `d` is responsible for ending the process.
                d->server_ = std::move(server);
                return d;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Still running but not listening after 30 s: it is stopped before the next attempt, so
        // that no two servers are left behind.
        if (server.running()) {
            server.terminate();
            server.wait();
        } else {
            server.wait();
        }
    }
    return nullptr;
}

TelnetDaemon::~TelnetDaemon() {
    if (server_.running()) server_.terminate();
    server_.wait();
}

std::string TelnetDaemon::record() const {
    std::ifstream f(recordPath_, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The "=" is part of the prefix, so a name does not match a longer one that starts with it. A
// session with one empty name and then a good login has ASKED=login twice and ASKED=password once,
// so count("ASKED") is 3.
int TelnetDaemon::count(const std::string& name) const {
    std::stringstream s(record());
    std::string line;
    int n = 0;
    while (std::getline(s, line))
        if (line.rfind(name + "=", 0) == 0) ++n;
    return n;
}

// Returns the first match, so after a refused login it still gives the earlier LOGIN. An empty
// result can mean a missing line or an empty value; count() tells them apart.
std::string TelnetDaemon::value(const std::string& name) const {
    std::stringstream s(record());
    std::string line;
    while (std::getline(s, line))
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return {};
}

bool TelnetDaemon::waitFor(const std::function<bool(const std::string&)>& ready,
                           std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (ready(record())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look, for what was written during the final sleep; it also makes a zero timeout
    // check once.
    return ready(record());
}

} // namespace peers
