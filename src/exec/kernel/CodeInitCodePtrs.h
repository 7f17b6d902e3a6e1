// The filling of a data space's code-procedure table.
#pragma once

#include "exec/dataspace/DataSpace.h"
#include "exec/code/VICodePtrs.h"

// The routine at the offset in word 0 of a VI's code block.
using CodeBlockInitProc = ZBInitCodePtrsProc;

extern "C" {

// The header's priorities, class and system from its VI, then slot 5
// (Init): its result, 2 without a table or Init. Unusable code: every slot
// of the table cleared and 2. 0 for VI types that have no code.
MgErr InitVICodePtrs(DataSpace* ds);

// Fills the table by the VI's kind: unusable code clears it; panels of the
// front-panel protocol and proxy callees get theirs from those layers;
// proxy callers share the static table; VIs with code get a cleared table
// when they have none and slot 17 (InitCodePtrs), else the routine of their
// code block, called with (header, arg). "CodeInitCodePtrsMsg: proc pointer
// is NULL" when there is neither.
void CodeInitCodePtrsMsg(DataSpace* ds, void* arg);

}  // extern "C"

// Frees a table the message allocated (the shared proxy-caller table stays).
void DisposeVICodePtrs(DataSpace* ds);
