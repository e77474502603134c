#pragma once
// Packing of the BarcodeOptions block (one byte per option) into the 23 BarcodeBits of a project
// record, and back; and the expansion of an older-family template's packed option bytes.
//
// Packing masks every option to its own bit field, so no option ever changes another. Two values
// do not fit their fields and are kept as follows:
//  - Codabar start/stop choice 4 ("ABCD/TN*E", option 50, a 2-bit field): the field holds 3 and the
//    first byte of the record's reserved tail (batch file offset 18842, wireless 4791) holds 4;
//    unpacking reads 4 back when the field holds 3 and that byte holds 4. Packing any other value
//    clears the byte only when it holds 4, so a value written there by anything else survives.
//  - Batch option 88 above 31 (from an older-family template; a 5-bit field) is stored as 31.
#include <array>
#include <cstdint>

#include "designer/project/atx_record.h"
#include "designer/project/sx_record.h"
#include "designer/project/w_record.h"

namespace designer {

inline constexpr int kSXBarcodeOptionCount = 91;   // options 0-90
inline constexpr int kWBarcodeOptionCount = 90;    // options 0-89
inline constexpr int kTessadoOptionCount = 87;     // older options 0-86

using SXBarcodeOptions = std::array<std::uint8_t, kSXBarcodeOptionCount>;
using WBarcodeOptions = std::array<std::uint8_t, kWBarcodeOptionCount>;
using TessadoOptionsBlock = std::array<std::uint8_t, kTessadoOptionCount>;

inline constexpr int kCodabarStartStopOption = 50;
inline constexpr std::uint8_t kCodabarChoiceBeyondField = 4;

// One bit field of the BarcodeBits: option `option` at bits lowBit .. lowBit+width-1 of byte `byte`.
struct BitField {
    std::uint8_t option;
    std::uint8_t byte;
    std::uint8_t lowBit;
    std::uint8_t width;
};

// Batch options into the batch record's BarcodeBits (all 23 bytes rewritten), and the tail byte
// for Codabar choice 4. Nothing else of the record is touched.
void PackSXFlags(const SXBarcodeOptions& options, SXProjectRecord& record);
// Batch options 0-90 from the batch record's BarcodeBits.
void UnpackSXFlags(const SXProjectRecord& record, SXBarcodeOptions& options);
// Wireless options into the wireless record's BarcodeBits; option 89 has no field.
void PackWFlags(const WBarcodeOptions& options, WProjectRecord& record);
// Wireless options 0-88 from the wireless record's BarcodeBits; option 89 is left as it is.
void UnpackWFlags(const WProjectRecord& record, WBarcodeOptions& options);
// Older options 0-86 from the template's 23 packed option bytes.
void UnpackTessadoFlags(const ATXTemplateRecord& record, TessadoOptionsBlock& options);

// The bit maps, for the pages and the tests.
const std::array<BitField, 91>& SXBarcodeFields();
const std::array<BitField, 89>& WBarcodeFields();
const std::array<BitField, 87>& TessadoFields();

} // namespace designer
