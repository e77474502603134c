#pragma once
// How the download protocols talk to a terminal: send bytes, then read one reply against a
// deadline taken from the exchange's clock. Every command the PC sends as text ends with CR; every
// terminal reply is a short text ended by CR ("ACK", "NAK", "FA", "FB", "FN", "FF", "FK", "ACK1",
// "ACK2"), read until its CR, a byte limit or the deadline, and compared without the CR.
//
// The protocols (program_download.h, basic_download.h) block on the exchange, so callers run them
// on a worker thread. Two reply readers exist, one per program:
//   configuratorReply: a reply ends at CR or at its 10th byte; 2,500 ms a reply.
//   quenbyReply: a reply ends at CR; bytes past the 15th are dropped; a datagram of up to 15 bytes
//                is taken whole, a longer one is a failed receive.
#include "platform/serial/clock.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace download {

using platform::serial::Clock;

struct ReplyRule {
    std::size_t keep;              // bytes held; later ones are dropped
    bool endsAtKeep;               // the reply is complete once `keep` bytes are held
    std::size_t largestDatagram;   // a longer datagram fails the read
};

inline constexpr ReplyRule configuratorReply{10, true, 256};
inline constexpr ReplyRule quenbyReply{15, false, 15};

// Collects one reply from what a link receives. Pure, no I/O.
class ReplyReader {
public:
    explicit ReplyReader(ReplyRule rule) : rule_(rule) {}

    // Bytes of a stream (a serial line): takes bytes up to the end of the reply and returns how many
    // it took; the rest belongs to the next reply.
    std::size_t feed(std::string_view bytes);
    // One whole datagram. False when the rule refuses it (too long); the read then fails.
    bool feedDatagram(std::string_view datagram);

    bool complete() const { return complete_; }
    bool empty() const { return held_.empty() && !sawBytes_; }
    // The reply as compared: the held bytes without a final CR.
    std::string text() const;

private:
    ReplyRule rule_;
    std::string held_;
    bool complete_ = false;
    bool sawBytes_ = false;
};

enum class ReplyStatus {
    Complete,   // ended by CR (or the byte limit)
    TimedOut,   // the deadline passed; `text` holds what came (possibly nothing)
    Failed,     // the link failed (a refused datagram, a network error, a vanished device)
};

struct Reply {
    ReplyStatus status = ReplyStatus::TimedOut;
    std::string text;
    bool anyBytes = false;   // something arrived
    bool failed() const { return status == ReplyStatus::Failed; }
};

// One conversation with a terminal over some link.
class Exchange {
public:
    virtual ~Exchange() = default;
    // The clock that reply deadlines are taken from (the monotonic clock on real links).
    virtual Clock& clock() = 0;
    // False when the link failed (a write that missed its deadline, a socket error).
    virtual bool send(std::string_view bytes) = 0;
    // Reads one reply with the exchange's reader, waiting at most until `deadline`.
    virtual Reply read(Clock::time_point deadline) = 0;
};

// send, then read with a deadline of now + `wait`; a failed send gives a failed reply.
Reply sendAndRead(Exchange& exchange, std::string_view bytes, Clock::duration wait);

} // namespace download
