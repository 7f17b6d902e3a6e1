// The Format Into String node and the slots of the format routines.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

extern "C" {

// 0, an error, or a negated check code (the result is then empty). A bound
// that proves short ends with 2 and an empty result, never a write past it.
MgErr DoStrPrintfNode(int32_t reserved, LStrHandle format, LStrHandle initial, LStrHandle* result, int32_t count,
                      FormatValueList* values, DSTM const* map);

}  // extern "C"

// Installs the format, scan and number-text routines in their slots.
MgErr InstallFormatNodeGenCallbacks();
