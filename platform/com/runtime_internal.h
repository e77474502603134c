#pragma once
// Shared by the run time's sources; not part of the interface.
#include <string>

namespace com::detail {
// Sets what com::lastError() answers on this thread.
void setError(std::string text);
} // namespace com::detail
