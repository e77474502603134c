// Byte 565 of a wireless form, from the data types of its eight lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/project/w_record.h"

namespace designer {
namespace {

TEST(FormLastLineRule, FromTheLinesAsTheyStand) {
    struct Case {
        std::vector<std::uint8_t> types; // lines 1-8; missing lines are Null
        int expected;
        const char* why;
    };
    const Case cases[] = {
        {{}, 0, "no line: not in use"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, "all Null"},
        {{1}, 1, "one Text line"},
        {{1, 2, 3, 4}, 4, "Text to Letter"},
        {{1, 5}, 2, "a Boolean line counts"},
        {{1, 2, 9}, 3, "a Pause line counts"},
        {{1, 6}, 1, "a Lookup line does not"},
        {{1, 7, 8}, 1, "Prompt and Extension lines do not"},
        {{7, 0, 8}, 3, "no data line: the last used line"},
        {{6}, 1, "only a Lookup line"},
        {{0, 0, 0, 0, 1, 0, 2, 0}, 7, "data only in lines 5-8"},
        {{0, 0, 0, 0, 0, 0, 0, 9}, 8, "a Pause line last"},
        {{2, 0, 0, 7}, 1, "a gap, then a Prompt"},
        {{12}, 1, "a code above 9 is a used line"},
    };
    for (const Case& c : cases) {
        WFormRecord f{};
        for (std::size_t l = 0; l < c.types.size(); ++l) f.Data_Type[l] = c.types[l];
        f.Number_of_Fields = 99; // the stored byte plays no part
        EXPECT_EQ(FormLastLineRule(f), c.expected) << c.why;
    }
}

} // namespace
} // namespace designer
