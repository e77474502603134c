#pragma once
// MakeTPK: the terminal program from the process's project.
#include <string>

namespace generator {

// Writes the main program at `filePath` (UTF-8) and everything that goes with it. False when a
// file could not be written in full or the project cannot be written; each reason is on the
// standard error stream. The caller holds kitMutex().
bool makeTpk(const std::string& filePath);

} // namespace generator
