#pragma once
// The baseline a terminal server's benchmark is measured against: one epoll loop on a thread of
// its own, doing per pass over the ready sockets no more than the work itself: receive, cut at
// CR, hand each record to record() (which appends its reply), end the pass (one commit or one
// sync), send the replies.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace peers {

class PlainServer {
public:
    explicit PlainServer(int backlog = 128);
    virtual ~PlainServer();
    PlainServer(const PlainServer&) = delete;
    PlainServer& operator=(const PlainServer&) = delete;
    std::uint16_t port() const { return port_; }

protected:
    // The loop runs from start() until stop(); a derived class calls start() at the end of its
    // constructor and stop() first in its destructor, so that the loop never sees it half-built.
    void start();
    void stop();
    // On the loop's thread, before the first pass and after the last.
    virtual void begin() {}
    virtual void end() {}
    // One record, its CR included; its reply goes at the end of `out`.
    virtual void record(int fd, std::string& out, std::string_view rec) = 0;
    // After the pass's records and before their replies are sent.
    virtual void endPass() {}
    // The replies a connection has waiting in this pass.
    std::string& out(int fd) { return conns_[fd].out; }

private:
    struct Conn {
        std::string in, out;
    };
    void add(int fd);
    void loop();
    int listen_ = -1, ep_ = -1;
    std::uint16_t port_ = 0;
    std::unordered_map<int, Conn> conns_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace peers
