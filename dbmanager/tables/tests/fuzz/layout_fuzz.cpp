// The typed measures, the server's column type names and the text lines over random bytes: no
// crash, measures within 0..32767, a fixed-length line never shorter than its values, a delimited
// line with one delimiter between each two values.
#include "dbmanager/tables/export.h"
#include "dbmanager/tables/report_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    const int twips = dbm::TwipsOfMillimetreText(s);
    if (twips < 0 || twips > dbm::kMaxTwips) std::abort();
    if (dbm::TwipsOfMillimetreText(dbm::MillimetreText(twips)) > dbm::kMaxTwips) std::abort();
    (void)dbm::ExportColumnType(dbm::Engine::PostgreSQL, s);
    if (size < 2) return 0;

    // Byte 0: the layout; byte 1: the field lengths' seed; the rest: values split at NUL.
    dbm::TextLayout layout{data[0] % 3 == 0 ? 0 : data[0], (data[0] >> 4) & 3, data[0] & 1};
    dbm::AtfLookupPropertyRecord l;
    std::vector<std::string> columns;
    std::vector<QVariant> values;
    std::size_t start = 2;
    for (std::size_t i = 2; i <= size; ++i) {
        if (i < size && data[i] != 0) continue;
        const std::string v = s.substr(start, i - start);
        const int f = static_cast<int>(columns.size()) % dbm::kFields + 1;
        columns.push_back("c" + std::to_string(columns.size()));
        l.FieldCount = static_cast<std::uint8_t>(std::min<std::size_t>(columns.size(), dbm::kFields));
        l.FieldName[f] = columns.back();
        l.FieldLength[f] = static_cast<std::uint8_t>(data[1] + columns.size());
        values.emplace_back(v.empty() ? QVariant() : QVariant(QByteArray::fromStdString(v)));
        start = i + 1;
    }
    const std::string line = dbm::ExportLine(columns, values, l, false, layout);
    std::size_t plain = 0;
    for (const auto& v : values) plain += v.toByteArray().size();
    if (layout.delimiter == 0 && line.size() < plain) std::abort();
    if (layout.delimiter != 0 && layout.delSpace == 0 && line.size() != plain + values.size() - 1) std::abort();
    return 0;
}
