// The main window driven as a user would: menu items, toolbar, the model combo, scripted boxes and
// file dialogs, in both editions.
#include <gtest/gtest.h>

#include <memory>

#include "emucfg/core/defaults.h"
#include "emucfg/core/document.h"
#include "emucfg/core/tests/files.h"
#include "emucfg/core/tests/golden.h"
#include "emucfg/ui/mainwindow.h"
#include "emucfg/ui/sheet.h"
#include "platform/forms/test.h"
#include "tests/support/TempDir.h"

namespace emucfg {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditionKind, outside the anonymous one. Failure messages then name the edition instead of
// printing a number.
inline void PrintTo(EditionKind k, std::ostream* os) { *os << (k == EditionKind::VT ? "VT" : "TN5250"); }
} // namespace emucfg

namespace emucfg::ui {
namespace {

using forms::test::ScriptedServices;

// Fixture run once for each edition, so every expectation either holds for both or branches on
// vt(). The scripted services stand in for the user at message boxes, file dialogs and modal
// forms, and record what was shown. The replaced driver records downloads instead of carrying them
// out.
class Window : public testing::TestWithParam<EditionKind> {
protected:
    bool vt() const { return GetParam() == EditionKind::VT; }
    const Edition& edition() const { return vt() ? VtEdition() : Tn5250Edition(); }
    void SetUp() override {
        scoped_ = std::make_unique<ScopedState>(edition());
        // The call hands back the driver it replaces, which is kept for TearDown. The new one
        // notes the command id and returns 1 without contacting a terminal.
        previousDriver_ = SetDownloadDriver([this](int command) {
            downloads.push_back(command);
            return 1;
        });
        window_ = std::make_unique<MainWindow>();
        forms::Load(*window_);
    }
    void TearDown() override {
        window_.reset();
        // The recording driver captures this fixture, so it must not stay installed once the
        // fixture is gone. The window is destroyed before the drivers are swapped back.
        SetDownloadDriver(std::move(previousDriver_));
        forms::resetInstances();
    }
    MainWindow& w() { return *window_; }
    void choose(int id) { w().menuItem(id).userChoose(); }
    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const auto& m : services.messages) out.push_back(m.request.prompt);
        return out;
    }
    // Index 0 is the "Select Product" row, meaning no model; 1 and 2 are the models.
    void pickModel(int m) { forms::test::choose(w().modelCombo(), m); }
    std::string file(const std::string& name) const { return (dir.path() / name).string(); }

    corvane::test::TempDir dir;
    ScriptedServices services;
    std::vector<int> downloads;
    std::unique_ptr<ScopedState> scoped_;
    std::unique_ptr<MainWindow> window_;
    DownloadDriver previousDriver_;
};

TEST_P(Window, StartUpState) {
    EXPECT_EQ(w().Caption(), vt() ? "Emulation Loomcraft - VT" : "Emulation Loomcraft - TN5250");
    EXPECT_EQ(w().modelCombo().ListIndex(), 0);
    EXPECT_EQ(w().modelCombo().ListCount(), 3);
    EXPECT_EQ(w().modelCombo().List(0), "Select Product");
    EXPECT_EQ(w().modelCombo().List(2), "Corvane R");
    EXPECT_EQ(w().tree().NodeCount(), 0);
    EXPECT_TRUE(w().tree().Visible());
    EXPECT_FALSE(w().client().Visible());
    EXPECT_EQ(State().byte(Field::TerminalModel), 0);
    EXPECT_TRUE(w().menuItem(kCmdConnect).Enabled());
    // These four commands need a session, so they start disabled in the menu and on the toolbar
    // alike.
    for (int id : {kCmdDisconnect, kCmdStartCapture, kCmdCapture, kCmdStopCapture}) {
        EXPECT_FALSE(w().menuItem(id).Enabled()) << id;
        EXPECT_FALSE(w().toolbar().Buttons(w().toolbarIndex(id)).enabled) << id;
    }
    // Tooltips are the string of the command id + 1000.
    EXPECT_EQ(w().toolbar().Buttons(w().toolbarIndex(kCmdStartCapture)).toolTip, "Start Capture");
    EXPECT_EQ(w().toolbar().Buttons(w().toolbarIndex(kCmdDownloadSettings)).toolTip, "Download");
    EXPECT_EQ(&w().modelCombo().Parent()->form()->get<forms::Toolbar>("toolbar1"), &w().toolbar());

    w().Show();
    w().startUp();
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"AboutBox"}));
    // Only the TN5250 edition has a session log, so the VT edition leaves the folder path empty.
    EXPECT_EQ(w().sessionLogFolder().empty(), vt());
    if (!vt()) EXPECT_EQ(w().sessionLogFolder().filename(), "Logs");
}

TEST_P(Window, AboutBoxTexts) {
    // The captions are checked while the box is up, and the click on its button is what lets the
    // modal call return to choose().
    services.onModal("AboutBox", [this](forms::Form& f) {
        EXPECT_EQ(f.Caption(), "The Emulation Loomcraft");
        EXPECT_EQ(f.get<forms::Label>("label101").Caption(),
                  vt() ? "Emulation Loomcraft For VT(V2.70.0)" : "Emulation Loomcraft For 5250 (V2.70.0)");
        EXPECT_EQ(f.get<forms::Label>("label102").Caption(), LoadResourceText(4003));
        forms::test::click(f.get<forms::CommandButton>("button1"));
    });
    choose(kCmdAbout);
    EXPECT_EQ(services.modalForms.size(), 1u);
    EXPECT_EQ(w().menuItem(kCmdAbout).Caption(), vt() ? "About &TolvexNet..." : "About &Emulation Loomcraft...");
}

TEST_P(Window, WithoutModelTheCommandsRefuse) {
    for (int id : {kCmdNew, kCmdSave, kCmdSaveAs, kCmdConfigure, kCmdDownloadSettings}) {
        services.messages.clear();
        // The focus is moved off the combo first. Otherwise the check that a refusal puts it on
        // the combo could pass without anything having happened.
        w().tree().SetFocus();
        choose(id);
        ASSERT_EQ(prompts(), (std::vector<std::string>{"Please select product !!"})) << id;
        EXPECT_EQ(services.messages[0].request.title, w().Caption());
        EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);
        EXPECT_EQ(w().ActiveControl(), &w().modelCombo()) << id;
    }
    // Checked after all five commands: none got past the model test to a file dialog, a form or a
    // download.
    EXPECT_TRUE(services.fileDialogs.empty());
    EXPECT_TRUE(services.modalForms.empty());
    EXPECT_TRUE(downloads.empty());
    // Open and Download Program need no model.
    services.messages.clear();
    choose(kCmdOpen);
    // No file answer is queued, so the dialog is counted and then ends as cancelled.
    EXPECT_EQ(services.fileDialogs.size(), 1u);
    choose(kCmdDownloadProgram);
    EXPECT_EQ(downloads, (std::vector<int>{kCmdDownloadProgram}));
    EXPECT_TRUE(services.messages.empty());
}

TEST_P(Window, ModelChangeResetsWithoutAQuestion) {
    pickModel(1);
    // Flipping one bit makes the record differ from the model's defaults, so the comparisons below
    // can tell a reset from no reset.
    State().byte(Field::KeyClick) ^= 1;
    State().DocumentChanged = true;
    State().DocumentName = file("a.TVN");
    pickModel(2);
    EXPECT_TRUE(services.messages.empty());
    // The whole record is compared, which shows that the edit made under model 1 did not survive
    // the change to model 2.
    EXPECT_EQ(State().Record, emucfg::test::goldenDefaults(GetParam(), 2));
    EXPECT_FALSE(State().DocumentChanged);
    EXPECT_TRUE(State().DocumentName.empty());
    ASSERT_GT(w().tree().NodeCount(), 0);
    EXPECT_EQ(w().tree().roots().size(), 6u);
    // The same model again changes nothing.
    State().byte(Field::KeyClick) ^= 1;
    pickModel(2);
    // The flipped bit is still there, so picking the current model again did not reload the
    // defaults.
    EXPECT_NE(State().Record, emucfg::test::goldenDefaults(GetParam(), 2));
    // Back to no model: the tree is empty.
    pickModel(0);
    EXPECT_EQ(w().tree().NodeCount(), 0);
}

// The question before New, Open, Save/Save As (no question) and Exit, with each answer.
struct SaveCase {
    const char* name;
    int command;
    std::vector<int> answers;       // message boxes, in order
    // Matters only when the answer is Yes: the document has no name then, so saving has to go
    // through the Save As dialog.
    bool saveAsCancelled;           // the Save As dialog (no name yet) is cancelled
    // False when the user cancelled at either step. The command must then leave the record, the
    // changed flag and the window as they were.
    bool proceeds;                  // the command went on past the question
};

TEST_P(Window, SaveTheProgramQuestion) {
    const SaveCase cases[] = {
        {"New No", kCmdNew, {forms::mb::No}, false, true},
        {"New Cancel", kCmdNew, {forms::mb::Cancel}, false, false},
        {"New Yes saves", kCmdNew, {forms::mb::Yes}, false, true},
        {"New Yes then Cancel", kCmdNew, {forms::mb::Yes}, true, false},
        {"Open No", kCmdOpen, {forms::mb::No}, false, true},
        {"Open Yes then Cancel", kCmdOpen, {forms::mb::Yes}, true, false},
        {"Exit Cancel", kCmdExit, {forms::mb::Cancel}, false, false},
        {"Exit Yes then Cancel", kCmdExit, {forms::mb::Yes}, true, false},
        {"Exit No", kCmdExit, {forms::mb::No}, false, true},
    };
    // All cases share one window, so the lists kept by the services are cleared each time.
    // Leftover file answers would otherwise be used up by the next case's dialog.
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.messages.clear();
        services.fileDialogs.clear();
        services.modalForms.clear();
        services.fileAnswers.clear();
        w().Show();
        // This loads the defaults in the first case; later the model is already selected and
        // picking it changes nothing. The bit flip below therefore works on what the previous case
        // left.
        pickModel(1);
        State().DocumentName.clear();
        State().byte(Field::KeyClick) ^= 1;
        State().DocumentChanged = true;
        // Taken after the edit, this is what a stopped command must leave in place. The defaults
        // would not do, as the flip may have just turned the record back into them.
        const auto edited = State().Record;
        for (int a : c.answers) services.answerMessage(a);
        // The first three letters of the case name the file: "New Yes saves" writes New.TVN.
        const std::string saved = file(std::string(c.name).substr(0, 3) + ".TVN");
        const bool yes = c.answers[0] == forms::mb::Yes;
        // An empty optional is the user cancelling the Save As dialog. Nothing is queued for No or
        // Cancel, since an unused answer would go to the dialog that Open shows.
        if (yes) services.answerFile(c.saveAsCancelled ? std::nullopt : std::optional<std::string>(saved));
        choose(c.command);
        ASSERT_GE(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].request.prompt, "Save the program ?");
        EXPECT_EQ(services.messages[0].request.buttons, forms::mb::YesNoCancel);
        if (!c.proceeds) {
            EXPECT_EQ(State().Record, edited);
            EXPECT_TRUE(State().DocumentChanged);
            EXPECT_TRUE(services.modalForms.empty());
            if (c.command == kCmdExit) EXPECT_TRUE(w().Visible());
            continue;
        }
        // The file has the edition's full document size, so the save was completed before the
        // command went on.
        if (yes) EXPECT_EQ(emucfg::test::readBytes(saved).size(), DocumentSize(edition()));
        switch (c.command) {
        case kCmdNew:
            EXPECT_EQ(services.modalForms, (std::vector<std::string>{"Settings"}));
            // New went on to replace the edited record with the defaults of model 1, both after No
            // and after a successful save.
            EXPECT_EQ(State().Record, emucfg::test::goldenDefaults(GetParam(), 1));
            break;
        case kCmdOpen: EXPECT_EQ(services.fileDialogs.size(), 1u); break;
        case kCmdExit: EXPECT_FALSE(w().Visible()); break;
        }
    }
}

TEST_P(Window, FailedSaveStopsTheCommand) {
    pickModel(1);
    State().byte(Field::KeyClick) ^= 1;
    State().DocumentChanged = true;
    // The name is not empty, so saving goes straight to this path without a Save As dialog, and
    // fails because the parent folder does not exist.
    State().DocumentName = file("missing-folder/x.TVN"); // cannot be written
    services.answerMessage(forms::mb::Yes);
    choose(kCmdNew);
    EXPECT_EQ(services.messages.size(), 2u); // the question, then the write failure
    // No Settings form means that New stopped at the failed save, and the flag below shows that
    // the edit still counts as unsaved.
    EXPECT_TRUE(services.modalForms.empty());
    EXPECT_TRUE(State().DocumentChanged);
    // Save itself: the failure leaves the flag set; a good save clears it.
    choose(kCmdSave);
    EXPECT_TRUE(State().DocumentChanged);
    State().DocumentName = file("good.TVN");
    choose(kCmdSave);
    EXPECT_FALSE(State().DocumentChanged);
    services.answerFile(file("other"));
    choose(kCmdSaveAs);
    // The name was given without an extension, and .TVN was added.
    EXPECT_EQ(State().DocumentName, file("other.TVN"));
}

TEST_P(Window, OpenModelTwoDocumentSelectsItsModel) {
    auto doc = emucfg::test::goldenDefaults(GetParam(), 2);
    // The defaults are brought to the size of a whole document with zeros, so the file has the
    // length that the edition expects.
    doc.resize(DocumentSize(edition()), 0);
    emucfg::test::writeBytes(file("two.TVN"), doc);
    services.answerFile(file("two.TVN"));
    choose(kCmdOpen);
    // The combo still stood at "Select Product" before the open, so the model 2 selected now came
    // from the document.
    EXPECT_EQ(w().modelCombo().ListIndex(), 2);
    EXPECT_EQ(w().modelCombo().Text(), "Corvane R");
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"Settings"}));
    EXPECT_EQ(State().DocumentName, file("two.TVN"));
    EXPECT_EQ(w().tree().roots().size(), 6u);
    // A cancelled open keeps the name and the flag.
    State().DocumentChanged = true;
    // One answer for the save question and none for the file dialog: the user declines to save,
    // then cancels the choice of file.
    services.answerMessage(forms::mb::No);
    choose(kCmdOpen);
    EXPECT_EQ(State().DocumentName, file("two.TVN"));
    EXPECT_TRUE(State().DocumentChanged);
}

TEST_P(Window, AcceleratorsPerEdition) {
    pickModel(1);
    // Puts the focus on the tree, so the key presses do not go to the model combo just used.
    w().tree().SetFocus();
    forms::test::pressKey(w(), 'P', forms::CtrlMask);
    // Ctrl+P starts the program download in the VT edition only, although the menu item shows the
    // shortcut in both.
    EXPECT_EQ(downloads, vt() ? std::vector<int>{kCmdDownloadProgram} : std::vector<int>{});
    downloads.clear();
    forms::test::pressKey(w(), 'D', forms::CtrlMask);
    EXPECT_EQ(downloads, (std::vector<int>{kCmdDownloadSettings}));
    EXPECT_EQ(w().menuItem(kCmdDownloadProgram).shortcut().text(), "Ctrl+P");
    EXPECT_EQ(w().menuItem(kCmdDownloadSettings).Caption(), vt() ? "&Download Settings..." : "&Download settings...");
    EXPECT_EQ(w().menuItem(kCmdExit).shortcut().text(), "Alt+F4");
    forms::test::pressKey(w(), 'C', forms::CtrlMask);
    EXPECT_EQ(services.modalForms, (std::vector<std::string>{"Settings"}));
}

TEST_P(Window, StatusBarTexts) {
    // Highlighting shows an item's help text without running its command, which is why it works
    // for the disabled Capture item too.
    w().menuItem(kCmdSaveAs).userHighlight();
    EXPECT_EQ(w().statusBar().SimpleText(), "Saves the active document with a new name");
    w().menuItem(kCmdExit).userHighlight();
    EXPECT_EQ(w().statusBar().SimpleText(), "Quites the application");
    w().menuItem(kCmdCapture).userHighlight(); // disabled, still helped
    EXPECT_EQ(w().statusBar().SimpleText(), "Capture current screen");
    // A command shows its text; the VT edition empties it afterwards.
    choose(kCmdDownloadProgram);
    EXPECT_EQ(w().statusBar().SimpleText(), vt() ? "" : "Download the current program to the terminal");
    if (vt()) {
        // The focus goes to the tree first so that the combo really gains it. Setting it on a
        // control that already has it would bring no change to react to.
        w().tree().SetFocus();
        w().modelCombo().SetFocus();
        EXPECT_EQ(w().statusBar().SimpleText(), "Select the current product");
    }
}

// A host session stand-in: connects when told to, shows one screen.
struct FakeScreen : ScreenSnapshotSource {
    // An empty snapshot is enough, since the test checks the number of captures and the size of
    // the file, not what they contain.
    ScreenSnapshot captureSnapshot() const override { return {}; }
};

TEST_P(Window, ConnectionAndCaptureCommandStates) {
    bool connects = false;
    int disconnects = 0;
    FakeScreen screen;
    // The hooks take the locals by reference, so setting connects to true later changes what the
    // next Connect gets, with no need to install them again.
    w().session.connect = [&] { return connects; };
    w().session.disconnect = [&] { ++disconnects; };
    w().session.screen = [&]() -> const ScreenSnapshotSource* { return &screen; };
    // Reads the menu item and its toolbar button and requires them to agree, so each use below
    // checks both.
    auto enabled = [&](int id) {
        const bool menu = w().menuItem(id).Enabled();
        EXPECT_EQ(menu, w().toolbar().Buttons(w().toolbarIndex(id)).enabled) << id;
        return menu;
    };
    w().Show();
    choose(kCmdConnect);
    // A failed connect leaves the tree in place and Connect available for another try.
    EXPECT_TRUE(w().tree().Visible());
    EXPECT_TRUE(enabled(kCmdConnect));
    connects = true;
    // The successful attempt goes through the toolbar, so both ways of reaching the command are
    // covered.
    w().toolbar().userClickButton(w().toolbarIndex(kCmdConnect));
    EXPECT_FALSE(w().tree().Visible());
    EXPECT_TRUE(w().client().Visible());
    EXPECT_EQ(w().ActiveControl(), &w().client());
    EXPECT_FALSE(enabled(kCmdConnect));
    EXPECT_TRUE(enabled(kCmdDisconnect));
    // A session alone allows Start Capture. Capture and Stop Capture stay disabled until a capture
    // file has been chosen.
    EXPECT_TRUE(enabled(kCmdStartCapture));
    EXPECT_FALSE(enabled(kCmdCapture));
    EXPECT_FALSE(enabled(kCmdStopCapture));

    services.answerFile(file("screens.SCR"));
    choose(kCmdStartCapture);
    EXPECT_EQ(w().statusBar().SimpleText(), "Ready to capture");
    EXPECT_FALSE(enabled(kCmdStartCapture));
    EXPECT_TRUE(enabled(kCmdCapture));
    EXPECT_TRUE(enabled(kCmdStopCapture));
    choose(kCmdCapture);
    choose(kCmdCapture);
    EXPECT_EQ(w().statusBar().SimpleText(), "Captured : 2 screens");
    EXPECT_EQ(w().CaptureCount, 2);
    choose(kCmdStopCapture);
    EXPECT_EQ(w().CaptureCount, 0);
    EXPECT_TRUE(enabled(kCmdStartCapture));
    // The file is a 20-byte header and one slot of the edition's size for each of the two
    // captures. Stop Capture comes first, so that the file is complete when it is read.
    EXPECT_EQ(emucfg::test::readBytes(file("screens.SCR")).size(), 20u + 2 * edition().screenSlotSize);

    choose(kCmdDisconnect);
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(w().tree().Visible());
    EXPECT_FALSE(w().client().Visible());
    EXPECT_TRUE(enabled(kCmdConnect));
    for (int id : {kCmdDisconnect, kCmdStartCapture, kCmdCapture, kCmdStopCapture}) EXPECT_FALSE(enabled(id));
}

TEST_P(Window, CloseAsksPerEdition) {
    // Without a model only the TN5250 edition asks.
    State().DocumentChanged = true;
    w().Show();
    // Only the edition that asks makes use of this answer. In the VT edition the window closes
    // without a message and the answer stays in the queue.
    services.answerMessage(forms::mb::Cancel);
    forms::test::close(w());
    EXPECT_EQ(services.messages.size(), vt() ? 0u : 1u);
    // Cancel keeps the TN5250 window open, while the VT window has closed.
    EXPECT_EQ(w().Visible(), !vt());
}

// The generator gives each test a readable suffix. GoogleTest accepts only letters, digits and
// underscores there, and the suffixes must differ.
INSTANTIATE_TEST_SUITE_P(Editions, Window, testing::Values(EditionKind::TN5250, EditionKind::VT),
                         [](const auto& info) { return info.param == EditionKind::VT ? "VT" : "TN5250"; });

} // namespace
} // namespace emucfg::ui
