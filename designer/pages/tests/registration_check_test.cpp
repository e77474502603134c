// The registration check itself, in a program that links the registry but no page library: it
// names every designer page as missing until a page is registered for it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "designer/pages/registry.h"

namespace designer {
namespace {

struct TestPage : Page {
    void BindValue() override {}
    void BindLanguage() override {}
};

TEST(PageRegistrationCheck, NamesThePagesWhoseLibraryIsNotLinked) {
    const std::vector<PageId> all(std::begin(kDesignerPages), std::end(kDesignerPages));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(MissingPages(), all) << "no page library is linked into this test";

    const PageId first = all.front();
    {
        ScopedPageFactory registered(first, [] { return std::make_unique<TestPage>(); });
        std::vector<PageId> rest(all.begin() + 1, all.end());
        EXPECT_EQ(MissingPages(), rest);
    }
    {
        ScopedPageFactory failing(first, []() -> std::unique_ptr<Page> { throw std::runtime_error("no page"); });
        EXPECT_EQ(MissingPages(), all) << "a factory that fails leaves the stand-in";
    }
    {
        ScopedPageFactory empty(first, [] { return std::unique_ptr<Page>(); });
        EXPECT_EQ(MissingPages(), all) << "a factory that answers null leaves the stand-in";
    }
    const PageId outside[] = {PageId(kPageCount)};
    EXPECT_EQ(MissingPages(outside), std::vector<PageId>{PageId(kPageCount)}) << "an id outside the enum";
}

} // namespace
} // namespace designer
