// Import Prompts & Messages and Reset All through their buttons: the scripted open dialog, what
// is copied and refitted, what a refused file leaves, and what Reset All brings back.
#include <filesystem>
#include <fstream>
#include <memory>

#include "designer/project/construction.h"
#include "designer/project/record_io.h"
#include "designer/pages/startup/tests/startup_page_fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedNames.h"

namespace designer::startuppage_tests {
namespace {

// Adds a temporary directory and a writer of project files to the page fixture. A test scripts the
// dialog's answer with services.answerFile before it presses Import, because the dialog is
// answered during the click.
class PromptsImportTest : public StartupPageTest {
protected:
    corvane::test::TempDir dir;

    // A batch project file of `type` whose prompts differ from the defaults.
    std::string ProjectFile(const char* type, std::uint8_t largeFont) {
        // The file is built in a second designer state, so the project open in the page keeps its
        // own type, prompts and modified mark.
        ScopedState other;
        DesignerState& o = other.get();
        o.TerminalType = type;
        PjtInit(o, nullptr);
        // The record is more than 18,000 bytes long, so the copy is kept on the heap and not on
        // the stack.
        auto record = std::make_unique<SXProjectRecord>(o.SX);
        record->Tag.set(type == std::string(kTypeS) ? "CrvS-1.12" : "CrvX-1.12");
        // The text has 22 characters and is cut to 21 here, which fills the whole field and still
        // exceeds the 20, 16, 15 and 12 of the prompt widths.
        record->Prompts.MainMenu[0].fit("1.Collect all the data", 21); // longer than any width
        record->Prompts.SaveRec[0].fit("Saved for good!", 15);
        record->Prompts.Reserved.set("kept");
        record->Startup.ExtendedSettingLines[0].fit("8.Clock and calendar", 20);
        record->Startup.LargeFontPrompts = largeFont;
        // The name depends on the type alone, so a second call for the same type in one test
        // writes to the same path again.
        const auto path = dir / (std::string(type == std::string(kTypeS) ? "S" : "X") + ".crv");
        EXPECT_TRUE(WriteProjectFile(path, *record).ok);
        return path.string();
    }
    void Press(forms::CommandButton& button) { ft::click(button); }
};

TEST_F(PromptsImportTest, AnXProjectsPromptsAreFittedToTheSWidthsAtOnce) {
    const std::string file = ProjectFile(kTypeR, 1);
    Open(kTypeS);
    // Selecting SaveRec before the import lets the test see that the shown lines, caption and
    // labels are refreshed by the import itself, with no further click.
    Node("SaveRec");
    services.answerFile(file);
    Press(page->cmdImp);

    ASSERT_EQ(services.fileDialogs.size(), 1u);
    EXPECT_EQ(services.fileDialogs[0].filter, "Loomcraft Program (*.crv)|*.crv");
    EXPECT_EQ(services.fileDialogs[0].fileName, "");
    EXPECT_NE(services.fileDialogs[0].flags & forms::CommonDialog::FileMustExist, 0);
    EXPECT_EQ(page->cdImport.Flags & forms::CommonDialog::FileMustExist, 0) << "the flag is for this dialog only";

    EXPECT_EQ(Byte(kLargeFont), 1);
    EXPECT_EQ(page->chkfont.Value(), 1);
    EXPECT_EQ(s.PromptsImported, kTrue);
    // The file's font byte comes along with its prompts, so the S width is now 12: twelve
    // characters are kept and NULs fill the other nine bytes of the 21-byte field.
    EXPECT_EQ(Bytes(16051, 21), "1.Collect al" + Nuls(9)) << "cut to the large S width";
    EXPECT_EQ(Bytes(17828, 16), "Saved for go" + Nuls(4));
    EXPECT_EQ(Bytes(kExtended, 21), "8.Clock and " + Nuls(9));
    EXPECT_EQ(Bytes(18506, 13), "kept" + Nuls(9)) << "the reserved field is copied";
    EXPECT_EQ(page->txtPrompt(0).Text(), "Saved for go") << "the selected node is shown again";
    EXPECT_EQ(page->Prmfra.Caption(), "Save Record (5 x 12)");
    // "Updated!!" has nine characters, and three blanks bring it to the large width of 12.
    EXPECT_EQ(page->lblPrompt(0).Caption(), "Updated!!" + Blanks(3)) << "the defaults follow the imported font";
    EXPECT_EQ(s.PjtModified, 1) << "an import that changed the project is an edit";
}

TEST_F(PromptsImportTest, CancelChangesNothing) {
    ProjectFile(kTypeS, 0);
    Open(kTypeS);
    const std::string before = Record();
    // nullopt stands for the user cancelling the dialog. The dialog still counts as opened, which
    // is why one entry is expected below.
    services.answerFile(std::nullopt);
    Press(page->cmdImp);
    EXPECT_EQ(services.fileDialogs.size(), 1u);
    EXPECT_EQ(Record(), before);
    EXPECT_EQ(s.PromptsImported, kFalse);
    EXPECT_EQ(s.PjtModified, 0);
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(PromptsImportTest, ARefusedFileIsNamedAndChangesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Each file is refused for a different reason: the first has a good tag but only 109 bytes in
    // all, the second is 20,009 bytes long but is tagged CrwS instead of CrvS.
    const Case cases[] = {
        {"short.crv", std::string("CrvS-1.12") + std::string(100, 'x')},
        {"wireless.crv", std::string("CrwS-1.12") + std::string(20000, '\0')},
    };
    for (const Case& c : cases) {
        const auto path = dir / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        // A fresh project for each file keeps a change made by the first refusal from being taken
        // for the starting state of the second.
        Open(kTypeS);
        const std::string before = Record();
        services.messages.clear();
        services.answerFile(path.string());
        Press(page->cmdImp);
        EXPECT_EQ(Record(), before) << c.name;
        EXPECT_EQ(s.PromptsImported, kFalse) << c.name;
        EXPECT_EQ(s.PjtModified, 0) << c.name;
        ASSERT_EQ(services.messages.size(), 1u) << c.name;
        EXPECT_NE(services.messages[0].request.prompt.find(path.string()), std::string::npos)
            << services.messages[0].request.prompt;
    }
}

// A project file named beyond ASCII, in a session of each code page: its prompts are imported by
// its UTF-8 name, and a refused one is named in the message as typed.
TEST_F(PromptsImportTest, ImportFromATypedNameIsFoundByItsUtf8Name) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        corvane::test::ScopedCodePage pinned(n.codePage);
        const auto file = dir / (std::string("P-") + n.text + ".crv");
        // ProjectFile names its file S.crv, so it is renamed to the typed name; that also frees
        // S.crv for the next round.
        std::filesystem::rename(ProjectFile(kTypeS, 0), file);
        const auto refused = dir / (std::string("R-") + n.text + ".crv");
        std::ofstream(refused, std::ios::binary) << "CrvS-1.12" << std::string(100, 'x');
        Open(kTypeS);
        services.messages.clear();
        services.answerFile(file.string());
        Press(page->cmdImp);
        EXPECT_EQ(s.PromptsImported, kTrue);
        // With the small font the S width for this node is 15, exactly the length of the text, so
        // nothing is cut.
        EXPECT_EQ(Bytes(17828, 15), "Saved for good!");
        EXPECT_TRUE(services.messages.empty());
        // No message was left by the good import, so the single one expected after this click
        // belongs to the refused file.
        services.answerFile(refused.string());
        Press(page->cmdImp);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_NE(services.messages[0].request.prompt.find(refused.string()), std::string::npos)
            << services.messages[0].request.prompt;
    }
}

TEST_F(PromptsImportTest, ResetAllAfterAnImportBringsBackTheLastSave) {
    const std::string file = ProjectFile(kTypeS, 1);
    Open(kTypeS);
    // As the window leaves a project it has saved.
    s.SX.Prompts.MainMenu[0].fit("1.Saved", 16);
    s.HasFile = kTrue;
    // What the reset restores comes from three places: the prompts, the five extended lines and
    // the font byte. All are copied after "1.Saved" was written, so that they match the record
    // kept in `saved`.
    s.SXPromptsBackup = s.SX.Prompts;
    for (int i = 0; i < 5; ++i) s.ExtendedLines[std::size_t(i)] = s.SX.Startup.ExtendedSettingLines[i];
    s.LargeFontBackup = 0;
    Rebind();
    const std::string saved = Record();

    services.answerFile(file);
    Press(page->cmdImp);
    // Without a font change by the import, the reset below would have less to undo and the test
    // would prove less.
    ASSERT_EQ(Byte(kLargeFont), 1);
    // The import has marked the project; the mark is cleared so that the one checked below can
    // only come from the reset.
    s.PjtModified = 0;
    Press(page->cmdReset);
    EXPECT_EQ(Record(), saved);
    EXPECT_EQ(page->chkfont.Value(), 0);
    EXPECT_EQ(s.PromptsImported, kFalse);
    EXPECT_EQ(s.PjtModified, 1) << "the reset changed the project";
    // The seven characters come back with the nine blanks that pad the stored line to 16.
    EXPECT_EQ(page->txtPrompt(0).Text(), "1.Saved" + Blanks(9));

    s.PjtModified = 0;
    Press(page->cmdReset);
    EXPECT_EQ(s.PjtModified, 0) << "a reset that changes nothing is no edit";
}

TEST_F(PromptsImportTest, ResetAllWithoutAFileGivesTheProjectDefaultsInTheSmallFont) {
    Open(kTypeS);
    ft::click(page->chkfont);
    TypeInto(page->txtPrompt(0), "Mine");
    // Makes sure typing has set the flag, or the check that the reset clears it would pass for
    // nothing.
    ASSERT_TRUE(s.PromptsEdited);
    s.PjtModified = 0;

    Press(page->cmdReset);
    EXPECT_EQ(Byte(kLargeFont), 0);
    EXPECT_EQ(page->chkfont.Value(), 0);
    EXPECT_FALSE(s.PromptsEdited);
    // The 16 characters of the small S width are followed by five NULs; the next check reads the
    // fifth extended line, four fields of 21 bytes further on.
    EXPECT_EQ(Bytes(kExtended, 21), "8.Set Date/Time " + Nuls(5));
    EXPECT_EQ(Bytes(kExtended + 4 * 21, 21), "3.Warning Beep" + Blanks(2) + Nuls(5));
    EXPECT_EQ(page->Prmfra.Caption(), "Main Menu (2 x 16)");
    EXPECT_EQ(s.PjtModified, 1);
}

TEST_F(PromptsImportTest, TheButtonsActOnlyForTheUsersClick) {
    Open(kTypeS);
    const std::string before = Record();
    // press() does not move the focus as the user's click does, and the buttons do their work only
    // when they have it.
    page->cmdImp.press(); // a click from code while another control had the focus
    page->cmdReset.press();
    EXPECT_TRUE(services.fileDialogs.empty());
    EXPECT_EQ(Record(), before);
}

} // namespace
} // namespace designer::startuppage_tests
