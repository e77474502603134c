#pragma once
// The pieces of the terminal link that need no socket: how a slot's bytes are cut into requests
// (CR) and which slot a new connection takes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbmanager/core/globals.h"
#include "platform/net/framer.h"

namespace dbm {

// A slot's line without its CR may hold this many bytes less one; at this many the line is dropped
// and the connection closed.
inline constexpr std::size_t kLineBound = 8192;
// Reply bytes a terminal may leave unread before its requests wait for it to read.
inline constexpr std::size_t kUnsentBound = 64 * 1024;
// How long a terminal may leave its replies unread before its connection is closed: the network
// core's bound, unless CORVANE_DBM_UNREAD_MS asks for less (tests that cannot wait for it).
std::chrono::milliseconds UnreadBound();
// Requests one terminal hands in per pass (a terminal waits for each answer: one, as a rule). What
// a pass keeps until its commit grows with its requests; the rest of a terminal's bytes wait.
inline constexpr std::size_t kRequestsPerPass = 64;

// Requests end at CR, which no code page has as the second byte of a pair: a lead byte before a CR
// stands alone, so a CR always ends a request, however the bytes arrive. A line that reaches
// `bound` bytes without its CR is cut there; a cut record never ends in a CR, which tells the
// server to drop the line and the connection. A bound below 2 counts as 2.
class RequestFraming final : public platform::net::FramingPolicy {
public:
    explicit RequestFraming(std::size_t bound = kLineBound) : bound_(bound < 2 ? 2 : bound) {}
    std::size_t findEnd(std::string_view bytes) override;
    void reset() override { length_ = 0; }

private:
    std::size_t bound_;
    std::size_t length_ = 0;   // bytes of the line so far
};

// Whether a record the framing handed out is a whole request (it ends in its CR).
inline bool IsWholeRequest(std::string_view record) { return !record.empty() && record.back() == '\r'; }

// Slots 1 to count and the connection each holds. The address is the slot's only record of its
// terminal, as the toolbar's tooltip is.
class SlotTable {
public:
    using ConnectionId = std::uint64_t;

    struct Slot {
        ConnectionId connection = 0;   // 0: free
        std::string address;
        std::uint16_t port = 0;
    };

    explicit SlotTable(int count = 0) { resize(count); }

    // Slots 1 to `count` (clamped to 0-100). Returns the connections of the slots removed.
    std::vector<ConnectionId> resize(int count);
    int count() const { return static_cast<int>(slots_.size()) - 1; }

    // The slot a connection from `address` takes: the lowest one that is free or held by the same
    // address (that connection is then dropped: `replaces`). slot 0: every slot is held by
    // another address.
    struct Choice {
        int slot = 0;
        ConnectionId replaces = 0;
    };
    Choice choose(const std::string& address) const;

    void assign(int slot, ConnectionId connection, std::string address, std::uint16_t port);
    // Frees the slot that holds `connection`; its number, 0 when none did.
    int release(ConnectionId connection);
    int slotOf(ConnectionId connection) const;
    const Slot& at(int slot) const;   // a free slot for any number outside 1-count

private:
    std::vector<Slot> slots_;   // entry 0 unused
    std::unordered_map<ConnectionId, int> slotOf_;   // every held slot by its connection
};

// "a.b.c.d:port" split into its address and port (port 0 when there is none).
void SplitPeer(const std::string& peer, std::string& address, std::uint16_t& port);

} // namespace dbm
