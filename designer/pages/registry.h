#pragma once
// Which class the main window creates for each hosted page. Every slot starts with a stand-in
// page (designer/pages/standin); a real page replaces it by registering its factory, without any
// change to the window:
//
//   // in the page's own .cpp (its library is linked whole into corvane_pages):
//   CORVANE_REGISTER_PAGE(designer::PageId::ucForm, ucForm)
//
// and in the page folder's CMakeLists.txt:
//
//   corvane_page_library(corvane_page_forms)
//
// and the page joins kDesignerPages below, the one list of the pages the designer has a library
// for; the registration test (designer/pages/tests) fails while one of them is not linked.
//
// Tests may register a factory for one case and restore the previous one with ScopedPageFactory.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "designer/pages/page.h"

namespace designer {

using PageFactory = std::function<std::unique_ptr<Page>()>;

// Replaces the factory of `id`; an empty factory restores the stand-in. Answers the factory
// that was registered before (empty for the stand-in).
PageFactory RegisterPage(PageId id, PageFactory factory);
// A new page for `id`: the registered page, or the stand-in. Never null for a valid id; a
// factory that throws or answers null gives the stand-in.
std::unique_ptr<Page> CreatePage(PageId id);
// Whether a real page is registered for `id`.
bool HasRegisteredPage(PageId id);

// The pages the designer has its own page library for. Every other slot shows its stand-in.
inline constexpr PageId kDesignerPages[] = {PageId::ucMenu, PageId::ucForm, PageId::ucLookup,
                                             PageId::ucSecurity, PageId::ucFunKey, PageId::ucStartup,
                                             PageId::ucInitSettings, PageId::ucXInitSettings,
                                             PageId::ucWLookup, PageId::ucWForm, PageId::ucWMenu, PageId::ucWStartup,
                                             PageId::ucBarcode};

// Those of `pages` that the window would show as a stand-in: no page registered, or its factory
// fails. Empty when every page library is linked and registers its page.
std::vector<PageId> MissingPages(std::span<const PageId> pages = kDesignerPages);

// Registers a factory for its lifetime.
class ScopedPageFactory {
public:
    ScopedPageFactory(PageId id, PageFactory factory) : id_(id), previous_(RegisterPage(id, std::move(factory))) {}
    ~ScopedPageFactory() { RegisterPage(id_, std::move(previous_)); }
    ScopedPageFactory(const ScopedPageFactory&) = delete;
    ScopedPageFactory& operator=(const ScopedPageFactory&) = delete;

private:
    PageId id_;
    PageFactory previous_;
};

namespace detail {
struct PageRegistrar {
    PageRegistrar(PageId id, PageFactory factory) { RegisterPage(id, std::move(factory)); }
};
} // namespace detail

} // namespace designer

#define CORVANE_PAGE_CONCAT2(a, b) a##b
#define CORVANE_PAGE_CONCAT(a, b) CORVANE_PAGE_CONCAT2(a, b)
// Registers `Class` (default-constructible, derived from designer::Page) for `id` at start-up.
#define CORVANE_REGISTER_PAGE(id, Class)                                                               \
    static const ::designer::detail::PageRegistrar CORVANE_PAGE_CONCAT(corvanePageRegistrar_, __LINE__){ \
        (id), [] { return std::unique_ptr<::designer::Page>(new Class()); }};
