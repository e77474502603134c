// Random ".TMX" files: a refused file sends nothing; an accepted one is packed into well-formed
// packets that carry exactly the data of its data records.
#include "tools/download/core/program_download.h"
#include "tools/download/core/srecord.h"

#include "fuzz_check.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace {

// Returns -1 for a character that is not a hex digit. dataOf() does not test for that, so it
// relies on the parser having accepted the text first.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The data of an accepted file, read line by line without any packing.
std::map<std::uint64_t, std::uint8_t> dataOf(std::string_view text) {
    // Keyed by address, so a later record that covers the same address replaces the earlier byte.
    // The comparison at the end then depends on the packets keeping the file's record order.
    std::map<std::uint64_t, std::uint8_t> data;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        // A last line without a newline runs to the end of the text; pos then lands past the end
        // and stops the loop.
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < 2) continue;
        // An S7, S8 or S9 record ends the file, so data records after it must not turn up in the
        // packets.
        if (line[1] == '7' || line[1] == '8' || line[1] == '9') break;
        // S1, S2 and S3 carry 2, 3 and 4 address bytes. Other types give 0 and are skipped as
        // holding no data.
        const int addressBytes = line[1] == '1' ? 2 : line[1] == '2' ? 3 : line[1] == '3' ? 4 : 0;
        if (addressBytes == 0) continue;
        std::string bytes;
        for (std::size_t i = 2; i + 1 < line.size(); i += 2)
            bytes.push_back(static_cast<char>(hexValue(line[i]) * 16 + hexValue(line[i + 1])));
        std::uint64_t address = 0;
        // bytes[0] is the record's length byte, so the address starts at index 1, high byte first.
        for (int i = 0; i < addressBytes; ++i) address = address << 8 | static_cast<std::uint8_t>(bytes[1 + i]);
        // The bound leaves out the last byte, the checksum. With 2 address bytes the data starts
        // at index 3 and gets offset 0. The mask wraps addresses past 32 bits to 0, as the
        // rebuilding loop below does.
        for (std::size_t i = 1 + addressBytes; i + 1 < bytes.size(); ++i)
            data[(address + (i - 1 - addressBytes)) & 0xFFFFFFFF] = static_cast<std::uint8_t>(bytes[i]);
    }
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const download::ProgramParse parsed = download::parseProgramFile(text);
    if (!parsed.image) {
        FUZZ_CHECK(!parsed.error.empty());
        for (auto policy : {download::Policy::configurator(), download::Policy::quenbySerial()}) {
            download::fuzz::CountingExchange ex;
            // A refusal may be 0 or a negative code depending on the policy, so just a positive
            // result counts as wrong here.
            FUZZ_CHECK(download::programDownload(ex, text, policy) <= 0);
            FUZZ_CHECK(ex.sends == 0);
        }
        return 0;
    }
    std::map<std::uint64_t, std::uint8_t> rebuilt;
    std::size_t last = 0;
    for (const auto& p : parsed.image->packets) {
        const std::string& b = p.bytes;
        // Nine bytes is a packet with no data: 'S', '3', length, four address bytes, checksum and
        // CR. This check comes first because the fixed indexes below depend on it.
        FUZZ_CHECK(b.size() >= 9 && b[0] == 'S' && b[1] == '3' && b.back() == '\r');
        const auto n = static_cast<std::uint8_t>(b[2]);
        // The length byte counts address, data and checksum but not itself, "S3" or the CR, hence
        // the 4. One data byte gives n = 6 and a size of 10, so n >= 6 rules out empty packets.
        FUZZ_CHECK(n >= 6 && std::size_t{n} + 4 == b.size());
        unsigned sum = 0;
        // Sums from the length byte through the checksum and stops before the CR. The checksum is
        // the complement, so the low byte of the total must be 0xFF.
        for (std::size_t i = 2; i + 1 < b.size(); ++i) sum += static_cast<std::uint8_t>(b[i]);
        FUZZ_CHECK((sum & 0xFF) == 0xFF);
        // Progress is worked out from parsedTo, so it may stand still between packets but must not
        // go back or pass the end of the file.
        FUZZ_CHECK(p.parsedTo >= last && p.parsedTo <= size);
        last = p.parsedTo;
        const std::uint64_t a = std::uint64_t(std::uint8_t(b[3])) << 24 | std::uint64_t(std::uint8_t(b[4])) << 16 |
                                std::uint64_t(std::uint8_t(b[5])) << 8 | std::uint8_t(b[6]);
        for (std::size_t i = 7; i + 2 < b.size(); ++i) rebuilt[(a + (i - 7)) & 0xFFFFFFFF] = std::uint8_t(b[i]);
    }
    // Comparing maps rather than packets leaves the packer free to split or join records, as long
    // as each address ends up with the same byte.
    FUZZ_CHECK(rebuilt == dataOf(text));
    return 0;
}
