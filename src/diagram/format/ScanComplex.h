// Complex numbers read by the scan engine ("1.5 +2.0 i", "3i", "-2").
#pragma once

#include <cstdint>

#include "manager/files/ByteStream.h"
#include "manager/report/MgErr.h"

class TDR;

// The length of the complex-number text at the stream position, within
// limit bytes, without consuming it; 0 when no number starts there. *status
// (may be null) is cleared.
int32_t MeasureComplexText(ByteStream& stream, int32_t limit, int32_t separator, MgErr* status);

// Reads a complex value of type td (codes 12 to 14 and their unit forms) into
// output (may be null); 85 when no complex text is there.
MgErr ScanComplexValue(ByteStream& stream, int32_t width, TDR const& td, void* output, int32_t separator);
