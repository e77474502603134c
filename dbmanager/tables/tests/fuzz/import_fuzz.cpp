// The lookup text import over random files into a SQLite database in a temporary folder. The first
// five bytes shape the lookup (delimiter, field count, types, lengths, stamps and the stamp answer);
// the rest is the file. No crash; a refused file adds no record.
#include "dbmanager/core/errors.h"
#include "dbmanager/core/globals.h"
#include "dbmanager/model/model.h"
#include "dbmanager/tables/convert.h"
#include "dbmanager/tables/database.h"
#include "platform/forms/test.h"

#include <QSqlQuery>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The harness judges an import by its answer and the stored rows, so the callbacks have nothing to
// do.
struct NoTarget : dbm::ImportTarget {
    void EnableRFManagerComponents(int) override {}
    void SetProgressMax(long long) override {}
    void SetProgress(long long) override {}
};

// Made once per process: mkdtemp fills in the XXXXXX inside t itself, and later calls return the
// same path. The database file therefore lives on from one input to the next.
std::filesystem::path folder() {
    static std::filesystem::path dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "dbm-import-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return std::filesystem::path(t);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Bytes 0 to 4 are read below without further checks; a size of exactly 5 gives an empty file.
    if (size < 5) return 0;
    static auto* services = new forms::test::ScriptedServices();
    auto& g = dbm::G();
    g.paths.userDir = folder();
    g.paths.DbfMdbPath = folder() / "Dbf.db";
    g.paths.ErrorLstPath = folder() / "Error.lst";
    g.DefaultDateColumnName = "Date";
    g.DefaultTimeColumnName = "Time";
    g.CurrentTable = 1;
    dbm::Database::SetBusyTimeoutMs(100);
    // The services outlive the input, so an answer that one import left unused would otherwise
    // reach the next.
    services->messages.clear();
    services->fileDialogs.clear();
    services->messageAnswers.clear();

    auto& m = dbm::M();
    m.Atf.AtfLookupCount = 1;
    auto& l = m.Lookup[1];
    l = {};
    static const char delimiters[] = {0, ',', ';', '\t'};
    l.Delimiter = static_cast<std::uint8_t>(delimiters[data[0] % 4]);
    l.FieldCount = static_cast<std::uint8_t>(1 + data[1] % 3);
    l.KeyField = 1;
    static const char* names[] = {"", "Code", "Qty", "Price"};
    for (int f = 1; f <= l.FieldCount; ++f) {
        l.FieldName[f] = names[f];
        // The shifted byte is not masked: 27 gives the types 27 % 5 = 2, 6 % 5 = 1 and 1 % 5 = 1.
        l.FieldType[f] = static_cast<std::uint8_t>((data[2] >> (2 * (f - 1))) % 5);
        l.FieldLength[f] = static_cast<std::uint8_t>(1 + (data[3] >> (f - 1)) % 12);
    }
    l.DateStamp = static_cast<std::uint8_t>(data[4] % 13);
    l.TimeStamp = static_cast<std::uint8_t>((data[4] >> 4) % 9);
    // Stamps 1 to 3 and 7 to 9 are 10 characters long, 4 to 6 and 10 to 12 are 8.
    if (l.DateStamp) l.DateLength = ((l.DateStamp - 1) % 6) < 3 ? 10 : 8;
    if (l.TimeStamp) l.TimeLength = std::array<std::uint8_t, 4>{8, 5, 6, 4}[(l.TimeStamp - 1) % 4];

    const auto file = folder() / "f.txt";
    {
        // The block closes the stream, so the whole file is on disk before the import reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 5), static_cast<std::streamsize>(size - 5));
    }
    services->answerFile(file.string());
    // Bit 7 is free for the answer: the delimiter depends on the two lowest bits only.
    services->answerMessage(data[0] & 0x80 ? forms::mb::Yes : forms::mb::No);
    NoTarget target;
    const bool ok = dbm::ConvertTexttoDatabase(1, target);
    g.DatabaseReady = true;

    auto& db = dbm::OpenCurrentDatabase(m.Atf.ConnectionString);
    if (db.hasTable("f")) {
        long long rows = -1;
        {
            // The query must end before the DROP, since SQLite refuses to drop a table that a
            // running SELECT still reads.
            QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM \"f\""));
            if (q.next()) rows = q.value(0).toLongLong();
        }
        // A refused import may leave the table, but only empty. A failed count stays at -1 and so
        // contradicts an accepted import.
        if (ok != (rows > 0)) std::abort();
        // The next input imports under the same name into the same database file.
        db.exec(QStringLiteral("DROP TABLE \"f\""));
    } else if (ok) {
        std::abort();
    }
    return 0;
}
