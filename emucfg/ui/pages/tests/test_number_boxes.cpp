// The number boxes of every page, emptied as a user does (select all, Backspace), then typed into:
// while the user types, an emptied box stays empty and the next digit is the value; leaving the
// box, or OK, shows and stores what an empty box stands for.
#include "sheet_fixture.h"

#include "emucfg/core/accessors.h"
#include "platform/forms/utf8.h"

namespace emucfg::ui {
namespace {

using test::SheetPageTest;

class NumberBoxTest : public SheetPageTest {};

struct Box {
    const Edition* edition;
    SheetPageId page;
    const char* edit;
    std::function<int(const ConfiguratorState&)> stored;
};

// Keys after the box was emptied: digits; '\t' is Tab, '\r' Enter (the sheet's OK, focus kept).
struct Edit {
    std::string keys;
    std::string typing;   // the box while the user is still in it (before the first Tab or Enter)
    std::string left;     // the box after it was left, or "" when the sheet was closed by Enter
    int stored;
};

int byteOf(const ConfiguratorState& s, Field f) { return s.byte(f); }

TEST_F(NumberBoxTest, EmptiedBoxesTakeTheNextDigit) {
    const Box autoOffTn{&Tn5250Edition(), SheetPageId::System, "edit201", [](const auto& s) { return AutoPowerOffSeconds(s); }};
    const Box autoOffVt{&VtEdition(), SheetPageId::System, "edit201", [](const auto& s) { return AutoPowerOffSeconds(s); }};
    const Box idle{&Tn5250Edition(), SheetPageId::System, "edit203", [](const auto& s) { return byteOf(s, Field::BacklightIdle); }};
    const Box idleVt{&VtEdition(), SheetPageId::System, "edit203", [](const auto& s) { return byteOf(s, Field::BacklightIdle); }};
    const Box keepAlive{&Tn5250Edition(), SheetPageId::Wlan, "edit218", [](const auto& s) { return byteOf(s, Field::WlanOption); }};
    const Box telnet{&VtEdition(), SheetPageId::Wlan, "edit212", [](const auto& s) { return TelnetPort(s); }};
    const Box steps{&Tn5250Edition(), SheetPageId::Emulation, "edit202", [](const auto& s) { return byteOf(s, Field::HorizontalSteps); }};
    const Box stepsVt{&VtEdition(), SheetPageId::Emulation, "edit203", [](const auto& s) { return byteOf(s, Field::VerticalSteps); }};
    const Box messageTime{&Tn5250Edition(), SheetPageId::Emulation, "edit204", [](const auto& s) { return byteOf(s, Field::MessageTimeOut); }};
    const struct {
        const Box& box;
        Edit edit;
    } cases[] = {
        {autoOffTn, {"300", "300", "300", 300}},   {autoOffTn, {"\t", "", "1", 1}},
        {autoOffTn, {"0", "0", "", 1}},            {autoOffTn, {"0\t", "0", "1", 1}},
        {autoOffTn, {"05\t", "5", "5", 5}},        {autoOffTn, {"70000", "65025", "65025", 65025}},
        {autoOffTn, {"\r", "", "", 1}},            {autoOffTn, {"12\r", "12", "", 12}},
        {autoOffVt, {"300", "300", "300", 300}},   {autoOffVt, {"\t", "", "0", 0}},
        {autoOffVt, {"03\t", "3", "3", 3}},        {autoOffVt, {"70000", "60255", "60255", 60255}},
        {idle, {"5", "5", "5", 5}},                {idle, {"\t", "", "1", 1}},
        {idle, {"12", "9", "9", 9}},               {idle, {"0\t", "0", "1", 1}},
        {idleVt, {"7\t", "7", "7", 7}},            {keepAlive, {"\t", "", "0", 0}},
        {keepAlive, {"30", "30", "30", 30}},       {keepAlive, {"300", "255", "255", 255}},
        {telnet, {"9000", "9000", "9000", 9000}},  {telnet, {"\t", "", "", 0}},
        {steps, {"7", "7", "7", 7}},               {steps, {"\t", "", "1", 1}},
        {stepsVt, {"3\t", "3", "3", 3}},           {stepsVt, {"\r", "", "", 1}},
        {messageTime, {"\t", "", "", 0}},          {messageTime, {"42", "42", "42", 42}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box.edit) + " of page " + std::to_string(int(c.box.page)) + ", edition " +
                     (c.box.edition == &VtEdition() ? "VT" : "TN") + ", keys of " + std::to_string(c.edit.keys.size()));
        start(*c.box.edition, 1);
        onPage(c.box.page, [&](forms::Form& sheet, forms::UserControl& page) {
            auto& edit = page.get<forms::TextBox>(c.box.edit);
            forms::test::focus(edit);
            edit.userSetSelection(0, forms::utf8::length(edit.Text()));
            forms::test::type(sheet, "\b");
            bool left = false;
            for (char k : c.edit.keys) {
                if (k == '\t' || k == '\r') {
                    if (!left) EXPECT_EQ(edit.Text(), c.edit.typing);
                    left = true;
                }
                if (k == '\t') forms::test::tab(sheet);
                else if (k == '\r') {
                    forms::test::pressKey(sheet, forms::key::Return);
                    EXPECT_FALSE(sheet.Visible());
                    return;
                } else forms::test::type(sheet, std::string(1, k));
            }
            if (!left) EXPECT_EQ(edit.Text(), c.edit.typing);
            else EXPECT_EQ(edit.Text(), c.edit.left);
        });
        EXPECT_EQ(c.box.stored(State()), c.edit.stored);
    }
}

} // namespace
} // namespace emucfg::ui
