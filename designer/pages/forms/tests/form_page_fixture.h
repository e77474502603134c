#pragma once
// The form page beside a project tree, bound as the main window binds it, on a fresh project of
// either batch type; shared by the page's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "designer/pages/forms/ucform.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer::formpage_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

constexpr forms::Color kBlack = forms::RGB(0, 0, 0);
constexpr forms::Color kGrey = forms::RGB(128, 128, 128);

inline std::string Nuls(std::size_t n) { return std::string(n, '\0'); }

class FormPage : public PageFixture<ucForm, PageId::ucForm> {
protected:
    std::string ItemLabel(int form) const override { return Numbered("Form", form + 1); }

    SXFormRecord& F(int form = 0) { return s.SX.Form[form]; }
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
