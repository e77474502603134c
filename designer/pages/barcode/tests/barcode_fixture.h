#pragma once
// The barcode page built alone beside a project tree, with what its tests compare: both
// BarcodeOptions blocks and the UPC-A bytes of both project records, before and after an action.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "designer/pages/barcode/ucbarcode.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer::barcode_tests {

namespace ft = forms::test;

inline const char* const kTypes[] = {kTypeS, kTypeR, kTypeSWlan, kTypeRWlan};

inline bool Wireless(const char* type) { return std::string(type) == kTypeSWlan || std::string(type) == kTypeRWlan; }

// Every byte a barcode page may write.
struct Bytes {
    SXBarcodeOptions sx{};
    WBarcodeOptions w{};
    std::uint8_t sxUpca[3]{}, wUpca[3]{};

    static Bytes Of(const DesignerState& s) {
        Bytes b;
        b.sx = s.SXBarcode;
        b.w = s.WBarcode;
        b.sxUpca[0] = s.SX.Startup.UPCA_Enable;
        b.sxUpca[1] = s.SX.Startup.UPCA_AddOn2;
        b.sxUpca[2] = s.SX.Startup.UPCA_AddOn5;
        b.wUpca[0] = s.W.Options.UPCA_Enable;
        b.wUpca[1] = s.W.Options.UPCA_AddOn2;
        b.wUpca[2] = s.W.Options.UPCA_AddOn5;
        return b;
    }
};

// One byte that differs: "batch 21: 0 -> 1", "wireless upca 2: 0 -> 1".
inline std::vector<std::string> Changes(const Bytes& before, const Bytes& after) {
    std::vector<std::string> out;
    auto note = [&](const char* where, int i, int a, int b) {
        if (a != b)
            out.push_back(std::string(where) + " " + std::to_string(i) + ": " + std::to_string(a) + " -> " +
                          std::to_string(b));
    };
    for (int i = 0; i < kSXBarcodeOptionCount; ++i) note("batch", i, before.sx[i], after.sx[i]);
    for (int i = 0; i < kWBarcodeOptionCount; ++i) note("wireless", i, before.w[i], after.w[i]);
    for (int i = 0; i < 3; ++i) note("batch upca", i, before.sxUpca[i], after.sxUpca[i]);
    for (int i = 0; i < 3; ++i) note("wireless upca", i, before.wUpca[i], after.wUpca[i]);
    return out;
}

inline std::string Change(const char* where, int offset, int from, int to) {
    return std::string(where) + " " + std::to_string(offset) + ": " + std::to_string(from) + " -> " + std::to_string(to);
}

class BarcodePage : public pagetest::PageFixture<ucBarcode, PageId::ucBarcode> {
protected:
    Bytes Snapshot() const { return Bytes::Of(s); }
    // The block the page edits in this project.
    std::uint8_t& Opt(int offset) {
        return s.IsWireless() ? s.WBarcode[std::size_t(offset)] : s.SXBarcode[std::size_t(offset)];
    }
    const char* BlockName() const { return s.IsWireless() ? "wireless" : "batch"; }
    // Both blocks and the UPC-A bytes filled with markers that no default holds.
    void FillMarkers(std::uint8_t base = 0x90) {
        for (std::size_t i = 0; i < s.SXBarcode.size(); ++i) s.SXBarcode[i] = std::uint8_t(base + i % 7);
        for (std::size_t i = 0; i < s.WBarcode.size(); ++i) s.WBarcode[i] = std::uint8_t(base + i % 7);
        s.SX.Startup.UPCA_Enable = s.W.Options.UPCA_Enable = base;
        s.SX.Startup.UPCA_AddOn2 = s.W.Options.UPCA_AddOn2 = std::uint8_t(base + 1);
        s.SX.Startup.UPCA_AddOn5 = s.W.Options.UPCA_AddOn5 = std::uint8_t(base + 2);
    }
    void Rebind() { page->BindValue(); }
    void ChooseNode(const std::string& key) { ft::clickNode(page->tvBarcode, key); }
    forms::Control* Front() const { return page->ShownPage; }
    forms::TreeView& ProjectTree() { return host->TreeView1; }
};

} // namespace designer::barcode_tests
