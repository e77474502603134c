// The menu page's captions, titles and list entries: the built-in texts, and each key's own
// text from a language file.
#include <gtest/gtest.h>

#include "designer/pages/forms/tests/menu_page_fixture.h"

using namespace designer;
using namespace designer::menupage_tests;

namespace {

// The first callback opens the page on menu index 2 with the language file it is handed; the
// second reads the texts the page shows at that moment. Each row pairs a shown text with its
// section, key and built-in wording, and a trailing number where the text ends in one, as in Form
// 10.
TEST_F(MenuPage, LanguageTexts) {
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        const bool sType = std::string(type) == kTypeS;
        ExpectKeyedTexts([&](const std::string& lng) { Open(type, 2, lng); }, [&] {
            ucMenu& p = *page;
            // Item 4 leads to menu 3, so its cell shows the list's text.
            M(2).Goto_Widget[3] = 13;
            // Opening already drew the grid from the record, so the new target shows in the cell
            // after another bind. Target 13 lies past Main (0) and the ten forms (1 to 10), so it
            // is menu 13 - 10 = 3.
            Bind(2);
            // The numbered entries are picked at the ends of the ranges: 1 and 10 for the forms,
            // 11 and 20 for the menus.
            std::vector<KeyedText> texts{
                {CaptionOf(p.fraFont), "Menu", "Frame Font", "Font"},
                {CaptionOf(p.fraAction), "Menu", "Frame Action", "Action"},
                {CaptionOf(p.lblEsc), "Menu", "Default Menu Esc", "Esc :"},
                {CaptionOf(p.chkMenu), "Menu", "CheckBox Menu Caption", "Menu caption :"},
                {CaptionOf(p.fraData), "Menu", "Frame Data", "Data"},
                {CaptionOf(p.chkSaveCaption), "Menu", "CheckBox Save caption", "Save caption"},
                {CaptionOf(p.chkSaveSelItem), "Menu", "CheckBox Save selected item", "Save selected item"},
                {CaptionOf(p.chkPassdown), "Menu", "CheckBox Pass down", "Pass down"},
                {CaptionOf(p.chkSavedata), "Menu", "CheckBox Save data", "Save data for each form into separate files."},
                {CellOf(p.MSHFgd, 0, 1), "Menu", "MSHFlexGrid Item", "Item"},
                {CellOf(p.MSHFgd, 0, 2), "Menu", "MSHFlexGrid Item Caption", "Item caption"},
                {CellOf(p.MSHFgd, 0, 3), "Menu", "MSHFlexGrid Goto", "Goto"},
                {EntryOf(p.cmbEsc, 0), "Menu", "Default Menu Main", "Main"},
                {EntryOf(p.cmbGoto, 0), "Menu", "Default Menu Main", "Main"},
                {EntryOf(p.cmbEsc, 1), "Form", "Default Form Name", "Form", 1},
                {EntryOf(p.cmbGoto, 10), "Form", "Default Form Name", "Form", 10},
                {EntryOf(p.cmbGoto, 11), "Menu", "Default Menu Name", "Menu", 1},
                {EntryOf(p.cmbEsc, 20), "Menu", "Default Menu Name", "Menu", 10},
                {CellOf(p.MSHFgd, 1, 3), "Menu", "Default Menu Main", "Main"},
                {CellOf(p.MSHFgd, 4, 3), "Menu", "Default Menu Name", "Menu", 3},
            };
            // Each batch type has its own pair of font keys, because the caption names the
            // characters per line, and these differ: 16 and 12 against 20 and 15.
            if (sType) {
                texts.push_back({CaptionOf(p.opFont(0)), "Menu", "Option Small Font1", "Small (16 chars x 10 lines)"});
                texts.push_back({CaptionOf(p.opFont(1)), "Menu", "Option Large Font2", "Large (12 chars x 10 lines)"});
            } else {
                texts.push_back({CaptionOf(p.opFont(0)), "Menu", "Option Small Font3", "Small (20 chars x 10 lines)"});
                texts.push_back({CaptionOf(p.opFont(1)), "Menu", "Option Large Font4", "Large (15 chars x 10 lines)"});
            }
            return texts;
        });
    }
}

} // namespace
