#include "tools/wlanread/record.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

void RecordFramer::feed(std::string_view bytes, const std::function<void(std::string_view)>& onRecord) {
    while (!bytes.empty()) {
        const std::size_t cr = bytes.find('\r');
        const std::size_t take = cr == std::string_view::npos ? bytes.size() : cr + 1;
        const std::string_view part = bytes.substr(0, take);
        bytes.remove_prefix(take);
        const bool complete = cr != std::string_view::npos;
        if (discarding_) {
            if (complete) discarding_ = false;
            continue;
        }
        if (buffer_.size() + part.size() > kReceiveBuffer) {
            // Too long for the buffer: drop it up to its CR.
            buffer_.clear();
            discarding_ = !complete;
            continue;
        }
        buffer_.append(part);
        if (!complete) {
            if (buffer_.size() == kReceiveBuffer) {
                buffer_.clear();
                discarding_ = true;
            }
            continue;
        }
        std::string record;
        record.swap(buffer_);
        onRecord(record);
    }
}

std::optional<ParsedRecord> parseRecord(std::string_view r) {
    if (r.size() < 4 || r[0] != 'I' || r[1] != '4' || r.back() != '\r') return std::nullopt;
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
    if (result.written) ++count_;
    result.answer = answer(parsed->form, result.written);
    return result;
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
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode) || st.st_size != 0) return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace ostrel
