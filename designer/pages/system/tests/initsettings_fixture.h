#pragma once
// The system settings page of either batch type beside a project tree, with a start-up page that
// counts SetTransPrompt; bytes are read at their ".crv" offsets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "designer/pages/system/ucinitsettings.h"
#include "designer/pages/tests/page_fixture.h"
#include "platform/core/codepage.h"

namespace designer::systempage_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

// ".crv" offsets.
constexpr std::size_t kUploadPort = 18579, kUploadPhone = 18580, kDownloadPort = 18601, kBaudRate = 18602,
                      kBacklight = 18603, kIdleTime = 18604, kDataDeletion = 18605, kRecordPrompts = 18606,
                      kStayTime = 18607, kModemSpeed = 18689, kDownloadPhone = 18690, kKeyClick = 18711,
                      kGoodRead = 18712, kWarning = 18713, kBluetoothUse = 18829;
// Item 3 of the S terminal's method menus, small and large font.
constexpr std::size_t kUploadLineSmall = 16892, kUploadLineLarge = 16871, kDownloadLineSmall = 17039,
                      kDownloadLineLarge = 16997;

inline std::string Nuls(std::size_t n) { return std::string(n, '\0'); }
inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

struct CountingStartup : StartupPage {
    int transPrompts = 0;
    void BindValue() override {}
    void BindLanguage() override {}
    void Init_tvPrompt() override {}
    void SetLookupPromt() override {}
    void SetTransPrompt() override { ++transPrompts; }
};

struct CountingHost : PageHost {
    CountingStartup startup;
    void TreeView1_NodeClick(forms::Node*) override {}
    Page& HostedPage(PageId) override { throw std::logic_error("not hosted"); }
    StartupPage* Startup() override { return &startup; }
    WStartupPage* WStartup() override { return nullptr; }
};

template <class P, PageId Id>
class SettingsPageTest : public PageFixture<P, Id> {
protected:
    CountingHost pageHost;
    using Base = PageFixture<P, Id>;
    using Base::page;
    using Base::s;

    ~SettingsPageTest() override { platform::codepage::setCurrent(""); }

    // A fresh project with the page bound under the counting host, nothing counted yet.
    void OpenPage(const std::string& lng = "") {
        Base::Open(Id == PageId::ucInitSettings ? kTypeS : kTypeR, 0, lng);
        page->setHost(&pageHost);
        Rebind();
    }
    // Binds again after the test changed the record, as a file would hold it.
    void Rebind() {
        ft::focus(this->host->TreeView1);
        page->BindValue();
        Reset();
    }
    void Reset() {
        s.PjtModified = 0;
        s.SettingsUsed[0] = 0;
        this->usedEvents.clear();
        pageHost.startup.transPrompts = 0;
    }
    std::uint8_t& Byte(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&s.SX)[offset]; }
    std::string Bytes(std::size_t offset, std::size_t n) const {
        return {reinterpret_cast<const char*>(&s.SX) + offset, n};
    }
    std::string Record() const { return Bytes(0, sizeof(SXProjectRecord)); }
    int TransPrompts() const { return pageHost.startup.transPrompts; }

public:
    void TypeInto(forms::TextBox& box, const std::string& text) {
        ft::focus(box);
        ft::type(this->Win(), text);
    }
};

using SPage = SettingsPageTest<ucInitSettings, PageId::ucInitSettings>;
using XPage = SettingsPageTest<ucXInitSettings, PageId::ucXInitSettings>;

} // namespace designer::systempage_tests
