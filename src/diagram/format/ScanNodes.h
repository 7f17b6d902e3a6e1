// The Scan From String node.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

extern "C" {

// 0, an error, or a negated check or scan code. remaining and offsetOut may
// be null; a negative offset scans nothing and gives -1.
MgErr DoStrScanfNode(int32_t reserved, LStrHandle format, LStrHandle input, LStrHandle* remaining, int32_t offset,
                     int32_t* offsetOut, int32_t count, void* const* defaults, FormatValueList* values,
                     DSTM const* map);

}  // extern "C"
