#include "generator/maketpk.h"

namespace generator {

bool makeTpk(const std::string&) { return true; }

} // namespace generator
