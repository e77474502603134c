#pragma once
// The data link: which database the lookups live in. The dialog yields a choice (an engine, where
// it is, and for a server the password); this part tests it, counts its tables and keeps it.
#include "dbmanager/tables/database.h"

#include <string>

namespace dbm {

struct DataLinkChoice {
    ConnectionSpec spec;   // its password is not used; see below
    std::string password;  // a server's; kept in memory for the run only
};

// The stored form of a choice: never holds the password.
std::string DataLinkConnectionString(const ConnectionSpec& spec);

// What the dialog shows first: the stored connection string's fields, or a server on this machine.
ConnectionSpec DataLinkDefaults(const std::string& connectionString);

// Opens the data source as the choice names it (a SQLite file must exist). Empty when it opened,
// else why not; `tables` gets the count of its base tables.
std::string TestDataLink(const DataLinkChoice& choice, int* tables = nullptr);

// Opens the chosen data source and counts its base tables. On success ConnectionString becomes the
// choice's string and a server's password stays in memory for the run; on failure the count is 0
// and nothing changes.
int DataLinkProperties(const DataLinkChoice& choice);

} // namespace dbm
