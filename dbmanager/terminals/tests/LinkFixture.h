#pragma once
// A terminal server on loopback for tests: a free port from the range the link accepts, and
// waiting for the link events that the window's side would see.
#include "dbmanager/terminals/server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace dbm::test {

// A port of 20000-32766 that nothing listens on now.
inline int freeLinkPort() {
    static std::mt19937 random(static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + static_cast<int>(random() % 12767);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (ok) return port;
    }
    return 0;
}

// Polls `server` until `done` holds for the events seen so far (at most 10 seconds).
inline std::vector<LinkEvent> eventsUntil(TerminalServer& server, const std::function<bool(const std::vector<LinkEvent>&)>& done) {
    std::vector<LinkEvent> all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        for (auto& e : server.poll()) all.push_back(std::move(e));
        if (done(all) || std::chrono::steady_clock::now() >= end) return all;
        server.waitFor(std::chrono::milliseconds(20));
    }
}

inline long countOf(const std::vector<LinkEvent>& events, LinkEvent::Kind kind) {
    return std::count_if(events.begin(), events.end(), [kind](const LinkEvent& e) { return e.kind == kind; });
}

} // namespace dbm::test
