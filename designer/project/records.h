#pragma once
// The project records, their file reading and writing, and the barcode option packing.
#include "designer/project/atx_record.h"
#include "designer/project/barcode.h"
#include "designer/project/record_io.h"
#include "designer/project/sx_record.h"
#include "designer/project/w_record.h"
