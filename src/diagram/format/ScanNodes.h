// The Scan From String node and the scan shared with the file node.
#pragma once

#include <cstdint>

#include "diagram/format/FormatValueList.h"
#include "manager/files/ByteStream.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

// The checked or default format, the scan from the stream (status is the
// initial status) and the node's result: 0, the status negated when word 0
// names an output, a negated check code, or an error. A count of 0 or less
// gives -1. *scanned tells whether the scan ran.
MgErr ScanWithFormat(LStrHandle format, ByteStream& stream, MgErr status, int32_t count, void* const* defaults,
                     FormatValueList* values, DSTM const* map, int32_t fileFlag, bool* scanned);

extern "C" {

// 0, an error, or a negated check or scan code. remaining and offsetOut may
// be null; a negative offset scans nothing and gives -1.
MgErr DoStrScanfNode(int32_t reserved, LStrHandle format, LStrHandle input, LStrHandle* remaining, int32_t offset,
                     int32_t* offsetOut, int32_t count, void* const* defaults, FormatValueList* values,
                     DSTM const* map);

}  // extern "C"
