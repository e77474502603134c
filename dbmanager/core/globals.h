#pragma once
// The start-up values of the database manager: UI texts, file paths, name lists and run state.
// They are filled once during start-up on the UI thread and read everywhere after.
#include "dbmanager/rfline/rfline.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace dbm {

inline constexpr int kUiTextCount = 500;
// Follows a name the session's code page cannot hold, where the name would be stored in it.
inline constexpr int kTextNotInCodePage = 468;
// The report's label before the person's name.
inline constexpr int kReportPersonLabel = 469;
// Follows a column's name when a typed value holds a character the code page cannot write.
inline constexpr int kValueNotInCodePage = 470;
// The terminal link's limits: slots 1 to 100, ports 1 to 32766.
inline constexpr int kTerminalSlots = 100;
inline constexpr int kMaxLocalPort = 32766;
inline bool LocalPortInRange(long long port) { return port >= 1 && port <= kMaxLocalPort; }
inline bool ClientCountInRange(long long count) { return count >= 1 && count <= kTerminalSlots; }
inline constexpr char kProgramTitle[] = "DataLoomcraft";
inline constexpr char kProgramFolderName[] = "dataloomcraft";

struct PrintSettingsRecord {
    std::string Title, Person;
    int Field = 20, Line = 100, Top = 200, Bottom = 450, Left = 100, Right = 170, Width = 1150, Height = 345;
};

struct FilePaths {
    std::filesystem::path programDir, userDir;
    std::filesystem::path AtfIniPath, FormIniPath, DbfIniPath, DbfMdbPath, RfreadingIniPath, WinsockIniPath,
        ErrorLstPath, ResourceMstPath;
};

// The five template delimiters; entry 0 also separates the values of list lines in settings files.
inline constexpr std::array<char, 5> DelimiterChars{',', ':', ';', '/', '\\'};

// A font as a window's text control takes it: name and character set.
struct DisplayFont {
    std::string name;
    int charset = 0;
    bool operator==(const DisplayFont&) const = default;
};

struct Globals {
    // Entries 1-500; entry 0 stays empty. Held as UTF-8 (Resource.mst is read in the ANSI code page).
    std::array<std::string, kUiTextCount + 1> UiTexts;
    FilePaths paths;
    std::string ProgramVersion;

    std::string DefaultDateColumnName, DefaultTimeColumnName;
    std::array<std::string, 4> LookupNames;          // 0 and lookups 1-3
    std::array<std::string, 13> DateStampNames;      // codes 0-12
    std::array<std::string, 9> TimeStampNames;       // codes 0-8
    std::array<std::string, 5> FieldTypeNames;       // codes 0-4
    std::array<std::string, 6> FormNames;            // forms 1-5 (0 unused)
    std::array<std::string, 2> FontNames;            // codes 0-1
    std::array<std::string, 7> FormTargetNames;      // codes 0-6
    std::array<std::string, 5> FormTableNames;       // table codes 1-4 (0 unused)
    std::array<std::string, 3> NoMatchActionNames;   // codes 0-2
    std::array<std::string, 10> DataTypeNames;       // codes 0-9
    std::array<std::string, 3> InputTypeNames;       // codes 0-2
    std::array<std::string, 4> UpdateActionNames;    // codes 0-3

    std::vector<std::string> SendBuffers = std::vector<std::string>(kTerminalSlots);
    std::vector<std::string> ReceiveBuffers = std::vector<std::string>(kTerminalSlots);
    int CurrentTable = 0;
    bool DatabaseReady = false;
    bool WinsockSettingsLoaded = false;
    bool RFReadingStarted = false;
    // The answer of the last password prompt: the caller sets it, the prompt clears it and sets it
    // again only for the right password.
    bool PasswordAccepted = false;
    int TextFieldDelimiter = 0, TextFieldFixed = 0, TextFieldDelSpace = 0;
    PrintSettingsRecord PrintSettings;

    std::string DisplayFontName;
    int DisplayFontCharset = 0;
    std::string SystemLanguage;

    // The common file dialog's initial folder (kept between calls as the dialog control keeps it).
    std::string DialogInitDir;
};

// The one set of globals of the program.
Globals& G();
// Back to the values before start-up (tests).
void ResetGlobals();

// UI text k (1-500); "" for any other k.
const std::string& UiText(int k);

// "1.03.02" for version 1.3.0.2: major as is, minor and revision with two digits.
std::string FormatProgramVersion(int major, int minor, int revision);
// The running program's version in that form.
std::string BuiltProgramVersion();

// The clock of every stamp and log line (local time). Tests install a fixed one.
rfline::DateTime Now();
void SetClock(rfline::Clock clock); // an empty clock goes back to the system clock

} // namespace dbm
