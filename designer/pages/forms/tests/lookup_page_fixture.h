#pragma once
// The lookup page beside a project tree, bound as the main window binds it, with a page host
// whose start-up page records the calls of SetLookupPromt.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "designer/pages/forms/uclookup.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer::lookuppage_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

// Offsets of the fields in a stored SXLookupRecord.
namespace off {
inline constexpr int RecordLength = 0, Number_of_Fields = 1, Primary_Key = 2, Delimiter = 19, Allow_Upload = 20,
                     Action_When_No_Match = 21, Action_When_Wrong_Format = 22, Read_Once = 23;
inline constexpr int FieldOffset(int field) { return 3 + field; } // field 0-7
inline constexpr int FieldLength(int field) { return 11 + field; }
} // namespace off

// A start-up page that counts SetLookupPromt.
struct RecordingStartup : StartupPage {
    int lookupPrompts = 0;
    void BindValue() override {}
    void BindLanguage() override {}
    void Init_tvPrompt() override {}
    void SetLookupPromt() override { ++lookupPrompts; }
    void SetTransPrompt() override {}
};

struct RecordingHost : PageHost {
    RecordingStartup startup;
    void TreeView1_NodeClick(forms::Node*) override {}
    Page& HostedPage(PageId) override { throw std::logic_error("not hosted"); }
    StartupPage* Startup() override { return &startup; }
    WStartupPage* WStartup() override { return nullptr; }
};

class LookupPage : public PageFixture<ucLookup, PageId::ucLookup> {
protected:
    RecordingHost pageHost;

    std::string ItemLabel(int table) const override { return Numbered("Tbl", table + 1); }
    void OpenTable(const char* type = kTypeS, int table = 0, const std::string& lng = "") {
        Open(type, table, lng);
        page->setHost(&pageHost);
        Reset();
    }
    void Reset() {
        s.PjtModified = 0;
        usedEvents.clear();
        pageHost.startup.lookupPrompts = 0;
        services.messages.clear();
    }
    int Prompts() const { return pageHost.startup.lookupPrompts; }

    SXLookupRecord& L(int table = 0) { return s.SX.Lookup[table]; }
    int Byte(int offset, int table = 0) { return reinterpret_cast<const std::uint8_t*>(&L(table))[offset]; }
    // Rebinds table `table` after the test changed its record, as a file would hold it.
    void Rebind(int table = 0) {
        ft::focus(host->TreeView1);
        Bind(table);
        Reset();
    }
    // A fixed-length table of `n` fields with the given offsets and lengths, bound.
    void Fields(int n, std::initializer_list<std::pair<int, int>> layout, int delimiter = 0) {
        L().Number_of_Fields = std::uint8_t(n);
        int f = 0;
        for (auto [o, l] : layout) {
            L().FieldOffset[f] = std::uint8_t(o);
            L().FieldLength[f] = std::uint8_t(l);
            ++f;
        }
        L().Delimiter = std::uint8_t(delimiter);
        Rebind();
    }
    void TypeInto(forms::Control& c, const std::string& text) {
        ft::focus(c);
        ft::type(Win(), text);
    }
    void Cell(int row, int col) { ft::clickCell(page->MSHFgd, row, col); }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    std::string LastMessage() { return services.messages.empty() ? "" : services.messages.back().request.prompt; }
};

inline const std::string kTotalWarning = "Warning!!\r\nTotal of Offset and Length value must be less than 255 !!";

} // namespace designer::lookuppage_tests
