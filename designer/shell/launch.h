#pragma once
// Starting DataLoomcraft, the program download (Vantry) and the sibling programs Sorbel and
// Keddlin from the program folder's Communication/ (the window's handlers are in quornwork.h).
//
// The programs get argument vectors, never a shell line. The temporary project copies that
// DataLoomcraft and Vantry read go to the user folder, not the program folder (which may be
// read-only and is shared): they hold the terminal password, so each is created exclusively,
// readable by the user alone, and deleted whatever way the command ends.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace designer {

struct DesignerState;

namespace launch {

// File names of the programs in Communication/.
inline constexpr const char* kDbManager = "DataLoomcraft";
inline constexpr const char* kDownload = "Vantry";
inline constexpr const char* kLookupTool = "Sorbel";
inline constexpr const char* kReceiveTool = "Keddlin";

// <programDir>/Communication/<name>.
std::filesystem::path ProgramPath(const std::filesystem::path& programDir, std::string_view name);
// The folder as the messages name it: the program folder and "/Communication/".
std::string CommunicationFolderText(const std::filesystem::path& programDir);

// The numbers r (0 <= r < 1) that name the temporary copies. The source is never seeded, so
// every run of the designer draws the same sequence; only the existence test keeps names apart.
double NextRandom();
// Puts another source in place (tests); an empty function brings back the built-in one, restarted.
void SetRandomSource(std::function<double()> source);

// The copy's name for DataLoomcraft with number n: the project name, ".crw." and n for a project
// that has a file, the project name, "." and n before it has been opened or saved.
std::string DbManagerCopyName(const DesignerState& s, int n);

// Draws the number of a copy until `taken` says no: n = 1000 + int(r * 100) for DataLoomcraft,
// 10000 + int(r * 10000) for Vantry. Nothing when no free number turns up in a bounded number of
// draws (a folder full of leftovers must not hang the designer).
std::optional<int> DrawNumber(int base, int span, const std::function<bool(int)>& taken);

} // namespace launch
} // namespace designer
