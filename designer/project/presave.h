#pragma once
// Bringing a project record into its written form before it leaves the designer.
#include "designer/project/state.h"

namespace designer {

// What PrepareSXSave did.
struct SXSaveCheck {
    // -1 when the record was prepared; else the delimited lookup table (0-2) whose record length
    // or a field start position would pass 255. The record is then left exactly as it was and
    // must not be written.
    int overflowTable = -1;
    bool ok() const { return overflowTable < 0; }
};

// Sets the tag ("CrvS-1.12" and a blank), stores the S type's Bluetooth upload port 3 as 4, packs
// the barcode options and recomputes the field start positions and record length of every
// delimited lookup table. A table that would not fit its single bytes refuses the whole
// preparation before anything is changed.
SXSaveCheck PrepareSXSave(DesignerState& s);

// A wireless page's check before the project is handed to another program: tidies the page's part
// of the record and says whether it may go (False after the page has told the user why).
class WirelessPageCheck {
public:
    virtual ~WirelessPageCheck() = default;
    virtual bool BeforeWrite() = 0;
};

// Packs the barcode options, asks ucWMenu, ucWLookup and ucWForm in this order (the first False
// stops it and is the result) and then forces the option bytes into their ranges.
bool ValidateWProject(DesignerState& s, WirelessPageCheck& ucWMenu, WirelessPageCheck& ucWLookup,
                      WirelessPageCheck& ucWForm);

} // namespace designer
