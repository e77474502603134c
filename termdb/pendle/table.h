#pragma once
// The table store inside the SRAM image: the system table of 255 tables, table headers with
// their field definitions, chained records, and the import of ".xdb" table files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "termdb/dbshare/sram.h"

namespace termdb {

inline constexpr int kMaxFields = 30;
inline constexpr int kDbNameMax = 8;
inline constexpr int kTableNameMax = 5;
inline constexpr int kFieldNameMax = 8;
inline constexpr int kMaxRecordSize = 32'767;

#pragma pack(push, 1)
// One slot of the system table, at SRAM address slot * 26.
struct SysTableEntry {
    int16_t id;          // 0 free; slot + 1 in use
    char db_name[10];    // NUL-terminated, at most 8 characters
    char table_name[10]; // NUL-terminated, at most 5 characters
    int32_t header_addr;
};
// Followed in the same allocation by field_count FieldDefs.
struct TableHeader {
    int32_t record_count;
    int32_t first;
    int32_t last;
    uint8_t field_count;
    int16_t record_size;
    uint8_t key;
    char attribute[9];
    uint8_t two;         // always 2
};
// The same 14 bytes in the image and in ".xdb" files (size big-endian there).
struct FieldDef {
    char name[9];
    uint8_t type;        // 1: 16-bit number, 6: 32-bit number, else data copied as is
    int16_t size;
    uint8_t index;       // 255: empty pending slot
    uint8_t flag;
};
// The first 40 bytes of an ".xdb" file.
struct XdbHeader {
    uint8_t unused0;
    char db_name[10];
    char table_name[10];
    int8_t data_append;  // 3 or 4: append to an existing table; else empty it first
    uint8_t unused22[4];
    uint8_t field_count;
    uint8_t record_size_be[2];  // not read: the definitions give the record size
    uint8_t key;
    char attribute[10];
};
#pragma pack(pop)

static_assert(sizeof(SysTableEntry) == 26);
static_assert(offsetof(SysTableEntry, db_name) == 2);
static_assert(offsetof(SysTableEntry, table_name) == 12);
static_assert(offsetof(SysTableEntry, header_addr) == 22);
static_assert(sizeof(SysTableEntry) * kSysTableSlots == kHeapStart);
static_assert(sizeof(TableHeader) == 26);
static_assert(offsetof(TableHeader, first) == 4);
static_assert(offsetof(TableHeader, last) == 8);
static_assert(offsetof(TableHeader, field_count) == 12);
static_assert(offsetof(TableHeader, record_size) == 13);
static_assert(offsetof(TableHeader, key) == 15);
static_assert(offsetof(TableHeader, attribute) == 16);
static_assert(offsetof(TableHeader, two) == 25);
static_assert(sizeof(FieldDef) == 14);
static_assert(offsetof(FieldDef, type) == 9);
static_assert(offsetof(FieldDef, size) == 10);
static_assert(offsetof(FieldDef, index) == 12);
static_assert(offsetof(FieldDef, flag) == 13);
static_assert(sizeof(XdbHeader) == 40);
static_assert(offsetof(XdbHeader, db_name) == 1);
static_assert(offsetof(XdbHeader, table_name) == 11);
static_assert(offsetof(XdbHeader, data_append) == 21);
static_assert(offsetof(XdbHeader, field_count) == 26);
static_assert(offsetof(XdbHeader, record_size_be) == 27);
static_assert(offsetof(XdbHeader, key) == 29);
static_assert(offsetof(XdbHeader, attribute) == 30);

inline constexpr int kTableHeaderSize = sizeof(TableHeader);
inline constexpr int kFieldDefSize = sizeof(FieldDef);
inline constexpr int kXdbHeaderSize = sizeof(XdbHeader);
inline constexpr int kLinkSize = 3;  // record links are 3-byte addresses

// The working state of the table layer, one per process.
struct CurrentTable {
    std::string db_name;      // cut to 8
    std::string table_name;   // cut to 5
    std::string db_folder;    // work folder + db name + "/"
    int32_t header_addr = 0;
    TableHeader header{};
    FieldDef defs[kMaxFields]{};
    int pending = 0;          // definitions pending for Create_Table
    std::string attribute = ",";
    int32_t sram_record_size = 0;  // record size + 6
    std::vector<uint8_t> record;   // record buffer while importing
};
const CurrentTable& current_table();
// The record buffer that append_record takes its data from (resized to the record size + 6).
std::vector<uint8_t>& record_buffer();

int16_t Db_Sys_Init();
int16_t clear_db_folder();
int16_t open_table(std::string_view db_name, std::string_view table_name);
int16_t reset_field_defs();
int16_t add_field_def(std::string_view name, uint8_t type, int16_t size, uint8_t flag);
int16_t Create_Table(std::string_view table_name, uint8_t key);
int16_t truncate_curr_tbl_data();
int16_t remove_db(std::string_view db_name);
int16_t append_record();
int16_t list_db_sys(const std::string& path);
// Turns one field of a record read from an ".xdb" file into the image's byte order.
void swap_field_bytes(uint8_t* record, const FieldDef* defs, int field);
int16_t importdb(const std::string& path);
int16_t import_dir_db(const std::string& dir);

// The slot as it stands in the image.
SysTableEntry sys_entry(int slot);

} // namespace termdb
