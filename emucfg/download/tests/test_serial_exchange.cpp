// The configurator's serial exchange: replies read by the configurator's rule, and the VT edition's
// drop of the bytes that wait on the port before a send.
#include "emucfg/download/serial_exchange.h"

#include <gtest/gtest.h>

#include <deque>

namespace emucfg::download {
namespace {

using namespace std::chrono_literals;

// A port whose incoming bytes the test queues; each byte has the time it arrives.
class QueuedPort final : public platform::serial::Port {
public:
    platform::serial::VirtualClock clock_;
    std::deque<std::pair<platform::serial::Clock::time_point, std::uint8_t>> incoming;
    std::string written;
    void arrive(std::string_view bytes, platform::serial::Clock::duration after = {}) {
        for (char c : bytes) incoming.emplace_back(clock_.now() + after, static_cast<std::uint8_t>(c));
    }
    platform::serial::Clock& clock() override { return clock_; }
    bool apply(const platform::serial::LineState&) override { return true; }
    bool write(std::string_view bytes) override {
        written += bytes;
        if (onWrite) onWrite(bytes);
        return true;
    }
    std::optional<std::uint8_t> readByte(platform::serial::Clock::time_point deadline) override {
        if (incoming.empty() || incoming.front().first > deadline) {
            clock_.advanceTo(deadline);
            return std::nullopt;
        }
        clock_.advanceTo(incoming.front().first);
        const auto b = incoming.front().second;
        incoming.pop_front();
        return b;
    }
    void purge() override { incoming.clear(); }
    bool failed() const override { return false; }
    std::function<void(std::string_view)> onWrite;
};

TEST(SerialTerminalExchange, RepliesByTheConfiguratorsRule) {
    struct Case {
        const char* name;
        std::string bytes;
        ::download::ReplyStatus status;
        std::string text;
    } cases[] = {
        {"ACK CR", "ACK\r", ::download::ReplyStatus::Complete, "ACK"},
        {"ACK without CR", "ACK", ::download::ReplyStatus::TimedOut, "ACK"},
        {"ten bytes end a reply", std::string(300, 'x'), ::download::ReplyStatus::Complete, std::string(10, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QueuedPort port;
        SerialTerminalExchange ex(port, EditionKind::TN5250);
        port.onWrite = [&](std::string_view) { port.arrive(c.bytes, 10ms); };
        const auto r = ::download::sendAndRead(ex, "KXSCPD\r", 2500ms);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(port.written, "KXSCPD\r");
    }
}

TEST(SerialTerminalExchange, VtDropsWhatWaitsBeforeASendTnReadsIt) {
    for (auto edition : {EditionKind::TN5250, EditionKind::VT}) {
        QueuedPort port;
        SerialTerminalExchange ex(port, edition);
        // A stale answer waits on the port; the real one comes after the send.
        port.arrive("NAK\r");
        port.onWrite = [&](std::string_view) { port.arrive("ACK\r", 20ms); };
        const auto r = ::download::sendAndRead(ex, "KXSCPD\r", 2500ms);
        EXPECT_EQ(r.text, edition == EditionKind::VT ? "ACK" : "NAK");
    }
}

} // namespace
} // namespace emucfg::download
