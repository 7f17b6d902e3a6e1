// The posted procedures of the VI-server nodes that this target does not
// support: open object reference, New VI, New VI Object, type cast of a
// reference (an application's reference is refused with 42). Each finishes
// at once with its error and an empty error text.
#pragma once

#include <cstdint>

#include "diagram/calls/PostedBlock.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

extern "C" {

int32_t GetZBObjRefEventProc(ExecPostedProcPB* block);
int32_t NewVIEventProc(ExecPostedProcPB* block);
int32_t NewVIObjectEventProc(ExecPostedProcPB* block);
int32_t TypeCastObjRefEventProc(ExecPostedProcPB* block);

}  // extern "C"

// Installs them, Open VI and Application Reference, Close Reference and the
// property and invoke nodes in the posted-procedure table.
MgErr InstallAsyncVIServerNodes();
