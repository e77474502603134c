// The function-key page driven as a user drives it: the mapping switch, the rows a form's branches
// lock, the lists across language bindings, the clamp on binding and the Tab hand-over to the tree.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "designer/pages/system/ucfunkey.h"
#include "designer/pages/tests/page_fixture.h"

namespace designer {
namespace {

namespace ft = forms::test;
using pagetest::CaptionOf;
using pagetest::EntryOf;
using pagetest::KeyedText;

// Exercises the function-key page on its own through clicks, list choices and Tab, and checks the
// record bytes behind it. Opening a project binds the page; a test that then changes the record
// must call BindValue again before the page takes it in. Three pieces of state are watched
// together: the startup block, the PjtModified mark and the list of used events, which tests clear
// just before the step they measure. Bytes are named by file offset: the key map is at 18632 to
// 18641 and the mapping switch at 18656.
constexpr int kStartupOffset = 18574; // file offset of the SXStartupBlock

class FunKeyPage : public pagetest::PageFixture<ucFunKey, PageId::ucFunKey> {
protected:
    // Turns a file offset into a place in the startup block: 18632 - 18574 = byte 58. There is no
    // range check, so offsets below 18574 must not be passed.
    std::uint8_t& Byte(int offset) { return reinterpret_cast<std::uint8_t*>(&s.SX.Startup)[offset - kStartupOffset]; }
    // Reads all ten map entries, although the page has rows for only the first seven; the last
    // three show whether the page leaves the rest alone.
    std::vector<std::uint8_t> Map() {
        std::vector<std::uint8_t> v;
        for (int o = 18632; o <= 18641; ++o) v.push_back(Byte(o));
        return v;
    }
    // Also checks that each label is enabled or disabled together with its list. A mismatch is
    // reported with its row, and the remaining rows are still collected.
    std::vector<bool> RowsEnabled() {
        std::vector<bool> v;
        for (int i = 0; i < ucFunKey::kRows; ++i) {
            EXPECT_EQ(page->lblFunkey(i).Enabled(), page->cmbFunkey(i).Enabled()) << "row " << i;
            v.push_back(page->cmbFunkey(i).Enabled());
        }
        return v;
    }
    std::vector<int> Shown() {
        std::vector<int> v;
        for (int i = 0; i < ucFunKey::kRows; ++i) v.push_back(page->cmbFunkey(i).ListIndex());
        return v;
    }
};

TEST_F(FunKeyPage, NewProjectShowsTheMappingOffAndNil) {
    for (const char* type : {kTypeS, kTypeR}) {
        SCOPED_TRACE(type);
        // Cleared on each pass, so the single kFalse expected below is the one raised by this
        // opening.
        usedEvents.clear();
        Open(type);
        EXPECT_EQ(page->chkFunkey.Value(), 0);
        EXPECT_EQ(RowsEnabled(), std::vector<bool>(7, false));
        EXPECT_EQ(Shown(), std::vector<int>(7, 0));
        EXPECT_EQ(page->cmbFunkey(3).Text(), "Nil");
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
        EXPECT_EQ(s.PjtModified, 0);
    }
}

TEST_F(FunKeyPage, TheMappingSwitchAndTheFormsBranches) {
    struct Case {
        const char* name;
        // The key is zero-based: 1 means FN+2, which locks the second row.
        int form, key, target;           // a form's FN branch set before binding (key -1: none)
        std::vector<bool> enabledWhenOn;
    };
    const std::vector<bool> all(7, true);
    // A case holds only one key, so the FN+4 branch of the last case is added in the loop, both to
    // the record and to the expected rows. Its vector here lists just the FN+1 lock.
    const Case cases[] = {
        {"no branch", 0, -1, 0, all},
        {"form 1 branches on FN+2", 0, 1, 3, {true, false, true, true, true, true, true}},
        {"form 10 branches on FN+1 and FN+4", 9, 0, 2, {false, true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kTypeS);
        Byte(18633) = 5; // FN+2 keeps its function whatever happens to its row
        // These three entries, 18639 to 18641, have no row on the page; they must come through
        // both clicks unchanged.
        Byte(18639) = 7;
        Byte(18640) = 8;
        Byte(18641) = 9;
        // The test on the key keeps -1 from being used as an array index.
        if (c.key >= 0) s.SX.Form[c.form].FNBranch[c.key] = std::uint8_t(c.target);
        if (c.form == 9) s.SX.Form[9].FNBranch[3] = 1;
        std::vector<bool> expected = c.enabledWhenOn;
        if (c.form == 9) expected[3] = false;
        // The project was bound before the branches were written, so it is bound again to make the
        // page read them.
        page->BindValue();
        usedEvents.clear();

        ft::click(page->chkFunkey);
        EXPECT_EQ(Byte(18656), 1);
        EXPECT_EQ(s.PjtModified, 1);
        EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});
        // Switching the mapping on enables every row except those whose key a form branches on;
        // the locked FN+2 row keeps its stored 5.
        EXPECT_EQ(RowsEnabled(), expected);
        EXPECT_EQ(Byte(18633), 5);

        ft::click(page->chkFunkey);
        EXPECT_EQ(Byte(18656), 0);
        EXPECT_EQ(RowsEnabled(), std::vector<bool>(7, false));
        // Switching off is an edit as well, so it raises a second kTrue and not kFalse.
        EXPECT_EQ(usedEvents, (std::vector<std::int16_t>{kTrue, kTrue}));
        EXPECT_EQ(Map(), (std::vector<std::uint8_t>{0, 5, 0, 0, 0, 0, 0, 7, 8, 9}));
    }
}

TEST_F(FunKeyPage, ChoosingAFunctionStoresOnlyAChange) {
    Open(kTypeS);
    Byte(18639) = 70; // entries 7 to 9 are never touched, not even clamped
    // The rows are disabled while the mapping is off, so it is switched on before a function is
    // chosen. The two lines after it drop the traces of this click.
    ft::click(page->chkFunkey);
    usedEvents.clear();
    s.PjtModified = 0;
    ft::focus(page->cmbFunkey(6));
    ft::choose(page->cmbFunkey(6), 18);
    EXPECT_EQ(page->cmbFunkey(6).Text(), "View Settings");
    // Row index 6 is stored at 18632 + 6 = 18638, and the list index is the stored value.
    EXPECT_EQ(Byte(18638), 18);
    EXPECT_EQ(s.PjtModified, 1);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue});
    ft::choose(page->cmbFunkey(6), 18);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kTrue}) << "the same choice stores nothing";
    page->BindValue();
    EXPECT_EQ(Byte(18639), 70);
}

TEST_F(FunKeyPage, AnEntryAbove18BecomesViewSettingsWithoutMarkingTheProject) {
    Open(kTypeS);
    Byte(18632) = 25;
    Byte(18656) = 2; // a switch byte above 1 shows ticked and stays as it is
    usedEvents.clear();
    page->BindValue();
    EXPECT_EQ(page->cmbFunkey(0).Text(), "View Settings");
    // Binding writes the limit back into the record: 25 becomes 18, the last list index. This
    // correction is not a user's edit, so PjtModified stays 0 and the only event is the kFalse of
    // binding.
    EXPECT_EQ(Byte(18632), 18);
    EXPECT_EQ(page->chkFunkey.Value(), 1);
    EXPECT_EQ(Byte(18656), 2);
    EXPECT_EQ(RowsEnabled(), std::vector<bool>(7, true));
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_EQ(usedEvents, std::vector<std::int16_t>{kFalse});
}

TEST_F(FunKeyPage, LanguageBindingsKeepNineteenEntriesAndTheSelection) {
    Open(kTypeS);
    ft::click(page->chkFunkey);
    ft::focus(page->cmbFunkey(2));
    ft::choose(page->cmbFunkey(2), 4);
    usedEvents.clear();
    // Runs several times because refilling must replace the entries: appending would give 38 after
    // the first run instead of 19.
    for (int run = 0; run < 3; ++run) {
        page->BindLanguage();
        for (int i = 0; i < ucFunKey::kRows; ++i) EXPECT_EQ(page->cmbFunkey(i).ListCount(), 19) << i;
        EXPECT_EQ(page->cmbFunkey(2).ListIndex(), 4);
    }
    // Restoring the selection after the refill must not pass for a user's choice, or changing the
    // language would mark the settings as used.
    EXPECT_TRUE(usedEvents.empty());
    EXPECT_EQ(Byte(18634), 4);
}

TEST_F(FunKeyPage, TabFromTheLastReachableControlGoesToTheTree) {
    Open(kTypeS);
    // Mapping off: the check box is the last control.
    for (bool shift : {false, true}) {
        ft::focus(page->chkFunkey);
        // Shift+Tab leads to the tree as well, so both directions are tried from the same control.
        ft::tab(Win(), shift);
        EXPECT_EQ(Focused(), &host->TreeView1) << "shift " << shift;
    }
    // With the mapping on and no form branching, FN+7 is the last enabled row and takes over the
    // hand-over from the check box.
    ft::click(page->chkFunkey);
    for (bool shift : {false, true}) {
        ft::focus(page->cmbFunkey(6));
        ft::tab(Win(), shift);
        EXPECT_EQ(Focused(), &host->TreeView1) << "shift " << shift;
    }
    // Within the page Tab walks down the rows; a click away from FN+7 stays on the page.
    ft::focus(page->cmbFunkey(2));
    ft::tab(Win());
    EXPECT_EQ(Focused(), &page->cmbFunkey(3));
    ft::focus(page->cmbFunkey(6));
    // Only Tab hands the focus to the tree; losing it through a click must leave it on the control
    // that was clicked.
    ft::click(page->cmbFunkey(1));
    EXPECT_EQ(Focused(), &page->cmbFunkey(1));
}

TEST_F(FunKeyPage, LanguageTexts) {
    // The order is the stored code: index 0 is Nil and 18 is View Settings, so moving an entry
    // would change the meaning of saved maps.
    const char* const defaults[19] = {"Nil",           "Run Program",    "Utilities",      "Transfer Files",
                                      "Browse Records", "Clear Records", "Reader Test",    "Settings",
                                      "Get Program",   "Send Data",      "Get Lookup",     "Upload Method",
                                      "Download Method", "Transmit Speed", "Backlight",    "Data Deletion",
                                      "Record Prompts", "Set Date/Time", "View Settings"};
    // The first lambda opens the page in a given language; the second lists what to compare: one
    // check box and seven rows of a label and 19 entries, 1 + 7 * 20 = 141 texts.
    pagetest::ExpectKeyedTexts([this](const std::string& lng) { Open(kTypeS, 0, lng); },
                               [&] {
                                   std::vector<KeyedText> t{{CaptionOf(page->chkFunkey), "Settings", "Check FunKey",
                                                             "Enable Function Key Mappings"}};
                                   for (int i = 0; i < 7; ++i) {
                                       // The number carries a leading blank, which the label key
                                       // needs: "Label FunKey Item 1". The default text therefore
                                       // has two blanks after "Function" and one after "FN+":
                                       // "Function  1 (FN+ 1) :".
                                       const std::string n = " " + std::to_string(i + 1);
                                       t.push_back({CaptionOf(page->lblFunkey(i)), "Settings", "Label FunKey Item" + n,
                                                    "Function " + n + " (FN+" + n + ") :"});
                                       // All seven lists share the same 19 keys, and these have no
                                       // blank before the number: entry 0 is "ComboBox FunKey
                                       // Item1".
                                       for (int k = 0; k < 19; ++k)
                                           t.push_back({EntryOf(page->cmbFunkey(i), k), "Settings",
                                                        "ComboBox FunKey Item" + std::to_string(k + 1), defaults[k]});
                                   }
                                   return t;
                               });
}

} // namespace
} // namespace designer
