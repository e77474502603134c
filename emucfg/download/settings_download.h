#pragma once
// The settings download: the whole settings record goes to the terminal in blocks of 100 bytes,
// each acknowledged before the next. Runs on a worker thread over any download exchange.
//
// Handshake: "KXSCPD" CR, up to 3 sends until the reply is "ACK". Then the transfer starts (the
// driver shows the progress and pauses there), the record is copied into the transmit image, and
// block i goes out up to 6 times until "ACK":
//   bytes 0-99   image bytes 100 i .. 100 i + 99
//   bytes 100-1  the sum of those 100 bytes, high byte first
//   byte 102     i modulo 256
#include "emucfg/core/edition.h"
#include "tools/download/core/exchange.h"
#include "tools/download/core/policy.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace emucfg::download {

inline constexpr std::size_t kSettingsBlockData = 100;
inline constexpr std::size_t kSettingsBlockSize = 103;
inline constexpr std::string_view kSettingsHandshake = "KXSCPD\r";

// The record followed by zero bytes up to a whole number of blocks (16 for the TN5250 record,
// 41 for the VT one).
std::string settingsImage(std::string_view record);
std::size_t settingsBlockCount(std::size_t recordSize);
// Block i of the image as sent (103 bytes).
std::string settingsBlock(std::string_view image, std::size_t i);

// The caption of "Error on downloading!": "Error" in the TN5250 edition, "Download" in the VT one.
std::string_view blockFailureCaption(EditionKind edition);

// One attempt: 1 on success, 0 on failure. A handshake without "ACK" fails with no message; a
// block that six sends do not get acknowledged, or a link that fails (the terminal closed the
// connection), fails with "Error on downloading!" through events.failed. `record` is read once,
// when the block phase starts. events.progress gets the number of blocks acknowledged (its range
// is settingsBlockCount).
int settingsDownload(::download::Exchange& exchange, const std::function<std::string()>& record,
                     EditionKind edition, const ::download::Events& events);

} // namespace emucfg::download
