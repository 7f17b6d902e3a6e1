// Library results and engine error codes, both ways, for the data
// connections (the waveform objects keep their own rule).
#pragma once

#include "data/variant/QLBuffer.h"
#include "manager/report/MgErr.h"

namespace SWResult {

// 0 and positive results unchanged; an engine code sent back as
// (code + 18000) | 0x800A0000 (codes 1 to 1999) gives that code; the
// table's results their codes; any other negative result unchanged.
MgErr HResultToMgErr(HRESULT result);
// 0 gives 0, any other code (code + 18000) | 0x800A0000. Codes of 47536 and
// more, and negative ones, reach other facilities and do not come back.
HRESULT MgErrToHResult(MgErr code);

}  // namespace SWResult

// The error of every data-connection operation without a library.
inline constexpr MgErr kSWLibraryErr = 1143;
