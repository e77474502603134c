#pragma once
// Default state of the parts of the wireless project record. Each routine writes the designer's
// one wireless record in place, every field unconditionally. An index outside its range changes
// nothing.
#include "designer/project/state.h"

namespace designer {

// Resets one field (form 0-4, field 0-7).
void WFieldInit(DesignerState& s, int form, int field);
// Resets one form (0-4); its used flag is left alone. Always False: no change is counted.
bool WFormInit(DesignerState& s, int form);
// Resets one user menu item (0-7).
void WMenuItemInit(DesignerState& s, int item);
// Resets the user menu and the communication settings; the start-from byte is left alone.
void WMenuInit(DesignerState& s);
// Resets one field of a lookup table (table 0-2, field 0-7).
void WLookupFieldInit(DesignerState& s, int table, int field);
// Resets one lookup table (0-2) and clears its used flag.
void WLookupInit(DesignerState& s, int table);
// All 90 options of the wireless barcode option block.
void WBarcodeInit(DesignerState& s);
// The option bytes.
void WOptionInit(DesignerState& s);

} // namespace designer
