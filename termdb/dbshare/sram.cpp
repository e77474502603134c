/*
 * Holds a fixed-size memory image and a first-fit allocator for its heap range, stored in the work
 * folder as sram.dat and malloc.dat. The free list is kept outside the image, as ranges sorted by
 * start address behind a head node, and is loaded on demand by allocation, freeing and traversal.
 * Saving the list drops it from memory and sets a flag byte in the image, so the image must be
 * saved after the list for that flag to reach sram.dat. The state is in globals without locks, so
 * callers on several threads must take turns.
 */
#include "termdb/dbshare/sram.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include "platform/core/atomic_file.h"
#include "termdb/pendle/table.h"

namespace termdb {
namespace {

// The image lives for the whole process; zero at load as on the terminal.
uint8_t g_image[kSramSize];
std::string g_work_folder = "kelsodb/";
// No value: the list is not loaded. Element 0 is the head.
std::optional<std::vector<FreeNode>> g_list;
// False after an sram.dat that exists could not be read: saving would replace the database on
// disk with an image that never came from it.
bool g_image_saveable = true;

// The parameters are 64 bits wide so that two large int32_t values add up without wrapping. A zero
// length passes even at kSramSize itself.
bool in_image(int64_t addr, int64_t len) {
    return addr >= 0 && len >= 0 && addr + len <= kSramSize;
}

// A failed write never leaves a half-written image or list behind.
bool write_file_atomically(const std::string& path, const void* data, std::size_t size) {
    return platform::writeFileAtomically(path, std::string_view(static_cast<const char*>(data), size)).ok;
}

// Writes byte by byte, so malloc.dat does not depend on the host's byte order: 0x01020304 is
// stored as 04 03 02 01.
void put_le32(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int32_t get_le32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// A list read from malloc.dat is trusted only when it could have come from this allocator: the
// head sentinel, then ranges inside the heap in ascending order without overlap.
bool plausible_list(const std::vector<FreeNode>& nodes) {
    if (nodes.empty() || nodes[0] != FreeNode{kHeadStart, 0})
        return false;
    int64_t end = kHeapStart;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const FreeNode& n = nodes[i];
        // Ranges that touch are accepted, since a start equal to the previous end is not below it.
        // Empty ranges are refused.
        if (n.size <= 0 || n.start < end || !in_heap(n.start, n.size))
            return false;
        end = int64_t(n.start) + n.size;
    }
    return true;
}

} // namespace

bool in_heap(int64_t addr, int64_t len) {
    return addr >= kHeapStart && len >= 0 && addr + len <= kHeapEnd;
}

const std::string& work_folder() { return g_work_folder; }
void set_work_folder(std::string folder) { g_work_folder = std::move(folder); }
// The two parts are joined as they are, so the folder must end in a slash, as the default does.
std::string work_file(std::string_view name) { return g_work_folder + std::string(name); }

// Takes printf arguments, which must match `fmt`, and adds the newline itself.
void diag(const char* fmt, ...) {
    std::va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputc('\n', stderr);
}

// A range that leaves the image is refused whole and `dst` stays untouched. The check covers the
// entire image, not just the heap.
int16_t sram_read(void* dst, int32_t len, int32_t addr) {
    if (!in_image(addr, len))
        return kAddrError;
    std::memcpy(dst, g_image + addr, static_cast<std::size_t>(len));
    return kOk;
}

int16_t sram_write(const void* src, int32_t len, int32_t addr) {
    if (!in_image(addr, len))
        return kAddrError;
    std::memcpy(g_image + addr, src, static_cast<std::size_t>(len));
    return kOk;
}

// Reads a little-endian value. `bytes` must not exceed 4, as a shift by 32 or more is undefined. A
// range outside the image gives 0, the same as stored zeros.
uint32_t sram_get(int32_t addr, int bytes) {
    if (!in_image(addr, bytes))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(g_image[addr + i]) << (8 * i);
    return v;
}

// Stores the low bytes first: 0x1234 with 2 bytes becomes 34 12. A range outside the image is
// ignored without a message.
void sram_put(int32_t addr, uint32_t value, int bytes) {
    if (!in_image(addr, bytes))
        return;
    for (int i = 0; i < bytes; ++i)
        g_image[addr + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t* sram_image() { return g_image; }

bool free_list_loaded() { return g_list.has_value(); }

// Returns a copy, so changing it does not affect the allocator. It is empty only when no list is
// loaded, because a loaded list has at least its head.
std::vector<FreeNode> free_list_nodes() { return g_list ? *g_list : std::vector<FreeNode>{}; }

int16_t new_free_list() {
    try {
        g_list.emplace(std::vector<FreeNode>{{kHeadStart, 0}, {kHeapStart, kHeapSize}});
    } catch (const std::bad_alloc&) {
        // Without memory for the new list, an earlier one is dropped too, and the next allocation
        // tries malloc.dat.
        g_list.reset();
        return kNoMemory;
    }
    return kOk;
}

void drop_free_list() { g_list.reset(); }

// Takes the lowest range that is large enough. Returns 0 when nothing fits or `size` is not
// positive, and -1 when the list cannot be loaded. No size is recorded with the block, so the
// caller must keep it for sram_free.
int32_t sram_malloc(int32_t size) {
    if (!g_list) {
        diag("dbshare sram_malloc(), call Restore_Sram_Malloc()");
        if (int16_t rc = Restore_Sram_Malloc(); rc != 0) {
            diag("dbshare sram_malloc(),call Restore_Sram_Malloc() error, errnum=%d", rc);
            return -1;
        }
    }
    if (size <= 0)
        return 0;
    std::vector<FreeNode>& list = *g_list;
    for (std::size_t i = 1; i < list.size(); ++i) {
        FreeNode& n = list[i];
        if (n.size > size) {
            int32_t addr = n.start;
            // The block is cut from the front: {1000, 50} asked for 20 returns 1000 and leaves
            // {1020, 30}, so the order of the list holds.
            n.start += size;
            n.size -= size;
            return addr;
        }
        // An exact fit removes the node, because plausible_list would reject a saved list that has
        // an empty range in it.
        if (n.size == size) {
            int32_t addr = n.start;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return addr;
        }
    }
    return 0;
}

int16_t sram_free(int32_t addr, int32_t size) {
    if (!g_list) {
        diag("dbshare sram_free(),  call Restore_Sram_Malloc()");
        if (int16_t rc = Restore_Sram_Malloc(); rc != 0) {
            diag("dbshare sram_free(), call Restore_Sram_Malloc() error,  errnum=%d", rc);
            return -1;
        }
    }
    std::vector<FreeNode>& list = *g_list;
    if (addr < 0 || size <= 0 || !in_heap(addr, size)) {
        diag("sram_free() addr error, exit sram_free()");
        return kAddrError;
    }
    // Afterwards `prev` is the last node that starts below `addr`, or the head, and `next` is the
    // first that starts at or above it.
    std::size_t prev = 0, next = 1;
    while (next < list.size() && addr > list[next].start) {
        prev = next;
        ++next;
    }
    const bool has_next = next < list.size();
    const int64_t end = int64_t(list[prev].start) + list[prev].size;
    // A range that overlaps a free one is a double free or a damaged image: changing the list
    // would hand the same bytes out twice.
    if ((prev != 0 && end > addr) || (has_next && int64_t(addr) + size > list[next].start)) {
        diag("sram_free() addr error, exit sram_free()");
        return kAddrError;
    }
    // The head is a sentinel: it never grows, or its bytes would be lost to allocation.
    const bool prev_merges = prev != 0 && end == addr;
    try {
        if (has_next) {
            // The freed range closes the gap between two free ones: {100, 20} and {150, 10} with
            // 30 bytes freed at 120 become {100, 60}.
            if (prev_merges && end + size == list[next].start) {
                list[prev].size += size + list[next].size;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(next));
            } else if (prev_merges) {
                list[prev].size += size;
            } else if (int64_t(addr) + size == list[next].start) {
                list[next].start = addr;
                list[next].size += size;
            } else {
                // Inserting at `next` keeps the ascending order that the search above and
                // plausible_list depend on.
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(next), FreeNode{addr, size});
            }
        } else if (prev_merges) {
            list[prev].size += size;
        } else {
            list.push_back(FreeNode{addr, size});
        }
    } catch (const std::bad_alloc&) {
        // Only the insertions need memory. When one fails the list is unchanged, and the range
        // stays allocated.
        return kNoMemory;
    }
    return kOk;
}

// Reads into a local vector and replaces the current list only after every check has passed, so a
// failed load leaves that list as it was.
int16_t Restore_Sram_Malloc() {
    const std::string path = work_file("malloc.dat");
    std::vector<FreeNode> nodes;
    try {
        std::ifstream in(path, std::ios::binary);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (!in || ec) {
            diag("Restore_Sram_Malloc(), cannot open %s", path.c_str());
            return kListFailed;
        }
        // Each node takes 8 bytes, so any other remainder means a damaged file. The upper limit
        // bounds what reserve can be asked for.
        if (size == 0 || size % 8 != 0 || size > uint64_t(kHeapSize) * 8) {
            diag("Restore_Sram_Malloc(), damaged %s", path.c_str());
            return kListFailed;
        }
        nodes.reserve(size / 8);
        uint8_t buf[8];
        for (uint64_t read = 0; read < size; read += 8) {
            if (!in.read(reinterpret_cast<char*>(buf), 8)) {
                diag("Restore_Sram_Malloc(), damaged %s", path.c_str());
                return kListFailed;
            }
            nodes.push_back({get_le32(buf), get_le32(buf + 4)});
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (!plausible_list(nodes)) {
        diag("Restore_Sram_Malloc(), damaged %s", path.c_str());
        return kListFailed;
    }
    // The list must be in place before traverse runs, which would otherwise call back into this
    // function.
    g_list = std::move(nodes);
    traverse();
    return kOk;
}

// On success the list leaves memory, and the next allocation or free reads it back from the file.
// On a failed write it stays loaded and the flag byte is not set, so the call can be repeated.
// With no list loaded there is nothing to do, and that counts as success.
int16_t save_sram_malloc() {
    if (!g_list)
        return kOk;
    std::vector<uint8_t> bytes(g_list->size() * 8);
    for (std::size_t i = 0; i < g_list->size(); ++i) {
        put_le32(&bytes[i * 8], (*g_list)[i].start);
        put_le32(&bytes[i * 8 + 4], (*g_list)[i].size);
    }
    if (!write_file_atomically(work_file("malloc.dat"), bytes.data(), bytes.size())) {
        diag("save_sram_malloc(), cannot write %s", work_file("malloc.dat").c_str());
        return kCannotCreate;
    }
    g_list.reset();
    g_image[kListSavedFlagAddr] = 1;
    return kOk;
}

// Prints the free ranges without the head. Any load failure is returned as 1, whatever the code
// behind it.
int16_t traverse() {
    if (!g_list) {
        diag("traverse() call Restore_Sram_Malloc()");
        if (int16_t rc = Restore_Sram_Malloc(); rc != 0) {
            diag("traverse(), errnum=%d", rc);
            return 1;
        }
    }
    diag("sram free space node, start address, size");
    for (std::size_t i = 1; i < g_list->size(); ++i)
        diag("%ld %ld", long((*g_list)[i].start), long((*g_list)[i].size));
    diag("end");
    return kOk;
}

// Returns kOk on every path, even when the file cannot be read. That case shows only in the
// message and in g_image_saveable, which makes save_sram_image refuse.
int16_t load_sram_image() {
    const std::string path = work_file("sram.dat");
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Only a missing image means a new system; emptying the folder for a file that merely
        // failed to open (no permission, no descriptors left) would delete the database.
        const int err = errno;
        std::error_code ec;
        // A symbolic link whose target is gone also gives ENOENT, but it shows that a database was
        // set up here, so it is treated as unreadable and not as a new system.
        if (err == ENOENT && !std::filesystem::is_symlink(path, ec))
            return Db_Sys_Init(), kOk;
        diag("load_sram_image(), cannot read %s: %s", path.c_str(), std::strerror(err));
        g_image_saveable = false;
        return kOk;
    }
    g_image_saveable = true;
    // A short file leaves zeros behind it, never the bytes of an image loaded before.
    std::memset(g_image, 0, sizeof g_image);
    const std::size_t n = std::fread(g_image, 1, sizeof g_image, f);
    std::fclose(f);
    if (n != sizeof g_image)
        diag("load_sram_image(), %s holds %zu bytes, not %d", path.c_str(), n, kSramSize);
    return kOk;
}

// Lifts the block left by an unreadable sram.dat, so call it only once the image holds contents
// that may replace that file.
void image_made() { g_image_saveable = true; }

// A refusal and a failed write return the same code; only the message tells them apart.
int16_t save_sram_image() {
    if (!g_image_saveable) {
        diag("save_sram_image(), %s was not read: not replaced", work_file("sram.dat").c_str());
        return kCannotCreate;
    }
    if (!write_file_atomically(work_file("sram.dat"), g_image, sizeof g_image)) {
        diag("save_sram_image(), cannot write %s", work_file("sram.dat").c_str());
        return kCannotCreate;
    }
    return kOk;
}

} // namespace termdb
