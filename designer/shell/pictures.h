#pragma once
// The pictures of the window's list views, drawn here so that they ship inside the program.
#include "platform/forms/common_controls.h"

namespace designer {

// ilListView: 1 a project group, 2 a form, 3 a menu, 4 a lookup table, 5 system settings,
// 6 a symbology group, 7 a 2-of-5 variant; 32 by 32 pixels each. Made once, kept for the
// program's life.
const forms::PictureList& ListViewPictures();

} // namespace designer
