#pragma once
// Reading and writing the project files. A file is its record written in one block.
//
// Reading tells what it read: the number of bytes and the tag. A file shorter than its record
// (an older version may be) fills only the bytes it holds, the rest keeping what the record held;
// a file that cannot be read, or that is shorter than its tag, changes nothing and is reported.
// Writing goes to a temporary file in the same folder that is renamed over the old file, so a
// failed write never leaves a half-written project; failures are reported, never taken for success.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "designer/project/atx_record.h"
#include "designer/project/sx_record.h"
#include "designer/project/w_record.h"

namespace designer {

inline constexpr std::size_t kProjectTagLength = 9;   // "CrvS-1.12"
inline constexpr std::size_t kTemplateTagLength = 8;  // the ".atx" tag field

struct ReadResult {
    bool ok = false;            // false: nothing was changed
    std::size_t bytesRead = 0;  // bytes copied into the record
    std::string tag;            // the file's tag as read (ANSI bytes)
    std::string error;          // why it failed, for a message
    std::size_t recordSize = 0; // the record's size
    bool complete() const { return ok && bytesRead == recordSize; }
};

struct WriteResult {
    bool ok = false;
    std::string error;
};

ReadResult ReadProjectFile(const std::filesystem::path& path, SXProjectRecord& record);
ReadResult ReadProjectFile(const std::filesystem::path& path, WProjectRecord& record);
ReadResult ReadTemplateFile(const std::filesystem::path& path, ATXTemplateRecord& record);

WriteResult WriteProjectFile(const std::filesystem::path& path, const SXProjectRecord& record);
WriteResult WriteProjectFile(const std::filesystem::path& path, const WProjectRecord& record);

// The first nine bytes of a file, which decide how it is opened (its first four: "CrvS", "CrvX",
// "CrwS", "CrwX" or "7xx-"); nothing when the file cannot be read. A shorter file gives what it holds.
std::optional<std::string> ReadFileTag(const std::filesystem::path& path);

enum class ProjectFileKind { Unknown, BatchS, BatchX, WirelessS, WirelessX, OlderTemplate };
// The kind a tag names, by its first four characters.
ProjectFileKind KindOfTag(std::string_view tag);

} // namespace designer
