#pragma once
// Cutting a connection's byte stream into records. The framer keeps a bounded buffer for the
// record being received; where a record ends is decided by a framing policy, so that a server
// whose terminals end records in another way (a byte pair that must not be cut, say) can put its
// own rule in place of the plain delimiter.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform::net {

// Decides where records end. The framer hands it every byte of the stream once, in order, in
// pieces as they arrive; it may keep state from one piece to the next. One instance per
// connection.
class FramingPolicy {
public:
    virtual ~FramingPolicy() = default;
    // The offset just past the byte that ends the first record in `bytes`, or npos when no byte
    // of `bytes` ends one (the policy has then taken in all of it).
    virtual std::size_t findEnd(std::string_view bytes) = 0;
    // Forgets what it kept (the connection starts over).
    virtual void reset() {}
};

// Records end at one delimiter byte.
class DelimiterPolicy final : public FramingPolicy {
public:
    explicit DelimiterPolicy(char delimiter) : delimiter_(delimiter) {}
    std::size_t findEnd(std::string_view bytes) override;

private:
    char delimiter_;
};

// A record, its end included, may take `bound` bytes. One that fills the bound without its end is
// dropped up to its end, and the framer goes on with the next record. Bytes of an unfinished
// record are lost when the connection closes (the framer is simply dropped or reset).
class Framer {
public:
    Framer(char delimiter, std::size_t bound);
    // `policy` null: the delimiter '\r'.
    Framer(std::unique_ptr<FramingPolicy> policy, std::size_t bound);
    Framer(Framer&&) noexcept = default;
    Framer& operator=(Framer&&) noexcept = default;

    // Calls `onRecord(std::string_view)` with each whole record, end included, in arrival order;
    // the view is valid during the call only. `onRecord` may return bool: false stops the feed
    // (the rest of `bytes` is not looked at, as when the connection is being closed). Returns
    // false when stopped; `used`, when given, gets the bytes taken in up to the stop (all of
    // them when not stopped), so that the rest can be fed again later.
    template <class F>
    bool feed(std::string_view bytes, F&& onRecord, std::size_t* used = nullptr);

    // Bytes of the unfinished record.
    std::size_t buffered() const { return buffer_.size(); }
    // True while an overlong record is being dropped.
    bool discarding() const { return discarding_; }
    std::size_t bound() const { return bound_; }
    void reset();

private:
    template <class F>
    static bool deliver(F& onRecord, std::string_view record) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, std::string_view>, bool>) return onRecord(record);
        else {
            onRecord(record);
            return true;
        }
    }

    std::unique_ptr<FramingPolicy> policy_;
    std::size_t bound_;
    std::string buffer_;
    bool discarding_ = false;
};

template <class F>
bool Framer::feed(std::string_view bytes, F&& onRecord, std::size_t* used) {
    const std::size_t size = bytes.size();
    if (used) *used = size;
    while (!bytes.empty()) {
        const std::size_t end = policy_->findEnd(bytes);
        const bool complete = end != std::string_view::npos;
        const std::size_t take = complete ? end : bytes.size();
        const std::string_view part = bytes.substr(0, take);
        bytes.remove_prefix(take);
        if (discarding_) {
            if (complete) discarding_ = false;
            continue;
        }
        if (buffer_.size() + part.size() > bound_) {
            // Too long for the buffer: dropped up to its end.
            buffer_.clear();
            discarding_ = !complete;
            continue;
        }
        if (!complete) {
            buffer_.append(part);
            if (buffer_.size() == bound_) {
                buffer_.clear();
                discarding_ = true;
            }
            continue;
        }
        bool go = true;
        if (buffer_.empty()) {
            go = deliver(onRecord, part);   // the whole record came in one piece: no copy
        } else {
            buffer_.append(part);
            // The handler may feed or reset this framer again; the record is its own string meanwhile.
            std::string record;
            record.swap(buffer_);
            go = deliver(onRecord, record);
            if (buffer_.empty() && !discarding_) {
                record.clear();
                buffer_.swap(record);   // keeps the capacity
            }
        }
        if (!go) {
            if (used) *used = size - bytes.size();
            return false;
        }
    }
    return true;
}

} // namespace platform::net
