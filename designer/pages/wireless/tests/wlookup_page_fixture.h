#pragma once
// The wireless lookup page beside a project tree, bound as the main window binds it, with a page
// host that records the redisplays BeforeWrite asks for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "designer/pages/tests/page_fixture.h"
#include "designer/pages/wireless/ucwlookup.h"

namespace designer::wlookup_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

// Offsets within a stored WLookupRecord.
namespace off {
inline constexpr int Count = 0, Key = 1, Delimiter = 2, Date = 3, Time = 4;
inline constexpr int Length(int field) { return 5 + field; }
inline constexpr int Type(int field) { return 13 + field; }
inline constexpr int Name(int field) { return 21 + 20 * field; }
} // namespace off

using TableBytes = std::array<std::uint8_t, 201>;

struct RecordingHost : PageHost {
    std::vector<std::string> clicked; // keys of the nodes redisplayed
    void TreeView1_NodeClick(forms::Node* node) override { clicked.push_back(node ? node->Key() : ""); }
    Page& HostedPage(PageId) override { throw std::logic_error("not hosted"); }
    StartupPage* Startup() override { return nullptr; }
    WStartupPage* WStartup() override { return nullptr; }
};

class WLookupPage : public PageFixture<ucWLookup, PageId::ucWLookup> {
protected:
    RecordingHost pageHost;

    std::string ItemLabel(int table) const override { return "Tbl " + std::to_string(table + 1); }
    void OpenTable(int table = 0, const char* type = kTypeSWlan, const std::string& lng = "") {
        Open(type, table, lng);
        page->setHost(&pageHost);
        Reset();
    }
    void Reset() {
        s.PjtModified = 0;
        usedEvents.clear();
        services.messages.clear();
    }
    WLookupRecord& L(int table = 0) { return s.W.Lookup[table]; }
    TableBytes Bytes(int table = 0) {
        TableBytes b{};
        std::memcpy(b.data(), &L(table), b.size());
        return b;
    }
    int Byte(int offset, int table = 0) { return Bytes(table)[std::size_t(offset)]; }
    // Rebinds table `table` after the test changed its record, as a file would hold it.
    void Rebind(int table = 0) {
        ft::focus(host->TreeView1);
        Bind(table);
        Reset();
    }
    // A table of `n` fields with the given types and names, lengths 1, bound.
    void Fields(int n, std::vector<std::pair<int, std::string>> fields = {}, int table = 0) {
        L(table).Number_of_Fields = std::uint8_t(n);
        for (int f = 0; f < n; ++f) L(table).FieldLength[f] = 1;
        int f = 0;
        for (auto& [type, name] : fields) {
            L(table).FieldType[f] = std::uint8_t(type);
            L(table).FieldName[f].set(name);
            ++f;
        }
        Rebind(table);
    }
    void TypeInto(forms::Control& c, const std::string& text) {
        ft::focus(c);
        ft::type(Win(), text);
    }
    void Cell(int row, int col) { ft::clickCell(page->MSHFgd, row, col); }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    std::string LastMessage() { return services.messages.empty() ? "" : services.messages.back().request.prompt; }
};

} // namespace designer::wlookup_tests
