// Property and invoke nodes as posted procedures: the reference's class
// picks the VI server's operation (VI, target, application or object; a
// project item is refused), a reference of all ones is the caller's own,
// and the server may complete later.
#pragma once

#include <cstdint>

#include "diagram/calls/VIServerNodeHooks.h"
#include "manager/app/ZBCodeABI.h"

// Items of the VI server's error-text list that name a property or method.
inline constexpr int32_t kPropertyErrorItem = 1;
inline constexpr int32_t kMethodErrorItem = 2;
// The error of a project item's reference on these nodes.
inline constexpr MgErr kProjectItemNodeErr = 1;

extern "C" {

int32_t ZBObjAttrEventProc(ExecPostedProcPB* block);
int32_t ZBObjMethEventProc(ExecPostedProcPB* block);

}  // extern "C"

// The completion of a property vector: results[1] the failing property's
// index from 1, results[2] nonzero when one failed.
void ZBObjAttrCallback(VIServerCompletion const* result, ExecPostedProcRec* record);
// The completion of a method.
void ZBObjMethCallback(VIServerCompletion const* result, ExecPostedProcRec* record);
