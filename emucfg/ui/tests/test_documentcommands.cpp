/*
 * Checks the commands that open and save settings documents and write capture files, once for each
 * edition. Each test works on a fresh state and a temporary folder, while scripted services stand
 * in for the dialogs and record what was asked. A test queues a file name with answerFile before
 * the command that will ask for it; a dialog with no queued answer counts as cancelled. The tests
 * then compare the return value, the shared state, the recorded dialogs and messages, and the
 * bytes on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "emucfg/core/defaults.h"
#include "emucfg/core/document.h"
#include "emucfg/core/tests/files.h"
#include "emucfg/core/tests/golden.h"
#include "emucfg/ui/documentcommands.h"
#include "platform/forms/controls.h"
#include "platform/forms/test.h"
#include "tests/support/Permissions.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedNames.h"

namespace emucfg::ui {
namespace {

using emucfg::test::Bytes;
using emucfg::test::readBytes;
using emucfg::test::writeBytes;
using forms::CommonDialog;

} // namespace
} // namespace emucfg::ui

namespace emucfg {
// GoogleTest finds PrintTo by argument-dependent lookup, so it must live in the namespace of
// EditionKind; that is why the anonymous namespace is closed and reopened around it.
void PrintTo(EditionKind k, std::ostream* os) { *os << (k == EditionKind::VT ? "VT" : "TN5250"); }
} // namespace emucfg

namespace emucfg::ui {
namespace {

// Members are destroyed in reverse order, so the scoped state goes first, then the services, then
// the folder.
class Commands : public testing::TestWithParam<EditionKind> {
protected:
    const Edition& edition() const { return GetParam() == EditionKind::VT ? VtEdition() : Tn5250Edition(); }
    void SetUp() override {
        scoped_ = std::make_unique<ScopedState>(edition());
        // Starts from model 1 so that a document of model 2 is visibly different once loaded.
        ResetSettingsToDefaults(State(), 1);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    Bytes document() {
        Bytes doc = emucfg::test::goldenDefaults(GetParam(), 2);
        // resize fills only the bytes after the defaults with 0x21, which gives the stored screens
        // a value a test can recognise.
        doc.resize(DocumentSize(edition()), 0x21);
        return doc;
    }

    corvane::test::TempDir dir;
    forms::test::ScriptedServices services;
    std::unique_ptr<ScopedState> scoped_;
};

TEST_P(Commands, OpenDialogAndCancel) {
    State().DocumentName = file("current.TVN");
    State().DocumentChanged = true;
    const auto record = State().Record;
    // Nothing was queued, so the dialog is cancelled: the record, the name and the changed flag
    // must come through untouched.
    EXPECT_EQ(OpenSettingsDocument(), 0);
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    const auto& d = services.fileDialogs[0];
    EXPECT_FALSE(d.save);
    EXPECT_EQ(d.filter, "Settings (*.TVN)|*.TVN");
    EXPECT_EQ(d.flags, CommonDialog::FileMustExist | CommonDialog::HideReadOnly);
    EXPECT_EQ(State().Record, record);
    EXPECT_EQ(State().DocumentName, file("current.TVN"));
    EXPECT_TRUE(State().DocumentChanged);
}

TEST_P(Commands, OpenReadsAndNamesTheDocument) {
    writeBytes(file("doc.TVN"), document());
    State().DocumentChanged = true;
    services.answerFile(file("doc.TVN"));
    EXPECT_EQ(OpenSettingsDocument(), 1);
    EXPECT_EQ(State().DocumentName, file("doc.TVN"));
    EXPECT_FALSE(State().DocumentChanged);
    // Model 2 shows that the record came from the file, and 0x21 on the next line that the screens
    // did too.
    EXPECT_EQ(State().byte(Field::TerminalModel), 2);
    EXPECT_EQ(State().HostScreens[0], 0x21);
}

TEST_P(Commands, RefusedFileBecomesANewModel1DocumentSilently) {
    Bytes doc = document();
    // Overwriting these three bytes is enough to have the file refused, although its length is
    // still right.
    doc[1] = '0';
    doc[2] = '9';
    doc[3] = '9';
    writeBytes(file("old.TVN"), doc);
    State().DocumentName = file("current.TVN");
    services.answerFile(file("old.TVN"));
    // A refusal still answers 1, because the state was replaced: the record now equals the model 1
    // defaults and not the model 2 data in the file.
    EXPECT_EQ(OpenSettingsDocument(), 1);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(State().Record, emucfg::test::goldenDefaults(GetParam(), 1));
    EXPECT_EQ(State().DocumentName, "");   // a Save asks for a name rather than overwrite that file
    EXPECT_EQ(readBytes(file("old.TVN")), doc);
}

TEST_P(Commands, UnreadableFileChangesNothing) {
    corvane::test::ScopedPermissionChecks checks;
    // Mode 0 blocks reading only where permission bits are enforced, and root normally passes
    // them. Unlike a refused file, one that cannot be read answers 0 and leaves the current
    // document in place.
    writeBytes(file("locked.TVN"), document());
    ::chmod(file("locked.TVN").c_str(), 0);
    State().DocumentName = file("current.TVN");
    const auto record = State().Record;
    services.answerFile(file("locked.TVN"));
    EXPECT_EQ(OpenSettingsDocument(), 0);
    EXPECT_EQ(State().Record, record);
    EXPECT_EQ(State().DocumentName, file("current.TVN"));
}

TEST_P(Commands, SaveAsDialogCancelAndNames) {
    State().DocumentChanged = true;
    EXPECT_EQ(SaveSettingsDocument(), 0);   // no name yet: Save As, cancelled
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    const auto& d = services.fileDialogs[0];
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.filter, "Settings (*.TVN)|*.TVN");
    EXPECT_EQ(d.fileName, "");
    EXPECT_EQ(d.defaultExt, "TVN");
    long flags = CommonDialog::OverwritePrompt | CommonDialog::HideReadOnly | CommonDialog::PathMustExist;
    // The TN5250 edition asks for one flag more than VT, so the expected value is built per
    // edition.
    if (GetParam() == EditionKind::TN5250) flags |= kNoReadOnlyReturn;
    EXPECT_EQ(d.flags, flags);
    EXPECT_TRUE(State().DocumentChanged);
    EXPECT_EQ(State().DocumentName, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A missing extension is added, one that differs only in case is kept as typed, and another
    // one is extended and not replaced: a.tv becomes a.tv.TVN.
    const std::pair<const char*, const char*> names[] = {{"abc", "abc.TVN"}, {"abc.tvn", "abc.tvn"}, {"a.tv", "a.tv.TVN"}};
    for (auto [typed, written] : names) {
        State().DocumentChanged = true;
        services.answerFile(file(typed));
        EXPECT_EQ(SaveSettingsDocumentAs(), 1) << typed;
        EXPECT_EQ(State().DocumentName, file(written));
        EXPECT_FALSE(State().DocumentChanged);
        EXPECT_EQ(readBytes(file(written)).size(), DocumentSize(edition())) << written;
    }
    // With a name, Save writes without asking.
    State().DocumentChanged = true;
    EXPECT_EQ(SaveSettingsDocument(), 1);
    // One cancelled dialog and three answered ones make 4, so the last Save opened none.
    EXPECT_EQ(services.fileDialogs.size(), 4u);
    EXPECT_FALSE(State().DocumentChanged);
}

// Settings documents and capture files named beyond ASCII, in a session of each code page: Save
// As, Save, Open and the capture file's creation all find the file by its UTF-8 name.
TEST_P(Commands, DocumentsAndCaptureFilesFromTypedNamesAreFoundByTheirUtf8Names) {
    for (const auto& n : corvane::test::kTypedNames) {
        SCOPED_TRACE(n.codePage);
        // The code page is pinned for one pass of the loop and released at its end, before the
        // next one is set.
        corvane::test::ScopedCodePage pinned(n.codePage);
        const std::filesystem::path folder = dir / (std::string("D-") + n.text);
        std::filesystem::create_directories(folder);
        const std::filesystem::path doc = folder / (std::string("S-") + n.text + ".TVN");

        // The name is answered without its extension, so the saved path must gain .TVN after the
        // non-ASCII text.
        services.answerFile((folder / (std::string("S-") + n.text)).string());
        EXPECT_EQ(SaveSettingsDocumentAs(), 1);
        EXPECT_EQ(State().DocumentName, doc.string());
        EXPECT_EQ(readBytes(doc).size(), DocumentSize(edition()));

        State().byte(Field::KeyClick) = 1;
        EXPECT_EQ(SaveSettingsDocument(), 1);
        const Bytes saved = readBytes(doc);
        // The byte is cleared in memory after 1 was saved; reading 1 again after Open proves that
        // the value came from the file.
        State().byte(Field::KeyClick) = 0;
        services.answerFile(doc.string());
        EXPECT_EQ(OpenSettingsDocument(), 1);
        EXPECT_EQ(State().byte(Field::KeyClick), 1);
        EXPECT_EQ(readBytes(doc), saved);

        const std::filesystem::path capture = folder / (std::string("C-") + n.text + ".SCR");
        services.answerFile(capture.string());
        ASSERT_TRUE(CreateCaptureFile());
        CloseCaptureFile();
        // Created and closed without a screen, the file holds just its header.
        EXPECT_EQ(readBytes(capture).size(), std::size_t(kCaptureHeaderSize));
        EXPECT_TRUE(services.messages.empty());
    }
}

TEST_P(Commands, FailedSaveIsShownAndKeepsFlagsAndOldFile) {
    corvane::test::ScopedPermissionChecks checks;
    // The folder gets mode 0500 after the file is written: it can be listed and entered, so the
    // old bytes can still be read back, but it takes no new entries. The mode 0700 at the end lets
    // its contents be removed again.
    std::filesystem::create_directory(dir / "ro");
    const std::string path = (dir / "ro" / "doc.TVN").string();
    writeBytes(path, {1, 2, 3});
    ::chmod((dir / "ro").c_str(), 0500);
    State().DocumentName = path;
    State().DocumentChanged = true;
    EXPECT_EQ(SaveSettingsDocument(), 0);
    ASSERT_EQ(services.messages.size(), 1u);
    // The message has to name the path, so the user can see which file was not written.
    EXPECT_NE(services.messages[0].request.prompt.find(path), std::string::npos);
    EXPECT_TRUE(State().DocumentChanged);
    EXPECT_EQ(readBytes(path), (Bytes{1, 2, 3}));

    // Save As to the same folder: the old name stays.
    State().DocumentName = file("kept.TVN");
    services.answerFile((dir / "ro" / "new").string());
    EXPECT_EQ(SaveSettingsDocumentAs(), 0);
    EXPECT_EQ(State().DocumentName, file("kept.TVN"));
    EXPECT_TRUE(State().DocumentChanged);
    ::chmod((dir / "ro").c_str(), 0700);
}

// The smallest screen source: it hands out a copy of whatever the test put in snap.
struct PlainScreen : ScreenSnapshotSource {
    ScreenSnapshot snap;
    ScreenSnapshot captureSnapshot() const override { return snap; }
};

TEST_P(Commands, CaptureFileCommands) {
    PlainScreen screen;
    // The character count depends on the edition: 2000 for VT, 33 * 128 = 4224 for TN5250.
    screen.snap.characters.assign(GetParam() == EditionKind::VT ? 2000 : 33 * 128, 'a');
    EXPECT_FALSE(AppendCaptureScreen(screen));   // no file open: nothing

    EXPECT_FALSE(CreateCaptureFile());           // cancelled
    ASSERT_EQ(services.fileDialogs.size(), 1u);
    const auto& d = services.fileDialogs[0];
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.filter, "Host Session Screens (*.SCR)|*.SCR");
    EXPECT_EQ(d.defaultExt, "SCR");
    EXPECT_EQ(d.flags, CommonDialog::OverwritePrompt | CommonDialog::PathMustExist);
    EXPECT_TRUE(services.messages.empty());

    // The folder "none" does not exist, so creation fails after a name was chosen. That shows a
    // message, while the cancelled dialog above stays silent.
    services.answerFile(file("none/x.SCR"));
    EXPECT_FALSE(CreateCaptureFile());
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].request.prompt, "Create file failed !!");
    EXPECT_EQ(services.messages[0].request.title, "Error");
    EXPECT_EQ(services.messages[0].request.icon, forms::mb::Exclamation);

    services.answerFile(file("s.SCR"));
    ASSERT_TRUE(CreateCaptureFile());
    EXPECT_TRUE(AppendCaptureScreen(screen));
    EXPECT_TRUE(AppendCaptureScreen(screen));
    CloseCaptureFile();
    EXPECT_FALSE(AppendCaptureScreen(screen));
    // Two appended screens count; the attempts before creation and after closing add nothing. For
    // slots of n bytes the size is 20 + 2n.
    EXPECT_EQ(readBytes(file("s.SCR")).size(), 20 + 2 * edition().screenSlotSize);
}

// The generator ends the test names in vt or tn instead of an index, so a filter can pick one
// edition.
INSTANTIATE_TEST_SUITE_P(BothEditions, Commands, testing::Values(EditionKind::TN5250, EditionKind::VT),
                         [](const auto& info) { return info.param == EditionKind::VT ? "vt" : "tn"; });

} // namespace
} // namespace emucfg::ui
