// What the VI-server nodes' posted procedures ask of the VI server, which
// lies above and installs these at start-up. Until then each operation
// answers 53 (not served) and a class test answers no.
//
// An operation that completes later answers 55 with *async its pending
// operation, and calls the node's completion (named with the operation)
// once with the record when it completes.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class CPStrList;
class PropMethOptions;
class TDR;
class VirtualInstrument;
struct ExecPostedProcRec;
struct LStr;
struct Path_t;
struct ZBMethCallRec;
struct ZBObjParamRec;

// What a later completion gives its callback: the pending operation (as
// the block's pending word holds it), its error and Pascal text (or null),
// and its results in order.
struct VIServerCompletion {
    void const* async;
    MgErr error;
    unsigned char const* errorText;
    uint32_t results[3];
};

// Open VI Reference by path or by qualified name into *out; completes
// through GetVIRefCallback.
template <class Name>
using VIRefOpenFn = MgErr (*)(uint32_t app, Name name, TDR const& type, uint32_t options, LStr** pw,
                              VirtualInstrument* caller, uint32_t* out, unsigned char* errText, void** async,
                              ExecPostedProcRec* record);
extern HookSlot<VIRefOpenFn<Path_t**>> gVIRefOpenByPath;
extern HookSlot<VIRefOpenFn<CPStrList*>> gVIRefOpenByName;

// A property vector on a reference of the class: *failed nonzero when a
// property failed, *failIndex its index from 1; completes through
// ZBObjAttrCallback.
using RefAttrFn = MgErr (*)(int32_t classId, uint32_t ref, uint32_t n, ZBObjParamRec* params,
                            PropMethOptions const& options, DSHeader* callerDS, int32_t* failed,
                            uint32_t* failIndex, unsigned char* errText, void** async, ExecPostedProcRec* record);
extern HookSlot<RefAttrFn> gVIRefAttr;
extern HookSlot<RefAttrFn> gAppRefAttr;
extern HookSlot<RefAttrFn> gZBTargetRefAttr;
extern HookSlot<RefAttrFn> gZBObjRefAttr;

// A method on a reference of the class; completes through
// ZBObjMethCallback.
using RefMethFn = MgErr (*)(int32_t classId, uint32_t ref, ZBMethCallRec* call, PropMethOptions const& options,
                            DSHeader* callerDS, unsigned char* errText, void** async, ExecPostedProcRec* record);
extern HookSlot<RefMethFn> gVIRefMeth;
extern HookSlot<RefMethFn> gAppRefMeth;
extern HookSlot<RefMethFn> gZBTargetRefMeth;
extern HookSlot<RefMethFn> gZBObjRefMeth;

// Close Reference of the class's reference; never later.
using RefReleaseFn = MgErr (*)(int32_t classId, uint32_t ref);
extern HookSlot<RefReleaseFn> gVIRefRelease;
extern HookSlot<RefReleaseFn> gZBAppRefRelease;
extern HookSlot<RefReleaseFn> gProjRefRelease;
extern HookSlot<RefReleaseFn> gZBTargetRefRelease;
extern HookSlot<RefReleaseFn> gZBObjRefRelease;

// Clears flag bits of a VI reference's record.
extern HookSlot<void (*)(uint32_t ref, uint32_t flags)> gVIRefClearFlags;
// The implicit reference of the VI's control of that UID.
extern HookSlot<MgErr (*)(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t subKind,
                          uint32_t* out)>
    gZBObjUIDGetImplicitControlRef;
// Project items' classes.
extern HookSlot<bool (*)(int32_t classId)> gIsProjRefClass;
