#pragma once
// Program files (".TMX", Motorola S-record text) repacked into the binary packets that the
// terminal loads into flash.
//
// S3Packet on the wire: 'S' '3', N = 5 + data bytes, a 4-byte load address (most significant
// first), the data, the one's complement of the low byte of the sum of the bytes from N to the last
// data byte, CR. The end packet is 'S' '7' 05 00 00 00 00 FA CR.
//
// The whole file is read and checked before anything is sent:
// - lines end with CR LF or LF (empty lines are skipped); hex digits in either case;
// - every record's count, length and checksum are verified;
// - S1, S2 and S3 carry data at 2-, 3- and 4-byte addresses (widened to 4 in the packet); S0, S5
//   and S6 carry none and are not sent; S7, S8 and S9 end the program (what follows is ignored);
// - a record type other than these, a character that is not hex, a short or long record, or no end
//   record refuses the file.
// Packing: consecutive records share a packet; a record at another address than the next one
// expected starts a new packet; a packet is closed at the first record end at which it holds 101
// bytes or more (header included). The count byte N is 8 bits wide, so a packet is sent before a
// record would take it past 250 data bytes, and a record that alone would is split at consecutive
// addresses.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace download {

inline constexpr std::size_t kPacketCloseSize = 101;
inline constexpr std::size_t kPacketMaxData = 250;

// One S3Packet as sent, and how far the file was parsed when it was closed.
struct ProgramPacket {
    std::string bytes;
    std::size_t parsedTo = 0;
};

struct ProgramImage {
    std::vector<ProgramPacket> packets;
    std::size_t endParsedTo = 0;   // where the end record's line ends
    std::size_t fileSize = 0;
};

struct ProgramParse {
    std::optional<ProgramImage> image;
    std::string error;   // why the file was refused
};

ProgramParse parseProgramFile(std::string_view text);

// The packet for `data` at `address` (data of up to 250 bytes).
std::string makeS3Packet(std::uint32_t address, std::string_view data);
// 'S' '7' 05 00 00 00 00 FA CR.
std::string endPacket();

// Reads a program file whole: only a regular file (a FIFO or a device would block the command) of
// at most 64 MiB; none when it cannot be opened or read.
std::optional<std::string> readProgramFile(const std::filesystem::path& path);

} // namespace download
