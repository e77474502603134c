/*
 * Stores tables in the SRAM image: a system table entry points to a header in the heap, the field
 * definitions follow that header, and the records hang from it as a doubly linked chain.
 * open_table or Create_Table makes one table current in g_ct; truncate_curr_tbl_data and
 * append_record then work on that copy and write the record count and chain ends back to the
 * image. importdb runs this path for one ".xdb" file, and import_dir_db repeats it for a folder.
 * Heap space comes from sram_malloc and sram_free; saving the free-space list and the image is
 * left to the caller.
 */
#include "termdb/pendle/table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

namespace termdb {
namespace {

// The one current table of the process. Its header is a copy of the one in the image, so a change
// to the count or the chain must also go through write_header_links, or the next open_table reads
// the old values.
CurrentTable g_ct;

// A name as the store keeps it: up to the first NUL, at most max characters.
std::string cut(std::string_view name, std::size_t max) {
    // Without a NUL, find gives npos, the largest size, so max wins. "abc", NUL, "x" with max 8
    // gives 3 characters.
    name = name.substr(0, std::min(name.find('\0'), max));
    return std::string(name);
}
std::string fixed_text(const char* buf, std::size_t cap) {
    // strnlen stops at cap, so a name that fills its buffer without a NUL is still read within it.
    return std::string(buf, strnlen(buf, cap));
}
void fill_fixed(char* dst, std::size_t cap, const std::string& text) {
    // Clearing first leaves zeros behind a short text, and copying at most cap - 1 bytes keeps a
    // final NUL: with cap 10, a text of 12 characters is stored as 9 and a NUL.
    std::memset(dst, 0, cap);
    std::memcpy(dst, text.data(), std::min(text.size(), cap - 1));
}

int32_t slot_addr(int slot) { return kSysTableAddr + slot * int32_t(sizeof(SysTableEntry)); }

void write_entry(int slot, const SysTableEntry& e) { sram_write(&e, sizeof e, slot_addr(slot)); }

// Reads a table's header and definitions, refusing what would lead a reader out of its buffers
// or of the heap. A damaged table is reported and left as it is.
bool read_table(const SysTableEntry& e, TableHeader& h, FieldDef* defs) {
    const std::string db = fixed_text(e.db_name, sizeof e.db_name);
    const std::string tbl = fixed_text(e.table_name, sizeof e.table_name);
    // The order of these checks matters: the address is tested before the header is read, and the
    // field count before it is used to work out how far the definitions reach.
    bool ok = in_heap(e.header_addr, kTableHeaderSize) &&
              sram_read(&h, kTableHeaderSize, e.header_addr) == kOk;
    ok = ok && h.field_count <= kMaxFields && h.record_size >= 0 && h.record_count >= 0 &&
         in_heap(e.header_addr, kTableHeaderSize + kFieldDefSize * h.field_count);
    const int32_t srs = int32_t(h.record_size) + 2 * kLinkSize;
    // An empty table has 0 in both links, which is no heap address, so the ends are tested only
    // when records exist. Records between them are not visited here; free_records tests those as
    // it walks.
    ok = ok && (h.record_count == 0 || (in_heap(h.first, srs) && in_heap(h.last, srs)));
    if (!ok) {
        diag("pendle, damaged table in the image, db=%s, tbl=%s", db.c_str(), tbl.c_str());
        return false;
    }
    // load_current copies the whole array, so entries past field_count are zeroed rather than left
    // with whatever the caller's stack held.
    std::memset(defs, 0, sizeof(FieldDef) * kMaxFields);
    sram_read(defs, kFieldDefSize * h.field_count, e.header_addr + kTableHeaderSize);
    // Fields are found in a record by the sum of the sizes before them: sizes that do not add up
    // to the record size would lead the import outside its record buffers.
    int32_t sum = 0;
    for (int i = 0; i < h.field_count && ok; ++i) {
        ok = defs[i].size >= 0;
        sum += defs[i].size;
    }
    // Sizes 2, 4 and 10 pass only with a record_size of 16. On failure h and defs may already be
    // filled, so a caller must not use them after false.
    if (!ok || sum != h.record_size) {
        diag("pendle, damaged table in the image, db=%s, tbl=%s", db.c_str(), tbl.c_str());
        return false;
    }
    return true;
}

// Sets what comes from the image but not the names: db_name, db_folder and table_name are the
// caller's to set. The stride in the heap is the record's data plus two links.
void load_current(const SysTableEntry& e, const TableHeader& h, const FieldDef* defs) {
    g_ct.header_addr = e.header_addr;
    g_ct.header = h;
    std::memcpy(g_ct.defs, defs, sizeof g_ct.defs);
    g_ct.sram_record_size = int32_t(h.record_size) + 2 * kLinkSize;
}

// Writes back the three header fields that change after a table is created: the count at offset 0,
// the first record at 4 and the last at 8.
void write_header_links() {
    sram_put(g_ct.header_addr + 0, uint32_t(g_ct.header.record_count), 4);
    sram_put(g_ct.header_addr + 4, uint32_t(g_ct.header.first), 4);
    sram_put(g_ct.header_addr + 8, uint32_t(g_ct.header.last), 4);
}

// Frees every record of the current table along its chain; a broken chain stops the walk.
void free_records() {
    // Changes only the copy in g_ct. truncate_curr_tbl_data writes the emptied header back
    // afterwards, while remove_db frees the header itself.
    TableHeader& h = g_ct.header;
    if (h.record_count == 0)
        return;
    const int32_t rs = h.record_size;
    const int32_t srs = rs + 2 * kLinkSize;
    int32_t cur = h.first;
    int32_t expected = h.first;
    // A record is its data, then the next link, then the previous link; the first record's
    // previous link is its own address. For A, B, C the walk expects A at A and A at B, then stops
    // at C. The step limit, 2 here, ends a chain that loops without meeting the last record.
    for (int32_t steps = 0; cur != h.last; ++steps) {
        if (steps >= h.record_count - 1 || !in_heap(cur, srs) ||
            int32_t(sram_get(cur + rs + kLinkSize, kLinkSize)) != expected) {
            diag("truncate_curr_tbl_data(), fatal error");
            break;
        }
        // The next link is read while the record is still allocated; after sram_free its bytes
        // belong to the allocator.
        const int32_t next = int32_t(sram_get(cur + rs, kLinkSize));
        sram_free(cur, srs);
        expected = cur;
        cur = next;
    }
    // The loop ends before the last record, so that one is freed here, also when the table has
    // only one or the walk broke off.
    if (in_heap(h.last, srs))
        sram_free(h.last, srs);
    h.record_count = 0;
}

// A database name becomes a folder only when it is one plain path component, so that a name
// read from a file cannot place a folder outside the work folder.
bool plain_component(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Removes the entries of one folder that do not begin with "."; symbolic links are removed as
// links and never followed.
void remove_plain_entries(const fs::path& folder, bool descend) {
    // Errors are collected in ec and end the loop instead of throwing, so clearing the folder is a
    // best effort.
    std::error_code ec;
    std::vector<fs::path> subfolders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (p.filename().string().starts_with("."))
            continue;
        std::error_code sec;
        // symlink_status looks at the link itself, so a link to a folder is not taken for a folder
        // and is removed like a file.
        const fs::file_status st = fs::symlink_status(p, sec);
        if (sec)
            continue;
        if (fs::is_directory(st)) {
            if (descend)
                subfolders.push_back(p);
            continue;
        }
        fs::remove(p, sec);
    }
    // Subfolders are emptied without descending further, so a folder two levels down stays.
    // Removing a subfolder that still holds that, or a dot file, fails and leaves it in place.
    for (const fs::path& sub : subfolders) {
        remove_plain_entries(sub, false);
        std::error_code sec;
        fs::remove(sub, sec);
    }
}

// unique_ptr calls this only for a non-null pointer, so a File made from a failed fopen needs no
// special care.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Progress lines that importdb prints in this order while it stores records.
constexpr const char* kMarkers[] = {"No.30", "No.40", "No.50", "No.60", "No.70", "No.80",
                                    "No.85", "No.90", "No.91", "No.92", "No.93", "No.94",
                                    "No.95", "No.96", "No.97", "No.98"};

} // namespace

const CurrentTable& current_table() { return g_ct; }
// The caller puts the record's data in the first record_size bytes; append_record fills the two
// links behind them and grows the buffer when it is too short.
std::vector<uint8_t>& record_buffer() { return g_ct.record; }

SysTableEntry sys_entry(int slot) {
    // A slot outside the table gives a zeroed entry, whose id 0 reads as free. The result is a
    // copy: changes reach the image only through write_entry.
    SysTableEntry e{};
    if (slot >= 0 && slot < kSysTableSlots)
        sram_read(&e, sizeof e, slot_addr(slot));
    return e;
}

int16_t Db_Sys_Init() {
    diag("enter Db_Sys_Init()");
    // Only the 2-byte id tells whether a slot is in use, so zeroing it empties the slot; the rest
    // of the entry is left as it was.
    for (int slot = 0; slot < kSysTableSlots; ++slot)
        sram_put(slot_addr(slot), 0, 2);
    // A failure here returns before the work folder is touched and before image_made.
    if (new_free_list() != kOk)
        return kNoMemory;
    sram_image()[kListSavedFlagAddr] = 0;
    clear_db_folder();
    std::error_code ec;
    // clear_db_folder removes the work folder as well when it ends up empty, so it is made again
    // here. If dot files kept it alive, this call changes nothing.
    fs::create_directory(work_folder(), ec);
    g_ct.attribute = ",";
    for (int i = 0; i < 100; ++i)
        sram_image()[kByteTableAddr + i] = uint8_t(i);
    image_made();
    return kOk;
}

int16_t clear_db_folder() {
    remove_plain_entries(fs::path(work_folder()), true);
    std::error_code ec;
    fs::remove(fs::path(work_folder()), ec);
    return kOk;
}

int16_t open_table(std::string_view db_name, std::string_view table_name) {
    // The names are set before the search and stay set when nothing is found: Create_Table takes
    // the database name and folder from here, which is how importdb creates a missing table. The
    // header and definitions still belong to the earlier table until load_current runs.
    g_ct.db_name = cut(db_name, kDbNameMax);
    g_ct.db_folder = work_folder() + g_ct.db_name + "/";
    g_ct.table_name = cut(table_name, kTableNameMax);
    for (int slot = 0; slot < kSysTableSlots; ++slot) {
        const SysTableEntry e = sys_entry(slot);
        if (e.id == 0 || fixed_text(e.db_name, sizeof e.db_name) != g_ct.db_name ||
            fixed_text(e.table_name, sizeof e.table_name) != g_ct.table_name)
            continue;
        TableHeader h;
        FieldDef defs[kMaxFields];
        if (!read_table(e, h, defs))
            return kImageDamaged;
        load_current(e, h, defs);
        return kOk;
    }
    return kTableNotFound;
}

// Starts a new set of definitions, to be followed by add_field_def for each field and then
// Create_Table. It works on the current table's own array, so the open table's definitions are no
// longer valid from here on.
int16_t reset_field_defs() {
    g_ct.pending = 0;
    for (FieldDef& d : g_ct.defs)
        d.index = 255;
    return kOk;
}

int16_t add_field_def(std::string_view name, uint8_t type, int16_t size, uint8_t flag) {
    diag("field size is %d", int(size));
    if (g_ct.pending >= kMaxFields)
        return kNoMemory;
    FieldDef& d = g_ct.defs[g_ct.pending];
    fill_fixed(d.name, sizeof d.name, cut(name, kFieldNameMax));
    d.type = type;
    d.size = size;
    // The index is the field's position in the order of the calls, starting at 0.
    d.index = uint8_t(g_ct.pending);
    d.flag = flag;
    ++g_ct.pending;
    return kOk;
}

int16_t Create_Table(std::string_view table_name, uint8_t key) {
    const std::string name = cut(table_name, kTableNameMax);
    int free_slot = -1;
    for (int slot = 0; slot < kSysTableSlots && free_slot < 0; ++slot)
        if (sys_entry(slot).id == 0)
            free_slot = slot;
    // A full table is reported before names are compared, so an existing name also gives
    // kSysTableFull then.
    if (free_slot < 0)
        return kSysTableFull;
    // A separate pass over all slots is needed because a removed table can leave a free slot in
    // front of the one that holds this name.
    for (int slot = 0; slot < kSysTableSlots; ++slot) {
        const SysTableEntry e = sys_entry(slot);
        if (e.id != 0 && fixed_text(e.db_name, sizeof e.db_name) == g_ct.db_name &&
            fixed_text(e.table_name, sizeof e.table_name) == name) {
            diag("Create_Table(), can't create table, db name:%s,table name:%s exist",
                 g_ct.db_name.c_str(), name.c_str());
            return kTableExists;
        }
    }
    const int fields = g_ct.pending;
    const int32_t addr = sram_malloc(kTableHeaderSize + kFieldDefSize * fields);
    if (addr == 0)
        return kNoSramSpace;
    if (addr < 0)
        return kListFailed;

    // Zeroing sets the record count and both links to 0, the state append_record takes for an
    // empty table.
    TableHeader h{};
    h.field_count = uint8_t(fields);
    int32_t sum = 0;
    for (int i = 0; i < fields; ++i)
        sum += g_ct.defs[i].size;
    h.record_size = int16_t(sum);
    h.key = key;
    fill_fixed(h.attribute, sizeof h.attribute, g_ct.attribute);
    h.two = 2;
    sram_write(&h, kTableHeaderSize, addr);
    sram_write(g_ct.defs, kFieldDefSize * fields, addr + kTableHeaderSize);

    // A name that is no plain component, such as "a/b", gets no folder, but its table is still
    // created in the image.
    if (plain_component(g_ct.db_name)) {
        std::error_code ec;
        fs::create_directory(g_ct.db_folder, ec);
    }

    SysTableEntry e{};
    // Slot 0 gets id 1, so a used slot never has the id 0 that marks a free one. The entry is
    // written after the header and definitions, so it never points at unfilled heap space.
    e.id = int16_t(free_slot + 1);
    fill_fixed(e.db_name, sizeof e.db_name, g_ct.db_name);
    fill_fixed(e.table_name, sizeof e.table_name, name);
    e.header_addr = addr;
    write_entry(free_slot, e);

    g_ct.table_name = name;
    load_current(e, h, g_ct.defs);
    return kOk;
}

int16_t truncate_curr_tbl_data() {
    free_records();
    g_ct.header.first = 0;
    g_ct.header.last = 0;
    write_header_links();
    return kOk;
}

int16_t remove_db(std::string_view db_name) {
    const std::string name = cut(db_name, kDbNameMax);
    int16_t rc = kOk;
    for (int slot = 0; slot < kSysTableSlots; ++slot) {
        SysTableEntry e = sys_entry(slot);
        if (e.id == 0 || fixed_text(e.db_name, sizeof e.db_name) != name)
            continue;
        TableHeader h;
        FieldDef defs[kMaxFields];
        // A damaged table keeps its entry and its space, the other tables of the database are
        // still removed, and the result tells of the damage. A name that matches nothing gives
        // kOk.
        if (!read_table(e, h, defs)) {
            rc = kImageDamaged;
            continue;
        }
        g_ct.db_name = name;
        g_ct.db_folder = work_folder() + name + "/";
        g_ct.table_name = fixed_text(e.table_name, sizeof e.table_name);
        load_current(e, h, defs);
        free_records();
        // The size must equal the one Create_Table asked for: the header plus one definition per
        // field. The entry is freed last, once nothing it points to is still needed.
        sram_free(e.header_addr, kTableHeaderSize + kFieldDefSize * h.field_count);
        e.id = 0;
        write_entry(slot, e);
    }
    return rc;
}

int16_t append_record() {
    TableHeader& h = g_ct.header;
    const int32_t rs = h.record_size;
    const int32_t srs = rs + 2 * kLinkSize;
    // The old last record gets a link written at h.last + rs, so that address is tested before
    // anything is allocated or changed.
    if (rs < 0 || (h.record_count > 0 && !in_heap(h.last, srs)))
        return kImageDamaged;
    std::vector<uint8_t>& rec = g_ct.record;
    try {
        if (rec.size() < std::size_t(srs))
            rec.resize(srs);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    // The space is taken before any link changes, so a full heap leaves the table as it was.
    const int32_t addr = sram_malloc(srs);
    if (addr == 0)
        return kNoSramSpace;
    if (addr < 0)
        return kListFailed;
    int32_t prev;
    if (h.record_count == 0) {
        h.first = addr;
        // The first record's previous link points to itself, which is what free_records expects at
        // the start of its walk.
        prev = addr;
    } else {
        sram_put(h.last + rs, uint32_t(addr), kLinkSize);
        prev = h.last;
    }
    // The next link is 0 because this record is now the last. The previous link is stored low byte
    // first, the order in which sram_get reads it back.
    std::memset(rec.data() + rs, 0, kLinkSize);
    for (int i = 0; i < kLinkSize; ++i)
        rec[rs + kLinkSize + i] = uint8_t(uint32_t(prev) >> (8 * i));
    sram_write(rec.data(), srs, addr);
    ++h.record_count;
    h.last = addr;
    write_header_links();
    return kOk;
}

int16_t list_db_sys(const std::string& path) {
    File f(std::fopen(path.c_str(), "w"));
    if (!f)
        return kCannotCreate;
    int16_t rc = kOk;
    for (int slot = 0; slot < kSysTableSlots; ++slot) {
        const SysTableEntry e = sys_entry(slot);
        if (e.id == 0)
            continue;
        TableHeader h;
        FieldDef defs[kMaxFields];
        if (!read_table(e, h, defs)) {
            rc = kImageDamaged;
            continue;
        }
        // A table takes three lines, for example "db", "tbl" and "12", in slot order.
        std::fprintf(f.get(), "%s\n%s\n%ld\n", fixed_text(e.db_name, sizeof e.db_name).c_str(),
                     fixed_text(e.table_name, sizeof e.table_name).c_str(), long(h.record_count));
    }
    // The error flag must be read before the stream is closed. fclose can fail too, when it writes
    // out what is still buffered; release() keeps the File from closing the stream a second time.
    const bool write_error = std::ferror(f.get()) != 0;
    if (std::fclose(f.release()) != 0 || write_error)
        return kCannotCreate;
    return rc;
}

void swap_field_bytes(uint8_t* record, const FieldDef* defs, int field) {
    int32_t offset = 0;
    for (int i = 0; i < field; ++i)
        offset += defs[i].size;
    // Only types 1 and 6 hold numbers, of 2 and 4 bytes; fields of other types keep their byte
    // order. With sizes 2 and 4, field 1 starts at offset 2, and a type 6 there turns 01 02 03 04
    // into 04 03 02 01.
    const int width = defs[field].type == 1 ? 2 : defs[field].type == 6 ? 4 : 0;
    // A number field narrower than its number would reach into the next field.
    if (width == 0 || defs[field].size < width)
        return;
    std::reverse(record + offset, record + offset + width);
}

int16_t importdb(const std::string& path) {
    diag("No.0");
    if (!path.ends_with(".xdb")) {
        // Not ours to consume: the file is left where it is.
        diag("pendle importdb(), invalid xdb file: %s", path.c_str());
        return kNoXdb;
    }
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return kNoXdb;
    const uintmax_t file_size = fs::file_size(path, ec);
    if (ec)
        return kNoXdb;
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return kNoXdb;
    diag("importdb(), xdb file size=%ld", long(file_size));

    // Everything the import relies on is checked before the image changes.
    auto malformed = [&path] {
        diag("pendle importdb(), malformed xdb file: %s", path.c_str());
        return kNoXdb;
    };
    XdbHeader xh{};
    if (file_size < uintmax_t(kXdbHeaderSize) || std::fread(&xh, kXdbHeaderSize, 1, f.get()) != 1)
        return malformed();
    diag("tmp_data_appended=%d", int(xh.data_append));
    diag("tmp_realfieldcount=%d", int(xh.field_count));
    const int fields = xh.field_count;
    if (fields == 0 || fields > kMaxFields)
        return malformed();
    // Where the records begin: the header plus one definition per field.
    const uintmax_t read_size = uintmax_t(kXdbHeaderSize) + uintmax_t(kFieldDefSize) * fields;
    FieldDef file_defs[kMaxFields]{};
    if (file_size < read_size || std::fread(file_defs, kFieldDefSize, fields, f.get()) != std::size_t(fields))
        return malformed();
    int32_t record_size = 0;
    for (int i = 0; i < fields; ++i) {
        const auto* b = reinterpret_cast<const uint8_t*>(&file_defs[i].size);
        // Sizes are stored high byte first, so 01 02 is 258. A value from 0x8000 up turns negative
        // and is refused below together with 0; as there is at least one field, record_size ends
        // above 0 and can be divided by later.
        file_defs[i].size = int16_t(uint16_t(b[0] << 8 | b[1]));
        if (file_defs[i].size <= 0)
            return malformed();
        record_size += file_defs[i].size;
    }
    if (record_size > kMaxRecordSize)
        return malformed();

    const std::string db = fixed_text(xh.db_name, sizeof xh.db_name);
    const std::string tbl = fixed_text(xh.table_name, sizeof xh.table_name);
    int16_t code = open_table(db, tbl);
    if (code == kImageDamaged)
        return code;
    if (code == kOk) {
        // Records are read with the table's stride: a file of another layout would be misread.
        if (g_ct.header.field_count != fields || g_ct.header.record_size != record_size) {
            diag("pendle importdb(), table layout differs from the file, db=%s, tbl=%s",
                 g_ct.db_name.c_str(), g_ct.table_name.c_str());
            return kTableExists;
        }
        // With 3 or 4 the new records go behind the existing ones; any other value empties the
        // table first.
        if (xh.data_append == 3 || xh.data_append == 4) {
            diag("append data");
        } else {
            diag("truncate data, db=%s, tbl=%s", g_ct.db_name.c_str(), g_ct.table_name.c_str());
            truncate_curr_tbl_data();
        }
    } else {
        // add_field_def appends at pending, so the count must be reset before the file's fields
        // are added. The sizes passed on are already in host order, and the field count was
        // checked, so none is turned away.
        reset_field_defs();
        for (int i = 0; i < fields; ++i) {
            const FieldDef& d = file_defs[i];
            add_field_def(fixed_text(d.name, sizeof d.name), d.type, d.size, d.flag);
        }
        g_ct.attribute = cut(fixed_text(xh.attribute, sizeof xh.attribute), sizeof(TableHeader::attribute) - 1);
        code = Create_Table(tbl, xh.key);
        if (code != kOk)
            diag("importdb(), Create_Table1 return=%d", int(code));
    }

    if (code == kOk) {
        diag("No.20");
        diag("readsize=%ld", long(read_size));
    }
    // A file that ends right after its definitions only creates or empties the table.
    if (code == kOk && read_size != file_size) {
        const int32_t rs = g_ct.header.record_size;
        g_ct.sram_record_size = rs + 2 * kLinkSize;
        diag("Sram_Recordsize is %ld", long(g_ct.sram_record_size));
        std::vector<uint8_t> batch;
        std::size_t batch_records = 10;
        try {
            g_ct.record.assign(std::size_t(g_ct.sram_record_size), 0);
            try {
                // Ten records are read at a time; if that buffer cannot be had, one at a time is
                // enough.
                batch.resize(std::size_t(rs) * batch_records);
            } catch (const std::bad_alloc&) {
                batch_records = 1;
                batch.resize(std::size_t(rs));
            }
        } catch (const std::bad_alloc&) {
            code = kNoMemory;
        }
        // About an eighth of the records lie between two progress lines: 8,000 bytes with 10-byte
        // records give 800 / 8 = 100. Fewer than 8 give 0, and then each record prints a line.
        const uintmax_t interval = (file_size / uintmax_t(rs)) / 8;
        uintmax_t count = 0;
        std::size_t markers = 0;
        while (code == kOk) {
            // fread counts whole records only: with rs 10 and 25 bytes left it gives 2, then 0,
            // and the odd 5 bytes are ignored.
            const std::size_t n = std::fread(batch.data(), std::size_t(rs), batch_records, f.get());
            if (n == 0)
                break;
            for (std::size_t r = 0; r < n && code == kOk; ++r) {
                uint8_t* rec = batch.data() + r * std::size_t(rs);
                // The definitions are the table's own; their sizes add up to rs, so each swap
                // stays inside this record of the batch.
                for (int i = 0; i < fields; ++i)
                    swap_field_bytes(rec, g_ct.defs, i);
                std::memcpy(g_ct.record.data(), rec, std::size_t(rs));
                // The data now sits at the front of the shared buffer, where append_record expects
                // it. If it fails, the records appended before it stay in the table.
                code = append_record();
                if (code != kOk)
                    break;
                if (++count >= interval) {
                    if (markers < std::size(kMarkers))
                        diag("%s", kMarkers[markers++]);
                    count = 0;
                }
            }
        }
    }

    // The file is closed before it is deleted.
    f.reset();
    // Only a complete import consumes its file; a failed one keeps it for another try.
    if (code == kOk) {
        std::error_code rec;
        if (!fs::remove(path, rec))
            diag("pendle importdb(), cannot delete %s", path.c_str());
    }
    diag("No.100");
    return code;
}

int16_t import_dir_db(const std::string& dir) {
    const std::string log_path = work_file("importxdb.log");
    File log(std::fopen(log_path.c_str(), "w"));
    if (!log) {
        // Without its log a folder import would consume files with no record of the outcome.
        diag("import_dir_db(), cannot create %s", log_path.c_str());
        return kCannotCreate;
    }
    std::fprintf(log.get(), "import_dir_db(), dir path is %s\n", dir.c_str());
    std::string folder = dir;
    if (!folder.ends_with('/'))
        folder += '/';
    diag("%s", folder.c_str());

    std::vector<std::string> names;
    std::error_code ec;
    // The names are gathered before the first import because importdb deletes files from this same
    // folder. A folder that cannot be read gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.ends_with(".xdb") && !name.starts_with("."))
            names.push_back(std::move(name));
    }
    // Directory order is unspecified; sorting makes files for the same table apply in name order.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        std::fprintf(log.get(), "in this dir, no xdb files\n");
    } else {
        for (const std::string& name : names) {
            const std::string path = folder + name;
            std::fprintf(log.get(), "xdb file is %s\n", path.c_str());
            // Flushed before the import, so the log names the file in progress even if the process
            // ends inside it.
            std::fflush(log.get());
            // A failed file does not stop the others and does not change the result; its code is
            // found only in the log.
            const int16_t rc = importdb(path);
            std::fprintf(log.get(), "importdb() return %ld\n", long(rc));
            std::fflush(log.get());
        }
        std::fprintf(log.get(), "import_dir_db() success\n");
    }
    const bool write_error = std::ferror(log.get()) != 0;
    if (std::fclose(log.release()) != 0 || write_error)
        return kCannotCreate;
    return kOk;
}

} // namespace termdb
