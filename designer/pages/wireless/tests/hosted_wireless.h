#pragma once
// The main window with its hosted pages on temporary folders, the real wireless pages in their
// slots; ValidateWProject run over the window's pages as its DataLoomcraft command runs it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "designer/pages/registry.h"
#include "designer/pages/standin/standin.h"
#include "designer/pages/tests/hosted_page_fixture.h"
#include "designer/project/presave.h"

namespace designer::wireless_tests {

namespace ft = forms::test;

// A page's BeforeWrite as the project check asks for it.
class PageCheck final : public WirelessPageCheck {
public:
    explicit PageCheck(Page& page) : page_(page) {}
    bool BeforeWrite() override { return page_.BeforeWrite(); }

private:
    Page& page_;
};

template <class P, PageId Id>
class HostedWirelessPage : public pagetest::HostedPageFixture<P, Id> {
protected:
    // The checks of the window's three wireless pages, in the window's order.
    bool Validate() {
        frmQuornwork& w = *this->win;
        PageCheck menu(w.page(PageId::ucWMenu)), lookup(w.page(PageId::ucWLookup)), form(w.page(PageId::ucWForm));
        return ValidateWProject(this->s, menu, lookup, form);
    }
    void Type(forms::Control& c, const std::string& text) {
        ft::focus(c);
        ft::type(*this->win, text);
    }
    std::string LastMessage() {
        return this->services.messages.empty() ? "" : this->services.messages.back().request.prompt;
    }
};

// A stand-in program in <programDir>/Communication/: each run copies the file its first argument
// names (after a "1," or "2,") to <recordDir>/<name>.copy and counts itself in <name>.runs.
inline void InstallStandInProgram(const std::filesystem::path& programDir, const std::filesystem::path& recordDir,
                                  const std::string& name) {
    namespace fs = std::filesystem;
    fs::create_directories(programDir / "Communication");
    fs::create_directories(recordDir);
    const fs::path p = programDir / "Communication" / name;
    std::ofstream(p, std::ios::binary) << "#!/bin/sh\n"
                                          "rec='" << (recordDir / name).string() << "'\n"
                                          "echo run >> \"$rec.runs\"\n"
                                          "f=\"$1\"\n"
                                          "case \"$f\" in [12],*) f=\"${f#??}\" ;; esac\n"
                                          "if [ -n \"$f\" ]; then cp \"$f\" \"$rec.copy\"; fi\n";
    fs::permissions(p, fs::perms(0755));
}

// The recording stand-in in a slot, whatever page is registered for it.
inline std::unique_ptr<ScopedPageFactory> Standin(PageId id) {
    return std::make_unique<ScopedPageFactory>(id, [id] { return CreateStandinPage(id); });
}

} // namespace designer::wireless_tests
