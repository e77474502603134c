#pragma once
// The interface of the table-file component kelsodbdll.KelsoDb, which the generator has build
// the ".xdb" table files of a generated program. Create it by ProgID through platform/com.
//
// Paths cross as UTF-8; names and delimiter characters are texts of the ANSI code page.
#include "platform/com/com.h"

// Dual interface: its members follow the seven of IUnknown and IDispatch (slots 7 to 10),
// DISPIDs 1 to 4.
struct IKelsoDb : IDispatch {
    // {C27C2CB7-A1D0-4125-A81B-E17E87762F76}
    static constexpr IID iid = {0xc27c2cb7, 0xa1d0, 0x4125, {0xa8, 0x1b, 0xe1, 0x7e, 0x87, 0x76, 0x2f, 0x76}};

    // Starts a new table; its fields follow.
    virtual HRESULT begin_table() = 0;
    // One field: its name, its type ("string"), its size in characters as decimal text and "1"
    // for the key field, else "0". A negative result is a refusal.
    virtual HRESULT add_field(BSTR name, BSTR type, BSTR size, BSTR key, LONG* result) = 0;
    // Ends the table's definition: kind (1), database and table name, -1, the number of fields
    // and the 0-based index of the key field.
    virtual HRESULT define_table(LONG kind, BSTR db_name, BSTR table_name, LONG reserved, LONG field_count,
                                 LONG key_field) = 0;
    // Writes the table file at xdb_path, its records read from source (an empty text for an
    // empty table), fields separated by the characters of delimiters ("NULL" for none);
    // capacity 0 for a copy of the records only, or the number of bytes to reserve for records.
    // A negative result is a refusal.
    virtual HRESULT build_xdb(BSTR source, BSTR delimiters, BSTR xdb_path, LONG capacity, LONG* result) = 0;
};
