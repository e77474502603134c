#pragma once
// A TCP server core for terminal protocols: one listening socket, a limit of clients, per
// connection a bounded framer that cuts records, a handler called once per whole record on the
// server's own network thread, answers sent in order with a bound on unsent bytes, and events to
// the owner through an EventQueue. No Qt: the owner's thread never touches a socket, and the
// network thread never calls into the owner.
//
// Group commit. The records handled in one pass of the network loop form a batch. At the end of
// the pass the handler's commit() runs once for the batch (one fdatasync of an output file, one
// database transaction) and may still change the batch's replies; only then are the pass's
// events pushed to the queue and the replies sent. So a reply never leaves before the work it
// reports is durable, and the owner hears of that work no later than the client does.
//
//   struct Echo : platform::net::Handler {
//       void record(platform::net::Pass& pass, platform::net::ConnectionId id, std::string_view r) override {
//           pass.reply(id, r);
//       }
//   } echo;
//   platform::net::Server server;
//   platform::net::ServerOptions options;
//   options.port = 3000;
//   if (!server.start(echo, options)) report(server.startError());
//   ... drain server.events() on the owner's thread ...
//   server.stop();
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/net/event_queue.h"
#include "platform/net/framer.h"

namespace platform::net {

struct ServerOptions {
    std::string address = "0.0.0.0";   // the local address to listen on ("::" for IPv6)
    std::uint16_t port = 0;             // 0: a free port, see Server::port()
    // Connections served at once; a further one is refused. A connection leaves its place as soon
    // as it is ended (its client's end of stream, the handler's close or drop), also while it
    // still drains (see endBound).
    int maxClients = 5;
    int backlog = 0;                    // listen backlog; 0: maxClients + 1
    char delimiter = '\r';              // the end of a record, unless `framing` says otherwise
    std::size_t recordBound = 1024;     // bytes a record may take, its end included
    // A framing policy for each new connection; empty: records end at `delimiter`.
    std::function<std::unique_ptr<FramingPolicy>()> framing;
    // Answer bytes a connection may have waiting in the server, beyond what the system has taken:
    // past them its records wait, unread, until its client takes answers. Checked after each
    // record, whose answers are never cut, so a connection holds at most this plus one record's
    // answers (and any that other connections' records or tasks queue for it). A connection is
    // never closed for the answers it was given; only unreadBound cuts a client that takes none.
    std::size_t maxUnsentBytes = 16 * 1024;
    // How long a client may leave its answers unread (none of them taken, whether they wait in
    // the server or in the system's buffers) before its connection is reset; 0: no bound. Past
    // maxUnsentBytes a client's records wait, so one that never reads gets few answers, which
    // the system's buffers can hold: this bound is what gives its place back then.
    std::chrono::milliseconds unreadBound{30000};
    // A connection the server ends (the handler's close, or its client's end of stream) gives
    // its answers first: once they are all in the system's hands it ends its sending side and
    // reads, throwing the bytes away, until the client's end of stream, and only then closes,
    // so that a client still sending is not answered with a reset that drops them. How long that
    // may take while the client takes no answer (counted from the end's start and from each
    // answer taken); past it the connection is closed, with a reset when answers are still
    // untaken. 0: no bound (unreadBound still holds).
    std::chrono::milliseconds endBound{10000};
    // How many connections may linger at one time: ended (by its client, the handler's close or
    // drop, a failure) but still holding a descriptor, while they drain or until the end of the
    // pass. They take no place of maxClients', so that a client that comes back at once is
    // served; a connection counts here from the moment it leaves its place, and the bound is
    // applied before the next accept, so the server never holds more than maxClients +
    // maxLingering connections (besides its listening socket). Past the bound one is closed, as
    // endBound would close it, in this order: first one that loses nothing by it (dropped, failed,
    // or its client has taken and acknowledged every answer: a plain close); then one whose
    // client shows no sign of reading (its system's window, once full, never opened again), the
    // longest without taking a byte first; last, and only when every other has gone, one whose
    // client reads, the one seen reading longest ago first.
    // What a client may lose: a connection closed so with answers untaken is reset, and its client
    // loses what it has not read. One that reads nothing may be reset as soon as a connection
    // ends past the bound; one that reads, only while more clients that read linger at once than
    // the bound. 0: as many as maxClients.
    int maxLingering = 0;
    // The system send buffer of each connection (SO_SNDBUF); 0 keeps the system's.
    int sendBufferSize = 0;
    // Records one connection may hand in per pass; 0: no bound. A record handled holds its reply
    // and what the handler keeps for the commit until the end of the pass, so a client that sends
    // faster than it is answered would make the pass grow without end: past the bound, the rest of
    // what it sent waits (kept, not read further) for the next pass. Records that wait so are
    // handed in only if the connection is still open at the next pass: when it closes first (a
    // send to it fails, it is cut for unread answers, the handler closes it, the server stops),
    // they are dropped, never handed to record() and never answered. The client's own end (a
    // close, a reset) is read only after them, unless a send to it fails first.
    std::size_t maxRecordsPerPass = 0;
    // Push an Event::Record for each record (off for a handler that posts its own notes).
    bool recordEvents = true;
};

// ServerOptions' unreadBound, or less when the environment variable `variable` asks for it in
// milliseconds (tests that cannot wait for the bound).
std::chrono::milliseconds unreadBoundFromEnvironment(const char* variable);

// Fits a server's bounds inside the process's descriptor limit before it starts: the places and the
// lingering bound of `options`, the server's own descriptors (its listening socket, its epoll set,
// its wake, a client it refuses), the descriptors the process holds now (its files among them) and
// `spare` more for the files it opens while it serves. Raises the soft limit to that where the hard
// limit allows; where it does not, lowers options.maxLingering to what fits (at least 1). Returns
// what the program should say where it reports its errors: empty when the bounds fit, or when the
// same was already said in this process.
std::string fitDescriptorLimit(ServerOptions& options, int spare = 16);

// One reply of a pass, for the connection `connection`.
struct Reply {
    ConnectionId connection = 0;
    std::string bytes;
};

// What a handler may do while the server calls it. Valid only during that call; network thread.
class Pass {
public:
    // Queues `bytes` for `connection` (any open connection, not only the one at hand). Replies
    // leave after the pass's commit, in the order queued. Returns the reply's index in the
    // pass's reply list (as commit() sees it).
    std::size_t reply(ConnectionId connection, std::string_view bytes);
    // Closes `connection` once its replies have gone out (those of this pass and the ones still
    // waiting from earlier passes) and its client has ended (see ServerOptions::endBound); no
    // record of it is handed in any more, and later replies to it are dropped. Its place is free
    // for a new client at once; from then until it closes it counts against maxLingering.
    void close(ConnectionId connection);
    // Closes `connection` at the end of the pass without waiting for its client: for a connection
    // its client has given up (the same client came back on another). Answers the system has not
    // delivered yet may be lost. Its place is free at once; it never drains (it counts against
    // maxLingering until its close).
    void drop(ConnectionId connection);
    // An event of the handler's own (Event::Kind::Note is usual), queued in order with the
    // server's events of this pass.
    void post(Event event);
    // A number the handler keeps with an open connection (0 until set), found without a search
    // for the connection whose record is at hand. 0 for a connection that is not open.
    void setTag(ConnectionId connection, std::uint64_t tag);
    std::uint64_t tag(ConnectionId connection) const;

private:
    friend class Server;
    struct State;
    explicit Pass(State& state) : state_(state) {}
    State& state_;
};

// The protocol. Every call is made on the network thread, one at a time.
class Handler {
public:
    virtual ~Handler() = default;
    // Closing the connection here refuses it: nothing it sent is handed to record().
    virtual void connected(Pass&, ConnectionId, const std::string& /*peer*/) {}
    // One whole record, its end included. A connection closed (by any call of the handler) gets
    // no further record: the bytes that came with or after the closing are dropped.
    virtual void record(Pass& pass, ConnectionId connection, std::string_view record) = 0;
    // The end of a pass that handled records or queued replies: make the batch durable; a reply
    // that no longer holds may be rewritten in `replies` (which is in the order queued).
    virtual void commit(Pass&, std::vector<Reply>& /*replies*/) {}
    // Whether the end of the pass may wait for more records to share its commit: true while the
    // pass holds work that commit() makes durable. A pass with none answers at once.
    virtual bool batching() { return true; }
    // The connection is closed. One that ended by its client's end of stream or by a close of the
    // handler's is closed once its waiting answers have gone out and its client has ended (within
    // unreadBound, endBound and maxLingering; from its end on it is not open to the handler); any
    // other end (a drop too) closes it at once.
    virtual void closed(Pass&, ConnectionId, CloseReason) {}
    // The last call of a run, on the network thread, after the last commit: release what belongs
    // to the thread.
    virtual void stopped() {}
};

class Server {
public:
    Server();
    ~Server();   // stop()
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // What kept the server from listening.
    struct StartError {
        enum Step { None, Socket, Bind, Listen, Thread } step = None;
        std::error_code error;
    };

    // Listens (on the caller's thread, so that a port in use is known at once) and starts the
    // network thread. False when it could not; see startError(). `handler` must outlive stop().
    // A server that runs is stopped first. While lingering() it refuses at once, without another
    // wait for the old thread: StartError::Thread, std::errc::device_or_resource_busy.
    bool start(Handler& handler, const ServerOptions& options);
    const StartError& startError() const { return startError_; }

    // Stops accepting, closes every connection (the handler's closed() with
    // CloseReason::Stopped), pushes the last events and joins the network thread. Idempotent.
    // After it returns true on the owner's thread, the handler is not called again. Called on the
    // network thread (from a handler) it only asks for the stop and is true (there is nothing to
    // wait for there); the owner's stop() or the destructor joins.
    //
    // The wait for the network thread is bounded: a thread held in a handler (a sync that does not
    // return) is not waited for longer than `bound`. stop() is then false: the thread ends by
    // itself as soon as the handler returns, lingering() is true until it has, the handler must
    // live on until then, and start() refuses to start another. A later stop() (or the
    // destructor, which waits without bound) joins it.
    static constexpr std::chrono::milliseconds kStopBound{5000};
    bool stop(std::chrono::milliseconds bound = kStopBound);
    // A stopped run's network thread has not ended yet.
    bool lingering() const;

    bool running() const { return running_.load(std::memory_order_acquire); }
    // The port listened on (the chosen one when the options said 0); 0 when not running.
    std::uint16_t port() const { return port_.load(std::memory_order_acquire); }
    // Runs `task` on the network thread as part of a pass, as if a record had arrived: it may
    // reply, close and post; its work is committed with the pass. Any thread, also while the
    // owner starts or stops the server; false when the server is not running or its stop was
    // asked for (also by a handler): the task is then dropped at once. A task taken runs, at the
    // latest in the last pass of the stop.
    bool execute(std::function<void(Pass&)> task);

    // Connections held now: the ones served and the ones that still drain.
    int connections() const { return connections_.load(std::memory_order_acquire); }

    // The owner's queue. It lives as long as the server; events of a stopped run stay until taken.
    EventQueue& events() { return events_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;   // the owner's thread (and the network thread, while it runs)
    // The run that takes tasks, null once its stop is asked for: execute() never reads impl_,
    // which stop() frees.
    std::mutex tasksMutex_;
    Impl* taking_ = nullptr;
    EventQueue events_;
    StartError startError_;
    std::atomic<bool> running_{false};
    std::atomic<std::uint16_t> port_{0};
    std::atomic<int> connections_{0};
};

} // namespace platform::net
