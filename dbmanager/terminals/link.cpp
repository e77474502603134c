#include "dbmanager/terminals/link.h"

#include "platform/net/server.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace dbm {

std::chrono::milliseconds UnreadBound() { return platform::net::unreadBoundFromEnvironment("CORVANE_DBM_UNREAD_MS"); }

std::size_t RequestFraming::findEnd(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (lead_) {
            if (b == '\r' && length_ + 1 >= bound_) {
                // The pair's CR would end the cut record and make it look whole: cut before it.
                // The CR is then the first byte of the next line, still the pair's second byte.
                length_ = 0;
                return i;
            }
            lead_ = false;   // the second byte of a pair, whatever it is
        } else if (b == '\r') {
            length_ = 0;
            return i + 1;
        } else if (pairs_ && PairLeadByte(b)) {
            lead_ = true;
        }
        if (++length_ >= bound_) {
            length_ = 0;   // a lead byte at the cut keeps its second byte as the next line's first
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::vector<SlotTable::ConnectionId> SlotTable::resize(int count) {
    count = std::clamp(count, 0, kTerminalSlots);
    std::vector<ConnectionId> removed;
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
    if (std::from_chars(first, last, value).ptr == last && value <= 65535) port = static_cast<std::uint16_t>(value);
}

} // namespace dbm
