#pragma once
// What the network thread tells its owner: a queue that any thread fills and the owner drains on
// its own thread. The owner learns that events wait either by blocking in waitFor() or by watching
// wakeFd() in its own loop (poll(2), a QSocketNotifier); nothing calls into the owner.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform::net {

using ConnectionId = std::uint64_t;   // 1, 2, 3 ... in accept order; never reused by a server

// Why a connection ended.
enum class CloseReason : int {
    Peer = 1,     // the client closed (end of stream)
    Reset,        // the client reset the connection
    ReceiveError, // reading failed (an Error event came first)
    SendError,    // sending failed (an Error event came first)
    Unsent,       // the client left its answers unread for longer than the bounds, or past the
                  // bound of connections that drain (a reset)
    Closed,       // the handler closed it
    Stopped,      // the server stopped
};

// What failed, in an Error event.
enum class Failure : int {
    Accept = 1,   // accepting a connection (connection 0)
    Receive,
    Send,
};

struct Event {
    enum class Kind {
        Connected,  // text: the client's address "a.b.c.d:port"
        Refused,    // one client more than the limit, accepted and closed at once; text: its address
        Record,     // a whole record was handed to the handler; value: its size in bytes
        Closed,     // code: CloseReason
        Error,      // code: Failure; value: the errno value
        Note,       // posted by the handler: code, value and text are its own
    };
    Kind kind = Kind::Note;
    ConnectionId connection = 0;   // 0: the server itself
    int code = 0;
    std::uint64_t value = 0;
    std::string text;

    friend bool operator==(const Event&, const Event&) = default;
};

class EventQueue {
public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Any thread. Events keep the order in which they were pushed.
    void push(Event event);
    void push(std::vector<Event>& events);   // appends and empties `events`
    // Appends and empties `events` without waking the owner yet: the wake is owed until
    // wakeOwed(). A taker finds them meanwhile all the same. For a thread that has more to do
    // (replies to send) before the owner's thread may take the CPU from it.
    void pushQuietly(std::vector<Event>& events);
    // Wakes the owner for what was pushed quietly, when it still waits.
    void wakeOwed();

    // The owner: every waiting event, in order (none: empty). Clears wakeFd().
    std::vector<Event> take();
    // Blocks until an event waits or `timeout` has passed; true when one waits.
    bool waitFor(std::chrono::milliseconds timeout);
    // Readable while events wait (an eventfd; -1 when the system gave none: use waitFor).
    int wakeFd() const { return fd_; }

private:
    void wake();
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Event> events_;
    bool owed_ = false;   // events wait that the owner was not woken for
    int fd_ = -1;
};

} // namespace platform::net
