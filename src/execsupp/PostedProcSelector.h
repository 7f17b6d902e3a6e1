// The procedures that compiled code posts to the user-interface thread,
// chosen by selector: dialogs, VI and application references, property and
// method calls, run-time menus. Each answers 0 when it has finished.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"

// The procedures in selector order (0 to 17).
#define ZB_POSTED_PROCS(X)                                                                                     \
    X(FPDialogEventProc) X(OneButtonDialogEventProc) X(TwoButtonDialogEventProc) X(GetVIRefEventProc)          \
    X(ZBObjAttrEventProc) X(ReleaseVIRefEventProc) X(ZBObjMethEventProc) X(GetZBAppRefEventProc)               \
    X(KnownNBDialogEventProc) X(GetZBObjRefEventProc) X(NewVIEventProc) X(NewVIObjectEventProc)                \
    X(TypeCastObjRefEventProc) X(FPFilePathUseDialogEventProc) X(EnableMenuTrackingEventProc)                  \
    X(InsertMenuItemEventProc) X(DeleteMenuItemEventProc) X(SetMenuItemInfoEventProc)

extern "C" {

#define ZB_DECLARE_POSTED_PROC(name) int32_t name(ExecPostedProcPB* block);
ZB_POSTED_PROCS(ZB_DECLARE_POSTED_PROC)
#undef ZB_DECLARE_POSTED_PROC

}  // extern "C"

using PostedProcFn = int32_t (*)(ExecPostedProcPB* block);

// The procedure of the selector; an unknown one is reported "invalid
// dialog " with its number and gives none.
PostedProcFn ExecPostedProcSelector(int32_t selector);

// Enters the selector map into the execution system.
void InstallPostedProcServices();
