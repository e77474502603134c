#pragma once
// Small file helpers and a limit on the size of the files the process writes (a full disk).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FileSizeLimit.h"
#include "Files.h"

namespace emucfg::test {

inline void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

using corvane::test::FileSizeLimit;
using corvane::test::readBytes;

} // namespace emucfg::test
