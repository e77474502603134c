/*
 * Runs the dialogs and commands that open and save a settings document and record host screens in
 * a capture file. The settings commands share State(): DocumentName decides where a save goes, and
 * DocumentChanged is cleared once a read or write has succeeded. They return 0 when the user
 * cancels or the operation fails. Screen capture uses one shared file, which must be created
 * before screens are appended and is closed at the end.
 */
#include "emucfg/ui/documentcommands.h"

#include "emucfg/core/document.h"
#include "emucfg/core/state.h"
#include "platform/core/codepage.h"
#include "platform/forms/controls.h"
#include "platform/forms/services.h"

namespace emucfg::ui {

namespace {

constexpr const char* kSettingsFilter = "Settings (*.TVN)|*.TVN";
constexpr const char* kCaptureFilter = "Host Session Screens (*.SCR)|*.SCR";

} // namespace

int OpenSettingsDocument() {
    forms::CommonDialog dialog;
    dialog.Filter = kSettingsFilter;
    dialog.Flags = forms::CommonDialog::FileMustExist | forms::CommonDialog::HideReadOnly;
    if (!dialog.ShowOpen()) return 0;
    ConfiguratorState& s = State();
    std::string error;
    switch (ReadSettingsDocument(s, platform::codepage::pathFromText(dialog.FileName), error)) {
    case DocumentRead::Failed:
        // The name and the changed flag keep their values, as after a cancelled dialog.
        return 0;
    case DocumentRead::Refused:
        // Not a settings document: it became a new document, which a Save must not write over it.
        s.DocumentName.clear();
        s.DocumentChanged = false;
        return 1;
    case DocumentRead::Read:
        s.DocumentName = dialog.FileName;
        s.DocumentChanged = false;
        return 1;
    }
    return 0;
}

int SaveSettingsDocument() {
    // A new document has no name yet, so the first save has to ask for one.
    if (State().DocumentName.empty()) return SaveSettingsDocumentAs();
    return WriteSettingsDocument();
}

int SaveSettingsDocumentAs() {
    ConfiguratorState& s = State();
    forms::CommonDialog dialog;
    dialog.Filter = kSettingsFilter;
    dialog.FileName = "";
    dialog.DefaultExt = "TVN";
    dialog.Flags = forms::CommonDialog::OverwritePrompt | forms::CommonDialog::HideReadOnly |
                   forms::CommonDialog::PathMustExist;
    if (s.edition.kind == EditionKind::TN5250) dialog.Flags |= kNoReadOnlyReturn;
    if (!dialog.ShowSave()) return 0;
    // WriteSettingsDocument takes its target from DocumentName, so the new name must be set before
    // the write. Putting the old one back on failure keeps a later Save on the previous file.
    const std::string previous = s.DocumentName;
    s.DocumentName = WithDocumentExtension(dialog.FileName);
    const int ok = WriteSettingsDocument();
    if (!ok) s.DocumentName = previous;
    return ok;
}

int WriteSettingsDocument() {
    ConfiguratorState& s = State();
    std::string error;
    if (!WriteSettingsDocumentFile(s, platform::codepage::pathFromText(s.DocumentName), error)) {
        forms::MsgBox(error, forms::mb::OKOnly | forms::mb::Exclamation, "Error");
        return 0;
    }
    // Reached only after a successful write, so a failed save leaves the document marked as
    // changed.
    s.DocumentChanged = false;
    return 1;
}

CaptureFile& CurrentCaptureFile() {
    // Created on the first call and never deleted, so the reference stays valid until the program
    // ends. No destructor runs, which leaves closing to CloseCaptureFile.
    static CaptureFile* const file = new CaptureFile();
    return *file;
}

bool CreateCaptureFile() {
    forms::CommonDialog dialog;
    dialog.Filter = kCaptureFilter;
    dialog.DefaultExt = "SCR";
    dialog.Flags = forms::CommonDialog::OverwritePrompt | forms::CommonDialog::PathMustExist;
    if (!dialog.ShowSave()) return false;
    std::string error;
    if (!CurrentCaptureFile().create(platform::codepage::pathFromText(dialog.FileName), State().edition, error)) {
        forms::MsgBox("Create file failed !!", forms::mb::OKOnly | forms::mb::Exclamation, "Error");
        return false;
    }
    return true;
}

bool AppendCaptureScreen(const ScreenSnapshotSource& screen) {
    CaptureFile& file = CurrentCaptureFile();
    // Tested first so that no snapshot is taken without an open file; the caller gets false for
    // this and for a failed append alike.
    if (!file.isOpen()) return false;
    std::string error;
    return file.append(screen.captureSnapshot(), error);
}

void CloseCaptureFile() { CurrentCaptureFile().close(); }

} // namespace emucfg::ui
