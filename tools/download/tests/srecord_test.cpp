/*
 * Checks that parseProgramFile turns S-record text into binary S3 packets without losing, moving
 * or inventing a byte. Input lines come from srec, and expected packets from makeS3Packet, which
 * the first test pins to bytes worked out by hand. Some tests compare exact packets to fix where
 * one closes and the next begins; the broad one uses rebuild to lay packets out by address and
 * compares that memory with what put recorded. The last test expects damaged files to give an
 * error and no image.
 */
#include "tools/download/core/srecord.h"

#include "srec_build.h"

#include <gtest/gtest.h>

#include <map>

using namespace download;
using download::test::ramp;
using download::test::srec;

namespace {

// Undoes the packet layout: address in bytes 3 to 6, high byte first, data from byte 7, then
// checksum and CR. A 13-byte packet thus gives data at indexes 7 to 10.
std::map<std::uint32_t, std::uint8_t> rebuild(const ProgramImage& image) {
    std::map<std::uint32_t, std::uint8_t> flash;
    for (const auto& p : image.packets) {
        const auto& b = p.bytes;
        // Going through uint8_t first keeps a byte such as 0xFF from being sign-extended over the
        // rest of the address where char is signed.
        const std::uint32_t a = std::uint32_t(std::uint8_t(b[3])) << 24 | std::uint32_t(std::uint8_t(b[4])) << 16 |
                                std::uint32_t(std::uint8_t(b[5])) << 8 | std::uint8_t(b[6]);
        for (std::size_t i = 7; i + 2 < b.size(); ++i) flash[a + std::uint32_t(i - 7)] = std::uint8_t(b[i]);
    }
    return flash;
}

void put(std::map<std::uint32_t, std::uint8_t>& m, std::uint32_t a, std::string_view d) {
    for (std::size_t i = 0; i < d.size(); ++i) m[a + std::uint32_t(i)] = std::uint8_t(d[i]);
}

} // namespace

TEST(S3Packet, BytesOfTheChecksumExample) {
    // Count 09, address 00 00 00 00, data 01 02 03 04: sum 0x13, checksum 0xEC.
    const std::string p = makeS3Packet(0, std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(p, std::string("S3\x09\x00\x00\x00\x00\x01\x02\x03\x04\xEC\r", 13));
}

TEST(S3Packet, EndPacketIsTheSameForEveryEndRecord) {
    const std::string expected("S7\x05\x00\x00\x00\x00\xFA\r", 9);
    EXPECT_EQ(endPacket(), expected);
    for (char end : {'7', '8', '9'}) {
        SCOPED_TRACE(end);
        // The end record's address is not carried over: 0x12345 goes in, yet the end packet has
        // address 0 and checksum 0xFA, the complement of 0x05.
        const auto parsed = parseProgramFile(srec('1', 0x100, ramp(4)) + srec(end, 0x12345));
        ASSERT_TRUE(parsed.image) << parsed.error;
        EXPECT_EQ(parsed.image->packets.size(), 1u);
    }
}

TEST(ProgramFile, ContiguousRecordsShareAPacketAndAGapStartsOne) {
    // a covers 0x100F0 to 0x100FF, so b at 0x10100 follows directly and joins it, while c at
    // 0x20000 does not.
    const std::string a(16, '\x11'), b(16, '\x22'), c(16, '\x33');
    const std::string file =
        srec('3', 0x000100F0, a) + srec('3', 0x00010100, b) + srec('3', 0x00020000, c) + srec('7', 0);
    const auto parsed = parseProgramFile(file);
    ASSERT_TRUE(parsed.image) << parsed.error;
    ASSERT_EQ(parsed.image->packets.size(), 2u);
    EXPECT_EQ(parsed.image->packets[0].bytes, makeS3Packet(0x000100F0, a + b));
    EXPECT_EQ(parsed.image->packets[1].bytes, makeS3Packet(0x00020000, c));
}

TEST(ProgramFile, S2AddressIsWidenedAndS1KeepsItsData) {
    const auto s2 = parseProgramFile(srec('2', 0x012345, "\xAA\xBB") + srec('8', 0));
    ASSERT_TRUE(s2.image) << s2.error;
    EXPECT_EQ(s2.image->packets.at(0).bytes.substr(3, 6), std::string("\x00\x01\x23\x45\xAA\xBB", 6));
    const auto s1 = parseProgramFile(srec('1', 0x1234, "\xCC\xDD") + srec('9', 0));
    ASSERT_TRUE(s1.image) << s1.error;
    EXPECT_EQ(s1.image->packets.at(0).bytes.substr(3, 6), std::string("\x00\x00\x12\x34\xCC\xDD", 6));
}

TEST(ProgramFile, PacketClosesAtTheFirstRecordEndWithAHundredAndOneBytes) {
    // 7 header bytes + 32 x 3 = 103 >= 101 after the third record; 7 + 64 = 71 after the second.
    std::string file;
    // Starting each ramp at i * 32 lets the bytes run on across records, so a joined packet can be
    // compared with one long ramp. The end record closes the last packet with 64 bytes.
    for (int i = 0; i < 5; ++i) file += srec('3', 0x1000 + 32 * i, ramp(32, i * 32));
    file += srec('7', 0);
    const auto parsed = parseProgramFile(file);
    ASSERT_TRUE(parsed.image) << parsed.error;
    ASSERT_EQ(parsed.image->packets.size(), 2u);
    EXPECT_EQ(parsed.image->packets[0].bytes, makeS3Packet(0x1000, ramp(96)));
    EXPECT_EQ(parsed.image->packets[1].bytes, makeS3Packet(0x1000 + 96, ramp(64, 96)));
}

// The count covers 4 address bytes, the data and 1 checksum byte, so a packet holds at most 250
// data bytes. Joining 90 and 200 would need 295, and 252 alone would need 257.
TEST(ProgramFile, CountByteNeverPassesTwoHundredFiftyFive) {
    // 90 pending bytes, then a record of 200: the pending packet goes first.
    const auto a = parseProgramFile(srec('3', 0, ramp(90)) + srec('3', 90, ramp(200, 90)) + srec('7', 0));
    ASSERT_TRUE(a.image) << a.error;
    ASSERT_EQ(a.image->packets.size(), 2u);
    EXPECT_EQ(a.image->packets[0].bytes, makeS3Packet(0, ramp(90)));
    EXPECT_EQ(a.image->packets[1].bytes, makeS3Packet(90, ramp(200, 90)));
    // An S1 record of 252 data bytes alone would pass it: split at consecutive addresses.
    const auto b = parseProgramFile(srec('1', 0x100, ramp(252)) + srec('9', 0));
    ASSERT_TRUE(b.image) << b.error;
    ASSERT_EQ(b.image->packets.size(), 2u);
    EXPECT_EQ(b.image->packets[0].bytes, makeS3Packet(0x100, ramp(250)));
    EXPECT_EQ(b.image->packets[1].bytes, makeS3Packet(0x100 + 250, ramp(2, 250)));
    for (const auto& p : b.image->packets) EXPECT_LE(static_cast<unsigned char>(p.bytes[2]), 255);
}

TEST(ProgramFile, RebuiltImageEqualsTheFilesData) {
    // Header, the three data types, gaps, short and long records, LF and CR LF, lower-case hex.
    std::map<std::uint32_t, std::uint8_t> expected;
    std::string file = srec('0', 0, "hdr");
    // Adds a record to the file and the same bytes to the expected memory, so the two cannot drift
    // apart.
    auto data = [&](char type, std::uint32_t a, std::string d, const char* eol = "\r\n") {
        file += srec(type, a, d, eol);
        put(expected, a, d);
    };
    data('1', 0x0100, ramp(1));
    data('1', 0x0101, ramp(40, 1), "\n");
    data('2', 0x010000, ramp(60, 7));
    data('2', 0x010040, ramp(120, 9));          // a gap of 4 bytes
    data('3', 0x00200000, ramp(250, 3));        // the longest S3 record
    data('3', 0x002000FA, ramp(3, 1));
    // The count of 3 does not match the six data records before it, and the file is still
    // accepted.
    file += srec('5', 3);
    std::string lower = srec('3', 0x00300000, ramp(17, 0xA0));
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower[0] = 'S';
    file += lower;
    put(expected, 0x00300000, ramp(17, 0xA0));
    file += srec('9', 0) + "trailing text after the end record is not read";
    const auto parsed = parseProgramFile(file);
    ASSERT_TRUE(parsed.image) << parsed.error;
    EXPECT_EQ(rebuild(*parsed.image), expected);
    for (const auto& p : parsed.image->packets) {
        EXPECT_LE(p.parsedTo, file.size());
        EXPECT_EQ(p.bytes.back(), '\r');
    }
}

TEST(ProgramFile, ProgressPositionsGrowWithTheFile) {
    std::string file;
    // Two records fill a packet, as 7 + 128 passes 101, so the positions come from ten packets.
    for (int i = 0; i < 20; ++i) file += srec('3', 0x1000 + 64 * i, ramp(64));
    file += srec('7', 0);
    const auto parsed = parseProgramFile(file);
    ASSERT_TRUE(parsed.image);
    std::size_t last = 0;
    for (const auto& p : parsed.image->packets) {
        EXPECT_GT(p.parsedTo, last);
        last = p.parsedTo;
    }
    EXPECT_EQ(parsed.image->endParsedTo, file.size());
}

TEST(ProgramFile, RefusedFiles) {
    const std::string good = srec('3', 0x10, ramp(8));
    std::string badSum = good;
    // size - 3 is the last checksum digit, before CR LF. Choosing between 0 and 1 makes sure the
    // new digit differs from the old.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    std::string notHex = good;
    // Index 6 lies in the address digits, which run from 4 to 11.
    notHex[6] = 'G';
    // The two count cases take away or add one byte (two hex digits) and leave the count as it
    // was. In the last case the right checksum would be FA.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"corrupted checksum", badSum + srec('7', 0)},
        {"not hex", notHex + srec('7', 0)},
        {"no end record", good},
        {"short record", "S3040000\r\n" + srec('7', 0)},
        {"count longer than the line", good.substr(0, good.size() - 4) + "\r\n" + srec('7', 0)},
        {"count shorter than the line", good.substr(0, good.size() - 2) + "00\r\n" + srec('7', 0)},
        {"odd length", "S30\r\n" + srec('7', 0)},
        {"unknown type", srec('4', 0, "x") + srec('7', 0)},
        {"not a record", "hello\r\n" + srec('7', 0)},
        {"bare CR line end", good.substr(0, good.size() - 1) + srec('7', 0)},
        {"end record with a bad checksum", good + "S70500000000FB\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseProgramFile(c.file);
        EXPECT_FALSE(parsed.image);
        EXPECT_FALSE(parsed.error.empty());
    }
}
