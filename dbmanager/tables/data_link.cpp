/*
 * Tests a data link choice and puts it to use. Both TestDataLink and DataLinkProperties open a
 * separate probe connection and list its base tables; only the latter then changes the stored
 * connection string and the session password.
 */
#include "dbmanager/tables/data_link.h"

#include "dbmanager/model/model.h"

namespace dbm {

std::string DataLinkConnectionString(const ConnectionSpec& spec) {
    return spec.engine == Engine::SQLite ? SqliteConnectionString(spec.dataSource) : PostgresConnectionString(spec);
}

ConnectionSpec DataLinkDefaults(const std::string& connectionString) {
    if (auto spec = ParseConnectionString(connectionString)) {
        spec->password.reset();
        return *spec;
    }
    ConnectionSpec spec;
    spec.host = "localhost";
    return spec;
}

std::string TestDataLink(const DataLinkChoice& choice, int* tables) {
    ConnectionSpec spec = choice.spec;
    // Even an empty password counts as given here, so the probe does not fall back on the
    // session's password.
    if (spec.engine == Engine::PostgreSQL) spec.password = choice.password;
    Database probe;
    std::string error;
    // An empty return means success, so a failure without a text needs one.
    if (!probe.open(spec, &error, true)) return error.empty() ? std::string("The database did not open") : error;
    try {
        const auto names = probe.baseTables();
        if (tables) *tables = static_cast<int>(names.size());
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

int DataLinkProperties(const DataLinkChoice& choice) {
    ConnectionSpec spec = choice.spec;
    if (spec.engine == Engine::PostgreSQL) spec.password = choice.password;
    Database probe;
    if (!probe.open(spec, nullptr, true)) return 0;
    int count = 0;
    if (!Trap("FileIO", "DataLinkProperties", [&] { count = static_cast<int>(probe.baseTables().size()); })) return 0;
    probe.close();
    M().Atf.ConnectionString = DataLinkConnectionString(choice.spec);
    // The stored string holds no password; later connections made from it take this one.
    if (choice.spec.engine == Engine::PostgreSQL) SetSessionPassword(choice.password);
    return count;
}

} // namespace dbm
