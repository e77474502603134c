#pragma once
// A terminal taking a settings download on a file descriptor: the master side of a
// pseudo-terminal, or a TCP socket it connected to the configurator's listener. "ACK" CR to
// "KXSCPD" CR and to each block whose sum and index check ("NAK" CR otherwise, and to the first
// `nakBlocks` blocks it gets); the image is rebuilt from the acknowledged blocks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace emucfg::download::test {

class SettingsTerminal {
public:
    // Answers on `fd` (the caller's) until stop() or the far end closes it.
    void runOn(int fd) {
        thread_ = std::thread([this, fd] { loop(fd); });
    }
    // Connects to 127.0.0.1:port (retrying until the listener is up), answers, then closes.
    void connectTo(std::uint16_t port) {
        thread_ = std::thread([this, port] {
            for (int i = 0; i < 500 && !stop_; ++i) {
                const int s = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(port);
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    sockaddr_in me{};
                    socklen_t len = sizeof me;
                    ::getsockname(s, reinterpret_cast<sockaddr*>(&me), &len);
                    {
                        std::lock_guard lock(mutex_);
                        localPort_ = ntohs(me.sin_port);
                    }
                    loop(s);
                    ::close(s);
                    return;
                }
                ::close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~SettingsTerminal() { stop(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    int nakBlocks = 0;   // set before start

    std::string image() const {
        std::lock_guard lock(mutex_);
        return image_;
    }
    int handshakes() const {
        std::lock_guard lock(mutex_);
        return handshakes_;
    }
    std::vector<int> blocksSeen() const {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    std::uint16_t localPort() const {
        std::lock_guard lock(mutex_);
        return localPort_;
    }

private:
    void loop(int fd) {
        std::string buffer;
        bool inBlocks = false;
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return;
            buffer.append(buf, static_cast<std::size_t>(n));
            for (;;) {
                if (buffer.compare(0, 7, "KXSCPD\r") == 0) {
                    buffer.erase(0, 7);
                    {
                        std::lock_guard lock(mutex_);
                        ++handshakes_;
                        image_.clear();
                    }
                    inBlocks = true;
                    answer(fd, "ACK\r");
                    continue;
                }
                if (!inBlocks || buffer.size() < 103) break;
                const std::string block = buffer.substr(0, 103);
                buffer.erase(0, 103);
                unsigned sum = 0;
                for (int k = 0; k < 100; ++k) sum += static_cast<unsigned char>(block[k]);
                std::lock_guard lock(mutex_);
                const std::size_t index = image_.size() / 100;
                blocks_.push_back(static_cast<unsigned char>(block[102]));
                const bool good = static_cast<unsigned char>(block[100]) == (sum >> 8) &&
                                  static_cast<unsigned char>(block[101]) == (sum & 0xFF) &&
                                  static_cast<unsigned char>(block[102]) == (index & 0xFF);
                if (good && nakBlocks <= 0) {
                    image_ += block.substr(0, 100);
                    answer(fd, "ACK\r");
                } else {
                    --nakBlocks;
                    answer(fd, "NAK\r");
                }
            }
        }
    }
    static void answer(int fd, const char* text) {
        const std::string s(text);
        if (::send(fd, s.data(), s.size(), MSG_NOSIGNAL) >= 0 || errno != ENOTSOCK) return;
        if (::write(fd, s.data(), s.size()) < 0) return;
    }

    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string image_;
    int handshakes_ = 0;
    std::vector<int> blocks_;
    std::uint16_t localPort_ = 0;
};

} // namespace emucfg::download::test
