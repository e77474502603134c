// Random records through the settings summary of both editions: every byte of the record and the
// working copies comes from the input, so every index-like value is reached.
#include <cstdint>
#include <string>

#include "emucfg/core/state.h"
#include "emucfg/core/summary.h"

namespace {
volatile std::size_t sink;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    for (const emucfg::Edition* e : {&emucfg::Tn5250Edition(), &emucfg::VtEdition()}) {
        emucfg::ConfiguratorState s(*e);
        // The input repeated over the record, so that short inputs still reach the far fields.
        for (std::size_t i = 0; i < s.Record.size(); ++i) s.Record[i] = data[i % size];
        emucfg::CopyWorkingCopiesOut(s);
        std::size_t n = 0;
        for (const auto& node : emucfg::BuildSettingsSummary(s)) n += node.children.size();
        sink = n + emucfg::SummaryText(emucfg::BuildSettingsSummary(s)).size();
    }
    return 0;
}
