// The designer as loomcraft links it: every page it has a library for replaces its stand-in.
#include <gtest/gtest.h>

#include <vector>

#include "designer/pages/registry.h"

namespace designer {
namespace {

TEST(PageRegistration, EveryDesignerPageIsLinkedAndRegistered) {
    std::vector<std::string> missing;
    for (PageId id : MissingPages()) missing.push_back(PageName(id));
    EXPECT_TRUE(missing.empty()) << "shown as stand-ins: " << ::testing::PrintToString(missing)
                                 << "; is the page library registered with corvane_page_library?";
}

} // namespace
} // namespace designer
