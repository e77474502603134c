#pragma once
// An exchange on a virtual clock whose replies come from a list, one per read, so that long
// protocol waits cost no real time. Each reply is written compactly:
//   "FA"        the reply FA + CR, at once
//   "FA@3000"   the same, 3,000 ms after the read starts (late when the deadline comes first)
//   "-"         nothing: the read waits until its deadline
//   "ACK~"      the bytes ACK without CR: the read ends at its deadline holding them
//   "!"         the link fails (a network receive error)
// With the list used up, every read gets `fallback` (by default "-"). The log holds what was sent
// ("send CR", "send DRAVELT", "send S3 00010000 16", "send S7", "send piece 64") and each read's
// allowed wait ("read 2500").
#include "tools/download/core/exchange.h"
#include "platform/serial/clock.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace download::test {

class ScriptedExchange : public Exchange {
public:
    explicit ScriptedExchange(std::vector<std::string> replies = {}, std::string fallback = "-")
        : replies_(replies.begin(), replies.end()), fallback_(std::move(fallback)) {}

    Clock& clock() override { return clock_; }
    platform::serial::VirtualClock& virtualClock() { return clock_; }

    bool send(std::string_view bytes) override {
        log.push_back("send " + label(bytes));
        sent.emplace_back(bytes);
        return sendWorks;
    }

    Reply read(Clock::time_point deadline) override {
        const auto allowed = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_.now());
        log.push_back("read " + std::to_string(allowed.count()));
        std::string next = fallback_;
        if (!replies_.empty()) {
            next = replies_.front();
            replies_.pop_front();
        }
        if (next == "!") return {ReplyStatus::Failed, {}, false};
        if (next == "-") {
            clock_.advanceTo(deadline);
            return {ReplyStatus::TimedOut, {}, false};
        }
        long long delay = 0;
        if (const auto at = next.find('@'); at != std::string::npos) {
            delay = std::stoll(next.substr(at + 1));
            next.resize(at);
        }
        if (std::chrono::milliseconds(delay) > allowed) {
            clock_.advanceTo(deadline);
            return {ReplyStatus::TimedOut, {}, false};
        }
        clock_.sleepFor(std::chrono::milliseconds(delay));
        if (!next.empty() && next.back() == '~') {
            clock_.advanceTo(deadline);
            return {ReplyStatus::TimedOut, next.substr(0, next.size() - 1), true};
        }
        return {ReplyStatus::Complete, next, true};
    }

    static std::string label(std::string_view b) {
        if (b.size() >= 7 && b[0] == 'S' && b[1] == '3') {
            char addr[16];
            std::snprintf(addr, sizeof addr, "%02X%02X%02X%02X", static_cast<unsigned char>(b[3]),
                          static_cast<unsigned char>(b[4]), static_cast<unsigned char>(b[5]),
                          static_cast<unsigned char>(b[6]));
            return "S3 " + std::string(addr) + " " + std::to_string(static_cast<unsigned char>(b[2]) - 5);
        }
        if (b.size() == 9 && b[0] == 'S' && b[1] == '7') return "S7";
        if (b == "\r") return "CR";
        const bool text = !b.empty() && b.back() == '\r' &&
                          b.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:") == b.size() - 1;
        if (text) return std::string(b.substr(0, b.size() - 1));
        return "piece " + std::to_string(b.size());
    }

    std::vector<std::string> log;
    std::vector<std::string> sent;
    bool sendWorks = true;

private:
    platform::serial::VirtualClock clock_;
    std::deque<std::string> replies_;
    std::string fallback_;
};

} // namespace download::test
