// Dialog life, modal runs, form events and the scripted services.
#include "fixture.h"

using namespace forms;
using forms_tests::Trace;

namespace {

// One trace shared by each dlgPick and the test bodies, so that form events and test steps fall
// into a single order. It lives as long as the process, which is why the fixture clears it before
// each test.
Trace& log() {
    static Trace t;
    return t;
}

// A dialog as the pages write them: public members, Load fills it, OK and Cancel unload it.
struct dlgPick : Form {
    int N = 5;
    bool Ret = false;
    // The form holds the controls and these are references to them. The first one added, txtValue,
    // is the one that gets the focus when the form is shown.
    TextBox& txtValue = add<TextBox>("txtValue");
    ComboBox& cmbKind = add<ComboBox>("cmbKind");
    CommandButton& cmdOK = add<CommandButton>("cmdOK");
    CommandButton& cmdCancel = add<CommandButton>("cmdCancel");
    dlgPick() {
        setName("dlgPick");
        // The list is filled without clearing it first, which works because unloading empties it:
        // a second load gives two items, not four. Copying N into the box makes a reopened dialog
        // start from the last accepted value.
        Load = [this] {
            log().push_back("Load");
            cmbKind.AddItem("one"); // fills afresh on every load
            cmbKind.AddItem("two");
            txtValue.setText(std::to_string(N));
        };
        Unload = [](bool&) { log().push_back("Unload"); };
        cmdOK.Click = [this] {
            // The text has to be read before the unload, which resets the controls. std::stoi
            // throws on text that doesn't start with a number, and then N and Ret keep their
            // values and the dialog stays loaded; "7x" is read as 7.
            N = std::stoi(txtValue.Text());
            Ret = true;
            // The namespace is needed here, as a plain Unload inside the form would name the event
            // handler member.
            forms::Unload(*this);
        };
        cmdCancel.Click = [this] {
            // Ret outlives an unload, so a true left by an earlier OK has to be taken back here.
            Ret = false;
            forms::Unload(*this);
        };
    }
};

class FormsDialogs : public ::testing::Test {
protected:
    void SetUp() override { log().clear(); }
    // Default instances are kept between calls and would carry a changed N or an added handler
    // into the next test. This runs before the fixture's members are destroyed, so services is
    // still there while the instances go.
    void TearDown() override { resetInstances(); }
    test::ScriptedServices services;
};

TEST_F(FormsDialogs, ReferencingDefaultInstanceLoadsItHiddenOnce) {
    // The first reference creates and loads the instance, and the later ones find the same object
    // still loaded, hence a single "Load" in the trace.
    EXPECT_EQ(instance<dlgPick>().N, 5);
    EXPECT_EQ(instance<dlgPick>().N, 5);
    EXPECT_EQ(log(), (Trace{"Load"}));
    EXPECT_TRUE(instance<dlgPick>().Loaded());
    EXPECT_FALSE(instance<dlgPick>().Visible());
}

TEST_F(FormsDialogs, ModalShowBlocksUntilHiddenAndReloadsAfterUnload) {
    auto& dlg = instance<dlgPick>();
    // The script has to be set before Show, since it runs while Show blocks. It is looked up by
    // the form's name, which dlgPick's constructor sets, and that is what makes the cast valid.
    services.onModal("dlgPick", [](Form& f) {
        auto& d = static_cast<dlgPick&>(f);
        log().push_back("shown");
        d.txtValue.setText("7");
        // OK unloads the form from inside the modal run, which ends it; "Unload" is therefore
        // traced before "after Show".
        test::click(d.cmdOK);
    });
    dlg.Show(Modal);
    log().push_back("after Show");
    EXPECT_EQ(log(), (Trace{"Load", "shown", "Unload", "after Show"}));
    EXPECT_TRUE(dlg.Ret);
    EXPECT_FALSE(dlg.Loaded());

    // Shown again: Load runs again on fresh controls; public members kept their values.
    log().clear();
    services.onModal("dlgPick", [](Form& f) {
        auto& d = static_cast<dlgPick&>(f);
        EXPECT_EQ(d.txtValue.Text(), "7");
        EXPECT_EQ(d.cmbKind.ListCount(), 2);
        test::click(d.cmdCancel);
    });
    // The reference itself loads the form again, so Load has already put N, now 7, into the box
    // when the script looks at it.
    instance<dlgPick>().Show(Modal);
    EXPECT_EQ(log(), (Trace{"Load", "Unload"}));
    // Cancel doesn't touch N, so the 7 accepted in the first run stays.
    EXPECT_EQ(dlg.N, 7);
    EXPECT_FALSE(dlg.Ret);
}

TEST_F(FormsDialogs, ShownFormFocusesFirstTabStop) {
    auto& dlg = instance<dlgPick>();
    Trace t;
    dlg.txtValue.GotFocus = [&] { t.push_back("txtValue.GotFocus"); };
    // The focus moves before the script runs, so the event comes first in the trace and
    // ActiveControl is already set here.
    services.onModal("dlgPick", [&](Form& f) { t.push_back("focus on " + f.ActiveControl()->Name()); });
    dlg.Show(Modal);
    EXPECT_EQ(t, (Trace{"txtValue.GotFocus", "focus on txtValue"}));
}

TEST_F(FormsDialogs, ElementsLoadedAtRunTimeGoWithUnload) {
    struct dlgLines : Form {
        // The array starts with one element, index 0. Load adds 1 and 2, which makes the count of
        // 3 checked below.
        ControlArray<TextBox> txtLine{*this, "txtLine", 1};
        dlgLines() {
            Load = [this] {
                for (int i = 1; i <= 2; ++i) txtLine.Load(i, {0, 400 * i, 1000, 300}).setText("line");
            };
        }
    } f;
    forms::Load(f);
    EXPECT_EQ(f.txtLine.Count(), 3);
    ASSERT_TRUE(forms::Unload(f));
    EXPECT_FALSE(f.txtLine.exists(2));
    // Indexing an element that has been unloaded still gives a control, only a hidden one, so ask
    // exists() to learn whether it is loaded.
    EXPECT_FALSE(f.txtLine(2).Visible());
    forms::Load(f); // Load runs again and loads them again without an error
    EXPECT_TRUE(f.txtLine.exists(2));
    EXPECT_TRUE(f.txtLine(2).Visible());
    EXPECT_EQ(f.txtLine(2).Top(), 800);
    // Index 1 was loaded by the form's own Load just before, and loading an index twice is
    // refused.
    EXPECT_THROW(f.txtLine.Load(1, {}), std::invalid_argument);
}

TEST_F(FormsDialogs, ClosingByFrameIsCancel) {
    auto& dlg = instance<dlgPick>();
    dlg.Ret = true;
    // Starts at a value the test doesn't expect, so a handler that was never called shows up as a
    // failure.
    int mode = -1;
    dlg.QueryUnload = [&](bool&, int m) { mode = m; };
    dlg.Show(Modal); // no script: the user closes it by its frame
    EXPECT_EQ(mode, FormControlMenu);
    EXPECT_FALSE(dlg.Loaded());
    EXPECT_FALSE(dlg.Visible());
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"dlgPick"}));
}

TEST_F(FormsDialogs, QueryUnloadCanCancel) {
    dlgPick f;
    forms::Load(f);
    f.Show();
    f.QueryUnload = [](bool& cancel, int) { cancel = true; };
    // The result tells the caller whether the form really went; after a refusal it is still loaded
    // and visible.
    EXPECT_FALSE(forms::Unload(f));
    EXPECT_TRUE(f.Loaded());
    EXPECT_TRUE(f.Visible());
    // The handler would refuse each further attempt, so it is taken off before the unload that
    // must succeed.
    f.QueryUnload = nullptr;
    EXPECT_TRUE(forms::Unload(f));
    EXPECT_FALSE(f.Visible());
}

TEST_F(FormsDialogs, ResizeAndWindowState) {
    dlgPick f;
    Trace t;
    f.Resize = [&] { t.push_back("Resize"); };
    forms::Load(f);
    f.userResize(4000, 3000);
    // The same size again still raises Resize, while minimizing raises none and leaves ScaleWidth
    // at the last size, 4000.
    f.userResize(4000, 3000);
    f.userSetWindowState(WindowState::Minimized);
    EXPECT_EQ(t, (Trace{"Resize", "Resize"}));
    EXPECT_EQ(f.windowState(), WindowState::Minimized);
    EXPECT_EQ(f.ScaleWidth(), 4000);
}

TEST_F(FormsDialogs, ShowingVisibleFormModallyIsAnError) {
    dlgPick f;
    // Show without an argument returns at once and leaves the form visible, which is the state a
    // modal Show refuses.
    f.Show();
    EXPECT_THROW(f.Show(Modal), std::logic_error);
}

// Message boxes: the flags split into buttons, icon and default; the answer comes back.
struct BoxCase {
    int flags;
    int queued;          // 0: none, the default answer
    // The default button is counted from 0, while the answer is the code of a button: YesNo with
    // DefaultButton2 gives index 1, and with nothing queued the answer is mb::No. An icon of 0
    // means that no icon flag was given.
    int buttons, icon, defaultButton, answer;
    bool onTop = false;
};

TEST_F(FormsDialogs, MessageBoxes) {
    setAppTitle("Loomcraft");
    const BoxCase cases[] = {
        {mb::OKOnly, 0, mb::OKOnly, 0, 0, mb::OK},
        {mb::YesNoCancel | mb::Question, mb::No, mb::YesNoCancel, mb::Question, 0, mb::No},
        {mb::YesNo | mb::Exclamation | mb::DefaultButton2, 0, mb::YesNo, mb::Exclamation, 1, mb::No},
        {mb::OKCancel | mb::Critical, mb::Cancel, mb::OKCancel, mb::Critical, 0, mb::Cancel},
        {mb::AbortRetryIgnore | mb::DefaultButton3, 0, mb::AbortRetryIgnore, 0, 2, mb::Ignore},
        {mb::RetryCancel | mb::Information, 0, mb::RetryCancel, mb::Information, 0, mb::Retry},
        {mb::YesNo | mb::Question | mb::DefaultButton2 | mb::SystemModal, 0, mb::YesNo, mb::Question, 1, mb::No, true},
        {mb::OKOnly | mb::SystemModal, 0, mb::OKOnly, 0, 0, mb::OK, true},
    };
    for (const auto& c : cases) {
        // Emptied on each pass so that messages[0] is the box of the current case.
        services.messages.clear();
        // A queued answer serves one box only, so the next case without one gets its default
        // button again.
        if (c.queued) services.answerMessage(c.queued);
        EXPECT_EQ(MsgBox("Save changes?", c.flags), c.answer) << c.flags;
        ASSERT_EQ(services.messages.size(), 1u);
        const auto& r = services.messages[0].request;
        EXPECT_EQ(r.prompt, "Save changes?");
        EXPECT_EQ(r.title, "Loomcraft");
        EXPECT_EQ(r.buttons, c.buttons);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(r.defaultButton, c.defaultButton);
        EXPECT_EQ(r.alwaysOnTop, c.onTop);
    }
    MsgBox("x", mb::OKOnly, "Own title");
    EXPECT_EQ(services.messages.back().request.title, "Own title");
    // The title is kept outside the fixture, so it is put back for the tests that follow.
    setAppTitle("");
}

TEST_F(FormsDialogs, ClosedMessageBoxAnswersCancelWhereThereIsOne) {
    MessageBoxRequest r;
    // The first pair spells out its type so that the list's element type can be deduced; the
    // others can then be bare braces. OKOnly has no Cancel button, so closing it counts as OK.
    for (auto [buttons, closed] : {std::pair{mb::YesNoCancel, mb::Cancel}, {mb::OKCancel, mb::Cancel},
                                   {mb::RetryCancel, mb::Cancel}, {mb::OKOnly, mb::OK}}) {
        r.buttons = buttons;
        EXPECT_EQ(r.closedAnswer(), closed) << buttons;
    }
}

TEST_F(FormsDialogs, FileDialogs) {
    struct F : Form {
        CommonDialog& cdlg = add<CommonDialog>("cdlg");
    } f;
    f.cdlg.Filter = "Project (*.crv)|*.crv";
    f.cdlg.Flags = CommonDialog::FileMustExist | CommonDialog::HideReadOnly;
    f.cdlg.InitDir = "/tmp/projects";
    // One answer serves one dialog. ShowOpen uses it up, so the later ShowSave and ShowOpen find
    // none and count as cancelled.
    services.answerFile("/tmp/projects/a.crv");
    EXPECT_TRUE(f.cdlg.ShowOpen());
    EXPECT_EQ(f.cdlg.FileName, "/tmp/projects/a.crv");
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    EXPECT_FALSE(services.fileDialogs[0].save);
    EXPECT_EQ(services.fileDialogs[0].filter, "Project (*.crv)|*.crv");
    EXPECT_EQ(services.fileDialogs[0].flags, 0x1004);
    EXPECT_EQ(services.fileDialogs[0].initDir, "/tmp/projects");

    // Cancel: false and FileName untouched, or the cancel error when asked for.
    EXPECT_FALSE(f.cdlg.ShowSave());
    EXPECT_TRUE(services.fileDialogs[1].save);
    EXPECT_EQ(f.cdlg.FileName, "/tmp/projects/a.crv");
    f.cdlg.CancelError = true;
    EXPECT_THROW(f.cdlg.ShowOpen(), CancelError);
}

TEST_F(FormsDialogs, FileDialogReportsTheChosenFilter) {
    CommonDialog cd;
    // The filter is a row of description and pattern pairs, and FilterIndex counts the pairs from
    // 1, so 2 is the Data pair.
    cd.Filter = "Text (*.txt)|*.txt|Data (*.dat)|*.dat|All (*.*)|*.*";
    cd.FilterIndex = 2;
    services.answerFile("/tmp/a.txt", 1);   // the user switched to the first filter
    ASSERT_TRUE(cd.ShowOpen());
    // The request keeps the index the dialog opened with, while FilterIndex on the control takes
    // the one the user ended on.
    EXPECT_EQ(services.fileDialogs[0].filterIndex, 2);
    EXPECT_EQ(cd.FilterIndex, 1);
    services.answerFile("/tmp/b.dat");      // left as it opened
    ASSERT_TRUE(cd.ShowSave());
    // With no filter in the answer the index stays at 1, even though the chosen file ends in .dat:
    // it isn't worked out from the name.
    EXPECT_EQ(cd.FilterIndex, 1);
    cd.FilterIndex = 3;
    services.answerFile(std::nullopt);      // Cancel changes nothing
    EXPECT_FALSE(cd.ShowOpen());
    EXPECT_EQ(cd.FilterIndex, 3);
    EXPECT_EQ(cd.FileName, "/tmp/b.dat");
}

TEST_F(FormsDialogs, BusyPointerNestsAndEnds) {
    {
        BusyPointer outer;
        EXPECT_TRUE(services.busy);
        {
            // Destroyed at the end of this inner block, while the outer one still holds the
            // pointer busy.
            BusyPointer inner;
        }
        EXPECT_TRUE(services.busy); // the inner end leaves the outer one showing
    }
    EXPECT_FALSE(services.busy);
}

TEST_F(FormsDialogs, Clipboard) {
    Clipboard::SetText("abc");
    EXPECT_EQ(Clipboard::GetText(), "abc");
    // The text goes through the installed services, so the test never depends on the desktop's own
    // clipboard.
    EXPECT_EQ(services.clipboard, "abc");
    Clipboard::Clear();
    EXPECT_EQ(Clipboard::GetText(), "");
}

TEST_F(FormsDialogs, TimersTickFromTheTestClock) {
    struct F : Form {
        Timer& tmr = add<Timer>("tmrPoll");
        int ticks = 0;
        F() { tmr.Tick = [this] { ++ticks; }; }
    } f;
    f.tmr.setInterval(100);
    // The timer has an interval here, but time that passes while its form isn't loaded raises no
    // ticks.
    services.advance(1000); // not loaded: never
    EXPECT_EQ(f.ticks, 0);
    forms::Load(f);
    f.tmr.setInterval(0);
    services.advance(1000); // Interval 0: never
    EXPECT_EQ(f.ticks, 0);
    f.tmr.setInterval(300);
    services.advance(250);
    EXPECT_EQ(f.ticks, 0);
    // The 250 ms already passed count towards the first tick: 250 + 400 = 650, with ticks due at
    // 300 and 600.
    services.advance(400); // 650 ms: two ticks
    EXPECT_EQ(f.ticks, 2);
    f.tmr.setEnabled(false);
    services.advance(1000);
    EXPECT_EQ(f.ticks, 2);
    f.tmr.setEnabled(true);
    f.tmr.Tick = [&f] {
        ++f.ticks;
        // Switching the timer off inside its own tick has to stop the rest of the same advance. At
        // 300 ms, 1000 ms would otherwise bring three ticks, but the count goes only from 2 to 3.
        f.tmr.setEnabled(false); // a one-shot
    };
    services.advance(1000);
    EXPECT_EQ(f.ticks, 3);
    f.tmr.setEnabled(true);
    forms::Unload(f); // the design state (Interval 0) comes back and nothing ticks
    // Gives the timer an interval again, so that the missing ticks below come from the form being
    // unloaded and not from Interval 0.
    f.tmr.setInterval(100);
    services.advance(1000);
    EXPECT_EQ(f.ticks, 3);
}

TEST_F(FormsDialogs, ExceptionFromHandlerStopsAtTheUserInput) {
    struct F : Form {
        CommandButton& cmd = add<CommandButton>("cmd");
        F() { cmd.Click = [] { throw std::runtime_error("boom"); }; }
    } f;
    // The click stands for user input, where the exception is caught and its text handed to
    // services.errors. It doesn't reach the test, which simply goes on to the checks.
    test::click(f.cmd);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0], "boom");
}

} // namespace
