#pragma once
// A wireless terminal handing readings to a PC over TCP: each reading goes out as
// 'I' '4' <form digit> <reading> CR, and the PC answers 'I' '4' <form digit> "OK" (or "NG") CR.
// Plain blocking sockets with deadlines, so a test can drive it from any thread or process.
// Loopback only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

std::string readingRecord(char form, std::string_view reading);
std::string readingAnswer(char form, bool ok);

class WirelessTerminal {
public:
    explicit WirelessTerminal(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~WirelessTerminal();
    WirelessTerminal(const WirelessTerminal&) = delete;
    WirelessTerminal& operator=(const WirelessTerminal&) = delete;

    // `receiveBuffer` > 0 shrinks the socket's receive buffer first (a terminal that reads slowly).
    bool connect(std::uint16_t port, int receiveBuffer = 0);
    // Shrinks the receive buffer of the connection made: the window it offered stays until the
    // system takes it back.
    bool shrinkReceiveBuffer(int bytes);
    // The loopback address the next connect() binds to before connecting ("127.0.0.7"); empty:
    // the system's choice. A server that keys on the address sees this terminal as that one.
    void setSourceAddress(std::string address) { source_ = std::move(address); }
    // The local port of the connection (0 when not connected).
    std::uint16_t localPort() const;
    bool connected() const { return fd_ >= 0; }
    bool send(std::string_view bytes);
    // One send per byte, with TCP_NODELAY so each byte leaves in its own segment.
    bool sendByteAtATime(std::string_view bytes);
    // Sends a record and waits for its answer.
    std::optional<std::string> transact(char form, std::string_view reading);
    // Sends any request line (its CR added) and waits for the CR-ended reply.
    std::optional<std::string> request(std::string_view line);
    // Bytes up to and including the next CR; none on timeout or when the PC closed.
    std::optional<std::string> readAnswer();
    // True when the PC closes the connection (end of stream or reset) within the timeout.
    bool waitClosedByPeer();
    // Ends the sending side: a terminal that has sent its last record and only reads now.
    void shutdownSending();
    // Reads until the PC ends the stream, appending what came to `all`: true when it did, false
    // on a reset or when nothing came within the timeout.
    bool readToEnd(std::string& all);
    // True when the PC ends the connection within the timeout; reads nothing meanwhile
    // (a terminal that has stopped reading its answers).
    bool waitHangUpWithoutReading();
    // True when nothing at all arrives within `quiet` (and the connection stays open).
    bool silentFor(std::chrono::milliseconds quiet);
    void close();
    // Drops the connection without a goodbye (a reset), as a terminal that loses its link.
    void drop();

private:
    int fd_ = -1;
    std::chrono::milliseconds timeout_;
    std::string pending_;   // bytes received after the last answer
    std::string source_;
};

struct SwarmResult {
    int connected = 0;
    int okAnswers = 0;       // answers equal to the "OK" answer of the record sent
    int otherAnswers = 0;    // any other answer
    int unanswered = 0;      // records without an answer when the swarm ended
    std::vector<std::chrono::microseconds> latencies;   // from a record's last byte sent to its answer
    std::vector<std::string> errors;
};

// `clients` terminals on one thread (poll): each connects, then sends `recordsEach` records, one
// at a time, waiting for each answer before the next. Ends when all are done or at `deadline`.
SwarmResult runSwarm(std::uint16_t port, int clients, int recordsEach, std::chrono::milliseconds deadline,
                     const std::function<std::string(int client, int record)>& reading);

} // namespace peers
