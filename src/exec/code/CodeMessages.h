// The code messages that start, resume, load, dispose of and reserve a data
// space's code, besides those for its front-panel data objects
// (CodeProcMessages.h). Each reports unusable code (VI flag 0x10000) where
// stated and never calls into it.
#pragma once

#include <cstdint>

#include "exec/code/CodeProcMessages.h"

extern "C" {

// Slot 19; unusable code: "compileBadMask set in CodeGoMsg", nothing called.
void CodeGoMsg(DataSpace* ds);
// Slots 1 and 2: the element to run; null for unusable code (reported) and
// an empty slot.
QElement* CodeRetryMsg(DataSpace* ds);
QElement* CodeResumeMsg(DataSpace* ds);
// Slot 4, not guarded, only while header byte initialized is set, which it
// clears.
void CodeDisposeMsg(DataSpace* ds);
// Slot 6: 2 for unusable code, 1 for an empty slot.
MgErr CodeLoadMsg(DataSpace* ds);
// Slot 12: for a context that executes remotely through the host-target
// protocol instead. 2 unusable, 1 empty.
MgErr CallSetAllDfltsProc(DataSpace* ds, int32_t mode);
// Slot 18: 2 unusable, 0 empty. The procedure tells a first reservation
// from a last release by the header's reservation count (1 and 0).
MgErr CodeReserveMsg(DataSpace* ds);
// Slot 9 with its result handling: 0 when the constants are in place, else
// the failure, with the compile-pending state bit set.
MgErr CodeConstantMsg(DataSpace* ds);

// The copy routine of the DCO's record (byte 44) from source to
// destination: 2 unusable, 1 for an index above 16 (reported), a missing
// DCO or routine; else the routine's result.
MgErr CallDCOCopyRoutine(DataSpace* ds, int32_t dcoIndex, void* source, void* destination);

// Callback slot 466: DAbort "Failure in proc " n " of " VI.
void VICodeFailure(DSHeader* ds, int32_t proc);
// Callback slot 473: the VI's window; there are no windows on this target.
void OpenSubWindow(VirtualInstrument* vi);

}  // extern "C"

// Bits of the instrument-state word read and set here.
inline constexpr uint32_t kInstrStateNeedsCompile = 0x1000;
inline constexpr uint32_t kInstrStateConstantsDone = 0x2000;
inline constexpr uint32_t kInstrStateCompilePending = 0x80000000;
