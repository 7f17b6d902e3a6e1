// The Format Into File and Scan From File nodes: the format and scan
// engines in file mode over a file refnum, or over a file they open by path
// and close again when the caller does not take the refnum.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

extern "C" {

// pathFlag 0: refnumOrPath is an open file refnum; else a path, opened or
// created read-write. refnumOut (may be null) receives the refnum. 0, 2,
// or a negated check code or file error.
MgErr DoFilPrintfNode(int32_t reserved, LStrHandle format, uintptr_t refnumOrPath, int32_t pathFlag,
                      uint32_t* refnumOut, int32_t count, FormatValueList* values, DSTM const* map);
// A path is opened read-only and must exist. An open that fails scans
// nothing and gives the outputs their defaults. The result is that of the
// Scan From String node.
MgErr DoFilScanfNode(int32_t reserved, LStrHandle format, uintptr_t refnumOrPath, int32_t pathFlag,
                     uint32_t* refnumOut, int32_t count, void* const* defaults, FormatValueList* values,
                     DSTM const* map);

}  // extern "C"
