// Number boxes: the rule over a box's text while the user types and once settled, and the binding
// that settles a box when the focus leaves it.
#include "platform/forms/numberbox.h"

#include "platform/forms/test.h"

#include <gtest/gtest.h>

namespace {

namespace ft = forms::test;

TEST(NumberRule, TypingLeavesAnEmptyOrBelowMinimumEntry) {
    // Accepts 1 to 9. While typing, "" and "0" count as 1 but stay on screen, as more digits may
    // follow; once settled they are replaced by "1". A larger number is cut to 9 at once.
    const forms::NumberRule oneTo9{1, 9, 1, 1};
    // The false lets an empty box stay empty when settled, with the value 0. The eleven-digit case
    // does not fit a 32-bit int and must still end at 65535.
    const forms::NumberRule keepEmpty{0, 65535, 0, 0, false};
    // With the last flag set, a number above the maximum falls back to 1 and not to the maximum:
    // 65280 gives 1.
    const forms::NumberRule above{1, 65279, 1, 1, true, true};
    const struct {
        const forms::NumberRule& rule;
        const char* text;
        bool typing;
        int value;
        bool replace;
        const char* shown;
    } cases[] = {
        {oneTo9, "", true, 1, false, ""},      {oneTo9, "", false, 1, true, "1"},
        {oneTo9, "0", true, 1, false, "0"},    {oneTo9, "0", false, 1, true, "1"},
        {oneTo9, "00", true, 1, false, "00"},  {oneTo9, "05", true, 5, true, "5"},
        {oneTo9, "12", true, 9, true, "9"},    {oneTo9, "7", false, 7, false, "7"},
        {oneTo9, "x", true, 1, true, "1"},     {keepEmpty, "", false, 0, false, ""},
        {keepEmpty, "0", true, 0, false, "0"}, {keepEmpty, "9000", true, 9000, false, "9000"},
        {keepEmpty, "99999999999", true, 65535, true, "65535"},
        {above, "65280", true, 1, true, "1"},  {above, "65279", true, 65279, false, "65279"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.typing ? " typing" : " settled"));
        const forms::NumberResult r = forms::ApplyNumberRule(c.text, c.rule, c.typing);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.replace, c.replace);
        // The result's text counts only when it replaces the entry; in the other rows the last
        // column just repeats what was typed.
        if (r.replace) EXPECT_EQ(r.text, c.shown);
    }
}

// Each test starts with the focus in a bound box that the user has just emptied by deleting its
// "3".
class NumberBoxTest : public ::testing::Test {
protected:
    ft::ScriptedServices services;
    forms::Form form;
    forms::TextBox& box = form.add<forms::TextBox>("box", {0, 0, 900, 300});
    forms::TextBox& other = form.add<forms::TextBox>("other", {0, 400, 900, 300});
    std::vector<int> stored;
    std::vector<std::string> lost;

    void SetUp() override {
        // Set before the binding, which must keep this handler and run it after settling the box.
        box.LostFocus = [this] { lost.push_back(box.Text()); };
        forms::BindNumberBox(box, {1, 255, 1, 1}, [this](int v) { stored.push_back(v); });
        box.setText("3");
        forms::Load(form);
        form.Show();
        ft::focus(box);
        // Puts the caret behind the 3, so that the backspace below removes it.
        box.userSetSelection(1, 0);
        ft::type(form, "\b");
    }
};

TEST_F(NumberBoxTest, AnEmptiedBoxTakesTheNextDigits) {
    EXPECT_EQ(box.Text(), "");
    ft::type(form, "12");
    EXPECT_EQ(box.Text(), "12");
    // The 3 set by code, 1 for the emptied box, then 1 and 12 as the two digits are typed.
    EXPECT_EQ(stored, (std::vector<int>{3, 1, 1, 12}));
    ft::tab(form);
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(lost, std::vector<std::string>{"12"});
}

TEST_F(NumberBoxTest, LeavingItEmptyShowsItsDefaultBeforeTheEarlierLostFocus) {
    ft::tab(form);
    EXPECT_EQ(box.Text(), "1");
    // The caret ends up behind the new digit.
    EXPECT_EQ(box.SelStart(), 1);
    EXPECT_EQ(lost, std::vector<std::string>{"1"});
    EXPECT_EQ(stored.back(), 1);
}

TEST_F(NumberBoxTest, SettlingWhileTheBoxKeepsTheFocus) {
    forms::SettleNumberBox(box, {1, 255, 1, 1});
    EXPECT_EQ(box.Text(), "1");
    EXPECT_EQ(&box, form.ActiveControl());
    // The digit lands behind the settled "1", so settling must leave the caret at the end.
    ft::type(form, "2");
    EXPECT_EQ(box.Text(), "12");
}

TEST(SettleWhenLeftEmpty, TheBoxsOwnRuleRunsOnceTheUserLeavesIt) {
    ft::ScriptedServices services;
    forms::Form form;
    auto& box = form.add<forms::TextBox>("box", {0, 0, 900, 300});
    form.add<forms::TextBox>("other", {0, 400, 900, 300});
    std::vector<std::string> trace;
    box.Change = [&] {
        // While the user has the box empty, the rule below is held back; otherwise "7" would
        // appear before the next digit could be typed.
        if (forms::TypingIntoEmpty(box)) return trace.push_back("typing");
        // Setting the text raises Change again, and that inner call writes the "7" entry.
        if (box.Text().empty()) return box.setText("7");
        trace.push_back(box.Text());
    };
    box.LostFocus = [&] { trace.push_back("lost " + box.Text()); };
    // Called after both handlers are in place: on leaving, Change runs once more and fills in the
    // 7, and only then does the earlier LostFocus read the box.
    forms::SettleWhenLeftEmpty(box);
    box.setText("5");
    forms::Load(form);
    form.Show();
    ft::focus(box);
    box.userSetSelection(0, 1);
    ft::type(form, "\b");
    ft::type(form, "4");
    box.userSetSelection(0, 1);
    ft::type(form, "\b");
    ft::tab(form);
    EXPECT_EQ(trace, (std::vector<std::string>{"5", "typing", "4", "typing", "7", "lost 7"}));
    // A box left with a number keeps it and runs no rule again.
    trace.clear();
    ft::focus(box);
    ft::tab(form);
    EXPECT_EQ(trace, std::vector<std::string>{"lost 7"});
}

} // namespace
