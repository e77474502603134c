// The emulation page and the function-key dialog of both editions, on the sheet that the main
// window's Configure command opens.
#include <gtest/gtest.h>

#include <memory>

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/core/keymap.h"
#include "emucfg/ui/documentcommands.h"
#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/pages/emulation.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;
using PageScript = std::function<void(forms::Form& sheet, forms::UserControl& page)>;

// Each test calls start once, prepares the state where needed, drives the page through onPage and
// then checks what the state holds. services answers the dialogs and file prompts and records
// messages and beeps, so a handler must be registered before the action that opens its dialog.
class EmulationPage : public testing::Test {
protected:
    // ScopedState comes first because the window works on the state it installs. A second call in
    // one test would construct the new state while the old one still lives, since make_unique runs
    // before the assignment lets go of the old object.
    void start(const Edition& e, int model) {
        state_ = std::make_unique<ScopedState>(e);
        window_ = std::make_unique<MainWindow>();
        forms::Load(*window_);
        forms::test::choose(window_->modelCombo(), model);
    }
    // The window goes before the state it works on, and resetInstances runs after both are gone.
    void TearDown() override {
        window_.reset();
        state_.reset();
        forms::resetInstances();
    }
    // Opens the sheet by Configure, goes to the emulation page, runs the script, then OK.
    void onPage(const PageScript& script, bool ok = true) {
        // The handler runs inside userChoose below, while the sheet is modal, so the arguments
        // captured by reference are still alive.
        services.onModal("Settings", [&](forms::Form& sheet) {
            sheet.get<forms::TabControl>("tab1").userChooseTab(3);
            auto& page = sheet.get<forms::UserControl>("EMULATION_DLG");
            script(sheet, page);
            forms::test::click(sheet.get<forms::CommandButton>(ok ? "button1" : "button2"));
        });
        window_->menuItem(kCmdConfigure).userChoose();
        // If no dialog opened, the script did not run and its expectations were not checked. A
        // failing ASSERT leaves onPage only; the calling test goes on.
        ASSERT_FALSE(services.modalForms.empty());
    }
    template <class T> static T& c(forms::UserControl& page, const std::string& name) { return page.get<T>(name); }
    // Rows count from 0: row 0 is button501 and row 30 is button531. rowText does the same from
    // label101, so row 12 is label113.
    static forms::CommandButton& row(forms::UserControl& page, int r) { return c<forms::CommandButton>(page, "button" + std::to_string(501 + r)); }
    static std::string rowText(forms::UserControl& page, int r) { return c<forms::Label>(page, "label" + std::to_string(101 + r)).Caption(); }
    // The text replaces what the box held, so "07" arrives as one entry and not behind the old
    // number.
    static void typeInto(forms::Form& sheet, forms::TextBox& edit, const std::string& text) {
        forms::test::focus(edit);
        edit.userSetText(text);
        (void)sheet;
    }

    ScriptedServices services;
    corvane::test::TempDir dir;
    std::unique_ptr<ScopedState> state_;
    std::unique_ptr<MainWindow> window_;
};

// Follows one special key from the combo to its row, then tries to give the same key a second use.
// The second half repeats the row check on model 2, where more rows are on.
TEST_F(EmulationPage, RowsOfModelOneAndSpecialSlots) {
    start(Tn5250Edition(), 1);
    onPage([&](forms::Form&, forms::UserControl& page) {
        // Twelve rows are on for model 1: 0 to 9, 26 and 27. Streaming r names the row that fails.
        for (int r = 0; r < kKeyRows; ++r) {
            const bool has = r < 10 || r == 26 || r == 27; // FN+0..FN+9, Up, Down
            EXPECT_EQ(row(page, r).Enabled(), has) << r;
        }
        EXPECT_EQ(row(page, 10).Caption(), "FN+D");
        // Compared with its padding: three blanks follow the word.
        EXPECT_EQ(row(page, 26).Caption(), "Up   ");
        EXPECT_EQ(rowText(page, 3), "PF3");
        // FN+2 as Halverdun key: its row names the function and its button goes off.
        forms::test::choose(c<forms::ComboBox>(page, "combo403"), 2);
        EXPECT_EQ(rowText(page, 2), "Halverdun Key");
        EXPECT_FALSE(row(page, 2).Enabled());
        // The same key as message key is refused, and the combo goes back.
        auto& combo405 = c<forms::ComboBox>(page, "combo405");
        forms::test::choose(combo405, 2);
        // The refused choice falls back to index 0. Index 3 is not taken yet and goes through,
        // which is why exactly one message is expected below.
        EXPECT_EQ(combo405.ListIndex(), 0);
        forms::test::choose(combo405, 3);
    });
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].request.prompt, "The function key is defined already !! ");
    EXPECT_EQ(services.messages[0].request.title, "Function Key Mapping");
    EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
    EXPECT_EQ(State().byte(Field::ViewScrollKey), 2);
    EXPECT_EQ(State().byte(Field::MessageFunctionKey), 3);
    // A choice is stored in two places: the field holds the slot number 3, and slot 3 itself holds
    // function 205.
    EXPECT_EQ(SlotFunction(State(), 3), 205);
    EXPECT_TRUE(State().DocumentChanged);
    // On model 2 the reserved slot's button stays off too.
    forms::test::choose(window_->modelCombo(), 2);
    // Set straight in the state while no sheet is open, so the page has to pick up the reservation
    // when it is filled.
    AssignSpecialKey(State(), kViewScrollKeyFunction, 4);
    onPage([&](forms::Form&, forms::UserControl& page) {
        EXPECT_FALSE(row(page, 4).Enabled());
        // The same row was off on model 1.
        EXPECT_TRUE(row(page, 10).Enabled());
        EXPECT_TRUE(row(page, 28).Enabled()); // Left
        EXPECT_FALSE(row(page, 30).Enabled()); // Home
    });
}

// Choosing a language also sets the font and both step numbers: index 3 gives the large font with
// 14 and 3, index 5 the small one with 19 and 7. Clicking the large font by hand brings 14 back.
// Typed numbers are then checked for clamping and refusal.
TEST_F(EmulationPage, LanguageFontStepsAndNumbers) {
    start(Tn5250Edition(), 1);
    onPage([&](forms::Form& sheet, forms::UserControl& page) {
        auto& language = c<forms::ComboBox>(page, "combo401");
        auto& large = c<forms::OptionButton>(page, "radio602");
        auto& small = c<forms::OptionButton>(page, "radio601");
        auto& h = c<forms::TextBox>(page, "edit202");
        auto& v = c<forms::TextBox>(page, "edit203");
        forms::test::choose(language, 3); // Korean
        EXPECT_TRUE(large.Value());
        EXPECT_EQ(h.Text(), "14");
        EXPECT_EQ(v.Text(), "3");
        forms::test::choose(language, 5); // Greek
        EXPECT_TRUE(small.Value());
        EXPECT_EQ(h.Text(), "19");
        EXPECT_EQ(v.Text(), "7");
        forms::test::click(large);
        EXPECT_EQ(h.Text(), "14");
        // What is not a digit is refused with a beep and the number stays.
        struct Entry {
            const char* edit;
            const char* typed;
            const char* shown;
            // Entries that expect no beep leave this out.
            int beeps = 0;
        } entries[] = {
            // An emptied box, or a first 0 below the minimum, waits for the next digit.
            {"edit206", "100", "79"}, {"edit207", "30", "24"},   {"edit202", "0", "0"},  {"edit202", "x", "0", 1},
            {"edit202", "", ""},      {"edit203", "300", "255"}, {"edit203", "07", "7"}, {"edit204", "300", "255"},
            {"edit204", "abc", "255", 1}, {"edit204", "", ""},
        };
        // The order of the entries matters, because a refused one shows what the entry before it
        // left: "x" in edit202 shows the 0 typed just before, and "abc" in edit204 shows the 255
        // that 300 was cut to.
        for (const Entry& e : entries) {
            auto& edit = c<forms::TextBox>(page, e.edit);
            // The counter runs on through the whole test, so the difference gives the beeps of
            // this entry alone.
            const int beeps = services.beeps;
            typeInto(sheet, edit, e.typed);
            EXPECT_EQ(edit.Text(), e.shown) << e.edit << " " << e.typed;
            EXPECT_EQ(services.beeps - beeps, e.beeps) << e.edit << " " << e.typed;
        }
        // edit206 still holds 79 and edit204 is empty at this point; these last entries are the
        // ones the state must end up with.
        typeInto(sheet, c<forms::TextBox>(page, "edit206"), "12");
        typeInto(sheet, c<forms::TextBox>(page, "edit204"), "42");
        typeInto(sheet, c<forms::TextBox>(page, "edit205"), "SIGN OFF");
    });
    const ConfiguratorState& s = State();
    EXPECT_EQ(s.byte(Field::EmulationType), 5);
    EXPECT_EQ(s.byte(Field::FontSize), 1);
    // edit202 was left empty, yet the state holds 1. edit203 was cut to 255 and then given "07",
    // hence the 7 on the next line.
    EXPECT_EQ(s.byte(Field::HorizontalSteps), 1);
    EXPECT_EQ(s.byte(Field::VerticalSteps), 7);
    EXPECT_EQ(s.byte(Field::ViewOrgX), 12);
    // 30 was cut to 24 on entry, and the cut value is what gets stored.
    EXPECT_EQ(s.byte(Field::ViewOrgY), 24);
    EXPECT_EQ(s.byte(Field::MessageTimeOut), 42);
    EXPECT_EQ(s.text(Field::ExcludeString), "SIGN OFF");
}

// The two boxes act as a pair in this edition: a click on either one flips the other. The clicks
// run lock on, lock off, tracking off, so the test ends with tracking 0 and lock 1.
TEST_F(EmulationPage, CursorTrackingAndLockScreenExcludeEachOther) {
    start(Tn5250Edition(), 1);
    onPage([&](forms::Form&, forms::UserControl& page) {
        auto& tracking = c<forms::CheckBox>(page, "check301");
        auto& lock = c<forms::CheckBox>(page, "check305");
        EXPECT_FALSE(c<forms::CheckBox>(page, "check303").Visible());
        EXPECT_EQ(tracking.Value(), 1);
        EXPECT_EQ(lock.Value(), 0);
        forms::test::click(lock);
        EXPECT_EQ(tracking.Value(), 0);
        // Read before OK is pressed: the click itself has already written the state.
        EXPECT_EQ(State().byte(Field::CursorTracking), 0);
        EXPECT_EQ(State().byte(Field::EmulationOption3), 1);
        forms::test::click(lock); // unticking Lock Screen ticks Cursor Tracking
        EXPECT_EQ(tracking.Value(), 1);
        forms::test::click(tracking);
        EXPECT_EQ(lock.Value(), 1);
        forms::test::click(c<forms::OptionButton>(page, "radio614"));
    });
    EXPECT_EQ(State().byte(Field::CursorTracking), 0);
    EXPECT_EQ(State().byte(Field::EmulationOption3), 1);
    EXPECT_EQ(State().byte(Field::FieldLengthIfExceed), 2);
}

// Goes through the dialog twice for row 4, first leaving by Cancel and then by OK, and afterwards
// sends the result through a file. The first pass must leave the slots and the host code table as
// they were.
TEST_F(EmulationPage, FunctionKeyDialogOkAndCancel) {
    start(Tn5250Edition(), 1);
    const auto tableBefore = State().HostKeyCodeTable;
    // field gives access to the live bytes, so they are copied into a vector; otherwise the later
    // comparison would hold the state against itself.
    const auto keyMap = [] {
        auto a = State().field(Field::KeyAssignments), c = State().field(Field::KeyHostCodes);
        std::vector<std::uint8_t> v(a.begin(), a.end());
        v.insert(v.end(), c.begin(), c.end());
        return v;
    };
    const auto keyMapBefore = keyMap();
    onPage([&](forms::Form&, forms::UserControl& page) {
        // Dialogs nest here: the row button opens this one, and its code box opens the grid. Each
        // handler is registered just before the click that needs it.
        services.onModal("FUNCTIONKEYDLG", [&](forms::Form& d) {
            EXPECT_EQ(d.Caption(), "Function Key Mapping");
            EXPECT_EQ(d.get<forms::Label>("label101").Caption(), "FN+4");
            auto& code = d.get<GridTextBox>("edit201");
            EXPECT_TRUE(code.Enabled());
            forms::test::choose(d.get<forms::ComboBox>("combo401"), 1);
            forms::test::choose(d.get<forms::ComboBox>("combo402"), 0);
            EXPECT_FALSE(code.Enabled()); // no host key: no code
            // A host key must be chosen again to enable the code box before it is clicked.
            forms::test::choose(d.get<forms::ComboBox>("combo402"), 3);
            services.onModal("GRIDDLG", [](forms::Form& g) {
                forms::test::click(g.get<forms::CommandButton>("button501"));
                // The byte is (second number - 1) * 16 + (first number - 1): 12 and 2 give 16 + 11
                // = 0x1B, and 2 and 5 in the second pass give 64 + 1 = 0x41.
                forms::test::clickCell(g.get<forms::FlexGrid>("grid101"), 12, 2); // 0x1B
                forms::test::click(g.get<forms::CommandButton>("button1"));
            });
            forms::test::click(code);
            // The grid was accepted with its own button1, but cancelling the outer dialog must
            // drop that code too.
            forms::test::click(d.get<forms::CommandButton>("button2"));
        });
        forms::test::click(row(page, 4));
        EXPECT_EQ(rowText(page, 4), "PF4");
    });
    EXPECT_EQ(keyMap(), keyMapBefore);
    EXPECT_EQ(State().HostKeyCodeTable, tableBefore);

    onPage([&](forms::Form&, forms::UserControl& page) {
        services.onModal("FUNCTIONKEYDLG", [&](forms::Form& d) {
            forms::test::choose(d.get<forms::ComboBox>("combo401"), 1);
            forms::test::choose(d.get<forms::ComboBox>("combo402"), 3);
            services.onModal("GRIDDLG", [](forms::Form& g) {
                forms::test::click(g.get<forms::CommandButton>("button501"));
                forms::test::clickCell(g.get<forms::FlexGrid>("grid101"), 12, 2); // 0x1B
                forms::test::clickCell(g.get<forms::FlexGrid>("grid101"), 2, 5);  // 0x41
                forms::test::click(g.get<forms::CommandButton>("button1"));
            });
            forms::test::click(d.get<GridTextBox>("edit201"));
            // Each code is followed by a blank, so the text ends in one.
            EXPECT_EQ(d.get<GridTextBox>("edit201").Text(), "ESC A ");
            forms::test::click(d.get<forms::CommandButton>("button1"));
        });
        forms::test::click(row(page, 4));
        EXPECT_EQ(rowText(page, 4), "Shift + PF3");
    });
    const HostKeyCode expected{0x1B, 0x41, 0, 0, 0};
    // The code lands in two places: slot 4, for row 4, and the table entry at 1 and 3, the two
    // list indexes chosen in the dialog. The bytes after the two codes stay 0.
    EXPECT_EQ(SlotHostCode(State(), 4), expected);
    EXPECT_EQ(HostKeyEntry(State(), 1, 3), expected);

    // Saved and opened again, the code comes back into the slot and the working table.
    const std::string path = (dir / "keys.TVN").string();
    // The answer is given before the command, because the file prompt comes up while the command
    // runs.
    services.answerFile(path);
    window_->menuItem(kCmdSaveAs).userChoose();
    // Wipes the code from memory, which the next line confirms, so finding it again after Open
    // shows that it came from the file.
    ResetSettingsToDefaults(State(), 1);
    EXPECT_NE(HostKeyEntry(State(), 1, 3), expected);
    services.answerFile(path);
    // Closes the Settings sheet with Cancel if Open brings it up, so OK is not what puts the
    // values in place.
    services.onModal("Settings", [](forms::Form& sheet) { forms::test::click(sheet.get<forms::CommandButton>("button2")); });
    window_->menuItem(kCmdOpen).userChoose();
    EXPECT_EQ(SlotHostCode(State(), 4), expected);
    EXPECT_EQ(HostKeyEntry(State(), 1, 3), expected);
}

// Starts from two values that differ from the defaults. The page must show 40 first, which proves
// it read the state, and after the reset 19, with slot 6 back to its own function and its button
// on again.
TEST_F(EmulationPage, ResetRunsTheDefaults) {
    start(Tn5250Edition(), 2);
    AssignSpecialKey(State(), kViewScrollKeyFunction, 6);
    State().byte(Field::HorizontalSteps) = 40;
    onPage([&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(c<forms::TextBox>(page, "edit202").Text(), "40");
        forms::test::click(c<forms::CommandButton>(page, "button500"));
        EXPECT_EQ(c<forms::TextBox>(page, "edit202").Text(), "19");
        EXPECT_EQ(c<forms::ComboBox>(page, "combo403").ListIndex(), 0);
        EXPECT_EQ(rowText(page, 6), "PF6");
        EXPECT_TRUE(row(page, 6).Enabled());
    });
    EXPECT_EQ(State().byte(Field::ViewScrollKey), 0);
}

// The same page under the other edition, where some controls serve other fields: the font is a
// combo, and check303, hidden in the TN5250 test, is visible.
TEST_F(EmulationPage, VtPage) {
    start(VtEdition(), 1);
    onPage([&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(c<forms::ComboBox>(page, "combo401").List(0), "ANSI / VT");
        auto& font = c<forms::ComboBox>(page, "combo402");
        forms::test::choose(font, 1);
        EXPECT_EQ(c<forms::TextBox>(page, "edit202").Text(), "14");
        EXPECT_EQ(c<forms::TextBox>(page, "edit203").Text(), "3");
        forms::test::choose(font, 0);
        EXPECT_EQ(c<forms::TextBox>(page, "edit202").Text(), "19");
        EXPECT_EQ(c<forms::TextBox>(page, "edit203").Text(), "7");
        // Cursor Tracking is a plain box.
        auto& tracking = c<forms::CheckBox>(page, "check301");
        // Both values are noted before the click, so the test does not depend on their defaults,
        // only on their staying the same.
        const int trim = c<forms::CheckBox>(page, "check302").Value(), echo = c<forms::CheckBox>(page, "check303").Value();
        EXPECT_TRUE(c<forms::CheckBox>(page, "check303").Visible());
        forms::test::click(tracking);
        EXPECT_EQ(c<forms::CheckBox>(page, "check302").Value(), trim);
        EXPECT_EQ(c<forms::CheckBox>(page, "check303").Value(), echo);
        // In this edition combo403 sets CaseConversion, checked at the end; in the TN5250 tests it
        // sets ViewScrollKey.
        forms::test::choose(c<forms::ComboBox>(page, "combo403"), 2);
        // Rows of keys model 1 lacks: button, text and arrow off.
        EXPECT_FALSE(row(page, 12).Enabled());
        // Row 12 again: 101 + 12 for the text and 701 + 12 for the arrow. label701 belongs to row
        // 0, a key this model has.
        EXPECT_FALSE(c<forms::Label>(page, "label113").Enabled());
        EXPECT_FALSE(c<forms::Label>(page, "label713").Enabled());
        EXPECT_TRUE(c<forms::Label>(page, "label701").Enabled());
        EXPECT_EQ(rowText(page, 1), "F1");
        services.onModal("FUNCTIONKEYDLG", [&](forms::Form& d) {
            EXPECT_EQ(d.get<forms::ComboBox>("combo402").ListCount(), 20);
            EXPECT_EQ(d.get<forms::ComboBox>("combo402").List(13), "Page Up");
            // Leaves by Cancel, so the key keeps its function until the combo below claims it.
            forms::test::click(d.get<forms::CommandButton>("button2"));
        });
        forms::test::click(row(page, 1));
        forms::test::choose(c<forms::ComboBox>(page, "combo405"), 1);
        EXPECT_EQ(rowText(page, 1), "Halverdun Key");
    });
    EXPECT_EQ(State().byte(Field::CaseConversion), 2);
    EXPECT_EQ(State().byte(Field::CursorTracking), 0);
    // Font index 0 was the last one chosen.
    EXPECT_EQ(State().byte(Field::FontSize), 0);
}

} // namespace
} // namespace emucfg::ui
