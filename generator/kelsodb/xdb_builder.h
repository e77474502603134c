#pragma once
// The table-file builder behind kelsodbdll.KelsoDb: a table defined field by field, then written
// as ".xdb" files in the layout that the terminal database tool imports.
//
// Our choices where the component's working is left open:
// - Paths (source and ".xdb") are UTF-8; names and delimiter characters are bytes of the ANSI
//   code page, and the limits count those bytes.
// - begin_table clears the pending fields and the defined table.
// - add_field takes a type "string", a name of 1 to 8 bytes (a definition holds 8 and a NUL), a
//   size of decimal digits from 1 to 32,767 and a key of "1" or "0", up to 30 fields; it returns
//   the count so far, or -1 and adds nothing.
// - define_table keeps the database name (1 to 8 bytes), the table name (1 to 5 bytes: the store
//   cuts longer ones, merging tables) and the key index, for a field count equal to the pending
//   one (not 0) and sizes summing to at most 32,767; otherwise it refuses and no table stays
//   defined. A key index outside the fields is accepted: its low byte is written, no field is
//   flagged but the one added with key "1". Kind and the reserved argument have no effect.
// - build_xdb writes header, definitions (type 0, text copied as it stands; size big-endian; the
//   index its position) and one record per non-empty line of the source (CR LF or LF), split at
//   any delimiter character or, for "NULL", by the field sizes in order; missing values are empty
//   and extra ones dropped; every value is cut to its size and padded with NUL bytes. An empty
//   source gives no record. The table of that name is emptied on import (data_append 0), so a
//   rebuild replaces it. The file is written atomically; a missing or unreadable source, a path
//   that cannot be written or no defined table gives -1 and leaves no file. Mode has no effect.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelsodb {

class XdbBuilder {
public:
    void begin_table();
    int add_field(std::string_view name, std::string_view type, std::string_view size, std::string_view key);
    bool define_table(int kind, std::string_view db, std::string_view table, int reserved, int fieldCount,
                      int keyIndex);
    // 0, or -1 with `error` telling why.
    int build_xdb(const std::filesystem::path& source, std::string_view delimiters, const std::filesystem::path& xdb,
                  int mode, std::string* error = nullptr);

    // The whole file for records taken from `sourceText`; nothing without a defined table.
    std::optional<std::string> xdb_bytes(std::string_view sourceText, std::string_view delimiters) const;
    bool defined() const { return defined_; }

private:
    struct Field {
        std::string name;
        int size;
        bool key;
    };
    std::vector<Field> pending_;
    std::vector<Field> fields_;
    std::string db_, table_;
    int keyIndex_ = 0;
    bool defined_ = false;
};

} // namespace kelsodb
