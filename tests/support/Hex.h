#pragma once
// Bytes written as upper-case hex pairs, each followed by a blank ("FF FD 01 "): how the tests
// state and report what went over a line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace corvane::test {

inline std::string hex(const std::vector<std::uint8_t>& b) {
    std::string s;
    char buf[4];
    for (unsigned x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

} // namespace corvane::test
