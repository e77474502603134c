#pragma once
// The TCP terminal server of DataLoomcraft: the listener on LocalPort, slots 1 to ClientCount, the
// slot choice by address, requests cut at CR and replies back to their slot. It runs on the
// terminal-server core (platform/net): requests are handled on the core's network thread by a
// TerminalService, never on the window's thread; the window's thread owns this object and learns
// the link state, the slots' addresses, the panel texts and what the service reports through
// poll().
//
//   DbmTerminalService service(rfReading);        // or a service of a test's own
//   TerminalServer server(service);
//   if (server.Connect(M().Winsock.LocalPort, M().Winsock.ClientCount)) M().Atf.RFLinkWasConnected = 1;
//   ... on server.wakeFd() readable (or a timer): for (auto& e : server.poll()) apply(e);
//   server.Disconnect();
//
// RFLinkWasConnected stays with the caller: Connect does not set it, so a failed start-up relink is
// tried again at the next start.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "dbmanager/core/errors.h"
#include "dbmanager/terminals/requests.h"
#include "platform/net/server.h"

namespace dbm {

// What the window's side hears of the link and the requests, in order.
struct LinkEvent {
    enum class Kind {
        SlotConnected,   // slot, text: the terminal's address; count: its port
        SlotClosed,      // slot
        Refused,         // a connection no slot takes, closed at once; text: its address
        Overlong,        // slot: a line passed the bound without its CR; the connection was closed
        Receive,         // slot, text: the pass's last request (the "Receive" panel)
        Send,            // slot, text: the pass's last reply without its CR (the "Send" panel)
        EarlyRefresh,    // a request went to lookup `count`'s table (0: none): show it with the
                         // record `touch` (and `text`, its key) current, and refresh soon
        RFReadingPage,   // an RF Reading record arrived: the work area shows its RF Reading tab
        RFReadingLines,  // text: a pass's lines now on disk, in order, as AppendLine packs them (read
                         // them with ForEachLine); count: the records written so far
    };
    Kind kind = Kind::Receive;
    int slot = 0;
    std::string text{};
    long long count = 0;
    Touch touch = Touch::Keep;
    bool operator==(const LinkEvent&) const = default;
};

// An RFReadingLines event's lines travel packed in its text, each after its length (4 bytes, as
// the machine writes them): the window reads them where they are, with no string of their own.
void AppendLine(std::string& packed, std::string_view line);
template <typename F>
void ForEachLine(std::string_view packed, F&& f) {
    for (std::size_t at = 0; at + 4 <= packed.size();) {
        std::uint32_t n = 0;
        std::memcpy(&n, packed.data() + at, 4);
        at += 4;
        if (n > packed.size() - at) break;
        f(packed.substr(at, n));
        at += n;
    }
}

// What a service may do while it handles a request (network thread; valid during the call only).
class TerminalPass {
public:
    static constexpr std::size_t kNotSent = static_cast<std::size_t>(-1);
    // Queues the reply for the slot's terminal when the slot is connected (else nothing happens).
    // It leaves after the pass's commit. Returns its index in the pass's replies, or kNotSent.
    virtual std::size_t SendCommand(int slot, std::string_view reply) = 0;
    // Tells the window's side.
    virtual void post(LinkEvent event) = 0;

protected:
    ~TerminalPass() = default;
};

// The requests' side. Every call is made on the network thread, one at a time.
class TerminalService {
public:
    virtual ~TerminalService() = default;
    // One request: the bytes up to its CR, without it.
    virtual void request(TerminalPass& pass, int slot, std::string_view request) = 0;
    // The end of a pass that handled requests: make the work durable; a reply that no longer holds
    // may be emptied in `replies` (in the order queued).
    virtual void commit(TerminalPass&, std::vector<platform::net::Reply>& /*replies*/) {}
    // The pass holds work its commit makes durable: its end may wait for more requests to share it.
    virtual bool batching() const { return true; }
    // The network thread ends (Disconnect, a port change): release what belongs to it.
    virtual void finished() {}
    // The window's side lets go of the database (the template closes, the program ends): close
    // the network thread's connection once the pass's work is committed, then call `done`.
    virtual void release(std::function<void()> done) { done(); }
    // Any thread: the window's side stopped waiting for the release (or for the thread's end) and
    // has said so. From now until the release has run, no pass commits its database work: it
    // answers as failed. False when a commit was already under way: its answers follow as it
    // ends.
    virtual bool abandon() { return true; }
};

class TerminalServer {
public:
    explicit TerminalServer(TerminalService& service);
    ~TerminalServer();   // Disconnect
    TerminalServer(const TerminalServer&) = delete;
    TerminalServer& operator=(const TerminalServer&) = delete;

    // The address listened on; every IPv4 address unless a test narrows it.
    void setListenAddress(std::string address) { address_ = std::move(address); }
    // Reply bytes a terminal may leave unread (kUnsentBound unless a test lowers it), from the next
    // Connect or port change on.
    void setUnsentBound(std::size_t bytes) { unsentBound_ = bytes; }

    // Connects the link: slots 1 to `clientCount`, the listener on `port`. A port outside 1-32766 or
    // a count outside 1-100 listens on nothing and tells UI text 432 or 433 (title 428); a port
    // that cannot be listened on is reported (module "mdiMain", procedure "sckConnectListen").
    // Either way the link stays off and false is returned. Connecting a connected link does nothing.
    bool Connect(int port, int clientCount, ErrorOrigin origin = ErrorOrigin::Command);
    // Every slot closed and removed, the listener closed, the panels reset. Idempotent. Waits for
    // the network thread within the release bound; one that has not ended by then (held in a sync
    // that does not return) is reported, ends by itself later, and its passes commit no database
    // work from then on (see lingering()).
    void Disconnect();
    // A network thread that did not end within its bound still runs: the program cannot free what
    // it uses (see main), and the link cannot listen again until it has ended.
    bool lingering() const { return core_.lingering(); }
    // Waits until the network thread has closed its database connection (the service's release);
    // at once when the link is off (the connection went with the thread). The link stays on. A
    // thread that does not answer within the release bound is reported (Error.lst) and the wait
    // ends; so is a network thread that had stopped on its own.
    void releaseDatabase();
    // How long releaseDatabase waits (kReleaseBound unless a test shortens it).
    static constexpr std::chrono::milliseconds kReleaseBound{5000};
    void setReleaseBound(std::chrono::milliseconds bound) { releaseBound_ = bound; }
    // The link is on: the listener runs (the toolbar of slots shows).
    bool connected() const { return connected_; }

    // Properties while connected: a new port drops every connection and listens again (false when
    // it cannot: reported, the link is then off); a new count adds slots or closes and removes the
    // top ones. Off the link they only change what the next Connect uses.
    bool ChangePort(int port, ErrorOrigin origin = ErrorOrigin::Command);
    void ChangeClientCount(int clientCount);

    // Why the last Connect or port change could not listen (the system's error; empty after one
    // that listens, and for settings out of range): a caller can try another port on
    // std::errc::address_in_use.
    std::error_code listenError() const { return listenError_; }
    int port() const { return port_; }              // the configured port
    int boundPort() const;                          // the port listened on now; 0 when off
    int clientCount() const { return static_cast<int>(slots_.size()) - 1; }

    // Model state, as of the last poll().
    struct SlotView {
        bool connected = false;
        std::string address;   // "" while free (the button's tooltip)
        std::uint16_t port = 0;
    };
    const SlotView& slot(int n) const;   // a free slot for any number outside 1-count
    // Counts up whenever the count of slots or a slot's state above changes.
    std::uint64_t slotsChanged() const { return slotsChanged_; }
    const std::string& localPortPanel() const { return localPortPanel_; }
    const std::string& receivePanel() const { return receivePanel_; }
    const std::string& sendPanel() const { return sendPanel_; }

    struct Counters {
        long long requests = 0, replies = 0, refused = 0, overlong = 0, connections = 0;
    };
    Counters counters() const;

    // Takes the waiting events, applies them to the model state and returns them.
    std::vector<LinkEvent> poll();
    // Readable while events wait.
    int wakeFd() { return core_.events().wakeFd(); }
    // Blocks until an event waits or `timeout` passed (tests, programs without their own loop).
    bool waitFor(std::chrono::milliseconds timeout) { return core_.events().waitFor(timeout); }

private:
    class Answer;
    class Protocol;
    bool listen(ErrorOrigin origin);
    void stopCore();
    void holdPolled();
    void resetPanels();

    TerminalService& service_;
    std::unique_ptr<Protocol> protocol_;
    platform::net::Server core_;
    std::string address_ = "0.0.0.0";
    std::size_t unsentBound_;
    std::chrono::milliseconds releaseBound_ = kReleaseBound;
    bool connected_ = false;
    int port_ = 0;
    std::error_code listenError_;
    std::vector<SlotView> slots_ = std::vector<SlotView>(1);
    std::uint64_t slotsChanged_ = 0;
    std::string localPortPanel_, receivePanel_, sendPanel_;
    std::vector<LinkEvent> held_;   // taken from the queue by a stop, not yet polled
};

} // namespace dbm
