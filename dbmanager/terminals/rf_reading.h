#pragma once
// RF Reading: the records that go to the output file instead of a table. The checks, the line and
// the count live here; the output file is written on the network thread and made durable once per
// pass (commit), before any "OK" of that pass leaves.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "dbmanager/core/errors.h"
#include "dbmanager/model/model.h"
#include "dbmanager/rfline/rfline.h"
#include "platform/core/synced_lines.h"

namespace dbm {

// The output file: whole lines, written unbuffered, synced per pass, cut back on failure.
class RFReadingFile {
public:
    using SyncFn = platform::SyncedLines::SyncFn;
    enum class Open { Opened, Exists, Failed };

    RFReadingFile() = default;
    ~RFReadingFile() { close(); }
    RFReadingFile(const RFReadingFile&) = delete;
    RFReadingFile& operator=(const RFReadingFile&) = delete;

    // Mode 1 appends (creating a missing file), 2 creates a new file and refuses an existing one,
    // any other mode creates or empties. `error` gets the system's reason on failure.
    Open open(const std::filesystem::path& path, int mode, std::string* error = nullptr);
    void close();
    bool isOpen() const { return lines_.isOpen(); }
    // The file's name as the file system has it (UTF-8).
    const std::string& path() const { return path_; }

    // The whole line or nothing: a short or failed write is cut back.
    bool write(std::string_view line) { return lines_.write(line); }
    // One fdatasync for the lines since the last commit; on failure they are cut back where they
    // still end the file.
    bool commit() { return lines_.commit(); }
    // Lines of failed commits and writes that could not be taken back and stay in the file.
    std::vector<std::string> takeLeftBehind() { return lines_.takeLeftBehind(); }
    void setSyncFunction(SyncFn fn) { lines_.setSyncFunction(std::move(fn)); }
    // The system's error number of the last refused line or commit.
    int error() const { return lines_.error(); }

private:
    platform::SyncedLines lines_;
    std::string path_;
};

// What of the template RF Reading looks at.
struct RFReadingTemplate {
    bool rfReadingForm = false;                 // AtfRFReadingForm
    std::array<int, kForms + 1> formTable{};    // each form's Table code (4: no table)
    char delimiter = ',';                       // DelimiterChars[AtfDelimiterIndex]
    // From the model as it stands.
    static RFReadingTemplate FromModel();
};

// The line options of the settings: TimeStampStyle 0 top, 1 bottom, other none; DateStyle 1 and 2
// as said, other year-month-day; YearStyle 1 two digits. The replacement steps over the pairs of
// the session's code page.
rfline::LineOptions LineOptionsOf(const RFReadingSettingsRecord& s);

// The window's side (Start, Stop, the settings dialog) and the network side share one object. The
// mutex guards only what the two hand each other (the settings, the output file, whether records
// are taken) and is never held across a write or a sync: the window never waits for the disk. The
// output file is shared: the window opens it and lets go of it (Stop, Close, a new path); the
// network thread holds it from a pass's first line to that pass's commit, so a file the window
// let go of in the middle of a pass is synced and closed by the network thread after its pass.
class RFReading {
public:
    explicit RFReading(rfline::Clock clock = {});

    // The window's side.
    void configure(const RFReadingSettingsRecord& settings, const RFReadingTemplate& tmpl);
    // Opens the output file unless it is open (RFReadingStarted). A file that cannot be opened is
    // reported (module "FileIO") and a mode-2 file that exists is refused with its name; either way
    // the file stays closed and false is returned.
    bool CreateRFReadingFile(ErrorOrigin origin = ErrorOrigin::Command);
    // RF Reading runs: records are taken (the toolbar shows "Stop"). Opens the file for appending,
    // creating it when missing, when no file is open; false when it cannot (reported as
    // `procedure` of module "mdiMain"), RF Reading then stays stopped.
    bool Start(ErrorOrigin origin = ErrorOrigin::Command, std::string_view procedure = "tlbCmdBtn_ButtonClick (Start)");
    // Stops at once: no record is taken from now on, and the file is let go of. Lines of a pass
    // under way are synced (and answered) by its commit, which then closes the file; returns
    // without waiting for it.
    void Stop();
    // A new output path while records may come: `settings` name it. The new file is opened by its
    // file mode while the old one goes on taking records; then the new file and the settings take
    // the old ones' place at once, so that every record goes to the one or the other, and records
    // are taken from then on when `run`. With `newCount` the count starts again from 0 with the new
    // file (lines of the old one are not counted for it). A new file that cannot be opened is
    // reported as CreateRFReadingFile reports it; the old file is let go of and RF Reading stops.
    // Either way a pass under way syncs (and answers) its lines of the old file, then closes it.
    bool Reopen(const RFReadingSettingsRecord& settings, const RFReadingTemplate& tmpl, bool run, bool newCount,
                ErrorOrigin origin = ErrorOrigin::Command);
    bool started() const;   // the file is open (RFReadingStarted)
    bool running() const;   // records are taken
    long long recordCount() const { return count_.load(); }
    void resetCount();
    std::string path() const;
    // The sync of the files opened from now on, and of the one open (set it before records come).
    void setSyncFunction(RFReadingFile::SyncFn fn);

    // The network side: one record (the request without its "I": "4", the form digit, the data).
    enum class Outcome { Stopped, Ignored, Refused, Written, WriteFailed };
    struct Result {
        Outcome outcome = Outcome::Ignored;
        std::string line;    // Written: the line in the file
        std::string reply;   // Written: "I4nOK" CR
    };
    Result handle(std::string_view request);
    // The end of a pass: the lines written since the last commit go to disk, each file's with one
    // sync. False: the lines of at least one file were taken back (their replies must not leave);
    // `held`, when given, gets for each line of the pass (in the order handle() wrote them) whether
    // it is on disk, so that a line whose own file held is answered whatever became of another
    // file's. The count rises only for lines on disk. A file the window let go of meanwhile is
    // closed here.
    bool commit(std::vector<bool>* held = nullptr);

private:
    // What the window hands the network side: replaced whole, never changed.
    struct Config {
        RFReadingSettingsRecord settings;
        RFReadingTemplate tmpl;
        rfline::LineOptions options;
    };
    using FilePtr = std::shared_ptr<RFReadingFile>;
    static std::shared_ptr<const Config> makeConfig(const RFReadingSettingsRecord& settings, const RFReadingTemplate& tmpl);
    bool reportOpenFailure(const std::string& path, RFReadingFile::Open result, const std::string& error, ErrorOrigin origin);
    Result refuse(int text);
    static void reportFileFailure(RFReadingFile& file);
    FilePtr openFile(const std::string& path, int mode, RFReadingFile::Open& result, std::string* error) const;
    bool commitFile(RFReadingFile& file);
    // The count starts again from 0; lines of a pass written before are not counted. mutex_ held.
    void restartCount();

    rfline::Clock clock_;
    mutable std::mutex mutex_;   // guards the five below; held for a copy or a swap only
    std::shared_ptr<const Config> config_;
    FilePtr file_;
    bool running_ = false;
    RFReadingFile::SyncFn sync_;
    std::uint64_t countRun_ = 0;   // goes up whenever the count starts again
    // The network thread's: the files written in the pass under way, and their lines (each run of
    // lines counted for the count it was written under).
    struct Written {
        FilePtr file;
        long long lines = 0;
        std::uint64_t countRun = 0;
    };
    std::vector<Written> pass_;
    std::atomic<long long> count_{0};
};

} // namespace dbm
