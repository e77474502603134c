/*
 * Builds the byte images that the tests feed to the engine or compare with its files, and reads
 * and writes whole files. The put_ functions store into a buffer that already has its full size
 * and is zero-filled, so whatever they leave alone stays zero. Numbers in an .xdb file have their
 * high byte first and go through put_be, while malloc.dat has the low byte first and uses put_le.
 */
#pragma once
// ".xdb" files and malloc.dat built byte by byte from their file formats, for the tests.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace termdb::test {

using Bytes = std::vector<uint8_t>;

// The buffer must already reach to at + n, since nothing here grows it or checks the range.
inline void put_le(Bytes& b, std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
// The highest byte goes first: 14 in two bytes becomes 0, 14.
inline void put_be(Bytes& b, std::size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
}
// No terminator is written. The zero after a name is there only because the buffer was zero-filled
// and the caller cut the text short enough.
inline void put_text(Bytes& b, std::size_t at, const std::string& s) {
    std::memcpy(b.data() + at, s.data(), s.size());
}

// A file that cannot be opened gives an empty result, just like an empty file.
inline Bytes read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// An existing file is replaced, not appended to.
inline void write_file(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// malloc.dat: 8 bytes a node, start then size, little-endian.
struct Range {
    int32_t start, size;
};
inline Bytes malloc_bytes(const std::vector<Range>& nodes) {
    Bytes b(nodes.size() * 8);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        put_le(b, i * 8, uint32_t(nodes[i].start), 4);
        put_le(b, i * 8 + 4, uint32_t(nodes[i].size), 4);
    }
    return b;
}

struct XField {
    std::string name;
    uint8_t type;
    int16_t size;
    uint8_t flag = 0;
};

// An ".xdb" file: 40-byte header, 14 bytes a definition, then the records as given (numbers
// already big-endian in `records`).
inline Bytes make_xdb(const std::string& db, const std::string& tbl, int8_t append,
                      const std::vector<XField>& fields, const std::vector<Bytes>& records,
                      uint8_t key = 1, const std::string& attr = ",") {
    Bytes b(40 + 14 * fields.size());
    // Cutting to nine characters leaves byte 10 as the terminating zero, and byte 20 likewise for
    // the table name.
    put_text(b, 1, db.substr(0, 9));
    put_text(b, 11, tbl.substr(0, 9));
    b[21] = uint8_t(append);
    b[26] = uint8_t(fields.size());
    int rs = 0;
    for (const XField& f : fields)
        rs += f.size;
    // The record size is the sum of the field sizes, 8 + 2 + 4 = 14 for the standard table.
    put_be(b, 27, uint32_t(rs), 2);
    b[29] = key;
    put_text(b, 30, attr);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t at = 40 + 14 * i;
        put_text(b, at, fields[i].name.substr(0, 8));
        b[at + 9] = fields[i].type;
        put_be(b, at + 10, uint32_t(uint16_t(fields[i].size)), 2);
        b[at + 12] = uint8_t(i);
        b[at + 13] = fields[i].flag;
    }
    // Record lengths are not compared with the size in the header, so the caller must supply
    // matching ones.
    for (const Bytes& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

// A record of the standard test table: an 8-byte text, a 16-bit and a 32-bit number.
inline const std::vector<XField>& item_fields() {
    static const std::vector<XField> f{{"NAME", 0, 8, 7}, {"QTY", 1, 2}, {"PRICE", 6, 4}};
    return f;
}
inline Bytes item_record(const std::string& name, uint16_t qty, uint32_t price) {
    Bytes r(14);
    // A name of eight characters fills the field and leaves no terminating zero.
    put_text(r, 0, name.substr(0, 8));
    put_be(r, 8, qty, 2);
    put_be(r, 10, price, 4);
    return r;
}

} // namespace termdb::test
