#include "emucfg/download/serial_exchange.h"

namespace emucfg::download {

SerialTerminalExchange::SerialTerminalExchange(platform::serial::Port& port, EditionKind edition)
    : port_(port), edition_(edition), link_(port) {
    exchange_.emplace(link_, ::download::configuratorReply);
}

bool SerialTerminalExchange::send(std::string_view bytes) {
    if (edition_ == EditionKind::VT) {
        // Everything waiting now is stale: read it and drop it, held bytes included.
        const auto now = port_.clock().now();
        while (port_.readByte(now)) {
        }
        exchange_.emplace(link_, ::download::configuratorReply);
    }
    return exchange_->send(bytes);
}

::download::Reply SerialTerminalExchange::read(::download::Clock::time_point deadline) {
    return exchange_->read(deadline);
}

} // namespace emucfg::download
