// The code procedures of proxy-caller data spaces, which call another VI
// (the callee linked at header offset 220) by reference through their
// parameter table.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

extern "C" {

// Once: the parameter table at type-map entry 1 with one value per
// connector terminal in the cluster at entry 2, the callee's current values
// copied in, the in-place pairs joined and the terminals classed. The last
// copy's error; 42, with nothing written, when the table or the cluster
// does not lie inside the block.
MgErr PxCallerInitProc(DSHeader* ds);
// The element taken off the VI, then the reset message to the callee with
// the top element. 0.
uintptr_t PxCallerResetProc(DSHeader* ds, QElement* element);
// Always the top-level error stop (internal message 8). 0.
MgErr PxCallerErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi);

}  // extern "C"
