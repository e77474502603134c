#include "platform/net/server.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <unordered_map>

namespace platform::net {

namespace {

using asio::ip::tcp;

// Reads per readiness of one connection before the others get their turn.
constexpr int kReadsPerTurn = 4;
// How often the end of a pass may wait for one more look at the sockets (see endPass).
constexpr int kMaxPassExtensions = 16;
constexpr std::size_t kReadChunk = 64 * 1024;
// Ready connections taken per look at the connections' epoll set.
constexpr int kEventsPerLook = 256;
// Waiting connections taken per turn of the loop.
constexpr int kAcceptsPerTurn = 64;

std::string peerOf(const tcp::socket& s) {
    std::error_code ec;
    const tcp::endpoint e = s.remote_endpoint(ec);
    if (ec) return {};
    return e.address().to_string() + ":" + std::to_string(e.port());
}

// Nothing thrown by a handler may end the network thread.
template <class F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

} // namespace

struct Pass::State {
    std::vector<Reply> replies;
    std::vector<Event> events;
    std::vector<ConnectionId> closes;
    bool worked = false;   // records handled or replies queued: commit() is due
};

std::size_t Pass::reply(ConnectionId connection, std::string_view bytes) {
    state_.replies.push_back({connection, std::string(bytes)});
    state_.worked = true;
    return state_.replies.size() - 1;
}

void Pass::close(ConnectionId connection) { state_.closes.push_back(connection); }

void Pass::post(Event event) { state_.events.push_back(std::move(event)); }

struct Server::Impl {
    // A connection's socket is the server's own descriptor (released from asio), watched in the
    // server's level-triggered epoll set: reading it again costs no system call and no asio
    // operation; only a change of interest (a pause, a wait to write, the end) costs an epoll_ctl.
    struct Conn {
        Conn(ConnectionId i, int descriptor, Framer f) : id(i), fd(descriptor), framer(std::move(f)) {}
        ~Conn() {
            if (fd >= 0) ::close(fd);
        }
        Conn(const Conn&) = delete;
        Conn& operator=(const Conn&) = delete;
        ConnectionId id;
        int fd;
        Framer framer;
        std::string out;              // answer bytes the system has not taken yet
        std::size_t outSent = 0;      // of `out`, already sent
        bool waitingToWrite = false;
        bool ending = false;          // no more reading; closed at the end of the pass
        CloseReason reason = CloseReason::Closed;
        bool queued = false;          // on the pass's list of connections to flush
        std::size_t passBytes = 0;    // reply bytes queued for it in this pass
        std::size_t passRecords = 0;  // records handed in this pass
        std::string held;             // read, not yet handed in: waits for the next pass
        bool full = false;            // the pass's bound of records is reached
        bool paused = false;          // reading waits for the end of the pass
        bool reading = true;          // wants EPOLLIN
        std::uint32_t watched = 0;    // the events the epoll set holds for it (0: not in the set)
    };

    Impl(Server& o, Handler& h, const ServerOptions& opts)
        : owner(o), handler(h), options(opts), io(1), acceptor(io), acceptRetry(io), ready(io), buffer(kReadChunk) {
        if (options.maxClients < 1) options.maxClients = 1;
        if (options.backlog < 1) options.backlog = options.maxClients + 1;
    }

    Server& owner;
    Handler& handler;
    ServerOptions options;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer acceptRetry;
    // The connections' epoll set; asio waits on its descriptor only, one wait per look.
    asio::posix::stream_descriptor ready;
    bool looking = false;   // a wait on `ready` is pending
    std::array<epoll_event, kEventsPerLook> readyEvents{};
    std::thread thread;
    std::atomic<std::thread::id> threadId{};
    // The thread's end, which a bounded stop waits for.
    std::mutex endMutex;
    std::condition_variable endCv;
    bool ended = false;
    bool shutdownPosted = false;   // owner's thread only
    std::unordered_map<ConnectionId, std::unique_ptr<Conn>> conns;
    ConnectionId nextId = 1;
    std::vector<char> buffer;
    Pass::State state;
    std::vector<ConnectionId> toFlush;
    std::vector<ConnectionId> paused;
    std::vector<ConnectionId> counted;   // connections with records in this pass
    std::vector<Reply> replies_;   // the pass's replies being delivered
    bool passScheduled = false;
    int readsThisLook = 0;      // readiness handled since the end of the pass was last posted
    int passExtensions = 0;
    bool stopping = false;
    // Tasks handed over by execute(), run in order. Once the stop is asked for, no task is taken:
    // the ones taken before run in the last pass, so none is left neither run nor destroyed.
    std::mutex tasksMutex;
    std::vector<std::function<void(Pass&)>> tasks;
    bool tasksRefused = false;

    void refuseTasks() {
        std::lock_guard lock(tasksMutex);
        tasksRefused = true;
    }

    void runTasks() {
        std::vector<std::function<void(Pass&)>> batch;
        {
            std::lock_guard lock(tasksMutex);
            batch.swap(tasks);
        }
        for (auto& task : batch) {
            schedulePass();
            Pass pass(state);
            guarded([&] { task(pass); });
        }
    }

    Conn* find(ConnectionId id) {
        auto it = conns.find(id);
        return it == conns.end() ? nullptr : it->second.get();
    }

    // The end of the pass runs after every completion that is ready now.
    void schedulePass() {
        if (passScheduled) return;
        passScheduled = true;
        readsThisLook = 0;
        passExtensions = 0;
        asio::post(io, [this] { endPass(); });
    }

    bool closeRequested(ConnectionId id) const {
        return std::find(state.closes.begin(), state.closes.end(), id) != state.closes.end();
    }

    // ---- accepting ----

    void startAccept() {
        if (stopping) return;
        acceptor.async_accept([this](const std::error_code& ec, tcp::socket s) { accepted(ec, std::move(s)); });
    }

    void accepted(const std::error_code& ec, tcp::socket s) {
        if (stopping || ec == asio::error::operation_aborted) return;
        schedulePass();
        if (ec) {
            acceptFailed(ec);
            return;
        }
        take(std::move(s));
        // The rest of a burst of connections is taken now, in this pass: one per turn of the loop
        // would keep each terminal's first answer waiting behind a pass for every one before it.
        for (int n = 1; n < kAcceptsPerTurn && !stopping; ++n) {
            std::error_code e;
            tcp::socket next = acceptor.accept(e);
            if (e == asio::error::would_block || e == asio::error::try_again) break;
            if (e) {
                acceptFailed(e);
                return;
            }
            take(std::move(next));
        }
        startAccept();
    }

    void acceptFailed(const std::error_code& ec) {
        state.events.push_back({Event::Kind::Error, 0, static_cast<int>(Failure::Accept),
                                static_cast<std::uint64_t>(ec.value()), ec.message()});
        // Out of descriptors, say: try again a little later rather than spin.
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this](const std::error_code& e) {
            if (!e) startAccept();
        });
    }

    // A new connection: refused when the server is full, else read at once.
    void take(tcp::socket s) {
        std::string peer = peerOf(s);
        if (peer.empty()) {
            // Reset by its peer before it was taken: nobody to serve, and no slot or name to give it.
            std::error_code ignored;
            s.close(ignored);
            return;
        }
        if (static_cast<int>(conns.size()) >= options.maxClients) {
            std::error_code ignored;
            s.close(ignored);
            state.events.push_back({Event::Kind::Refused, 0, 0, 0, std::move(peer)});
            return;
        }
        std::error_code ignored;
        s.set_option(tcp::no_delay(true), ignored);
        if (options.sendBufferSize > 0) s.set_option(asio::socket_base::send_buffer_size(options.sendBufferSize), ignored);
        // Out of asio's reactor, so that its epoll does not wake for every request as well.
        const int fd = s.release(ignored);
        if (fd < 0) {
            state.events.push_back({Event::Kind::Error, 0, static_cast<int>(Failure::Accept),
                                    static_cast<std::uint64_t>(ignored.value()), ignored.message()});
            return;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, (flags < 0 ? 0 : flags) | O_NONBLOCK);
        const ConnectionId id = nextId++;
        Framer framer = options.framing ? Framer(options.framing(), options.recordBound)
                                        : Framer(options.delimiter, options.recordBound);
        auto conn = std::make_unique<Conn>(id, fd, std::move(framer));
        Conn& c = *conn;
        conns.emplace(id, std::move(conn));
        owner.connections_.store(static_cast<int>(conns.size()), std::memory_order_release);
        state.events.push_back({Event::Kind::Connected, id, 0, 0, peer});
        Pass pass(state);
        guarded([&] { handler.connected(pass, id, peer); });
        if (closeRequested(id)) {
            // Refused by the handler: what came with the connection is not served; it closes at
            // the end of the pass, never read.
            c.reading = false;
        } else if (!watch(c)) {
            receiveFailed(c, errno);
        } else {
            // What came with the connection is read now: left to the next look, it would wait
            // behind this pass's commit, and the first answers of terminals connecting under load.
            readable(c);
        }
    }

    // ---- the connections' epoll set ----

    // Brings the set in line with what `c` waits for. False (errno set) when epoll_ctl failed.
    bool watch(Conn& c) {
        const std::uint32_t want = (c.reading ? EPOLLIN : 0u) | (c.waitingToWrite ? EPOLLOUT : 0u);
        if (want == c.watched) return true;
        epoll_event ev{};
        ev.events = want;
        ev.data.u64 = c.id;
        // Out of the set rather than with no events, which would still report a hang-up on and on.
        const int op = want == 0 ? EPOLL_CTL_DEL : c.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        if (::epoll_ctl(ready.native_handle(), op, c.fd, &ev) != 0) return false;
        c.watched = want;
        return true;
    }

    void stopReading(Conn& c) {
        c.reading = false;
        watch(c);   // leaving the set fails only for a descriptor it does not hold
    }

    void startLooking() {
        if (looking || stopping) return;
        looking = true;
        ready.async_wait(asio::posix::stream_descriptor::wait_read, [this](const std::error_code& ec) {
            looking = false;
            if (stopping || ec == asio::error::operation_aborted) return;
            try {
                look();
            } catch (...) {
                startLooking();   // the run loop goes on; so must the reading
                throw;
            }
            startLooking();
        });
    }

    // Takes what the set has ready now, as each connection's own readiness would.
    void look() {
        const int n = ::epoll_wait(ready.native_handle(), readyEvents.data(), kEventsPerLook, 0);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t events = readyEvents[static_cast<std::size_t>(i)].events;
            const ConnectionId id = readyEvents[static_cast<std::size_t>(i)].data.u64;
            Conn* c = find(id);   // closed earlier in this look: not read again
            if (!c) continue;
            if (c->waitingToWrite && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                writable(*c);
                c = find(id);
                if (!c) continue;
            }
            if (c->reading && (events & (EPOLLIN | EPOLLERR | EPOLLHUP))) readable(*c);
        }
    }

    // ---- reading ----

    // Reads `c` while it stays in the read set; what stops its reading takes it out.
    void readable(Conn& c) {
        if (c.ending || stopping) return;
        schedulePass();
        ++readsThisLook;
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                if (!feed(c, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
                    stopReading(c);
                    return;
                }
                if (mustWait(c)) {
                    pause(c);
                    return;
                }
                if (static_cast<std::size_t>(n) < buffer.size()) break;
                continue;
            }
            if (n == 0) {
                endReading(c, CloseReason::Peer);   // an unfinished record is lost with the framer
                return;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            if (errno == ECONNRESET) endReading(c, CloseReason::Reset);
            else receiveFailed(c, errno);
            return;
        }
    }

    // False when the connection reads no more. Bytes past the pass's bound of records are kept in
    // `held`.
    bool feed(Conn& c, std::string_view bytes) {
        const ConnectionId id = c.id;
        Pass pass(state);
        // Closed by a handler since it was last read (another connection's record, a task): its
        // bytes are dropped. Within this read, the record whose handler closed it is the last.
        if (closeRequested(id)) return false;
        std::size_t used = bytes.size();
        c.framer.feed(bytes, [&](std::string_view record) {
            if (options.recordEvents)
                state.events.push_back({Event::Kind::Record, id, 0, static_cast<std::uint64_t>(record.size()), {}});
            state.worked = true;
            if (c.passRecords++ == 0) counted.push_back(id);
            const std::size_t before = state.replies.size();
            guarded([&] { handler.record(pass, id, record); });
            for (std::size_t i = before; i < state.replies.size(); ++i)
                if (state.replies[i].connection == id) c.passBytes += state.replies[i].bytes.size();
            if (closeRequested(id)) return false;
            c.full = options.maxRecordsPerPass > 0 && c.passRecords >= options.maxRecordsPerPass;
            return !c.full;
        }, &used);
        if (closeRequested(id)) return false;
        if (used < bytes.size()) c.held.assign(bytes.substr(used));
        return true;
    }

    // No more records from `c` in this pass: its bound of records is reached, or it has more
    // answers waiting than a client may leave unread (they are offered to it at the end of the pass).
    bool mustWait(const Conn& c) const {
        return c.full || c.passBytes + (c.out.size() - c.outSent) > options.maxUnsentBytes;
    }

    void pause(Conn& c) {
        c.paused = true;
        paused.push_back(c.id);
        stopReading(c);
    }

    // A paused connection's turn in the next pass: what it sent and the last pass left is handed in
    // first, then it is read again.
    void resume(Conn& c) {
        if (c.ending || stopping || closeRequested(c.id)) return;
        if (!c.held.empty()) {
            schedulePass();
            std::string held;
            held.swap(c.held);
            if (!feed(c, held)) return;
            if (mustWait(c)) {
                pause(c);
                return;
            }
        }
        c.reading = true;
        if (!watch(c)) receiveFailed(c, errno);
    }

    void receiveFailed(Conn& c, int error) {
        state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Receive),
                                static_cast<std::uint64_t>(error), std::system_category().message(error)});
        endReading(c, CloseReason::ReceiveError);
    }

    // Replies of this pass still go out; then the connection is closed.
    void endReading(Conn& c, CloseReason reason) {
        c.ending = true;
        c.reason = reason;
        c.framer.reset();
        state.closes.push_back(c.id);
        stopReading(c);
    }

    // ---- writing ----

    void flush(Conn& c) {
        const int fd = c.fd;
        while (c.outSent < c.out.size()) {
            const ssize_t n = ::send(fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
            if (n > 0) {
                c.outSent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            const int error = n < 0 ? errno : EPIPE;
            state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Send),
                                    static_cast<std::uint64_t>(error), std::system_category().message(error)});
            closeNow(c.id, CloseReason::SendError);
            return;
        }
        if (c.outSent == c.out.size()) {
            c.out.clear();
            c.outSent = 0;
            return;
        }
        if (c.out.size() - c.outSent > options.maxUnsentBytes) {
            resetAndClose(c.id);
            return;
        }
        c.out.erase(0, c.outSent);
        c.outSent = 0;
        if (!c.waitingToWrite) {
            c.waitingToWrite = true;
            if (!watch(c)) {
                const int error = errno;
                state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Send),
                                        static_cast<std::uint64_t>(error), std::system_category().message(error)});
                closeNow(c.id, CloseReason::SendError);
            }
        }
    }

    // The system takes bytes again (or the connection failed, which the send will tell).
    void writable(Conn& c) {
        c.waitingToWrite = false;
        watch(c);   // fewer events for a descriptor the set holds: cannot fail
        schedulePass();
        flush(c);
    }

    // ---- the end of a pass ----

    // A pass is what the sockets have ready now. Records keep arriving while a look is handled
    // (the answers of the last pass bring the next requests), so while the last look brought
    // records, the end of the pass waits behind one more (a look that finds nothing costs one
    // epoll_wait with no timeout): many terminals then share one commit. A pass with nothing to
    // commit (the handler says so) ends at once: waiting would only hold its answers back.
    void endPass() {
        bool batching = true;
        if (!stopping && readsThisLook > 0 && passExtensions < kMaxPassExtensions) guarded([&] { batching = handler.batching(); });
        if (!stopping && readsThisLook > 0 && passExtensions < kMaxPassExtensions && batching) {
            readsThisLook = 0;
            ++passExtensions;
            asio::post(io, [this] { endPass(); });
            return;
        }
        passScheduled = false;
        Pass pass(state);
        if (state.worked) {
            state.worked = false;
            guarded([&] { handler.commit(pass, state.replies); });
        }
        // The owner hears of the batch no later than the clients do: its events are queued before
        // the replies go out; its thread is woken once they have gone, so that it does not take
        // the CPU from this pass's sending.
        owner.events_.pushQuietly(state.events);
        // Replies queued by closed() handlers below go out in the next pass.
        replies_.swap(state.replies);
        for (Reply& r : replies_) {
            Conn* c = find(r.connection);
            if (!c) continue;
            c->out.append(r.bytes);
            if (!c->queued) {
                c->queued = true;
                toFlush.push_back(c->id);
            }
        }
        replies_.clear();
        std::vector<ConnectionId> flushing;
        flushing.swap(toFlush);
        for (ConnectionId id : flushing) {
            Conn* c = find(id);
            if (!c) continue;
            c->queued = false;
            c->passBytes = 0;
            if (!c->waitingToWrite) flush(*c);
            else if (c->out.size() - c->outSent > options.maxUnsentBytes) resetAndClose(id);
        }
        for (ConnectionId id : counted)
            if (Conn* c = find(id)) {
                c->passRecords = 0;
                c->full = false;
            }
        counted.clear();
        std::vector<ConnectionId> resuming;
        resuming.swap(paused);
        for (ConnectionId id : resuming) {
            Conn* c = find(id);
            if (!c || !c->paused) continue;
            c->paused = false;
            c->passBytes = 0;
            if (c->held.empty()) resume(*c);
            else asio::post(io, [this, id] {   // held records belong to the next pass
                if (Conn* k = find(id)) resume(*k);
            });
        }
        std::vector<ConnectionId> closes;
        closes.swap(state.closes);
        for (ConnectionId id : closes) {
            if (Conn* c = find(id)) closeNow(id, c->ending ? c->reason : CloseReason::Closed);
        }
        owner.events_.push(state.events);
        owner.events_.wakeOwed();
        if (state.worked || !state.replies.empty() || !state.closes.empty()) schedulePass();
    }

    // A client that reads nothing would keep a graceful close waiting: it gets a reset.
    void resetAndClose(ConnectionId id) {
        if (Conn* c = find(id)) {
            const linger reset{1, 0};
            ::setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        closeNow(id, CloseReason::Unsent);
    }

    void closeNow(ConnectionId id, CloseReason reason) {
        auto it = conns.find(id);
        if (it == conns.end()) return;
        std::unique_ptr<Conn> c = std::move(it->second);
        conns.erase(it);
        owner.connections_.store(static_cast<int>(conns.size()), std::memory_order_release);
        // Out of the set before the descriptor can be reused.
        if (c->watched != 0) ::epoll_ctl(ready.native_handle(), EPOLL_CTL_DEL, c->fd, nullptr);
        ::close(c->fd);
        c->fd = -1;
        state.events.push_back({Event::Kind::Closed, id, static_cast<int>(reason), 0, {}});
        Pass pass(state);
        guarded([&] { handler.closed(pass, id, reason); });
    }

    // The last pass: what was handled is committed and answered, then every connection closes.
    void shutdown() {
        if (stopping) return;
        refuseTasks();
        runTasks();
        stopping = true;
        if (passScheduled || state.worked) endPass();
        std::error_code ignored;
        acceptor.close(ignored);
        acceptRetry.cancel();
        ready.cancel(ignored);
        std::vector<ConnectionId> ids;
        for (const auto& [id, c] : conns) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (ConnectionId id : ids) closeNow(id, CloseReason::Stopped);
        // Replies queued by closed() have nowhere to go now; commit() sees them all the same.
        if (state.worked) {
            Pass pass(state);
            state.worked = false;
            guarded([&] { handler.commit(pass, state.replies); });
        }
        state.replies.clear();
        owner.events_.push(state.events);
        guarded([&] { handler.stopped(); });
        io.stop();
    }

    void run() {
        threadId.store(std::this_thread::get_id());
        for (;;) {
            try {
                io.run();
                break;
            } catch (...) {
                // A throwing handler is already guarded; anything else: keep serving.
            }
        }
        {
            std::lock_guard lock(endMutex);
            ended = true;
        }
        endCv.notify_all();
    }

    bool waitEnd(std::chrono::milliseconds bound) {
        std::unique_lock lock(endMutex);
        if (bound == std::chrono::milliseconds::max()) {
            endCv.wait(lock, [this] { return ended; });
            return true;
        }
        return endCv.wait_for(lock, bound, [this] { return ended; });
    }
};

Server::Server() = default;

Server::~Server() {
    stop();
    if (impl_) {
        // A thread held past its bound: what it uses goes only once it has ended.
        impl_->waitEnd(std::chrono::milliseconds::max());
        stop();
    }
}

bool Server::start(Handler& handler, const ServerOptions& options) {
    startError_ = {};
    if (!stop()) {
        startError_ = {StartError::Thread, std::make_error_code(std::errc::device_or_resource_busy)};
        return false;
    }
    auto impl = std::make_unique<Impl>(*this, handler, options);
    std::error_code ec;
    const asio::ip::address address = asio::ip::make_address(options.address, ec);
    if (ec) {
        startError_ = {StartError::Bind, ec};
        return false;
    }
    const tcp::endpoint endpoint(address, options.port);
    impl->acceptor.open(endpoint.protocol(), ec);
    if (ec) {
        startError_ = {StartError::Socket, ec};
        return false;
    }
    impl->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    impl->acceptor.bind(endpoint, ec);
    if (ec) {
        startError_ = {StartError::Bind, ec};
        return false;
    }
    impl->acceptor.listen(impl->options.backlog, ec);
    if (!ec) impl->acceptor.non_blocking(true, ec);   // a burst is taken until none waits
    if (ec) {
        startError_ = {StartError::Listen, ec};
        return false;
    }
    const std::uint16_t port = impl->acceptor.local_endpoint(ec).port();
    const int readySet = ::epoll_create1(EPOLL_CLOEXEC);
    if (readySet < 0) {
        startError_ = {StartError::Socket, std::error_code(errno, std::system_category())};
        return false;
    }
    impl->ready.assign(readySet, ec);
    if (ec) {
        ::close(readySet);
        startError_ = {StartError::Socket, ec};
        return false;
    }
    impl->startAccept();
    impl->startLooking();
    try {
        Impl* p = impl.get();
        impl->thread = std::thread([p] { p->run(); });
    } catch (const std::system_error& e) {
        startError_ = {StartError::Thread, e.code()};
        return false;
    }
    impl_ = std::move(impl);
    port_.store(port, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    return true;
}

bool Server::execute(std::function<void(Pass&)> task) {
    if (!impl_ || !task) return false;
    Impl* impl = impl_.get();
    {
        std::lock_guard lock(impl->tasksMutex);
        if (impl->tasksRefused) return false;
        impl->tasks.push_back(std::move(task));
    }
    asio::post(impl->io, [impl] { impl->runTasks(); });
    return true;
}

bool Server::stop(std::chrono::milliseconds bound) {
    if (!impl_) return true;
    Impl* impl = impl_.get();
    impl->refuseTasks();
    if (std::this_thread::get_id() == impl->threadId.load()) {
        // From a handler: the stop happens once this call has returned; the owner joins.
        asio::post(impl->io, [impl] { impl->shutdown(); });
        return true;
    }
    if (!impl->shutdownPosted) {
        impl->shutdownPosted = true;
        asio::post(impl->io, [impl] { impl->shutdown(); });
    }
    running_.store(false, std::memory_order_release);
    if (!impl->waitEnd(bound)) return false;
    if (impl->thread.joinable()) impl->thread.join();
    impl_.reset();
    port_.store(0, std::memory_order_release);
    connections_.store(0, std::memory_order_release);
    return true;
}

bool Server::lingering() const {
    if (!impl_) return false;
    if (!impl_->shutdownPosted) return false;
    std::lock_guard lock(impl_->endMutex);
    return !impl_->ended;
}

} // namespace platform::net
