#pragma once
// The configurator's file commands: the settings document's Open, Save and Save As with their
// dialogs, and the host session's capture file. The main window's menu calls them.
#include <string>

#include "emucfg/core/capture.h"

namespace emucfg::ui {

// The open-file dialog refuses a file that is read-only (the save dialog's classic flag).
inline constexpr long kNoReadOnlyReturn = 0x8000;

// 1 when a file was read (also a refused one, which became the defaults of model 1); 0 when the
// user cancelled or the file could not be read (nothing changed).
int OpenSettingsDocument();
// Writes to DocumentName, or runs Save As when there is none. 1 on success.
int SaveSettingsDocument();
// Asks for a name (".TVN" is added unless the name ends in it), then saves. 0 on Cancel or failure.
int SaveSettingsDocumentAs();
// Writes the document to DocumentName; a failure is shown (path and reason) and gives 0, with
// DocumentChanged still set and the old file intact.
int WriteSettingsDocument();

// The capture file of the host session.
CaptureFile& CurrentCaptureFile();
// Asks for a name and creates the file with its header; false on Cancel or when it cannot be
// created ("Create file failed !!").
bool CreateCaptureFile();
// Appends the screen as it is now when a capture file is open; true only when it was written.
bool AppendCaptureScreen(const ScreenSnapshotSource& screen);
void CloseCaptureFile();

} // namespace emucfg::ui
