// The normal code procedures: those of the data spaces of ordinary compiled
// VIs. Each takes the data-space header first; the run procedure
// (VINormalCRoutine) is in VIRunStages.h, the copy procedure
// (NormalVIDCOCopyProc) in CopyRoutines.h.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

extern "C" {

// The top element resumes at Skidoodle in stage 2 with a linked data space,
// 23 for a standard VI with a parameter source, else 0.
void NormalVIGoProc(DSHeader* ds);
// The VI element resumes at the retry (resume) offset of the code; the
// reset state is cleared, a retry is requested (the values of the DCOs to be
// refreshed are read back). The VI element.
QElement* NormalVIRetryProc(DSHeader* ds);
QElement* NormalVIResumeProc(DSHeader* ds);
// The element for a VI that runs only as a subroutine, else the answer of
// RemQEVIEntry.
uintptr_t NormalVIResetProc(DSHeader* ds, QElement* element);
// The error stop of the top-level run (internal message 8), or of the
// owner's data space.
MgErr NormalVIErrorStopProc(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi);

// Resolves the information record into the header and lays out the DCOs,
// the parameter table, the lists and the elements, once: a second call
// does nothing. 42, with nothing written, when a table, list, record or
// element of the record does not lie inside the block.
MgErr NormalVIInitProc(DSHeader* ds);
// Undoes what Init set up for the DCOs and the trace tool; nothing unless
// initialised.
void NormalVIDisposeProc(DSHeader* ds);
// Every default to its object, then every transfer buffer into its value. 0.
MgErr NormalVILoadProc(DSHeader* ds);

// Mode 0: the home value to the object; otherwise the default into the
// value of every data space of the VI. The first error.
MgErr NormalVIDCODfltProc(DSHeader* ds, int32_t dco, int32_t mode);
// DCODflt of every DCO; the first nonzero result.
MgErr NormalVISetAllDfltsProc(DSHeader* ds, int32_t mode);
// The value (null: the DCO's slot) to and from the object's transfer buffer.
MgErr NormalVIDCOCopyToOpProc(DSHeader* ds, int32_t dco, void* value);
MgErr NormalVIDCOCopyFrOpProc(DSHeader* ds, int32_t dco, void* value);

}  // extern "C"
