// The record handler of the reading server, with a fixed clock and settings read from the input,
// on the records a connection's stream gives. Every well-formed record is answered with its form
// byte and OK or NG; only what the sink took is counted; anything else gets no answer.
//
// Input: settings file (a long piece), six clock bytes, a byte of sink failures (bit n: the n-th
// line of every eight fails), then the stream (rest).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzInput.h"
#include "tools/wlanread/record.h"

namespace {

struct Sink : ostrel::LineSink {
    std::uint8_t failures = 0;
    unsigned calls = 0;
    std::string last;
    bool writeLine(std::string_view line) override {
        last = line;
        return !(failures >> (calls++ % 8) & 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzz::Input in(data, size);
    ostrel::Settings settings = ostrel::defaults("");
    ostrel::readIni(in.longPiece(), settings);
    rfline::DateTime when;
    when.year = 1980 + in.byte() % 120;
    when.month = 1 + in.byte() % 12;
    when.day = 1 + in.byte() % 31;
    when.hour = in.byte() % 24;
    when.minute = in.byte() % 60;
    when.second = in.byte() % 60;
    Sink sink;
    sink.failures = in.byte();

    ostrel::RecordHandler handler(settings, sink, [when] { return when; });
    ostrel::RecordFramer framer;
    unsigned written = 0;
    framer.feed(in.rest(), [&](std::string_view record) {
        const unsigned callsBefore = sink.calls;
        const auto result = handler.handle(record);
        const auto parsed = ostrel::parseRecord(record);
        CORVANE_FUZZ_CHECK(result.wellFormed == parsed.has_value());
        if (!parsed) {
            CORVANE_FUZZ_CHECK(result.answer.empty() && !result.written && sink.calls == callsBefore);
            return;
        }
        CORVANE_FUZZ_CHECK(sink.calls == callsBefore + 1);
        CORVANE_FUZZ_CHECK(result.answer == ostrel::answer(parsed->form, result.written));
        CORVANE_FUZZ_CHECK(result.answer.size() == 6 && result.answer[2] == record[2]);
        if (result.written) ++written;
        const std::string& line = sink.last;
        std::string ends;
        if (settings.addReturn) ends += '\r';
        if (settings.addLineFeed) ends += '\n';
        CORVANE_FUZZ_CHECK(line.size() >= parsed->reading.size() + ends.size());
        CORVANE_FUZZ_CHECK(line.compare(line.size() - ends.size(), ends.size(), ends) == 0);
        if (!settings.addStamps && !settings.replace)
            CORVANE_FUZZ_CHECK(line == std::string(parsed->reading) + ends);
    });
    CORVANE_FUZZ_CHECK(handler.recordCount() == written);
    (void)ostrel::receivedText(written);
    (void)ostrel::endOfRun(settings, written);
    return 0;
}
