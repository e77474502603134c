#pragma once
// The menu page beside a project tree, bound as the main window binds it, on a fresh project of
// either batch type; shared by the page's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "designer/pages/forms/ucmenu.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer::menupage_tests {

namespace ft = forms::test;
using namespace designer::pagetest;

// Offsets of the fields in a stored SXMenuRecord.
namespace off {
inline constexpr int Font = 0, W_Menu_Caption = 1, Menu_Caption = 2, Esc = 233, SaveCaption = 244,
                     SaveSelectedItem = 245, PassDown = 246;
inline constexpr int Item_Caption(int item) { return 23 + 21 * item; } // item 0-9
inline constexpr int Goto_Widget(int item) { return 234 + item; }
} // namespace off

class MenuPage : public PageFixture<ucMenu, PageId::ucMenu> {
protected:
    std::string ItemLabel(int menu) const override { return Numbered("Menu", menu + 1); }

    SXMenuRecord& M(int menu = 0) { return s.SX.Menu[menu]; }
    // Byte `offset` of menu `menu` as the project file holds it.
    int Byte(int offset, int menu = 0) { return reinterpret_cast<const std::uint8_t*>(&M(menu))[offset]; }
    // The `n` bytes of a text field at `offset`.
    std::string Bytes(int offset, int n = 21, int menu = 0) {
        return std::string(reinterpret_cast<const char*>(&M(menu)) + offset, std::size_t(n));
    }
    void Cell(int row, int col) { ft::clickCell(page->MSHFgd, row, col); }
    std::string CellText(int row, int col) { return page->MSHFgd.TextMatrix(row, col); }
    // Types into the caption editor of item `row` (1-10), opened by a click on its cell.
    void TypeItem(int row, const std::string& text) {
        Cell(row, 2);
        ft::type(Win(), text);
    }
    // Rebinds menu `menu` after the test changed its record, as a project read from a file would
    // hold it, with the used count the window recounts.
    void Rebind(int menu = 0) {
        int used = 0;
        for (const auto& c : M(menu).Item_Caption)
            if (c.text().find_first_not_of(' ') != std::string::npos) ++used;
        s.MenuUsed[std::size_t(menu)] = std::uint8_t(used);
        Bind(menu);
        s.PjtModified = 0;
        usedEvents.clear();
    }
};

inline std::string Padded(const std::string& text, std::size_t n = 21) { return text + std::string(n - text.size(), '\0'); }

} // namespace designer::menupage_tests
