#pragma once
// A 5250 host behind telnet on 127.0.0.1, one connection at a time.
//
// On each connection it asks DO TERMINAL-TYPE with SB TERMINAL-TYPE SEND, DO NEW-ENVIRON with
// SB NEW-ENVIRON SEND, and DO / WILL END-OF-RECORD. Given a seed, the SEND asks for the user variable
// IBMRSEED with the seed as its value (each 255 doubled on the wire), then for every variable. When both IS answers are in, it sends a sign-on
// screen (a title, an input field at row 6 column 20, a non-display field at row 7 column 20, the
// keyboard unlocked) followed by Read MDT Fields, each record behind IAC EOR.
//
// It records what the terminal sends: the terminal type, the environment bytes, and the data
// records split at IAC EOR (with IAC IAC undone). Bytes left after the last IAC EOR when the
// terminal closes count as a partial record.
//
// Modes: close mid-record (half of the sign-on record, then the host closes) and flood (after the
// sign-on screen, sign-on screens in bursts of about 1 MiB, sent without pause until the terminal
// goes; `stalls` counts the times the terminal's socket could take no more).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace peers {

class Tn5250Host {
public:
    enum class Mode { SignOn, CloseMidRecord, Flood };

    static std::unique_ptr<Tn5250Host> start(Mode mode = Mode::SignOn, std::vector<std::uint8_t> seed = {});
    Tn5250Host(const Tn5250Host&) = delete;
    Tn5250Host& operator=(const Tn5250Host&) = delete;
    ~Tn5250Host();

    std::uint16_t port() const { return port_; }

    // The sign-on screen record and the Read MDT Fields record (without IAC EOR).
    static std::vector<std::uint8_t> signOnRecord();
    static std::vector<std::uint8_t> readMdtRecord();

    struct Seen {
        int connections = 0;
        int closed = 0;                  // connections that ended
        std::string terminalType;
        std::vector<std::uint8_t> environment;   // the bytes after SB NEW-ENVIRON IS
        std::vector<std::vector<std::uint8_t>> records;
        bool partialRecord = false;
        int screensSent = 0;
        int stalls = 0;                  // flood: the socket was full (a short send, or not writable)
    };
    Seen seen() const;
    // Polls `ready` on the seen state until it holds or the time runs out.
    bool waitFor(const std::function<bool(const Seen&)>& ready,
                 std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The host closes the current connection.
    void closeConnection() { closeNow_ = true; }
    // Sends a record (the 10-byte header and its body, as record() in the tests builds it) on the
    // current connection, behind IAC EOR, once the sign-on screen is out.
    void send(const std::vector<std::uint8_t>& record);

private:
    Tn5250Host(Mode mode, std::vector<std::uint8_t> seed) : mode_(mode), seed_(std::move(seed)) {}
    void run();
    void serve(int fd);

    Mode mode_;
    std::vector<std::uint8_t> seed_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> closeNow_{false};
    mutable std::mutex mutex_;
    Seen seen_;
    std::vector<std::uint8_t> pending_;   // guarded by mutex_
    std::thread thread_;
};

} // namespace peers
