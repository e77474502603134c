// The terminal type switch through the File menu.
#include "designer/project/text.h"
#include "shell_fixture.h"

namespace designer::testing {
namespace {

using forms::test::clickNode;

// One row per terminal type: the menu item to choose, then the state and window expected once the
// switch has run.
struct TypeCase {
    const char* name;
    // A function rather than a reference to the item, because the table is built before a window
    // exists; the lambdas capture nothing, so they convert to this pointer.
    forms::MenuItem& (*item)(frmQuornwork&);
    const char* type;
    const char* tag;
    std::array<std::int16_t, 2> widths;
    int nodes;
    bool wireless;
};

// The order matters. The window starts as Corvane S and SwitchTo returns at once for the current
// type, so S comes last and each row is a real change from the one before.
const TypeCase kTypes[] = {
    {"X", [](frmQuornwork& w) -> forms::MenuItem& { return w.TerminalTypeX; }, "Corvane R", "CrvX-1.12", {20, 15}, 33, false},
    {"S WLAN", [](frmQuornwork& w) -> forms::MenuItem& { return w.TerminalTypeSW; }, "Corvane S WLAN", "CrwS-1.12", {16, 12}, 14, true},
    {"X WLAN", [](frmQuornwork& w) -> forms::MenuItem& { return w.TerminalTypeW; }, "Corvane R WLAN", "CrwX-1.12", {20, 15}, 14, true},
    {"S", [](frmQuornwork& w) -> forms::MenuItem& { return w.TerminalTypeS; }, "Corvane S", "CrvS-1.12", {16, 12}, 33, false},
};

TEST_F(ShellTest, SwitchThroughAllFourTypes) {
    frmQuornwork& win = start();
    DesignerState& s = State();
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(c.name);
        clickNode(win.TreeView1, "B"); // a page in front: the switch brings the list back
        c.item(win).userChoose();
        EXPECT_EQ(s.TerminalType, c.type);
        EXPECT_EQ(s.PjtTag, c.tag);
        // Wireless types keep their record in W, batch types in SX. The raw field includes the
        // closing NUL, so the nine characters of "CrvX-1.12" compare as ten.
        EXPECT_EQ(std::string(s.IsWireless() ? s.W.Tag.raw() : s.SX.Tag.raw()), std::string(c.tag) + '\0');
        EXPECT_EQ(s.LineWidth, c.widths);
        EXPECT_EQ(win.Caption(), "untitled(" + std::string(c.type) + ") - Loomcraft");
        EXPECT_EQ(win.TreeView1.NodeCount(), c.nodes);
        EXPECT_EQ(win.TreeView1.SelectedItem(), win.NodeAt(1));
        // Comparing addresses works because both loops bind references into kTypes; a copy in
        // either loop would never match.
        for (const TypeCase& other : kTypes) EXPECT_EQ(other.item(win).Checked(), &other == &c) << other.name;
        EXPECT_EQ(win.menuLookup.Visible(), !c.wireless);
        EXPECT_EQ(win.menuReceiveData.Visible(), !c.wireless);
        EXPECT_EQ(win.menuRFDBMan.Visible(), c.wireless);
        EXPECT_EQ(win.menuTypeCon.Visible(), !c.wireless);
        EXPECT_EQ(win.menuTypeCon.Enabled(), !c.wireless);
        EXPECT_TRUE(isFront(win.lv1));
        EXPECT_EQ(win.lv1.Count(), c.wireless ? 5 : 6);
        // The progress bar takes the focus during the switch and is then hidden. SwitchTo hands
        // the focus to the tree for wireless types only, so nothing is checked for the others.
        if (c.wireless) {
            EXPECT_EQ(win.ActiveControl(), &win.TreeView1);
        }
        EXPECT_FALSE(win.pb1.Visible());
        EXPECT_EQ(win.AskOnClose, 2);
        // The next round relies on this: a value of 1 would make its switch ask to save.
        EXPECT_EQ(s.PjtModified, 0);
        EXPECT_EQ(s.PjtSaved, 0);
    }
    EXPECT_TRUE(services_.messages.empty()); // nothing was modified: no question
}

TEST_F(ShellTest, ChoosingTheCurrentTypeDoesNothing) {
    frmQuornwork& win = start();
    // With the project modified, a switch that went past the early return would show up as a
    // question.
    State().PjtModified = 1;
    State().PjtName = "orders";
    win.TerminalTypeS.userChoose();
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_EQ(State().PjtName, "orders");
    EXPECT_EQ(State().PjtModified, 1);
}

TEST_F(ShellTest, SaveQuestionOfAModifiedProject) {
    struct Case {
        const char* name;
        int answer;
        std::optional<std::string> saveDialog; // the file chosen after Yes (under the test folder); nothing: Cancel
        bool switched;
        std::size_t messages;                  // the question, and a failed save's report
    };
    const Case cases[] = {
        {"Cancel", forms::mb::Cancel, std::nullopt, false, 1},
        {"No", forms::mb::No, std::nullopt, true, 1},
        // Cancel in the save dialog after Yes keeps the project the user wanted saved.
        {"Yes, then Cancel in the save dialog", forms::mb::Yes, std::nullopt, false, 1},
        {"Yes, a file chosen", forms::mb::Yes, "Orders.crv", true, 1},
        // A save that fails keeps the project too.
        {"Yes, the save fails", forms::mb::Yes, "gone/Orders.crv", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own window and an empty message list, since a switched case leaves
        // another type behind and messages[0] must be this case's question.
        window_.reset();
        services_.messages.clear();
        frmQuornwork& win = start();
        DesignerState& s = State();
        s.PjtModified = 1;
        s.PjtName = "orders";
        // Answers are set before the item is chosen, because the question and the save dialog both
        // run inside userChoose.
        services_.answerMessage(c.answer);
        s.SX.Prompts.MainMenu[0].set("Kept text");
        // Only Yes leads to the save dialog; an empty answer stands for Cancel there.
        if (c.answer == forms::mb::Yes)
            services_.answerFile(c.saveDialog ? std::optional<std::string>((tmp_ / *c.saveDialog).string())
                                              : std::nullopt);
        win.TerminalTypeSW.userChoose();

        // Stops the test here on a mismatch, as the next line indexes the first message.
        ASSERT_EQ(services_.messages.size(), c.messages);
        const auto& box = services_.messages[0].request;
        EXPECT_EQ(box.prompt, "The project has changed.\r\nDo you want to save the changes?");
        EXPECT_EQ(box.title, "Loomcraft for Corvane Halverdun");
        EXPECT_EQ(box.buttons, forms::mb::YesNoCancel);
        EXPECT_EQ(box.icon, forms::mb::Exclamation);
        // True only for "Yes, a file chosen": No also switches, but writes no file.
        if (c.switched && c.saveDialog) {
            // the project was written in its own type before it was dropped
            std::ifstream in(tmp_ / *c.saveDialog, std::ios::binary);
            std::string head(kSXRecordSize, '\0');
            in.read(head.data(), std::streamsize(head.size()));
            ASSERT_EQ(in.gcount(), std::streamsize(kSXRecordSize));
            EXPECT_EQ(head.substr(0, 9), "CrvS-1.12");
            // The explicit length of 10 keeps the NUL after the nine characters of the text, which
            // a plain literal would lose.
            EXPECT_EQ(head.substr(offsetof(SXProjectRecord, Prompts), 10), std::string("Kept text\0", 10));
        }
        if (c.switched) {
            EXPECT_EQ(s.TerminalType, "Corvane S WLAN");
            EXPECT_EQ(s.PjtModified, 0);
            EXPECT_EQ(win.Caption(), "untitled(Corvane S WLAN) - Loomcraft");
        } else {
            EXPECT_EQ(s.TerminalType, "Corvane S");
            EXPECT_EQ(s.PjtModified, 1);
            EXPECT_EQ(s.PjtName, "orders");
            // The menu ticks and tool menus change only after the question is passed, so a refused
            // switch must leave them as they were.
            EXPECT_TRUE(win.TerminalTypeS.Checked());
            EXPECT_FALSE(win.TerminalTypeSW.Checked());
            EXPECT_TRUE(win.menuLookup.Visible());
            EXPECT_FALSE(win.menuRFDBMan.Visible());
            EXPECT_EQ(win.TreeView1.NodeCount(), 33);
        }
    }
}

TEST_F(ShellTest, NewProjectOfTheSwitchTakesTheCurrentLanguage) {
    addLanguage("Deutsch", "[Quornwork]\nDefault Project Name=neu\n[Form]\nDefault Form Name=Maske\n");
    writeSettings("[Language Option]\nCurrent Language=Deutsch\n");
    frmQuornwork& win = start();
    // Any type but the current S would do; choosing S would return before a new project is made.
    win.TerminalTypeX.userChoose();
    // The caption joins the language's default name and the type, "neu" + "(Corvane R) -
    // Loomcraft"; the type itself is not translated.
    EXPECT_EQ(win.Caption(), "neu(Corvane R) - Loomcraft");
    EXPECT_EQ(State().PjtName, "neu");
    EXPECT_EQ(win.TreeView1.Nodes("Form4").Text(), "Maske 4");
}

} // namespace
} // namespace designer::testing
