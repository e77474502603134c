#include "designer/pages/registry.h"

#include <array>

#include "designer/pages/standin/standin.h"

namespace designer {
namespace {

std::array<PageFactory, kPageCount>& factories() {
    static std::array<PageFactory, kPageCount> table; // a function-local static: registrars run before main
    return table;
}

bool valid(PageId id) { return int(id) >= 0 && int(id) < kPageCount; }

} // namespace

PageFactory RegisterPage(PageId id, PageFactory factory) {
    if (!valid(id)) return {};
    // Moved out before the slot is overwritten, so the caller can register it again later to undo
    // the replacement.
    PageFactory previous = std::move(factories()[std::size_t(id)]);
    factories()[std::size_t(id)] = std::move(factory);
    return previous;
}

bool HasRegisteredPage(PageId id) { return valid(id) && bool(factories()[std::size_t(id)]); }

std::vector<PageId> MissingPages(std::span<const PageId> pages) {
    std::vector<PageId> missing;
    for (PageId id : pages) {
        // Builds the page instead of asking HasRegisteredPage, since a registered factory can
        // still throw or answer null. The trial page is destroyed at the end of each pass.
        std::unique_ptr<Page> page = CreatePage(id);
        if (!page || AsStandin(*page)) missing.push_back(id);
    }
    return missing;
}

std::unique_ptr<Page> CreatePage(PageId id) {
    if (!valid(id)) return nullptr;
    if (const PageFactory& f = factories()[std::size_t(id)]) {
        try {
            if (auto page = f()) return page;
        } catch (...) {
            // fall back to the stand-in: the window must have a page in every slot
        }
    }
    return CreateStandinPage(id);
}

} // namespace designer
