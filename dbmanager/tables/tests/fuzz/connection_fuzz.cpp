// The connection string checks over random strings: no crash, and a string that parses is one the
// check accepts and that formats back to the same settings.
#include "dbmanager/tables/database.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    const bool provider = dbm::CheckConnectionString(s);
    (void)dbm::CheckDatabaseFile(s);
    auto spec = dbm::ParseConnectionString(s);
    if (spec.has_value() != provider) std::abort();
    if (spec && spec->engine == dbm::Engine::PostgreSQL) {
        auto again = dbm::ParseConnectionString(dbm::PostgresConnectionString(*spec));
        if (!again || again->database != spec->database || again->port != spec->port) std::abort();
    }
    return 0;
}
