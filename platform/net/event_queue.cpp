/*
 * Hands events from pushing threads to the thread that takes them, under one mutex. A push wakes
 * the taker only when it finds the queue empty, through both the condition variable and the
 * eventfd, so a burst costs one wake. A quiet push into an empty queue notes that wake in owed_;
 * wakeOwed() delivers it unless take() came first.
 */
#include "platform/net/event_queue.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::net {

EventQueue::EventQueue() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

EventQueue::~EventQueue() {
    if (fd_ >= 0) ::close(fd_);
}

void EventQueue::push(Event event) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = events_.empty();
        events_.push_back(std::move(event));
    }
    if (first) wake();
}

void EventQueue::push(std::vector<Event>& events) {
    if (events.empty()) return;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        first = events_.empty();
        // Takes over the whole batch without moving single events; the caller gets the empty
        // vector back.
        if (first) events_.swap(events);
        else events_.insert(events_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    }
    events.clear();
    if (first) wake();
}

void EventQueue::pushQuietly(std::vector<Event>& events) {
    if (events.empty()) return;
    {
        std::lock_guard lock(mutex_);
        if (events_.empty()) {
            events_.swap(events);
            owed_ = true;
        } else {
            // Whoever made the queue non-empty has already seen to the wake or left it owed.
            events_.insert(events_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        }
    }
    events.clear();
}

void EventQueue::wakeOwed() {
    {
        std::lock_guard lock(mutex_);
        if (!owed_) return;
        owed_ = false;
        if (events_.empty()) return;   // taken meanwhile
    }
    wake();
}

void EventQueue::wake() {
    ready_.notify_all();
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

std::vector<Event> EventQueue::take() {
    std::vector<Event> out;
    std::lock_guard lock(mutex_);
    out.swap(events_);
    owed_ = false;
    if (fd_ >= 0) {
        // Cleared under the lock: a push after this sees an empty queue and writes again.
        std::uint64_t n = 0;
        // One read resets the counter to zero however many writes it holds, and the descriptor
        // does not block when it is already zero.
        [[maybe_unused]] ssize_t r = ::read(fd_, &n, sizeof n);
    }
    return out;
}

bool EventQueue::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

} // namespace platform::net
