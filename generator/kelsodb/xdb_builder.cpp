/*
 * Builds the bytes of a table file from a field list and a text of records, and writes them to
 * disk. Fields gather in a pending list; define_table checks that list and copies it into the
 * definition that builds use. A build reads the source text, lays out a header, one descriptor per
 * field and then fixed-size records, and replaces the target file in one step. The calls must come
 * in the order begin, add, define, build, and one definition can serve several builds. Refusals
 * come back as -1, false or an empty optional.
 */
#include "generator/kelsodb/xdb_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/atomic_file.h"
#include "platform/core/codepage.h"
#include "termdb/pendle/table.h"

namespace kelsodb {
namespace {

// Decimal digits only, 1 to 32,767; -1 otherwise.
int field_size(std::string_view s) {
    // Five characters at most keep n below 100,000, so the sum cannot overflow. Leading zeros
    // count towards the five: "00012" gives 12, while "000012" is refused.
    if (s.empty() || s.size() > 5) return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= termdb::kMaxRecordSize ? n : -1;
}

template <std::size_t N>
void put_name(char (&dest)[N], std::string_view name) {
    // Clearing the whole array first pads the name with zeros, and copying at most N - 1 bytes
    // keeps a terminating zero.
    std::memset(dest, 0, N);
    std::memcpy(dest, name.data(), std::min(name.size(), N - 1));
}

void put_be16(uint8_t* dest, int v) {
    // High byte first, whatever the host's byte order: 300 is stored as 01 2C.
    dest[0] = static_cast<uint8_t>((v >> 8) & 0xff);
    dest[1] = static_cast<uint8_t>(v & 0xff);
}

} // namespace

void XdbBuilder::begin_table() {
    pending_.clear();
    fields_.clear();
    db_.clear();
    table_.clear();
    keyIndex_ = 0;
    defined_ = false;
}

// Returns the number of fields so far, 1 after the first, or -1 with the list unchanged. A field
// added after define_table has no effect on builds until define_table runs again.
int XdbBuilder::add_field(std::string_view name, std::string_view type, std::string_view size, std::string_view key) {
    const int n = field_size(size);
    if (type != "string" || name.empty() || name.size() > std::size_t(termdb::kFieldNameMax) || n < 0 ||
        (key != "1" && key != "0") || pending_.size() >= std::size_t(termdb::kMaxFields))
        return -1;
    pending_.push_back({std::string(name), n, key == "1"});
    return static_cast<int>(pending_.size());
}

bool XdbBuilder::define_table(int, std::string_view db, std::string_view table, int, int fieldCount, int keyIndex) {
    // The old definition goes first, so after a refused call a build fails instead of using the
    // earlier table.
    defined_ = false;
    fields_.clear();
    int64_t total = 0;
    for (const Field& f : pending_) total += f.size;
    if (db.empty() || db.size() > std::size_t(termdb::kDbNameMax) || table.empty() ||
        table.size() > std::size_t(termdb::kTableNameMax) || fieldCount <= 0 ||
        fieldCount != static_cast<int>(pending_.size()) || total > termdb::kMaxRecordSize)
        return false;
    fields_ = pending_;
    db_ = db;
    table_ = table;
    keyIndex_ = keyIndex;
    defined_ = true;
    return true;
}

std::optional<std::string> XdbBuilder::xdb_bytes(std::string_view text, std::string_view delimiters) const {
    if (!defined_) return std::nullopt;
    int recordSize = 0;
    for (const Field& f : fields_) recordSize += f.size;

    termdb::XdbHeader h{};
    put_name(h.db_name, db_);
    put_name(h.table_name, table_);
    h.data_append = 0;
    h.field_count = static_cast<uint8_t>(fields_.size());
    put_be16(h.record_size_be, recordSize);
    h.key = static_cast<uint8_t>(keyIndex_ & 0xff);
    put_name(h.attribute, ",");
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        termdb::FieldDef d{};
        put_name(d.name, fields_[i].name);
        d.type = 0;
        // Written byte by byte through a cast because the file wants this field big-endian as
        // well.
        put_be16(reinterpret_cast<uint8_t*>(&d.size), fields_[i].size);
        d.index = static_cast<uint8_t>(i);
        d.flag = fields_[i].key ? 1 : 0;
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
    }

    const bool fixed = delimiters == "NULL";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Steps past the newline. When the last line has none, start ends up beyond the text and
        // the loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;

        // Starting from zeros means that short or missing values need no padding step. With sizes
        // 3 and 2, the line "AB,7" split at the comma becomes 41 42 00 37 00.
        std::string record(std::size_t(recordSize), '\0');
        std::size_t at = 0, offset = 0;   // position in the line, in the record
        for (const Field& f : fields_) {
            std::string_view value;
            if (fixed) {
                // substr throws when its start lies past the end, so a line too short for this
                // column yields an empty value. With sizes 3 and 2, "AB12" splits into "AB1" and
                // "2".
                if (at < line.size()) value = line.substr(at, std::size_t(f.size));
                at += std::size_t(f.size);
            } else if (at <= line.size()) {
                const std::size_t stop = platform::codepage::findChar(line, delimiters, at);
                value = line.substr(at, stop == std::string_view::npos ? std::string_view::npos : stop - at);
                // After the last value, at moves beyond line.size(), so the remaining fields stay
                // empty. A delimiter at the very end leaves at equal to line.size(), which still
                // reads as one empty value. Values beyond the last field are ignored.
                at = stop == std::string_view::npos ? line.size() + 1 : stop + 1;
            }
            // A value longer than its field keeps the whole characters that fit.
            if (!value.empty())
                std::memcpy(record.data() + offset, value.data(),
                            platform::codepage::wholeCharsWithin(value, std::size_t(f.size)));
            // Advances by the field's size, not the value's length, so each field keeps its fixed
            // place in the record.
            offset += std::size_t(f.size);
        }
        out += record;
    }
    return out;
}

int XdbBuilder::build_xdb(const std::filesystem::path& source, std::string_view delimiters,
                          const std::filesystem::path& xdb, int, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return -1;
    };
    if (!defined_) return fail("no table defined");
    std::string text;
    // An empty source path means a table without records: the text stays empty and only the header
    // and descriptors are written.
    if (!source.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(source, ec)) return fail("no source file \"" + source.string() + "\"");
        // Binary mode keeps the bytes as they are; xdb_bytes strips the carriage returns itself.
        std::ifstream in(source, std::ios::binary);
        if (!in) return fail("cannot read \"" + source.string() + "\"");
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) return fail("cannot read \"" + source.string() + "\"");
    }
    // The whole content is ready before the target is touched, so a failed read or missing
    // definition leaves an existing table file as it was.
    const std::optional<std::string> bytes = xdb_bytes(text, delimiters);
    if (!bytes) return fail("no table defined");
    const platform::AtomicWriteResult written = platform::writeFileAtomically(xdb, *bytes);
    if (!written) return fail(written.error);
    return 0;
}

} // namespace kelsodb
