/*
 * Gives each page id its control name and delivers a page's two events synchronously to whatever
 * handler is wired, doing nothing when there is none.
 */
#include "designer/pages/page.h"

namespace designer {

const char* PageName(PageId id) {
    switch (id) {
    case PageId::ucStartup: return "ucStartup";
    case PageId::ucInitSettings: return "ucInitSettings";
    case PageId::ucXInitSettings: return "ucXInitSettings";
    case PageId::ucSecurity: return "ucSecurity";
    case PageId::ucFunKey: return "ucFunKey";
    case PageId::ucBarcode: return "ucBarcode";
    case PageId::ucMenu: return "ucMenu";
    case PageId::ucForm: return "ucForm";
    case PageId::ucLookup: return "ucLookup";
    case PageId::ucWStartup: return "ucWStartup";
    case PageId::ucWMenu: return "ucWMenu";
    case PageId::ucWForm: return "ucWForm";
    case PageId::ucWLookup: return "ucWLookup";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about a
    // page missing above.
    return "";
}

void Page::RaiseUsedChange(bool used) {
    if (UsedChange) {
        auto handler = UsedChange; // the handler may rewire the event while it runs
        handler(used ? std::int16_t(-1) : std::int16_t(0));
    }
}

void Page::RaiseReset() {
    if (Reset) {
        // The local copy keeps the function alive should the handler assign Reset while it runs.
        auto handler = Reset;
        handler();
    }
}

} // namespace designer
