// The key state that handlers read during a focus move: which key caused it, also for moves that
// a KeyDown handler starts itself (arrow keys in grid editors), and none for moves made by code.
#include "fixture.h"

using namespace forms;
using forms_tests::Trace;

namespace {

struct ArrowForm : Form {
    TextBox& A = add<TextBox>("A");
    TextBox& B = add<TextBox>("B");
    TextBox& C = add<TextBox>("C");
    Trace t;
    ArrowForm() {
        // An editor that leaves on Up and Down, as the grid editors of the pages do.
        A.KeyDown = [this](int& k, int) {
            if (k == key::Down) B.SetFocus();
            if (k == key::Up) C.SetFocus();
        };
        auto keys = [] {
            std::string s;
            for (auto [code, name] : {std::pair{key::Tab, "Tab"}, {key::Up, "Up"}, {key::Down, "Down"},
                                      {key::Shift, "Shift"}})
                if (GetKeyState(code) < 0) s += std::string(" ") + name;
            return s;
        };
        A.Validate = [this, keys](bool&) { t.push_back("A.Validate" + keys()); };
        A.LostFocus = [this, keys] { t.push_back("A.LostFocus" + keys()); };
        B.GotFocus = [this, keys] { t.push_back("B.GotFocus" + keys()); };
        C.GotFocus = [this, keys] { t.push_back("C.GotFocus" + keys()); };
        A.SetFocus();
        t.clear();
    }
};

struct KeyStateCase {
    const char* name;
    std::function<void(ArrowForm&)> action;
    Trace expected;
};

class FormsKeyState : public ::testing::TestWithParam<KeyStateCase> {};

TEST_P(FormsKeyState, HandlersSeeTheKeyOfTheMove) {
    test::ScriptedServices services;
    ArrowForm f;
    GetParam().action(f);
    EXPECT_EQ(f.t, GetParam().expected);
    for (int code : {key::Tab, key::Up, key::Down, key::Shift}) EXPECT_EQ(GetKeyState(code), 0) << code;
    EXPECT_TRUE(services.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, FormsKeyState,
    ::testing::Values(
        KeyStateCase{"DownFromKeyDown", [](ArrowForm& f) { test::pressKey(f, key::Down); },
                     {"A.Validate Down", "A.LostFocus Down", "B.GotFocus Down"}},
        KeyStateCase{"UpFromKeyDown", [](ArrowForm& f) { test::pressKey(f, key::Up); },
                     {"A.Validate Up", "A.LostFocus Up", "C.GotFocus Up"}},
        KeyStateCase{"ShiftDown", [](ArrowForm& f) { test::pressKey(f, key::Down, ShiftMask); },
                     {"A.Validate Down Shift", "A.LostFocus Down Shift", "B.GotFocus Down Shift"}},
        KeyStateCase{"Tab", [](ArrowForm& f) { test::tab(f); },
                     {"A.Validate Tab", "A.LostFocus Tab", "B.GotFocus Tab"}},
        KeyStateCase{"ByCode", [](ArrowForm& f) { f.C.SetFocus(); }, {"A.Validate", "A.LostFocus", "C.GotFocus"}},
        KeyStateCase{"ByMouse", [](ArrowForm& f) { test::click(f.B); },
                     {"A.Validate", "A.LostFocus", "B.GotFocus"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Code that disables the focused control itself moves the focus on, as hiding it does.
TEST(FormsKeyState, DisablingFocusedControlMovesOnWithoutValidate) {
    ArrowForm f;
    f.A.setEnabled(false);
    EXPECT_EQ(f.t, (Trace{"A.LostFocus", "B.GotFocus"}));
    EXPECT_EQ(f.ActiveControl(), &f.B);
}

} // namespace
