#pragma once
// The files of one MakeTPK run. Bytes go out exactly as the writers give them; every file that
// could not be created or fully written is recorded, so the run can report it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace generator {

// What went wrong in this run, one line per file or reason.
class RunLog {
public:
    void fail(std::string line);
    // A line on the standard error stream that is no failure of the run.
    static void note(const std::string& line);
    bool failed() const { return !lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// The log of the run in progress (MakeTPK clears it at its start).
RunLog& runLog();

class OutFile {
public:
    enum Mode { Create, Append };
    // Clears the read-only bit of an existing file, then creates (or empties) it, or opens it at
    // its end (creating it when missing). A failure is recorded and later writes do nothing.
    OutFile(const std::filesystem::path& path, Mode mode);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    void write(std::string_view bytes);
    OutFile& operator<<(std::string_view bytes) {
        write(bytes);
        return *this;
    }
    // Closes the file; a failed close is recorded. Also done by the destructor.
    void close();

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool broken_ = false;
};

} // namespace generator
