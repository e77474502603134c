#pragma once
// Quenby's settings and its settings file "Quenby.ini": plain text, one value a line, CR LF, no keys.
//   serial comm types: program path, comm type + 1, COM port number, rate index + 1, file type
//   TCP / IP:          program path, 3, target IP, port number, file type
// The file lives in the user folder (the program folder may be read-only).
#include <filesystem>
#include <string>
#include <string_view>

namespace quenby {

inline constexpr const char* kCaption = "Program download  (Ver. 1.22)";

enum CommType { RS232IrDA = 0, SerialIR = 1, TcpIp = 2 };
enum FileType { TmxFile = 0, TboFile = 1 };

struct Settings {
    std::string programPath;   // up to 255 characters
    int commType = RS232IrDA;  // 0 to 2
    int comPort = 1;           // 1 to 255
    int rateIndex = 0;         // 0 115200, 1 57600, 2 38400, 3 19200, 4 9600
    std::string targetIp;      // at most 15 characters
    int port = 3000;           // 1 to 65535
    int fileType = TmxFile;    // 0 ".TMX", 1 ".TBO"
    bool operator==(const Settings&) const = default;
};

// The values of a settings file over the defaults. The first line is the path as it stands; the
// rest is split at commas and line ends (CR LF, CR or LF), an empty value keeping its place: comm
// type ('1' to '3'), then for TCP / IP the IP (cut to 15) and the port (above 65535: 65535, 0 or
// less: 1), for the serial types the COM number (kept when 1 to 255) and the rate ('1' to '5'),
// then the file type ('0' or '1'). What is missing, empty or out of its rule keeps the default.
Settings readSettings(std::string_view text);
// The file's bytes for `s`.
std::string settingsText(const Settings& s);

// "Quenby.ini" in platform::folders::userDir("quenby").
std::filesystem::path settingsPath();
// Reads `path` (a missing or unreadable file gives the defaults).
Settings loadSettings(const std::filesystem::path& path);
// Writes `path` atomically; false with the reason in `error`.
bool saveSettings(const std::filesystem::path& path, const Settings& s, std::string* error = nullptr);

} // namespace quenby
