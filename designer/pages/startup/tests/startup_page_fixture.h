#pragma once
// The start-up page beside a project tree, bound as the main window binds it, on a fresh project
// of either batch type; shared by the page's tests. Bytes are read at their ".crv" offsets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "designer/pages/startup/ucstartup.h"
#include "designer/pages/tests/page_fixture.h"
#include "platform/core/codepage.h"

namespace designer::startuppage_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

inline std::string Nuls(std::size_t n) { return std::string(n, '\0'); }
inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// ".crv" offsets.
constexpr std::size_t kStartFrom = 18575, kDelimiter = 18576, kLargeFont = 18642, kExtended = 18724,
                      kLanguageOption = 18830;

class StartupPageTest : public PageFixture<ucStartup, PageId::ucStartup> {
protected:
    ~StartupPageTest() override { platform::codepage::setCurrent(""); }

    std::uint8_t& Byte(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&s.SX)[offset]; }
    std::string Bytes(std::size_t offset, std::size_t n) const {
        return {reinterpret_cast<const char*>(&s.SX) + offset, n};
    }
    void Put(std::size_t offset, const std::string& bytes) {
        std::memcpy(reinterpret_cast<char*>(&s.SX) + offset, bytes.data(), bytes.size());
    }
    // The record as a file would hold it.
    std::string Record() const { return Bytes(0, sizeof(SXProjectRecord)); }

    // Binds again after the test changed the record, as reading a file would leave it.
    void Rebind() {
        page->BindValue();
        s.PjtModified = 0;
    }
public:
    void TypeInto(forms::TextBox& box, const std::string& text) {
        ft::focus(box);
        ft::type(Win(), text);
    }

protected:
    void Node(const std::string& key) { ft::clickNode(page->tvPrompt, key); }
    std::string NodeText(const std::string& key) { return page->tvPrompt.Nodes(key).Text(); }
    bool HasNode(const std::string& key) { return page->tvPrompt.find(key) != nullptr; }
    // The prompt lines shown now.
    int VisibleLines() {
        int n = 0;
        for (int i = 0; i < ucStartup::kPromptLines; ++i) n += page->txtPrompt(i).Visible() ? 1 : 0;
        return n;
    }
};

} // namespace designer::startuppage_tests
