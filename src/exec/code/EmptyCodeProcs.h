// The empty code procedures: slots of data spaces that have nothing to do
// there. Load, save, constant and the DCO procedures answer 0, compare 1;
// dispose only clears the initialised byte; retry and resume restart the VI
// element from stage 0, at Skidoodle and at the code entry.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

extern "C" {

MgErr EmptyVILoadProc(DSHeader* ds);
MgErr EmptyVISaveProc(DSHeader* ds);
MgErr EmptyVIConstantProc(DSHeader* ds);
int32_t EmptyVICompareProc(DSHeader* ds);
MgErr EmptyVIDCODfltProc(DSHeader* ds, int32_t dco, int32_t mode);
MgErr EmptyVISetAllDfltsProc(DSHeader* ds, int32_t mode);
MgErr EmptyVIDCOCopyProc(DSHeader* ds, DCORecord* record, void* src, void* dst);
MgErr EmptyVIDCOCopyToOpProc(DSHeader* ds, int32_t dco, void* value);
MgErr EmptyVIDCOCopyFrOpProc(DSHeader* ds, int32_t dco, void* value);
void EmptyVIReserveUnreserveProc(DSHeader* ds);
void EmptyVIDisposeProc(DSHeader* ds);
QElement* EmptyVIRetryProc(DSHeader* ds);
QElement* EmptyVIResumeProc(DSHeader* ds);

}  // extern "C"
