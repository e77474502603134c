// The whole hand-over of a wireless project built on the real pages: the window's database
// manager and download commands run the menu, lookup and form checks and the test of form 1's
// count, and hand a private copy to the stand-in programs in Communication/.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "designer/pages/wireless/tests/hosted_wireless.h"
#include "designer/pages/wireless/ucwform.h"
#include "designer/pages/wireless/ucwlookup.h"
#include "designer/pages/wireless/ucwmenu.h"
#include "platform/forms/test.h"
#include "tests/peers/template_acceptance.h"
#include "tests/support/Files.h"

namespace designer::wireless_tests {
namespace {

// Each case builds a project by driving the pages, chooses a window command and reads what the
// started program recorded. The helpers are public because the lambdas of the case table hold only
// a HandOver&.
class HandOver : public HostedWirelessPage<ucWMenu, PageId::ucWMenu> {
public:
    DesignerState& St() { return s; }
    frmQuornwork& Window() { return *win; }
    void Node(const std::string& key) { ChooseNode(key); }
    std::filesystem::path Records() { return tmp / "record"; }
    void StartProject(const char* type = kTypeSWlan) {
        // The old window goes first, before the folders it may use are cleared. The recorded runs
        // are then deleted, so that each case counts from zero, and the programs are installed
        // before the new window starts.
        win.reset();
        std::filesystem::remove_all(Records());
        InstallStandInProgram(tmp / "program", Records(), "DataLoomcraft");
        InstallStandInProgram(tmp / "program", Records(), "Vantry");
        Start(type);
    }
    // The program adds one line for each run, so the newlines are the runs. A program that never
    // started leaves no such file, and the refused cases rely on 0 then.
    int Runs(const std::string& name) {
        const std::string text = corvane::test::readText(Records() / (name + ".runs"));
        return int(std::count(text.begin(), text.end(), '\n'));
    }
    // Each run overwrites the copy, so this is the file of the latest run.
    std::string Copy(const std::string& name) { return corvane::test::readText(Records() / (name + ".copy")); }
    std::string RecordBytes() { return std::string(reinterpret_cast<const char*>(&s.W), sizeof s.W); }

    // The pages, as a user drives them.
    ucWMenu& Menu() { return dynamic_cast<ucWMenu&>(win->page(PageId::ucWMenu)); }
    // The cast to a reference throws if the slot holds another page, so a wrongly set up window
    // fails here and not later.
    ucWLookup& Lookup() { return dynamic_cast<ucWLookup&>(win->page(PageId::ucWLookup)); }
    ucWForm& Form() { return dynamic_cast<ucWForm&>(win->page(PageId::ucWForm)); }

    // The items go to rows 1, 2 and so on. An empty string leaves its row untouched but still
    // counts it: {"A", "", "C"} fills rows 1 and 3.
    void MenuItems(const std::vector<std::string>& items) {
        ChooseNode("M");
        int row = 1;
        for (const std::string& item : items) {
            if (!item.empty()) {
                ft::clickCell(Menu().MSHFgd, row, 2);
                ft::type(*win, item);
                ft::clickCell(Menu().MSHFgd, row, 3);
                ft::choose(Menu().cmbGoto, 1);
            }
            ++row;
        }
        // Moving the focus to the tree leaves the cell being edited, so its text is stored before
        // the next step.
        ft::focus(win->TreeView1);
    }
    // The table is zero-based but the tree node is not: Table(0) opens "Lookup1".
    void Table(int t, const std::vector<std::string>& names) {
        ChooseNode("Lookup" + std::to_string(t + 1));
        // Empty names count as well, so {"Code", ""} makes a table of two fields whose second has
        // no name.
        Type(Lookup().txtNumber, std::to_string(names.size()));
        int row = 1;
        for (const std::string& name : names) {
            if (!name.empty()) {
                ft::clickCell(Lookup().MSHFgd, row, 2);
                ft::type(*win, name);
            }
            ++row;
        }
        ft::focus(win->TreeView1);
    }
    // The type is used directly as the index in the data type list, so the list order must match
    // the Wdt values.
    struct Line {
        int row, type;
        std::string prompt;
        int lookup; // list index, -1: none chosen
    };
    // The form is counted from 1 and the table from 0. A table of 3 clicks no table button, which
    // leaves the form without a table.
    void FormLines(int form, int table, const std::vector<Line>& lines, bool large = false) {
        ChooseNode("Form" + std::to_string(form));
        ucWForm& p = Form();
        if (table < 3) ft::click(p.opLookup(table));
        for (const Line& l : lines) {
            ft::clickCell(p.MSHFgd, l.row, 2);
            ft::choose(p.cmbData, l.type);
            if (!l.prompt.empty()) {
                ft::clickCell(p.MSHFgd, l.row, 3);
                ft::type(*win, l.prompt);
            }
            if (l.lookup >= 0) {
                ft::clickCell(p.MSHFgd, l.row, 7);
                ft::choose(p.cmbLookup, l.lookup);
            }
        }
        if (large) ft::click(p.opFont(1));
        ft::focus(win->TreeView1);
    }
};

TEST_F(HandOver, ProjectsBuiltOnThePages) {
    const std::string notSet = "DataLoomcraft can't open when the form properties doesn't yet set.";
    struct Case {
        const char* what;
        std::function<void(HandOver&)> build;
        std::string message; // "": accepted
        std::function<void(HandOver&, const std::string& copy)> check;
    };
    const Case cases[] = {
        {"menu with a gap and a table, a form ending in Pause",
         [](HandOver& t) {
             // Row 3 is the gap: only the two items before it count, and "Lost" in row 4 must be
             // cleared.
             t.MenuItems({"Orders", "Stock", "", "Lost"});
             t.Table(0, {"Code", "Name"});
             t.FormLines(1, 0, {{1, WdtText, "Item", 1}, {2, WdtLookup, "Name", 2}, {3, WdtPause, "Go", -1}});
         },
         "",
         [](HandOver&, const std::string& copy) {
             EXPECT_EQ(std::uint8_t(copy[256]), 2) << "the item count";
             // Captions take 21 bytes each from byte 60, so item 4 starts at 60 + 3 * 21 = 123.
             EXPECT_EQ(copy.substr(60 + 63, 21), std::string(21, '\0')) << "item 4 cleared after the gap";
             EXPECT_EQ(std::uint8_t(copy[258 + 565]), 3) << "the Pause line counts";
         }},
        {"an unnamed field of table 2",
         [](HandOver& t) {
             t.MenuItems({"A", "", "C"});
             t.Table(1, {"Code", ""});
             // The form itself is complete and uses no table, so the refusal can only come from
             // table 2.
             t.FormLines(1, 3, {{1, WdtText, "Item", -1}});
         },
         "Tbl2 was setted incompletely at Field2.\r\nDownload Program or DataLoomcraft can't open.",
         [](HandOver& t, const std::string&) {
             // No program ran, so there is no copy to look at; the check reads the live record
             // instead.
             EXPECT_EQ(t.St().W.Startup.Number_of_Items, 1) << "the menu was tidied before the refusal";
             EXPECT_EQ(t.St().W.Startup.Item_Caption[2].text(), "");
         }},
        {"a Text line without its lookup field",
         [](HandOver& t) {
             t.Table(0, {"Code"});
             t.FormLines(1, 0, {{1, WdtText, "Item", -1}});
         },
         "Form1 was setted incompletely at Line1.\r\nDownload Program or DataLoomcraft can't open.", nullptr},
        {"large font, data only in lines 5-8 of form 2, form 1 plain",
         [](HandOver& t) {
             t.FormLines(1, 3, {{1, WdtBoolean, "Ok?", -1}});
             t.FormLines(2, 3, {{5, WdtText, "Late", -1}}, true);
         },
         "",
         [](HandOver&, const std::string& copy) {
             EXPECT_EQ(std::uint8_t(copy[258 + 565]), 1);
             EXPECT_EQ(std::uint8_t(copy[258 + 567 + 565]), 0) << "form 2 no longer in use";
             EXPECT_EQ(std::uint8_t(copy[258 + 567 + 12 + 4]), 0);
         }},
        {"a minimum length still being typed",
         [](HandOver& t) {
             t.FormLines(1, 3, {{1, WdtInteger, "Qty", -1}});
             // FormLines has moved the focus away, so the page is chosen again. This time the cell
             // stays in edit, and the command itself must take over the 4.
             t.Node("Form1");
             ft::clickCell(t.Form().MSHFgd, 1, 5);
             ft::type(t.Window(), "4");
         },
         "",
         [](HandOver&, const std::string& copy) { EXPECT_EQ(std::uint8_t(copy[258 + 196]), 4); }},
        {"form 1 unused while form 2 is used",
         [](HandOver& t) { t.FormLines(2, 3, {{1, WdtText, "Item", -1}}); },
         notSet, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartProject();
        // A value out of range serves as a marker: 1 afterwards shows that the option step ran, 9
        // that the command stopped before it.
        s.W.Options.OptionA = 9;
        c.build(*this);
        // Messages from building the project are dropped, so the ones found below belong to the
        // command.
        services.messages.clear();
        win->menuRFDBMan.userChoose();
        if (c.message.empty()) {
            EXPECT_TRUE(services.messages.empty()) << LastMessage();
            ASSERT_EQ(Runs("DataLoomcraft"), 1);
            const std::string copy = Copy("DataLoomcraft");
            // Asserted before the bytes are read, since the offsets below are only valid in a full
            // record.
            ASSERT_EQ(copy.size(), kWRecordSize);
            EXPECT_EQ(copy, RecordBytes()) << "the copy holds the tidied record";
            EXPECT_EQ(std::uint8_t(copy[4781]), 1) << "the option bytes forced into range";
            // A second opinion on the copy, worked out from its bytes alone and not from the
            // pages' own checks.
            const peers::TemplateVerdict v = peers::CheckTemplate(copy);
            EXPECT_TRUE(v.accepted) << v.reason;
            if (c.check) c.check(*this, copy);
        } else {
            EXPECT_EQ(LastMessage(), c.message);
            EXPECT_EQ(Runs("DataLoomcraft"), 0) << "nothing started";
            // A refusing check leaves the option bytes; the test of form 1's count comes after them.
            EXPECT_EQ(s.W.Options.OptionA, c.message == notSet ? 1 : 9);
            if (c.check) c.check(*this, "");
        }
    }
}

TEST_F(HandOver, DownloadCommandHandsOverTheSameCopy) {
    StartProject(kTypeRWlan);
    MenuItems({"Run"});
    FormLines(1, 3, {{1, WdtText, "  Item", -1}});
    win->menuDwPrg.userChoose();
    ASSERT_EQ(Runs("Vantry"), 1);
    const std::string copy = Copy("Vantry");
    ASSERT_EQ(copy.size(), kWRecordSize);
    // The field of 21 bytes holds the four letters without the leading blanks, then 15 NULs, and
    // two spaces in its last bytes.
    EXPECT_EQ(copy.substr(258 + 20, 21), "Item" + std::string(15, '\0') + "  ") << "the prompt trimmed";
    EXPECT_TRUE(peers::CheckTemplate(copy).accepted);
}

} // namespace
} // namespace designer::wireless_tests
