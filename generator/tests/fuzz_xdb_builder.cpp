// The table-file builder on random field definitions, delimiters and sources: no crash, a file
// only for a defined table, of the size its definitions give, and every file it writes imported
// by the terminal database engine with code 0.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "generator/kelsodb/xdb_builder.h"
#include "termdb/dbshare/sram.h"
#include "termdb/pendle/table.h"

namespace fs = std::filesystem;

// Drives the table-file builder through its whole sequence of begin, fields, definition and build,
// while keeping its own field count and record size to compare with the results. When a file is
// built, its size is checked against those figures, and the file is then imported into a terminal
// database engine that starts from zeroed memory. A refused field, definition or build is a normal
// outcome, provided that the return values and the file on disk agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    corvane::fuzz::Input in(data, size);
    kelsodb::XdbBuilder b;
    b.begin_table();
    const int wanted = in.byte() % 33;
    int count = 0;
    int64_t recordSize = 0;
    for (int i = 0; i < wanted; ++i) {
        const std::string name(in.piece());
        const std::string type = in.flag() ? std::string("string") : std::string(in.piece());
        const std::string length = in.flag() ? std::to_string(in.u16() % 40) : std::string(in.piece());
        const std::string key = in.flag() ? std::string(in.flag() ? "1" : "0") : std::string(in.piece());
        const int r = b.add_field(name, type, length, key);
        // A field is either refused with -1 or numbered from 1 in the order accepted.
        CORVANE_FUZZ_CHECK(r == -1 || r == count + 1);
        if (r > 0) {
            count = r;
            // Only accepted fields get here, so a length that std::stoi cannot read would throw
            // and show up as a failure.
            recordSize += std::stoi(length);
        }
    }
    const std::string db(in.piece()), table(in.piece());
    // Either the true count or a value from -1 to 254, which mostly disagrees with it.
    const int fields = in.flag() ? count : int(in.byte()) - 1;
    const auto keyIndex = static_cast<int32_t>(in.u32());
    const bool defined = b.define_table(1, db, table, -1, fields, keyIndex);
    CORVANE_FUZZ_CHECK(defined == b.defined());

    const fs::path& dir = corvane::fuzz::scratchFolder();
    const std::string delimiters = in.flag() ? std::string("NULL") : std::string(in.piece());
    fs::path source;
    if (in.flag()) {
        source = dir / "source.txt";
        std::ofstream(source, std::ios::binary) << in.rest();
    }
    const fs::path xdb = dir / "t.xdb";
    std::error_code ec;
    // Without this, a file left by an earlier input would upset the existence check after the
    // build.
    fs::remove(xdb, ec);
    const int built = b.build_xdb(source, delimiters, xdb, 0);
    CORVANE_FUZZ_CHECK(built == 0 || built == -1);
    CORVANE_FUZZ_CHECK((built == 0) == fs::exists(xdb));
    if (built != 0) return 0;
    CORVANE_FUZZ_CHECK(defined);
    const auto bytes = fs::file_size(xdb);
    const auto head = uintmax_t(termdb::kXdbHeaderSize + termdb::kFieldDefSize * count);
    // The order of the tests matters: the first keeps the unsigned subtraction from wrapping, the
    // second prevents division by zero. With fields of 10 and 4 the record size is 14, so the
    // bytes after the head must be a multiple of 14.
    CORVANE_FUZZ_CHECK(bytes >= head && recordSize > 0 && (bytes - head) % uintmax_t(recordSize) == 0);

    // The engine's memory outlives one input, so it is cleared before initialisation to keep
    // earlier tables out of this import.
    std::memset(termdb::sram_image(), 0, termdb::kSramSize);
    termdb::drop_free_list();
    termdb::set_work_folder((dir / "work").string() + "/");
    CORVANE_FUZZ_CHECK(termdb::Db_Sys_Init() == 0);
    CORVANE_FUZZ_CHECK(termdb::importdb(xdb.string()) == 0);
    termdb::drop_free_list();
    return 0;
}
