// Open Application Reference as a posted procedure: the caller's own
// application without a machine name, all ones for an empty name, else a
// remote application reached through the VI server over TCP, which may
// complete later.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class ZBContext;
struct ExecPostedProcRec;

// What a pending open gives its completion: the error, its Pascal text (or
// null) and the reference.
struct AppRefCompletion {
    MgErr error;
    unsigned char const* errorText;
    uint32_t ref;
};
using AppRefCompletionFn = void (*)(AppRefCompletion const* result, ExecPostedProcRec* record);

// The VI server's open of a remote application: 55 when it completes later
// (*async the pending operation), calling done(result, record) once. Installed by the VI server over TCP;
// until then a remote application is not reachable (53).
using OpenRemoteAppRefFn = MgErr (*)(ZBContext* context, unsigned char const* name, uint16_t port,
                                     uintptr_t timeLimit, uint32_t* out, unsigned char* errText, void** async,
                                     AppRefCompletionFn done, ExecPostedProcRec* record);
extern HookSlot<OpenRemoteAppRefFn> gOpenRemoteAppRef;

extern "C" int32_t GetZBAppRefEventProc(ExecPostedProcPB* block);

// The completion: the results go into the block while it is still its
// caller's; the record is released in every case.
void GetZBAppRefCallback(AppRefCompletion const* result, ExecPostedProcRec* record);
