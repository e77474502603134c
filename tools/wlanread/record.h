#pragma once
// Reading records on one connection: cutting them out of the byte stream, checking their
// framing and turning each into one line of the output file and one answer.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbmanager/rfline/rfline.h"
#include "platform/net/framer.h"
#include "tools/wlanread/messages.h"
#include "tools/wlanread/output_file.h"
#include "tools/wlanread/settings.h"

namespace ostrel {

inline constexpr std::size_t kReceiveBuffer = 1024;

// Cuts a connection's bytes into records at CR: the server core's framer with the terminals'
// bound. A record (CR included) may take the whole 1,024-byte buffer; one that fills it without
// a CR is dropped up to its CR.
class RecordFramer {
public:
    RecordFramer() : framer_('\r', kReceiveBuffer) {}
    // Calls `onRecord` with each complete record, CR included, in arrival order.
    void feed(std::string_view bytes, const std::function<void(std::string_view)>& onRecord) {
        framer_.feed(bytes, onRecord);
    }
    // Bytes of an unfinished record (dropped when the connection closes).
    std::size_t buffered() const { return framer_.buffered(); }
    bool discarding() const { return framer_.discarding(); }

private:
    platform::net::Framer framer_;
};

struct ParsedRecord {
    char form = 0;
    std::string_view reading;
};

// The framing checks: 'I', '4', the form digit, the reading and CR as last byte.
// Any form byte is let through and echoed.
std::optional<ParsedRecord> parseRecord(std::string_view record);

// "I4" d "OK"/"NG" CR.
std::string answer(char form, bool ok);

// Turns records into lines and answers; counts the lines written in this run. The lines written
// since the last commit() are a batch: their "OK" holds only once commit() has put them on disk.
class RecordHandler {
public:
    RecordHandler(const Settings& settings, LineSink& sink, rfline::Clock clock);

    struct Result {
        bool wellFormed = false;   // false: no answer, nothing changed
        bool written = false;
        std::string answer;        // the bytes to send back (empty when not well formed)
    };
    Result handle(std::string_view record);

    // Makes the batch durable (LineSink::commit). False: the batch's lines are gone from the
    // file and from the count, and their answers must become "NG".
    bool commit();
    // Lines written since the last commit.
    unsigned batchSize() const { return batch_; }
    // Lines answered "NG" that stay in the file (LineSink::takeLeftBehind).
    std::vector<std::string> takeLeftBehind() { return sink_.takeLeftBehind(); }

    unsigned recordCount() const { return count_; }
    void resetCount() { count_ = batch_ = 0; }

private:
    const Settings& settings_;
    LineSink& sink_;
    rfline::Clock clock_;
    rfline::LineOptions options_;
    char delimiter_;
    unsigned count_ = 0;
    unsigned batch_ = 0;
};

// "Received : %u record." for the server window and the count notice.
std::string receivedText(unsigned recordCount);

// The end of a run, decided for the windows that show it.
struct EndOfRun {
    bool askToView = false;        // ask `question` (Yes/No); Yes opens the output file in a viewer
    std::string question;
    bool showNoDataMessage = false; // Msg::NoData
    bool deleteOutput = false;      // call removeIfEmptyFile(outputPath) after closing the file
};
EndOfRun endOfRun(const Settings& settings, unsigned recordCount);

// Removes `path` only when it is an empty regular file (never a device, a link or earlier data).
bool removeIfEmptyFile(const std::string& path);

} // namespace ostrel
