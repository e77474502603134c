#pragma once
// Turning an older-family template (".atx") into the new batch project that File > Open has just
// built with its defaults. The template has been read whole and its packed options expanded
// (UnpackTessadoFlags); the terminal type is already the chosen batch type. What the template does
// not give keeps the new project's value.
#include <array>
#include <cstdint>

#include "designer/project/atx_record.h"
#include "designer/project/barcode.h"
#include "designer/project/state.h"

namespace designer {

// Writes the template into s.SX, s.SXBarcode and `wedgeOptions` (File > Open passes
// s.WedgeOptions).
void CopyTessadoProject(DesignerState& s, const ATXTemplateRecord& atx, const TessadoOptionsBlock& older,
                        WedgeOptionsBlock& wedgeOptions);

// The date and the time part of form `form`'s time stamp. Mode 0: the older form has no stamp at
// all; 1: it has the other stamp only; 2: it has this one, whose code is read from the template
// form of the same number. Another mode or a form outside 0-9 changes nothing.
void ConvertTessadoDateStamp(DesignerState& s, const ATXTemplateRecord& atx, int form, int mode);
void ConvertTessadoTimeStamp(DesignerState& s, const ATXTemplateRecord& atx, int form, int mode);

// A batch data type code for an older-family one.
std::uint8_t TessadoDataType(std::uint8_t older);

} // namespace designer
