#pragma once
// The reading server's 29 settings, their file Ostrel.ini and the command line.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dbmanager/rfline/rfline.h"

namespace ostrel {

inline constexpr const char* kCaption = "WLAN Reading (V1.00)";
inline constexpr const char* kIniName = "Ostrel.ini";
inline constexpr std::size_t kMaxText = 255;
inline constexpr int kMaxClients = 512;

enum class FileMode { Overwrite = 0, Append = 1, NewName = 2 };

// Order and meaning follow the settings table; the comments give each one's line number.
struct Settings {
    std::string directory;               //  1
    std::string fileName;                //  2
    FileMode fileMode = FileMode::Overwrite; // 3
    bool addReturn = true;               //  4
    bool addLineFeed = true;             //  5
    bool showMessages = true;            //  6
    bool viewAtEnd = true;               //  7
    bool alwaysShowDialog = true;        //  8
    bool replace = false;                //  9
    char replaceFrom = ',';              // 10
    char replaceTo = ';';                // 11
    bool addStamps = false;              // 12
    int stampPosition = 0;               // 13: 0 top, 1 bottom
    bool separateStamps = true;          // 14
    int delimiterIndex = 0;              // 15: , : ; / backslash
    bool year = true;                    // 16
    int yearDigits = 0;                  // 17: 0 four digits, 1 two
    bool month = true;                   // 18
    bool day = true;                     // 19
    bool dateSeparatorOn = true;         // 20
    char dateSeparator = '/';            // 21
    int dateStyle = 0;                   // 22: 0 Y.M.D, 1 M.D.Y, 2 D.M.Y
    bool hour = true;                    // 23
    bool minute = true;                  // 24
    bool second = true;                  // 25
    bool timeSeparatorOn = true;         // 26
    char timeSeparator = ':';            // 27
    std::uint16_t localPort = 3000;      // 28
    int supportedClients = 5;            // 29

    bool operator==(const Settings&) const = default;
};

// The defaults; `directory` is the folder output files go to by default.
Settings defaults(const std::string& directory);

char delimiterChar(int delimiterIndex);
// The line layout of the settings; in a double-byte code page the replacement steps over pairs.
rfline::LineOptions lineOptions(const Settings& s);

// Ostrel.ini as bytes: one value per line, each ended by CR LF; CR and LF in the folder and
// file name are written as blanks.
std::string toIni(const Settings& s);
// Reads values in table order, one per CR LF line; a value that does not fit keeps the
// current one, and lines missing at the end keep theirs.
void readIni(std::string_view bytes, Settings& s);

// Sets setting `number` (1..29) from its text as the file or the command line gives it.
// Returns false, leaving the setting as it was, when the text does not fit.
bool setField(Settings& s, int number, std::string_view text);

// The program's arguments joined with blanks.
std::string joinArguments(const std::vector<std::string>& args);

struct CommandLineEffect {
    bool applied = false;     // the command line named an output file: no properties dialog
};
// Applies a command line of settings 2..29 separated by commas; an empty field keeps its value.
// A command line with a file name empties the directory, so the file name is the output path as given.
CommandLineEffect applyCommandLine(std::string_view commandLine, Settings& s);

// directory + "/" (when it ends in none) + file name; an empty directory leaves the file name alone.
std::string outputPath(const Settings& s);

// Reads `path` into `s`; false when the file could not be read (the values are then untouched).
bool loadIni(const std::filesystem::path& path, Settings& s);
// Writes through a temporary file in the same folder renamed over the old one.
bool saveIni(const std::filesystem::path& path, const Settings& s, std::string* error = nullptr);

// What the program starts with: defaults (output folder `userDir`), then userDir/Ostrel.ini,
// then the command line.
struct Startup {
    Settings settings;
    bool showPropertiesDialog = true;
    std::string outputPath;
};
Startup startup(const std::filesystem::path& userDir, const std::vector<std::string>& args);
// The same in the program's user folder (platform::folders::userDir("ostrel")).
Startup startupInUserFolder(const std::vector<std::string>& args);
// Rewrites Ostrel.ini in the user folder (after Start in the properties dialog).
bool saveInUserFolder(const Settings& s, std::string* error = nullptr);

} // namespace ostrel
