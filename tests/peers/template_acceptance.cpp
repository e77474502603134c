/*
 * Decides whether a project file is taken as an application template. CheckTemplate tests the tag,
 * then the five form blocks, then the three lookup blocks, and returns at the first refusal with
 * the reason set. Each block is cut out at full size and handed to FormResult or LookupResult,
 * whose 0, 1 or 2 becomes a count or a refusal. File bytes are read through At, so missing ones
 * count as zero.
 */
#include "tests/peers/template_acceptance.h"

#include <string>

namespace peers {

namespace {

// The blocks lie back to back: 258 + 5 * 567 = 3093, where the first lookup block starts.
constexpr std::size_t kFormsAt = 258, kFormSize = 567, kLookupsAt = 3093, kLookupSize = 201;

std::uint8_t At(std::string_view bytes, std::size_t offset) {
    return offset < bytes.size() ? static_cast<std::uint8_t>(bytes[offset]) : 0;
}

std::string Block(std::string_view file, std::size_t at, std::size_t size) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<char>(At(file, at + i));
    return b;
}

// The lookup column a form field's code names: 1-8, or 0 for none.
int LookupColumn(int code) {
    // Codes 9-16 and 17-24 repeat columns 1-8 through their low three bits: 9 and 17 give 1, while
    // 16 and 24 leave 0 there and stand for 8.
    if (code <= 8) return code;
    if (code <= 24) return (code & 7) == 0 ? 8 : (code & 7);
    return 0;
}

std::string TagCheck(std::string_view file) {
    std::string tag;
    for (std::size_t i = 0; i < 9; ++i) tag += static_cast<char>(At(file, i));
    if (tag[0] != 'C') return "the tag does not begin with C";
    const std::string_view four(tag.data(), 4);
    // The nine characters compare as text: CrwS-1.09 is refused, CrwS-1.11 passes.
    if (four == "CrwS" && tag < std::string("CrwS-1.11")) return "tag " + tag + " is older than CrwS-1.11";
    if (four == "CrwX" && tag < std::string("CrwX-1.11")) return "tag " + tag + " is older than CrwX-1.11";
    return {};
}

} // namespace

int FormResult(std::string_view b, bool* rfReading) {
    const int used = At(b, 565);
    if (used == 0) return 0;
    const int table = At(b, 3) + 1;
    // The flag is set here but not cleared, so one variable can gather it over all five forms.
    if (table == 4 && rfReading) *rfReading = true;
    int keyIndex = 0;
    for (int n = 1; n <= 8; ++n) {
        const int type = At(b, std::size_t(11 + n));
        if (type == 0 || table >= 4) continue;
        if (type >= 1 && type <= 5) {
            const int column = LookupColumn(At(b, std::size_t(3 + n)));
            if (column < 1 || column > 8) return 2;
            keyIndex = n;
        } else if (type == 9) {
            keyIndex = n;
        }
    }
    // keyIndex is the last position of type 1-5 or 9: with such types at positions 1 and 3, byte
    // 565 must be 3.
    if (table < 4 && keyIndex > 0 && used != keyIndex) return 2;
    return 1;
}

int LookupResult(std::string_view b) {
    const int count = At(b, 0);
    if (count == 0) return 0;
    int lengths = 0;
    // Only eight lengths are looked at, so a count above 8 cannot match and is refused.
    for (int n = 1; n <= 8; ++n) lengths += At(b, std::size_t(4 + n)) != 0;
    if (lengths != count) return 2;
    if (At(b, 3) > 12 || At(b, 4) > 8) return 2;
    return 1;
}

TemplateVerdict CheckTemplate(std::string_view file) {
    TemplateVerdict v;
    v.reason = TagCheck(file);
    if (!v.reason.empty()) return v;
    bool formEnabled = false;
    for (int f = 0; f < 5; ++f) {
        const std::string block = Block(file, kFormsAt + kFormSize * std::size_t(f), kFormSize);
        const int r = FormResult(block, &v.rfReadingForm);
        if (r == 2) {
            v.reason = "form " + std::to_string(f + 1) + " is invalid (a data field without a lookup column, or byte 565 "
                                                          "is not the last data field)";
            return v;
        }
        if (r == 1) {
            ++v.formCount;
            formEnabled = true;
        }
    }
    if (v.formCount == 0 || !formEnabled) {
        v.reason = "incomplete: no form in use";
        return v;
    }
    for (int t = 0; t < 3; ++t) {
        const std::string block = Block(file, kLookupsAt + kLookupSize * std::size_t(t), kLookupSize);
        const int r = LookupResult(block);
        if (r == 2) {
            v.reason = "lookup " + std::to_string(t + 1) + " is invalid (field count, lengths or stamp codes)";
            return v;
        }
        if (r == 1) ++v.lookupCount;
    }
    if (v.lookupCount == 0 && !v.rfReadingForm) {
        v.reason = "incomplete: no lookup in use and no form without a table";
        return v;
    }
    v.accepted = true;
    return v;
}

} // namespace peers
