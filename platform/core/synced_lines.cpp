#include "platform/core/synced_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A pass's bytes are kept for reading them back; a rare large pass does not pin its buffer.
constexpr std::size_t kKeptPassBytes = 64 * 1024;
constexpr std::size_t kKeptPassLines = 4096;
// What a failed pass searches at most to find its lines in a file another program changed under
// it: the file's size times the lines looked for.
constexpr std::size_t kNamingScanBytes = 64 << 20;
// It reads the file once, in pieces of this size.
constexpr off_t kNamingPieceBytes = 1 << 20;

bool sameSizeAndTime(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

void SyncedLines::attach(int fd, bool regular, std::string path) {
    close();
    fd_ = fd;
    regular_ = regular;
    path_ = std::move(path);
    // The file's end as it is at each write, whatever another program did to it meanwhile.
    if (regular_) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_APPEND);
    }
    openReader();
}

void SyncedLines::close() {
    closeReader();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    regular_ = false;
    endPass();
    path_.clear();
}

std::vector<std::string> SyncedLines::takeLeftBehind() {
    std::vector<std::string> out;
    out.swap(leftBehind_);
    return out;
}

// The held file is read back to tell the pass's own bytes from another program's. A file opened
// for writing only is opened again for reading through its descriptor: the same file, wherever
// it was moved. Without a reader nothing is ever cut.
void SyncedLines::openReader() {
    closeReader();
    if (!regular_ || fd_ < 0) return;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
        reader_ = fd_;
        return;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat held {}, opened {};
    if (::fstat(fd_, &held) != 0 || ::fstat(fd, &opened) != 0 || held.st_dev != opened.st_dev ||
        held.st_ino != opened.st_ino) {
        ::close(fd);
        return;
    }
    reader_ = fd;
}

void SyncedLines::closeReader() {
    if (reader_ >= 0 && reader_ != fd_) ::close(reader_);
    reader_ = -1;
}

// Reads up to `size` bytes at `from` into `into`; how many could be read.
std::size_t SyncedLines::readAt(off_t from, char* into, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        const off_t at = from + static_cast<off_t>(got);
        const ssize_t n = read_ ? read_(reader_, into + got, size - got, at) : ::pread(reader_, into + got, size - got, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The file's bytes from `from` up to `to`, or as many of them as could be read.
std::string SyncedLines::readRegion(off_t from, off_t to) const {
    std::string region(static_cast<std::size_t>(std::max<off_t>(to - from, 0)), '\0');
    region.resize(readAt(from, region.data(), region.size()));
    return region;
}

// Only so much of the file is read to find the pass's lines: a region the pass's own bytes make
// up most of. Past that a line stays unknown.
off_t SyncedLines::readBound() const { return static_cast<off_t>(4 * text_.size() + (1 << 20)); }

bool SyncedLines::readsBack(off_t at, std::string_view bytes) const {
    if (reader_ < 0 || at < 0) return false;
    char buf[4096];
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t want = std::min(sizeof buf, bytes.size() - done);
        const off_t from = at + static_cast<off_t>(done);
        const ssize_t n = read_ ? read_(reader_, buf, want, from) : ::pread(reader_, buf, want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || std::memcmp(buf, bytes.data() + done, static_cast<std::size_t>(n)) != 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The bytes where the pass put `l` are (in part) what is left of a failed line.
bool SyncedLines::overlapsPart(const Line& l) const {
    if (l.at < 0) return false;
    const off_t end = l.at + static_cast<off_t>(l.size);
    return std::any_of(parts_.begin(), parts_.end(), [&](const Part& p) {
        return l.at < p.at + static_cast<off_t>(p.size) && p.at < end;
    });
}

// Every line of the pass reads back where it went; a run of lines that followed each other in
// the file is read in one go. Without a reader the size check of the commit is all there is.
bool SyncedLines::linesInPlace() const {
    if (reader_ < 0) return true;
    if (!parts_.empty())
        for (const Line& l : lines_)
            if (overlapsPart(l)) return false;
    for (std::size_t i = 0; i < lines_.size();) {
        std::size_t j = i;
        off_t end = lines_[i].at + static_cast<off_t>(lines_[i].size);
        while (j + 1 < lines_.size() && lines_[j + 1].at == end) end += static_cast<off_t>(lines_[++j].size);
        const std::size_t size = lines_[j].from + lines_[j].size - lines_[i].from;
        if (!readsBack(lines_[i].at, std::string_view(text_).substr(lines_[i].from, size))) return false;
        i = j + 1;
    }
    return true;
}

// Cuts the longest run of the pass's last lines that follow each other up to the file's end and
// read back as written; whatever else of the pass is still in the file stays and is handed on.
// A truncate cannot be made conditional on the file's size, so the file is looked at once more
// right before it: changed while the run was read back (another program appending, say), the run
// is looked for anew, and the cut is made only on a file that held still meanwhile (a file still
// changing at the third look is left uncut, its lines handed on).
void SyncedLines::takeBack() {
    std::size_t keep = lines_.size();
    for (int look = 0; reader_ >= 0 && look < 3; ++look) {
        struct stat before {}, now {};
        if (::fstat(fd_, &before) != 0) break;
        off_t end = before.st_size;
        keep = lines_.size();
        for (std::size_t j = lines_.size(); j-- > 0;) {
            const Line& l = lines_[j];
            if (l.at < 0 || l.at + static_cast<off_t>(l.size) != end || overlapsPart(l) || !readsBack(l.at, textOf(l)))
                break;
            end = l.at;
            keep = j;
        }
        if (keep == lines_.size()) break;
        if (::fstat(fd_, &now) != 0) {
            keep = lines_.size();
            break;
        }
        if (!sameSizeAndTime(before, now)) {   // changed while it was read back: look again
            keep = lines_.size();
            continue;
        }
        if (::ftruncate(fd_, end) != 0) keep = lines_.size();
        break;
    }
    nameLeftBehind(keep);
}

// Counts, in one read of the file's first `size` bytes, the occurrences of each text that do not
// overlap; false when the file could not be read that far. The file is read in pieces, each after
// the end of the one before (as many bytes as the longest text less one), so that an occurrence
// cut by a piece's end is found in the next.
bool SyncedLines::countInFile(off_t size, std::unordered_map<std::string_view, Count>& counts) const {
    std::size_t longest = 0;
    for (const auto& [text, c] : counts)
        if (c.n == 0) longest = std::max(longest, text.size());
    if (longest == 0) return true;
    std::string piece;
    for (off_t at = 0; at < size;) {
        const std::size_t carried = std::min(piece.size(), longest - 1);
        piece.erase(0, piece.size() - carried);
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - at, kNamingPieceBytes));
        piece.resize(carried + want);
        if (readAt(at, piece.data() + carried, want) != want) return false;
        const off_t base = at - static_cast<off_t>(carried);   // where piece[0] is in the file
        at += static_cast<off_t>(want);
        for (auto& [text, c] : counts) {
            if (c.n < 0) continue;
            const std::string_view in(piece);
            for (std::size_t p = in.find(text, static_cast<std::size_t>(std::max<off_t>(c.next - base, 0)));
                 p != std::string_view::npos; p = in.find(text, p + text.size())) {
                ++c.n;
                c.next = base + static_cast<off_t>(p + text.size());
            }
        }
    }
    return true;
}

// Hands on the first `keep` lines of a failed pass that stay in the file. A line that reads back
// where the pass put it is there. One that does not went elsewhere: another program moved the
// file's end under the pass (emptied or shortened it, then appended, say), and the pass's reckoning
// did not hold. The file is asked again, however long it is: such a line is handed on as many
// times as its text stands in the file, up to the number of such lines that hold it. The search
// is bounded (kNamingScanBytes: the file's size times the texts looked for), so that a long pass
// of different lines on a long file cannot hold the thread; a line past that bound, or in a file
// that cannot be read, may still be there and is handed on.
void SyncedLines::nameLeftBehind(std::size_t keep) {
    std::vector<char> inPlace(keep, 0);
    std::unordered_map<std::string_view, Count> counts;   // n: occurrences not yet handed on; -1: not counted
    off_t size = -1;   // the file's, once asked; -1 when it could not be
    bool asked = false;
    std::size_t counted = 0;
    for (std::size_t j = 0; j < keep; ++j) {
        const Line& l = lines_[j];
        if (l.size == 0) continue;
        const std::string_view text = textOf(l);
        if (reader_ < 0 || (l.at >= 0 && !overlapsPart(l) && readsBack(l.at, text))) {
            inPlace[j] = 1;
            continue;
        }
        if (!asked) {
            asked = true;
            struct stat st {};
            if (::fstat(reader_, &st) == 0) size = st.st_size;
        }
        auto [it, added] = counts.try_emplace(text);
        if (added && size >= 0 && static_cast<std::uintmax_t>(size) * (counted + 1) <= kNamingScanBytes) {
            it->second.n = 0;
            ++counted;
        }
    }
    if (counted > 0 && !countInFile(size, counts))
        for (auto& [text, c] : counts) c.n = -1;
    for (std::size_t j = 0; j < keep; ++j) {
        const Line& l = lines_[j];
        if (l.size == 0) continue;
        const std::string_view text = textOf(l);
        if (!inPlace[j]) {
            Count& c = counts.at(text);
            if (c.n == 0) continue;
            if (c.n > 0) --c.n;
        }
        leftBehind_.emplace_back(text);
    }
}

void SyncedLines::endPass() {
    clearPassLines();
    parts_.clear();
    if (text_.capacity() > kKeptPassBytes) std::string().swap(text_);
    else text_.clear();
    pending_ = broken_ = endKnown_ = lookFor_ = false;
    end_ = 0;
}

// A rare large pass does not pin its list of lines either.
void SyncedLines::clearPassLines() {
    if (lines_.capacity() > kKeptPassLines) std::vector<Line>().swap(lines_);
    else lines_.clear();
}

// 0 when the held file is still the one at the path and at least `atLeast` bytes long; else why not.
int SyncedLines::heldAtPath(off_t atLeast) const {
    struct stat held {};
    if (::fstat(fd_, &held) != 0) return errno;
    if (held.st_nlink == 0) return ENOENT;
    if (held.st_size < atLeast) return ESTALE;
    if (path_.empty()) return 0;
    struct stat named {};
    if (::stat(path_.c_str(), &named) != 0) return errno;
    return named.st_dev == held.st_dev && named.st_ino == held.st_ino ? 0 : ENOENT;
}

bool SyncedLines::followPath() {
    // A device or a pipe is what it is; only a regular file can be deleted or moved under us.
    if (!regular_ || path_.empty() || heldAtPath(0) == 0) return true;
    // Non-blocking, so that a pipe put at the path without a reader fails instead of hanging.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    int e = 0;
    if (::fstat(fd, &st) != 0) e = errno;
    else if (S_ISDIR(st.st_mode)) e = EISDIR;
    else if (reopenCheck_) {
        errno = 0;
        if (!reopenCheck_(fd)) e = errno ? errno : EBUSY;
    }
    if (e == 0 && ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) != 0) e = errno;
    if (e != 0) {
        ::close(fd);
        error_ = e;
        return false;
    }
    closeReader();
    ::close(fd_);
    fd_ = fd;
    regular_ = S_ISREG(st.st_mode);
    openReader();
    return true;
}

bool SyncedLines::write(std::string_view line) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (!pending_ && !followPath()) return false;
    // Nothing goes anywhere: the descriptor's offset says nothing about the file's end.
    if (line.empty()) return true;
    const char* p = line.data();
    std::size_t left = line.size();
    int e = ENOSPC;   // a write that takes nothing and says nothing
    while (left > 0) {
        const ssize_t n = write_ ? write_(fd_, p, left) : ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) e = errno;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const off_t written = static_cast<off_t>(line.size() - left);
    if (!regular_) {
        if (left == 0) pending_ = true;
        else error_ = e;
        return left == 0;
    }
    if (left == 0) {
        // The pass asks the descriptor where its first line went (appending leaves the offset at
        // the end of what the write put in the file) and reckons each further line from the one
        // before; the commit asks once more and looks for the lines when another program moved
        // the file's end between them.
        off_t start = end_;
        if (!endKnown_) {
            const off_t at = ::lseek(fd_, 0, SEEK_CUR);
            start = at < 0 ? -1 : at - written;
            // Where the line went is unknown, or the file was shortened under the pass: its earlier
            // lines are not all there, and the pass cannot hold.
            if (at < 0 || (!lines_.empty() && start < end_)) broken_ = true;
        }
        lines_.push_back({start, text_.size(), line.size(), !endKnown_});
        text_.append(line);
        if (start >= 0) {
            end_ = start + written;
            endKnown_ = true;
        }
        pending_ = true;
        return true;
    }
    error_ = e;
    // The next line asks the descriptor again (what part of this one stays moved the end), and
    // the commit looks for the lines reckoned before it.
    endKnown_ = false;
    lookFor_ = !lines_.empty();
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // What part of the line reached the file goes, if it (or what another program left of it)
    // still ends the file.
    if (written > 0) {
        std::string_view part = line.substr(0, static_cast<std::size_t>(written));
        const off_t start = at < 0 ? -1 : at - written;
        // It went before the end of the pass's last line: the file was shortened under the pass.
        if (start >= 0 && !lines_.empty() && start < end_) broken_ = true;
        bool stays = true;
        struct stat before {}, now {};
        if (reader_ >= 0 && start >= 0 && ::fstat(fd_, &before) == 0) {
            const off_t there = std::clamp<off_t>(before.st_size - start, 0, written);
            part = part.substr(0, static_cast<std::size_t>(there));
            if (there == 0 || !readsBack(start, part)) stays = false;
            // Cut only from a file that held still while it was read back.
            else if (before.st_size <= at && ::fstat(fd_, &now) == 0 && sameSizeAndTime(before, now) &&
                     ::ftruncate(fd_, start) == 0)
                stays = false;
        }
        if (stays) {
            leftBehind_.emplace_back(part);
            // No line of the pass is taken for these bytes.
            if (start >= 0) parts_.push_back({start, part.size()});
        }
    }
    return false;
}

// Another program moved the file's end between the pass's lines (appended, or shortened it), or
// a line failed after the last one that went in: lines reckoned from the one before may not be
// where the pass thought. `end`, when known (>= 0), is where the last line really ends (the
// descriptor's offset); every other line whose place was reckoned is looked for after the one
// before it, up to the next line whose place is known. One not found is unknown (-1).
void SyncedLines::locate(off_t end) {
    if (lines_.empty()) return;
    Line& last = lines_.back();
    if (end >= 0) {
        // Shortened under the pass: the last line went before where the pass reckoned it.
        if (last.at >= 0 && end - static_cast<off_t>(last.size) < last.at) broken_ = true;
        last.at = end - static_cast<off_t>(last.size);
        last.known = true;
        end_ = end;
    }
    // Without a reader nothing is looked for (nor ever cut): the size check is all there is.
    if (reader_ < 0) return;
    const off_t from = lines_.front().at;
    struct stat st {};
    std::string region;
    if (from >= 0 && ::fstat(reader_, &st) == 0 && st.st_size > from && st.st_size - from <= readBound())
        region = readRegion(from, st.st_size);
    off_t pos = from;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (l.known) {
            if (l.at >= 0) pos = l.at + static_cast<off_t>(l.size);
            continue;
        }
        l.at = -1;
        if (pos < from || region.empty()) continue;
        // Before the next line whose place is known.
        off_t limit = from + static_cast<off_t>(region.size());
        for (std::size_t j = i + 1; j < lines_.size(); ++j)
            if (lines_[j].known) {
                if (lines_[j].at >= 0) limit = std::min(limit, lines_[j].at);
                break;
            }
        const std::string_view in = std::string_view(region).substr(0, static_cast<std::size_t>(std::max<off_t>(limit - from, 0)));
        const std::size_t found = in.find(textOf(l), static_cast<std::size_t>(pos - from));
        if (found == std::string_view::npos) continue;
        l.at = from + static_cast<off_t>(found);
        pos = l.at + static_cast<off_t>(l.size);
    }
    // A line not found, or one that went before the end of the line before it (the file was
    // shortened between them): the pass cannot hold.
    off_t prev = -1;
    for (const Line& l : lines_) {
        if (l.at < 0 || l.at < prev) broken_ = true;
        if (l.at >= 0) prev = l.at + static_cast<off_t>(l.size);
    }
    if (last.at >= 0) end_ = last.at + static_cast<off_t>(last.size);
}

bool SyncedLines::commit() {
    if (fd_ < 0) return false;
    if (!pending_ || !regular_) {
        endPass();
        return true;
    }
    int r;
    do {
        r = sync_ ? sync_(fd_) : ::fdatasync(fd_);
    } while (r != 0 && errno == EINTR);
    const int syncError = r != 0 ? errno : 0;
    // Where the pass's last line really ends (unknown after a failed line): elsewhere than
    // reckoned, the lines are looked for.
    if (!lines_.empty()) {
        const off_t end = endKnown_ ? ::lseek(fd_, 0, SEEK_CUR) : -1;
        if (lookFor_ || end < 0 || end != end_) locate(end);
    }
    int e = syncError != 0 ? syncError : heldAtPath(end_);
    if (e == 0 && (broken_ || !linesInPlace())) e = ESTALE;
    if (e == 0) {
        endPass();
        return true;
    }
    error_ = e;
    takeBack();
    endPass();
    return false;
}

} // namespace platform
