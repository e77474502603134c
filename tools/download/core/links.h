#pragma once
// Real links under an Exchange: a serial port (a byte at a time) and a connected UDP socket (whole
// datagrams). Both wait in poll for the time left before a deadline, never in a busy loop.
#include "tools/download/core/exchange.h"
#include "platform/serial/port.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace download {

class Link {
public:
    enum class Framing { Stream, Datagrams };
    enum class Receive { Data, TimedOut, Failed };

    virtual ~Link() = default;
    virtual Clock& clock() = 0;
    virtual Framing framing() const = 0;
    virtual bool send(std::string_view bytes) = 0;
    // Appends to `out` what arrives next (a stream: at least one byte; datagrams: one whole
    // datagram), waiting at most until `deadline`.
    virtual Receive receive(Clock::time_point deadline, std::string& out) = 0;
};

// A serial port as a link. The port stays the caller's.
class SerialLink final : public Link {
public:
    explicit SerialLink(platform::serial::Port& port) : port_(port) {}
    Clock& clock() override { return port_.clock(); }
    Framing framing() const override { return Framing::Stream; }
    bool send(std::string_view bytes) override { return port_.write(bytes); }
    Receive receive(Clock::time_point deadline, std::string& out) override;

private:
    platform::serial::Port& port_;
};

// A UDP socket connected to the terminal, so that only its datagrams arrive.
class UdpLink final : public Link {
public:
    ~UdpLink() override;
    Clock& clock() override;
    Framing framing() const override { return Framing::Datagrams; }
    bool send(std::string_view bytes) override;
    Receive receive(Clock::time_point deadline, std::string& out) override;

    enum class OpenError { None, NoSocket, NoConnection };
    struct Opened {
        std::unique_ptr<UdpLink> link;
        OpenError error = OpenError::None;
    };
    static Opened connect(const std::array<std::uint8_t, 4>& address, std::uint16_t port);

private:
    explicit UdpLink(int fd) : fd_(fd) {}
    int fd_;
};

// An Exchange over a Link with one of the reply rules. Stream bytes past a reply's end are kept
// for the next read.
class LinkExchange final : public Exchange {
public:
    LinkExchange(Link& link, ReplyRule rule) : link_(link), rule_(rule) {}
    Clock& clock() override { return link_.clock(); }
    bool send(std::string_view bytes) override { return link_.send(bytes); }
    Reply read(Clock::time_point deadline) override;

private:
    Link& link_;
    ReplyRule rule_;
    std::string pending_;
};

} // namespace download
