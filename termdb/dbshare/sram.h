#pragma once
// The PC copy of the terminal's database memory: one 2 MB image per process, byte access by SRAM
// address, the first-fit allocator over its heap and the two files that hold them (sram.dat,
// malloc.dat) in the work folder. All state is process-wide, as on the terminal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace termdb {

// Result codes shared by the engine (16-bit on the wire of the COM members).
enum Code : int16_t {
    kOk = 0,
    kNoMemory = 1,
    kNoXdb = 2,          // no usable ".xdb" file (missing, not ".xdb", malformed)
    kCannotCreate = 3,   // a file cannot be created
    kTableExists = 4,    // also: an existing table whose layout differs from the file's
    kTableNotFound = 6,
    kSysTableFull = 8,
    kNoSramSpace = 10,
    kImageDamaged = 12,  // a table of the image points outside the heap or has too many fields
    kListFailed = -1,    // the free-space list could not be loaded
    kAddrError = -2,     // sram_free of a range that is not a used part of the heap
};

// Image layout.
inline constexpr int32_t kSramSize = 2'097'152;
inline constexpr int32_t kSysTableAddr = 0;
inline constexpr int32_t kSysTableSlots = 255;
inline constexpr int32_t kHeapStart = 6'630;
inline constexpr int32_t kHeapEnd = 2'097'000;   // first address behind the heap
inline constexpr int32_t kHeapSize = kHeapEnd - kHeapStart;  // 2,090,370
inline constexpr int32_t kHeadStart = 2'096'999; // the list's sentinel node, size 0
inline constexpr int32_t kByteTableAddr = 2'097'002;
inline constexpr int32_t kListSavedFlagAddr = 2'097'104;

// True when [addr, addr + len) lies inside the heap.
bool in_heap(int64_t addr, int64_t len);

// The work folder: a path text ending in "/" ("kelsodb/" by default); every file name of the
// tool is this text followed by the name.
const std::string& work_folder();
void set_work_folder(std::string folder);
std::string work_file(std::string_view name);

// One line on the standard error stream (the client owns standard output).
void diag(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Byte access to the image. Ranges outside the image copy nothing and give kAddrError.
int16_t sram_read(void* dst, int32_t len, int32_t addr);
int16_t sram_write(const void* src, int32_t len, int32_t addr);
// Little-endian numbers of the image; 0 when outside the image.
uint32_t sram_get(int32_t addr, int bytes);
void sram_put(int32_t addr, uint32_t value, int bytes);
// The whole image, for load, save and tests.
uint8_t* sram_image();

struct FreeNode {
    int32_t start;
    int32_t size;
    bool operator==(const FreeNode&) const = default;
};

// First fit: start address, 0 when nothing fits (or size <= 0), -1 when the list had to be loaded
// and could not be.
int32_t sram_malloc(int32_t size);
// 0 done; -1 list could not be loaded; -2 the range lies outside the heap or overlaps a free range.
int16_t sram_free(int32_t addr, int32_t size);
// 0 loaded; 1 out of memory; -1 malloc.dat missing or damaged (a list in memory is kept).
int16_t Restore_Sram_Malloc();
// 0 saved (or no list); 3 malloc.dat cannot be written (the list stays loaded).
int16_t save_sram_malloc();
int16_t traverse();
// 0; reads sram.dat or, without one, makes an empty system. An sram.dat that exists but cannot
// be opened is reported and left alone, with the work folder.
int16_t load_sram_image();
// 0 saved; 3 sram.dat cannot be written, or it exists and the last load could not read it
// (line on stderr).
int16_t save_sram_image();
// A new image was made in memory (Db_Sys_Init): it may be saved over whatever sram.dat holds.
void image_made();

// The list in memory: loaded or not, its nodes head first.
bool free_list_loaded();
std::vector<FreeNode> free_list_nodes();
// A fresh list: the head and the whole heap. 0, or 1 when memory cannot be had.
int16_t new_free_list();
void drop_free_list();

} // namespace termdb
