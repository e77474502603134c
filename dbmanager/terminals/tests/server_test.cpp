// The terminal server over loopback with simulated terminals, each from its own 127.0.0.x. A test
// service answers each request with "<" and the request, so that a reply shows what the server cut.
#include "dbmanager/terminals/server.h"

#include "dbmanager/core/tests/DbmFixture.h"
#include "dbmanager/terminals/link.h"
#include "dbmanager/terminals/tests/LinkFixture.h"
#include "platform/core/codepage.h"
#include "tests/peers/wireless_terminal.h"

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <poll.h>

#include "Files.h"

namespace dbm {
namespace {

using namespace std::chrono_literals;
using peers::WirelessTerminal;
using test::countOf;
using test::eventsUntil;
using Kind = LinkEvent::Kind;

struct EchoService : TerminalService {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> seen;
    std::vector<std::size_t> unsent;   // requests "to <slot>" whose reply found no terminal
    void request(TerminalPass& pass, int slot, std::string_view request) override {
        {
            std::lock_guard lock(mutex);
            seen.emplace_back(slot, std::string(request));
        }
        if (request.substr(0, 3) == "to ") {
            const int target = std::atoi(std::string(request.substr(3)).c_str());
            if (pass.SendCommand(target, "hello\r") == TerminalPass::kNotSent) {
                std::lock_guard lock(mutex);
                unsent.push_back(static_cast<std::size_t>(target));
            }
        }
        pass.SendCommand(slot, "<" + std::string(request) + "\r");
    }
    std::vector<std::pair<int, std::string>> take() {
        std::lock_guard lock(mutex);
        auto s = std::move(seen);
        seen.clear();
        return s;
    }
};

class Link : public test::DbmTest {
protected:
    EchoService service;
    std::unique_ptr<TerminalServer> server;
    int port = 0;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        server = std::make_unique<TerminalServer>(service);
        port = test::freeLinkPort();
        ASSERT_NE(port, 0);
    }
    void TearDown() override {
        server.reset();
        DbmTest::TearDown();
    }
    void connect(int slots) { ASSERT_TRUE(server->Connect(port, slots, ErrorOrigin::Notice)); }
    // A terminal connected from `address` and seen on its slot.
    std::unique_ptr<WirelessTerminal> terminal(const std::string& address, int expectSlot) {
        auto t = std::make_unique<WirelessTerminal>(5s);
        t->setSourceAddress(address);
        EXPECT_TRUE(t->connect(static_cast<std::uint16_t>(port)));
        eventsUntil(*server, [&](const auto&) {
            return server->slot(expectSlot).address == address && server->slot(expectSlot).port == t->localPort();
        });
        EXPECT_EQ(server->slot(expectSlot).address, address);
        EXPECT_EQ(server->slot(expectSlot).port, t->localPort());
        return t;
    }
};

TEST_F(Link, SlotChoiceReconnectAndAFullLink) {
    connect(3);
    EXPECT_TRUE(server->connected());
    EXPECT_EQ(server->localPortPanel(), "T127" + std::to_string(port));
    auto a = terminal("127.0.0.2", 1);
    auto b = terminal("127.0.0.3", 2);
    // The same terminal again while its old connection counts: it takes its old slot back.
    auto a2 = terminal("127.0.0.2", 1);
    EXPECT_TRUE(a->waitClosedByPeer());
    EXPECT_EQ(a2->request("Q11A"), "<Q11A\r");
    auto c = terminal("127.0.0.4", 3);
    // All slots held by other addresses: accepted and closed at once; the others go on.
    WirelessTerminal d(5s);
    d.setSourceAddress("127.0.0.5");
    ASSERT_TRUE(d.connect(static_cast<std::uint16_t>(port)));
    EXPECT_TRUE(d.waitClosedByPeer());
    EXPECT_EQ(b->request("Q12B"), "<Q12B\r");
    EXPECT_EQ(c->request("Q13C"), "<Q13C\r");
    const auto events = eventsUntil(*server, [](const auto& e) { return countOf(e, Kind::Refused) == 1; });
    EXPECT_EQ(server->counters().refused, 1);
    // A free slot below the same address's slot is taken first.
    b->close();
    eventsUntil(*server, [&](const auto&) { return !server->slot(2).connected; });
    auto c2 = terminal("127.0.0.4", 2);
    EXPECT_EQ(c->request("Q13C"), "<Q13C\r");
    EXPECT_EQ(server->sendPanel(), "<Q13C");
    server->Disconnect();
    EXPECT_FALSE(server->connected());
    EXPECT_EQ(server->localPortPanel(), "T126");
    EXPECT_EQ(server->sendPanel(), "");
    EXPECT_EQ(server->clientCount(), 0);
    EXPECT_TRUE(c->waitClosedByPeer());
}

TEST_F(Link, RequestsCutAtCrHoweverTheyArrive) {
    connect(2);
    auto t = terminal("127.0.0.2", 1);
    ASSERT_TRUE(t->sendByteAtATime("Q11SPLIT\r"));
    EXPECT_EQ(t->readAnswer(), "<Q11SPLIT\r");
    ASSERT_TRUE(t->send("Q11A\rQ11B\r"));
    EXPECT_EQ(t->readAnswer(), "<Q11A\r");
    EXPECT_EQ(t->readAnswer(), "<Q11B\r");
    // CR LF: the LF is the first character of the next request.
    ASSERT_TRUE(t->send("Q11C\r\nQ11D\r"));
    EXPECT_EQ(t->readAnswer(), "<Q11C\r");
    EXPECT_EQ(t->readAnswer(), "<\nQ11D\r");
    EXPECT_EQ(service.take().size(), 5u);
}

TEST_F(Link, CrAfterALoneLeadByteInAnotherSegmentEndsTheRequestInAJapaneseSession) {
    struct Cp932 {
        Cp932() { platform::codepage::setCurrent("cp932"); }
        ~Cp932() { platform::codepage::setCurrent(""); }
    } session;
    connect(2);
    auto t = terminal("127.0.0.2", 1);
    // 0x82 0xA0 is one character; the next 0x82 has no second byte: the CR after it is a CR.
    ASSERT_TRUE(t->send("I41\x82"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(t->send("\xa0\x82"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(t->send("\rZ\r"));
    EXPECT_EQ(t->readAnswer(), "<I41\x82\xa0\x82\r");
    EXPECT_EQ(t->readAnswer(), "<Z\r");
    EXPECT_EQ(service.take(), (std::vector<std::pair<int, std::string>>{{1, "I41\x82\xa0\x82"}, {1, "Z"}}));
}

TEST_F(Link, PortChangeDropsTheTerminalsAndKeepsTheSlots) {
    connect(2);
    auto t = terminal("127.0.0.2", 1);
    const int old = port;
    port = test::freeLinkPort();
    ASSERT_TRUE(server->ChangePort(port));
    EXPECT_TRUE(t->waitClosedByPeer());
    EXPECT_EQ(server->clientCount(), 2);
    EXPECT_FALSE(server->slot(1).connected);
    EXPECT_EQ(server->localPortPanel(), "T127" + std::to_string(port));
    auto again = terminal("127.0.0.2", 1);
    EXPECT_EQ(again->request("Q11A"), "<Q11A\r");
    WirelessTerminal stale(1s);
    EXPECT_FALSE(stale.connect(static_cast<std::uint16_t>(old)));
}

// What the last passes reported before a stop (Disconnect, a port change) reaches the window at
// once: the stop wakes it, as any event does, instead of leaving it for the next traffic.
TEST_F(Link, EventsTakenAtAStopWakeTheWindow) {
    const struct {
        const char* name;
        bool portChange;
    } cases[] = {{"Disconnect", false}, {"port change", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connect(2);
        auto t = terminal("127.0.0.2", 1);
        EXPECT_EQ(t->request("Q11A"), "<Q11A\r");
        if (c.portChange) {
            port = test::freeLinkPort();
            ASSERT_TRUE(server->ChangePort(port));
        } else {
            server->Disconnect();
        }
        pollfd woken{server->wakeFd(), POLLIN, 0};
        if (woken.fd >= 0) EXPECT_EQ(::poll(&woken, 1, 0), 1);
        EXPECT_TRUE(server->waitFor(0ms));
        const auto events = server->poll();
        EXPECT_EQ(countOf(events, Kind::Send), 1);
        server->Disconnect();
        server->poll();
    }
}

TEST_F(Link, LoweredSlotCountClosesTheTopSlots) {
    connect(5);
    std::vector<std::unique_ptr<WirelessTerminal>> t;
    for (int s = 1; s <= 5; ++s) t.push_back(terminal("127.0.0." + std::to_string(s + 1), s));
    server->ChangeClientCount(3);
    EXPECT_EQ(server->clientCount(), 3);
    EXPECT_TRUE(t[3]->waitClosedByPeer());
    EXPECT_TRUE(t[4]->waitClosedByPeer());
    for (int s = 0; s < 3; ++s) EXPECT_EQ(t[static_cast<std::size_t>(s)]->request("Q11A"), "<Q11A\r");
    // Raised again: new slots take new terminals.
    server->ChangeClientCount(4);
    auto more = terminal("127.0.0.9", 4);
    EXPECT_EQ(more->request("Q11A"), "<Q11A\r");
}

TEST_F(Link, ReplyToAClosedSlotIsDropped) {
    connect(3);
    auto a = terminal("127.0.0.2", 1);
    auto b = terminal("127.0.0.3", 2);
    b->close();
    eventsUntil(*server, [&](const auto&) { return !server->slot(2).connected; });
    EXPECT_EQ(a->request("to 2"), "<to 2\r");
    EXPECT_EQ(a->request("to 1"), "hello\r");
    EXPECT_EQ(a->readAnswer(), "<to 1\r");
    EXPECT_EQ(service.unsent, std::vector<std::size_t>{2});
}

TEST_F(Link, ConnectThatCannotListenLeavesTheLinkOff) {
    SetEndProgram([](int) -> void { throw std::runtime_error("the program ended"); });
    SetStartupPhase(true);
    // The port is taken.
    TerminalServer other(service);
    ASSERT_TRUE(other.Connect(port, 1, ErrorOrigin::Notice));
    EXPECT_NO_THROW(EXPECT_FALSE(server->Connect(port, 2, ErrorOrigin::Command)));
    EXPECT_FALSE(server->connected());
    // The caller learns why, and can try another port.
    EXPECT_EQ(server->listenError(), std::errc::address_in_use);
    auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("sckConnectListen"), std::string::npos);
    // Settings out of range listen on nothing.
    struct Case {
        int port, slots;
        Notice notice;
    } cases[] = {
        {0, 5, {"T428", "T432"}},
        {32767, 5, {"T428", "T432"}},
        {port, 0, {"T428", "T433"}},
        {port, 101, {"T428", "T433"}},
    };
    other.Disconnect();
    for (const auto& c : cases) {
        EXPECT_FALSE(server->Connect(c.port, c.slots, ErrorOrigin::Notice));
        EXPECT_FALSE(server->connected());
        EXPECT_FALSE(server->listenError());
        EXPECT_EQ(Notices().take(), std::vector<Notice>{c.notice});
    }
    SetStartupPhase(false);
    SetEndProgram({});
    // A port change to a port in use takes the link down.
    connect(2);
    const int taken = test::freeLinkPort();
    ASSERT_TRUE(other.Connect(taken, 1, ErrorOrigin::Notice));
    EXPECT_FALSE(server->ChangePort(taken, ErrorOrigin::Notice));
    EXPECT_FALSE(server->connected());
    EXPECT_EQ(server->listenError(), std::errc::address_in_use);
    EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(Link, FaultyTerminalsAndTheOthersServedThroughout) {
    connect(3);
    auto good = terminal("127.0.0.3", 1);
    // Drops mid-line: its bytes never reach the slot's next terminal.
    auto dropper = terminal("127.0.0.2", 2);
    ASSERT_TRUE(dropper->send("Q11PARTIAL"));
    EXPECT_EQ(good->request("Q11A"), "<Q11A\r");
    dropper->drop();
    eventsUntil(*server, [&](const auto&) { return !server->slot(2).connected; });
    auto next = terminal("127.0.0.2", 2);
    EXPECT_EQ(next->request("Q11B"), "<Q11B\r");
    // Past the bound without a CR: closed, told, and nothing of it handed on.
    auto flooder = terminal("127.0.0.4", 3);
    service.take();
    ASSERT_TRUE(flooder->send(std::string(kLineBound, 'x')));
    EXPECT_TRUE(flooder->waitClosedByPeer());
    EXPECT_EQ(good->request("Q11C"), "<Q11C\r");
    const auto events = eventsUntil(*server, [](const auto& e) { return countOf(e, Kind::Overlong) == 1; });
    EXPECT_EQ(countOf(events, Kind::Overlong), 1);
    const auto notices = Notices().take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].slot, 3);
    for (const auto& [slot, request] : service.take()) EXPECT_EQ(request, "Q11C");
    // One byte less and a CR is a request.
    auto big = terminal("127.0.0.4", 3);
    EXPECT_EQ(big->request(std::string(kLineBound - 1, 'y')), "<" + std::string(kLineBound - 1, 'y') + "\r");
}

// Close and Exit wait for the network thread to let go of the database with a bound: when a
// handler has stopped the core, or the thread hangs in a request, the wait ends and Error.lst
// says what did not answer.
class ReleaseWait : public test::DbmTest {
protected:
    struct Service : TerminalService {
        std::function<void()> onStop;              // network thread, on the request "stop"
        std::shared_future<void> hangUntil;        // the request "hang" waits for it
        std::promise<void> handled, hanging;
        std::atomic<int> releases{0};
        void request(TerminalPass& pass, int slot, std::string_view request) override {
            if (request == "stop" && onStop) onStop();
            if (request == "hang") {
                hanging.set_value();
                hangUntil.wait_for(30s);
            }
            handled.set_value();
            pass.SendCommand(slot, "<" + std::string(request) + "\r");
        }
        void release(std::function<void()> done) override {
            ++releases;
            done();
        }
    } service;
    std::unique_ptr<TerminalServer> server;
    int port = 0;

    void SetUp() override {
        DbmTest::SetUp();
        startWithTexts();
        server = std::make_unique<TerminalServer>(service);
        port = test::freeLinkPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(server->Connect(port, 2, ErrorOrigin::Notice));
    }
    void TearDown() override {
        server.reset();
        DbmTest::TearDown();
    }
    // Runs releaseDatabase on a thread of its own; true when it returned within `bound`. One that
    // does not return is ended by stopping the core under it.
    bool releaseReturnsWithin(std::chrono::milliseconds bound) {
        std::promise<void> returned;
        std::future<void> done = returned.get_future();
        std::thread closer([&] {
            server->releaseDatabase();
            returned.set_value();
        });
        const bool inTime = done.wait_for(bound) == std::future_status::ready;
        if (!inTime) server->Disconnect();
        closer.join();
        return inTime;
    }
    std::string errorLog() {
        const auto path = G().paths.ErrorLstPath;
        return std::filesystem::exists(path) ? corvane::test::readText(path) : "";
    }
};

TEST_F(ReleaseWait, AnsweredAtOnceByARunningThread) {
    EXPECT_TRUE(releaseReturnsWithin(20s));
    EXPECT_EQ(service.releases, 1);
    EXPECT_EQ(errorLog(), "");
}

TEST_F(ReleaseWait, CoreStoppedByItsHandler) {
    service.onStop = [this] { server->Disconnect(); };   // the network thread stops the core
    WirelessTerminal t(5s);
    t.setSourceAddress("127.0.0.2");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    ASSERT_TRUE(t.send("stop\r"));
    ASSERT_EQ(service.handled.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(t.waitClosedByPeer());
    EXPECT_TRUE(releaseReturnsWithin(20s));
    EXPECT_EQ(service.releases, 0);   // the thread's end released instead
    EXPECT_NE(errorLog().find("ReleaseDatabase"), std::string::npos) << errorLog();
    EXPECT_NE(errorLog().find("had stopped on its own"), std::string::npos) << errorLog();
    EXPECT_EQ(errorLog().find("did not end"), std::string::npos) << errorLog();
}

TEST_F(ReleaseWait, NetworkThreadThatHangsIsGivenUpAfterTheBound) {
    std::promise<void> letGo;
    service.hangUntil = letGo.get_future().share();
    server->setReleaseBound(200ms);
    WirelessTerminal t(5s);
    t.setSourceAddress("127.0.0.2");
    ASSERT_TRUE(t.connect(static_cast<std::uint16_t>(port)));
    ASSERT_TRUE(t.send("hang\r"));
    // The thread is in the request for good (until let go below).
    ASSERT_EQ(service.hanging.get_future().wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(releaseReturnsWithin(20s));
    EXPECT_NE(errorLog().find("did not let go of the database within 1 second"), std::string::npos) << errorLog();
    letGo.set_value();
    EXPECT_EQ(t.readAnswer(), "<hang\r");
}

} // namespace
} // namespace dbm
