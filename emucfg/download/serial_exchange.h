#pragma once
// The configurator's exchange over a serial port: the bytes written, then one reply read a byte at
// a time by the configurator's reader (CR, 10 bytes, 2,500 ms). The VT edition first reads and
// drops every byte already waiting on the port, so that a late or doubled answer to the last
// send is never taken for the answer to this one; the TN5250 edition reads what comes.
#include "emucfg/core/edition.h"
#include "platform/serial/port.h"
#include "tools/download/core/links.h"

#include <optional>

namespace emucfg::download {

class SerialTerminalExchange final : public ::download::Exchange {
public:
    SerialTerminalExchange(platform::serial::Port& port, EditionKind edition);
    ::download::Clock& clock() override { return port_.clock(); }
    bool send(std::string_view bytes) override;
    ::download::Reply read(::download::Clock::time_point deadline) override;

private:
    platform::serial::Port& port_;
    EditionKind edition_;
    ::download::SerialLink link_;
    std::optional<::download::LinkExchange> exchange_;
};

} // namespace emucfg::download
