/*
 * Turns terminal records into lines of an output file and tells the caller which of them reached
 * the disk. Settings and template values are packed into a Config that is replaced whole, so
 * handle() copies a pointer under the mutex and then checks, builds and writes without it. Each
 * written line is tallied in pass_. commit() syncs the files named there and only then raises the
 * count, so a reply from handle() has to be held back until commit() has run. The window's methods
 * open files outside the mutex and swap them in under it.
 */
#include "dbmanager/terminals/rf_reading.h"

#include "dbmanager/core/globals.h"
#include "platform/core/codepage.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbm {

// Any file already open is let go of first, so after a failed open the object holds no file and
// path() is empty.
RFReadingFile::Open RFReadingFile::open(const std::filesystem::path& path, int mode, std::string* error) {
    close();
    // Lines go at the file's end in every mode (SyncedLines appends); 0 and 2 start a new file.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
    // With O_CREAT, O_EXCL makes the existence test and the creation one step, so no other process
    // can slip a file in between. Mode 1 gets neither flag and keeps the contents.
    if (mode == 2) flags |= O_EXCL;
    else if (mode != 1) flags |= O_TRUNC;
    // An empty path never reaches the system call, so errno would be stale; ENOENT stands in for
    // it below.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        const int e = path.empty() ? ENOENT : errno;
        if (error) *error = std::strerror(e);
        return mode == 2 && e == EEXIST ? Open::Exists : Open::Failed;
    }
    struct stat st {};
    // Until attach() takes the descriptor nothing else owns it, so this exit has to close it
    // itself.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (error) *error = std::strerror(EISDIR);
        ::close(fd);
        return Open::Failed;
    }
    lines_.attach(fd, S_ISREG(st.st_mode), path.string());
    path_ = path.string();
    return Open::Opened;
}

void RFReadingFile::close() {
    lines_.close();
    path_.clear();
}

RFReadingTemplate RFReadingTemplate::FromModel() {
    RFReadingTemplate t;
    const Model& m = M();
    t.rfReadingForm = m.Atf.AtfRFReadingForm;
    // Forms are numbered from 1, so element 0 stays unused and a form digit can index the array
    // directly.
    for (int n = 1; n <= kForms; ++n) t.formTable[static_cast<std::size_t>(n)] = m.Form[static_cast<std::size_t>(n)].Table;
    // An index above 4 falls back to entry 0 instead of reading past the choices.
    t.delimiter = DelimiterChars[m.Atf.AtfDelimiterIndex <= 4 ? m.Atf.AtfDelimiterIndex : 0];
    return t;
}

rfline::LineOptions LineOptionsOf(const RFReadingSettingsRecord& s) {
    rfline::LineOptions o;
    o.stamps = !s.AddTimeStamp           ? rfline::StampPosition::None
               : s.TimeStampStyle == 0   ? rfline::StampPosition::Top
               : s.TimeStampStyle == 1   ? rfline::StampPosition::Bottom
                                         : rfline::StampPosition::None;
    o.separate = s.AddSeparate != 0;
    o.year = s.AddYear != 0;
    o.twoDigitYear = s.YearStyle == 1;
    o.month = s.AddMonth != 0;
    o.day = s.AddDay != 0;
    o.dateSeparatorOn = s.AddDateSeparator != 0;
    // The character settings are used as single bytes: a value of 45 becomes '-'.
    o.dateSeparator = static_cast<char>(s.DateSeparator);
    o.dateStyle = s.DateStyle == 1   ? rfline::DateStyle::MonthDayYear
                  : s.DateStyle == 2 ? rfline::DateStyle::DayMonthYear
                                     : rfline::DateStyle::YearMonthDay;
    o.hour = s.AddHour != 0;
    o.minute = s.AddMinute != 0;
    o.second = s.AddSecond != 0;
    o.timeSeparatorOn = s.AddTimeSeparator != 0;
    o.timeSeparator = static_cast<char>(s.TimeSeparator);
    o.replace = s.AddReplace != 0;
    o.replaceFrom = static_cast<char>(s.ReplaceFrom);
    o.replaceTo = static_cast<char>(s.ReplaceTo);
    o.addReturn = s.AddReturn != 0;
    o.addLineFeed = s.AddLineFeed != 0;
    rfline::pairByCodePage(o);
    return o;
}

// An empty clock is replaced by Now(), because handle() calls clock_ without testing it.
RFReading::RFReading(rfline::Clock clock) : clock_(clock ? std::move(clock) : rfline::Clock([] { return Now(); })) {
    // A default Config is put in place at once, so the other methods can dereference config_
    // without a null check.
    auto c = std::make_shared<Config>();
    c->options = LineOptionsOf(c->settings);
    config_ = std::move(c);
}

std::shared_ptr<const RFReading::Config> RFReading::makeConfig(const RFReadingSettingsRecord& settings,
                                                               const RFReadingTemplate& tmpl) {
    auto c = std::make_shared<Config>();
    c->settings = settings;
    c->tmpl = tmpl;
    c->options = LineOptionsOf(settings);
    return c;
}

// Replaces the settings but leaves an open file alone: a new Directory or FileName takes effect at
// the next open. A handle() that has already copied the old Config finishes its record with it.
void RFReading::configure(const RFReadingSettingsRecord& settings, const RFReadingTemplate& tmpl) {
    auto c = makeConfig(settings, tmpl);
    std::lock_guard lock(mutex_);
    config_ = std::move(c);
}

void RFReading::resetCount() {
    std::lock_guard lock(mutex_);
    restartCount();
}

void RFReading::restartCount() {
    // Lines already in pass_ carry the old number, and commit() skips them. Three lines written
    // under run 0, then a restart to run 1: the commit finds 0 != 1 and the count stays 0.
    ++countRun_;
    count_.store(0);
}

namespace {

// Directory and FileName hold the settings file's code-page bytes; the file system gets the
// characters they stand for. Its UTF-8 name also goes into every message.
std::string outputPath(const RFReadingSettingsRecord& s) {
    const std::string& directory = s.Directory;
    // Exactly one slash joins the parts: "/out" and "/out/" with "a.txt" both give "/out/a.txt".
    // An empty directory leaves the name relative to the working directory.
    const std::string joined = directory.empty()          ? s.FileName
                               : directory.back() == '/' ? directory + s.FileName
                                                         : directory + "/" + s.FileName;
    return platform::codepage::pathFromAnsi(joined).string();
}

} // namespace

// Takes mutex_ itself, so it must be called without it: the mutex is not recursive. Null means not
// opened, with the reason in `result` and `error`.
RFReading::FilePtr RFReading::openFile(const std::string& path, int mode, RFReadingFile::Open& result, std::string* error) const {
    RFReadingFile::SyncFn sync;
    {
        std::lock_guard lock(mutex_);
        sync = sync_;
    }
    auto file = std::make_shared<RFReadingFile>();
    if (sync) file->setSyncFunction(std::move(sync));
    result = file->open(path, mode, error);
    return result == RFReadingFile::Open::Opened ? file : nullptr;
}

bool RFReading::CreateRFReadingFile(ErrorOrigin origin) {
    std::shared_ptr<const Config> config;
    {
        std::lock_guard lock(mutex_);
        if (file_) return true;
        config = config_;
    }
    // Opened without the lock: the network side never waits for the window's file system.
    const std::string path = outputPath(config->settings);
    std::string error;
    RFReadingFile::Open result{};
    if (FilePtr file = openFile(path, config->settings.FileMode, result, &error)) {
        std::lock_guard lock(mutex_);
        // If another call has put a file in place meanwhile, that one stays and this one closes on
        // leaving the scope, after the lock is released.
        if (!file_) file_ = std::move(file);
        return true;
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    return reportOpenFailure(path, result, error, origin);
}

// Returns false on both paths, so that callers can return its result directly.
bool RFReading::reportOpenFailure(const std::string& path, RFReadingFile::Open result, const std::string& error,
                                  ErrorOrigin origin) {
    if (result == RFReadingFile::Open::Exists) {
        const Notice n{UiText(135), path + UiText(182)};
        if (origin == ErrorOrigin::Notice || InStartupPhase() || Unattended()) Notices().post(n);
        else ReportAndGoOn("FileIO", "CreateRFReadingFile", err::PathFileAccess, path + ": " + error, origin);
        return false;
    }
    ReportAndGoOn("FileIO", "CreateRFReadingFile", err::PathFileAccess, path + ": " + error, origin);
    return false;
}

bool RFReading::Reopen(const RFReadingSettingsRecord& settings, const RFReadingTemplate& tmpl, bool run, bool newCount,
                       ErrorOrigin origin) {
    auto config = makeConfig(settings, tmpl);
    const std::string path = outputPath(settings);
    std::string error;
    RFReadingFile::Open result{};
    // Opened without the lock while the old file takes records: the network side never waits for
    // the window's file system, and no record meets RF Reading between two files.
    FilePtr file = openFile(path, settings.FileMode, result, &error);
    // Declared outside the locked block so that a close caused by dropping the last reference
    // happens with the mutex free.
    FilePtr old;
    {
        std::lock_guard lock(mutex_);
        config_ = std::move(config);
        old.swap(file_);
        // Copied, not moved, because the return below still tests `file`.
        file_ = file;
        running_ = file && run;
        // Done under the same lock as the file swap, so handle() picks up the old file with the
        // old run or the new file with the new one. Without `newCount`, lines still uncommitted in
        // the old file are counted as usual.
        if (newCount) restartCount();
    }
    // The old file closes here unless a pass holds it; that pass's commit syncs its lines and
    // closes it then.
    old.reset();
    return file ? true : reportOpenFailure(path, result, error, origin);
}

bool RFReading::Start(ErrorOrigin origin, std::string_view procedure) {
    std::shared_ptr<const Config> config;
    {
        std::lock_guard lock(mutex_);
        if (file_) {
            running_ = true;
            return true;
        }
        config = config_;
    }
    const std::string path = outputPath(config->settings);
    std::string error;
    RFReadingFile::Open result{};
    // Mode 1 whatever FileMode says, so starting again after Stop() neither empties the file nor
    // refuses it for existing.
    FilePtr file = openFile(path, 1, result, &error);
    std::unique_lock lock(mutex_);
    if (!file) {
        running_ = false;
        // Released before reporting, so that handle() does not wait on the mutex while the error
        // is reported.
        lock.unlock();
        ReportAndGoOn("mdiMain", procedure, err::PathFileAccess, path + ": " + error, origin);
        return false;
    }
    if (!file_) file_ = std::move(file);
    running_ = true;
    return true;
}

void RFReading::Stop() {
    FilePtr file;
    {
        std::lock_guard lock(mutex_);
        // Flag and file change under one lock. A handle() that copied the file just before still
        // writes its line, and the next commit() covers it.
        running_ = false;
        file.swap(file_);
    }
    // Closed here unless a pass holds it; that pass's commit syncs its lines and closes it then.
}

// Can be true while running() is false: CreateRFReadingFile() opens the file without setting
// running_.
bool RFReading::started() const {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

bool RFReading::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

// Built from the current settings, not from the open file, so after configure() it can name a file
// that is not open yet.
std::string RFReading::path() const {
    std::lock_guard lock(mutex_);
    return outputPath(config_->settings);
}

void RFReading::setSyncFunction(RFReadingFile::SyncFn fn) {
    std::lock_guard lock(mutex_);
    sync_ = fn;
    // The mutex does not cover the network thread's own writes and syncs on this file, hence the
    // rule to set the function before records come.
    if (file_) file_->setSyncFunction(std::move(fn));
}

// A line that could not be taken back stays in the file without its "OK": its terminal may send
// it again, so Error.lst names it.
void RFReading::reportFileFailure(RFReadingFile& file) {
    std::string text = "The RF Reading output file cannot be written: " + file.path() + ": " + std::strerror(file.error());
    const std::vector<std::string> left = file.takeLeftBehind();
    if (left.empty()) {
        Notices().post({UiText(437), std::move(text)});
        return;
    }
    text += "\r\nThese lines stay in the file without an answer \"OK\"; their terminals may send them again:";
    // Each line's own CR and LF are cut so that the list shows no blank lines, and its code-page
    // bytes become UTF-8 like the rest of the text.
    for (std::string_view line : left) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        text += "\r\n" + platform::codepage::toUtf8(line);
    }
    LogNotice({UiText(437), std::move(text)});
}

RFReading::Result RFReading::refuse(int text) {
    Notices().post({UiText(437), UiText(text)});
    return {Outcome::Refused, {}, {}};
}

RFReading::Result RFReading::handle(std::string_view request) {
    std::shared_ptr<const Config> config;
    FilePtr file;
    std::uint64_t countRun = 0;
    {
        std::lock_guard lock(mutex_);
        if (!running_) return {Outcome::Stopped, {}, {}};
        config = config_;
        file = file_;
        countRun = countRun_;
    }
    // A missing or non-digit character reads as 0, which fails the check below. "42ABC" gives
    // lookup 4, form 2 and data "ABC"; "4" alone gives form 0 and is ignored.
    auto digit = [&](std::size_t i) { return i < request.size() && request[i] >= '0' && request[i] <= '9' ? request[i] - '0' : 0; };
    const int lookup = digit(0), n = digit(1);
    if (lookup != 4 || n < 1 || n > kForms) return {};
    if (config->tmpl.formTable[static_cast<std::size_t>(n)] != 4) return refuse(438);
    if (config->settings.FileName.empty() || !config->tmpl.rfReadingForm) return refuse(439);
    const std::string_view data = request.size() > 2 ? request.substr(2) : std::string_view();
    Result r;
    r.line = rfline::buildLine(data, config->tmpl.delimiter, config->options, clock_());
    if (!file || !file->write(r.line)) {
        if (file) reportFileFailure(*file);
        r.outcome = Outcome::WriteFailed;
        return r;
    }
    // The pass holds the file until its commit.
    if (pass_.empty() || pass_.back().file != file || pass_.back().countRun != countRun)
        pass_.push_back({std::move(file), 0, countRun});
    // Consecutive lines share one entry until the file or the count run changes: two lines, a
    // count reset and one more line give entries of 2 and 1.
    ++pass_.back().lines;
    r.outcome = Outcome::Written;
    // The line is written but not yet synced here, so this reply depends on the coming commit().
    r.reply = "I4" + std::to_string(n) + "OK\r";
    return r;
}

bool RFReading::commitFile(RFReadingFile& file) {
    if (!file.commit()) {
        reportFileFailure(file);
        return false;
    }
    return true;
}

bool RFReading::commit(std::vector<bool>* held) {
    std::vector<Written> pass;
    // pass_ is emptied before any sync, so a failed commit is not tried again with the next pass's
    // lines.
    pass.swap(pass_);
    bool ok = true;
    // A file written before and after another in the same pass is committed once, after both.
    std::vector<bool> fileHeld(pass.size(), true);
    for (std::size_t i = 0; i < pass.size(); ++i) {
        // For entries A 2, B 1, A 3 the first is skipped, B is synced at the second, and A at the
        // third with 5 lines.
        long long lines = 0;
        std::size_t last = i;
        for (std::size_t j = 0; j < pass.size(); ++j)
            if (pass[j].file == pass[i].file) {
                lines += pass[j].lines;
                last = j;
            }
        if (last != i) continue;   // committed with its file's last run of lines
        if (lines > 0 && !commitFile(*pass[i].file)) {
            ok = false;
            // Stopping at i is enough, since i is this file's last entry. If A fails in the
            // example above, entries 0 and 2 are marked and B stays held.
            for (std::size_t j = 0; j <= i; ++j)
                if (pass[j].file == pass[i].file) fileHeld[j] = false;
        }
    }
    {
        // Lines on disk count, unless they were written before the count started again (with a new
        // file): the count is the new file's.
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < pass.size(); ++i)
            if (fileHeld[i] && pass[i].countRun == countRun_) count_ += pass[i].lines;
    }
    if (held) {
        held->clear();
        // Widens one flag per entry to one per line: entries of 2, 1 and 3 lines with A failed
        // give false, false, true, false, false, false.
        for (std::size_t i = 0; i < pass.size(); ++i) held->insert(held->end(), static_cast<std::size_t>(pass[i].lines), fileHeld[i]);
    }
    // Dropping the pass's hold closes a file the window let go of meanwhile.
    return ok;
}

} // namespace dbm
