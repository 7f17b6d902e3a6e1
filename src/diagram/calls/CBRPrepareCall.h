// Preparing the parameter table of a call through a VI reference.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/HookCensus.h"

// Error of a call to a VI already up the caller's chain.
inline constexpr MgErr kCBRRecursionErr = 1042;

// Ends the native call that the VI server counted on a reference; the VI
// server installs it (nothing until then).
extern HookSlot<MgErr (*)(uint32_t viRef)> gVIRefFinishNativeCall;

extern "C" {

// Fills the callee's table from the node's table for the callee data space
// *calleeDS: unwired inputs without an in-place partner point at their
// defaults, in-place pairs share one buffer. copyMask is one word, a bit
// for each of the first 32 terminals, or null. 1042 when the callee's VI is
// already up the caller's chain (the native call is then ended). The result
// goes into word 2 of the node's result cell.
MgErr CBRPrepareCall(uint32_t viRef, DSHeader** calleeDS, DSHeader* callerDS, ParamTable* calleeTable,
                     ParamTable* nodeTable, uint8_t** inplaceMap, uint32_t* copyMask);

}  // extern "C"
