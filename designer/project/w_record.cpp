/*
 * Works out a wireless form's stored line number in one pass over its data types, leaving the form
 * unchanged.
 */
#include "designer/project/w_record.h"

namespace designer {

std::uint8_t FormLastLineRule(const WFormRecord& form) {
    int lastData = 0, lastUsed = 0;
    for (int line = 0; line < kWFields; ++line) {
        const std::uint8_t t = form.Data_Type[line];
        if (t == WdtNull) continue;
        lastUsed = line + 1;
        if ((t >= WdtText && t <= WdtBoolean) || t == WdtPause) lastData = line + 1;
    }
    return static_cast<std::uint8_t>(lastData ? lastData : lastUsed);
}

} // namespace designer
