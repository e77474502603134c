// STAND-IN for the window's language binding and the Language menu's switch. The language
// binding replaces this file as a whole; until then the window keeps its built-in captions and
// tree texts and only the pages are asked to read their texts, in the binding's order.
#include "designer/shell/quornwork.h"

namespace designer {

void frmQuornwork::BindAppLanguage() {
    for (PageId id : {PageId::ucStartup, PageId::ucInitSettings, PageId::ucXInitSettings, PageId::ucSecurity,
                      PageId::ucFunKey, PageId::ucBarcode, PageId::ucForm, PageId::ucMenu, PageId::ucLookup,
                      PageId::ucWStartup, PageId::ucWForm, PageId::ucWMenu, PageId::ucWLookup})
        page(id).BindLanguage();
}

void frmQuornwork::mnuSubLanguage_Click(int /*Index*/) {}

} // namespace designer
