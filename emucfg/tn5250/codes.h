#pragma once
// The codes of the 5250 data stream from the host: the escape that starts a command, the commands,
// and the orders inside the data of a Write To Display. Orders and commands share values (0x11 is
// Write To Display as a command and Set Buffer Address as an order), hence the two namespaces.
#include <cstdint>

namespace emucfg::tn5250 {

inline constexpr std::uint8_t kEscape = 0x04;

namespace command {
inline constexpr std::uint8_t kClearUnit = 0x40;
inline constexpr std::uint8_t kClearUnitAlternate = 0x20;
inline constexpr std::uint8_t kClearFormatTable = 0x50;
inline constexpr std::uint8_t kWriteToDisplay = 0x11;
inline constexpr std::uint8_t kWriteErrorCode = 0x21;
inline constexpr std::uint8_t kWriteErrorCodeToWindow = 0x22;
inline constexpr std::uint8_t kReadInputFields = 0x42;
inline constexpr std::uint8_t kReadMdtFields = 0x52;
inline constexpr std::uint8_t kReadMdtAlternate = 0x82;
inline constexpr std::uint8_t kReadImmediate = 0x72;
inline constexpr std::uint8_t kReadImmediateAlternate = 0x83;
inline constexpr std::uint8_t kReadScreen = 0x62;
inline constexpr std::uint8_t kSaveScreen = 0x02;
inline constexpr std::uint8_t kWriteStructuredField = 0xF3;
// The other read screen commands, all ignored.
inline constexpr std::uint8_t kReadScreenVariant64 = 0x64;
inline constexpr std::uint8_t kReadScreenVariant66 = 0x66;
inline constexpr std::uint8_t kReadScreenVariant68 = 0x68;
inline constexpr std::uint8_t kReadScreenVariant6A = 0x6A;
inline constexpr std::uint8_t kReadScreenVariant6C = 0x6C;
inline constexpr std::uint8_t kSavePartialScreen = 0x03;
inline constexpr std::uint8_t kRestoreScreen = 0x12;
inline constexpr std::uint8_t kRestorePartialScreen = 0x13;
inline constexpr std::uint8_t kRoll = 0x23;
inline constexpr std::uint8_t kStructuredField = 0xF4;
inline constexpr std::uint8_t kReserved16 = 0x16;
} // namespace command

namespace order {
inline constexpr std::uint8_t kStartOfHeader = 0x01;
inline constexpr std::uint8_t kRepeatToAddress = 0x02;
inline constexpr std::uint8_t kEraseToAddress = 0x03;
inline constexpr std::uint8_t kTransparentData = 0x10;
inline constexpr std::uint8_t kSetBufferAddress = 0x11;
inline constexpr std::uint8_t kWriteExtendedAttribute = 0x12;
inline constexpr std::uint8_t kInsertCursor = 0x13;
inline constexpr std::uint8_t kMoveCursor = 0x14;
inline constexpr std::uint8_t kWriteToDisplayStructuredField = 0x15;
inline constexpr std::uint8_t kStartOfField = 0x1D;
} // namespace order

} // namespace emucfg::tn5250
