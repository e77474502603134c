/*
 * Cuts a terminal's byte stream into records and keeps the table of which connection holds which
 * slot. The framing carries only a running length between calls, so a line may arrive in pieces.
 * In the slot table, the slots and the map from connection to slot change together in resize,
 * assign and release.
 */
#include "dbmanager/terminals/link.h"

#include "platform/core/codepage.h"
#include "platform/net/server.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace dbm {

std::chrono::milliseconds UnreadBound() { return platform::net::unreadBoundFromEnvironment("CORVANE_DBM_UNREAD_MS"); }

std::size_t RequestFraming::findEnd(std::string_view bytes) {
    // The line may take `room` more bytes before its CR; the CR is found as the field cutter finds
    // a delimiter, by characters.
    const std::size_t room = bound_ - length_;
    const std::size_t cr = platform::codepage::findChar(bytes.substr(0, room), '\r');
    if (cr != std::string_view::npos) {
        length_ = 0;
        return cr + 1;
    }
    // With a bound of 8192 and 8000 bytes already counted, room is 192: a CR as the 192nd byte
    // still completes the line, otherwise the cut falls there.
    if (bytes.size() >= room) {
        length_ = 0;
        return room;
    }
    // Stays below bound_, so room is at least 1 on the next call, which must bring only bytes not
    // yet counted.
    length_ += bytes.size();
    return std::string_view::npos;
}

std::vector<SlotTable::ConnectionId> SlotTable::resize(int count) {
    count = std::clamp(count, 0, kTerminalSlots);
    std::vector<ConnectionId> removed;
    // On construction slots_ is empty and count() is -1, so nothing is visited.
    for (int s = this->count(); s > count; --s)
        if (const ConnectionId c = slots_[static_cast<std::size_t>(s)].connection) {
            removed.push_back(c);
            slotOf_.erase(c);
        }
    slots_.resize(static_cast<std::size_t>(count) + 1);
    return removed;
}

SlotTable::Choice SlotTable::choose(const std::string& address) const {
    for (int s = 1; s <= count(); ++s) {
        const Slot& slot = slots_[static_cast<std::size_t>(s)];
        if (!slot.connection) return {s, 0};
        if (slot.address == address) return {s, slot.connection};
    }
    return {};
}

void SlotTable::assign(int slot, ConnectionId connection, std::string address, std::uint16_t port) {
    if (slot < 1 || slot > count()) return;
    Slot& held = slots_[static_cast<std::size_t>(slot)];
    // Without this, a later release of the replaced connection would free the slot under its new
    // holder.
    if (held.connection) slotOf_.erase(held.connection);
    held = {connection, std::move(address), port};
    if (connection) slotOf_[connection] = slot;
}

int SlotTable::release(ConnectionId connection) {
    const int s = slotOf(connection);
    if (s) {
        slots_[static_cast<std::size_t>(s)] = {};
        slotOf_.erase(connection);
    }
    return s;
}

int SlotTable::slotOf(ConnectionId connection) const {
    if (!connection) return 0;
    const auto it = slotOf_.find(connection);
    return it == slotOf_.end() ? 0 : it->second;
}

const SlotTable::Slot& SlotTable::at(int slot) const {
    static const Slot none;
    if (slot < 1 || slot > count()) return none;
    return slots_[static_cast<std::size_t>(slot)];
}

void SplitPeer(const std::string& peer, std::string& address, std::uint16_t& port) {
    const std::size_t colon = peer.rfind(':');
    port = 0;
    if (colon == std::string::npos) {
        address = peer;
        return;
    }
    address = peer.substr(0, colon);
    unsigned value = 0;
    const char* first = peer.data() + colon + 1;
    const char* last = peer.data() + peer.size();
    // The whole rest must be digits: "80x" and "70000" both leave port 0.
    if (std::from_chars(first, last, value).ptr == last && value <= 65535) port = static_cast<std::uint16_t>(value);
}

} // namespace dbm
