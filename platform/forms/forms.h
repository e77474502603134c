#pragma once
// Everything a window's code needs.
#include "platform/forms/common_controls.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/numberbox.h"
#include "platform/forms/services.h"
#include "platform/forms/vb.h"
