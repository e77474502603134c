// The system page of both editions, on the sheet from the main window.
#include "sheet_fixture.h"

#include "emucfg/core/accessors.h"
#include "emucfg/core/defaults.h"
#include "emucfg/ui/pages/system.h"
#include "tests/support/TypedNames.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

class SystemPageTest : public SheetPageTest {};

TEST_F(SystemPageTest, NumbersAndPassword) {
    start(Tn5250Edition(), 1);
    onPage(SheetPageId::System, [&](forms::Form& sheet, forms::UserControl& page) {
        // What is not a digit is refused with a beep and the number stays; an emptied box, or a first
        // 0, waits for the next digit while the user is in it.
        struct Entry {
            const char* edit;
            const char* typed;
            const char* shown;
            bool refused = false;
        } entries[] = {{"edit201", "70000", "65025"}, {"edit201", "", ""},         {"edit201", "0", "0"},
                       {"edit201", "0300", "300"},    {"edit201", "300x", "300", true}, {"edit203", "12", "9"},
                       {"edit203", "05", "5"},        {"edit203", "x", "5", true}, {"edit203", "", ""}};
        for (const Entry& e : entries) {
            auto& edit = c<forms::TextBox>(page, e.edit);
            const int beeps = services.beeps;
            enter(edit, e.typed);
            EXPECT_EQ(edit.Text(), e.shown) << e.edit << " " << e.typed;
            EXPECT_EQ(services.beeps - beeps, e.refused ? 1 : 0) << e.edit << " " << e.typed;
        }
        enter(c<forms::TextBox>(page, "edit201"), "70000");
        auto& password = c<forms::TextBox>(page, "edit202");
        EXPECT_EQ(password.PasswordChar(), "*");
        forms::test::focus(password);
        forms::test::type(sheet, "12ab345678901"); // letters refused, 9 digits kept
        EXPECT_EQ(password.Text(), "123456789");
        password.setText("");
        forms::test::paste(sheet, "4x7-1 1"); // refused whole
        EXPECT_EQ(password.Text(), "");
        forms::test::paste(sheet, "4711");
        EXPECT_EQ(password.Text(), "4711");
        forms::test::click(c<forms::CheckBox>(page, "check304"));
        forms::test::click(c<forms::OptionButton>(page, "radio602"));
        forms::test::choose(c<forms::ComboBox>(page, "combo403"), 3);
    });
    const ConfiguratorState& s = State();
    EXPECT_EQ(s.byte(Field::AutoPowerOffLow), 0x01);
    EXPECT_EQ(s.byte(Field::AutoPowerOffHigh), 0xFE);
    EXPECT_EQ(s.byte(Field::BacklightIdle), 1);
    EXPECT_EQ(s.text(Field::MenuPassword), "4711");
    EXPECT_EQ(s.byte(Field::ProtectKeepAlive), 1);
    EXPECT_EQ(s.byte(Field::PowerOnMode), 1);
    EXPECT_EQ(s.byte(Field::DownloadBaudCode), 3);
}

TEST_F(SystemPageTest, VtAutoPowerOff) {
    start(VtEdition(), 1);
    onPage(SheetPageId::System, [&](forms::Form&, forms::UserControl& page) {
        auto& edit = c<forms::TextBox>(page, "edit201");
        enter(edit, "70000");
        EXPECT_EQ(edit.Text(), "60255");
        enter(edit, "-5"); // a sign is refused: the number stays
        EXPECT_EQ(edit.Text(), "60255");
        enter(edit, "0");
        EXPECT_EQ(edit.Text(), "0");
    });
    EXPECT_EQ(AutoPowerOffSeconds(State()), 0);
}

TEST_F(SystemPageTest, MenuTextSections) {
    start(Tn5250Edition(), 2);
    onPage(SheetPageId::System, [&](forms::Form&, forms::UserControl& page) {
        auto& sections = c<forms::ComboBox>(page, "combo401");
        EXPECT_EQ(sections.List(0), "Main Menu (15*2)              ");
        EXPECT_EQ(sections.ListIndex(), 0);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c<forms::TextBox>(page, "edit" + std::to_string(211 + i)).Enabled(), i < 2) << i;
        EXPECT_EQ(c<forms::Label>(page, "label111").Caption(), "1. Telnet      ");
        auto& first = c<forms::TextBox>(page, "edit211");
        enter(first, "1. Host session and more");
        EXPECT_EQ(first.Text(), "1. Host session");
        forms::test::choose(sections, 1);
        EXPECT_EQ(c<forms::Label>(page, "label116").Caption(), "6.Set Date && Time   ");
        forms::test::choose(sections, 10);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c<forms::TextBox>(page, "edit" + std::to_string(211 + i)).Enabled(), i < 7) << i;
        auto& seventh = c<forms::TextBox>(page, "edit217");
        enter(seventh, "Battery is empty, now charge");
        EXPECT_EQ(seventh.Text(), "Battery is empty, no");
    });
    // After apply every menu text is 40 characters ending in blanks.
    const auto block = State().field(Field::MenuTextBlock);
    const std::size_t base = State().edition.field(Field::MenuTextBlock).offset;
    for (int g = 0; g < kMenuTextGroups; ++g) {
        const MenuTextGroup& group = MenuTextGroupAt(g);
        for (int k = 0; k < group.slots; ++k) {
            const auto t = block.subspan(std::size_t(group.offset) - base + std::size_t(k) * kMenuTextBytes, kMenuTextBytes);
            EXPECT_EQ(t[40], 0) << g << " " << k;
            EXPECT_EQ(t[39], ' ') << g << " " << k;
            EXPECT_EQ(std::find(t.begin(), t.end(), 0) - t.begin(), 40) << g << " " << k;
        }
    }
    const auto main = block.subspan(0, kMenuTextBytes);
    EXPECT_EQ(std::string(main.begin(), main.begin() + 16), "1. Host session ");
    const auto error7 = block.subspan(std::size_t(2214) - base + 6 * kMenuTextBytes, 20);
    EXPECT_EQ(std::string(error7.begin(), error7.end()), "Battery is empty, no");
}

// A terminal line has cells, and a double-byte character takes two: the 15-cell Main Menu line
// takes at most 15 bytes of the code page, and a pair that would cross the end is refused whole,
// typed or pasted.
TEST_F(SystemPageTest, MenuTextWidthIsTheLineCellsInCodePageBytes) {
    struct Case {
        const char* codePage;
        const char* entered;
        bool pasted;
        const char* shown;
        std::string stored; // the line's first 16 bytes after OK (blank-padded)
    };
    const Case cases[] = {
        // 25 bytes typed key by key: full after ス (15 bytes), the rest refused.
        {"cp932", "ｱｲｳｴｵ日本語テスト表ソ日本", false, "ｱｲｳｴｵ日本語テス",
         "\xB1\xB2\xB3\xB4\xB5\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x58 "},
        // 14 cells used: 表 would take the 15th and a 16th and is refused whole; ｲ still fits.
        {"cp932", "ｱｲｳｴｵ日本語テｱ表ｲ", false, "ｱｲｳｴｵ日本語テｱｲ",
         "\xB1\xB2\xB3\xB4\xB5\x93\xFA\x96\x7B\x8C\xEA\x83\x65\xB1\xB2 "},
        // Pasted whole: cut before the pair that would cross, never inside it.
        {"cp932", "ｱｲｳｴｵ日本語テｱ表ソ", true, "ｱｲｳｴｵ日本語テｱ",
         "\xB1\xB2\xB3\xB4\xB5\x93\xFA\x96\x7B\x8C\xEA\x83\x65\xB1  "},
        // One byte a character in cp1252: 15 characters.
        {"cp1252", "é€é€é€é€é€é€é€é€", false, "é€é€é€é€é€é€é€é",
         "\xE9\x80\xE9\x80\xE9\x80\xE9\x80\xE9\x80\xE9\x80\xE9\x80\xE9 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " " + c.entered);
        corvane::test::ScopedCodePage pinned(c.codePage);
        start(Tn5250Edition(), 2);
        onPage(SheetPageId::System, [&](forms::Form& sheet, forms::UserControl& page) {
            auto& first = this->c<forms::TextBox>(page, "edit211");
            enter(first, "");
            if (c.pasted) forms::test::paste(sheet, c.entered);
            else forms::test::type(sheet, c.entered);
            EXPECT_EQ(first.Text(), c.shown);
        });
        const auto main = State().field(Field::MenuTextBlock).subspan(0, 16);
        EXPECT_EQ(std::string(main.begin(), main.end()), c.stored);
    }
}

TEST_F(SystemPageTest, ResetAndModelZero) {
    start(Tn5250Edition(), 1);
    State().byte(Field::KeyClick) = 0;
    SetAutoPowerOffSeconds(State(), 300);
    onPage(SheetPageId::System, [&](forms::Form&, forms::UserControl& page) {
        enter(c<forms::TextBox>(page, "edit211"), "Changed");
        forms::test::click(c<forms::CommandButton>(page, "button500"));
        EXPECT_EQ(c<forms::TextBox>(page, "edit201").Text(), "180");
        EXPECT_EQ(c<forms::CheckBox>(page, "check300").Value(), 1);
        EXPECT_EQ(c<forms::TextBox>(page, "edit211").Text(), "1. Telnet   ");
    });
    EXPECT_EQ(AutoPowerOffSeconds(State()), 180);
    // A document saved without a model shows the first model's names and texts.
    ResetSettingsToDefaults(State(), 0);
    SystemPage page;
    page.open();
    EXPECT_EQ(page.get<forms::ComboBox>("combo401").List(1), "Utilities (16*8)              ");
    EXPECT_EQ(page.get<forms::Label>("label111").Caption(), "1. Telnet   ");
}

TEST(PadText, Rules) {
    EXPECT_EQ(PadText(10, "12", '\0'), std::string("12\0\0\0\0\0\0\0", 9));
    EXPECT_EQ(PadText(5, "abcd", ' '), "abcd");
    EXPECT_EQ(PadText(5, "abcdef", ' '), "abcdef");
    EXPECT_EQ(PadText(6, "ab", '.'), "ab...");
}

} // namespace
} // namespace emucfg::ui
