/*
 * Runs the accept, receive and reply cycle and leaves the protocol to a derived class. The
 * constructor already listens, so port() is valid before start() launches the loop. conns_ has no
 * lock: the loop's thread works on it, and the destructor touches it only after stop() has joined
 * that thread. Replies collect in each connection's `out` and leave after endPass() returns.
 */
#include "tests/peers/plain_server.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

PlainServer::PlainServer(int backlog) {
    // Non-blocking, because the loop accepts until accept4 fails; a blocking listener would hang
    // there.
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, backlog);
    // The bind left the port at 0, so the kernel's choice is read back.
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ep_ = ::epoll_create1(EPOLL_CLOEXEC);
    add(listen_);
}

PlainServer::~PlainServer() {
    stop();
    for (auto& [fd, c] : conns_) ::close(fd);
    ::close(ep_);
    ::close(listen_);
}

void PlainServer::start() {
    thread_ = std::thread([this] { loop(); });
}

void PlainServer::stop() {
    stop_ = true;
    // The test lets the destructor call stop() again after a derived class has.
    if (thread_.joinable()) thread_.join();
}

void PlainServer::add(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(ep_, EPOLL_CTL_ADD, fd, &ev);
}

void PlainServer::loop() {
    begin();
    std::vector<epoll_event> ready(1024);
    std::vector<int> answered;
    char buf[4096];
    while (!stop_) {
        // The timeout bounds how long an idle loop takes to notice stop_.
        const int n = ::epoll_wait(ep_, ready.data(), static_cast<int>(ready.size()), 20);
        for (int k = 0; k < n; ++k) {
            const int fd = ready[static_cast<std::size_t>(k)].data.fd;
            if (fd == listen_) {
                int c;
                while ((c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
                    const int one = 1;
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    conns_[c];
                    add(c);
                }
                continue;
            }
            Conn& c = conns_[fd];
            const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
            if (got <= 0) {
                if (got < 0 && errno == EAGAIN) continue;
                ::epoll_ctl(ep_, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                conns_.erase(fd);
                continue;
            }
            c.in.append(buf, static_cast<std::size_t>(got));
            std::size_t from = 0, cr;
            while ((cr = c.in.find('\r', from)) != std::string::npos) {
                // Lists the connection once per pass, however many of its records are answered:
                // `out` is empty only before the first reply.
                const bool first = c.out.empty();
                record(fd, c.out, std::string_view(c.in).substr(from, cr + 1 - from));
                if (first && !c.out.empty()) answered.push_back(fd);
                from = cr + 1;
            }
            c.in.erase(0, from);
        }
        endPass();
        for (int fd : answered) {
            Conn& c = conns_[fd];
            (void)!::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            c.out.clear();
        }
        answered.clear();
    }
    end();
}

} // namespace peers
