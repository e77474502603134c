#include "dbmanager/terminals/server.h"

#include "dbmanager/core/globals.h"
#include "dbmanager/terminals/link.h"
#include "platform/forms/services.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace dbm {

namespace {

using platform::net::ConnectionId;
using platform::net::Event;

// Link events travel as the core's notes: the kind in the code, the slot (0-100) in the value's low
// byte, the touch in the next two bits and the count above them.
constexpr int kEventBase = 1000;

Event toEvent(LinkEvent&& e) {
    Event n;
    n.kind = Event::Kind::Note;
    n.code = kEventBase + static_cast<int>(e.kind);
    n.value = static_cast<std::uint64_t>(e.count) << 10 | (static_cast<std::uint64_t>(e.touch) & 3) << 8 |
              static_cast<std::uint64_t>(e.slot & 0xff);
    n.text = std::move(e.text);
    return n;
}

bool fromEvent(Event& n, LinkEvent& e) {
    if (n.kind != Event::Kind::Note || n.code < kEventBase || n.code > kEventBase + static_cast<int>(LinkEvent::Kind::RFReadingLines))
        return false;
    e.kind = static_cast<LinkEvent::Kind>(n.code - kEventBase);
    e.slot = static_cast<int>(n.value & 0xff);
    e.touch = static_cast<Touch>((n.value >> 8) & 3);
    e.count = static_cast<long long>(n.value >> 10);
    e.text = std::move(n.text);
    return true;
}

std::string boundText(std::chrono::milliseconds bound) {
    const long seconds = static_cast<long>((bound.count() + 999) / 1000);
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

} // namespace

// An answer of the network thread that the window's thread waits for, with a bound.
class TerminalServer::Answer {
public:
    void give() {
        {
            std::lock_guard lock(mutex_);
            given_ = true;
        }
        ready_.notify_all();
    }
    bool waitFor(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex_);
        return ready_.wait_for(lock, bound, [this] { return given_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool given_ = false;
};

class TerminalServer::Protocol final : public platform::net::Handler {
public:
    explicit Protocol(TerminalService& s) : service(s) {}

    TerminalService& service;
    SlotTable slots;   // the network thread's while the core runs
    std::atomic<long long> requests{0}, replies{0}, refused{0}, overlong{0}, connections{0};

    struct Adapter final : TerminalPass {
        Adapter(Protocol& p, platform::net::Pass& pass) : p(p), pass(pass) {}
        Protocol& p;
        platform::net::Pass& pass;
        std::size_t SendCommand(int slot, std::string_view reply) override {
            const ConnectionId id = p.slots.at(slot).connection;
            if (!id) return kNotSent;   // a closed slot: not sent, not recorded
            const std::size_t i = pass.reply(id, reply);
            p.sent.push_back({i, slot});
            return i;
        }
        void post(LinkEvent e) override { pass.post(toEvent(std::move(e))); }
    };

    struct Sent {
        std::size_t index;
        int slot;
    };
    std::vector<Sent> sent;   // the pass's replies, for the "Send" panel once they hold

    void connected(platform::net::Pass& pass, ConnectionId id, const std::string& peer) override {
        std::string address;
        std::uint16_t port = 0;
        SplitPeer(peer, address, port);
        const SlotTable::Choice c = slots.choose(address);
        if (!c.slot) {
            // Every slot is held by another terminal: closed at once rather than left pending.
            pass.close(id);
            ++refused;
            pass.post(toEvent({LinkEvent::Kind::Refused, 0, address, 0}));
            return;
        }
        if (c.replaces) {
            // The same terminal again: its old connection goes at once, unanswered replies and
            // all (the terminal has given it up; it would only hold a descriptor while it drained).
            slots.release(c.replaces);
            pass.drop(c.replaces);
            pass.post(toEvent({LinkEvent::Kind::SlotClosed, c.slot, {}, 0}));
        }
        slots.assign(c.slot, id, address, port);
        pass.setTag(id, static_cast<std::uint64_t>(c.slot));   // found per request without a search
        ++connections;
        pass.post(toEvent({LinkEvent::Kind::SlotConnected, c.slot, peer, 0}));
    }

    void record(platform::net::Pass& pass, ConnectionId id, std::string_view record) override {
        const int slot = static_cast<int>(pass.tag(id));
        if (!slot || slots.at(slot).connection != id) return;   // closed meanwhile
        if (!IsWholeRequest(record)) {
            slots.release(id);
            pass.close(id);
            ++overlong;
            pass.post(toEvent({LinkEvent::Kind::Overlong, slot, {}, 0}));
            pass.post(toEvent({LinkEvent::Kind::SlotClosed, slot, {}, 0}));
            Notices().post({UiText(428),
                            "Terminal " + std::to_string(slot) + " sent " + std::to_string(kLineBound) +
                                " bytes without a CR; its connection was closed.",
                            slot});
            return;
        }
        ++requests;
        Adapter a(*this, pass);
        // What the request raises is told with its terminal's slot.
        NoticeSlotScope noticeSlot(slot);
        try {
            service.request(a, slot, record.substr(0, record.size() - 1));
        } catch (const std::exception& e) {
            // The request ends; the server goes on.
            ReportException("DataArrival", "Parse(" + std::to_string(slot) + ")", e, ErrorOrigin::Notice);
        } catch (...) {
            ReportRuntimeError("DataArrival", "Parse(" + std::to_string(slot) + ")", err::Unknown, "Unknown error", ErrorOrigin::Notice);
        }
    }

    void commit(platform::net::Pass& pass, std::vector<platform::net::Reply>& list) override {
        Adapter a(*this, pass);
        try {
            service.commit(a, list);
        } catch (const std::exception& e) {
            ReportException("DataArrival", "commit", e, ErrorOrigin::Notice);
        } catch (...) {
            ReportRuntimeError("DataArrival", "commit", err::Unknown, "Unknown error", ErrorOrigin::Notice);
        }
        // The "Send" panel shows the last reply: one event per pass, however many were sent.
        const Sent* last = nullptr;
        for (const Sent& s : sent) {
            if (s.index >= list.size() || list[s.index].bytes.empty()) continue;
            ++replies;
            last = &s;
        }
        if (last) {
            std::string text = list[last->index].bytes;
            text.pop_back();
            pass.post(toEvent({LinkEvent::Kind::Send, last->slot, std::move(text), 0}));
        }
        sent.clear();
    }

    bool batching() override { return service.batching(); }

    void closed(platform::net::Pass& pass, ConnectionId id, platform::net::CloseReason) override {
        if (const int slot = slots.release(id)) pass.post(toEvent({LinkEvent::Kind::SlotClosed, slot, {}, 0}));
    }

    void stopped() override {
        try {
            service.finished();
        } catch (const std::exception& e) {
            ReportException("DataArrival", "finished", e, ErrorOrigin::Notice);
        } catch (...) {
            ReportRuntimeError("DataArrival", "finished", err::Unknown, "Unknown error", ErrorOrigin::Notice);
        }
        // The thread's end answers every wait for it: what it held went with finished().
        std::vector<std::shared_ptr<Answer>> waiting;
        {
            std::lock_guard lock(endMutex_);
            ended_ = true;
            waiting.swap(waiting_);
        }
        for (auto& a : waiting) a->give();
    }

    // A new run of the network thread.
    void starting() {
        std::lock_guard lock(endMutex_);
        ended_ = false;
        waiting_.clear();
    }
    // `a` is given when the network thread ends (at once when it has).
    void answerAtEnd(const std::shared_ptr<Answer>& a) {
        {
            std::lock_guard lock(endMutex_);
            if (!ended_) {
                waiting_.push_back(a);
                return;
            }
        }
        a->give();
    }

private:
    std::mutex endMutex_;
    bool ended_ = false;
    std::vector<std::shared_ptr<Answer>> waiting_;
};

TerminalServer::TerminalServer(TerminalService& service)
    : service_(service), protocol_(std::make_unique<Protocol>(service)), unsentBound_(kUnsentBound) {}

TerminalServer::~TerminalServer() { core_.stop(releaseBound_); }

bool TerminalServer::listen(ErrorOrigin origin) {
    platform::net::ServerOptions o;
    o.address = address_;
    o.port = static_cast<std::uint16_t>(port_);
    o.maxClients = kTerminalSlots + 28;   // the slots decide; the core only stops a flood
    o.backlog = 128;
    o.recordBound = kLineBound + 1;
    o.framing = [] { return std::make_unique<RequestFraming>(); };
    o.maxUnsentBytes = unsentBound_;
    o.unreadBound = UnreadBound();
    o.maxRecordsPerPass = kRequestsPerPass;
    // A terminal that reads nothing fills the system's buffers first; left at the system's size
    // (megabytes, grown on demand) they would take thousands of answers before the bound above is
    // ever reached, each answered request costing work and memory on both threads.
    o.sendBufferSize = static_cast<int>(unsentBound_);
    o.recordEvents = false;
    if (const std::string fit = platform::net::fitDescriptorLimit(o); !fit.empty())
        ReportAndGoOn("mdiMain", "sckConnectListen", err::Unknown, fit, ErrorOrigin::Notice);
    protocol_->slots.resize(0);
    protocol_->slots.resize(clientCount());
    protocol_->sent.clear();
    protocol_->starting();
    listenError_.clear();
    if (!core_.start(*protocol_, o)) {
        const auto& e = core_.startError();
        listenError_ = e.error ? e.error : std::make_error_code(std::errc::io_error);
        // Said on stderr as well: a program started unattended may have no one to read the notice.
        std::fprintf(stderr, "dataloomcraft: cannot listen on port %d: %s\n", port_, e.error.message().c_str());
        ReportAndGoOn("mdiMain", "sckConnectListen", e.error.value() ? e.error.value() : err::Unknown,
                      "Port " + std::to_string(port_) + ": " + e.error.message(), origin);
        return false;
    }
    localPortPanel_ = UiText(127) + std::to_string(port_);
    return true;
}

bool TerminalServer::Connect(int port, int clientCount, ErrorOrigin origin) {
    if (connected_) return true;
    listenError_.clear();
    const int text = !LocalPortInRange(port) ? 432 : !ClientCountInRange(clientCount) ? 433 : 0;
    if (text) {
        if (origin == ErrorOrigin::Notice || InStartupPhase()) Notices().post({UiText(428), UiText(text)});
        else forms::MsgBox(UiText(text), forms::mb::OKOnly | forms::mb::Exclamation, UiText(428));
        return false;
    }
    port_ = port;
    slots_.assign(static_cast<std::size_t>(clientCount) + 1, SlotView{});
    ++slotsChanged_;
    if (!listen(origin)) {
        slots_.assign(1, SlotView{});
        return false;
    }
    connected_ = true;
    return true;
}

void TerminalServer::resetPanels() {
    receivePanel_.clear();
    sendPanel_.clear();
    localPortPanel_ = UiText(126);
}

void TerminalServer::stopCore() {
    const bool lingered = core_.lingering();
    if (core_.stop(releaseBound_) || lingered) return;
    const bool committing = !service_.abandon();
    ReportAndGoOn("mdiMain", "mnuRFLinkDisconnect_Click", err::Unknown,
                  "The terminal server's network thread did not end within " + boundText(releaseBound_) +
                      (committing ? "; it was committing its last pass, whose answers follow as it ends."
                                  : "; it ends by itself, and answers as failed the writes it still holds."),
                  ErrorOrigin::Notice);
}

// What a stop took from the queue waits in held_ for the next poll; the owner is woken for it as
// for any event, rather than only by the next traffic.
void TerminalServer::holdPolled() {
    std::vector<LinkEvent> last = poll();
    if (last.empty()) return;
    held_.insert(held_.end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
    Event wake;
    wake.kind = Event::Kind::Note;   // no link event: poll() passes over it
    wake.code = 0;
    core_.events().push(std::move(wake));
}

void TerminalServer::Disconnect() {
    stopCore();
    // What the last pass reported still reaches the caller; the link's own state is reset.
    holdPolled();
    connected_ = false;
    slots_.assign(1, SlotView{});
    ++slotsChanged_;
    resetPanels();
}

void TerminalServer::releaseDatabase() {
    // A thread that did not end at Disconnect was told then that the database goes without it.
    if (!core_.running()) return;
    // The release answers, or the thread's end (which releases too); the wait has a bound, so a
    // network thread that hangs cannot hang Close or Exit with it.
    auto answer = std::make_shared<Answer>();
    protocol_->answerAtEnd(answer);
    TerminalService* service = &service_;
    const bool taken = core_.execute([service, answer](platform::net::Pass&) { service->release([answer] { answer->give(); }); });
    const bool answered = answer->waitFor(releaseBound_);
    if (taken && answered) return;
    // Given up before it is said: a pass that has not begun its commit answers its writes as
    // failed, so no "OK" follows the message for work the database did not keep.
    const bool committing = !answered && !service_.abandon();
    ReportAndGoOn("mdiMain", "ReleaseDatabase", err::Unknown,
                  answered ? std::string("The terminal server had stopped on its own; its network thread let go of the "
                                         "database as it ended.")
                  : committing ? "The terminal server's network thread did not let go of the database within " +
                                     boundText(releaseBound_) +
                                     "; it was committing its last pass, whose answers follow as it ends. The database "
                                     "is closed without it."
                               : "The terminal server's network thread did not let go of the database within " +
                                     boundText(releaseBound_) + "; the database is closed without it.",
                  ErrorOrigin::Notice);
}

bool TerminalServer::ChangePort(int port, ErrorOrigin origin) {
    if (!connected_) {
        port_ = port;
        return true;
    }
    if (port == port_) return true;
    stopCore();
    holdPolled();
    for (std::size_t s = 1; s < slots_.size(); ++s) slots_[s] = SlotView{};
    ++slotsChanged_;
    port_ = port;
    if (!listen(origin)) {
        Disconnect();
        return false;
    }
    return true;
}

void TerminalServer::ChangeClientCount(int count) {
    count = std::clamp(count, 0, kTerminalSlots);
    ++slotsChanged_;
    if (!connected_) {
        slots_.assign(static_cast<std::size_t>(count) + 1, SlotView{});
        return;
    }
    slots_.resize(static_cast<std::size_t>(count) + 1);
    Protocol* p = protocol_.get();
    core_.execute([p, count](platform::net::Pass& pass) {
        for (ConnectionId id : p->slots.resize(count)) pass.close(id);
    });
}

int TerminalServer::boundPort() const { return core_.port(); }

const TerminalServer::SlotView& TerminalServer::slot(int n) const {
    static const SlotView none;
    if (n < 1 || n >= static_cast<int>(slots_.size())) return none;
    return slots_[static_cast<std::size_t>(n)];
}

TerminalServer::Counters TerminalServer::counters() const {
    Counters c;
    c.requests = protocol_->requests;
    c.replies = protocol_->replies;
    c.refused = protocol_->refused;
    c.overlong = protocol_->overlong;
    c.connections = protocol_->connections;
    return c;
}

std::vector<LinkEvent> TerminalServer::poll() {
    std::vector<LinkEvent> out;
    out.swap(held_);
    for (Event& n : core_.events().take()) {
        LinkEvent e;
        if (!fromEvent(n, e)) continue;
        const bool mine = e.slot >= 1 && e.slot < static_cast<int>(slots_.size());
        switch (e.kind) {
        case LinkEvent::Kind::SlotConnected: {
            std::uint16_t port = 0;
            std::string address;
            SplitPeer(e.text, address, port);
            e.text = address;
            e.count = port;
            if (mine) {
                slots_[static_cast<std::size_t>(e.slot)] = {true, address, port};
                ++slotsChanged_;
            }
            break;
        }
        case LinkEvent::Kind::SlotClosed:
            if (mine) {
                slots_[static_cast<std::size_t>(e.slot)] = {};
                ++slotsChanged_;
            }
            break;
        case LinkEvent::Kind::Receive:
            if (connected_) receivePanel_ = e.text;
            break;
        case LinkEvent::Kind::Send:
            if (connected_) sendPanel_ = e.text;
            break;
        default: break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

void AppendLine(std::string& packed, std::string_view line) {
    const auto n = static_cast<std::uint32_t>(line.size());
    packed.append(reinterpret_cast<const char*>(&n), 4);
    packed += line;
}

} // namespace dbm
