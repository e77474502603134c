/*
 * Copies records to raw bytes and fills them in place, so tests can compare or seed a whole
 * record, padding included; each template works on the object's memory and so needs a trivially
 * copyable R.
 */
#pragma once
// Helpers shared by the record tests: raw bytes of a record and random fill.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace designer::test {

template <typename R>
std::vector<std::uint8_t> bytesOf(const R& r) {
    std::vector<std::uint8_t> v(sizeof r);
    std::memcpy(v.data(), &r, sizeof r);
    return v;
}

template <typename R>
void fillBytes(R& r, std::uint8_t value) {
    std::memset(static_cast<void*>(&r), value, sizeof r);
}

inline std::vector<std::uint8_t> randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    // The distribution runs over int because the standard does not define it for 8-bit types; 0 to
    // 255 fits the cast.
    std::uniform_int_distribution<int> d(0, 255);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(d(gen));
    return v;
}

template <typename R>
void fillRandom(R& r, unsigned seed) {
    const auto v = randomBytes(sizeof r, seed);
    std::memcpy(static_cast<void*>(&r), v.data(), v.size());
}

} // namespace designer::test
