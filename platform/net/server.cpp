#include "platform/net/server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <malloc.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform::net {

namespace {

using Clock = std::chrono::steady_clock;

// Reads per readiness of one connection before the others get their turn.
constexpr int kReadsPerTurn = 4;
// How often the end of a pass may wait for one more look at the sockets (see endPass).
constexpr int kMaxPassExtensions = 16;
constexpr std::size_t kReadChunk = 64 * 1024;
// Ready descriptors taken per wait.
constexpr int kEventsPerLook = 256;
// Waiting connections taken per turn of the loop.
constexpr int kAcceptsPerTurn = 64;
// Strings of delivered replies kept for the next replies: how many, and up to what size (a pass
// of long replies should not leave its memory taken).
constexpr std::size_t kSpareReplies = 1024;
constexpr std::size_t kSpareReplyBytes = 512;
// Replies whose room a pass's list keeps for the next passes.
constexpr std::size_t kKeptReplies = 16 * 1024;
// Buffers given back by closed connections before the allocator is asked to return its free
// pages (it keeps them otherwise: some 7 MB after a burst of 200 clients, 6 MB after twenty
// terminals that never read were cut off), and how often at most: the trim's cost grows with the
// heap's free chunks (10 to 110 ms), and a wave of closes would otherwise bring it every pass.
constexpr std::size_t kTrimAfterBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kTrimEvery{1000};
// The epoll set's marks for the two descriptors that are not connections (a connection's mark is
// its address).
constexpr std::uint64_t kListenMark = 1;
constexpr std::uint64_t kWakeMark = 2;

std::error_code lastError() { return {errno, std::system_category()}; }

// "a.b.c.d:port" ("::1:port" for IPv6); empty when the peer is gone (reset before it was taken).
std::string peerOf(int fd) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return {};
    char text[INET6_ADDRSTRLEN] = {};
    std::uint16_t port = 0;
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    } else {
        return {};
    }
    return std::string(text) + ":" + std::to_string(port);
}

// Nothing thrown by a handler may end the network thread.
template <class F>
void guarded(F&& f) noexcept {
    try {
        f();
    } catch (...) {
    }
}

// A connection's socket, watched in the server's level-triggered epoll set: reading it again costs
// no system call; only a change of interest (a pause, a wait to write, the end) costs an epoll_ctl.
// Its object outlives its closing until no list of the loop can name it (see Server::Impl::bury).
struct Conn {
    Conn(ConnectionId i, int descriptor, Framer f) : id(i), fd(descriptor), framer(std::move(f)) {}
    ~Conn() {
        if (fd >= 0) ::close(fd);
    }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    ConnectionId id;
    int fd;                       // -1 once closed
    Framer framer;
    std::string out;              // answer bytes the system has not taken yet
    std::size_t outSent = 0;      // of `out`, already sent
    bool waitingToWrite = false;
    bool ending = false;          // no more reading; closed at the end of the pass
    CloseReason reason = CloseReason::Closed;
    // Closed for the handler's part (no record, no reply), but answers queued before its end still
    // wait for the system: closed once they have gone out and its client has ended.
    bool draining = false;
    bool clientEnded = false;     // draining: its end of stream is read
    bool shut = false;            // draining: every answer is in the system's hands, its sending side shut
    Clock::time_point drainedAt;  // when its draining began
    // Whether its client reads: its system's window was seen closed (its buffer full) with its right
    // edge at `closedEdge`, and later seen beyond it, which only a read can do (see lookWindow).
    bool windowClosed = false;
    std::uint64_t closedEdge = 0;
    bool reads = false;
    Clock::time_point readAt;     // when its window was last seen opened again
    // Connections that hold a descriptor but no place (ended, draining, dropped), in the order they
    // left their places, the oldest first (see Pass::State::linger).
    Conn* olderLingering = nullptr;
    Conn* newerLingering = nullptr;
    bool lingering = false;       // on that list
    bool holdsPlace = false;      // counts against maxClients: open, and not ended by anyone
    bool dropped = false;         // the handler's drop: closed at the end of the pass, not drained
    bool queued = false;          // on the pass's list of connections to flush
    std::size_t passBytes = 0;    // reply bytes queued for it in this pass
    std::size_t passReplies = 0;  // replies queued for it in this pass, whoever queued them
    std::size_t passRecords = 0;  // records handed in this pass
    std::string held;             // read, not yet handed in: waits for the next pass
    bool full = false;            // the pass's bound of records is reached
    bool paused = false;          // reading waits for the end of the pass
    bool stalled = false;         // past maxUnsentBytes: reading waits until the client takes answers
    bool reading = true;          // wants EPOLLIN
    std::uint32_t watched = 0;    // the events the epoll set holds for it (0: not in the set)
    // Whether its answers are read: bytes handed to the system, of them the ones the client was
    // last seen to have taken, and when it last took any (or had nothing waiting).
    std::uint64_t sent = 0;
    std::uint64_t taken = 0;
    Clock::time_point takenAt;
    std::uint64_t tag = 0;        // the handler's (Pass::setTag)
};

using ConnMap = std::unordered_map<ConnectionId, std::unique_ptr<Conn>>;

} // namespace

std::chrono::milliseconds unreadBoundFromEnvironment(const char* variable) {
    const std::chrono::milliseconds bound = ServerOptions{}.unreadBound;
    const char* env = std::getenv(variable);
    long long ms = 0;
    if (!env || std::from_chars(env, env + std::strlen(env), ms).ec != std::errc() || ms < 1 || ms >= bound.count()) return bound;
    return std::chrono::milliseconds(ms);
}

std::string fitDescriptorLimit(ServerOptions& options, int spare) {
    const long long places = std::max(options.maxClients, 1);
    const long long lingering = options.maxLingering < 1 ? places : options.maxLingering;
    long long held = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++held;
        ::closedir(d);
        --held;   // the directory's own
    } else {
        held = 64;   // not known: what a program usually holds
    }
    // The listening socket, the epoll set, the wake and a client refused while every place is taken.
    const long long fixed = held + 4 + std::max(spare, 0);
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    const auto fits = [](rlim_t bound, long long need) { return bound == RLIM_INFINITY || static_cast<long long>(bound) >= need; };
    const long long need = fixed + places + lingering;
    if (fits(limit.rlim_cur, need)) return {};
    rlimit raised = limit;
    raised.rlim_cur = fits(limit.rlim_max, need) ? static_cast<rlim_t>(need) : limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    if (fits(limit.rlim_cur, need)) return {};
    const long long room = static_cast<long long>(limit.rlim_cur) - fixed - places;
    options.maxLingering = static_cast<int>(std::clamp(room, 1LL, lingering));
    std::string text = "the descriptor limit of " + std::to_string(limit.rlim_cur) + " holds ";
    if (room < 1) text += "fewer than " + std::to_string(places) + " clients: some may not be served";
    else text += std::to_string(places) + " clients and " + std::to_string(options.maxLingering) + " ending connections, not " +
                 std::to_string(lingering) + ": clients that end may lose answers they have not read";
    // Said once, however often the server starts with the same bounds.
    static std::mutex saidMutex;
    static std::string said;
    std::lock_guard lock(saidMutex);
    if (text == said) return {};
    said = text;
    return text;
}

struct Pass::State {
    std::vector<Reply> replies;
    std::vector<Conn*> replyConns;   // the connection of each reply; null: closed when it was queued
    std::vector<Event> events;
    std::vector<ConnectionId> closes;
    std::vector<std::string> spare;   // the strings of delivered replies, their capacity kept
    bool worked = false;   // records handled or replies queued: commit() is due
    Conn* current = nullptr;   // the connection whose record is being handled
    const ConnMap* conns = nullptr;
    // Connections that count against maxClients. A connection leaves its place as soon as it is
    // ended (by its client or the handler), before its close, so that a client coming back at once
    // finds it free.
    int places = 0;
    // Connections on the lingering list: they count against maxLingering from the moment they leave
    // their places, so that places and lingering ones together never hold more descriptors than
    // the two bounds (the server applies the bound before its next accept; see boundLingering).
    Conn* oldestLingering = nullptr;
    Conn* newestLingering = nullptr;
    int lingeringCount = 0;

    void leavePlace(Conn& c) {
        if (!c.holdsPlace) return;
        c.holdsPlace = false;
        --places;
    }

    // `c` is ended but still holds its descriptor: it leaves its place for the lingering list.
    void linger(Conn& c) {
        leavePlace(c);
        if (c.lingering || c.fd < 0) return;
        c.olderLingering = newestLingering;
        c.newerLingering = nullptr;
        (newestLingering ? newestLingering->newerLingering : oldestLingering) = &c;
        newestLingering = &c;
        c.lingering = true;
        ++lingeringCount;
    }

    void unlinger(Conn& c) {
        if (!c.lingering) return;
        c.lingering = false;
        (c.olderLingering ? c.olderLingering->newerLingering : oldestLingering) = c.newerLingering;
        (c.newerLingering ? c.newerLingering->olderLingering : newestLingering) = c.olderLingering;
        c.olderLingering = c.newerLingering = nullptr;
        --lingeringCount;
    }

    // The open connection `id`: the one at hand without a search.
    Conn* open(ConnectionId id) const {
        if (current && current->id == id) return current->fd >= 0 ? current : nullptr;
        const auto it = conns->find(id);
        return it == conns->end() || it->second->draining ? nullptr : it->second.get();
    }
};

std::size_t Pass::reply(ConnectionId connection, std::string_view bytes) {
    State& s = state_;
    Conn* c = s.open(connection);
    std::string text;
    if (!s.spare.empty()) {
        text.swap(s.spare.back());
        s.spare.pop_back();
    }
    text.clear();   // the room of a delivered reply, never the bytes' own
    text.append(bytes);
    s.replies.push_back({connection, std::move(text)});
    s.replyConns.push_back(c);
    if (c) ++c->passReplies;
    s.worked = true;
    return s.replies.size() - 1;
}

void Pass::close(ConnectionId connection) {
    state_.closes.push_back(connection);
    if (Conn* c = state_.open(connection)) state_.linger(*c);
}

void Pass::drop(ConnectionId connection) {
    const auto it = state_.conns->find(connection);
    if (it == state_.conns->end() || it->second->fd < 0) return;
    Conn& c = *it->second;
    c.dropped = true;
    state_.linger(c);
    state_.closes.push_back(connection);
}

void Pass::post(Event event) { state_.events.push_back(std::move(event)); }

void Pass::setTag(ConnectionId connection, std::uint64_t tag) {
    if (Conn* c = state_.open(connection)) c->tag = tag;
}

std::uint64_t Pass::tag(ConnectionId connection) const {
    const Conn* c = state_.open(connection);
    return c ? c->tag : 0;
}

// One thread, one epoll set: the listening socket, every connection and the owner's wake are
// waited for in one epoll_wait per turn of the loop, whose timeout is the nearest timer.
struct Server::Impl {
    Impl(Server& o, Handler& h, const ServerOptions& opts) : owner(o), handler(h), options(opts), buffer(kReadChunk) {
        if (options.maxClients < 1) options.maxClients = 1;
        if (options.backlog < 1) options.backlog = options.maxClients + 1;
        if (options.maxLingering < 1) options.maxLingering = options.maxClients;
        // A client is looked at ten times within the shorter bound, at most once a second.
        const auto shorter = options.unreadBound.count() <= 0 ? options.endBound
                             : options.endBound.count() <= 0 ? options.unreadBound
                                                              : std::min(options.unreadBound, options.endBound);
        readCheckEvery = std::clamp(shorter / 10, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
        state.conns = &conns;
    }
    ~Impl() {
        conns.clear();
        graves.clear();
        oldGraves.clear();
        if (listenFd >= 0) ::close(listenFd);
        if (wakeFd >= 0) ::close(wakeFd);
        if (ep >= 0) ::close(ep);
    }

    Server& owner;
    Handler& handler;
    ServerOptions options;
    int ep = -1;
    int listenFd = -1;
    int wakeFd = -1;
    bool listenWatched = false;
    std::array<epoll_event, kEventsPerLook> readyEvents{};
    std::thread thread;
    std::atomic<std::thread::id> threadId{};
    ConnMap conns;
    // Closed connections, kept while a list of the loop may still name them: the ones closed in a
    // pass go at the end of the next (a turn's events, the pass's lists, the replies queued for
    // the next pass and the held records' turn are all done with them by then).
    std::vector<std::unique_ptr<Conn>> graves, oldGraves;
    // The thread's end, which a bounded stop waits for.
    std::mutex endMutex;
    std::condition_variable endCv;
    bool ended = false;
    bool shutdownPosted = false;   // owner's thread only
    ConnectionId nextId = 1;
    std::vector<char> buffer;
    Pass::State state;
    std::vector<Conn*> toFlush, flushing;
    std::vector<Conn*> paused, resuming;
    // Paused with records held: their turn comes in the next pass.
    std::vector<Conn*> heldNext, heldNow;
    std::vector<Conn*> counted;      // connections with records in this pass
    std::vector<Reply> replies_;     // the pass's replies being delivered
    std::vector<Conn*> replyConns_;
    std::vector<ConnectionId> closing;
    bool passScheduled = false;
    std::size_t releasedBytes = 0;   // buffers of closed connections since the allocator's last trim
    bool trimOwed = false;
    Clock::time_point trimmedAt{};
    int readsThisLook = 0;      // readiness handled in this turn
    int passExtensions = 0;
    bool stopping = false;
    bool done = false;
    std::atomic<bool> stopAsked{false};
    // Timers, on the loop's clock: taken when due, at the end of a turn.
    Clock::time_point acceptRetryAt{};
    bool acceptRetrying = false;
    Clock::time_point readCheckAt{};
    std::chrono::milliseconds readCheckEvery{1000};
    bool checking = false;
    std::vector<Conn*> unread;
    // Lingering connections past their bound, ranked for the push-out (see boundLingering).
    struct Candidate {
        int rank;
        Clock::time_point takenAt;
        int order;
        Conn* conn;
    };
    std::vector<Candidate> candidates;
    // Tasks handed over by execute(), run in order; `tasks` is guarded by the owner's tasksMutex_.
    // Once the stop is asked for, no task is taken: the ones taken before run in the last pass,
    // so none is left neither run nor destroyed.
    std::vector<std::function<void(Pass&)>> tasks, taskBatch;
    bool tasksRefused = false;   // under the owner's tasksMutex_

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void refuseTasks() {
        std::lock_guard lock(owner.tasksMutex_);
        tasksRefused = true;
        if (owner.taking_ == this) owner.taking_ = nullptr;
    }

    void runTasks() {
        {
            std::lock_guard lock(owner.tasksMutex_);
            taskBatch.swap(tasks);
        }
        for (auto& task : taskBatch) {
            schedulePass();
            Pass pass(state);
            guarded([&] { task(pass); });
        }
        taskBatch.clear();
    }

    Conn* find(ConnectionId id) const {
        auto it = conns.find(id);
        return it == conns.end() ? nullptr : it->second.get();
    }

    // The end of the pass comes after every readiness there is now (see the loop).
    void schedulePass() {
        if (passScheduled) return;
        passScheduled = true;
        passExtensions = 0;
    }

    bool closeRequested(ConnectionId id) const {
        return !state.closes.empty() && std::find(state.closes.begin(), state.closes.end(), id) != state.closes.end();
    }

    // ---- the loop ----

    void run() {
        threadId.store(std::this_thread::get_id());
        while (!done) {
            try {
                turn();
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

    int timeoutMs(Clock::time_point now) const {
        if (passScheduled || !heldNext.empty()) return 0;
        Clock::time_point next = Clock::time_point::max();
        if (acceptRetrying) next = acceptRetryAt;
        if (checking) next = std::min(next, readCheckAt);
        if (trimOwed) next = std::min(next, trimmedAt + kTrimEvery);
        if (next == Clock::time_point::max()) return -1;
        if (next <= now) return 0;
        // Rounded up: a wait that ends a little early would only turn the loop once more.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        return static_cast<int>(std::min<long long>(ms, 60 * 1000));
    }

    void turn() {
        // Records held by the last pass are the first of this one.
        if (!heldNext.empty()) {
            heldNow.swap(heldNext);
            for (Conn* c : heldNow)
                if (c->fd >= 0 && !c->paused && !c->stalled) resume(*c);
            heldNow.clear();
        }
        readsThisLook = 0;
        const int n = ::epoll_wait(ep, readyEvents.data(), kEventsPerLook, timeoutMs(Clock::now()));
        for (int i = 0; i < n; ++i) {
            const std::uint32_t events = readyEvents[static_cast<std::size_t>(i)].events;
            const std::uint64_t mark = readyEvents[static_cast<std::size_t>(i)].data.u64;
            if (mark == kListenMark) {
                acceptBurst();
            } else if (mark == kWakeMark) {
                std::uint64_t count = 0;
                [[maybe_unused]] ssize_t r = ::read(wakeFd, &count, sizeof count);
                runTasks();
            } else {
                Conn& c = *reinterpret_cast<Conn*>(static_cast<std::uintptr_t>(mark));
                if (c.fd < 0) continue;   // closed earlier in this turn: not read again
                if (c.waitingToWrite && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
                    writable(c);
                    if (c.fd < 0) continue;
                }
                if (c.reading && (events & (EPOLLIN | EPOLLERR | EPOLLHUP))) {
                    if (c.draining) discard(c);
                    else readable(c);
                }
            }
        }
        if (stopAsked.load(std::memory_order_acquire)) {
            shutdown();
            return;
        }
        const Clock::time_point now = (acceptRetrying || checking || trimOwed) ? Clock::now() : Clock::time_point{};
        if (acceptRetrying && now >= acceptRetryAt) {
            acceptRetrying = false;
            watchListener(true);
        }
        if (checking && now >= readCheckAt) {
            checking = false;
            checkUnread(now);
            if (!conns.empty()) startReadCheck(now);
        }
        if (trimOwed && now >= trimmedAt + kTrimEvery) trim(now);
        boundLingering();
        if (passScheduled) endPassOrExtend();
    }

    // A pass is what the sockets have ready now. Records keep arriving while a look is handled
    // (the answers of the last pass bring the next requests), so while the last look brought
    // records, the end of the pass waits behind one more (a look that finds nothing costs one
    // epoll_wait with no timeout): many terminals then share one commit. A pass with nothing to
    // commit (the handler says so) ends at once: waiting would only hold its answers back.
    void endPassOrExtend() {
        if (!stopping && readsThisLook > 0 && passExtensions < kMaxPassExtensions) {
            bool batching = true;
            guarded([&] { batching = handler.batching(); });
            if (batching) {
                ++passExtensions;
                return;
            }
        }
        endPass();
    }

    // ---- accepting ----

    void watchListener(bool on) {
        if (on == listenWatched || listenFd < 0) return;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kListenMark;
        if (::epoll_ctl(ep, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd, &ev) == 0) listenWatched = on;
    }

    // Every waiting connection, up to a bound: one per turn of the loop would keep each terminal's
    // first answer waiting behind a pass for every one before it.
    void acceptBurst() {
        if (stopping) return;
        schedulePass();
        for (int k = 0; k < kAcceptsPerTurn && !stopping; ++k) {
            // The connections ended since the last accept count now: a new descriptor never takes
            // the server past its places and its lingering bound.
            boundLingering();
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0) {
                take(fd);
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            acceptFailed(lastError());
            return;
        }
    }

    void acceptFailed(const std::error_code& ec) {
        state.events.push_back({Event::Kind::Error, 0, static_cast<int>(Failure::Accept),
                                static_cast<std::uint64_t>(ec.value()), ec.message()});
        // Out of descriptors, say: try again a little later rather than spin.
        watchListener(false);
        acceptRetrying = true;
        acceptRetryAt = Clock::now() + std::chrono::milliseconds(50);
    }

    // A new connection: refused when the server is full, else read at once.
    void take(int fd) {
        std::string peer = peerOf(fd);
        if (peer.empty()) {
            // Reset by its peer before it was taken: nobody to serve, and no slot or name to give it.
            ::close(fd);
            return;
        }
        // Connections that linger, or that were ended in this pass, hold no place.
        if (state.places >= options.maxClients) {
            ::close(fd);
            state.events.push_back({Event::Kind::Refused, 0, 0, 0, std::move(peer)});
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (options.sendBufferSize > 0)
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &options.sendBufferSize, sizeof options.sendBufferSize);
        const ConnectionId id = nextId++;
        startReadCheck(Clock::now());
        Framer framer = options.framing ? Framer(options.framing(), options.recordBound)
                                        : Framer(options.delimiter, options.recordBound);
        auto conn = std::make_unique<Conn>(id, fd, std::move(framer));
        Conn& c = *conn;
        c.takenAt = Clock::now();
        c.holdsPlace = true;
        ++state.places;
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
        ev.data.u64 = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&c));
        // Out of the set rather than with no events, which would still report a hang-up on and on.
        const int op = want == 0 ? EPOLL_CTL_DEL : c.watched == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD;
        if (::epoll_ctl(ep, op, c.fd, &ev) != 0) return false;
        c.watched = want;
        return true;
    }

    void stopReading(Conn& c) {
        c.reading = false;
        watch(c);   // leaving the set fails only for a descriptor it does not hold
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
        state.current = &c;
        c.framer.feed(bytes, [&](std::string_view record) {
            if (options.recordEvents)
                state.events.push_back({Event::Kind::Record, id, 0, static_cast<std::uint64_t>(record.size()), {}});
            state.worked = true;
            if (c.passRecords++ == 0) counted.push_back(&c);
            const std::size_t before = state.replies.size();
            guarded([&] { handler.record(pass, id, record); });
            for (std::size_t i = before; i < state.replies.size(); ++i)
                if (state.replyConns[i] == &c) c.passBytes += state.replies[i].bytes.size();
            if (closeRequested(id)) return false;
            c.full = options.maxRecordsPerPass > 0 && c.passRecords >= options.maxRecordsPerPass;
            return !mustWait(c);
        }, &used);
        state.current = nullptr;
        if (closeRequested(id)) return false;
        if (used < bytes.size()) c.held.assign(bytes.substr(used));
        return true;
    }

    // No more records from `c` in this pass: its bound of records is reached, or it has more
    // answers waiting than a client may leave unread (they are offered to it at the end of the
    // pass, and its records wait until it has taken enough of them).
    bool mustWait(const Conn& c) const {
        return c.full || c.passBytes + (c.out.size() - c.outSent) > options.maxUnsentBytes;
    }

    void pause(Conn& c) {
        c.paused = true;
        paused.push_back(&c);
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
            const bool goOn = feed(c, held);
            if (c.held.empty()) {
                held.clear();
                c.held.swap(held);   // keeps the capacity
            }
            if (!goOn) return;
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

    // Replies of this pass still go out; then the connection is closed (see drain).
    void endReading(Conn& c, CloseReason reason) {
        state.linger(c);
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
                c.sent += static_cast<std::uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            const int error = n < 0 ? errno : EPIPE;
            state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Send),
                                    static_cast<std::uint64_t>(error), std::system_category().message(error)});
            closeNow(c, CloseReason::SendError);
            return;
        }
        if (c.outSent == c.out.size()) {
            c.out.clear();
            c.outSent = 0;
            if (c.draining) answered(c);
            else if (c.stalled) unstall(c);
            return;
        }
        c.out.erase(0, c.outSent);
        c.outSent = 0;
        if (!c.waitingToWrite) {
            c.waitingToWrite = true;
            lookWindow(c, Clock::now());
            if (!watch(c)) {
                const int error = errno;
                state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Send),
                                        static_cast<std::uint64_t>(error), std::system_category().message(error)});
                closeNow(c, CloseReason::SendError);
                return;
            }
        }
        if (c.stalled && c.out.size() <= options.maxUnsentBytes) unstall(c);
    }

    // A connection whose records waited for its client to take answers reads on in the next turn.
    void unstall(Conn& c) {
        c.stalled = false;
        heldNext.push_back(&c);
    }

    // The system takes bytes again (or the connection failed, which the send will tell).
    void writable(Conn& c) {
        c.waitingToWrite = false;
        watch(c);   // fewer events for a descriptor the set holds: cannot fail
        schedulePass();
        lookWindow(c, Clock::now());
        flush(c);
    }

    // ---- the end of a pass ----

    void endPass() {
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
        replyConns_.swap(state.replyConns);
        for (std::size_t i = 0; i < replies_.size(); ++i) {
            Conn* c = replyConns_[i];
            std::string& bytes = replies_[i].bytes;
            if (c) c->passReplies = 0;
            if (c && c->fd >= 0) {
                c->out.append(bytes);
                if (!c->queued) {
                    c->queued = true;
                    toFlush.push_back(c);
                }
            }
            if (state.spare.size() < kSpareReplies && bytes.capacity() <= kSpareReplyBytes) {
                bytes.clear();
                state.spare.push_back(std::move(bytes));
            }
        }
        replies_.clear();
        replyConns_.clear();
        if (replies_.capacity() > kKeptReplies) trimReplies();
        flushing.swap(toFlush);
        for (Conn* c : flushing) {
            c->queued = false;
            if (c->fd < 0) continue;
            c->passBytes = 0;
            if (!c->waitingToWrite) flush(*c);
        }
        flushing.clear();
        for (Conn* c : counted) {
            c->passRecords = 0;
            c->full = false;
        }
        counted.clear();
        resuming.swap(paused);
        for (Conn* c : resuming) {
            if (c->fd < 0 || !c->paused) continue;
            c->paused = false;
            c->passBytes = 0;
            if (c->out.size() - c->outSent > options.maxUnsentBytes) c->stalled = true;   // see flush
            else if (c->held.empty()) resume(*c);
            else heldNext.push_back(c);   // held records belong to the next pass
        }
        resuming.clear();
        closing.swap(state.closes);
        for (ConnectionId id : closing) {
            Conn* c = find(id);
            if (!c) continue;
            // Given up by its client (it came back on another connection): nobody waits for its
            // answers, so it neither drains nor lingers.
            if (c->dropped) {
                closeNow(*c, CloseReason::Closed);
                continue;
            }
            if (c->draining) continue;
            const CloseReason reason = c->ending ? c->reason : CloseReason::Closed;
            // A client that ended its sending (or one the handler closed) still reads: what it was
            // answered goes out first. A reset or a failed read has nobody left to read it.
            if (reason == CloseReason::Peer || reason == CloseReason::Closed) drain(*c, reason);
            else closeNow(*c, reason);
        }
        closing.clear();
        boundLingering();   // closed() may have ended more
        owner.events_.push(state.events);
        owner.events_.wakeOwed();
        oldGraves.clear();
        oldGraves.swap(graves);
        if (releasedBytes >= kTrimAfterBytes) {
            trimOwed = true;
            const Clock::time_point now = Clock::now();
            if (now >= trimmedAt + kTrimEvery) trim(now);
        }
        if (state.worked || !state.replies.empty() || !state.closes.empty()) schedulePass();
    }

    void trim(Clock::time_point now) {
        trimOwed = false;
        releasedBytes = 0;
        trimmedAt = now;
        ::malloc_trim(0);
    }

    // A pass of a burst does not keep its lists' memory (the pass's own lists come here by swap).
    void trimReplies() {
        std::vector<Reply>().swap(replies_);
        std::vector<Conn*>().swap(replyConns_);
    }

    // ---- clients that leave their answers unread ----

    // Past the bound on unsent bytes the server takes no more records from a client, so a client
    // that never reads may get few answers; once the system's buffers hold them all, only the
    // system knows that they are not taken. So the answers a client's system has not yet
    // acknowledged are looked at now and then: a connection whose count of them has not gone
    // down for the bound is closed, wherever its answers wait. A client that reads acknowledges
    // at once; so does one with room left in its receive buffer.
    void startReadCheck(Clock::time_point now) {
        if (checking || stopping || (options.unreadBound.count() <= 0 && options.endBound.count() <= 0)) return;
        checking = true;
        readCheckAt = now + readCheckEvery;
    }

    // Answer bytes the client's system has not acknowledged (-1: unknown). The system counts the
    // end of the stream sent after the answers as one byte more, which a client acknowledges only
    // after a delay: it is left out.
    static int unacknowledged(const Conn& c) {
        int queued = 0;
        if (::ioctl(c.fd, SIOCOUTQ, &queued) != 0 || queued < 0) return -1;
        return c.shut && queued > 0 ? queued - 1 : queued;
    }

    // A draining connection is also cut once its client has taken no answer for endBound since its
    // draining began: with every answer taken (a client that does not end), a plain close.
    void checkUnread(Clock::time_point now) {
        unread.clear();
        const bool unreadBounded = options.unreadBound.count() > 0;
        const bool endBounded = options.endBound.count() > 0;
        const auto endIdle = [&](const Conn& c) { return endBounded && now - std::max(c.takenAt, c.drainedAt) >= options.endBound; };
        for (const auto& [id, conn] : conns) {
            Conn& c = *conn;
            if (!c.draining && !unreadBounded) continue;
            const bool waiting = c.outSent < c.out.size();
            if (c.taken == c.sent && !waiting) {
                // Nothing was waiting when last seen: no system call.
                if (!c.draining) c.takenAt = now;
                else if (endIdle(c)) unread.push_back(&c);
                continue;
            }
            const int queued = std::max(0, unacknowledged(c));
            const std::uint64_t taken = c.sent - std::min<std::uint64_t>(c.sent, static_cast<std::uint64_t>(queued));
            if (taken != c.taken || (queued == 0 && !waiting && !c.draining)) {
                c.taken = taken;
                c.takenAt = now;
            } else if ((unreadBounded && (queued > 0 || waiting) && now - c.takenAt >= options.unreadBound) ||
                       (c.draining && endIdle(c))) {
                unread.push_back(&c);
            }
        }
        if (unread.empty()) return;
        schedulePass();
        for (Conn* c : unread) {
            if (c->draining && c->taken == c->sent && c->outSent == c->out.size()) closeNow(*c, c->reason);
            else resetAndClose(*c);
        }
        unread.clear();
    }

    // Closed for the handler now, for the client once the system has taken its waiting answers and
    // the client has ended (see answered). A connection never answered has nothing to lose: it
    // closes at once.
    void drain(Conn& c, CloseReason reason) {
        if (c.sent == 0 && c.outSent == c.out.size()) {
            closeNow(c, reason);
            return;
        }
        state.linger(c);
        c.draining = true;
        c.ending = true;
        c.reason = reason;
        c.paused = c.stalled = false;
        c.drainedAt = Clock::now();
        std::string().swap(c.held);
        c.framer.reset();
        // What its client still sends is read and thrown away until its end of stream (read already
        // when the client's end is what closes it).
        c.clientEnded = reason == CloseReason::Peer;
        c.reading = !c.clientEnded;
        if (!watch(c)) c.reading = false;   // not read: endBound closes it
        startReadCheck(c.drainedAt);
        lookWindow(c, c.drainedAt);
        if (c.outSent == c.out.size()) answered(c);
    }

    // What the client of `c` has taken of its answers, as its system has acknowledged them; a change
    // counts as an answer taken now. False when that is unknown.
    bool lookTaken(Conn& c, Clock::time_point now) {
        const int queued = unacknowledged(c);
        if (queued < 0) return false;
        const std::uint64_t taken = c.sent - std::min<std::uint64_t>(c.sent, static_cast<std::uint64_t>(queued));
        if (taken != c.taken) {
            c.taken = taken;
            c.takenAt = now;
        }
        return true;
    }

    // Lingering connections hold descriptors but no place: past maxLingering one goes, as its end
    // bound would have closed it (a reset when its client has not taken all its answers). First the
    // ones that lose nothing by it; then those whose clients show no sign of reading, the one that
    // has gone longest without taking a byte first; a client that reads goes last, the one whose
    // reading was seen longest ago first. Called where no handler or framer is at work: before each
    // accept (so that descriptors never pass the two bounds) and at the end of a turn and a pass.
    void boundLingering() {
        const int over = state.lingeringCount - options.maxLingering;
        if (over <= 0) return;
        const Clock::time_point now = Clock::now();
        candidates.clear();
        int order = 0;
        for (Conn* c = state.oldestLingering; c; c = c->newerLingering) {
            const int rank = lingeringRank(*c, now);
            candidates.push_back({rank, rank == 2 ? c->readAt : c->takenAt, order++, c});
            // The oldest that loses nothing: no other can come before it.
            if (rank == 0 && over == 1) break;
        }
        const auto first = [](const Candidate& a, const Candidate& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            if (a.rank != 0 && a.takenAt != b.takenAt) return a.takenAt < b.takenAt;
            return a.order < b.order;
        };
        const auto end = candidates.begin() + std::min<std::ptrdiff_t>(over, static_cast<std::ptrdiff_t>(candidates.size()));
        std::partial_sort(candidates.begin(), end, candidates.end(), first);
        for (auto it = candidates.begin(); it != end; ++it)
            if (it->conn->fd >= 0) endLingering(*it->conn);   // a handler's closed() may have closed it
        candidates.clear();
    }

    // Ended by a failure (its answers cannot reach its client), not by its client or the handler.
    static bool failed(const Conn& c) {
        return c.ending && c.reason != CloseReason::Peer && c.reason != CloseReason::Closed;
    }

    // 0: closing it loses nothing (dropped, failed, or every answer taken and acknowledged);
    // 1: answers untaken, and no sign that its client reads; 2: a client that reads.
    int lingeringRank(Conn& c, Clock::time_point now) {
        if (c.dropped || failed(c)) return 0;
        const bool known = lookTaken(c, now);
        const bool waiting = c.outSent < c.out.size() || c.passReplies > 0;
        if (known && c.taken == c.sent && !waiting) return 0;
        if (c.taken == c.sent && c.outSent == c.out.size()) c.takenAt = now;   // nothing to take yet
        lookWindow(c, now);
        return c.reads ? 2 : 1;
    }

    // The window the client's system offers tells a client that reads from one whose system only
    // buffers: an acknowledgement that arrives late, or a window that grows while data arrives,
    // never moves the window's right edge once it has closed; only the client's reading does.
    void lookWindow(Conn& c, Clock::time_point now) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (::getsockopt(c.fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
            length < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
            return;
        const std::uint64_t edge = info.tcpi_bytes_acked + info.tcpi_snd_wnd;
        if (c.windowClosed && edge > c.closedEdge) {
            c.reads = true;
            c.readAt = now;
            c.windowClosed = false;
        }
        if (info.tcpi_snd_wnd == 0) {
            c.windowClosed = true;
            c.closedEdge = edge;
        }
    }

    void endLingering(Conn& c) {
        schedulePass();
        if (c.dropped) closeNow(c, CloseReason::Closed);
        else if (failed(c)) closeNow(c, c.reason);
        else if (c.passReplies == 0 && unacknowledged(c) == 0 && c.outSent == c.out.size()) closeNow(c, c.reason);
        else resetAndClose(c);
    }

    // Every answer of a draining connection is in the system's hands. A client that has ended gets
    // them, then the end of the stream: all it sent is read, so the close is no reset. One that
    // has not is told the end now and read until its own.
    void answered(Conn& c) {
        if (c.clientEnded) {
            closeNow(c, c.reason);
            return;
        }
        if (c.shut) return;
        c.shut = true;
        ::shutdown(c.fd, SHUT_WR);
    }

    // Reads a draining connection and throws the bytes away; its end of stream closes it once its
    // answers are in the system's hands.
    void discard(Conn& c) {
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                if (static_cast<std::size_t>(n) < buffer.size()) return;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            schedulePass();   // the close is told in a pass
            if (n == 0) {
                c.clientEnded = true;
                stopReading(c);
                if (c.outSent == c.out.size()) closeNow(c, c.reason);
                return;
            }
            // A reset or a failed read: nobody is left to take the answers.
            const int error = errno;
            if (error != ECONNRESET)
                state.events.push_back({Event::Kind::Error, c.id, static_cast<int>(Failure::Receive),
                                        static_cast<std::uint64_t>(error), std::system_category().message(error)});
            closeNow(c, error == ECONNRESET ? CloseReason::Reset : CloseReason::ReceiveError);
            return;
        }
    }

    // A client that reads nothing would keep a graceful close waiting: it gets a reset.
    void resetAndClose(Conn& c) {
        const linger reset{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        closeNow(c, CloseReason::Unsent);
    }

    void closeNow(Conn& c, CloseReason reason) {
        if (c.fd < 0) return;
        const ConnectionId id = c.id;
        state.leavePlace(c);
        state.unlinger(c);
        auto it = conns.find(id);
        graves.push_back(std::move(it->second));
        conns.erase(it);
        owner.connections_.store(static_cast<int>(conns.size()), std::memory_order_release);
        // Out of the set before the descriptor can be reused.
        if (c.watched != 0) ::epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
        c.watched = 0;
        ::close(c.fd);
        c.fd = -1;
        // Its records held for the next pass are dropped; its buffers go now, not with the object.
        releasedBytes += c.held.capacity() + c.out.capacity();
        std::string().swap(c.held);
        std::string().swap(c.out);
        c.outSent = 0;
        c.framer.reset();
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
        if (listenFd >= 0) {
            watchListener(false);
            ::close(listenFd);
            listenFd = -1;
        }
        acceptRetrying = false;
        checking = false;
        std::vector<ConnectionId> ids;
        for (const auto& [id, c] : conns) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (ConnectionId id : ids)
            if (Conn* c = find(id)) closeNow(*c, CloseReason::Stopped);
        // Replies queued by closed() have nowhere to go now; commit() sees them all the same.
        if (state.worked) {
            Pass pass(state);
            state.worked = false;
            guarded([&] { handler.commit(pass, state.replies); });
        }
        state.replies.clear();
        state.replyConns.clear();
        owner.events_.push(state.events);
        guarded([&] { handler.stopped(); });
        done = true;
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
    // A lingering thread's stop has already waited its bound: the owner's thread is not held a
    // second time.
    if (lingering() || !stop()) {
        startError_ = {StartError::Thread, std::make_error_code(std::errc::device_or_resource_busy)};
        return false;
    }
    auto impl = std::make_unique<Impl>(*this, handler, options);
    sockaddr_storage address{};
    socklen_t length = 0;
    {
        auto& v4 = reinterpret_cast<sockaddr_in&>(address);
        auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
        if (::inet_pton(AF_INET, options.address.c_str(), &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            v4.sin_port = htons(options.port);
            length = sizeof v4;
        } else if (::inet_pton(AF_INET6, options.address.c_str(), &v6.sin6_addr) == 1) {
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(options.port);
            length = sizeof v6;
        } else {
            startError_ = {StartError::Bind, std::make_error_code(std::errc::invalid_argument)};
            return false;
        }
    }
    impl->listenFd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (impl->listenFd < 0) {
        startError_ = {StartError::Socket, lastError()};
        return false;
    }
    const int one = 1;
    ::setsockopt(impl->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(impl->listenFd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        startError_ = {StartError::Bind, lastError()};
        return false;
    }
    // A burst of connections is taken until none waits: the socket does not block.
    if (::listen(impl->listenFd, impl->options.backlog) != 0) {
        startError_ = {StartError::Listen, lastError()};
        return false;
    }
    sockaddr_storage bound{};
    socklen_t boundLength = sizeof bound;
    std::uint16_t port = 0;
    if (::getsockname(impl->listenFd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0)
        port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(bound).sin6_port
                                                 : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    impl->ep = ::epoll_create1(EPOLL_CLOEXEC);
    impl->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl->ep < 0 || impl->wakeFd < 0) {
        startError_ = {StartError::Socket, lastError()};
        return false;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeMark;
    if (::epoll_ctl(impl->ep, EPOLL_CTL_ADD, impl->wakeFd, &wake) != 0) {
        startError_ = {StartError::Socket, lastError()};
        return false;
    }
    impl->watchListener(true);
    if (!impl->listenWatched) {
        startError_ = {StartError::Socket, lastError()};
        return false;
    }
    // Set before the thread runs: a handler's stop() reads it there.
    impl_ = std::move(impl);
    Impl* p = impl_.get();
    try {
        p->thread = std::thread([p] { p->run(); });
    } catch (const std::system_error& e) {
        startError_ = {StartError::Thread, e.code()};
        impl_.reset();
        return false;
    }
    {
        // Unless a handler has already asked for the stop.
        std::lock_guard lock(tasksMutex_);
        if (!p->tasksRefused) taking_ = p;
    }
    port_.store(port, std::memory_order_release);
    running_.store(true, std::memory_order_release);
    return true;
}

bool Server::execute(std::function<void(Pass&)> task) {
    if (!task) return false;
    // A refused task is destroyed after the lock, in case it owns something that calls back.
    std::lock_guard lock(tasksMutex_);
    if (!taking_) return false;
    taking_->tasks.push_back(std::move(task));
    // Under the lock: the run's wake descriptor lives at least until its tasks are refused.
    taking_->wake();
    return true;
}

bool Server::stop(std::chrono::milliseconds bound) {
    if (!impl_) return true;
    Impl* impl = impl_.get();
    impl->refuseTasks();
    // From a handler the stop happens once this call has returned; the owner joins.
    if (std::this_thread::get_id() == impl->threadId.load()) {
        impl->stopAsked.store(true, std::memory_order_release);
        impl->wake();
        return true;
    }
    if (!impl->shutdownPosted) {
        impl->shutdownPosted = true;
        impl->stopAsked.store(true, std::memory_order_release);
        impl->wake();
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
