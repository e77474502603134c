// The code picker driven by mouse, and the code list fields of the field properties dialog with a
// scripted picker.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "designer/pages/forms/code_picker.h"
#include "designer/pages/forms/other_properties.h"
#include "designer/pages/forms/tests/form_page_fixture.h"

using namespace designer;
using namespace designer::formpage_tests;

namespace {

using Codes = std::array<std::uint8_t, 10>;

// Runs the picker as a modal dialog with a script in the user's place. The results are read from
// the shared state `s`, where the picker leaves codes and names in two parallel arrays.
class Picker : public FormPage {
protected:
    // Shows the picker for `max` codes and runs `script` while it is open.
    dlgASCIITEXT& Run(int max, const std::function<void(dlgASCIITEXT&)>& script) {
        // MaxRetCharNum goes both ways: before the showing it is the limit, after OK it is the
        // number of codes picked. It and the script must therefore be set before Show, and the
        // instance is returned so that a test can read the count and Ret afterwards.
        auto& dlg = forms::instance<dlgASCIITEXT>();
        dlg.MaxRetCharNum = static_cast<std::int16_t>(max);
        services.onModal("dlgASCIITEXT", [script](forms::Form& f) { script(static_cast<dlgASCIITEXT&>(f)); });
        dlg.Show(forms::Modal);
        return dlg;
    }
    // The button indexes are 0 for Clear, 1 for OK and 2 for Cancel.
    static void Ok(dlgASCIITEXT& d) { ft::click(d.cmdCodeIDPara(1)); }
    Codes Picked() const { return s.PickedCodes; }
};

// A cell's code is (col - 1) * 16 + (row - 1): row 2, column 5 gives 4 * 16 + 1 = 0x41, and row
// 16, column 16 gives 0xFF. Row 0 and column 0 are headings.
TEST_F(Picker, CellsShowTheirCodesAndOnlyNamedCellsPick) {
    Open(kTypeS);
    // `name` is the text expected in the cell, and `picks` tells whether a click on it adds the
    // code.
    struct Case { int row, col, code; const char* name; bool picks; };
    const Case cases[] = {
        {2, 5, 0x41, "A", true},      {1, 9, 0x80, "128", true},   {13, 2, 0x1C, "Exec", true},
        {16, 16, 0xFF, "255", true},  {3, 3, 0x22, "\\", true},    {13, 6, 0x5C, "\\\\", true},
        {3, 1, 0x02, "Del", true},    {16, 8, 0x7F, "DEL", true},  {1, 3, 0x20, "SP", true},
        {1, 1, 0x00, "", false},      {11, 1, 0x0A, "LF", false},  {14, 1, 0x0D, "Enter", false},
        {14, 2, 0x1D, "", false},     {16, 2, 0x1F, "", false},
    };
    Run(10, [&](dlgASCIITEXT& d) {
        EXPECT_EQ(d.Caption(), "ASCII Table");
        EXPECT_EQ(d.MSHFgd.TextMatrix(0, 0), "");
        // Column headings carry the high hex digit and row headings the low one, so column 16
        // reads F0 and row 16 reads 0F.
        for (auto [r, c, text] : {std::tuple{0, 1, "00"}, {0, 2, "10"}, {0, 16, "F0"}, {1, 0, "00"}, {16, 0, "0F"}}) {
            EXPECT_EQ(d.MSHFgd.TextMatrix(r, c), text);
            EXPECT_TRUE(d.MSHFgd.cellFontBold(r, c));
            EXPECT_EQ(d.MSHFgd.cellFontSize(r, c), 12.0f);
        }
        EXPECT_EQ(d.MSHFgd.ColWidth(1), 750);
        EXPECT_EQ(d.MSHFgd.ColWidth(2), 550);
        // Adds up the heading row and the 16 code rows.
        int shownRows = 0;
        for (int r = 0; r < 17; ++r) shownRows += d.MSHFgd.RowHeight(r);
        EXPECT_LE(shownRows, d.MSHFgd.Height()) << "all 17 rows show";
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            // Clearing first makes each case's pick land in entry 0, whatever the case before it
            // picked.
            ft::click(d.cmdCodeIDPara(0));
            EXPECT_EQ(d.MSHFgd.TextMatrix(k.row, k.col), k.name);
            // A cell that cannot be picked may still hold a text, such as "LF", but draws it in
            // the button face colour.
            EXPECT_EQ(d.MSHFgd.cellForeColor(k.row, k.col),
                      k.picks ? forms::color::ButtonText : forms::color::ButtonFace);
            ft::clickCell(d.MSHFgd, k.row, k.col);
            EXPECT_EQ(s.PickedCodes[0], k.picks ? k.code : 0);
            EXPECT_EQ(s.PickedCodeNames[0], k.picks ? k.name : "");
            // Each pick appends a space and the name, so the first pick already starts with a
            // space.
            EXPECT_EQ(d.txtResult.Text(), k.picks ? std::string(" ") + k.name : "");
        }
        Ok(d);
    });
}

// All the runs use the same default instance, so `d` stays valid throughout and each run also
// shows that nothing is carried over from the one before.
TEST_F(Picker, PicksLimitsClearOkAndCancel) {
    Open(kTypeS);
    // "A" twice.
    auto& d = Run(10, [](dlgASCIITEXT& p) {
        ft::clickCell(p.MSHFgd, 2, 5);
        ft::clickCell(p.MSHFgd, 2, 5);
        EXPECT_EQ(p.txtResult.Text(), " A A");
        Ok(p);
    });
    EXPECT_TRUE(d.Ret);
    // The limit of 10 has been replaced by the number of picks.
    EXPECT_EQ(d.MaxRetCharNum, 2);
    EXPECT_EQ(Picked(), (Codes{0x41, 0x41}));
    EXPECT_EQ(s.PickedCodeNames[1], "A");
    EXPECT_EQ(s.PickedCodeNames[2], "");

    // A third pick over the limit of 2 warns and changes nothing.
    Run(2, [&](dlgASCIITEXT& p) {
        ft::clickCell(p.MSHFgd, 2, 5);
        ft::clickCell(p.MSHFgd, 3, 5);
        // Row 4, column 5 would be "C"; the refused click leaves both the text and the stored
        // codes at A and B.
        ft::clickCell(p.MSHFgd, 4, 5);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].request.prompt, "Too many Characters !!");
        EXPECT_EQ(services.messages[0].request.buttons, forms::mb::OKOnly);
        EXPECT_EQ(services.messages[0].request.icon, 0);
        EXPECT_EQ(services.messages[0].request.title, forms::AppTitle());
        EXPECT_EQ(p.txtResult.Text(), " A B");
        EXPECT_EQ(Picked(), (Codes{0x41, 0x42}));
        Ok(p);
    });
    EXPECT_EQ(d.MaxRetCharNum, 2);

    // Clear after three picks, two more picks, OK: only those two.
    Run(10, [](dlgASCIITEXT& p) {
        // Picks A, B and C, which Clear then has to remove from the codes as well as from the
        // text.
        for (int r : {2, 3, 4}) ft::clickCell(p.MSHFgd, r, 5);
        ft::click(p.cmdCodeIDPara(0));
        EXPECT_EQ(p.txtResult.Text(), "");
        // Row 12, column 2 is 16 + 11 = 0x1B, and row 1, column 3 is 2 * 16 = 0x20.
        ft::clickCell(p.MSHFgd, 12, 2);
        ft::clickCell(p.MSHFgd, 1, 3);
        Ok(p);
    });
    EXPECT_EQ(d.MaxRetCharNum, 2);
    EXPECT_EQ(Picked(), (Codes{0x1B, 0x20}));

    // Cancel voids the picks.
    Run(10, [](dlgASCIITEXT& p) {
        ft::clickCell(p.MSHFgd, 2, 5);
        ft::click(p.cmdCodeIDPara(2));
    });
    // Cancel is told from an empty OK by Ret alone, since both leave the codes at zero.
    EXPECT_FALSE(d.Ret);
    EXPECT_EQ(Picked(), Codes{});
    EXPECT_EQ(s.PickedCodeNames[0], "");

    // OK with nothing picked.
    Run(10, Ok);
    EXPECT_TRUE(d.Ret);
    EXPECT_EQ(d.MaxRetCharNum, 0);
    EXPECT_EQ(Picked(), Codes{});
    // Picking by itself does not mark the project as modified.
    EXPECT_EQ(s.PjtModified, 0);
}

// Clicks on the headings neither pick nor move the current cell, so A must not be added again.
TEST_F(Picker, APressOnAHeaderDisarmsAndKeysPickNothing) {
    Open(kTypeS);
    Run(10, [](dlgASCIITEXT& p) {
        ft::clickCell(p.MSHFgd, 2, 5);
        for (auto [r, c] : {std::pair{0, 5}, {2, 0}, {0, 0}}) {
            ft::clickCell(p.MSHFgd, r, c);
            EXPECT_EQ(p.MSHFgd.Row(), 2);
            EXPECT_EQ(p.MSHFgd.Col(), 5) << "the current cell is still A";
        }
        // Moves to "B" as the arrow keys would; reaching a cell without a click must not pick it.
        p.MSHFgd.userMoveTo(3, 5);
        EXPECT_EQ(p.txtResult.Text(), " A");
        Ok(p);
    });
    EXPECT_EQ(Picked(), (Codes{0x41}));
}

// The first function opens the page in the given language and applies the texts; the second
// collects each shown text with its section, key and default.
TEST_F(Picker, LanguageTextsOnlyThroughBindLanguage) {
    ExpectKeyedTexts(
        [&](const std::string& lng) {
            Open(kTypeS, 0, lng);
            auto& d = forms::instance<dlgASCIITEXT>();
            // Loading without showing is enough for the captions and needs no script.
            forms::Load(d);
            d.BindLanguage();
        },
        [&] {
            auto& d = forms::instance<dlgASCIITEXT>();
            std::vector<KeyedText> t = {
                {Shown{"caption", d.Caption()}, "Bar Code", "Form CodeID Parameter", "CodeID Parameter"},
                {CaptionOf(d.lblResult), "Bar Code", "Text CodeID Result", "Result Text  :"},
                {CaptionOf(d.cmdCodeIDPara(0)), "Bar Code", "Buttom CodeID Clear", "Clear"},
                {CaptionOf(d.cmdCodeIDPara(1)), "Bar Code", "Buttom CodeID OK", "OK"},
                {CaptionOf(d.cmdCodeIDPara(2)), "Bar Code", "Buttom CodeID Cancel", "Cancel"},
            };
            // The warning is read at every load.
            forms::Unload(d);
            // Unloading first makes the next Show load the dialog again and read the warning anew.
            // With a limit of 0 the very first click is one too many and brings the warning up.
            d.MaxRetCharNum = 0;
            services.messages.clear();
            services.onModal("dlgASCIITEXT", [](forms::Form& f) {
                auto& p = static_cast<dlgASCIITEXT&>(f);
                ft::clickCell(p.MSHFgd, 2, 5);
                ft::click(p.cmdCodeIDPara(2));
            });
            d.Show(forms::Modal);
            t.push_back({Shown{"warning", services.messages.at(0).request.prompt}, "Bar Code",
                         "Message CodeID Warnning", "Too many Characters !!"});
            return t;
        });
}

// ---- code list fields -------------------------------------------------------------------------

class CodeList : public Picker {
protected:
    // Opens the field properties dialog of line 1 (Text) through More and runs `script` in it.
    void InDialog(const std::function<void(dlgOtherProperties&)>& script) {
        // The script has to be registered before the click on More, because the dialog runs it
        // while it is open.
        services.onModal("dlgOtherProperties", [script](forms::Form& f) { script(static_cast<dlgOtherProperties&>(f)); });
        ft::focus(host->TreeView1); // the user comes back to the page
        ft::click(page->btnMore(0));
    }
    // The next picker showing picks the cells given, then OK (or Cancel when `ok` is false).
    void NextPick(std::vector<std::pair<int, int>> cells, bool ok = true) {
        // `cells` and `ok` are captured by value, since the script runs after this function has
        // returned.
        services.onModal("dlgASCIITEXT", [cells, ok](forms::Form& f) {
            auto& p = static_cast<dlgASCIITEXT&>(f);
            for (auto [r, c] : cells) ft::clickCell(p.MSHFgd, r, c);
            ft::click(p.cmdCodeIDPara(ok ? 1 : 2));
        });
    }
    // Copies the stored prefix of the first line of form 0 into an array that can be compared
    // whole.
    Codes Prefix() const {
        Codes c{};
        std::copy(std::begin(s.SX.Form[0].FieldProperties.Prefix[0]), std::end(s.SX.Form[0].FieldProperties.Prefix[0]),
                  c.begin());
        return c;
    }
    void SetUp() override {
        Open(kTypeS);
        StoreLine(0, FdtText);
    }
};

// The typed key serves to open the picker and must not end up in the box, whether the picker is
// confirmed or cancelled.
TEST_F(CodeList, ATypedKeyOpensThePickerAndLeavesNoTrace) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Empties the log of shown dialogs so that the list checked below covers this pass alone.
        services.modalForms.clear();
        NextPick({}, ok);
        InDialog([&](dlgOtherProperties& d) {
            ft::click(d.chkPrefix);
            ft::focus(d.txtPrefix);
            ft::type(d, "x");
            EXPECT_EQ(d.txtPrefix.Text().find('x'), std::string::npos);
            // OK with no picks gives one space for each of the ten unused codes; Cancel keeps the
            // loaded empty text.
            EXPECT_EQ(d.txtPrefix.Text(), ok ? std::string(10, ' ') : "");
            EXPECT_EQ(d.prefixField().Picked, ok);
            ft::click(d.CancelButton);
        });
        EXPECT_EQ(services.modalForms, (std::vector<std::string>{"dlgOtherProperties", "dlgASCIITEXT"}));
    }
}

// After a confirmed run the text is each picked name with a space before it, then one space for
// each unused code: two picks leave 8 spaces and one pick leaves 9. A freshly loaded list has no
// such padding, hence the plain " B".
TEST_F(CodeList, PickedListsAndWhatOkStores) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::pair<int, int>>> runs; // picker runs, each confirmed
        bool cancelLast;                                     // one more run, cancelled
        std::string text;
        Codes stored;
        int modified;
    };
    const Case cases[] = {
        // "Enter" (row 14, col 1) cannot be picked.
        {"ESC, Enter, SP", {{{12, 2}, {14, 1}, {1, 3}}}, false, " ESC SP" + std::string(8, ' '), Codes{0x1B, 0x20}, 1},
        {"nothing picked", {{}}, false, std::string(10, ' '), Codes{}, 1},
        {"a second run cancelled keeps the first", {{{2, 5}}}, true, " A" + std::string(9, ' '), Codes{0x41}, 1},
        {"cancel on a fresh load", {}, true, " B", Codes{0x42}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreLine(0, FdtText);
        auto& p = F().FieldProperties;
        // Starts each case with the flag off and "B" stored, so that the click on chkPrefix ticks
        // the box and enables the field.
        p.W_Prefix[0] = 0;
        std::fill(std::begin(p.Prefix[0]), std::end(p.Prefix[0]), 0);
        p.Prefix[0][0] = 0x42;
        InDialog([&](dlgOtherProperties& d) {
            EXPECT_EQ(d.txtPrefix.Text(), " B");
            ft::click(d.chkPrefix);
            for (const auto& run : c.runs) {
                NextPick(run);
                ft::click(d.txtPrefix);
            }
            if (c.cancelLast) {
                // The cancelled run clicks "B", which must not replace the "A" confirmed before
                // it.
                NextPick({{3, 5}}, false);
                ft::click(d.txtPrefix);
            }
            EXPECT_EQ(d.txtPrefix.Text(), c.text);
            ft::click(d.OKButton);
        });
        // The flag is stored in all the cases, even where the cancelled picker leaves the codes as
        // they were.
        EXPECT_EQ(p.W_Prefix[0], 1);
        EXPECT_EQ(Prefix(), c.stored);
        EXPECT_EQ(s.PjtModified, c.modified);
    }
}

} // namespace
