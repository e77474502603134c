#pragma once
// SIGTERM, SIGINT and SIGHUP end the program as closing its window does: the signal is turned into
// a byte on a socket pair and read on the event loop, where `onSignal` runs.
#include <functional>

namespace dbm {

// Needs a running Qt application; false when the signals could not be caught. Once only.
bool CatchExitSignals(std::function<void()> onSignal);

} // namespace dbm
