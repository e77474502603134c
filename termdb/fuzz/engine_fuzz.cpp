// pendlelib's engine on files from outside: sram.dat and malloc.dat as the work folder may hold
// them, and ".xdb" files imported one by one or as a folder, then listed, removed, saved and
// loaded again, in the order the component's members call the engine. Whatever the files hold:
// no crash, a free-space list the allocator could have made, a failed import that leaves the
// image alone, and a saved image that loads back to the same list of tables.
//
// Input: a flags byte; sram.dat as a long piece, then up to 7 patches (3 address bytes and a
// piece) over a freshly made image when flag 4 is set; malloc.dat (long piece); two ".xdb" files
// (long pieces); a database name to remove (piece).
//   flags 1: write sram.dat   2: write malloc.dat   8: import the folder rather than each file
//         16: save the image and load it again
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "termdb/dbshare/sram.h"
#include "termdb/pendle/table.h"

namespace {

namespace fs = std::filesystem;
using namespace termdb;

void put(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void checkList() {
    if (!free_list_loaded()) return;
    const auto nodes = free_list_nodes();
    CORVANE_FUZZ_CHECK(!nodes.empty() && nodes[0] == (FreeNode{kHeadStart, 0}));
    std::int64_t end = kHeapStart;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        CORVANE_FUZZ_CHECK(nodes[i].size > 0 && nodes[i].start >= end && in_heap(nodes[i].start, nodes[i].size));
        end = std::int64_t(nodes[i].start) + nodes[i].size;
    }
}

// What the heap-changing members do: the list from malloc.dat, the work, the list saved back.
template <class Op>
int withFreeList(Op op) {
    if (int16_t rc = Restore_Sram_Malloc(); rc != kOk) return rc;
    checkList();
    const int16_t code = op();
    checkList();
    const int16_t saved = save_sram_malloc();
    return code != kOk ? code : saved;
}

// The image before an import, kept in one buffer for the process: copying 2 MB into fresh
// allocations on every input costs more than the engine's work.
std::uint8_t* imageBefore() {
    static std::vector<std::uint8_t> buffer(kSramSize);
    std::memcpy(buffer.data(), sram_image(), kSramSize);
    return buffer.data();
}

std::string listed(const fs::path& folder, int* rc) {
    const fs::path out = folder / "list.txt";
    *rc = list_db_sys(out.string());
    return slurp(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    // Three folders deep, so that no name cut to the engine's eight bytes ("../../..") can reach
    // out of the scratch folder even if a check failed.
    const fs::path scratch = corvane::fuzz::freshScratchFolder() / "1" / "2" / "3";
    const fs::path work = scratch / "kelsodb";
    const fs::path imports = scratch / "in";
    fs::create_directories(work);
    fs::create_directories(imports);
    set_work_folder(work.string() + "/");
    drop_free_list();

    const std::uint8_t flags = in.byte();
    std::string_view sram = in.longPiece();
    if (flags & 4) {
        // A system as Db_Sys_Init makes it, the file's bytes over its front, then the patches.
        std::memset(sram_image(), 0, kSramSize);
        Db_Sys_Init();
        drop_free_list();
        std::uint8_t* img = sram_image();
        std::memcpy(img, sram.data(), std::min<std::size_t>(sram.size(), kSramSize));
        for (int n = in.byte() % 8; n > 0; --n) {
            const std::uint32_t at = (in.byte() | in.byte() << 8 | in.byte() << 16) % kSramSize;
            const std::string_view bytes = in.piece();
            std::memcpy(img + at, bytes.data(), std::min<std::size_t>(bytes.size(), kSramSize - at));
        }
        sram = std::string_view(reinterpret_cast<const char*>(img), kSramSize);
    }
    if (flags & 1) put(work / "sram.dat", sram);
    const std::string_view mallocDat = in.longPiece();
    if (flags & 2) put(work / "malloc.dat", mallocDat);
    put(imports / "a.xdb", in.longPiece());
    put(imports / "b.xdb", in.longPiece());
    const std::string removeName(in.piece());

    // initme
    load_sram_image();
    // Without sram.dat the load makes a new system, whose list is in memory only; a client then
    // calls initdbsys, which saves it, before the members that read it from malloc.dat.
    if (free_list_loaded()) save_sram_malloc();

    // importxdb, each file, or import_dir_xdb
    if (flags & 8) {
        withFreeList([&] { return import_dir_db(imports.string()); });
    } else {
        for (const char* name : {"a.xdb", "b.xdb"}) {
            const fs::path p = imports / name;
            const std::string file = slurp(p);
            withFreeList([&] {
                // A refused file leaves the image (the list's saved flag aside, which the
                // member's save of the list sets) and the file as they were.
                const std::uint8_t* before = imageBefore();
                const int16_t rc = importdb(p.string());
                if (rc == kNoXdb) {
                    CORVANE_FUZZ_CHECK(std::memcmp(sram_image(), before, kSramSize) == 0);
                    CORVANE_FUZZ_CHECK(slurp(p) == file);
                }
                return rc;
            });
        }
    }

    // listdbsys, removexdb, listdbsys
    int rc = 0;
    (void)listed(scratch, &rc);
    withFreeList([&] { return remove_db(removeName); });
    const std::string tables = listed(scratch, &rc);

    // freeme, then initme again: the same tables (only on some inputs: 2 MB each way is slow).
    if ((flags & 16) && save_sram_image() == kOk) {
        std::memset(sram_image(), 0xEE, kSramSize);
        load_sram_image();
        int again = 0;
        CORVANE_FUZZ_CHECK(listed(scratch, &again) == tables);
        CORVANE_FUZZ_CHECK(again == rc);
    }
    drop_free_list();
    return 0;
}
