// A column's declared type as the database reports it, and a typed value, through the record
// dialogs' rules: no crash, a limit never below 0, and no row beyond the lookup's fields.
#include "dbmanager/tables/record_rules.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    dbm::AtfLookupPropertyRecord l;
    l.FieldCount = data[0] % 12; // also more than a lookup holds
    l.DateStamp = data[1] % 14;
    l.TimeStamp = data[2] % 10;
    for (int k = 1; k <= dbm::kFields; ++k) {
        l.FieldLength[k] = static_cast<std::uint8_t>(data[3] + k);
        l.FieldType[k] = static_cast<std::uint8_t>(k % 6);
    }
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const int size1 = dbm::DeclaredTextSize(rest);
    if (size1 < 0) std::abort();
    (void)dbm::AnsiCharCount(rest);
    for (int row = 1; row <= dbm::kRecordRows + 2; ++row) {
        const dbm::RowRule r = dbm::RowRuleOf(l, row, {rest, rest, 202});
        if (r.limit < 0) std::abort();
        if (r.kind == dbm::RowRule::Kind::Field && (r.field < 1 || r.field > dbm::kFields)) std::abort();
    }
    return 0;
}
