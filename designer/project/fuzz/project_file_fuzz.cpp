// The project file readers on any file: the batch record (18,942 bytes), the wireless record
// (4,881) and the older-family template (10,510). A file at least as long as its tag fills the
// record's front with its bytes and leaves the rest; a shorter one changes nothing. Every clamped
// accessor then stays in its range, the barcode options unpack the same after a pack, and a saved
// record reads back byte for byte.
//
// Input: the file, whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "designer/project/barcode.h"
#include "designer/project/record_io.h"
#include "record_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace designer;

// Fill put into each record before a read. A nonzero pattern exposes a reader that writes past the
// bytes it reports as well as one that zeroes the rest of the record.
constexpr std::uint8_t kUntouched = 0xA5;

// `got` must not exceed the file's size or the record's, since memcmp reads that many bytes from
// both. With `got` 0 the whole record must still hold the fill, which is the case of a refused
// file.
template <class Record>
bool holdsFileThenUntouched(const Record& r, std::string_view file, std::size_t got) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&r);
    if (std::memcmp(b, file.data(), got) != 0) return false;
    for (std::size_t i = got; i < sizeof r; ++i)
        if (b[i] != kUntouched) return false;
    return true;
}

// `r` must have gone through fillUntouched before the read that gave `res`, or the fill comparison
// means nothing. A file with a tag but less than a whole record is still ok, with complete()
// false.
template <class Record>
void checkRead(const ReadResult& res, const Record& r, std::string_view file, std::size_t tagLength) {
    CORVANE_FUZZ_CHECK(res.recordSize == sizeof r);
    if (file.size() < tagLength) {
        CORVANE_FUZZ_CHECK(!res.ok && !res.error.empty());
        CORVANE_FUZZ_CHECK(holdsFileThenUntouched(r, file, 0));
        return;
    }
    CORVANE_FUZZ_CHECK(res.ok);
    // The last check uses bytesRead as its comparison length, which stays inside both buffers only
    // if this holds.
    CORVANE_FUZZ_CHECK(res.bytesRead == std::min(file.size(), sizeof r));
    CORVANE_FUZZ_CHECK(res.complete() == (file.size() >= sizeof r));
    CORVANE_FUZZ_CHECK(res.tag == file.substr(0, tagLength));
    CORVANE_FUZZ_CHECK(holdsFileThenUntouched(r, file, res.bytesRead));
}

using designer::fuzz::in;
using designer::fuzz::sxAccessors;

// Indexes run from -1 to the count itself, so the accessors are also asked for one element before
// and one past their arrays and must still answer in range.
void wAccessors(const WProjectRecord& r) {
    (void)r.Tag.text();
    const auto& s = r.Startup;
    CORVANE_FUZZ_CHECK(in(s.itemCount(), 0, kWMenuItems));
    CORVANE_FUZZ_CHECK(in(s.delimiterIndex(), 0, kWMaxDelimiterIndex));
    for (int i = -1; i <= kWMenuItems; ++i) CORVANE_FUZZ_CHECK(in(s.gotoCode(i), 0, kWMaxGotoCode));
    for (const auto& f : r.Form) {
        CORVANE_FUZZ_CHECK(in(f.escCode(), 0, kWMaxGotoCode) && in(f.nextScreen(), 0, kWMaxGotoCode));
        // -1 is a valid answer here, so the range starts one below the first table index.
        CORVANE_FUZZ_CHECK(in(f.lookupTable(), -1, kWLookups - 1));
        CORVANE_FUZZ_CHECK(in(f.fieldCount(), 0, kWFields) && in(f.usedFields(), 0, kWFields));
        for (int i = -1; i <= kWFields; ++i) {
            CORVANE_FUZZ_CHECK(in(f.dataType(i), 0, kWMaxDataType));
            CORVANE_FUZZ_CHECK(in(f.lookupFieldCode(i), 0, kMaxLookupFieldCode));
            CORVANE_FUZZ_CHECK(in(f.lookupFieldIndex(i), -1, kWLookupFields - 1));
        }
        for (const auto& p : f.Prompt) (void)p.text();
    }
    for (const auto& l : r.Lookup) {
        CORVANE_FUZZ_CHECK(in(l.fieldCount(), 0, kWLookupFields));
        CORVANE_FUZZ_CHECK(in(l.primaryKey(), 0, kWLookupFields - 1));
        for (int i = -1; i <= kWLookupFields; ++i) CORVANE_FUZZ_CHECK(in(l.fieldType(i), 0, kWMaxLookupFieldType));
        for (const auto& n : l.FieldName) (void)n.text();
    }
}

// Unpacking, packing and unpacking again gives the same options; packing touches only the bits
// and the tail byte that keeps Codabar choice 4.
template <class Record, class Options>
void barcodeRoundTrip(const Record& r, void (*unpack)(const Record&, Options&), void (*pack)(const Options&, Record&)) {
    Options first{}, second{};
    unpack(r, first);
    auto copy = r;
    pack(first, copy);
    unpack(copy, second);
    // The options are compared, not the packed bits, so a file's bit pattern may change in packing
    // as long as it unpacks to the same options.
    CORVANE_FUZZ_CHECK(first == second);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&r);
    const auto* b = reinterpret_cast<const std::uint8_t*>(&copy);
    // The three comparisons below skip BarcodeBits and the first byte of ReservedTail. They need
    // the bits to lie before the tail, or the unsigned length between them would wrap.
    const std::size_t bits = offsetof(Record, BarcodeBits), bitsEnd = bits + sizeof r.BarcodeBits;
    const std::size_t tail = offsetof(Record, ReservedTail);
    CORVANE_FUZZ_CHECK(std::memcmp(a, b, bits) == 0);
    CORVANE_FUZZ_CHECK(std::memcmp(a + bitsEnd, b + bitsEnd, tail - bitsEnd) == 0);
    CORVANE_FUZZ_CHECK(std::memcmp(a + tail + 1, b + tail + 1, sizeof r - tail - 1) == 0);
}

// Binary mode keeps the bytes unconverted. A file that cannot be opened gives an empty string,
// which then fails the caller's comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The saved file is compared through slurp first, so matching mistakes in the writer and the
// reader cannot cancel out.
template <class Record>
void saveAndReadBack(const Record& r, const fs::path& folder) {
    const fs::path out = folder / "saved.crv";
    const WriteResult w = WriteProjectFile(out, r);
    CORVANE_FUZZ_CHECK(w.ok);
    CORVANE_FUZZ_CHECK(slurp(out) == std::string_view(reinterpret_cast<const char*>(&r), sizeof r));
    Record back;
    // Zero differs from the 0xA5 left in a partly read record, so a byte the reader fails to
    // restore shows.
    std::memset(static_cast<void*>(&back), 0, sizeof back);
    const ReadResult res = ReadProjectFile(out, back);
    CORVANE_FUZZ_CHECK(res.complete());
    CORVANE_FUZZ_CHECK(std::memcmp(&back, &r, sizeof r) == 0);
}

template <class Record>
void fillUntouched(Record& r) {
    std::memset(static_cast<void*>(&r), kUntouched, sizeof r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input may come with a null pointer; the literal gives memcmp and write a valid
    // address.
    const std::string_view file(size ? reinterpret_cast<const char*>(data) : "", size);
    const fs::path& folder = corvane::fuzz::freshScratchFolder();
    const fs::path path = folder / "project.crv";
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before ReadFileTag opens it.
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));

    const auto tag = ReadFileTag(path);
    // A file shorter than the tag must give what it has, down to an empty tag for an empty file.
    CORVANE_FUZZ_CHECK(tag && *tag == file.substr(0, kProjectTagLength));
    (void)KindOfTag(*tag);

    SXProjectRecord sx;
    // Filling comes after construction, whose default initialisers would otherwise zero fields
    // such as Tag.
    fillUntouched(sx);
    checkRead(ReadProjectFile(path, sx), sx, file, kProjectTagLength);
    sxAccessors(sx);
    barcodeRoundTrip<SXProjectRecord, SXBarcodeOptions>(sx, UnpackSXFlags, PackSXFlags);
    saveAndReadBack(sx, folder);

    WProjectRecord w;
    fillUntouched(w);
    checkRead(ReadProjectFile(path, w), w, file, kProjectTagLength);
    wAccessors(w);
    barcodeRoundTrip<WProjectRecord, WBarcodeOptions>(w, UnpackWFlags, PackWFlags);
    // This overwrites the larger batch save of the same name, so the byte comparison also fails if
    // the writer leaves the old file's end behind.
    saveAndReadBack(w, folder);

    ATXTemplateRecord atx;
    fillUntouched(atx);
    checkRead(ReadTemplateFile(path, atx), atx, file, kTemplateTagLength);
    TessadoOptionsBlock older{};
    UnpackTessadoFlags(atx, older);
    (void)atx.Tag.text();
    (void)atx.Password.text();
    return 0;
}
