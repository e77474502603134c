#pragma once
// The error reporter and the notice sink.
//
// Every failure of a procedure ends in ReportRuntimeError: it appends a block to Error.lst and tells
// the user. During start-up (before the main window shows) it then ends the program. After that it
// ends only the command or request that failed: the server keeps serving its other terminals.
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbmanager/rfline/rfline.h"

namespace dbm {

// A failure inside a procedure, with the number and description the log shows.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(long number, const std::string& description) : std::runtime_error(description), number_(number) {}
    long number() const { return number_; }

private:
    long number_;
};

// Numbers of the failures the procedures raise.
namespace err {
inline constexpr long Overflow = 6;
inline constexpr long SubscriptOutOfRange = 9;
inline constexpr long TypeMismatch = 13;
inline constexpr long FileNotFound = 53;
inline constexpr long BadFileMode = 54;
inline constexpr long InputPastEnd = 62;
inline constexpr long PermissionDenied = 70;
inline constexpr long PathFileAccess = 75;
inline constexpr long Database = 3146;
inline constexpr long Unknown = 440;
} // namespace err

// What caused the failing work: a command the operator gave (a message box tells it), or a
// terminal, a timer or the start-up reload (a notice tells it; nothing waits for the operator).
enum class ErrorOrigin { Command, Notice };

struct Notice {
    std::string title, text;
    int slot = 0;            // the terminal slot it is about; 0: none
    rfline::DateTime when{}; // when it was raised (NoticeQueue::post sets it)
    // What it says: the time it was raised is not compared.
    bool operator==(const Notice& o) const { return title == o.title && text == o.text && slot == o.slot; }
};

// While one lives, the notices posted on its thread without a slot are about terminal slot `slot`
// (the server sets it around the handling of a slot's request).
class NoticeSlotScope {
public:
    explicit NoticeSlotScope(int slot);
    ~NoticeSlotScope();
    NoticeSlotScope(const NoticeSlotScope&) = delete;
    NoticeSlotScope& operator=(const NoticeSlotScope&) = delete;

private:
    int previous_;
};

// Notices raised anywhere (also off the UI thread); the main window shows them later, outside the
// event that raised them, and tests read them.
class NoticeQueue {
public:
    // Stamps the notice with the time (Now()) and, when it names no slot, the slot of the thread's
    // NoticeSlotScope.
    void post(Notice n);
    std::vector<Notice> take();
    std::size_t size() const;
    // Called after each post (from the posting thread): the window schedules its display here.
    void setOnPosted(std::function<void()> f);

private:
    mutable std::mutex mutex_;
    std::vector<Notice> items_;
    std::function<void()> onPosted_;
};

NoticeQueue& Notices();

// Start-up: a report ends the program after its box. The main window clears it once it shows.
void SetStartupPhase(bool on);
bool InStartupPhase();

// While one lives on this thread, a report or a refusal that would wait in a box for a click is a
// notice instead, and the program goes on: the start-up reload runs unattended, and terminals
// must get their answers from the database while it runs and after it.
class UnattendedScope {
public:
    UnattendedScope();
    ~UnattendedScope();
    UnattendedScope(const UnattendedScope&) = delete;
    UnattendedScope& operator=(const UnattendedScope&) = delete;
};
bool Unattended();
// How the program ends (default: at once, no handler runs, nothing is saved). Tests may install
// another; the hook must not return.
void SetEndProgram(std::function<void(int exitCode)> f);
[[noreturn]] void EndProgram(int exitCode);

// Logs the failure and tells the user; ends the program only during start-up.
void ReportRuntimeError(std::string_view module, std::string_view procedure, long number,
                        std::string_view description, ErrorOrigin origin = ErrorOrigin::Command);
// The same for a failure the program survives even during start-up (a port that cannot be listened
// on, an output file that cannot be opened): logged and told, as a notice during start-up.
void ReportAndGoOn(std::string_view module, std::string_view procedure, long number, std::string_view description,
                   ErrorOrigin origin = ErrorOrigin::Command);
// The same for a caught exception (a RuntimeError keeps its number).
void ReportException(std::string_view module, std::string_view procedure, const std::exception& e,
                     ErrorOrigin origin = ErrorOrigin::Command);

// Runs `f`; a failure it throws goes to the reporter with the module and procedure. True when `f`
// completed.
template <class F>
bool Trap(std::string_view module, std::string_view procedure, F&& f, ErrorOrigin origin = ErrorOrigin::Command) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        ReportException(module, procedure, e, origin);
    } catch (...) {
        ReportRuntimeError(module, procedure, err::Unknown, "Unknown error", origin);
    }
    return false;
}

// A notice that is not a failure but must be kept (files set aside): appended to Error.lst as a
// block of its own (heading with its title and the time, its text, an empty line) and posted.
void LogNotice(Notice n);

// The pieces of a report, as the log and the box show them.
std::string ErrorLogBlock(std::string_view module, std::string_view procedure, long number,
                          std::string_view description, const rfline::DateTime& when);
std::string ErrorBoxTitle();
std::string ErrorBoxText(std::string_view module, std::string_view procedure, std::string_view description);
// Date and time as the log heading shows them: the locale's short date, a blank, its long time.
std::string GeneralDateText(const rfline::DateTime& when);
// A description with every "password=<value>" cut out, so that no secret reaches the log or a box.
std::string WithoutSecrets(std::string_view text);

} // namespace dbm
