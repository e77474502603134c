#pragma once
// The eleven symbology pages that ucBarcode hosts. Each is its table (symbology_pages.cpp) on the
// shared rules of SymbologyPage; uc12of5 adds its variant.
#include <cstdint>
#include <string>

#include "designer/pages/barcode/symbology_page.h"

namespace designer {

// Industrial, Interleave and Matrix 2 of 5 in one page: the host sets I2of5_Index (1 to 3)
// before each BindValue, and every handler then works on that variant's bytes.
class uc12of5 : public SymbologyPage {
public:
    uc12of5();
    std::int16_t I2of5_Index = 0;
    // The caption of chk2of5. Nothing sets it; BindValue captions the box by the variant.
    void LabelName(const std::string& nLabelName);

protected:
    int Variant() const override { return I2of5_Index; }
    void BeforeShow() override;
};

#define CORVANE_SYMBOLOGY_PAGE(Class)          \
    class Class : public SymbologyPage {       \
    public:                                    \
        Class();                               \
    };

CORVANE_SYMBOLOGY_PAGE(ucMSI)
CORVANE_SYMBOLOGY_PAGE(ucCodabar)
CORVANE_SYMBOLOGY_PAGE(ucPharmacode)
CORVANE_SYMBOLOGY_PAGE(ucPlesseyTelepen)
CORVANE_SYMBOLOGY_PAGE(ucRSS)
CORVANE_SYMBOLOGY_PAGE(ucEAN)   // the batch block, whatever the project's family
CORVANE_SYMBOLOGY_PAGE(ucWEAN)  // the wireless block, whatever the project's family
CORVANE_SYMBOLOGY_PAGE(ucUPCE)
CORVANE_SYMBOLOGY_PAGE(ucUPCA)  // three bytes of the project record besides the block
CORVANE_SYMBOLOGY_PAGE(ucCode)

#undef CORVANE_SYMBOLOGY_PAGE

// The tables, for the tests.
const PageTable& Table12of5();
const PageTable& TableMSI();
const PageTable& TableCodabar();
const PageTable& TablePharmacode();
const PageTable& TablePlesseyTelepen();
const PageTable& TableRSS();
const PageTable& TableEAN();
const PageTable& TableWEAN();
const PageTable& TableUPCE();
const PageTable& TableUPCA();
const PageTable& TableCode();

} // namespace designer
