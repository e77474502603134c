/*
 * Checks a CR-ended record, writes it to the sink as an output line and builds the answer.
 * handle() counts a line as soon as it is written, so the count runs ahead of the disk until
 * commit() keeps the batch or takes it back. The free functions word the count, decide what
 * follows a run and remove an empty output file.
 */
#include "tools/wlanread/record.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

std::optional<ParsedRecord> parseRecord(std::string_view r) {
    if (r.size() < 4 || r[0] != 'I' || r[1] != '4' || r.back() != '\r') return std::nullopt;
    // "I41ABC\r" has 7 bytes, so 3 bytes from index 3 give "ABC"; a 4-byte record gives an empty
    // reading. The view points into the caller's record and must not outlive it.
    return ParsedRecord{r[2], r.substr(3, r.size() - 4)};
}

std::string answer(char form, bool ok) {
    std::string a = "I4";
    a.push_back(form);
    a.append(ok ? "OK\r" : "NG\r");
    return a;
}

RecordHandler::RecordHandler(const Settings& settings, LineSink& sink, rfline::Clock clock)
    : settings_(settings), sink_(sink), clock_(clock ? std::move(clock) : rfline::systemClock()),
      options_(lineOptions(settings)), delimiter_(delimiterChar(settings.delimiterIndex)) {}

RecordHandler::Result RecordHandler::handle(std::string_view record) {
    Result result;
    const auto parsed = parseRecord(record);
    if (!parsed) return result;
    result.wellFormed = true;
    const std::string line = rfline::buildLine(parsed->reading, delimiter_, options_, clock_());
    result.written = sink_.writeLine(line);
    if (result.written) {
        ++count_;
        ++batch_;
    }
    result.answer = answer(parsed->form, result.written);
    return result;
}

bool RecordHandler::commit() {
    if (batch_ == 0) return true;
    const bool ok = sink_.commit();
    // With 10 lines counted and 3 of them in the failed batch, the count returns to 7.
    if (!ok) count_ -= batch_;
    batch_ = 0;
    return ok;
}

std::string receivedText(unsigned count) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "Received : %u record.", count);
    return buf;
}

EndOfRun endOfRun(const Settings& s, unsigned count) {
    EndOfRun e;
    if (!s.viewAtEnd) return e;
    if (count > 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Done : %u records received.\nView the received data ??", count);
        e.askToView = true;
        e.question = buf;
    } else {
        e.showNoDataMessage = s.showMessages;
        e.deleteOutput = true;
    }
    return e;
}

bool removeIfEmptyFile(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, not its target, so a link fails the regular file test below.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_size != 0) return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace ostrel
