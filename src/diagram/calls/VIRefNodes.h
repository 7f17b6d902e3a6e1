// Open VI Reference and Close Reference as posted procedures: a VI opened
// by path (a relative one from the caller's folder) or by qualified name
// through the VI server, which may complete later; a reference of any
// class closed at once.
#pragma once

#include <cstdint>

#include "diagram/calls/VIServerNodeHooks.h"
#include "manager/app/ZBCodeABI.h"

// Items of the VI server's error-text list that name a VI's path or name.
inline constexpr int32_t kVIPathErrorItem = 3;
inline constexpr int32_t kVINameErrorItem = 7;
// Flag of a VI reference's record, cleared before the reference is closed.
inline constexpr uint32_t kVIRefRemoteRunDoneFlag = 0x04000000;

extern "C" {

int32_t GetVIRefEventProc(ExecPostedProcPB* block);
int32_t ReleaseVIRefEventProc(ExecPostedProcPB* block);

}  // extern "C"

// The completion of an open: results[0] the reference.
void GetVIRefCallback(VIServerCompletion const* result, ExecPostedProcRec* record);
