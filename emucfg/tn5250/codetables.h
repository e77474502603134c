#pragma once
// Host code tables of the 5250 engine: EBCDIC host bytes to PC characters (and back for replies),
// and the double-byte pairs of the East Asian host languages to PC double-byte codes. The host
// language is the TN5250 edition's EmulationType: 0 single byte (CCSID 500), 1 Traditional Chinese,
// 2 Simplified Chinese, 3 Korean, 4 Japanese (CCSID 290), 5 Greek (CCSID 875), 6 French (CCSID 297).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace emucfg::tn5250 {

struct DoubleByteEntry {
    std::uint8_t host1, host2, pc1, pc2;
};

std::span<const std::uint8_t, 256> SingleByteTable(int hostLanguage);
// Empty for the languages without double-byte characters.
std::span<const DoubleByteEntry> DoubleByteTable(int hostLanguage);

std::uint8_t HostToPc(int hostLanguage, std::uint8_t host);
// The first host byte from 0x40 to 0xFE whose character is `pc`; 0xFF when there is none.
std::uint8_t PcToHost(int hostLanguage, std::uint8_t pc);
// The PC lead and trail bytes of a host pair, by binary search; nothing when the pair is unknown.
std::optional<std::array<std::uint8_t, 2>> HostPairToPc(int hostLanguage, std::uint8_t host1, std::uint8_t host2);
// The host pair of PC lead and trail bytes (the first in host order when several give them): the
// reverse of HostPairToPc, for replies; nothing when no pair gives them.
std::optional<std::array<std::uint8_t, 2>> PcPairToHost(int hostLanguage, std::uint8_t pc1, std::uint8_t pc2);

// The PC code pages of a host language's characters: its single-byte table's ("cp1252" for ISO
// 8859-1, "cp1253" for ISO 8859-7, "cp932" for JIS X 0201), and its double-byte table's (nullptr
// for the languages without one).
const char* SingleBytePcCodePage(int hostLanguage);
const char* DoubleBytePcCodePage(int hostLanguage);

} // namespace emucfg::tn5250
