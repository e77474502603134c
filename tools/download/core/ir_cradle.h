#pragma once
// The IR cradle sits on a serial port and must be woken and switched to the download rate before a
// download. With RTS off the cradle takes commands: 0x0F is echoed at the rate the cradle listens
// on (the probe), 0x07 opens a command, a rate digit ('6' 115200, '5' 57600, '4' 38400,
// '3' 19200, '2' 9600) followed by 'Q' switches it. With RTS on it passes data through.
#include "platform/serial/port.h"

namespace download {

// The rate digit of `baud`, or 0 for a rate the cradle does not know.
char cradleRateDigit(unsigned baud);

// The configurator's set-up: DTR and RTS on, 100 ms; probe 115200, 38400, 57600, 19200, 9600
// (RTS off, 100 ms, write 0x0F, 100 ms, read up to 100 ms, RTS on, 100 ms); at the rate that
// answered send 0x07, the digit of `chosenBaud` and 'Q' with 100 ms after each; RTS on at the chosen
// rate, output flow control off. `line` is the port's state, left at what was applied last.
// False when the cradle answered at no rate.
bool setUpCradleForConfigurator(platform::serial::Port& port, platform::serial::LineState& line,
                                unsigned chosenBaud);

// Quenby's set-up: probes `rememberedRate` first when it is not 0, then 9600, 115200, 38400, 57600
// and 19200, waiting each rate's settle time (115200: 40 ms, 57600: 50 ms, 38400: 70 ms,
// 19200: 90 ms, 9600: 170 ms). The rate digit and 'Q' are skipped when the cradle answered at once
// at the remembered rate and that is the chosen one; otherwise the chosen rate becomes the
// remembered one. False when the cradle answered at no rate.
bool setUpCradleForQuenby(platform::serial::Port& port, platform::serial::LineState& line, unsigned chosenBaud,
                          unsigned& rememberedRate);

// Quenby's settle time of a rate.
platform::serial::Clock::duration cradleSettleTime(unsigned baud);

} // namespace download
