// The posted procedures of the VI-server nodes that this target does not
// support: open object reference, New VI, New VI Object, type cast of a
// reference. Each finishes at once with its error and an empty error text.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// Word index (target offset / 4) of a block's result.
inline constexpr int32_t kPostedResultWord = 6;

extern "C" {

int32_t GetZBObjRefEventProc(ExecPostedProcPB* block);
int32_t NewVIEventProc(ExecPostedProcPB* block);
int32_t NewVIObjectEventProc(ExecPostedProcPB* block);
int32_t TypeCastObjRefEventProc(ExecPostedProcPB* block);

}  // extern "C"

// Installs them and Open Application Reference in the posted-procedure table.
MgErr InstallAsyncVIServerNodes();
