// The grid text editor, driven as a user would: a click on the target, clicks on cells, the buttons.
#include <gtest/gtest.h>

#include <array>

#include "emucfg/ui/pages/grid.h"
#include "platform/forms/test.h"

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;

// A form with the grid's target box and a plain second box. The callback hands the editor a view
// of field on request, so a test can fill field after the form is built. It captures this, so a
// Host must stay at one address.
struct Host : forms::Form {
    GridTextBox& edit = add<GridTextBox>("edit201", {120, 120, 3000, 315});
    forms::TextBox& other = add<forms::TextBox>("edit202", {120, 600, 3000, 315});
    std::array<std::uint8_t, 16> field{};
    Host(int mode, int maximum, bool secret = false) {
        edit.setTarget({[this] { return std::span<std::uint8_t>(field); }, mode, maximum, secret});
    }
};

forms::FlexGrid& table(forms::Form& f) { return f.get<forms::FlexGrid>("grid101"); }
// The low four bits choose the row and the high four the column, each moved on by one past the
// headers: 0x1B is row 12, column 2.
void pickCode(forms::Form& f, int code) { forms::test::clickCell(table(f), (code & 15) + 1, (code >> 4) + 1); }
void clickButton(forms::Form& f, const char* name) { forms::test::click(f.get<forms::CommandButton>(name)); }
std::string line(forms::Form& f) { return f.get<forms::Label>("label102").Caption(); }

TEST(Grid, CodeNamesAndOk) {
    ScriptedServices services;
    Host host(kGridChars, 9);
    forms::Load(host);
    // In character mode the first zero ends the text, so the 0x42 behind it does not show.
    host.field = {0x41, 0x00, 0x42};
    host.edit.showCodes();
    EXPECT_EQ(host.edit.Text(), "A ");
    EXPECT_TRUE(host.edit.Locked());
    // The handler has to be registered before the click that opens the dialog. It plays the user
    // while the dialog is up and must end by closing it.
    services.onModal("GRIDDLG", [&](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "The Grid Control");
        EXPECT_TRUE(host.edit.gridOpen());
        EXPECT_EQ(host.edit.BackColor(), forms::color::Blue);
        EXPECT_EQ(table(f).Cols(), 17);
        EXPECT_EQ(table(f).Rows(), 17);
        // Column headers carry the high digit and row headers the low one, so cell (2, 2) is code
        // 0x11.
        EXPECT_EQ(table(f).TextMatrix(0, 2), "10");
        EXPECT_EQ(table(f).TextMatrix(2, 0), "01");
        EXPECT_EQ(line(f), "A ");
        forms::test::clickCell(table(f), 0, 3); // headers are no cells
        forms::test::clickCell(table(f), 4, 0);
        // Picks are appended to the codes already there. 0xA0 has no name and appears as its
        // decimal value, 160.
        for (int code : {0x1B, 0x20, 0x7F, 0xA0}) pickCode(f, code);
        EXPECT_EQ(line(f), "A ESC SP DEL 160 ");
        EXPECT_EQ(table(f).TextMatrix(1, 11), "160");
        clickButton(f, "button1");
    });
    forms::test::click(host.edit);
    EXPECT_FALSE(host.edit.gridOpen());
    EXPECT_NE(host.edit.BackColor(), forms::color::Blue);
    // OK copies the dialog's line to the box. The 0x42 that stood behind the zero is gone,
    // overwritten by the second pick.
    EXPECT_EQ(host.edit.Text(), "A ESC SP DEL 160 ");
    // The picked codes, then zeros up to the maximum; bytes beyond it are not the editor's.
    host.field[12] = 0x55;
    EXPECT_EQ((std::vector<std::uint8_t>(host.field.begin(), host.field.begin() + 9)),
              (std::vector<std::uint8_t>{0x41, 0x1B, 0x20, 0x7F, 0xA0, 0, 0, 0, 0}));
    EXPECT_TRUE(services.messages.empty());
}

TEST(Grid, HexModeShowsEveryCode) {
    ScriptedServices services;
    Host host(kGridHex, 5);
    forms::Load(host);
    host.field = {0x41, 0x00, 0x42};
    host.edit.showCodes();
    // In hex mode zero is a code like the others, so all five bytes up to the maximum are shown
    // instead of stopping at the first zero.
    EXPECT_EQ(host.edit.Text(), "41 00 42 00 00 ");
    services.onModal("GRIDDLG", [&](forms::Form& f) {
        EXPECT_EQ(table(f).TextMatrix(1, 1), "00");
        // The line starts with five codes, which is already the maximum, so it must be emptied
        // before there is room for a pick.
        clickButton(f, "button501"); // Clear
        EXPECT_EQ(line(f), "");
        pickCode(f, 0x00);
        pickCode(f, 0xFF);
        EXPECT_EQ(line(f), "00 FF ");
        clickButton(f, "button1");
    });
    forms::test::click(host.edit);
    // The box shows just the two picked codes, although the field behind them is filled with
    // zeros.
    EXPECT_EQ(host.edit.Text(), "00 FF ");
    EXPECT_EQ(host.field[1], 0xFF);
    EXPECT_EQ(host.field[2], 0x00);
}

TEST(Grid, MaximumRefusesTheNextCode) {
    ScriptedServices services;
    Host host(kGridChars, 1);
    forms::Load(host);
    services.onModal("GRIDDLG", [&](forms::Form& f) {
        // The first pick reaches the maximum of 1. The second raises a message and leaves both the
        // line and the dialog as they were.
        pickCode(f, 0x31);
        pickCode(f, 0x32);
        EXPECT_EQ(line(f), "1 ");
        clickButton(f, "button1");
    });
    forms::test::click(host.edit);
    // This has to be an ASSERT, because the lines below index the first message.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].request.prompt, "Too many characters !!!");
    EXPECT_EQ(services.messages[0].request.title, "The Grid Control");
    EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
    EXPECT_EQ(host.field[0], 0x31);
    EXPECT_EQ(host.field[1], 0x00);
}

TEST(Grid, SevenBitModeHasEightColumns) {
    ScriptedServices services;
    Host host(kGridChars7Bit, 5);
    forms::Load(host);
    services.onModal("GRIDDLG", [&](forms::Form& f) {
        // Seven bits need the high digits 0 to 7, eight columns plus the header. The last cell,
        // row 16 and column 8, is 0x7F.
        EXPECT_EQ(table(f).Cols(), 9);
        EXPECT_EQ(table(f).TextMatrix(16, 8), "DEL");
        forms::test::clickCell(table(f), 1, 9); // beyond the last column: nothing to pick
        // Row 2 gives low digit 1 and column 8 gives high digit 7.
        forms::test::clickCell(table(f), 2, 8); // 0x71
        EXPECT_EQ(line(f), "q ");
        clickButton(f, "button1");
    });
    forms::test::click(host.edit);
    EXPECT_EQ(host.field[0], 0x71);
    EXPECT_EQ(host.field[1], 0x00);
}

TEST(Grid, CancelLeavesFieldAndTextAsTheyWere) {
    ScriptedServices services;
    Host host(kGridChars, 9);
    forms::Load(host);
    host.field = {0x0D, 0x0A};
    host.edit.showCodes();
    const auto before = host.field;
    // Both ways out, the Cancel button and the window frame, must drop the edits. The second pass
    // starts from the same bytes only if the first left them alone.
    for (bool byFrame : {false, true}) {
        services.onModal("GRIDDLG", [&](forms::Form& f) {
            clickButton(f, "button501");
            pickCode(f, 0x41);
            if (byFrame) forms::test::close(f);
            else clickButton(f, "button2");
        });
        forms::test::click(host.edit);
        EXPECT_EQ(host.field, before);
        EXPECT_EQ(host.edit.Text(), "Enter LF ");
    }
}

TEST(Grid, SecretTargetNeverShowsAName) {
    ScriptedServices services;
    Host host(kGridHex, 5, true);
    forms::Load(host);
    host.field = {0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    host.edit.showCodes();
    // Each byte becomes one pair of stars, so the number of codes still shows but not their
    // values.
    EXPECT_EQ(host.edit.Text(), "** ** ** ** ** ");
    services.onModal("GRIDDLG", [&](forms::Form& f) {
        EXPECT_EQ(line(f), "** ** ** ** ** ");
        // 0xDE has low digit 14 and high digit 13, hence row 15 and column 14.
        EXPECT_EQ(table(f).TextMatrix(15, 14), "DE"); // the table still names every code
        clickButton(f, "button501");
        pickCode(f, 0x12);
        EXPECT_EQ(line(f), "** ");
        clickButton(f, "button1");
    });
    forms::test::click(host.edit);
    EXPECT_EQ(host.edit.Text(), "** ");
    EXPECT_EQ(host.field[0], 0x12);
    EXPECT_EQ(host.field[1], 0x00);
}

TEST(Grid, TypingIntoTheTargetDoesNothing) {
    ScriptedServices services;
    Host host(kGridChars, 9);
    forms::Load(host);
    // Neither the focus nor the keys may open the dialog; in the other tests a click does that.
    forms::test::focus(host.edit);
    forms::test::type(host, "xyz");
    EXPECT_EQ(host.edit.Text(), "");
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{}));
}

} // namespace
} // namespace emucfg::ui
