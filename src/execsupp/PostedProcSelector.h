// The procedures that compiled code posts to the user-interface thread,
// chosen by selector: dialogs, VI and application references, property and
// method calls, run-time menus. Each row is installed by the folder that
// serves it; until then its stand-in reports "posted procedure <name> is not
// served yet" and answers 0 (finished, nothing written).
#pragma once

#include <cstdint>
#include <span>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

// The procedures in selector order (0 to 17).
#define ZB_POSTED_PROCS(X)                                                                                     \
    X(FPDialogEventProc) X(OneButtonDialogEventProc) X(TwoButtonDialogEventProc) X(GetVIRefEventProc)          \
    X(ZBObjAttrEventProc) X(ReleaseVIRefEventProc) X(ZBObjMethEventProc) X(GetZBAppRefEventProc)               \
    X(KnownNBDialogEventProc) X(GetZBObjRefEventProc) X(NewVIEventProc) X(NewVIObjectEventProc)                \
    X(TypeCastObjRefEventProc) X(FPFilePathUseDialogEventProc) X(EnableMenuTrackingEventProc)                  \
    X(InsertMenuItemEventProc) X(DeleteMenuItemEventProc) X(SetMenuItemInfoEventProc)

using PostedProcFn = int32_t (*)(ExecPostedProcPB* block);

// The procedure of the selector; an unknown one is reported "invalid
// dialog " with its number and gives none.
PostedProcFn ExecPostedProcSelector(int32_t selector);

// The name of the selector's row; null for an unknown one.
char const* PostedProcName(int32_t selector);

// A row a layer installs: the procedure of the selector (null: its
// stand-in again) under the row's name.
struct PostedProcRow {
    int32_t selector;
    char const* name;
    PostedProcFn proc;
};
// Installs the rows in order; 1 at the first row of an unknown selector or
// a name that is not the row's, which stops it.
MgErr InstallPostedProcs(std::span<PostedProcRow const> rows);

// Enters the selector map into the execution system.
void InstallPostedProcServices();
