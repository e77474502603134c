// Feeds random bytes to the 5250 engine as a host's data stream, then reads what a view and a
// capture would read. The first byte picks the host language; the rest is the stream.
#include <cstddef>
#include <cstdint>

#include "emucfg/core/screens.h"
#include "emucfg/tn5250/engine.h"

namespace {

struct Sink : emucfg::tn5250::ReplySink {
    std::size_t bytes = 0;
    void sendRecord(std::span<const std::uint8_t> wire) override { bytes += wire.size(); }
};

volatile std::size_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace emucfg::tn5250;
    const int language = size > 0 ? data[0] % 8 : 0;
    Sink replies;
    Tn5250Engine e(&replies);
    e.hostLanguage = [language] { return language; };
    if (size > 0) e.feed({data + 1, size - 1});
    e.findFieldAtCursor();
    e.positionCursor();
    std::size_t n = replies.bytes + (e.fieldExitCheck() ? 1 : 0) + (e.anyFieldModified() ? 1 : 0);
    for (const auto& f : e.formatTable().entries) n += e.fieldData(f, true, false).size();
    const auto record = emucfg::BuildTnHostScreen(e.captureSnapshot());
    n += record.Characters[0];
    e.nullInputFields(true);
    e.resetMdt(false);
    sink = n;
    return 0;
}
