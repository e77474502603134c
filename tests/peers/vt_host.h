#pragma once
// A VT host behind telnet on 127.0.0.1, one connection at a time.
//
// On each connection it sends DO TERMINAL-TYPE, DO NAWS and DO NEW-ENVIRON, and (unless told not
// to echo) WILL ECHO and WILL SUPPRESS-GO-AHEAD; it asks SB TERMINAL-TYPE SEND once the terminal
// says WILL TERMINAL-TYPE. With the terminal type in, it shows "login: "; the first line typed is
// the login name, then it shows "password: "; the second line is the password, after which it
// sends its screen script. Every later line is recorded too. While echoing it echoes what is
// typed, except the password.
//
// With `flood`, once the script is sent it sends text lines in bursts of about 1 MiB without pause
// until the terminal goes; `stalls` counts the times the terminal's socket could take no more.
//
// It records the telnet commands the terminal sent (verbatim), the terminal type, the window size,
// the data bytes and the lines. Closing is a half-close: the host sends its FIN and keeps reading,
// so that bytes the terminal sends afterwards are recorded apart.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

class VtHost {
public:
    enum class Script { Scrolling, Redraw };
    enum class CloseAt { Never, AfterLoginPrompt, AfterScript };
    struct Options {
        bool echo = true;
        Script script = Script::Redraw;
        CloseAt closeAt = CloseAt::Never;
        bool flood = false;
    };

    static std::unique_ptr<VtHost> start(Options options);
    static std::unique_ptr<VtHost> start() { return start(Options{}); }
    VtHost(const VtHost&) = delete;
    VtHost& operator=(const VtHost&) = delete;
    ~VtHost();

    std::uint16_t port() const { return port_; }

    // The screen scripts. Scrolling: the screen cleared, then "line 01" to "line 30" each followed by
    // CR LF, then "$ ". Redraw: a curses-like full screen: a reverse title bar on row 1, a box in
    // line drawing at rows 4 to 6 columns 10 to 20 with "Menu" inside, a reverse "F3=Exit" on row
    // 24 (a scrolling region of rows 2 to 23 set and given up first), the cursor left at row 10
    // column 5 (1-based).
    static std::string script(Script s);

    struct Seen {
        int connections = 0;
        int closed = 0;                    // connections the terminal ended
        std::vector<std::uint8_t> commands;   // every telnet command received, verbatim
        std::string terminalType;
        int nawsColumns = -1, nawsRows = -1;
        std::string data;                  // data bytes received before the host's FIN
        std::vector<std::string> lines;    // lines typed (CR ends one; LF or NUL after CR dropped)
        std::string afterClose;            // bytes received after the host's FIN
        bool loginPrompt = false, passwordPrompt = false, scriptSent = false, hostClosed = false;
        int stalls = 0;                    // flood: the socket was full (a short send, or not writable)
    };
    Seen seen() const;
    bool waitFor(const std::function<bool(const Seen&)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The host half-closes the current connection.
    void closeConnection() { closeNow_ = true; }
    // More bytes for the terminal on the current connection.
    void send(const std::string& bytes);

private:
    explicit VtHost(Options o) : options_(o) {}
    void run();
    void serve(int fd);

    Options options_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closeNow_{false};
    mutable std::mutex mutex_;
    Seen seen_;
    std::string pending_;   // guarded by mutex_
    std::thread thread_;
};

} // namespace peers
