#pragma once
// ProgramDownload: a ".TMX" program into the terminal's flash memory.
//
//   ReadyHandshake (3 rounds): CR -> "FN"/"FF" ready; "DRAVELT" CR -> "FN" ready, "ACK1" ->
//     "DOWNLOAD" CR -> "FN"/"ACK2" ready.
//   FlashErase: ":ERASE" CR -> "FA" erased, "FB" busy (erase notice, then wait for "FA").
//   Packets (srecord.h): "FA" accepted, "FN" send again, "FF" failure; then the end packet.
//
// The file is parsed and checked first, so a refused file sends nothing (the configurator:
// "Error on downloading!" / "Download"; Quenby: -106). Progress follows the parse position:
// bytes parsed x 100 / file size, per 256-byte piece for the configurator, per character pair for
// Quenby. Blocks until done; run it on a worker thread.
#include "tools/download/core/policy.h"

#include <string_view>

namespace download {

// The configurator's result is 1 or 0; Quenby's 1, -106, -108 or -111.
int programDownload(Exchange& exchange, std::string_view programFile, const Policy& policy,
                    const Events& events = {});

} // namespace download
