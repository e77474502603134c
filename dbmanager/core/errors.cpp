/*
 * Records failures in a log file and tells the user, either in a message box or through a queue of
 * notices. A report is logged first, then start-up state, the thread's unattended depth and the
 * origin decide between box and notice, and whether the program ends. Logging and box failures are
 * swallowed, so that reporting one error does not raise another. The start-up flag, end hook and
 * queue are shared by the whole process, while the notice slot and unattended depth belong to each
 * thread.
 */
#include "dbmanager/core/errors.h"

#include "dbmanager/core/globals.h"
#include "platform/core/codepage.h"
#include "platform/forms/services.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace dbm {

namespace {
bool& startupFlag() {
    static bool on = false;
    return on;
}
std::function<void(int)>& endHook() {
    static std::function<void(int)> f;
    return f;
}

// Appends with one write; every failure is skipped (the box must still show).
void appendToLog(const std::filesystem::path& path, const std::string& bytes) {
    if (path.empty()) return;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from the first unwritten byte;
    // an error or a zero result gives up on the rest.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}
} // namespace

namespace {
thread_local int tNoticeSlot = 0;
} // namespace

// The earlier slot is kept and put back by the destructor, so scopes can nest as long as they end
// in reverse order on the same thread.
NoticeSlotScope::NoticeSlotScope(int slot) : previous_(tNoticeSlot) { tNoticeSlot = slot; }
NoticeSlotScope::~NoticeSlotScope() { tNoticeSlot = previous_; }

// An explicit slot wins over the thread's slot. The time is set here in any case, so a value
// filled in by the caller is overwritten.
void NoticeQueue::post(Notice n) {
    if (n.slot == 0) n.slot = tNoticeSlot;
    n.when = Now();
    std::function<void()> f;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(n));
        // The callback is copied under the lock but called after its release. It may therefore
        // call take() or size(), which lock the same non-recursive mutex and would otherwise
        // deadlock.
        f = onPosted_;
    }
    if (f) f();
}

// Swapping empties the queue in the same locked step, so each notice is handed out once and one
// posted meanwhile waits for the next call.
std::vector<Notice> NoticeQueue::take() {
    std::lock_guard lock(mutex_);
    std::vector<Notice> out;
    out.swap(items_);
    return out;
}

std::size_t NoticeQueue::size() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void NoticeQueue::setOnPosted(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    onPosted_ = std::move(f);
}

NoticeQueue& Notices() {
    static NoticeQueue q;
    return q;
}

void SetStartupPhase(bool on) { startupFlag() = on; }
bool InStartupPhase() { return startupFlag(); }

namespace {
// A depth rather than a flag: when an inner scope ends, the thread stays unattended until the
// outermost one has ended too.
thread_local int unattendedDepth = 0;
}

UnattendedScope::UnattendedScope() { ++unattendedDepth; }
UnattendedScope::~UnattendedScope() { --unattendedDepth; }
bool Unattended() { return unattendedDepth > 0; }
void SetEndProgram(std::function<void(int)> f) { endHook() = std::move(f); }

void EndProgram(int exitCode) {
    if (auto& f = endHook()) f(exitCode);
    // Reached when no hook is set or the hook returns, which keeps the noreturn promise. _Exit
    // runs no destructors or atexit handlers.
    std::_Exit(exitCode);
}

std::string GeneralDateText(const rfline::DateTime& when) {
    QLocale locale;
    QDate d(when.year, when.month, when.day);
    QTime t(when.hour, when.minute, when.second);
    // The long time format may end in a time zone ("t"): the log keeps the wall-clock time only.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss " here, and the trim below drops the blank
    // left at the end.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return (locale.toString(d, QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(t, timeFormat))
        .toStdString();
}

// Matches the key in either case and keeps it as written, replacing what follows up to the next
// ';' or blank. "Password=abc;User=x" becomes "Password=***;User=x".
std::string WithoutSecrets(std::string_view text) {
    static constexpr std::string_view key = "password=";
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = i + key.size() <= text.size();
        for (std::size_t k = 0; match && k < key.size(); ++k)
            match = std::tolower(static_cast<unsigned char>(text[i + k])) == key[k];
        if (!match) {
            out += text[i++];
            continue;
        }
        out.append(text.substr(i, key.size()));
        out += "***";
        i += key.size();
        while (i < text.size() && text[i] != ';' && text[i] != ' ') ++i;
    }
    return out;
}

std::string ErrorLogBlock(std::string_view module, std::string_view procedure, long number,
                          std::string_view description, const rfline::DateTime& when) {
    // Masked before the block is put together, so the log gets the same protection as ErrorBoxText
    // gives the box.
    const std::string desc = WithoutSecrets(description);
    std::string b;
    b += "***" + UiText(65) + GeneralDateText(when) + "***\r\n";
    b += UiText(66) + std::to_string(number) + "\r\n";
    b += UiText(69) + desc + "\r\n";
    b += UiText(68) + std::string(procedure) + "\r\n";
    b += UiText(67) + std::string(module) + "\r\n";
    // The empty line separates this block from the next one appended.
    b += "\r\n";
    return b;
}

std::string ErrorBoxTitle() { return UiText(74) + BuiltProgramVersion(); }

std::string ErrorBoxText(std::string_view module, std::string_view procedure, std::string_view description) {
    std::string t;
    t += UiText(66) + WithoutSecrets(description) + "\r\n";
    t += "\r\n";
    t += UiText(67) + std::string(module) + "\r\n";
    t += UiText(68) + std::string(procedure) + "\r\n";
    t += "\r\n";
    t += UiText(70) + "\r\n";
    t += "\r\n";
    t += UiText(71) + "\r\n";
    t += UiText(72) + "\r\n";
    t += UiText(73);
    return t;
}

void ReportRuntimeError(std::string_view module, std::string_view procedure, long number,
                        std::string_view description, ErrorOrigin origin) {
    // The log text is converted from UTF-8 to the code page, while the box and notices keep the
    // unconverted text. A failure in here must not stop the user from being told.
    try {
        appendToLog(G().paths.ErrorLstPath,
                    platform::codepage::fromUtf8(ErrorLogBlock(module, procedure, number, description, Now())));
    } catch (...) {
    }
    const std::string title = ErrorBoxTitle();
    const std::string text = ErrorBoxText(module, procedure, description);
    // Tested before the origin: during attended start-up even a Notice report shows a box and ends
    // the program. In unattended work it falls through to the queue.
    if (InStartupPhase() && !Unattended()) {
        try {
            forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Critical, title);
        } catch (...) {
        }
        EndProgram(1);
    }
    if (origin == ErrorOrigin::Notice || Unattended()) {
        Notices().post({title, text});
        return;
    }
    try {
        forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Critical, title);
    } catch (...) {
    }
}

void ReportAndGoOn(std::string_view module, std::string_view procedure, long number, std::string_view description,
                   ErrorOrigin origin) {
    try {
        appendToLog(G().paths.ErrorLstPath,
                    platform::codepage::fromUtf8(ErrorLogBlock(module, procedure, number, description, Now())));
    } catch (...) {
    }
    const std::string title = ErrorBoxTitle();
    const std::string text = ErrorBoxText(module, procedure, description);
    // Unlike ReportRuntimeError, start-up leads to a notice here and EndProgram is not called, so
    // the caller carries on.
    if (origin == ErrorOrigin::Notice || InStartupPhase() || Unattended()) {
        Notices().post({title, text});
        return;
    }
    try {
        forms::MsgBox(text, forms::mb::OKOnly | forms::mb::Critical, title);
    } catch (...) {
    }
}

void LogNotice(Notice n) {
    try {
        appendToLog(G().paths.ErrorLstPath,
                    platform::codepage::fromUtf8("***" + n.title + " " + GeneralDateText(Now()) + "***\r\n" + n.text + "\r\n\r\n"));
    } catch (...) {
    }
    // Posted last because the move gives up the title and text that the log block above still
    // reads.
    Notices().post(std::move(n));
}

void ReportException(std::string_view module, std::string_view procedure, const std::exception& e,
                     ErrorOrigin origin) {
    long number = err::Unknown;
    // Other exception types carry no number and are logged as err::Unknown.
    if (auto* re = dynamic_cast<const RuntimeError*>(&e)) number = re->number();
    ReportRuntimeError(module, procedure, number, e.what(), origin);
}

} // namespace dbm
