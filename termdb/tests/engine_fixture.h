/*
 * SetUp empties the process-wide image and drops the loaded list before Db_Sys_Init builds a new
 * system, so nothing of an earlier test stays behind. Tests also call SetUp again between their
 * cases to start over. They then act through the engine's own functions and compare raw image
 * bytes and list nodes.
 */
#pragma once
// Shared by the engine tests: a fresh image, list and work folder per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "termdb/tests/xdb_builder.h"
#include "termdb/dbshare/sram.h"
#include "termdb/pendle/table.h"

namespace termdb::test {

inline Bytes malloc_dat(const std::vector<FreeNode>& nodes) {
    std::vector<Range> r;
    for (const FreeNode& n : nodes)
        r.push_back({n.start, n.size});
    return malloc_bytes(r);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(sram_image(), 0, kSramSize);
        drop_free_list();
        set_work_folder(work_.str() + "/kelsodb/");
        ASSERT_EQ(Db_Sys_Init(), 0);
    }
    void TearDown() override { drop_free_list(); }

    std::filesystem::path work() const { return work_.path() / "kelsodb"; }
    std::filesystem::path tmp(const std::string& name) const { return work_ / name; }

    // Lands beside the work folder, not in it, so emptying the work folder leaves the file alone.
    std::filesystem::path put_xdb(const std::string& name, const Bytes& b) const {
        const auto p = work_ / name;
        write_file(p, b);
        return p;
    }

    Bytes image() const { return Bytes(sram_image(), sram_image() + kSramSize); }
    uint32_t le(int32_t addr, int n) const { return sram_get(addr, n); }

    corvane::test::TempDir work_;
};

} // namespace termdb::test
