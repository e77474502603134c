/*
 * Drives the sheet's Screen page with capture files that the tests build byte by byte. A test
 * starts an edition, opens the page, queues the path of a written file as the answer to the file
 * dialog and clicks the load button; answers must be queued before the click that asks for them.
 * The effects are then read from the page's controls and from the record behind State(), both
 * while the sheet is open and after it closes. Several cases run for both editions, whose files,
 * coordinates and message titles differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "emucfg/core/accessors.h"
#include "emucfg/core/screenpages.h"
#include "emucfg/core/summary.h"
#include "emucfg/core/tests/files.h"
#include "emucfg/ui/pages/screen.h"
#include "emucfg/ui/pages/tests/sheet_fixture.h"
#include "tests/support/TypedNames.h"

namespace emucfg::ui::test {
namespace {

using forms::CommandButton;
using forms::ComboBox;
using forms::Label;
using forms::TextBox;
using Cells = std::map<std::pair<int, int>, char>;

// A host field as the capture file lists it, with the column before the row: {1, 10, 4} is field 1
// at column 10, row 4, which the summary prints as "4, 10".
struct Field1 {
    int number, column, row;
};

// A capture file of the edition: each screen blank but its cells; TN screens carry the fields.
std::vector<std::uint8_t> captureFile(const Edition& e, const std::vector<Cells>& screens,
                                      const std::vector<Field1>& fields = {}) {
    const bool vt = e.kind == EditionKind::VT;
    // The header is 20 bytes: a four-letter tag that depends on the edition, then zeros. The
    // screens follow without gaps.
    std::vector<std::uint8_t> out(20, 0);
    std::memcpy(out.data(), vt ? "V100" : "I100", 4);
    for (const auto& cells : screens) {
        // Each screen fills a whole slot whatever it holds, so the file's length is 20 plus a
        // multiple of the slot size.
        std::vector<std::uint8_t> r(e.screenSlotSize, 0);
        // The text starts at byte 80 of the slot, and a key is (line, column) from zero. Lines are
        // 80 bytes apart in VT files and 128 in TN files, so cell (2, 5) lands at byte 245 or 341.
        // The index is not checked, so cells must lie inside the slot.
        for (auto [pos, ch] : cells) r[80 + std::size_t(pos.first) * (vt ? 80 : 128) + std::size_t(pos.second)] = std::uint8_t(ch);
        // The field table starts at byte 4304 with 24 bytes an entry; the second field's column is
        // at 4330 and its row at 4331. VT screens skip the loop, so fields passed for that edition
        // have no effect.
        for (std::size_t i = 0; !vt && i < fields.size(); ++i) {
            r[4304 + i * 24 + 0] = std::uint8_t(fields[i].number);
            r[4304 + i * 24 + 2] = std::uint8_t(fields[i].column);
            r[4304 + i * 24 + 3] = std::uint8_t(fields[i].row);
        }
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

class ScreenPageTest : public SheetPageTest {
protected:
    // Three distinct screens; the second shows "HELLO" on its third line from column 5.
    void loadThree(forms::UserControl& page, const Edition& e) {
        // The letter at (2, 2) differs on each screen. This lets the loader tell them apart and
        // lets a test see which page is shown.
        Cells second = {{{2, 2}, 'B'}};
        for (int i = 0; i < 5; ++i) second[{2, 5 + i}] = "HELLO"[i];
        // All three screens carry the same two fields; the TN test picks them by number.
        choose(page, e, {{{{2, 2}, 'A'}}, second, {{{2, 2}, 'C'}}}, {{1, 10, 4}, {2, 30, 6}});
    }
    void choose(forms::UserControl& page, const Edition& e, const std::vector<Cells>& screens,
                const std::vector<Field1>& fields = {}) {
        // Each call overwrites the same file, so a test can load several captures in turn.
        const auto path = dir.path() / "host.SCR";
        emucfg::test::writeBytes(path, captureFile(e, screens, fields));
        // The click opens the file dialog at once, so its answer must be waiting.
        services.answerFile(path.string());
        forms::test::click(c<CommandButton>(page, "button501"));
    }
    static std::string caption(forms::UserControl& page, const std::string& name) { return c<Label>(page, name).Caption(); }
    // k is the row on the page from zero, 0 to 7 for combo411 to combo418.
    static ComboBox& combo(forms::UserControl& page, int k) { return c<ComboBox>(page, "combo" + std::to_string(411 + k)); }
    // Ids follow the row too: 211 + k is the terminal text, 221 + k the host column and 231 + k
    // the host row.
    static TextBox& edit(forms::UserControl& page, int id) { return c<TextBox>(page, "edit" + std::to_string(id)); }
};

// A capture file named beyond ASCII, in a session of each code page, loads by its UTF-8 name.
TEST_F(ScreenPageTest, CaptureFileFromATypedNameIsFoundByItsUtf8Name) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        // The code page is pinned before the sheet starts and holds for this pass of the loop.
        corvane::test::ScopedCodePage pinned(n.codePage);
        start(Tn5250Edition(), 1);
        onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
            const auto path = dir.path() / (std::string("H-") + n.text + ".SCR");
            emucfg::test::writeBytes(path, captureFile(Tn5250Edition(), {{{{2, 2}, 'A'}}, {{{2, 2}, 'B'}}}, {}));
            services.answerFile(path.string());
            forms::test::click(c<CommandButton>(page, "button501"));
            EXPECT_EQ(caption(page, "label101"), "2");
        });
        // A file that could not be loaded would have left a message here.
        EXPECT_TRUE(services.messages.empty());
    }
}

TEST_F(ScreenPageTest, LoadsTheChosenCaptureFileAndNavigatesItsPages) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(caption(page, "label101"), "0");
        EXPECT_EQ(caption(page, "label102"), "0");
        // With no pages loaded there is nothing to delete.
        EXPECT_FALSE(c<CommandButton>(page, "button508").Enabled());
        services.answerFile(std::nullopt);   // cancelled: nothing changes
        forms::test::click(c<CommandButton>(page, "button501"));
        EXPECT_EQ(caption(page, "label101"), "0");

        loadThree(page, Tn5250Edition());
        // The cancelled dialog counts as well as the successful one.
        ASSERT_EQ(services.fileDialogs.size(), 2u);
        EXPECT_EQ(services.fileDialogs.back().filter, "Host Session Screens (*.SCR)|*.SCR");
        EXPECT_EQ(caption(page, "label101"), "3");
        EXPECT_EQ(caption(page, "label102"), "1");
        EXPECT_EQ(caption(page, "label103"), "1");
        // On page 1 the buttons for first (502) and previous (503) are off; next (504) and last
        // (505) go off on the last page.
        EXPECT_FALSE(c<CommandButton>(page, "button502").Enabled());
        EXPECT_FALSE(c<CommandButton>(page, "button503").Enabled());
        EXPECT_TRUE(c<CommandButton>(page, "button504").Enabled());
        forms::test::click(c<CommandButton>(page, "button504"));
        EXPECT_EQ(caption(page, "label102"), "2");
        // A preview line takes 82 characters of the text, so the third starts at 164. The B is at
        // column 2 and HELLO begins at column 5.
        EXPECT_EQ(c<TextBox>(page, "text201").Text().substr(2 * 82, 12), "  B  HELLO  ");
        EXPECT_EQ(c<TextBox>(page, "text201").Text().size(), 23u * 82u);
        forms::test::click(c<CommandButton>(page, "button505"));
        EXPECT_EQ(caption(page, "label102"), "3");
        EXPECT_FALSE(c<CommandButton>(page, "button504").Enabled());
        EXPECT_FALSE(c<CommandButton>(page, "button505").Enabled());
        forms::test::click(c<CommandButton>(page, "button502"));
        EXPECT_EQ(caption(page, "label102"), "1");

        // Delete page 2 of 3: No keeps it, Yes deletes it and page 1 becomes current.
        forms::test::click(c<CommandButton>(page, "button504"));
        // The confirmation appears during the click, so its answer is queued first.
        services.answerMessage(forms::mb::No);
        forms::test::click(c<CommandButton>(page, "button508"));
        EXPECT_EQ(caption(page, "label101"), "3");
        EXPECT_EQ(services.messages.back().request.prompt, "Are you sure to delete this page ?");
        EXPECT_EQ(services.messages.back().request.title, "Screen");
        services.answerMessage(forms::mb::Yes);
        forms::test::click(c<CommandButton>(page, "button508"));
        EXPECT_EQ(caption(page, "label101"), "2");
        EXPECT_EQ(caption(page, "label102"), "1");
        // The former page 3 has moved up to become page 2, so its C is now found there.
        forms::test::click(c<CommandButton>(page, "button504"));
        EXPECT_EQ(c<TextBox>(page, "text201").Text()[2 * 82 + 2], 'C');
    });
    EXPECT_EQ(ScreenPageCount(State()), 2);
    // In this edition the value stays 1 after the deletion; the VT test finds the page count in it
    // instead.
    EXPECT_EQ(State().byte(Field::CapturedScreensLoaded), 1);
}

TEST_F(ScreenPageTest, LoadFailuresShowTheirMessagesAndChangeNothing) {
    for (const Edition* e : {&Tn5250Edition(), &VtEdition()}) {
        start(*e, 1);
        const bool vt = e->kind == EditionKind::VT;
        onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
            // The second screen is blank and offers nothing to recognise it by, so the whole file
            // is refused and the count stays 0.
            choose(page, *e, {{{{0, 0}, 'A'}}, {}});
            EXPECT_EQ(services.messages.back().request.prompt,
                      "Can not find enough characteristics to differentiate the host screens.");
            EXPECT_EQ(services.messages.back().request.title, vt ? "Screen" : "Error");
            EXPECT_EQ(caption(page, "label101"), "0");
            // One extra byte makes the length something other than a header and whole slots. The
            // file is refused as a version error although its tag is right.
            auto bytes = captureFile(*e, {{}});
            bytes.push_back(0);
            emucfg::test::writeBytes(dir.path() / "odd.SCR", bytes);
            services.answerFile((dir.path() / "odd.SCR").string());
            forms::test::click(c<CommandButton>(page, "button501"));
            EXPECT_EQ(services.messages.back().request.prompt, "Version Error");
            EXPECT_EQ(services.messages.back().request.title, "Error");
            std::vector<Cells> many;
            // The 51 screens have different letters, so the limit of 50 is what stops the load.
            // The first 50 are kept.
            for (int i = 0; i < 51; ++i) many.push_back({{{2, 2}, char('0' + i)}});
            choose(page, *e, many);
            EXPECT_EQ(services.messages.back().request.prompt, " Screen buffer full !! \r\n Accept at most 50 screens. ");
            EXPECT_EQ(caption(page, "label101"), "50");
        });
        EXPECT_EQ(State().byte(Field::CapturedScreensLoaded), 1);
    }
}

TEST_F(ScreenPageTest, SizesScrollAndLimitTheRows) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::Screen, [&](forms::Form& sheet, forms::UserControl& page) {
        loadThree(page, Tn5250Edition());
        auto& sizes = c<ComboBox>(page, "combo410");
        EXPECT_TRUE(sizes.Enabled());
        forms::test::choose(sizes, 2);
        EXPECT_EQ(sizes.Text(), "20 characters * 24 lines");
        // The choice reaches the record at once, before OK.
        EXPECT_EQ(State().byte(Field::PageReformat, 0), 2);
        auto& up = c<CommandButton>(page, "button506");
        auto& down = c<CommandButton>(page, "button507");
        EXPECT_FALSE(up.Enabled());
        EXPECT_TRUE(down.Enabled());
        for (auto [clicks, first, upOn, downOn] : {std::tuple{1, "9", true, true}, {1, "17", true, false}}) {
            for (int i = 0; i < clicks; ++i) forms::test::click(down);
            EXPECT_EQ(caption(page, "label111"), first);
            EXPECT_EQ(up.Enabled(), upOn);
            EXPECT_EQ(down.Enabled(), downOn);
        }
        EXPECT_EQ(caption(page, "label118"), "24");
        // Line 17 of 20 characters takes 19 of them.
        enter(edit(page, 211), "ABCDEFGHIJKLMNOPQRSTUV");
        EXPECT_EQ(TerminalLineText(State(), 0, 16), "ABCDEFGHIJKLMNOPQRS");
        EXPECT_EQ(edit(page, 211).Text(), "ABCDEFGHIJKLMNOPQRS");
        forms::test::click(up);
        EXPECT_EQ(caption(page, "label111"), "9");

        // The font changed on the emulation page: the sizes are refilled when the page comes back.
        auto& tabs = sheet.get<forms::TabControl>("tab1");
        tabs.userChooseTab(int(SheetPageId::Emulation));
        // The record is changed while another page is in front, as the emulation page would do it.
        // The size index goes back to 0 so that the first size of the new font is the one
        // selected.
        State().byte(Field::FontSize) = 1;
        State().byte(Field::PageReformat, 0) = 0;
        tabs.userChooseTab(int(SheetPageId::Screen));
        EXPECT_EQ(sizes.Text(), "15 characters *  4 lines");
        EXPECT_EQ(sizes.List(4), "30 characters *  8 lines");
        // Four lines fit into the eight rows, so scrolling is off and the rows from the fifth on
        // are disabled.
        EXPECT_FALSE(up.Enabled());
        EXPECT_FALSE(down.Enabled());
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(combo(page, k).Enabled(), k < 4) << k;
            EXPECT_EQ(edit(page, 211 + k).Enabled(), k < 4) << k;
            EXPECT_EQ(c<Label>(page, "label" + std::to_string(111 + k)).Enabled(), k < 4) << k;
        }
    });
}

TEST_F(ScreenPageTest, ModelThreeAlwaysUsesTheLastSize) {
    start(Tn5250Edition(), 3);
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        auto& sizes = c<ComboBox>(page, "combo410");
        // Index 4 is the last size, and the disabled box keeps the user from choosing another.
        EXPECT_EQ(sizes.ListIndex(), 4);
        EXPECT_FALSE(sizes.Enabled());
    });
}

TEST_F(ScreenPageTest, TnLinesShowHostFields) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        loadThree(page, Tn5250Edition());
        auto& field = combo(page, 2);
        // The list is "nil" followed by the field numbers from the capture file, so here index 2
        // is also field 2.
        EXPECT_EQ(field.items(), (std::vector<std::string>{"nil", "1", "2"}));
        EXPECT_EQ(field.Text(), "nil");
        forms::test::choose(field, 2);
        EXPECT_EQ(LineColumn(State(), 0, 2), 30);
        EXPECT_EQ(LineRow(State(), 0, 2), 6);
        EXPECT_EQ(edit(page, 223).Text(), "30");
        EXPECT_EQ(edit(page, 233).Text(), "6");
        // Column and row come from the chosen field, so the user cannot type over them.
        EXPECT_TRUE(edit(page, 223).Locked());
        enter(edit(page, 213), "Order");
        // Shown again from the record on the way back to the page.
        forms::test::click(c<CommandButton>(page, "button504"));
        // Going to the next page and back makes the page fill its controls from the record again.
        forms::test::click(c<CommandButton>(page, "button503"));
        EXPECT_EQ(combo(page, 2).Text(), "2");
        EXPECT_EQ(edit(page, 223).Text(), "30");
        // "nil" stores 255 for both column and row, which the page shows as empty boxes.
        forms::test::choose(combo(page, 2), 0);
        EXPECT_EQ(LineColumn(State(), 0, 2), 255);
        EXPECT_EQ(LineRow(State(), 0, 2), 255);
        EXPECT_EQ(edit(page, 223).Text(), "");
        // Field 1 at column 10, row 4 is what the summary below has to report.
        forms::test::choose(combo(page, 2), 1);
    });
    // After OK the summary shows the line.
    const std::string summary = SummaryText(BuildSettingsSummary(State()));
    // The summary counts pages from 1, and no size was chosen, so the page still has the first
    // one.
    EXPECT_NE(summary.find("Reformat page  1 to 20 characters *  8 lines"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Host Row, Column : 4, 10"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Terminal Screen : Order"), std::string::npos) << summary;
}

TEST_F(ScreenPageTest, VtLinesTakeHostRowAndColumn) {
    start(VtEdition(), 1);
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        EXPECT_EQ(caption(page, "label104"), "(0, 0)");
        loadThree(page, VtEdition());
        // VT positions count from 1, so the caret at the start of a loaded page reads (1, 1); with
        // no page it reads (0, 0).
        EXPECT_EQ(caption(page, "label104"), "(1, 1)");
        // The list runs from 0 to 24, so an index equals the row it stores.
        EXPECT_EQ(combo(page, 0).ListCount(), 25);
        forms::test::choose(combo(page, 0), 3);
        EXPECT_EQ(LineRow(State(), 0, 0), 3);
        // Each case is the text typed, the text shown after leaving the box and the column stored.
        // The column is kept within 1 to 80: 95 becomes 80 in both places, while 0 stays visible
        // but is stored as 1. Empty or non-numeric input is stored as 1 and shows nothing.
        for (auto [typed, shown, stored] : {std::tuple{"10", "10", 10}, {"0", "0", 1}, {"95", "80", 80}, {"", "", 1},
                                            {"x", "", 1}, {"07", "7", 7}}) {
            enter(edit(page, 221), typed);
            EXPECT_EQ(edit(page, 221).Text(), shown) << typed;
            EXPECT_EQ(LineColumn(State(), 0, 0), stored) << typed;
        }
        // The loop ended with column 7; the checks after OK expect 10.
        enter(edit(page, 221), "10");
        forms::test::choose(combo(page, 1), 0);
        EXPECT_EQ(LineRow(State(), 0, 1), 0);
        enter(edit(page, 211), "Name");
        // Deleting a page also counts the pages in CapturedScreensLoaded.
        forms::test::click(c<CommandButton>(page, "button505"));
        // Page 3 is the one deleted, so the lines set on page 1 survive and page 2 becomes
        // current.
        services.answerMessage(forms::mb::Yes);
        forms::test::click(c<CommandButton>(page, "button508"));
        EXPECT_EQ(State().byte(Field::CapturedScreensLoaded), 2);
        EXPECT_EQ(caption(page, "label102"), "2");
    });
    EXPECT_EQ(LineRow(State(), 0, 0), 3);
    EXPECT_EQ(LineColumn(State(), 0, 0), 10);
    const std::string summary = SummaryText(BuildSettingsSummary(State()));
    EXPECT_NE(summary.find("Host Row, Column : 3, 10"), std::string::npos) << summary;
}

TEST_F(ScreenPageTest, CaretPositionFollowsTheUsersSelection) {
    // The same caret offset is read in both editions: TN counts lines and columns from 0 and VT
    // from 1, so offset 173 is (2, 9) or (3, 10).
    for (auto [e, third, next] : {std::tuple{&Tn5250Edition(), "(2, 9)", "(2, 10)"}, {&VtEdition(), "(3, 10)", "(3, 11)"}}) {
        start(*e, 1);
        onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
            loadThree(page, *e);
            auto& preview = c<TextBox>(page, "text201");
            EXPECT_TRUE(preview.Locked());
            EXPECT_TRUE(preview.MultiLine());
            // A selection of length zero is a bare caret; moving it by one character raises only
            // the column.
            preview.userSetSelection(2 * 82 + 9, 0);
            EXPECT_EQ(caption(page, "label104"), third);
            preview.userSetSelection(2 * 82 + 10, 0);
            EXPECT_EQ(caption(page, "label104"), next);
        });
    }
}

TEST_F(ScreenPageTest, ResetAndCancel) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        // The false passed after this block closes the sheet with Cancel instead of OK.
        loadThree(page, Tn5250Edition());
    }, false);
    EXPECT_EQ(ScreenPageCount(State()), 0);   // Cancel puts the pages back
    onPage(SheetPageId::Screen, [&](forms::Form&, forms::UserControl& page) {
        loadThree(page, Tn5250Edition());
        // Unlike Cancel, the reset clears the loaded pages while the sheet is open, and OK then
        // keeps the empty state.
        forms::test::click(c<CommandButton>(page, "button500"));
        EXPECT_EQ(caption(page, "label101"), "0");
    });
    EXPECT_EQ(ScreenPageCount(State()), 0);
    EXPECT_EQ(State().byte(Field::ScreenOption), 20);
}

} // namespace
} // namespace emucfg::ui::test
