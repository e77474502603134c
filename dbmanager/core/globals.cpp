/*
 * Holds the program's single Globals object and its clock as function-local statics, built at
 * first use, so code elsewhere can reach them in whatever order its own statics start.
 */
#include "dbmanager/core/globals.h"

#include <cstdio>

namespace dbm {

namespace {
Globals& storage() {
    static Globals g;
    return g;
}
rfline::Clock& clockStorage() {
    static rfline::Clock c;
    return c;
}
} // namespace

Globals& G() { return storage(); }

void ResetGlobals() { storage() = Globals{}; }

const std::string& UiText(int k) {
    static const std::string empty;
    if (k < 1 || k > kUiTextCount) return empty;
    return storage().UiTexts[static_cast<std::size_t>(k)];
}

std::string FormatProgramVersion(int major, int minor, int revision) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%02d.%02d", major, minor, revision);
    return buf;
}

std::string BuiltProgramVersion() {
    return FormatProgramVersion(DBM_VERSION_MAJOR, DBM_VERSION_MINOR, DBM_VERSION_REVISION);
}

rfline::DateTime Now() {
    auto& c = clockStorage();
    // The clock is looked up at each call, so SetClock takes effect at once, even between two
    // stamps.
    return c ? c() : rfline::localNow();
}

void SetClock(rfline::Clock clock) { clockStorage() = std::move(clock); }

} // namespace dbm
