// Synced lines while another program empties, shortens and appends to the file between our lines,
// during a sync and while a failed pass is read back, with writes and syncs failing. After every
// step the file holds exactly the bytes written to it, by us and by the other program, and:
// - nothing but our own bytes of the pass under way (its lines, and what is left of a line that
//   failed in it) is ever cut;
// - a commit that succeeds has every line of its pass whole in the file, synced after the last;
// - every line answered as failed (a failed commit, a failed write) that is still whole in the
//   file is named by takeLeftBehind();
// - a pass that nothing disturbed commits whenever its sync holds.
//
// Input: a flags byte (bit 0: the file is opened for appending and writing only, as RF Reading
// does; otherwise for reading and writing, as Ostrel does), the file's first bytes (a piece), then
// steps of an opcode byte and its arguments (FuzzInput.h):
//   0-2  our line: text byte (lineText), how the write goes (byte, see ourLine; for a part, the
//        other program's action and a failure, an action follows)
//   3, 7 commit: byte, bit 0 the sync fails, bit 1 the other program acts first (an action follows)
//   4, 5 the other program acts (an action, see readAction)
//   6    the other program acts during the n-th read-back of the next call (byte n, an action)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "platform/core/synced_lines.h"

namespace {

// CORVANE_FUZZ_TRACE=1 shows each step and the file after it, to read a failing input.
const bool kTrace = std::getenv("CORVANE_FUZZ_TRACE") != nullptr;

std::string shown(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        char buf[8];
        std::snprintf(buf, sizeof buf, c >= 0x20 && c < 0x7f ? "%c" : "<%02x>", c);
        out += buf;
    }
    return out;
}

// Our lines: short texts from a small set, so that lines equal each other, each with a capital.
std::string lineText(std::uint8_t t) {
    std::string s(1 + t % 3, static_cast<char>('A' + (t >> 2) % 3));
    if (t & 0x20) s += "\r\n";
    if (t & 0x40) s += s;
    return s;
}

// The other program's bytes hold no capital: bytes are told apart by reading them back, so bytes
// equal to a line of ours written where it stood would pass for it.
std::string otherText(std::string_view bytes) {
    std::string s(bytes);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Action {
    enum Kind { Empty, Append, Shorten, EmptyAndAppend } kind = Empty;
    std::string bytes;       // appended
    std::size_t shorten = 0; // bytes cut from the end
};

Action readAction(corvane::fuzz::Input& in) {
    Action a;
    const std::uint8_t b = in.byte();
    a.kind = static_cast<Action::Kind>(b % 4);
    if (a.kind == Action::Shorten) a.shorten = 1 + in.byte() % 16;
    if (a.kind == Action::Append || a.kind == Action::EmptyAndAppend)
        a.bytes = b & 0x10 ? otherText(in.piece()) : otherText(lineText(in.byte()));
    if (a.bytes.empty() && a.kind == Action::Append) a.bytes = "x";
    return a;
}

class Run {
public:
    Run(const std::string& path, bool appendOnly) : path_(path) {
        const int fd = ::open(path.c_str(), (appendOnly ? O_WRONLY | O_APPEND : O_RDWR) | O_CLOEXEC);
        CORVANE_FUZZ_CHECK(fd >= 0);
        other_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        CORVANE_FUZZ_CHECK(other_ >= 0);
        shadow_ = fileBytes();
        owner_.assign(shadow_.size(), kOther);
        lines_.attach(fd, true, path);
        lines_.setWriteFunction([this](int f, const void* d, std::size_t n) { return onWrite(f, d, n); });
        lines_.setSyncFunction([this](int f) { return onSync(f); });
        lines_.setReadFunction([this](int f, void* d, std::size_t n, off_t at) { return onRead(f, d, n, at); });
    }
    ~Run() {
        lines_.close();
        ::close(other_);
    }

    // Our line; `how`: 0-3 whole, 4 in two writes, 5 part then ENOSPC, 6 nothing (an error or a
    // write that takes nothing), 7 part, the other program acts, then ENOSPC.
    void ourLine(std::string text, std::uint8_t how, std::optional<Action> between) {
        const int id = static_cast<int>(line_.size());
        line_.push_back({std::move(text), State::Writing, 0, passNo_});
        writing_ = id;
        how_ = how % 8;
        calls_ = 0;
        between_ = std::move(between);
        const bool ok = lines_.write(line_[id].text);
        afterCall();
        if (kTrace) std::fprintf(stderr, "line %d [%s] how %d: %s\n", id, shown(line_[id].text).c_str(), how_, ok ? "ok" : "refused");
        writing_ = -1;
        Line& l = line_[id];
        if (ok) {
            CORVANE_FUZZ_CHECK(l.written == l.text.size());
            l.state = State::Pending;
            pass_.push_back(id);
        } else {
            CORVANE_FUZZ_CHECK(lines_.error() != 0);
            l.state = State::Failed;
            std::vector<std::string> left = lines_.takeLeftBehind();
            // Its part that reached the file, still there as written, is named.
            if (l.written > 0 && whole(id, l.written)) CORVANE_FUZZ_CHECK(named(left, l.text.substr(0, l.written)));
            for (const std::string& s : left) CORVANE_FUZZ_CHECK(l.text.compare(0, s.size(), s) == 0);
        }
        checkFile();
    }

    void commit(bool syncFails, std::optional<Action> first) {
        syncFails_ = syncFails;
        duringSync_ = std::move(first);
        synced_ = false;
        const bool ok = lines_.commit();
        afterCall();
        std::vector<std::string> left = lines_.takeLeftBehind();
        if (kTrace) {
            std::fprintf(stderr, "commit%s: %s, left", syncFails ? " (sync fails)" : "", ok ? "ok" : "failed");
            for (const std::string& t : left) std::fprintf(stderr, " [%s]", shown(t).c_str());
            std::fprintf(stderr, "\n");
        }
        if (ok) {
            for (int id : pass_) {
                CORVANE_FUZZ_CHECK(line_[id].text.empty() || whole(id, line_[id].text.size()));
                line_[id].state = State::Ok;
            }
            // An empty line puts nothing in the file to sync.
            CORVANE_FUZZ_CHECK(synced_ || std::all_of(pass_.begin(), pass_.end(), [&](int id) { return line_[id].text.empty(); }));
        } else {
            CORVANE_FUZZ_CHECK(lines_.error() != 0);
            for (int id : pass_) {
                line_[id].state = State::Failed;
                if (!line_[id].text.empty() && whole(id, line_[id].text.size()))
                    CORVANE_FUZZ_CHECK(named(left, line_[id].text));
            }
            // A pass nobody disturbed holds when its sync does.
            CORVANE_FUZZ_CHECK(syncFails || disturbed_);
        }
        for (const std::string& s : left)
            CORVANE_FUZZ_CHECK(std::any_of(pass_.begin(), pass_.end(), [&](int id) { return line_[id].text == s; }));
        pass_.clear();
        ++passNo_;
        disturbed_ = false;
        checkFile();
    }

    void act(const Action& a) {
        if (kTrace)
            std::fprintf(stderr, "other program: %s\n",
                         a.kind == Action::Empty     ? "empties"
                         : a.kind == Action::Shorten ? ("cuts " + std::to_string(a.shorten)).c_str()
                         : a.kind == Action::Append  ? ("appends [" + shown(a.bytes) + "]").c_str()
                                                     : ("empties, appends [" + shown(a.bytes) + "]").c_str());
        const off_t size = static_cast<off_t>(shadow_.size());
        switch (a.kind) {
        case Action::Shorten: cutTo(std::max<off_t>(0, size - static_cast<off_t>(a.shorten))); break;
        case Action::Empty: cutTo(0); break;
        case Action::EmptyAndAppend:
            cutTo(0);
            append(a.bytes);
            break;
        case Action::Append: append(a.bytes); break;
        }
        if (!pass_.empty() || writing_ >= 0) disturbed_ = true;
    }

    void armRead(int n, Action a) {
        readAct_ = std::move(a);
        readsLeft_ = n;
    }

private:
    enum class State { Writing, Pending, Ok, Failed };
    struct Line {
        std::string text;
        State state;
        std::size_t written;   // bytes of it that went into the file
        int pass;
    };
    static constexpr int kOther = -1;

    std::string fileBytes() const {
        std::string out;
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        CORVANE_FUZZ_CHECK(fd >= 0);
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            CORVANE_FUZZ_CHECK(n >= 0);
            if (n == 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return out;
    }
    off_t fileSize() const {
        struct stat st {};
        CORVANE_FUZZ_CHECK(::fstat(other_, &st) == 0);
        return st.st_size;
    }

    // What the code under test cut since we last looked: only its own bytes of the pass under way.
    void reconcile() {
        const off_t size = fileSize();
        CORVANE_FUZZ_CHECK(size <= static_cast<off_t>(shadow_.size()));
        for (std::size_t i = static_cast<std::size_t>(size); i < owner_.size(); ++i) {
            const int id = owner_[i];
            CORVANE_FUZZ_CHECK(id != kOther);
            CORVANE_FUZZ_CHECK(line_[id].pass == passNo_ && line_[id].state != State::Ok);
        }
        shadow_.resize(static_cast<std::size_t>(size));
        owner_.resize(static_cast<std::size_t>(size));
    }
    void afterCall() {
        reconcile();
        readAct_.reset();
    }
    void checkFile() const {
        if (kTrace) {
            std::string owners;
            for (int o : owner_) owners += o == kOther ? '.' : static_cast<char>('0' + o % 10);
            std::fprintf(stderr, "  file [%s]\n  whose [%s]\n", shown(shadow_).c_str(), owners.c_str());
        }
        CORVANE_FUZZ_CHECK(fileBytes() == shadow_);
    }

    void cutTo(off_t size) {
        reconcile();
        CORVANE_FUZZ_CHECK(::ftruncate(other_, size) == 0);
        shadow_.resize(static_cast<std::size_t>(size));
        owner_.resize(static_cast<std::size_t>(size));
    }
    void append(const std::string& bytes) {
        reconcile();
        CORVANE_FUZZ_CHECK(::write(other_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        shadow_ += bytes;
        owner_.insert(owner_.end(), bytes.size(), kOther);
    }

    // `n` bytes of line `id` are in the file, one after the other, as written.
    bool whole(int id, std::size_t n) const {
        const auto first = std::find(owner_.begin(), owner_.end(), id);
        if (first == owner_.end()) return false;
        const auto at = static_cast<std::size_t>(first - owner_.begin());
        if (std::count(owner_.begin(), owner_.end(), id) != static_cast<std::ptrdiff_t>(n) || at + n > owner_.size())
            return false;
        return std::all_of(owner_.begin() + static_cast<std::ptrdiff_t>(at),
                           owner_.begin() + static_cast<std::ptrdiff_t>(at + n), [&](int o) { return o == id; });
    }
    // Takes one entry equal to `text` out of `left`.
    static bool named(std::vector<std::string>& left, const std::string& text) {
        const auto it = std::find(left.begin(), left.end(), text);
        if (it == left.end()) return false;
        left.erase(it);
        return true;
    }

    ssize_t onWrite(int fd, const void* data, std::size_t size) {
        reconcile();
        ++calls_;
        if (kTrace) std::fprintf(stderr, "  write %zu bytes of line %d (how %d)\n", size, writing_, how_);
        synced_ = false;
        std::size_t n = size;
        switch (how_) {
        case 4: n = calls_ == 1 && size > 1 ? size / 2 : size; break;
        case 5:
        case 7:
            if (calls_ > 1 || size <= 1) {
                if (how_ == 7 && between_) act(*between_);
                errno = ENOSPC;
                return -1;
            }
            n = size / 2;
            break;
        case 6:
            if (size % 2) return 0;
            errno = EIO;
            return -1;
        default: break;
        }
        const ssize_t done = ::write(fd, data, n);
        CORVANE_FUZZ_CHECK(done == static_cast<ssize_t>(n));
        shadow_.append(static_cast<const char*>(data), n);
        owner_.insert(owner_.end(), n, writing_);
        line_[writing_].written += n;
        return done;
    }

    int onSync(int fd) {
        reconcile();
        if (duringSync_) act(*duringSync_);
        duringSync_.reset();
        if (syncFails_) {
            errno = EIO;
            return -1;
        }
        const int r = ::fdatasync(fd);
        synced_ = r == 0;
        return r;
    }

    ssize_t onRead(int fd, void* data, std::size_t size, off_t at) {
        reconcile();
        if (kTrace) std::fprintf(stderr, "  read %zu bytes at %lld\n", size, static_cast<long long>(at));
        if (readAct_ && --readsLeft_ == 0) {
            act(*readAct_);
            readAct_.reset();
        }
        return ::pread(fd, data, size, at);
    }

    std::string path_;
    int other_ = -1;
    platform::SyncedLines lines_;
    std::string shadow_;       // the file as it must be
    std::vector<int> owner_;   // whose each byte is: an index into line_, or kOther
    std::vector<Line> line_;
    std::vector<int> pass_;    // our lines written since the last commit
    int passNo_ = 0;
    int writing_ = -1;
    int how_ = 0, calls_ = 0;
    std::optional<Action> between_, duringSync_, readAct_;
    int readsLeft_ = 0;
    bool syncFails_ = false, synced_ = false;
    bool disturbed_ = false;   // the other program acted while the pass was under way
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string path = (corvane::fuzz::scratchFolder() / "lines.txt").string();
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        CORVANE_FUZZ_CHECK(fd >= 0);
        const std::string_view first = in.piece();
        CORVANE_FUZZ_CHECK(::write(fd, first.data(), first.size()) == static_cast<ssize_t>(first.size()));
        ::close(fd);
    }
    Run run(path, flags & 1);
    // Bounded, so that one input stays quick.
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        switch (in.byte() % 8) {
        case 0:
        case 1:
        case 2: {
            std::string text = lineText(in.byte());
            const std::uint8_t how = in.byte();
            std::optional<Action> between;
            if (how % 8 == 7) between = readAction(in);
            run.ourLine(std::move(text), how, std::move(between));
            break;
        }
        case 3:
        case 7: {
            const std::uint8_t b = in.byte();
            std::optional<Action> first;
            if (b & 2) first = readAction(in);
            run.commit(b & 1, std::move(first));
            break;
        }
        case 4:
        case 5: run.act(readAction(in)); break;
        case 6: {
            const int n = 1 + in.byte() % 8;
            run.armRead(n, readAction(in));
            break;
        }
        }
    }
    return 0;
}
