/*
 * Gathers one terminal reply from stream bytes or whole datagrams within the limits of a
 * ReplyRule, and pairs a send with the timed read of its answer. Once complete_ is set, neither
 * feed method adds to the reply.
 */
#include "tools/download/core/exchange.h"

namespace download {

std::size_t ReplyReader::feed(std::string_view bytes) {
    std::size_t used = 0;
    while (used < bytes.size() && !complete_) {
        const char c = bytes[used++];
        sawBytes_ = true;
        // Bytes past the limit are still consumed, so a long reply ends at its own CR and does not
        // spill into the next one.
        if (held_.size() < rule_.keep) held_.push_back(c);
        if (c == '\r' || (rule_.endsAtKeep && held_.size() >= rule_.keep)) complete_ = true;
    }
    return used;
}

bool ReplyReader::feedDatagram(std::string_view datagram) {
    if (datagram.size() > rule_.largestDatagram) return false;
    if (complete_ || datagram.empty()) return true;
    sawBytes_ = true;
    for (char c : datagram)
        if (held_.size() < rule_.keep) held_.push_back(c);
    if (datagram.back() == '\r' || (rule_.endsAtKeep && held_.size() >= rule_.keep)) complete_ = true;
    return true;
}

std::string ReplyReader::text() const {
    if (!held_.empty() && held_.back() == '\r') return held_.substr(0, held_.size() - 1);
    return held_;
}

Reply sendAndRead(Exchange& exchange, std::string_view bytes, Clock::duration wait) {
    if (!exchange.send(bytes)) return {ReplyStatus::Failed, {}, false};
    // The deadline is taken after the send returns, so a slow write does not shorten the wait.
    return exchange.read(exchange.clock().now() + wait);
}

} // namespace download
