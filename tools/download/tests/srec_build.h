#pragma once
// S-record lines built from the format's rules, for test fixtures: "S" type, the count of the
// address, data and checksum bytes, the address, the data, and the one's complement of the low
// byte of the sum of count, address and data, in upper-case hex, ended by CR LF.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace download::test {

inline std::string hexOf(std::string_view bytes) {
    std::string out;
    char buf[4];
    for (char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
        out += buf;
    }
    return out;
}

inline int addressBytesOf(char type) {
    switch (type) {
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 2;
    }
}

inline std::string srec(char type, std::uint32_t address, std::string_view data = {}, const char* eol = "\r\n") {
    const int n = addressBytesOf(type);
    std::string body;
    body.push_back(static_cast<char>(n + data.size() + 1));
    for (int i = n - 1; i >= 0; --i) body.push_back(static_cast<char>((address >> (8 * i)) & 0xFF));
    body.append(data);
    unsigned sum = 0;
    for (char c : body) sum += static_cast<unsigned char>(c);
    body.push_back(static_cast<char>(~sum & 0xFF));
    return std::string("S") + type + hexOf(body) + eol;
}

// `n` bytes counting up from `first`.
inline std::string ramp(std::size_t n, unsigned first = 0) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((first + i) & 0xFF));
    return s;
}

} // namespace download::test
