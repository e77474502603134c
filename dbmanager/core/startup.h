#pragma once
// Start-up of the database manager: one running copy, the file paths, the settings reset after a
// version change, the UI texts, the display font.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dbm {

inline constexpr char kAlreadyRunningMessage[] = "The VA RodoReva Deririz-ERAVA is running !!";
// UI texts of the notice that tells which files were set aside at start-up.
inline constexpr int kTextKeptAfterVersionChange = 496;
inline constexpr int kTextKeptUnreadable = 497;
inline constexpr int kTextKeptAs = 498;
// UI texts of the notice that tells which files a command set aside.
inline constexpr int kTextSetAsideIn = 499;
inline constexpr int kTextSetAsideAs = 500;

// The program entry: false when the start ends here (another copy runs). A failure during start-up
// ends the program through the error reporter. `showMainWindow` runs last; start-up ends after it.
bool Main(const std::function<void()>& showMainWindow = {});

// Holds the lock of the user folder for the rest of the process: false when another process holds it.
bool AcquireSingleInstance();
void ReleaseSingleInstance();

void InitialIniFile();
void InitialParameter();
void GetSystemVersion();

// The files set aside during this start, told to the user once the texts are loaded.
struct StartupSetAside {
    std::vector<std::filesystem::path> kept; // the new names
    bool unreadableAtf = false;
};
StartupSetAside& SetAsideAtStart();
// Tells the user (once) which files start-up set aside; nothing when none was.
void TellSetAsideFiles();

// Where a file that the program would delete is kept instead: renamed in its folder to
// "<name>.<yyyymmdd-hhmmss>.bak" (a number added when that name is taken). Files that do not exist
// are passed over; the database is closed first (its journal merged) and its journal files follow
// it. Answers the new names; throws RuntimeError when a rename fails (nothing further is moved).
std::vector<std::filesystem::path> SetAside(const std::vector<std::filesystem::path>& files);
// The same, with each file's old name beside its new one.
struct KeptFile {
    std::filesystem::path original, kept;
};
std::vector<KeptFile> SetAsideNamed(const std::vector<std::filesystem::path>& files);
// What the user is told of files set aside: their folder and each one's old and new name.
std::string SetAsideText(const std::vector<KeptFile>& kept);
// SetAside for a command (Close, Exit, Open, an import): the files set aside, if any, are told once,
// in the status bar and in Error.lst.
void SetAsideAndTell(const std::vector<std::filesystem::path>& files);
// Closes the database before it is set aside (the database layer installs it).
void SetCloseDatabaseHook(std::function<void()> hook);

} // namespace dbm
