#include "designer/project/presave.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace designer {

namespace {

// The layout of a delimited table: record length and field start positions, before they are
// narrowed to their bytes.
struct DelimitedLayout {
    int recordLength = 0;
    int fields = 0;                   // fields given a start position (at least field 0)
    std::array<int, kSXLookupFields> offset{};
    bool fits() const {
        if (recordLength > 255) return false;
        for (int k = 0; k < fields; ++k)
            if (offset[k] > 255) return false;
        return true;
    }
};

DelimitedLayout layoutOf(const SXLookupRecord& t) {
    DelimitedLayout l;
    // A count above 8 from a file is taken as 8: there are no further fields to read or write.
    const int n = t.fieldCount();
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += t.FieldLength[k];
    l.recordLength = std::max(sum + n - 1, 0);
    l.offset[0] = 1;
    for (int k = 1; k < n; ++k) l.offset[k] = l.offset[k - 1] + t.FieldLength[k - 1] + 1;
    l.fields = std::max(n, 1);
    return l;
}

} // namespace

SXSaveCheck PrepareSXSave(DesignerState& s) {
    // Check every delimited table first, so a refusal leaves the record untouched.
    std::array<DelimitedLayout, kSXLookups> layouts{};
    for (int t = 0; t < kSXLookups; ++t) {
        if (s.SX.Lookup[t].Delimiter == 0) continue;
        layouts[t] = layoutOf(s.SX.Lookup[t]);
        if (!layouts[t].fits()) return {t};
    }

    // The tag, left-aligned and filled with blanks.
    char tag[10];
    std::memset(tag, ' ', sizeof tag);
    std::memcpy(tag, s.PjtTag.data(), std::min(s.PjtTag.size(), sizeof tag));
    std::memcpy(s.SX.Tag.bytes, tag, sizeof tag);

    // The S type stores its Bluetooth SPP upload port as 4 (the X type's 3 is the keyboard wedge).
    if (s.TerminalType == kTypeS && s.SX.Startup.UploadPort == 3) s.SX.Startup.UploadPort = 4;

    PackSXFlags(s.SXBarcode, s.SX);

    for (int t = 0; t < kSXLookups; ++t) {
        SXLookupRecord& table = s.SX.Lookup[t];
        if (table.Delimiter == 0) continue;
        const DelimitedLayout& l = layouts[t];
        table.RecordLength = static_cast<std::uint8_t>(l.recordLength);
        for (int k = 0; k < l.fields; ++k) table.FieldOffset[k] = static_cast<std::uint8_t>(l.offset[k]);
    }
    return {};
}

bool ValidateWProject(DesignerState& s, WirelessPageCheck& ucWMenu, WirelessPageCheck& ucWLookup,
                      WirelessPageCheck& ucWForm) {
    PackWFlags(s.WBarcode, s.W);
    if (!ucWMenu.BeforeWrite()) return false;
    if (!ucWLookup.BeforeWrite()) return false;
    if (!ucWForm.BeforeWrite()) return false;

    WOptionsBlock& o = s.W.Options;
    if (o.OptionA < 1 || o.OptionA > 5) o.OptionA = 1;
    if (o.OptionB < 1 || o.OptionB > 2) o.OptionB = 1;
    if (o.OptionC < '1' || o.OptionC > '9') o.OptionC = '2';
    if (o.OptionD < 1 || o.OptionD > 2) o.OptionD = 1;
    if (o.TerminalLanguageOption != 0 && (o.TerminalLanguageOption < 16 || o.TerminalLanguageOption > 32))
        o.TerminalLanguageOption = 0;
    return true;
}

} // namespace designer
