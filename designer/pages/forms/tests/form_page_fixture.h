#pragma once
// The form page beside a project tree, bound as the main window binds it, on a fresh project of
// either batch type; shared by the page's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "designer/pages/forms/ucform.h"
#include "designer/project/construction.h"
#include "platform/forms/test.h"

namespace designer::formpage_tests {

namespace ft = forms::test;

constexpr forms::Color kBlack = forms::RGB(0, 0, 0);
constexpr forms::Color kGrey = forms::RGB(128, 128, 128);

// The main window's share: the project tree beside the page.
struct Host : forms::Form {
    forms::TreeView& TreeView1 = add<forms::TreeView>("TreeView1", {0, 0, 2500, 6480});
    ucForm& page = add<ucForm>("ucForm", {2600, 0, 8775, 6480});
};

inline std::string Nuls(std::size_t n) { return std::string(n, '\0'); }

class FormPage : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    ScopedState scoped;
    DesignerState& s = scoped.get();
    std::unique_ptr<Host> host;
    ucForm* page = nullptr;
    std::vector<std::int16_t> usedEvents;
    int resets = 0;

    // A fresh project of `type`, the page bound to form `form` as the window binds it.
    void Open(const char* type, int form = 0, const std::string& langFile = "") {
        s.TerminalType = type;
        s.LangFile = langFile;
        PjtInit(s, nullptr);
        s.PjtModified = 0;
        host = std::make_unique<Host>();
        page = &host->page;
        s.PjtTree = &host->TreeView1;
        page->UsedChange = [this](std::int16_t used) { usedEvents.push_back(used); };
        page->Reset = [this] { ++resets; };
        page->Bind_Language();
        Bind(form);
    }
    void Bind(int form) {
        page->Form_Index = static_cast<std::int16_t>(form);
        page->BindValue();
        page->LabelName("Form  " + std::to_string(form + 1));
    }
    void TearDown() override {
        host.reset();
        forms::resetInstances();
    }

    SXFormRecord& F(int form = 0) { return s.SX.Form[form]; }
    forms::Form& Win() { return *host; }
    forms::Control* Focused() { return host->ActiveControl(); }
    void Cell(int row, int col) { ft::clickCell(page->MSHFgd, row, col); }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    forms::Color CellColour(int row, int col) { return page->MSHFgd.cellForeColor(row, col); }
    // Sets a line's type in the record and rebinds, as a project read from a file would hold it.
    void StoreLine(int line, int type) {
        F().Data_Type[line] = static_cast<std::uint8_t>(type);
        s.FormUsed[0] = static_cast<std::uint8_t>(F().usedLines());
        Bind(0);
        s.PjtModified = 0;
    }
};

} // namespace designer::formpage_tests
