/*
 * Turns S-record text into binary packets and reads the file that holds it. `parseProgramFile`
 * goes line by line, checks each record and hands its data to a `Packer`, which joins neighbouring
 * records and adds finished packets to the image. That image reaches the result only at a valid
 * end record, so a refused file gives no partial program.
 */
#include "tools/download/core/srecord.h"

#include <fstream>

namespace download {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Gathers one packet at a time: `address` is that of the first byte held, `expected` the one after
// the last record. `expected` has 64 bits so that data ending at FFFFFFFF gives 100000000 and does
// not seem to continue at 0.
struct Packer {
    ProgramImage& image;
    std::string data;
    std::uint32_t address = 0;
    std::uint64_t expected = 0;

    // With nothing held it adds no packet, so an end record right after a closed packet leaves no
    // empty one.
    void flush(std::size_t parsedTo) {
        if (data.empty()) return;
        image.packets.push_back({makeS3Packet(address, data), parsedTo});
        data.clear();
    }
    // Held data goes out first if the record does not continue it or would not fit: 90 bytes held
    // and 170 new make 260, over 250. The flush inside the loop serves a record that is too long
    // by itself: 252 bytes at hex 1000 become 250 at 1000 and 2 at 10FA.
    void add(std::uint64_t recordAddress, std::string_view bytes, std::size_t parsedTo) {
        if (bytes.empty()) return;   // a record without data fixes no address
        if (!data.empty() && (recordAddress != expected || data.size() + bytes.size() > kPacketMaxData))
            flush(parsedTo);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (data.size() == kPacketMaxData) flush(parsedTo);
            if (data.empty()) address = static_cast<std::uint32_t>(recordAddress + i);
            data.push_back(bytes[i]);
        }
        expected = recordAddress + bytes.size();
    }
    // The 7 are 'S', '3', the count and four address bytes. With 16-byte records, five make 87 and
    // stay open; six make 103 and close the packet.
    void lineEnd(std::size_t parsedTo) {
        if (7 + data.size() >= kPacketCloseSize) flush(parsedTo);
    }
};

} // namespace

// More than 250 data bytes would overflow the count, as 5 + 250 is 255. The sum skips 'S' '3':
// data 01 02 at address 0 gives 07 + 01 + 02 = 0A, so the check byte is F5.
std::string makeS3Packet(std::uint32_t address, std::string_view data) {
    std::string p = "S3";
    p.push_back(static_cast<char>(5 + data.size()));
    for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<char>((address >> shift) & 0xFF));
    p.append(data);
    unsigned sum = 0;
    for (std::size_t i = 2; i < p.size(); ++i) sum += static_cast<unsigned char>(p[i]);
    p.push_back(static_cast<char>(~sum & 0xFF));
    p.push_back('\r');
    return p;
}

// The explicit length keeps the zero bytes, the first of which would otherwise end the string.
std::string endPacket() { return std::string("S7\x05\x00\x00\x00\x00\xFA\r", 9); }

ProgramParse parseProgramFile(std::string_view text) {
    ProgramParse result;
    ProgramImage image;
    image.fileSize = text.size();
    if (text.empty()) {
        result.error = "the file is empty";
        return result;
    }
    Packer packer{image, {}, 0, 0};
    std::size_t pos = 0;
    int lineNo = 0;
    auto refuse = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (pos < text.size()) {
        ++lineNo;
        std::size_t eol = text.find('\n', pos);
        const bool terminated = eol != std::string_view::npos;
        if (!terminated) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        const std::size_t next = terminated ? eol + 1 : eol;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            pos = next;
            continue;
        }
        // Four characters hold 'S', the type and the two count digits, so `bytes[0]` exists below.
        if (line.size() < 4 || line[0] != 'S') return refuse("not an S-record");
        const char type = line[1];
        int addressBytes = 0;
        bool data = false, end = false;
        switch (type) {
        case '0': addressBytes = 2; break;
        case '1': addressBytes = 2; data = true; break;
        case '2': addressBytes = 3; data = true; break;
        case '3': addressBytes = 4; data = true; break;
        case '5': addressBytes = 2; break;
        case '6': addressBytes = 3; break;
        case '7': addressBytes = 4; end = true; break;
        case '8': addressBytes = 3; end = true; break;
        case '9': addressBytes = 2; end = true; break;
        default: return refuse("unknown record type");
        }
        const std::string_view hex = line.substr(2);
        if (hex.size() % 2 != 0) return refuse("odd number of hex digits");
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
            if (hi < 0 || lo < 0) return refuse("not a hex digit");
            bytes.push_back(static_cast<char>(hi * 16 + lo));
        }
        const auto count = static_cast<unsigned char>(bytes[0]);
        // The count covers address, data and checksum, so a smaller one would make the data length
        // below wrap around.
        if (count < static_cast<unsigned>(addressBytes) + 1) return refuse("record too short for its type");
        if (bytes.size() != std::size_t{count} + 1) return refuse("record length does not match its count");
        unsigned sum = 0;
        for (char b : bytes) sum += static_cast<unsigned char>(b);
        // The checksum is included in the sum, which must then end in FF: "S10500000102F7" gives
        // 05 + 01 + 02 + F7 = FF.
        if ((sum & 0xFF) != 0xFF) return refuse("bad checksum");
        if (end) {
            packer.flush(next);
            image.endParsedTo = next;
            result.image = std::move(image);
            return result;
        }
        // Tested after the end record has returned, so only that record may lack a line end.
        if (!terminated) return refuse("no line end");
        if (data) {
            std::uint64_t address = 0;
            for (int i = 0; i < addressBytes; ++i) address = address << 8 | static_cast<unsigned char>(bytes[1 + i]);
            const std::size_t dataStart = 1 + addressBytes;
            // The position is that of the first data digit: 'S', type and two count digits, then
            // two digits per address byte. A packet closed inside `add` gets this position, one
            // closed at the line end gets `next`.
            packer.add(address, std::string_view(bytes).substr(dataStart, count - addressBytes - 1),
                       pos + 4 + 2 * addressBytes);
            packer.lineEnd(next);
        }
        pos = next;
    }
    // Names the line after the last one, where the end record was expected.
    ++lineNo;
    return refuse("no end record");
}

std::optional<std::string> readProgramFile(const std::filesystem::path& path) {
    constexpr std::size_t kLargest = 64u << 20;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char buf[65536];
    for (;;) {
        in.read(buf, sizeof buf);
        const auto n = in.gcount();
        if (n > 0) bytes.append(buf, static_cast<std::size_t>(n));
        // Checked after each piece, so a larger file is given up without being read whole.
        if (bytes.size() > kLargest) return std::nullopt;
        // A short last read also sets the stream's fail state, so its bytes are appended before
        // this test; `bad` then tells a read error from the end of the file.
        if (!in) break;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace download
