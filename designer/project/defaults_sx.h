#pragma once
// Default state of the parts of the batch project record. Each routine writes the designer's one
// batch record in place. An index outside its range changes nothing (and reports no change).
#include <cstdint>
#include <vector>

#include "designer/project/state.h"

namespace designer {

// Resets one input line (form 0-9, line 0-7). True when the reset counted a change, which the
// text fields always do.
bool SXFieldInit(DesignerState& s, int form, int line);
// Resets one whole form (0-9) and clears its used flag. True when anything counted as a change.
bool SXFormInit(DesignerState& s, int form);
// Resets one menu (0-9) and clears its used flag.
void SXMenuInit(DesignerState& s, int menu);
// Resets one lookup table (0-2) and clears its used flag; its reserved bytes are left alone.
void SXLookupInit(DesignerState& s, int table);
// The batch barcode option block; options 32, 48, 52, 89 and 90 are left alone.
void SXBarcodeInit(DesignerState& s);
// The start-up block, for the current terminal type.
void SXStartupInit(DesignerState& s);
// The keyboard wedge block.
void SXWedgeInit(DesignerState& s);

// Values shared with the wireless defaults: options set to a non-zero default.
struct BarcodeDefault {
    int option;
    std::uint8_t value;
};
// Every option 0-88 whose default is not 0, in option order.
const std::vector<BarcodeDefault>& NonZeroBarcodeDefaults();

} // namespace designer
