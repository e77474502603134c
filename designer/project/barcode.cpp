/*
 * Converts barcode options between one byte per option and the 23 packed bytes of the project and
 * template records. Each record family has a table of the byte, lowest bit and width an option
 * occupies, and one pack and one unpack loop work from these tables. Codabar choice 4 needs a
 * second byte, so the batch and wireless functions treat it after the loop has run.
 */
#include "designer/project/barcode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace designer {

namespace {

using Fields = std::vector<BitField>;

void add(Fields& f, int option, int byte, int lowBit, int width) {
    f.push_back({static_cast<std::uint8_t>(option), static_cast<std::uint8_t>(byte),
                 static_cast<std::uint8_t>(lowBit), static_cast<std::uint8_t>(width)});
}

void addBits(Fields& f, int firstOption, int byte) {
    for (int n = 0; n < 8; ++n) add(f, firstOption + n, byte, n, 1);
}

// Bytes 5 to 21 have one layout in every family. The numbers are the batch options'; the older
// family numbers the same options `shift` lower.
void addBytes5To21(Fields& f, int shift) {
    // The older family passes a shift of 3, so batch option 50 is its option 47, while the place
    // in byte 7 stays the same.
    const auto at = [&](int option, int byte, int lowBit, int width) {
        add(f, option - shift, byte, lowBit, width);
    };
    for (int n = 0; n < 8; ++n) at(34 + n, 5, n, 1);
    at(42, 6, 0, 2); at(43, 6, 2, 2); at(44, 6, 4, 1);
    at(45, 6, 5, 1); at(46, 6, 6, 1); at(47, 6, 7, 1);
    at(48, 7, 0, 3); at(49, 7, 3, 1); at(50, 7, 4, 2); at(51, 7, 6, 2);
    at(52, 8, 0, 8);
    at(53, 9, 0, 1); at(54, 9, 1, 1); at(55, 9, 2, 1);
    at(56, 9, 3, 1); at(57, 9, 4, 2); at(58, 9, 6, 2);
    for (int n = 0; n < 8; ++n) at(59 + n, 10, n, 1);
    at(67, 11, 0, 2); at(68, 11, 2, 2); at(69, 11, 4, 1);
    at(70, 11, 5, 1); at(71, 11, 6, 1); at(72, 11, 7, 1);
    // Length pairs: maximum (7 bits) with its qualification in bit 7, minimum in the next byte.
    for (int i = 0; i < 4; ++i) {
        // For i = 1, options 76 and 77 share byte 14 and option 78 fills byte 15; a maximum can
        // hold 0 to 127.
        at(73 + 3 * i, 12 + 2 * i, 0, 7);
        at(74 + 3 * i, 12 + 2 * i, 7, 1);
        at(75 + 3 * i, 13 + 2 * i, 0, 8);
    }
    at(85, 20, 0, 4); at(86, 20, 4, 4);
    at(87, 21, 0, 8);
}

// Bytes 0 to 21, the same in both batch and wireless projects.
Fields commonFields() {
    Fields f;
    addBits(f, 0, 0);
    addBits(f, 8, 1);
    addBits(f, 16, 2);
    addBits(f, 24, 3);
    add(f, 32, 4, 0, 7); add(f, 33, 4, 7, 1);
    addBytes5To21(f, 0);
    return f;
}

template <std::size_t N>
std::array<BitField, N> toArray(const Fields& f) {
    std::array<BitField, N> a{};
    // The number of fields must equal N. An entry left at zero would name option 0 with no width,
    // and unpack would then clear that option.
    std::copy_n(f.begin(), std::min(N, f.size()), a.begin());
    return a;
}

constexpr std::uint8_t mask(const BitField& f) {
    return static_cast<std::uint8_t>((1u << f.width) - 1u);
}

template <std::size_t N, std::size_t M>
void pack(const std::array<BitField, N>& fields, const std::array<std::uint8_t, M>& options,
          std::uint8_t (&bits)[23]) {
    // Collecting in a cleared buffer and copying all 23 bytes keeps old values from mixing with
    // new ones through the OR; bits that no field covers end up 0.
    std::uint8_t out[23] = {};
    for (const auto& f : fields) {
        // A value too wide for its field loses its upper bits: 9 in a 3-bit field is stored as 1.
        const std::uint8_t v = options[f.option] & mask(f);
        out[f.byte] = static_cast<std::uint8_t>(out[f.byte] | (v << f.lowBit));
    }
    std::copy(std::begin(out), std::end(out), std::begin(bits));
}

template <std::size_t N, std::size_t M>
void unpack(const std::array<BitField, N>& fields, const std::uint8_t (&bits)[23],
            std::array<std::uint8_t, M>& options) {
    for (const auto& f : fields)
        options[f.option] = static_cast<std::uint8_t>((bits[f.byte] >> f.lowBit) & mask(f));
}

// Codabar choice 4 does not fit its 2-bit field: the field holds 3 and the tail byte holds 4.
void packCodabarChoice(std::uint8_t option50, std::uint8_t (&bits)[23], std::uint8_t& tail) {
    // Must run after pack, which has reduced 4 to 0 in the two bits, so that the OR yields exactly
    // 3. For another choice only a leftover 4 is removed from the tail; other tail values stay.
    if (option50 == kCodabarChoiceBeyondField) {
        bits[7] = static_cast<std::uint8_t>(bits[7] | (3u << 4));
        tail = kCodabarChoiceBeyondField;
    } else if (tail == kCodabarChoiceBeyondField) {
        tail = 0;
    }
}

std::uint8_t unpackCodabarChoice(std::uint8_t field, std::uint8_t tail) {
    // Both signs are needed: field 3 with tail 4 gives 4, while field 3 with another tail is the
    // real choice 3.
    return field == 3 && tail == kCodabarChoiceBeyondField ? kCodabarChoiceBeyondField : field;
}

} // namespace

const std::array<BitField, 91>& SXBarcodeFields() {
    // Built once at the first call and kept for the rest of the run, so the returned reference
    // stays valid.
    static const auto fields = [] {
        Fields f = commonFields();
        add(f, 88, 22, 0, 5); add(f, 89, 22, 5, 1); add(f, 90, 22, 6, 2);
        return toArray<91>(f);
    }();
    return fields;
}

const std::array<BitField, 89>& WBarcodeFields() {
    static const auto fields = [] {
        Fields f = commonFields();
        add(f, 88, 22, 0, 8);
        return toArray<89>(f);
    }();
    return fields;
}

const std::array<BitField, 87>& TessadoFields() {
    static const auto fields = [] {
        Fields f;
        addBits(f, 0, 0);
        addBits(f, 8, 1);
        addBits(f, 16, 2);
        add(f, 24, 3, 0, 8);
        add(f, 25, 4, 0, 1); add(f, 26, 4, 1, 2); add(f, 27, 4, 3, 2);
        add(f, 28, 4, 5, 1); add(f, 29, 4, 6, 1); add(f, 30, 4, 7, 1);
        addBytes5To21(f, 3);   // older options 31 to 84
        // Packed byte 22 is the whole of both older options 85 and 86.
        add(f, 85, 22, 0, 8); add(f, 86, 22, 0, 8);
        return toArray<87>(f);
    }();
    return fields;
}

void PackSXFlags(const SXBarcodeOptions& options, SXProjectRecord& record) {
    // The cap is made in a copy, so the caller's options stay unchanged. Masking alone would turn
    // 40 into 8.
    SXBarcodeOptions o = options;
    // Option 88 has five bits; a wider value (from an older-family template) is stored as 31.
    o[88] = std::min<std::uint8_t>(o[88], 31);
    pack(SXBarcodeFields(), o, record.BarcodeBits);
    packCodabarChoice(options[kCodabarStartStopOption], record.BarcodeBits, record.ReservedTail[0]);
}

void UnpackSXFlags(const SXProjectRecord& record, SXBarcodeOptions& options) {
    unpack(SXBarcodeFields(), record.BarcodeBits, options);
    options[kCodabarStartStopOption] =
        unpackCodabarChoice(options[kCodabarStartStopOption], record.ReservedTail[0]);
}

void PackWFlags(const WBarcodeOptions& options, WProjectRecord& record) {
    pack(WBarcodeFields(), options, record.BarcodeBits);
    packCodabarChoice(options[kCodabarStartStopOption], record.BarcodeBits, record.ReservedTail[0]);
}

void UnpackWFlags(const WProjectRecord& record, WBarcodeOptions& options) {
    unpack(WBarcodeFields(), record.BarcodeBits, options);
    options[kCodabarStartStopOption] =
        unpackCodabarChoice(options[kCodabarStartStopOption], record.ReservedTail[0]);
}

// Options 85 and 86 both come out as packed byte 22. No Codabar step follows, so that choice stays
// within 0 to 3.
void UnpackTessadoFlags(const ATXTemplateRecord& record, TessadoOptionsBlock& options) {
    unpack(TessadoFields(), record.PackedOptions, options);
}

} // namespace designer
