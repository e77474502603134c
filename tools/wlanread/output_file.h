#pragma once
// The output file of a run: opened by file mode, locked against a second reader server for
// the whole run, and written one whole line at a time.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

#include "platform/core/synced_lines.h"
#include "tools/wlanread/messages.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

// Where the record handler puts its lines. True only when the whole line is in the file.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual bool writeLine(std::string_view line) = 0;
    // Puts the lines written since the last commit on disk. False: they are taken back, and the
    // sink holds what it held after the last commit that succeeded.
    virtual bool commit() { return true; }
    // Lines of failed commits and writes that could not be taken back and stay in the sink.
    virtual std::vector<std::string> takeLeftBehind() { return {}; }
};

class OutputFile : public LineSink {
public:
    // The system calls that write and sync; tests put failing or recording ones in their place.
    using WriteFn = platform::SyncedLines::WriteFn;
    using SyncFn = platform::SyncedLines::SyncFn;

    OutputFile() = default;
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens `path` by `mode`; on failure the file stays closed and the mode's message is returned.
    // The settings hold the folder and the file name as text: they come here through
    // platform::codepage::pathFromText.
    std::optional<Msg> open(const std::filesystem::path& path, FileMode mode);
    void close();
    bool isOpen() const { return lines_.isOpen(); }
    const std::string& path() const { return path_; }

    // Writes the whole line unbuffered at the file's end. On a failed or short write what part
    // of the line reached the file is cut back, so it holds only whole lines that were written.
    bool writeLine(std::string_view line) override { return lines_.write(line); }
    // One fdatasync for the lines written since the last commit. When it fails, or the file was
    // deleted, moved away, replaced or shortened under them, they are taken back out of it. A
    // device or a pipe has nothing to sync.
    bool commit() override { return lines_.commit(); }
    // Only a run of the batch's own lines that still ends the file is taken back; the others
    // stay, and are handed on here.
    std::vector<std::string> takeLeftBehind() override { return lines_.takeLeftBehind(); }

    void setWriteFunction(WriteFn fn) { lines_.setWriteFunction(std::move(fn)); }
    void setSyncFunction(SyncFn fn) { lines_.setSyncFunction(std::move(fn)); }

private:
    platform::SyncedLines lines_;
    std::string path_;
};

// The mode's message when opening fails.
Msg openFailureMessage(FileMode mode);

} // namespace ostrel
