// The filling of a data space's code-procedure table: the normal
// procedures, which compiled code may override in some slots, and the
// static table shared by every proxy-caller data space.
#pragma once

#include "exec/code/VICodePtrs.h"

extern "C" {

// Always sets Run, Retry, Resume, ErrorStop, DCODflt, SetAllDflts, DCOCopy,
// DCOCopyToOp, DCOCopyFrOp and Go; sets Reset, Dispose, Init, Load, Save,
// Constant and ReserveUnreserve only while they are empty; leaves Compare,
// CodeEntry and InitCodePtrs. Nothing without a table.
void VINormalInitCProcsHelper(DSHeader* ds);

// The table of proxy-caller data spaces (read only; shared by all of them).
extern VICodePtrs const gVIProxyCallerCodePtrs;
// Points the header at gVIProxyCallerCodePtrs.
void VIProxyInitCodePtrProc(DSHeader* ds);

}  // extern "C"
