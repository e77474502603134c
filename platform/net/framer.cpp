/*
 * Finds the end of a record at a delimiter byte, and sets up and restarts the state that
 * Framer::feed works on.
 */
#include "platform/net/framer.h"

#include <cstring>

namespace platform::net {

// The end counts the delimiter itself: with '\r', "ab\rcd" gives 3.
std::size_t DelimiterPolicy::findEnd(std::string_view bytes) {
    const void* hit = std::memchr(bytes.data(), static_cast<unsigned char>(delimiter_), bytes.size());
    if (!hit) return std::string_view::npos;
    return static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data()) + 1;
}

Framer::Framer(char delimiter, std::size_t bound)
    : policy_(std::make_unique<DelimiterPolicy>(delimiter)), bound_(bound < 1 ? 1 : bound) {}

// A null policy is replaced here because feed() and reset() call it unchecked.
Framer::Framer(std::unique_ptr<FramingPolicy> policy, std::size_t bound)
    : policy_(policy ? std::move(policy) : std::make_unique<DelimiterPolicy>('\r')), bound_(bound < 1 ? 1 : bound) {}

void Framer::reset() {
    buffer_.clear();
    discarding_ = false;
    policy_->reset();
}

} // namespace platform::net
