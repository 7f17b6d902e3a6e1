// The end of a top-level run on the user-interface thread, its error stop,
// and anxious deallocation after a run.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

// Internal message 6: the run of the data space's top element ended. A
// proxy caller finishes its call; a VI running continuously (and not
// aborted) starts its next run with its reservation dropped and taken
// again; any other run releases its reservation and its cleanup
// procedures.
void FinishTopLevelRun(DataSpace* ds);

// Internal message 8, posted by TopLevelErrorStop: acts only while the
// data space's run counter is the posted one or the next; reports, and
// resets the data space without waiting when the counter is unchanged.
void HandleTopLevelErrorStop(DataSpace* ds, VirtualInstrument* vi, int32_t node, MgErr code, uint32_t runCounter);

// DWarn "Internal error " code " occurred. " with the text of string list
// 313 of the application resource file; silent for proxy callers (of a)
// and for codes 0 and 43.
void ReportInternalError(VirtualInstrument* a, DataSpace* ds, VirtualInstrument* b, int32_t node, MgErr code);

// After a run that asks for it: the pending DCO transfer buffers read into
// the data space, the data shrunk when deallocation is wanted ("Anxious
// deallocation recovered " n " bytes."), the element queued again on its
// context's run queue (unless the VI executes remotely).
void AnxiousDeallocation(DataSpace* ds, QElement* element);

extern "C" {
// Callback slot 472: deallocation wanted, panel needs service.
void FlagAnxiousDeallocVarProc(DSHeader* ds);
}
