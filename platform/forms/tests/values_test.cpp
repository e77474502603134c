// Values set from code run the control's handler at once, nested; user choices of lists.
#include "fixture.h"

using namespace forms;
using forms_tests::Trace;

namespace {

// Each handler appends a line to t, so a test can compare which handlers ran and in what order.
// The handlers capture this, which ties them to the form they were made in.
struct ValuesForm : Form {
    TextBox& A = add<TextBox>("A", {0, 0, 1000, 300});
    CheckBox& C = add<CheckBox>("C");
    ControlArray<OptionButton> O{*this, "O", 3};
    ComboBox& L = add<ComboBox>("L");
    ListBox& LB = add<ListBox>("LB");
    UpDown& U = add<UpDown>("U");
    Trace t;
    ValuesForm() {
        A.Change = [this] { t.push_back("A.Change " + A.Text()); };
        C.Click = [this] { t.push_back("C.Click"); };
        O.on(&OptionButton::Click, [this](int i) { t.push_back("O_Click " + std::to_string(i)); });
        L.Click = [this] { t.push_back("L.Click"); };
        LB.Click = [this] { t.push_back("LB.Click"); };
        U.Change = [this] { t.push_back("U.Change"); };
        L.setStyle(ComboBox::DropDownList);
        for (auto s : {"a", "b", "c"}) {
            L.AddItem(s);
            LB.AddItem(s);
        }
        U.setMin(0);
        U.setMax(9);
    }
};

// One row of the table: setup brings a new form to its starting state, action is the step under
// test, and expected is the trace of the action alone. A null setup leaves the form as
// constructed.
struct ValueCase {
    const char* name;
    std::function<void(ValuesForm&)> setup, action;
    Trace expected;
};

class FormsValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormsValues, RunHandlersAsExpected) {
    test::ScriptedServices services;
    ValuesForm f;
    if (GetParam().setup) GetParam().setup(f);
    // Drops whatever setup traced; without this, a case such as TextSame would see the Change of
    // its own preparation.
    f.t.clear();
    GetParam().action(f);
    EXPECT_EQ(f.t, GetParam().expected);
    // An error raised while user input is handled is collected here instead of thrown, so the
    // trace alone would not show it.
    EXPECT_TRUE(services.errors.empty());
}

// For values set from code, a change runs the handler and a repeat of the same value does not. A
// user's choice from a list differs: picking the entry that is already selected still runs Click.
INSTANTIATE_TEST_SUITE_P(
    FromCode, FormsValues,
    ::testing::Values(
        ValueCase{"TextChanges", [](ValuesForm& f) { f.A.setText("ab"); }, [](ValuesForm& f) { f.A.setText("abc"); },
                  {"A.Change abc"}},
        ValueCase{"TextSame", [](ValuesForm& f) { f.A.setText("ab"); }, [](ValuesForm& f) { f.A.setText("ab"); }, {}},
        ValueCase{"MaxLengthDoesNotCutCode", [](ValuesForm& f) { f.A.setMaxLength(2); },
                  [](ValuesForm& f) { f.A.setText("abcd"); }, {"A.Change abcd"}},
        ValueCase{"CheckChanges", nullptr, [](ValuesForm& f) { f.C.setValue(1); }, {"C.Click"}},
        ValueCase{"CheckSame", [](ValuesForm& f) { f.C.setValue(1); }, [](ValuesForm& f) { f.C.setValue(1); }, {}},
        ValueCase{"OptionBecomesSelected", [](ValuesForm& f) { f.O(0).setValue(true); },
                  [](ValuesForm& f) { f.O(2).setValue(true); }, {"O_Click 2"}},
        ValueCase{"OptionAlreadySelected", [](ValuesForm& f) { f.O(2).setValue(true); },
                  [](ValuesForm& f) { f.O(2).setValue(true); }, {}},
        ValueCase{"OptionCleared", [](ValuesForm& f) { f.O(2).setValue(true); },
                  [](ValuesForm& f) { f.O(2).setValue(false); }, {}},
        ValueCase{"ListIndexChanges", [](ValuesForm& f) { f.L.setListIndex(1); },
                  [](ValuesForm& f) { f.L.setListIndex(2); }, {"L.Click"}},
        ValueCase{"ListIndexSame", [](ValuesForm& f) { f.L.setListIndex(2); },
                  [](ValuesForm& f) { f.L.setListIndex(2); }, {}},
        ValueCase{"UserPicksSameEntryAgain", [](ValuesForm& f) { f.L.setListIndex(2); },
                  [](ValuesForm& f) { test::choose(f.L, 2); }, {"L.Click"}},
        ValueCase{"UserPicksSameListBoxEntryAgain", [](ValuesForm& f) { f.LB.setListIndex(0); },
                  [](ValuesForm& f) { test::choose(f.LB, 0); }, {"LB.Click"}},
        ValueCase{"AddingItemsSelectsNothing", nullptr,
                  [](ValuesForm& f) {
                      // One item goes to the end and one in front of all others; neither position
                      // may turn the unset selection into a selected entry.
                      f.L.AddItem("d");
                      f.LB.AddItem("d", 0);
                  },
                  {}},
        ValueCase{"UpDownChanges", [](ValuesForm& f) { f.U.setValue(5); }, [](ValuesForm& f) { f.U.setValue(7); },
                  {"U.Change"}},
        ValueCase{"UpDownAtMaxDoesNotWrap", [](ValuesForm& f) { f.U.setValue(9); },
                  [](ValuesForm& f) { test::clickUp(f.U); }, {}},
        ValueCase{"UpDownSteps", [](ValuesForm& f) { f.U.setValue(8); }, [](ValuesForm& f) { test::clickUp(f.U); },
                  {"U.Change"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The inner Change runs to its end before the outer setText returns. "abcdef" is traced first, the
// cut to "abc" traces its own start and end, and only then does the outer handler trace its end.
TEST(FormsValues, ChangeHandlerThatCutsItsTextRunsAgainNested) {
    ValuesForm f;
    f.A.Change = [&] {
        f.t.push_back("A.Change " + f.A.Text());
        // The length test ends the nesting: the inner run sees three characters and sets nothing.
        if (f.A.Text().size() > 3) f.A.setText(f.A.Text().substr(0, 3));
        f.t.push_back("A.Change end");
    };
    f.A.setText("abcdef");
    EXPECT_EQ(f.t, (Trace{"A.Change abcdef", "A.Change abc", "A.Change end", "A.Change end"}));
    EXPECT_EQ(f.A.Text(), "abc");
}

TEST(FormsValues, EndlessNestingIsAnErrorNotACrash) {
    test::ScriptedServices services;
    ValuesForm f;
    // Each run makes the text one character longer, so it never equals the old one and Change is
    // raised again until the nesting limit stops it.
    f.A.Change = [&] { f.A.setText(f.A.Text() + "x"); };
    // Set from code, the error reaches the caller as an exception; the same handler run by typing
    // reports it to the services instead.
    EXPECT_THROW(f.A.setText("a"), std::runtime_error);
    f.A.SetFocus();
    test::type(f, "b"); // from user input the error is reported and goes no further
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0], "Out of stack space");
    // The handler must go first, or the next setText would nest without end again.
    f.A.Change = nullptr;
    f.A.setText("fine"); // the count is back to zero
    EXPECT_EQ(f.A.Text(), "fine");
}

// Checks the values only; that the cleared option raises no Click shows in the
// OptionBecomesSelected case, where O_Click 2 is the whole trace.
TEST(FormsValues, OtherOptionsClearWithoutEvent) {
    ValuesForm f;
    f.O(0).setValue(true);
    f.O(1).setValue(true);
    EXPECT_FALSE(f.O(0).Value());
    EXPECT_TRUE(f.O(1).Value());
    EXPECT_FALSE(f.O(2).Value());
}

TEST(FormsValues, ListIndexStaysUnsetWhenItemsAreAdded) {
    ValuesForm f;
    EXPECT_EQ(f.L.ListIndex(), -1);
    EXPECT_EQ(f.LB.ListIndex(), -1);
    EXPECT_EQ(f.L.Text(), "");
}

// The selection belongs to the entry, not to the number. "b" is at 1, and inserting "first" at 0
// moves it to 2; removing entry 2 then removes the selected entry itself, which leaves -1. Neither
// step runs Click.
TEST(FormsValues, SelectionFollowsItsEntryWhenItemsMove) {
    ValuesForm f;
    f.LB.setListIndex(1);
    f.t.clear();
    f.LB.AddItem("first", 0);
    EXPECT_EQ(f.LB.ListIndex(), 2);
    EXPECT_EQ(f.LB.Text(), "b");
    f.LB.RemoveItem(2);
    EXPECT_EQ(f.LB.ListIndex(), -1);
    EXPECT_TRUE(f.t.empty());
}

// With three entries, 3 is one past the last and -2 is one below the unset value -1. The failed
// calls must leave the earlier selection of 1 in place.
TEST(FormsValues, BadListIndexIsAnErrorAndChangesNothing) {
    ValuesForm f;
    f.L.setListIndex(1);
    EXPECT_THROW(f.L.setListIndex(3), std::out_of_range);
    EXPECT_THROW(f.L.setListIndex(-2), std::out_of_range);
    EXPECT_EQ(f.L.ListIndex(), 1);
}

} // namespace
