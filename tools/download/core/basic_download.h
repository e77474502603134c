#pragma once
// BasicDownload: a ".TBO" BASIC object program and the 100-byte header from its companion ".ini".
//
// ".TBO" layout: an 8-byte head, a 2-byte count A (low byte first), A blocks of 64 bytes,
// (A + 1) / 2 blocks of 64 bytes, a 2-byte count B (low byte first), B blocks of 64 bytes. Bytes
// after the last block are not sent; a file shorter than its counts say is refused before the
// handshake.
//
// Protocol (Quenby's waits: one reply is read for up to 2 units):
//   handshake (up to 3 sends): "KXSCPD" CR -> "ACK" plain mode, "FK" checked mode, confirmed by
//     "000300" CR (up to 3 sends; the first reply other than "NAK" confirms);
//   pieces: the header, then the file's pieces in order; checked mode appends the one's complement
//     of the low byte of the piece's sum. "ACK" delivers a piece; otherwise plain mode fails at once
//     and checked mode sends again, 6 sends in all. A reply that could not be read is never taken
//     as delivered;
//   "END" CR -> "ACK" success.
// Results: 1, -109 (transfer), -111 (handshake).
#include "tools/download/core/policy.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace download {

inline constexpr std::size_t kBasicHeaderSize = 100;
inline constexpr std::size_t kBasicBlockSize = 64;

struct BasicPiece {
    std::string bytes;
    std::size_t sentTo = 0;   // bytes of the ".TBO" sent once this piece is delivered
    bool block = false;       // a 64-byte block (progress is shown after these)
};

struct BasicProgram {
    std::string header;              // 100 bytes
    std::vector<BasicPiece> pieces;  // in file order
    std::size_t fileSize = 0;
};

struct BasicParse {
    std::optional<BasicProgram> program;
    std::string error;
};

// `companionIni`: the bytes of the companion ".ini" (its first 100, zero-padded, form the header).
BasicParse parseBasicProgram(std::string_view tbo, std::string_view companionIni);

// `piece` followed by its check byte (checked mode).
std::string withCheckByte(std::string_view piece);

int basicDownload(Exchange& exchange, std::string_view tbo, std::string_view companionIni, const Policy& policy,
                  const Events& events = {});

} // namespace download
